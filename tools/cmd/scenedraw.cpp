// scenedraw: draws one frame of a compiled level through the recording driver and reports what it reached.
#include <iostream>

#include "tools/lib/level/scene_draw.h"

int main(int argc, char** argv) { return tools::scenedrawMain({argv + 1, argv + argc}, std::cout, std::cerr); }
