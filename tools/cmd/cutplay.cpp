// cutplay: plays a cut scene of BIT containers in a window of its own through the game's player: a render driver
// by name, OpenAL sound, SDL input (Space or Esc breaks the scene off, as does closing the window).
//   cutplay [--driver NAME] [--window WxH | --mode WxH] [--step MS] [--shot N FILE] ID CONTAINER...
// --step gives the clock a fixed step a pass instead of real time; --shot writes the picture the window presented
// at pass N (0 is the first) as a TGA file, read back from the window. A quit request (closing the window, or
// SIGTERM through SDL) breaks the scene off.
// Exit code 0 when the scene ran to its end (or could not be shown: the player's fallback screen, said on stderr),
// 1 when it was broken off, 2 on a usage error, 3 when a container, the window, the driver or the shot fails.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/xtime.h"
#include "cutscene/xcut1.h"
#include "data/xbit.h"
#include "input/xinput.h"
#include "level/xlev1_load.h"
#include "model/xspr3_format.h"
#include "platform/desktop.h"
#include "platform/window.h"
#include "render/opengl/xrender_ogl.h"
#include "render/soft/xrender_krx.h"
#include "render/soft/xrender_krz.h"
#include "render/xrender.h"
#include "render/xrender_clut.h"
#include "render/xrender_window.h"
#include "sound/xsound_a3d.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/text/number_text.h"

namespace {

constexpr int kExitComplete = 0, kExitAborted = 1, kExitUsage = 2, kExitFailed = 3;

struct Options {
  std::string driver = "display/OpenGL";
  unsigned width = 640, height = 480;
  bool windowed = true;
  int step = 0;
  int shotPass = -1;
  std::string shotFile;
  unsigned id = 0;
  std::vector<std::string> containers;
};

int usage() {
  std::fprintf(stderr,
               "usage: cutplay [--driver NAME] [--window WxH | --mode WxH] [--step MS] [--shot N FILE] ID "
               "CONTAINER...\n"
               "  see docs/modding.md\n");
  return kExitUsage;
}

bool parseCount(const char* text, int& value, int least) {
  const char* end = text + std::strlen(text);
  const auto r = std::from_chars(text, end, value);
  return r.ec == std::errc() && r.ptr == end && value >= least;
}

bool parse(int argc, char** argv, Options& o) {
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--driver" && hasValue) {
      o.driver = argv[++i];
    } else if ((a == "--window" || a == "--mode") && hasValue) {
      if (!tools::parseSize(argv[++i], o.width, o.height)) return false;
      o.windowed = a == "--window";
    } else if (a == "--step" && hasValue) {
      if (!parseCount(argv[++i], o.step, 1)) return false;
    } else if (a == "--shot" && i + 2 < argc) {
      if (!parseCount(argv[++i], o.shotPass, 0)) return false;
      o.shotFile = argv[++i];
    } else {
      return false;
    }
  }
  const auto id = i < argc ? tools::parseUnsigned(argv[i]) : std::nullopt;
  if (!id || i + 1 >= argc) return false;
  o.id = *id;
  o.containers.assign(argv + i + 1, argv + argc);
  return true;
}

// The window and its driver for the life of the run.
class DriverWindow {
 public:
  DriverWindow() = default;
  ~DriverWindow() {
    if (started_) GLrenderExit();
    if (window_) platform::windowSystem().destroy(window_);
  }
  DriverWindow(const DriverWindow&) = delete;
  DriverWindow& operator=(const DriverWindow&) = delete;

  bool start(const Options& o) {
    const int driver = GLrenderFind(o.driver.c_str());
    if (driver < 0) {
      std::fprintf(stderr, "cutplay: no driver %s\n", o.driver.c_str());
      return false;
    }
    std::string error;
    started_ = GLrenderStartWindow("cutplay", driver, o.width, o.height, o.windowed, kRenderZBuffer, window_, error);
    if (!started_) std::fprintf(stderr, "cutplay: %s\n", error.c_str());
    if (started_) GLrenderClutStart(driver);
    return started_;
  }
  platform::NativeWindow* window() const { return window_; }

 private:
  platform::NativeWindow* window_ = nullptr;
  bool started_ = false;
};

// Sound and input on the window for the life of the run.
class Devices {
 public:
  explicit Devices(platform::NativeWindow* window) {
    if (!GLsoundInit(window, nullptr)) std::fprintf(stderr, "cutplay: sound is off\n");
    GLinputInit(nullptr, window);
  }
  ~Devices() { GLsoundExit(); }
  Devices(const Devices&) = delete;
  Devices& operator=(const Devices&) = delete;
};

int run(const Options& o) {
  tools::EngineSession session;
  GLspr3Init();
  for (const std::string& c : o.containers) {
    // A name or pattern that opens no container is a start-up failure, not a scene to fall back from.
    int before = 0;
    while (GLbitFileEnum(before)) ++before;
    GLbitFilePath(c.c_str());
    if (!GLbitFileEnum(before)) {
      std::fprintf(stderr, "cutplay: %s: no container\n", c.c_str());
      return kExitFailed;
    }
  }
  if (!GLbitExist(o.id, 0))
    std::fprintf(stderr, "cutplay: no scene 0x%x in the containers: the player shows its fallback screen\n", o.id);
  GLlev1Init();
  GLcut1Init();
  GLrenderInit(0x601u);
  DriverWindow driver;
  if (!driver.start(o)) return kExitFailed;
  const Devices devices(driver.window());
  if (o.step > 0) GLtimeDelta(o.step);

  int passes = 0;
  bool shot = false;
  std::string shotError = "the scene ended before pass " + std::to_string(o.shotPass);
  GLcut1SetPassHook([&](const TXcut1Pass& pass) {
    passes = pass.pass + 1;
    if (pass.pass != o.shotPass || o.shotFile.empty()) return;
    shot = GLrenderWriteWindowFrame(*driver.window(), o.shotFile, shotError);
    if (shot) std::printf("shot %s at pass %i, frame %i\n", o.shotFile.c_str(), pass.pass, pass.frame);
  });
  std::printf("playing scene 0x%x on %s\n", o.id, o.driver.c_str());
  std::fflush(stdout);
  const bool complete = GLcut1Play(o.id);
  GLcut1SetPassHook({});
  GLtimeDelta(0);
  std::printf("scene 0x%x %s after %i passes\n", o.id, complete ? "complete" : "aborted", passes);
  if (!o.shotFile.empty() && !shot) {
    std::fprintf(stderr, "cutplay: no shot written: %s\n", shotError.c_str());
    return kExitFailed;
  }
  return complete ? kExitComplete : kExitAborted;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) return usage();
  platform::installPlayerLayers();
  GLrenderOGLRegister();
  GLrenderKRXRegister();
  GLrenderKRZRegister();
  try {
    tools::ThrowOnFatal fatal;
    return run(o);
  } catch (const tools::FatalError& e) {
    std::fprintf(stderr, "cutplay: %s\n", e.what());
    return kExitFailed;
  }
}
