// Fuzz target: sample payloads through the damage check and the decoders, entry headers, and raw code streams.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sound/xcompress_adpcm.h"
#include "sound/xsound_a3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> payload(data, size);
  TXsoundSampleInfo info;
  if (GLsoundSampleParse(payload, info)) {
    const std::vector<uint8_t> pcm = GLsoundSampleDecode(info);
    // A master holds exactly `count` samples of its width.
    if (pcm.size() != size_t(info.count) * (info.format == 1 ? 2 : 1)) __builtin_trap();
  }
  // The same bytes as a whole entry in memory: the payload lies inside it or is empty.
  const std::span<const uint8_t> inEntry = GLsoundSamplePayload(data, size);
  if (!inEntry.empty() && (inEntry.data() < data || inEntry.data() + inEntry.size() > data + size)) __builtin_trap();
  // Any byte stream is a valid code stream: both decoders must stay inside their buffers.
  std::vector<short> wide(size * 2);
  std::vector<signed char> narrow(size * 2);
  GLcompressADPCM4to16bitMono(data, int(size), wide.data());
  GLcompressADPCM4to8bitMono(data, int(size), narrow.data());
  for (size_t i = 0; i < wide.size(); ++i)
    if (narrow[i] != wide[i] / 256) __builtin_trap();
  // The table-driven stream decoder gives what the plain step gives.
  TXadpcmState state;
  for (size_t i = 0; i < size; ++i)
    if (wide[2 * i] != GLcompressADPCMDecodeStep(state, data[i] & 15u) ||
        wide[2 * i + 1] != GLcompressADPCMDecodeStep(state, data[i] >> 4u))
      __builtin_trap();
  return 0;
}
