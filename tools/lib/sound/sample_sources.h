// Tools: sources of sample entries (tones, noise) and WAV files of samples as the game decodes them, for the
// sample commands, the content build and tests that need sound without WAV files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/lib/bit/bit_writer.h"

namespace tools {

// `ms` milliseconds of a sine tone of `hz` at `rate`, peaking at `amplitude` (of 32767).
std::vector<int16_t> toneSamples(uint32_t rate, double hz, uint32_t ms, int amplitude = 12000);
// `ms` milliseconds of white noise, peaking at `amplitude`; the same seed gives the same samples.
std::vector<int16_t> noiseSamples(uint32_t rate, uint32_t ms, int amplitude = 8000, uint32_t seed = 1);
// 16-bit samples as 8-bit signed ones (the top byte, rounded), for format-0 entries.
std::vector<int8_t> toPcm8(const std::vector<int16_t>& pcm16);

// A RIFF WAV file of mono PCM: 8 bits unsigned or 16 bits signed little-endian.
Bytes wavFile(uint32_t rate, uint16_t bits, const Bytes& pcm);
// The WAV of a sample payload (rate, format, count, data) decoded as the game decodes it: format 0 as 8-bit,
// format 1 as 16-bit. Empty, with `error` set, for a damaged payload.
Bytes sampleWav(std::span<const uint8_t> payload, std::string& error);

}  // namespace tools
