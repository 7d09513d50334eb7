// lvlc: compiles a level description into a release BIT container (level, entities, raw lightmaps).
#include <iostream>

#include "tools/lib/level/lev1_cli.h"

int main(int argc, char** argv) { return tools::lvlcMain({argv + 1, argv + argc}, std::cout, std::cerr); }
