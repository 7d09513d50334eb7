// Tools: tone and noise sample sources and the WAV writer of decoded samples.
#include "tools/lib/sound/sample_sources.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/little_endian.h"
#include "sound/xsound_a3d.h"

namespace tools {
namespace {

// Makes test sounds as 16-bit samples, reduces them to 8 bits, and wraps PCM bytes in a mono WAV
// file. sampleWav takes a stored sample payload instead: it parses and decodes it with the
// engine's functions and passes the result to wavFile.
void putTag(Bytes& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<int16_t> toneSamples(uint32_t rate, double hz, uint32_t ms, int amplitude) {
  // The product is taken in 64 bits so long tones do not overflow, and a part of a sample is
  // dropped: 1 ms at 22050 Hz gives 22 samples.
  std::vector<int16_t> out(uint64_t(rate) * ms / 1000);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate)));
  return out;
}

std::vector<int16_t> noiseSamples(uint32_t rate, uint32_t ms, int amplitude, uint32_t seed) {
  std::vector<int16_t> out(uint64_t(rate) * ms / 1000);
  // Xorshift never leaves zero, so seed 0 is replaced and gives the same noise as seed 1.
  uint32_t x = seed ? seed : 1;
  for (int16_t& s : out) {
    // xorshift32: a fixed, portable sequence.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Maps the 32-bit state onto -1..1.
    const double unit = double(x) / 4294967295.0 * 2 - 1;
    s = static_cast<int16_t>(std::lround(unit * amplitude));
  }
  return out;
}

// Adding 128 before the shift rounds to the nearest step: 100 gives 0 and 200 gives 1. The clamp
// is needed at the top, where 32767 would give 128.
std::vector<int8_t> toPcm8(const std::vector<int16_t>& pcm16) {
  std::vector<int8_t> out(pcm16.size());
  std::transform(pcm16.begin(), pcm16.end(), out.begin(),
                 [](int16_t s) { return static_cast<int8_t>(std::clamp((int(s) + 128) >> 8, -128, 127)); });
  return out;
}

Bytes wavFile(uint32_t rate, uint16_t bits, const Bytes& pcm) {
  const uint32_t blockAlign = bits / 8;
  Bytes out;
  putTag(out, "RIFF");
  platform::appendLe32(out, static_cast<uint32_t>(36 + pcm.size()));
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  platform::appendLe32(out, 16);
  platform::appendLe16(out, 1);  // PCM
  platform::appendLe16(out, 1);  // mono
  platform::appendLe32(out, rate);
  platform::appendLe32(out, rate * blockAlign);
  platform::appendLe16(out, blockAlign);
  platform::appendLe16(out, bits);
  putTag(out, "data");
  platform::appendLe32(out, static_cast<uint32_t>(pcm.size()));
  out.insert(out.end(), pcm.begin(), pcm.end());
  if (pcm.size() % 2) out.push_back(0);  // chunks are padded to even length
  return out;
}

Bytes sampleWav(std::span<const uint8_t> payload, std::string& error) {
  TXsoundSampleInfo info;
  if (!GLsoundSampleParse(payload, info)) {
    error = "damaged sample";
    return {};
  }
  return wavFile(info.rate, info.format == 1 ? 16 : 8, GLsoundSampleDecode(info));
}

}  // namespace tools
