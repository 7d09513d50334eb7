// lvlc: compiles a level description into a release BIT container (level, entities, raw lightmaps).
#include <iostream>

#include "tools/lib/level/lev1_cli.h"
#include "tools/lib/text/command_line.h"

int main(int argc, char** argv) {
  return tools::guardReads("lvlc", {argv + 1, argv + argc}, std::cerr, [&] {
    return tools::lvlcMain({argv + 1, argv + argc}, std::cout, std::cerr);
  });
}
