// Fuzz target: remote network shot records repeated by the held weapon's `net_create_dummy_shot` on a room with a
// player and its weapon. Input: records of 16 little-endian words each, the shot kind and then the 15 words of the
// record. A record the weapon's table does not know is dropped; nothing a remote machine sends may end the game.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/xmem.h"
#include "core/xrandom.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "entity_fuzz_support.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/world/sl_initexit.h"
#include "level/xlev1_load.h"
#include "model/xspr3_format.h"
#include "natives/xsl_nat_hooks.h"
#include "tools/lib/level/lev1_motion_fixtures.h"

namespace {

constexpr uint32_t kLevel = 0x00007600;
constexpr size_t kRecordBytes = 16 * 4;
constexpr size_t kMaxRecords = 32;

void quiet(const char*, ...) {}

uint32_t word(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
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
  static const bool ready = [] {
    D_safelog = quiet;
    GLgameAddHostClasses();
    GLslcppInit();
    return true;
  }();
  (void)ready;
  if (size > kMaxRecords * kRecordBytes) return 0;
  GLrandomSeed(1);
  GLmemInit(32 * 1024 * 1024);
  GLspr3Init();
  GLlev1Init();
  GLslHooks() = GLslHooksEmpty();
  entityfuzz::runBuiltLevel(
      kLevel, [] { return tools::lev1MotionRoom({.gravity = 0}); }, [&] { repeat(data, size); });
  GLbitExit();
  GLmemExit();
  return 0;
}
