// Test support: the game host in the test process on headless layers (manual clock, scripted keyboard, mouse and pad,
// queued window events, recording render driver, recording notifier), in a temporary folder holding tool-built start-up
// data (the game fonts, the sound table, an enemy file). Runs passes, pushes events, reads objects. One harness
// per test process (the host state and the script world are the process's).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/host/Gamemain.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/input_scripted.h"
#include "platform/notifier.h"
#include "render/xrender_rec.h"
#include "script/xsl_cpp.h"
#include "support/temp_dir.h"

namespace testsupport {

class HostHarness {
 public:
  // Headless options: no driver named (the recording driver at 640 x 480), real time on the manual clock.
  static TXhostOptions headless();

  // Writes the data, enters the folder and runs start-up (startCode() then holds its result).
  explicit HostHarness(TXhostOptions options = headless());
  ~HostHarness();
  HostHarness(const HostHarness&) = delete;
  HostHarness& operator=(const HostHarness&) = delete;

  // -1 when the loop may run, else the exit code start-up returned.
  int startCode() const { return startCode_; }
  // One pass of the loop (the clock is advanced by advanceMs first); false once the loop ends.
  bool pass();
  // Up to n passes; the number that ran before the loop ended.
  int passes(int n);
  // Milliseconds the manual clock moves before each pass (default 20).
  uint32_t advanceMs = 20;

  platform::QueuedEventSource& events();
  platform::ManualClock& clock() { return clock_; }
  platform::RecordingNotifier& notices() { return notifier_; }
  // A key press and release on the scripted keyboard, seen by the next pass's input update.
  void pressKey(uint8_t code);
  // A key held down (or let go) from the next pass on.
  void holdKey(uint8_t code, bool down);
  // Relative mouse movement (the layer's units), seen by the next pass's input update.
  void moveMouse(int32_t dx, int32_t dy);
  // Mouse button 0..3 held down (or let go) from the next pass on.
  void holdButton(int button, bool down);
  // The scripted game controller: an axis of the pad layout moved to a position (-1..1), a button 0..14 held down
  // or let go, seen by the next pass's input update.
  void movePad(uint32_t axisOffset, float position);
  void holdPadButton(int button, bool down);

  TXhostState& host() { return GLhost(); }
  TXrenderRec& renderer() { return GLrenderRec(); }
  // The pixels of the back buffer's rectangle that are not black.
  int litPixels(int x0, int y0, int width, int height);
  TXslObject* object(int index) { return GLslcppEnumObject(index); }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::string previousDir_;
  platform::ManualClock clock_{1000};
  platform::ScriptedInput input_;
  platform::ScriptedInputDevice* keyboard_ = nullptr;
  platform::ScriptedInputDevice* mouse_ = nullptr;
  platform::ScriptedInputDevice* pad_ = nullptr;
  platform::RecordingNotifier notifier_;
  std::unique_ptr<platform::ScopedBackend<platform::Clock>> clockScope_;
  std::unique_ptr<platform::ScopedBackend<platform::Input>> inputScope_;
  std::unique_ptr<platform::ScopedBackend<platform::Notifier>> notifierScope_;
  int startCode_ = -1;
  bool shutDown_ = false;
};

// The tool-built start-up data of a game folder (fonts in bit/game.bit, sound.txt, game.enemy, options.txt) written
// below dir.
void writeHostData(const TempDir& dir);

}  // namespace testsupport
