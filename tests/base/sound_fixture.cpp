// Test fixture for the sound module: set-up, tear-down and log capture.
#include "sound_fixture.h"

#include <cstdarg>
#include <cstdio>

#include "debug/lib/libmain.h"

namespace soundtest {
namespace {

// Sends the log hook's output into one mutex-guarded list and brings the sound module up and down
// around each test. LogCapture empties the list, swaps D_safelog and puts the previous hook back
// when destroyed. SetUp must set the thread switch and sample source before GLsoundInit, and
// TearDown undoes them after GLsoundExit.
std::mutex logMutex;
std::vector<std::string> logLines;

void captureLog(const char* fmt, ...) {
  char buffer[1000];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  std::lock_guard lock(logMutex);
  logLines.emplace_back(buffer);
}

}  // namespace

float SoundTest::dampValue = 0;

LogCapture::LogCapture() : previous_(D_safelog) {
  std::lock_guard lock(logMutex);
  logLines.clear();
  D_safelog = captureLog;
}

LogCapture::~LogCapture() { D_safelog = previous_; }

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(logMutex);
  return logLines;
}

bool LogCapture::contains(const std::string& text) const {
  for (const std::string& line : lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

void SoundTest::SetUp() {
  dampValue = 0;
  GLsoundThreadEnable(false);
  GLsoundSetSampleSource([this](unsigned id) -> std::span<const uint8_t> {
    const auto it = samples.find(id);
    if (it != samples.end()) return it->second;
    // Static, because the returned span owns nothing and must outlive the call; 7 header bytes
    // plus 256 zeros make 263 bytes.
    static const std::vector<uint8_t> silent = [] {
      std::vector<uint8_t> p = header(22050, 0, 256);
      p.resize(p.size() + 256);
      return p;
    }();
    return silent;
  });
  ASSERT_TRUE(GLsoundInit(nullptr, &damp));
  // The start-up one-shot (256 silent samples) plays out and leaves the table.
  GLsoundStep();
  // 256 samples at 22050 Hz last about 11.6 ms, so 20 ms passes their end.
  clock.advance(20);
  GLsoundStep();
  ASSERT_TRUE(GLsoundStats().oneShots.empty());
}

void SoundTest::TearDown() {
  GLsoundExit();
  GLsoundSetSampleSource(nullptr);
  GLsoundSetAmbientHook(nullptr);
  GLsoundLockTimeout(10000);
  GLsoundThreadEnable(true);
}

void SoundTest::runThread(uint32_t ms) {
  // Rounds up to whole cycles: ms = 120 runs three and moves the clock by 150.
  for (uint32_t t = 0; t < ms; t += 50) {
    clock.advance(50);
    GLsoundThreadCycle(clock.milliseconds());
  }
}

}  // namespace soundtest
