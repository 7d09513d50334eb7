// Game host developer keys: one table of key codes (left Windows key + 256, right Windows key + 512) and what
// each does; the exclusive ones skip the pass's frame.
#include <array>

#include "core/xprofile_bar.h"
#include "core/xtime.h"
#include "debug/lib/libmain.h"
#include "game/Gamemain.h"
#include "game/Gamemain_window.h"
#include "game/logwindow.h"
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
// The position in this table is the bar number: entry 0 picks profile bar 0 with the left Windows
// key and bar 12 with the right one, so reordering the codes changes which bar a key selects.
constexpr std::array<int, 12> kFKeys{0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58};

int barCount() {
  int n = 0;
  for (CXprofileBar* b = GLprofileBarFirst(); b; b = GLprofileBarNext(b)) ++n;
  return n;
}

// An index past the end falls back to the last bar: with 3 bars, 14 selects bar 2. Without bars
// the selection becomes -1, which the step to the next bar treats as none selected.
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

// Without left Shift held this dumps a single picture. With it the key toggles a recording, and
// h.avi remembers which half of the toggle comes next.
void screenCapture(const signed char* held) {
  TXhostState& h = GLhost();
  if (!(held[kLeftShift] & 0x80)) {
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
  // 66 is 1000 / 15 cut to whole milliseconds, matching the 15 given to the recording; closing the
  // recording sets the delta back to 0.
  GLtimeDelta(66);
  h.avi = true;
}

}  // namespace

// The toggles fall through, so several can act in one pass. The exclusive keys at the end return
// at once, so a restart wins over quitting when both are pressed.
bool GLhostDeveloperKeys() {
  TXhostState& h = GLhost();
  const unsigned char* down = GLinputKeyboardDown();
  const signed char* held = GLinputKeyboard();
  const auto pressed = [down](int code) { return down[code] != 0; };

  if (pressed(kLeftWin + 38)) toggleLogWindow();
  if (pressed(kMenu)) switchLogInput();
  if (GLlogwindowActive()) {
    GLinputClear();
    GLlogwindowRun();
  }
  D_ctrl(256, 0);
  const bool trace = pressed(kF7);
  if (trace) {
    D_safelog("\n------------------------------------------ mark\n\n");
    D_ctrl(256, 256);
  }
  // Called on every pass, also with false, so a trace lasts only until the next pass without the
  // key.
  GLrenderTraceDX6(trace);
  if (pressed(kLeftWin + 25)) h.lev1Opt ^= 0x20;
  if (pressed(kLeftWin + 21)) h.lev1Opt ^= 1;
  if (pressed(kLeftWin + 33)) h.bViewProf = !h.bViewProf;
  if (pressed(kLeftWin + 49)) h.bNavDraw = !h.bNavDraw;

  for (size_t i = 0; i < kFKeys.size(); ++i) {
    if (pressed(kLeftWin + kFKeys[i])) selectBar(int(i));
    if (pressed(kRightWin + kFKeys[i])) selectBar(int(i) + 12);
  }
  if (pressed(kLeftWin + 45)) selectBar(h.profileBar < 0 ? 0 : h.profileBar + 1);
  if (pressed(kLeftWin + 46)) GLprofileBarClearMinMax();

  if (pressed(kF11)) {
    restart();
    return true;
  }
  if (pressed(kF12)) {
    h.quit = true;
    return true;
  }
  if (pressed(kPrintScreen)) {
    screenCapture(held);
    return true;
  }
  if (pressed(kScrollLock)) {
    GLhostMemoryReport("request");
    return true;
  }
  return false;
}
