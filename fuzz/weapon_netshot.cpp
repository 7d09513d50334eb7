// Fuzz target: remote network shot records repeated by the held weapon's `net_create_dummy_shot` on a room with a
// player and its weapon. Input: records of 16 little-endian words each, the shot kind and then the 15 words of the
// record. A record the weapon's table does not know is dropped; nothing a remote machine sends may end the game, so
// a fatal end on the way is a finding. The room is built and loaded once a process; each input gets a fresh player
// and weapon and leaves nothing behind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "core/xrandom.h"
#include "entity_fuzz_support.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_weapon.h"
#include "natives/xsl_nat_lev1load.h"
#include "tools/lib/level/lev1_motion_fixtures.h"

namespace {

constexpr uint32_t kLevel = 0x00007600;
constexpr size_t kRecordBytes = 16 * 4;
constexpr size_t kMaxRecords = 32;

uint32_t word(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The room loaded once: a fatal end while loading it is the fixture's fault, not a finding.
void loadRoomOnce() {
  static const bool ready = [] {
    entityfuzz::startGameOnce();
    entityfuzz::startInput(32 * 1024 * 1024, true);
    static const tools::Lev1Output built = tools::lev1MotionRoom({.gravity = 0}).build();
    static const tools::Lev1TestEntries served(kLevel, built);
    fC_lev1load(kLevel, kLevel + kLev1EntityIdOffset);
    return true;
  }();
  (void)ready;
}

void repeat(const uint8_t* data, size_t size) {
  TXslObject* level = nullptr;
  auto* p = SL_new<o_player_beine>(0, r_vector{4, -1, 4}, r_vector{0, 0, 0}, 0, level);
  GLplayerSetDefaults(*p);
  auto* w = static_cast<o_quelmWeapon*>(SL_newByName("quelmWeapon", static_cast<TXslObject*>(p)));
  if (!w) __builtin_trap();
  p->waffe = w;
  for (size_t n = 0; n < kMaxRecords && (n + 1) * kRecordBytes <= size; ++n) {
    const uint8_t* r = data + n * kRecordBytes;
    const int kind = int(word(r));
    uint32_t words[15];
    for (int i = 0; i < 15; ++i) words[i] = word(r + 4 + 4 * i);
    std::memcpy(&w->netz_schuss, words, sizeof words);
    SL_call(w, slot_quelmWeapon_net_create_dummy_shot, kind);
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) GLslcppStepObject(o, 20 * uint32_t(n + 1));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxRecords * kRecordBytes) return 0;
  loadRoomOnce();
  GLrandomSeed(1);
  std::vector<TXslObject*> room;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) room.push_back(o);
  {
    const tools::ThrowOnFatal fatalThrows;
    try {
      repeat(data, size);
    } catch (const tools::FatalError& e) {
      std::fprintf(stderr, "weapon_netshot: a remote record ended the game: %s\n", e.what());
      __builtin_trap();
    }
  }
  // Everything the input made goes again, the room stays.
  std::vector<TXslObject*> made;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (std::find(room.begin(), room.end(), o) == room.end()) made.push_back(o);
  for (TXslObject* o : made) SL_die(o);
  SL_collect();
  return 0;
}
