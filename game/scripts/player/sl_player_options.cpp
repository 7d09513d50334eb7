// The player's tuning: table defaults and the "player_options.txt" reader.
#include "game/scripts/player/sl_player_options.h"

#include <cstddef>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "game/scripts/menu/sl_options.h"
#include "game/scripts/world/sl_level.h"
#include "platform/files.h"

namespace {

// Which game a key counts in.
enum class When { always, singlePlayer, network };
// What a value must satisfy to be taken.
enum class Cond { none, above0, above50, volume };
// How it is stored: as it is, as a float, or negated (the sound layer takes attenuations).
enum class Store { asInt, asFloat, negated };

// One row ties a file key to a 4-byte word of the player record. Rows may share an offset:
// dmg_blitz and netdmg_blitz both write dmg[2], and `when` decides which of them counts.
struct Key {
  std::string name;
  When when;
  Cond cond;
  Store store;
  size_t offset;  // of the word in the player record
};

// The position is the weapon number, used both for the key's name and for the array element, so
// reordering these names would send values to other weapons. The launcher and movement-sound names
// below work the same way.
constexpr const char* kWeaponNames[] = {"greifarm", "pstreuer", "blitz", "blaster", "laser", "pbeschl", "repulsor"};
constexpr const char* kLauncherNames[] = {"reprog_granate", "minen",   "holo",   "blockkraftfeld",
                                          "dropshield",     "granate", "rakete", "lenkrakete"};
constexpr const char* kMoveSoundNames[] = {
    "sfx_nach_atem_ringen", "sfx_unterwasser",         "sfx_wasser_watscheln", "sfx_schwimmen",
    "sfx_schritte",         "sfx_springen_untergrund", "sfx_springen_eh",      "sfx_aufkommen_vom_sprung",
    "sfx_treppensteigen",   "sfx_leiterklettern",      "sfx_heruntergefallen"};
static_assert(std::size(kMoveSoundNames) == kPlayerMoveSounds);

// Byte offset of an array element, assuming 4-byte elements: index 3 lies 12 bytes past the
// array's start.
constexpr size_t word(size_t arrayOffset, int index) { return arrayOffset + size_t(index) * 4; }

// Keys of one table over a range of weapon or launcher numbers.
void addRange(std::vector<Key>& keys, const std::string& prefix, const char* const* names, int first, int last,
              When when, Cond cond, Store store, size_t arrayOffset) {
  // Both ends are included, and n picks the name as well as the element: "speed_" over 3..4 gives
  // speed_blaster for speed[3] and speed_laser for speed[4].
  for (int n = first; n <= last; ++n) keys.push_back({prefix + names[n], when, cond, store, word(arrayOffset, n)});
}

// Every key in the order the reader compares them.
std::vector<Key> makeKeys() {
  using P = o_player_beine;
  std::vector<Key> k;
  // Stocks and their maxima count in every kind of game. A maximum must exceed 50, so 50 is
  // refused and 51 taken, while the stocks themselves take any int, negative ones too.
  const auto pool = [&](const char* name, Cond cond, Store store, size_t offset) {
    k.push_back({name, When::always, cond, store, offset});
  };
  pool("a_plasma", Cond::none, Store::asInt, offsetof(P, a_plasma));
  pool("p_plasma", Cond::none, Store::asInt, offsetof(P, p_plasma));
  pool("a_plasma_max", Cond::above50, Store::asInt, offsetof(P, a_plasma_max));
  pool("p_plasma_max", Cond::above50, Store::asInt, offsetof(P, p_plasma_max));
  pool("ez", Cond::none, Store::asInt, offsetof(P, ez));
  pool("trillium", Cond::none, Store::asFloat, offsetof(P, trillium));
  pool("partikel", Cond::none, Store::asInt, offsetof(P, partikel));
  pool("ez_max", Cond::above50, Store::asInt, offsetof(P, ez_max));
  pool("trillium_max", Cond::above50, Store::asFloat, offsetof(P, trillium_max));
  pool("partikel_max", Cond::above50, Store::asInt, offsetof(P, partikel_max));

  const When a = When::always, sp = When::singlePlayer, net = When::network;
  addRange(k, "dmg_", kWeaponNames, 0, 6, sp, Cond::above0, Store::asFloat, offsetof(P, dmg));
  addRange(k, "dec_", kWeaponNames, 1, 6, a, Cond::above0, Store::asInt, offsetof(P, dec));
  addRange(k, "nachladen_", kWeaponNames, 1, 5, a, Cond::above0, Store::asInt, offsetof(P, nachladen));
  addRange(k, "rweite_", kWeaponNames, 0, 6, a, Cond::above0, Store::asFloat, offsetof(P, rweite));
  addRange(k, "speed_", kWeaponNames, 3, 4, a, Cond::above0, Store::asFloat, offsetof(P, speed));
  // The range ends at 5, so no key reaches sfx_vol[6] and it stays at its default of -500.
  addRange(k, "sfx_vol_", kWeaponNames, 0, 5, a, Cond::volume, Store::negated, offsetof(P, sfx_vol));
  addRange(k, "mun_vor_", kWeaponNames, 1, 6, a, Cond::above0, Store::asInt, offsetof(P, mun_vor));
  // Number 7 has no entry in kWeaponNames, so its row is added by hand. The defaults skip
  // mun_vor[7] as well: without this key it keeps what the record held.
  k.push_back({"mun_vor_moerser_lr", a, Cond::above0, Store::asInt, word(offsetof(P, mun_vor), 7)});

  // Launcher rows have no condition, so zero and negative values are stored too, unlike the weapon
  // rows above.
  addRange(k, "dmg_", kLauncherNames, 0, 7, sp, Cond::none, Store::asFloat, offsetof(P, proj_dmg));
  addRange(k, "dmg_x_", kLauncherNames, 0, 7, sp, Cond::none, Store::asFloat, offsetof(P, proj_dmg_x));
  addRange(k, "rweite_", kLauncherNames, 0, 7, a, Cond::none, Store::asFloat, offsetof(P, proj_rweite));
  addRange(k, "speed_", kLauncherNames, 0, 7, a, Cond::none, Store::asFloat, offsetof(P, proj_speed));
  addRange(k, "sfx_vol_", kLauncherNames, 0, 7, a, Cond::none, Store::negated, offsetof(P, proj_sfx_vol));
  addRange(k, "", kMoveSoundNames, 0, kPlayerMoveSounds - 1, a, Cond::none, Store::negated, offsetof(P, sfx_bewegung));

  // These write the same words as the dmg_ and dmg_x_ rows. One file can carry both sets, since a
  // game takes only the set that fits it.
  addRange(k, "netdmg_", kLauncherNames, 0, 7, net, Cond::none, Store::asFloat, offsetof(P, proj_dmg));
  addRange(k, "netdmg_x_", kLauncherNames, 0, 7, net, Cond::none, Store::asFloat, offsetof(P, proj_dmg_x));
  addRange(k, "netdmg_", kWeaponNames, 0, 6, net, Cond::above0, Store::asFloat, offsetof(P, dmg));
  return k;
}

// Built on the first call and kept until the program ends, so later lookups only walk the finished
// table.
const std::vector<Key>& keys() {
  static const std::vector<Key> k = makeKeys();
  return k;
}

// Tests the number as written in the file, before any conversion or negation: a volume of 10000
// passes and is stored as -10000, while -1 is refused.
bool holds(Cond c, int v) {
  switch (c) {
    case Cond::none:
      return true;
    case Cond::above0:
      return v > 0;
    case Cond::above50:
      return v > 50;
    case Cond::volume:
      return v >= 0 && v <= 10000;
  }
  return false;
}

// -v, saturated: the most negative int has no negation.
int32_t negated(int v) { return v == std::numeric_limits<int>::min() ? std::numeric_limits<int32_t>::max() : -v; }

// The row must name a field that is 4 bytes wide and of the matching kind, since nothing here
// checks it. For example, sfx_vol_laser with 700 puts -700 into sfx_vol[4].
void store(o_player_beine& p, const Key& k, int v) {
  auto* w = reinterpret_cast<unsigned char*>(&p) + k.offset;
  if (k.store == Store::asFloat) {
    const float f = float(v);
    std::memcpy(w, &f, sizeof f);
    return;
  }
  const int32_t i = k.store == Store::negated ? negated(v) : int32_t(v);
  std::memcpy(w, &i, sizeof i);
}

// With no level, or one of another class, the game counts as single-player. In a network level
// either flag is enough, so server and client both use the network damage keys.
bool networkGameRuns(const o_player_beine& p) {
  TXslObject* level = p.level;
  if (!level || !GLslcppObjectIsA(level, "levelNetwork")) return false;
  const auto* l = static_cast<const o_levelNetwork*>(level);
  return l->serverFlag != 0 || l->clientFlag != 0;
}

}  // namespace

void GLplayerOptionsDefaults(o_player_beine& p) {
  // Weapons 0..7; a "-" of the table (no default) keeps what the record held.
  constexpr float dmg[8] = {10, 25, 40, 40, 40, 50, 100, 0};
  constexpr float rweite[7] = {2, 50, 40, 3, 2, 50, 2};
  // Launcher tables share this loop because there are eight launchers too. Volumes are written
  // here already negated: -500 is what a file value of 500 would store.
  for (int w = 0; w < 8; ++w) {
    p.dmg[w] = dmg[w];
    p.dec[w] = 1;
    p.proj_rweite[w] = 50;
    p.proj_speed[w] = 20;
    p.proj_sfx_vol[w] = -500;
  }
  // Elements 0, 6 and 7 are left alone, and below only elements 3 and 4 of speed are set.
  for (int w = 1; w <= 4; ++w) p.nachladen[w] = 10;
  p.nachladen[5] = 3;
  for (int w = 0; w < 7; ++w) {
    p.rweite[w] = rweite[w];
    p.sfx_vol[w] = -500;
  }
  p.speed[3] = 20;
  p.speed[4] = 30;
  for (int w = 1; w <= 6; ++w) p.mun_vor[w] = 20;
  for (int i = 0; i < kPlayerMoveSounds; ++i) p.sfx_bewegung[i] = -100;
}

// The name must match exactly, including case. An unknown key, one for the other kind of game or a
// refused value changes nothing, so the default or an earlier line's value stands. When a key is
// repeated, the last accepted value wins.
void GLplayerOptionsApply(o_player_beine& p, std::string_view key, int value, bool network) {
  for (const Key& k : keys()) {
    if (k.name != key) continue;
    if (k.when == When::singlePlayer && network) continue;
    if (k.when == When::network && !network) continue;
    if (holds(k.cond, value)) store(p, k, value);
  }
}

void GLplayerOptionsRead(o_player_beine& p, std::istream& in, bool network) {
  SLstr<254> line;
  SLstr<64> key;
  SLstr<254> text;
  // Lines as the text file reader gives them: CR LF read as LF, a line longer than the capacity in pieces, each
  // read as a line of its own.
  for (;;) {
    line.s()->length = 0;
    // Stops at the line feed, the end of the stream or a full buffer. The line feed is stored as
    // part of the line, and a last line without one is still handled.
    while (line.s()->length < line.s()->capacity) {
      int c = in.get();
      if (c == std::char_traits<char>::eof()) break;
      if (c == '\r' && in.peek() == '\n') c = in.get();
      line.s()->text()[line.s()->length++] = char(c);
      if (c == '\n') break;
    }
    // Length 0 can only mean the end of the stream, because a blank line still holds its line
    // feed.
    if (line.s()->length == 0) return;
    const std::string_view l(line.chars, line.length);
    // The line splitter leaves key and value as they were for these: nothing to apply.
    if (l.size() <= 1 || l[0] == ';') continue;
    // Reset for each line, so a number from the line before cannot carry over.
    int value = 0;
    fE_getNextValues(*line.s(), *key.s(), value, *text.s());
    GLplayerOptionsApply(p, std::string_view(key.chars, key.length), value, network);
  }
}

// Defaults go in first, so a partial file changes only the keys it names and a missing or
// unopenable one leaves the defaults in force. The player's level should already be set, because
// it decides which damage keys count.
void fB_config_werte_fuer_quelm_setzen(TXslObject* player) {
  if (!player || !GLslcppObjectIsA(player, "player_beine")) return;
  auto& p = *static_cast<o_player_beine*>(player);
  GLplayerOptionsDefaults(p);
  // The working directory's file, else the data root's.
  const std::optional<std::string> path = platform::resolveExisting("player_options.txt");
  if (!path) return;
  // Binary mode passes CR LF through untouched on every platform; the reader folds it to LF
  // itself.
  std::ifstream in(*path, std::ios::binary);
  if (!in) return;
  GLplayerOptionsRead(p, in, networkGameRuns(p));
}

void SLregisterPlayerOptions() { SL_addfunction<&fB_config_werte_fuer_quelm_setzen>(); }
