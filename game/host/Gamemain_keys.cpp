// Game host developer keys: one table of key codes (left Windows key + 256, right Windows key + 512) and what
// each does; the exclusive ones skip the pass's frame.
#include <array>

#include "core/xprofile_bar.h"
#include "core/xtime.h"
#include "debug/lib/libmain.h"
#include "game/host/Gamemain.h"
#include "game/host/Gamemain_window.h"
#include "game/host/logwindow.h"
#include "input/xinput.h"
#include "render/opengl/xrender_ogl.h"
#include "render/xconsole.h"
#include "render/xrender.h"
#include "render/xscrdump.h"
#include "script/xsl_cpp.h"

namespace {

constexpr int kLeftWin = 256, kRightWin = 512;
constexpr int kF7 = 65, kF11 = 87, kF12 = 88, kPrintScreen = 183, kScrollLock = 70, kMenu = 221;
constexpr int kLeftShift = 42;
constexpr std::array<int, 12> kFKeys{0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58};

int barCount() {
  int n = 0;
  for (CXprofileBar* b = GLprofileBarFirst(); b; b = GLprofileBarNext(b)) ++n;
  return n;
}

void selectBar(int index) {
  const int n = barCount();
  GLhost().profileBar = n == 0 ? -1 : std::min(index, n - 1);
}

void toggleLogWindow() { GLlogwindowShow(!GLlogwindowVisible()); }

void switchLogInput() {
  GLsyskbdFlush();
  GLlogwindowActivate(!GLlogwindowActive());
}

void restart() {
  GLslcppDestroyAllObjects();
  GLconsoleExit();
  GLrenderExit();
  GLhost().scriptValid = false;
}

void screenCapture() {
  TXhostState& h = GLhost();
  if (!(GLinputKeyboard()[kLeftShift] & 0x80)) {
    GLrenderFunc.Dump();
    return;
  }
  if (h.avi) {
    GLscrdumpAVIClose();
    GLtimeDelta(0);
    h.avi = false;
    return;
  }
  unsigned w = 0, ht = 0;
  GLrenderFunc.Size(w, ht);
  GLscrdumpAVIBegin(w, ht, 15, nullptr);
  GLtimeDelta(66);
  h.avi = true;
}

void quit() { GLhost().quit = true; }
void memoryReport() { GLhostMemoryReport("request"); }
void toggleLevelOutlines() { GLhost().lev1Opt ^= 0x20; }
void toggleLevelOption1() { GLhost().lev1Opt ^= 1; }
void toggleProfileView() { GLhost().bViewProf = !GLhost().bViewProf; }
void toggleNavDraw() { GLhost().bNavDraw = !GLhost().bNavDraw; }
void nextBar() { selectBar(GLhost().profileBar < 0 ? 0 : GLhost().profileBar + 1); }

// A key and what it does; an exclusive key ends the key handling and skips the pass's frame.
struct DevKey {
  int code;
  void (*effect)();
  bool exclusive;
};

// Keys handled before the log window takes the input.
constexpr std::array<DevKey, 2> kLogKeys{{
    {kLeftWin + 38, toggleLogWindow, false},
    {kMenu, switchLogInput, false},
}};

// Switches, profile bars and the exclusive keys, in the order they are handled.
constexpr std::array<DevKey, 10> kKeys{{
    {kLeftWin + 25, toggleLevelOutlines, false},
    {kLeftWin + 21, toggleLevelOption1, false},
    {kLeftWin + 33, toggleProfileView, false},
    {kLeftWin + 49, toggleNavDraw, false},
    {kLeftWin + 45, nextBar, false},
    {kLeftWin + 46, GLprofileBarClearMinMax, false},
    {kF11, restart, true},
    {kF12, quit, true},
    {kPrintScreen, screenCapture, true},
    {kScrollLock, memoryReport, true},
}};

// Runs the effects of the pressed keys in order; true when an exclusive one fired.
template <size_t N>
bool runKeys(const std::array<DevKey, N>& keys, const unsigned char* down) {
  for (const DevKey& k : keys) {
    if (!down[k.code]) continue;
    k.effect();
    if (k.exclusive) return true;
  }
  return false;
}

// The profile bar keys: LWin + F1..F12 select bars 0..11, RWin + F1..F12 bars 12..23.
void barKeys(const unsigned char* down) {
  for (size_t i = 0; i < kFKeys.size(); ++i) {
    if (down[kLeftWin + kFKeys[i]]) selectBar(int(i));
    if (down[kRightWin + kFKeys[i]]) selectBar(int(i) + 12);
  }
}

}  // namespace

bool GLhostDeveloperKeys() {
  const unsigned char* down = GLinputKeyboardDown();
  runKeys(kLogKeys, down);
  if (GLlogwindowActive()) {
    GLinputClear();
    GLlogwindowRun();
  }
  D_ctrl(256, 0);
  const bool trace = down[kF7] != 0;
  if (trace) {
    D_safelog("\n------------------------------------------ mark\n\n");
    D_ctrl(256, 256);
  }
  GLrenderTraceDX6(trace);
  barKeys(down);
  return runKeys(kKeys, down);
}
