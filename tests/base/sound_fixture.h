// Test fixture for the sound module: null audio device, manual clock, in-memory samples, captured log lines.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/xcompress_adpcm.h"
#include "base/xsound_a3d.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/notifier.h"

namespace soundtest {

// Sample payloads: u16 rate, u8 format, u32 count, data.
inline std::vector<uint8_t> header(uint32_t rate, uint8_t format, uint32_t count) {
  return {uint8_t(rate),        uint8_t(rate >> 8),  format, uint8_t(count), uint8_t(count >> 8),
          uint8_t(count >> 16), uint8_t(count >> 24)};
}

// Format 0: `count` signed 8-bit samples of a ramp.
inline std::vector<uint8_t> pcmSample(uint32_t rate, uint32_t count) {
  std::vector<uint8_t> p = header(rate, 0, count);
  for (uint32_t i = 0; i < count; ++i) p.push_back(uint8_t(i * 7));
  return p;
}

// Format 1: `count` samples of a tone, ADPCM-coded; an odd count is stored with its leading pad code.
inline std::vector<uint8_t> adpcmSample(uint32_t rate, uint32_t count) {
  std::vector<short> tone(count);
  for (uint32_t i = 0; i < count; ++i) tone[i] = short(8000 * std::sin(i * 0.2));
  std::vector<uint8_t> p = header(rate, 1, count);
  std::vector<uint8_t> codes((count + 1) / 2);
  GLcompressADPCM16to4bitMono(tone.data(), int(count), codes.data());
  p.insert(p.end(), codes.begin(), codes.end());
  return p;
}

// Log lines written through D_safelog while a LogCapture lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> lines() const;
  bool contains(const std::string& text) const;

 private:
  void (*previous_)(const char*, ...);
};

// Sound running on the null device with the repeat thread off; samples from `samples`; clock at `startMs`.
class SoundTest : public ::testing::Test {
 protected:
  explicit SoundTest(uint32_t startMs = 1000) : clock(startMs) {}
  void SetUp() override;
  void TearDown() override;

  // Runs the repeat thread's cycle every 50 ms for `ms` milliseconds of the manual clock.
  void runThread(uint32_t ms);
  platform::NullAudio::Voice voiceOf(int h) { return audio.voice(GLsoundChannelInfo(h).voices[0]); }
  uint32_t now() { return clock.milliseconds(); }

  platform::ManualClock clock;
  platform::NullAudio audio;
  platform::FakeEnvironment environment;
  platform::RecordingNotifier notices;
  std::map<unsigned, std::vector<uint8_t>> samples;
  LogCapture log;
  static float dampValue;
  static float damp(TXsoundVec&, TXsoundVec&) { return dampValue; }

 private:
  platform::ScopedBackend<platform::Clock> scopedClock_{platform::clockSeam(), clock};
  platform::ScopedBackend<platform::Audio> scopedAudio_{platform::audioSeam(), audio};
  platform::ScopedBackend<platform::Environment> scopedEnvironment_{platform::environmentSeam(), environment};
  platform::ScopedBackend<platform::Notifier> scopedNotices_{platform::notifierSeam(), notices};
};

}  // namespace soundtest
