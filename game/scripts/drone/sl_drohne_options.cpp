// The drone's tuning file: the key table in the order the reader compares, and the line reader over the shared
// line splitter of the options file.
#include "game/scripts/drone/sl_drohne_options.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/menu/sl_options.h"

namespace {

enum class Cond { none, above0, above50, above200 };
enum class Store { asInt, asFloat, negated };

struct Key {
  std::string name;
  Cond cond;
  Store store;
  size_t offset;  // of the word in the drone record
};

// In the record's order of guns and projectiles.
constexpr const char* kGunNames[kDroneGuns] = {"laser_oox", "photonen_xoo", "blitz_oxo", "laser_ox"};
constexpr const char* kProjectileNames[kDroneProjectiles] = {"granate", "rakete", "lenkrakete"};

std::vector<Key> makeKeys() {
  using P = o_drohne_defs;
  std::vector<Key> k = {
      {"a_plasma", Cond::none, Store::asInt, offsetof(P, a_plasma)},
      {"p_plasma", Cond::none, Store::asInt, offsetof(P, p_plasma)},
      {"a_plasma_max", Cond::above50, Store::asInt, offsetof(P, a_plasma_max)},
      {"p_plasma_max", Cond::above50, Store::asInt, offsetof(P, p_plasma_max)},
      {"einsatzdauer", Cond::above50, Store::asFloat, offsetof(P, einsatzdauer)},
      {"suchradius", Cond::above200, Store::asFloat, offsetof(P, suchradius)},
      {"ez", Cond::none, Store::asInt, offsetof(P, ez)},
      {"ez_max", Cond::above50, Store::asInt, offsetof(P, ez_max)},
  };
  const auto guns = [&](const char* prefix, size_t array) {
    for (int g = 0; g < kDroneGuns; ++g)
      k.push_back({std::string(prefix) + kGunNames[g], Cond::above0, Store::asFloat, array + size_t(g) * 4});
  };
  guns("dmg_", offsetof(P, dmg));
  guns("speed_", offsetof(P, speed));
  guns("rweite_", offsetof(P, rweite));
  const auto projectiles = [&](const char* prefix, size_t array) {
    for (int p = 0; p < kDroneProjectiles; ++p)
      k.push_back({std::string(prefix) + kProjectileNames[p], Cond::none, Store::asFloat, array + size_t(p) * 4});
  };
  projectiles("dmg_", offsetof(P, proj_dmg));
  projectiles("dmg_x_", offsetof(P, proj_dmg_x));
  projectiles("speed_", offsetof(P, proj_speed));
  projectiles("rweite_", offsetof(P, proj_rweite));
  k.push_back({"vol_scan", Cond::none, Store::negated, offsetof(P, vol_scan)});
  return k;
}

const std::vector<Key>& keys() {
  static const std::vector<Key> k = makeKeys();
  return k;
}

bool holds(Cond c, int v) {
  switch (c) {
    case Cond::none:
      return true;
    case Cond::above0:
      return v > 0;
    case Cond::above50:
      return v > 50;
    case Cond::above200:
      return v > 200;
  }
  return false;
}

// -v, saturated: the most negative int has no negation.
int32_t negated(int v) { return v == std::numeric_limits<int>::min() ? std::numeric_limits<int32_t>::max() : -v; }

void store(o_drohne_defs& d, const Key& k, int v) {
  auto* w = reinterpret_cast<unsigned char*>(&d) + k.offset;
  if (k.store == Store::asFloat) {
    const float f = float(v);
    std::memcpy(w, &f, sizeof f);
    return;
  }
  const int32_t i = k.store == Store::negated ? negated(v) : int32_t(v);
  std::memcpy(w, &i, sizeof i);
}

}  // namespace

void GLdroneOptionsApply(o_drohne_defs& d, std::string_view key, int value) {
  for (const Key& k : keys())
    if (k.name == key && holds(k.cond, value)) store(d, k, value);
}

void GLdroneOptionsRead(o_drohne_defs& d, int file) {
  // Longer lines arrive in pieces of the line's capacity, each read as a line.
  SLstr<254> line;
  SLstr<64> key;
  SLstr<254> text;
  while (fC_textfileread(file, *line.s())) {
    const std::string_view l(line.chars, line.length);
    // The line splitter leaves key and value as they were for these: nothing to apply.
    if (l.size() <= 1 || l[0] == ';') continue;
    int value = 0;
    fE_getNextValues(*line.s(), *key.s(), value, *text.s());
    GLdroneOptionsApply(d, std::string_view(key.chars, key.length), value);
  }
}

void fB_config_werte_fuer_drohne_setzen(TXslObject* drone) {
  if (!drone || !GLslcppObjectIsA(drone, "drohne_defs")) return;
  auto& d = *static_cast<o_drohne_defs*>(drone);
  d.vol_scan = -200;
  SLstr<20> name;
  name = "drohne_options.txt";
  const int file = fC_textfileopen(*name.s(), 0);
  if (!file) return;
  GLdroneOptionsRead(d, file);
  fB_textfileclose(file);
}

void SLregisterDroneOptions() { SL_addfunction<&fB_config_werte_fuer_drohne_setzen>(); }
