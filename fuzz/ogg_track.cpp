// Fuzz target: Ogg Vorbis music tracks through libvorbisfile over the project's byte source: open, decode a
// bounded amount, seek into the middle and decode again.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/cdaudio_decoder.h"
#include "platform/desktop.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::registerOggDecoder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto decoder = platform::openTrackDecoder(platform::TrackKind::ogg,
                                            platform::memorySource(std::span<const uint8_t>(data, size)), error);
  if (!decoder) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  const platform::AudioFormat f = decoder->format();
  if (f.bits != 16 || f.channels < 1 || f.channels > 2 || f.rate == 0) __builtin_trap();
  std::vector<uint8_t> out(4096 * f.bytesPerFrame());
  uint64_t total = 0;
  for (int i = 0; i < 64; ++i) {
    const size_t got = decoder->read(out.data(), 4096);
    if (got > 4096) __builtin_trap();
    if (got == 0) break;
    total += got;
  }
  if (decoder->seek(decoder->frames() / 2)) decoder->read(out.data(), 4096);
  (void)total;
  return 0;
}
