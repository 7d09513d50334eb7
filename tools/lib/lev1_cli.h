// The level tools' command lines: lvlc compiles a level description into a release BIT container, lvlinfo
// lists and checks a compiled level. The programs in tools/cmd are thin wrappers, so tests run the same code
// in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// lvlc <description.txt> <output.bit>: the level entry, its entity entry and its raw lightmaps.
int lvlcMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// lvlinfo [--check] [--level <hex id>] <level.bit>: opens the container and loads the level as the engine
// does (it takes over the memory cache and the BIT module for the run).
// lvlinfo [--check] <level.lev> [<entities.ent>]: the plain payloads.
// A fault ends with exit code 1 and the fatal text; a bad command line with 2.
int lvlinfoMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tools
