// Test support: the game host on headless layers in a temporary game folder.
#include "support/HostHarness.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "core/xoptions.h"
#include "core/xtime.h"
#include "game/host/Display.h"
#include "game/host/Gamemain_input.h"
#include "game/host/logwindow.h"
#include "platform/surface.h"
#include "tools/lib/bit/bit_writer.h"
#include "tools/lib/bitmake/bitmake_manifest.h"

namespace testsupport {

namespace {

constexpr const char* kFontManifest =
    "0xFFFF0203 - - - auto game\\font0 font 4x8 kind=8 scale=2 palette=0\n"
    "0x100A0000 - - - auto game\\font3 font 4x8 kind=8 scale=1 palette=0\n"
    "0x100A0001 - - - auto game\\font4 font 4x8 kind=8 scale=2 palette=0\n";

}  // namespace

// The files have to be in the folder before GLhostStartup runs, which is why the harness
// constructor calls this first.
void writeHostData(const TempDir& dir) {
  // The same container for every harness: built (and compressed) once a process.
  static const tools::Bytes bit = [] {
    const auto manifest = tools::parseManifest(kFontManifest, "host fonts");
    return tools::writeReleaseBit(tools::buildEntries(manifest, {}, "host fonts"));
  }();
  dir.write("bit/game.bit", bit);
  dir.write("sound.txt", "volume 80\n");
  dir.write("game.enemy", "bonzai:\n health = 100\n");
  // No intro or menu: the world starts level 16 once its start state has run 0.8 s.
  dir.write("options.txt", "testVersion 1\nshow_menu 0\nload_level 16\n");
}

TXhostOptions HostHarness::headless() {
  TXhostOptions o;
  o.headless = true;
  return o;
}

// The order matters: the data files and the working directory come first, then the scripted clock,
// devices and notifier replace the platform's, then process-wide state left by an earlier harness
// is reset. Only then does the host start, so start-up already runs on all of these.
HostHarness::HostHarness(TXhostOptions options) {
  writeHostData(dir_);
  previousDir_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_.path());
  clockScope_ = std::make_unique<platform::ScopedBackend<platform::Clock>>(platform::clockSeam(), clock_);
  keyboard_ = &input_.addKeyboard();
  mouse_ = &input_.addMouse();
  pad_ = &input_.addGamepad(platform::kScriptedPadGuid, "Scripted pad");
  GLhostUseScriptedDevices(keyboard_, mouse_, pad_);
  inputScope_ = std::make_unique<platform::ScopedBackend<platform::Input>>(platform::inputSeam(), input_);
  notifierScope_ = std::make_unique<platform::ScopedBackend<platform::Notifier>>(platform::notifierSeam(), notifier_);
  GLdisplayReset();
  // Start-up defines the named options afresh, as in a new process: the table would otherwise fill up over a
  // program's harnesses (it holds 100) and a later test's options read undefined.
  GLoptionsReset();
  GLhostHooksReset();
  GLlogwindowReset();
  GLhostRegister(true);
  // The result is only stored; a failed start does not throw, so a test that depends on it has to
  // look at the code.
  startCode_ = GLhostStartup(options);
}

// The host shuts down while the scripted backends are still installed. The scopes and devices are
// members, so they are destroyed only after this body has run.
HostHarness::~HostHarness() {
  GLhostShutdown();
  GLhostUseScriptedDevices(nullptr, nullptr);
  // The recording driver outlives the host: the next harness's counts start from nothing.
  GLrenderRecReset();
  // The working directory belongs to the whole process, so it is restored before the member dir_
  // goes away.
  std::filesystem::current_path(previousDir_);
}

platform::QueuedEventSource& HostHarness::events() {
  auto* queued = dynamic_cast<platform::QueuedEventSource*>(&platform::eventSourceSeam().get());
  if (!queued) throw std::logic_error("the event source is not the queued one");
  return *queued;
}

bool HostHarness::pass() {
  // Time moves before the pass, so the pass sees the new time. With advanceMs at 20, 40 passes
  // cover 800 ms.
  clock_.advance(advanceMs);
  return GLhostRunPass();
}

// Stops at the first pass that returns false and does not count it, although the clock has moved
// for it: if the third of five fails, the result is 2 after three steps of time.
int HostHarness::passes(int n) {
  int ran = 0;
  while (ran < n && pass()) ++ran;
  return ran;
}

void HostHarness::pressKey(uint8_t code) {
  // Both events carry the same time, because the clock moves only in pass(); the press has to come
  // first.
  keyboard_->press(code, clock_.milliseconds());
  keyboard_->release(code, clock_.milliseconds());
}

void HostHarness::holdKey(uint8_t code, bool down) {
  if (down)
    keyboard_->press(code, clock_.milliseconds());
  else
    keyboard_->release(code, clock_.milliseconds());
}

void HostHarness::moveMouse(int32_t dx, int32_t dy) {
  // Movement is relative and each axis is its own event, so a zero axis sends nothing. The cast
  // keeps the sign bits: -3 travels as 0xFFFFFFFD.
  if (dx != 0) mouse_->queue(platform::kMouseX, uint32_t(dx), clock_.milliseconds());
  if (dy != 0) mouse_->queue(platform::kMouseY, uint32_t(dy), clock_.milliseconds());
}

void HostHarness::movePad(uint32_t axisOffset, float position) {
  pad_->moveAxis(axisOffset, position, clock_.milliseconds());
}

void HostHarness::holdPadButton(int button, bool down) {
  // The index is added to the first button's offset below, so one out of range would address
  // something other than a pad button.
  if (button < 0 || button >= platform::kPadButtons) throw std::out_of_range("no such pad button");
  pad_->queue(platform::kJoyButton0 + uint32_t(button), down ? platform::kDataDown : 0, clock_.milliseconds());
}

void HostHarness::holdButton(int button, bool down) {
  if (button < 0 || button >= platform::kMouseButtons) throw std::out_of_range("no such mouse button");
  const uint32_t offset = platform::kMouseButton0 + uint32_t(button);
  if (down)
    mouse_->press(offset, clock_.milliseconds());
  else
    mouse_->release(offset, clock_.milliseconds());
}

}  // namespace testsupport

// Counts the back buffer's pixels that have at least one non-zero byte. The rectangle is not
// clipped, so the caller must keep it inside the surface.
int testsupport::HostHarness::litPixels(int x0, int y0, int width, int height) {
  platform::Surface& back = *renderer().back;
  unsigned char* px = nullptr;
  unsigned pitch = 0;
  back.lock(px, pitch);
  const int bytes = int(back.format().bytes());
  int lit = 0;
  for (int y = y0; y < y0 + height; ++y)
    for (int x = x0; x < x0 + width; ++x) {
      bool on = false;
      // Rows are pitch bytes apart, which may be more than the width needs: at pitch 16 and 2
      // bytes a pixel, x = 3, y = 1 reads bytes 22 and 23.
      for (int b = 0; b < bytes; ++b) on |= px[size_t(y) * pitch + size_t(x * bytes + b)] != 0;
      lit += on;
    }
  back.unlock();
  return lit;
}
