// Fuzz target: any bytes as "player_options.txt", read from a stream into a player record that guard words
// surround, once as a single-player and once as a network game (the first byte chooses). Nothing is written
// outside the record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "game/scripts/player/sl_player_options.h"

namespace {

struct Guarded {
  uint32_t before[16];
  o_player_beine player;
  uint32_t after[16];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Guarded g;
  std::memset(static_cast<void*>(&g), 0, sizeof g);
  for (uint32_t& w : g.before) w = 0xDEADBEEFu;
  for (uint32_t& w : g.after) w = 0xDEADBEEFu;
  GLplayerOptionsDefaults(g.player);
  const bool network = size > 0 && (data[0] & 1);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  GLplayerOptionsRead(g.player, in, network);
  for (const uint32_t w : g.before)
    if (w != 0xDEADBEEFu) __builtin_trap();
  for (const uint32_t w : g.after)
    if (w != 0xDEADBEEFu) __builtin_trap();
  return 0;
}
