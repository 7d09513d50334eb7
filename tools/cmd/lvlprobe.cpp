// lvlprobe: collision queries on a compiled level (leaf of a point, solids of a box, a segment, an ellipsoid sweep).
#include <iostream>

#include "tools/lib/level/lev1_probe.h"
#include "tools/lib/text/command_line.h"

int main(int argc, char** argv) {
  return tools::guardReads("lvlprobe", {argv + 1, argv + argc}, std::cerr, [&] {
    return tools::lvlprobeMain({argv + 1, argv + argc}, std::cout, std::cerr);
  });
}
