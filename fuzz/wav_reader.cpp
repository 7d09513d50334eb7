// Fuzz target: WAV music tracks through the header reader and the decoder, read whole and from a seek point.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/cdaudio_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  platform::WavInfo info;
  std::string error;
  const bool header = platform::readWavHeader(*platform::memorySource(bytes), info, error);
  auto decoder = platform::openTrackDecoder(platform::TrackKind::wav, platform::memorySource(bytes), error);
  if (header != bool(decoder)) __builtin_trap();
  if (!decoder) return 0;
  // The frames counted are inside the file.
  if (info.dataOffset + info.frames * info.format.bytesPerFrame() > size) __builtin_trap();
  std::vector<uint8_t> out(4096 * decoder->format().bytesPerFrame());
  uint64_t total = 0;
  while (const size_t got = decoder->read(out.data(), 4096)) total += got;
  if (total != decoder->frames() || decoder->failed()) __builtin_trap();
  if (!decoder->seek(decoder->frames() / 2)) __builtin_trap();
  decoder->read(out.data(), 4096);
  return 0;
}
