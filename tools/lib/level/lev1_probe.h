// lvlprobe's command line: collision queries (leaf, solids, line, ellipse, face, split) on a compiled level, so that a
// level's collision can be checked by hand or by CTest. Tests run the same code in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// lvlprobe <level.bit> leaf x y z
// lvlprobe <level.bit> solids x0 y0 z0 x1 y1 z1
// lvlprobe <level.bit> line sx sy sz dx dy dz [mask]
// lvlprobe <level.bit> ellipse cx cy cz rx ry rz mx my mz [mask]
// lvlprobe <level.bit> face x y z                              the nearest solid face in front of the point
// lvlprobe <level.bit> split sx sy sz dx dy dz count [seed]    fragments of the face the segment hits, area sum
// lvlprobe <level.bit> nav [path A B [options] | near x y z [R]]  the navigation graph of the level's records
// Exit code 0, 1 for a level that cannot be read or fails validation, 2 for a bad command line.
int lvlprobeMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tools
