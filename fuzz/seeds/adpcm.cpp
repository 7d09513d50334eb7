// Seed corpus of the ADPCM fuzz target: sample payloads of both formats, odd and even counts, and a damaged one.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sound/xcompress_adpcm.h"

namespace {

// Sine tones are turned into payloads in memory, and main writes each one to a numbered file in
// the folder named by its single argument, which must already exist. Both builders start from the
// same seven-byte header: 16 bits of rate, a format byte and 32 bits of count, low byte first.
std::vector<uint8_t> header(unsigned rate, uint8_t format, uint32_t count) {
  return {uint8_t(rate),        uint8_t(rate >> 8),  format, uint8_t(count), uint8_t(count >> 8),
          uint8_t(count >> 16), uint8_t(count >> 24)};
}

std::vector<uint8_t> adpcm(uint32_t count) {
  std::vector<short> tone(count);
  for (uint32_t i = 0; i < count; ++i) tone[i] = short(12000 * std::sin(i * 0.28));
  std::vector<uint8_t> p = header(22050, 1, count);
  // Two samples share a code byte and an odd count rounds up, so 201 samples take 101 bytes and a
  // single sample takes one.
  std::vector<uint8_t> codes((count + 1) / 2);
  GLcompressADPCM16to4bitMono(tone.data(), int(count), codes.data());
  p.insert(p.end(), codes.begin(), codes.end());
  return p;
}

std::vector<uint8_t> pcm(uint32_t count) {
  std::vector<uint8_t> p = header(11025, 0, count);
  // The step through int8_t is needed because converting a negative double straight to uint8_t is
  // undefined; -100 ends up as 0x9C.
  for (uint32_t i = 0; i < count; ++i) p.push_back(uint8_t(int8_t(100 * std::sin(i * 0.1))));
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  std::vector<std::vector<uint8_t>> seeds = {adpcm(200), adpcm(201), adpcm(1), pcm(256), pcm(3)};
  std::vector<uint8_t> damaged = adpcm(100);
  // The header still announces 100 samples, but only 40 of their 50 code bytes remain.
  damaged.resize(damaged.size() - 10);
  seeds.push_back(damaged);
  int n = 0;
  for (const auto& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
  return 0;
}
