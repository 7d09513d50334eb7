// Fixture for the level's effect entities (lights, sounds, fog, materials, shakers, events): a built level whose
// entities become objects by their class names, a fixed-step clock, an options object, a recording sound table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/scripts/menu/sl_options.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "trigger_fixture.h"

class LevelFx : public TriggerLevel {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Serves the level `b` plus `entities`; with `viaLoader` a levelLoader makes the objects (lights by style),
  // else each entity whose class is registered is made by name with the level as argument. Then every global
  // entity links its names.
  void loadLevel(tools::Lev1Builder b, std::vector<tools::Lev1Entity> entities, bool viaLoader = false);
  void loadOneRoom(std::vector<tools::Lev1Entity> entities) { loadLevel(tools::lev1OneRoom(), std::move(entities)); }
  // One frame of `ms` milliseconds: the level clock moves on, then every object of priorities 1..6 steps.
  void step(unsigned ms = 100);
  void trigger(TXslObject* o, int mode, TXslObject* by = nullptr);
  void trigger(const char* name, int mode, TXslObject* by = nullptr) { trigger(object(name), mode, by); }
  // The live objects of a class, in list order.
  static std::vector<TXslObject*> objectsOf(const char* className);

  o_options* options_ = nullptr;
  o_world* world_ = nullptr;      // object 1, a world that records its queued sounds
  o_levelTest* clock_ = nullptr;  // the running level: its clock, player slots, dialog fields
  unsigned now_ = 1000;
};

namespace fxtest {

// Sound calls of the effect entities: "play 0x20000005 vol -300", "alloc 1", "vol 1 -20", "sample 1 0x...",
// "release 1".
std::vector<std::string>& sounds();
// Sounds queued with the world: "0x20000510 vol 0 2d" or "... 3d".
std::vector<std::string>& queued();
// What isPlaying answers per sample id (absent: false).
std::function<bool(uint32_t)>& playing();

}  // namespace fxtest
