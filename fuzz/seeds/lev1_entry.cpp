// Seed corpus of the level entry fuzz target: builder fixtures as {u32 level length, level, entities}.
#include <cstdio>
#include <cstring>
#include <string>

#include "../lev1_fuzz_support.h"
#include "tools/lib/level/lev1_fixtures.h"

// Runs each fixture function, builds its level and writes the level and entity data together to a
// numbered file, through the shared support helper that defines the input layout.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // Holds functions rather than finished builders, so each level is made only when its turn comes;
  // the position here decides the file number.
  tools::Lev1Builder (*const fixtures[])() = {tools::lev1OneRoom,  tools::lev1ThreeInARow, tools::lev1LShape,
                                              tools::lev1WithDoor, tools::lev1WithMirror,  tools::lev1DoorWithChild,
                                              tools::lev1Pane,     tools::lev1ThinRooms};
  int n = 0;
  for (const auto make : fixtures) {
    const tools::Lev1Output out = make().build();
    lev1fuzz::writeInput(std::string(argv[1]) + "/level" + std::to_string(n++), out.level, out.entities);
  }
  return 0;
}
