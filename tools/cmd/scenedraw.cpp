// scenedraw: draws one frame of a compiled level through the recording driver and reports what it reached.
#include <iostream>

#include "tools/lib/level/scene_draw.h"
#include "tools/lib/text/command_line.h"

int main(int argc, char** argv) {
  return tools::guardReads("scenedraw", {argv + 1, argv + argc}, std::cerr, [&] {
    return tools::scenedrawMain({argv + 1, argv + argc}, std::cout, std::cerr);
  });
}
