// scenedraw's command line: draws a compiled level once through the recording driver from an eye set up as the
// host's camera does, and reports what the drawing reached and sent.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// scenedraw <level.bit> [--eye X,Y,Z] [--angles A,B,C] [--log] [--driver KRZ|KRX --tga FILE [--clut ID]]
// Prints the blocks reached (rectangle, mirror depth), polygons and driver calls, decals and flares drawn; --log adds
// the driver's call log. --driver draws the frame through that software driver at 640 x 480 instead and writes
// the picture it presents to FILE (textures as the opened containers hold them). The 8-bit driver draws through
// the colour lookup --clut names, by default the smallest colour lookup the containers hold (none: exit code 1).
// The level path may be a pattern ("bit/*.bit"), so a level's textures can come from other containers. The eye
// defaults to the centre of block 0's box. Exit code 0, 1 for a level that cannot be read, 2 for a bad command line.
int scenedrawMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tools
