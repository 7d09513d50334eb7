// The game program: reads the command line, installs the platform layers (real ones, or every one headless),
// registers the game's classes and the render drivers, and runs the host.
#include "game/host/Gamemain.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/xprofile_stat.h"
#include "debug/lib/libmain.h"
#include "game/host/Gamemain_input.h"
#include "game/host/Gamemain_paths.h"
#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/events.h"
#include "platform/input_sdl.h"
#include "platform/net.h"
#include "platform/net_enet.h"
#include "platform/window.h"
#include "render/xrender_rec.h"
#include "render/xrender_window.h"

namespace {

bool screenshotFailed = false;

// The window layer's read-back of the last frame, as a TGA file.
void writeScreenshot() {
  const TXhostState& h = GLhost();
  if (h.options.screenshot.empty()) return;
  std::string error;
  if (!h.hWnd || !GLrenderWriteWindowFrame(*h.hWnd, h.options.screenshot, error)) {
    std::fprintf(stderr, "quelm: no screenshot written to %s%s%s\n", h.options.screenshot.c_str(),
                 error.empty() ? "" : ": ", error.c_str());
    screenshotFailed = true;
  }
}

// --hold: the window shows the last frame until the program is ended (a signal, or the window closed), so that a
// check outside can capture the screen at a known frame. The line on stdout says the frame stands.
void holdLastFrame() {
  const TXhostState& h = GLhost();
  if (!h.options.hold || !h.hWnd) return;
  std::printf("quelm: holding frame %d\n", h.nFrameCounter);
  std::fflush(stdout);
  while (!platform::takeQuitRequest()) platform::waitEvents(100);
}

void lastFrame() {
  writeScreenshot();
  holdLastFrame();
}

// A windowed run's --input: its keyboard and mouse lines go into the window system's event queue, as a player's
// would (the window first gains the focus, which the keyboard needs); its pad lines move the virtual game controller
// attached at the start.
void feedWindowSystem(const TXhostInputEvent& e) {
  static bool focused = false;
  if (!focused) focused = platform::pushSdlFocus();
  switch (e.target) {
    case EXhostInputTarget::key:
      platform::pushSdlKey(uint8_t(e.code), e.down);
      return;
    case EXhostInputTarget::mouseMove:
      platform::pushSdlMouseMove(e.dx, e.dy);
      return;
    case EXhostInputTarget::mouseButton:
      platform::pushSdlMouseButton(e.code, e.down);
      return;
    case EXhostInputTarget::padAxis:
      platform::setSdlVirtualPadAxis(uint32_t(e.code), e.position);
      return;
    case EXhostInputTarget::padButton:
      platform::setSdlVirtualPadButton(e.code, e.down);
      return;
    case EXhostInputTarget::window:
      return;
  }
}

}  // namespace

// With --net-host or --net-join: the ENet layer, in headless runs too (their in-process bus reaches no other
// program), listening on --net-port when given.
static void installNetLayer(const TXhostOptions& options) {
  if (options.netHost.empty() && options.netJoin.empty()) return;
  platform::NetEnetSettings settings;
  if (options.netPort >= 0) settings.port = uint16_t(options.netPort);
  static platform::NetEnet enet(settings);
  platform::netSeam().install(&enet);
  GLhostSetNetPortView([] { return unsigned(enet.boundPort()); });
}

int main(int argc, char** argv) {
  TXhostOptions options;
  std::string error;
  if (!GLhostParseArgs(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "quelm: %s\n%s", error.c_str(), GLhostUsage());
    return kHostExitRefused;
  }
  if (options.help) {
    std::fputs(GLhostUsage(), stdout);
    return 0;
  }
  // Files named on the command line are relative to where the program was started.
  const std::filesystem::path started = std::filesystem::current_path();
  if (!options.screenshot.empty()) options.screenshot = (started / options.screenshot).string();
  if (!options.netReport.empty()) options.netReport = (started / options.netReport).string();
  if (!options.untilFile.empty()) options.untilFile = (started / options.untilFile).string();
  if (!options.inputFile.empty() && !GLhostLoadInput((started / options.inputFile).string(), error)) {
    std::fprintf(stderr, "quelm: %s\n", error.c_str());
    return 2;
  }
  if (!GLhostEnterHome(argv[0], options, error)) {
    std::fprintf(stderr, "quelm: %s\n", error.c_str());
    return 1;
  }
  // First, as the statistics count from the start; the log is written below the working directory at exit.
  if (GLprofileStatStart(platform::environment(), ".")) std::atexit(_GLprofileStatExit);
  if (!options.headless) {
    // The game's icon, installed beside the program.
    platform::setWindowIconFile(
        (std::filesystem::path(GLhostDataRoot(argv[0], TXhostOptions{})) / "quelm.svg").string());
    platform::installPlayerLayers();
    GLhostUseDeviceFeed(&feedWindowSystem);
    // Before the input layer lists its devices, so the pad set-up finds the controller as a player's.
    if (GLhostInputMovesAPad() && !platform::attachSdlVirtualPad())
      std::fprintf(stderr, "quelm: no virtual game controller for the input's pad lines\n");
  } else {
    GLhostInstallScriptedInput();
  }
  installNetLayer(options);
  GLhostRegister(options.headless);
  // Nothing in the program reads the recording driver's log of calls: a headless run only counts them, instead of
  // keeping every call of every frame as text for as long as it runs.
  if (options.headless) GLrenderRec().counting = true;
  const int code = GLhostRun(options, &lastFrame);
  return code == 0 && screenshotFailed ? kHostExitNoScreenshot : code;
}
