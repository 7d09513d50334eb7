// Seed corpus of the Ogg track fuzz target: short mono and stereo tracks from the music tool, and one cut short.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/lib/sound/music_track.h"

namespace {

std::vector<uint8_t> track(uint32_t rate, uint16_t channels, uint32_t ms) {
  tools::MusicTrackSpec desc;
  desc.rate = rate;
  desc.channels = channels;
  desc.notes = {{0, false, ms}, {-12, false, ms}};
  return tools::makeMusicTrack(desc, tools::MusicFileFormat::ogg);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  std::vector<std::vector<uint8_t>> seeds = {track(8000, 1, 30), track(11025, 2, 40), track(22050, 1, 15)};
  std::vector<uint8_t> cut = track(8000, 2, 60);
  cut.resize(cut.size() * 3 / 4);
  seeds.push_back(cut);
  int n = 0;
  for (const auto& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
  return 0;
}
