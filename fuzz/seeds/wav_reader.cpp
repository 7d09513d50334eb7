// Seed corpus of the WAV reader fuzz target: tracks of each PCM format, one with an odd extra chunk, one cut short.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/lib/sound/music_track.h"

namespace {

// Builds short tracks in memory and writes them as seed0 to seed5: four plain ones, one with an
// added chunk and one cut.
std::vector<uint8_t> track(uint16_t bits, uint16_t channels, uint32_t ms) {
  tools::MusicTrackSpec desc;
  desc.rate = 8000;
  desc.bits = bits;
  desc.channels = channels;
  desc.notes = {{0, false, ms}, {0, true, 10}, {5, false, ms}};
  return tools::makeMusicTrack(desc, tools::MusicFileFormat::wav);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  std::vector<std::vector<uint8_t>> seeds = {track(8, 1, 20), track(16, 1, 20), track(8, 2, 15), track(16, 2, 25)};
  std::vector<uint8_t> extra = track(16, 1, 10);
  // The size field says 3 but four bytes follow, since RIFF pads an odd chunk with a byte the size
  // leaves out.
  const std::vector<uint8_t> chunk = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // A 12-byte RIFF header and a 24-byte PCM format chunk end at offset 36, so the new chunk lands
  // just before the sample data.
  extra.insert(extra.begin() + 36, chunk.begin(), chunk.end());
  seeds.push_back(extra);
  std::vector<uint8_t> cut = track(16, 2, 20);
  cut.resize(cut.size() / 2 + 1);
  seeds.push_back(cut);
  int n = 0;
  for (const auto& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
  return 0;
}
