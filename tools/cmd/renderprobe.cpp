// renderprobe: lists the render drivers and their screen modes, or starts one (full screen in a mode, or in a
// window), draws the probe scene, presents it and writes a screen dump and/or a screenshot of the window.
//   renderprobe                                   list drivers and modes
//   renderprobe --driver NAME (--mode WxH | --window WxH) [--frames N] [--dump] [--screenshot FILE]
//   renderprobe --choose [--click ID]... [--close] [--stored] [--frames N] [--dump] [--screenshot FILE]
// --choose asks the driver and screen-mode dialog (choices kept in ./renderprobe) and starts what it answers;
// --click and --close answer it by a script instead of the user, --stored takes the kept choice unseen.
// Exit code 0 on success, 1 when the driver cannot start or a file cannot be written, 2 on a usage error.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/xregistry.h"
#include "platform/dialog.h"
#include "platform/events.h"
#include "platform/gpu.h"
#include "platform/present.h"
#include "platform/window.h"
#include "render/opengl/xrender_ogl.h"
#include "render/soft/xrender_krx.h"
#include "render/soft/xrender_krz.h"
#include "render/xrender_choose.h"
#include "render/xrender_window.h"
#include "render/xscrdump.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/render/probe_scene.h"
#include "tools/lib/render/tga.h"
#include "tools/lib/text/number_text.h"

namespace {

struct Options {
  std::string driver, screenshot;
  unsigned width = 0, height = 0;
  bool window = false, dump = false, choose = false, stored = false;
  int frames = 1;
  platform::DialogScript answers;  // empty: the user answers the choice dialog
};

int usage() {
  std::fprintf(stderr,
               "usage: renderprobe [--driver NAME (--mode WxH | --window WxH) [--frames N] [--dump] "
               "[--screenshot FILE]]\n"
               "       renderprobe --choose [--click ID]... [--close] [--stored] [--frames N] [--dump] "
               "[--screenshot FILE]\n"
               "  see docs/modding.md\n");
  return 2;
}

void listDrivers() {
  for (int d = 0; TXrenderInfo* info = GLrenderEnum(d); ++d) {
    std::printf("%i %s (%s)%s\n", d, info->name, info->description, info->hardware ? " hardware" : "");
    unsigned w = 0, h = 0;
    for (int m = 0; GLrenderEnum(d, m, w, h); ++m)
      std::printf("  %ux%u 0x%x\n", w, h, XRender::rend[d].modes[size_t(m)].depths);
  }
}

bool writeScreenshot(platform::NativeWindow& window, const std::string& path) {
  std::string error;
  if (!GLrenderWriteWindowFrame(window, path, error)) {
    std::fprintf(stderr, "renderprobe: %s\n", error.c_str());
    return false;
  }
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  window.readFrame(w, h, px);
  std::printf("screenshot %s %ix%i\n", path.c_str(), w, h);
  return true;
}

// The choice dialog's answer: driver, mode and options; false (with a line) when it gave none.
bool choose(const Options& o, int& driver, int& mode, int& flags) {
  GLregistryInit("renderprobe", 1, true);
  platform::GtkDialogs asked = o.answers.empty() ? platform::GtkDialogs() : platform::GtkDialogs(o.answers);
  platform::ScopedBackend<platform::Dialogs> answering(platform::dialogsSeam(), asked);
  GLrenderChooseSkip = o.stored;
  driver = GLrenderChoose(nullptr, mode, flags);
  GLregistryExit();
  if (driver < 0) {
    std::fprintf(stderr, "renderprobe: no driver chosen\n");
    return false;
  }
  unsigned w = 0, h = 0;
  GLrenderEnum(driver, mode, w, h);
  std::printf("chose %s %ux%u options 0x%x\n", XRender::rend[driver].name, w, h, unsigned(flags));
  return true;
}

// Starts the driver the options name (or the dialog chose) in its window; false (with a line) when it fails.
bool start(const Options& o, platform::NativeWindow*& window, int& driver) {
  int mode = -1, flags = 0;
  if (o.choose) {
    if (!choose(o, driver, mode, flags)) return false;
  } else {
    driver = GLrenderFind(o.driver.c_str());
    if (driver < 0) {
      std::fprintf(stderr, "renderprobe: no driver %s\n", o.driver.c_str());
      return false;
    }
  }
  unsigned width = o.width, height = o.height;
  if (o.choose) GLrenderEnum(driver, mode, width, height);
  // The chosen mode is the driver's mode of its size.
  std::string error;
  const bool ok =
      GLrenderStartWindow("renderprobe", driver, width, height, o.window, kRenderZBuffer | flags, window, error);
  if (!ok) std::fprintf(stderr, "renderprobe: %s\n", error.c_str());
  return ok;
}

int run(const Options& o) {
  tools::EngineSession session;
  tools::ThrowOnFatal fatal;
  tools::StoredTestEntries entries;
  tools::serveProbeEntries(entries);
  GLrenderInit(0x600u);
  if (o.driver.empty() && !o.choose) {
    listDrivers();
    return 0;
  }
  platform::NativeWindow* window = nullptr;
  int driver = -1;
  if (!start(o, window, driver)) {
    if (window) platform::windowSystem().destroy(window);
    return 1;
  }
  if (XRender::rend[driver].renderDepths & kDepth8) GLrenderFunc.Clut(tools::kProbeLookup);
  unsigned w = 0, h = 0;
  GLrenderFunc.Size(w, h);
  for (int f = 0; f < o.frames; ++f) {
    platform::pumpEvents();
    tools::drawProbeScene(w, h);
    GLrenderFunc.Swap(0, 0);
  }
  std::printf("drew %i frame(s) at %ux%u on %s\n", o.frames, w, h, XRender::rend[driver].name);
  int rc = 0;
  if (o.dump) {
    const std::string name = GLscrdumpGenName(".\\dump", ".tga");
    GLrenderFunc.Dump();
    std::printf("dump %s\n", name.c_str());
  }
  if (!o.screenshot.empty() && (!window || !writeScreenshot(*window, o.screenshot))) rc = 1;
  GLrenderExit();
  platform::windowSystem().destroy(window);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--driver" && hasValue) {
      o.driver = argv[++i];
    } else if ((a == "--mode" || a == "--window") && hasValue) {
      if (!tools::parseSize(argv[++i], o.width, o.height)) return usage();
      o.window = a == "--window";
    } else if (a == "--frames" && hasValue) {
      const char* t = argv[++i];
      const auto r = std::from_chars(t, t + std::strlen(t), o.frames);
      if (r.ec != std::errc() || o.frames < 1) return usage();
    } else if (a == "--dump") {
      o.dump = true;
    } else if (a == "--screenshot" && hasValue) {
      o.screenshot = argv[++i];
    } else if (a == "--choose") {
      o.choose = true;
    } else if (a == "--click" && hasValue) {
      const char* t = argv[++i];
      int id = 0;
      const auto r = std::from_chars(t, t + std::strlen(t), id);
      if (r.ec != std::errc() || *r.ptr != 0) return usage();
      o.answers.push_back(platform::dialogClick(id));
    } else if (a == "--close") {
      o.answers.push_back(platform::dialogClose());
    } else if (a == "--stored") {
      o.stored = true;
    } else {
      return usage();
    }
  }
  if (o.choose ? !o.driver.empty() || o.width != 0 : !o.driver.empty() && o.width == 0) return usage();
  if (!o.choose && (o.stored || !o.answers.empty())) return usage();
  platform::installSdlWindowSystem();
  platform::installGlGpu();
  platform::installSdlPresenter();
  GLrenderOGLRegister();
  GLrenderKRXRegister();
  GLrenderKRZRegister();
  try {
    return run(o);
  } catch (const tools::FatalError& e) {
    std::fprintf(stderr, "renderprobe: %s\n", e.what());
    return 1;
  }
}
