// Test fixture for the sound module: null audio device, manual clock, samples served to GLbitGet by a
// generator, captured log lines.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "data/xbit.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/notifier.h"
#include "sound/xcompress_adpcm.h"
#include "sound/xsound_a3d.h"
#include "support/log_capture.h"
#include "tools/lib/bit/bit_entries.h"

namespace soundtest {

// Sample payloads: u16 rate, u8 format, u32 count, data.
inline std::vector<uint8_t> header(uint32_t rate, uint8_t format, uint32_t count) {
  return {uint8_t(rate),        uint8_t(rate >> 8),  format, uint8_t(count), uint8_t(count >> 8),
          uint8_t(count >> 16), uint8_t(count >> 24)};
}

// The payload of a stored sample entry made by the tools (method 0: the 10-byte stored header comes off).
inline std::vector<uint8_t> payloadOf(const tools::Bytes& stored) { return {stored.begin() + 10, stored.end()}; }

// Format 0: `count` signed 8-bit samples of a ramp.
inline std::vector<uint8_t> pcmSample(uint32_t rate, uint32_t count) {
  std::vector<int8_t> ramp(count);
  for (uint32_t i = 0; i < count; ++i) ramp[i] = int8_t(i * 7);
  return payloadOf(tools::buildSample({.rate = uint16_t(rate), .pcm8 = ramp, .pcm16 = {}, .method = 0}));
}

inline std::vector<int16_t> tone(uint32_t count) {
  std::vector<int16_t> t(count);
  for (uint32_t i = 0; i < count; ++i) t[i] = int16_t(8000 * std::sin(i * 0.2));
  return t;
}

// Format 1: `count` samples of a tone, ADPCM-coded by the sample builder (an even count).
inline std::vector<uint8_t> adpcmSample(uint32_t rate, uint32_t count) {
  return payloadOf(tools::buildSample({.rate = uint16_t(rate), .pcm8 = {}, .pcm16 = tone(count), .method = 0}));
}

// Format 1 with the count as given, odd ones too (stored with the encoder's leading pad code), as other
// writers may store it.
inline std::vector<uint8_t> rawAdpcmPayload(uint32_t rate, uint32_t count) {
  const std::vector<int16_t> t = tone(count);
  std::vector<uint8_t> p = header(rate, 1, count);
  std::vector<uint8_t> codes((count + 1) / 2);
  GLcompressADPCM16to4bitMono(t.data(), int(count), codes.data());
  p.insert(p.end(), codes.begin(), codes.end());
  return p;
}

using testsupport::LogCapture;

// Sound running on the null device with the repeat thread off; the memory cache running and a generator that
// serves `samples` (payloads by id) to GLbitGet as sample entries; clock at `startMs`.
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
  static float damp(CXvec3&, CXvec3&) { return dampValue; }
  static constexpr int kGeneratorPriority = 500;

 private:
  platform::ScopedBackend<platform::Clock> scopedClock_{platform::clockSeam(), clock};
  platform::ScopedBackend<platform::Audio> scopedAudio_{platform::audioSeam(), audio};
  platform::ScopedBackend<platform::Environment> scopedEnvironment_{platform::environmentSeam(), environment};
  platform::ScopedBackend<platform::Notifier> scopedNotices_{platform::notifierSeam(), notices};
};

}  // namespace soundtest
