// Seed corpus of the level drawing fuzz target: builder fixtures (with a sky, fog and lightmaps) as
// {u32 level length, level, entities}.
#include <cstdio>
#include <string>

#include "../lev1_fuzz_support.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_scene.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  tools::Lev1Builder sky = tools::lev1OneRoom();
  sky.addEntity({.className = "sky",
                 .geometry = tools::lev1BoxPlanes({-500, -500, -500}, {500, 500, 500}),
                 .material = "metal",
                 .inward = true});
  tools::Lev1Builder lit = tools::lev1ThreeInARow();
  lit.bakeLightmaps(0xC0000000u);
  const tools::Lev1Builder builders[] = {
      sky, lit, tools::lev1WithDoor(), tools::lev1WithMirror(), tools::lev1LShape(), tools::lev1DoorGrid(3, 3, true)};
  int n = 0;
  for (const auto& b : builders) {
    const tools::Lev1Output out = b.build();
    lev1fuzz::writeInput(std::string(argv[1]) + "/level" + std::to_string(n++), out.level, out.entities);
  }
  return 0;
}
