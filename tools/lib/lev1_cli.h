// The level tools' command lines: lvlc compiles a level description, lvlinfo lists and checks a compiled
// level. The programs in tools/cmd are thin wrappers, so tests run the same code in-process.
//
// Until the container writer is available, lvlc writes the payloads as plain files: <prefix>.lev (level),
// <prefix>.ent (entities) and <prefix>.<id>.lmr (raw lightmaps, named by their texture id).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// lvlc <description.txt> <output prefix>
int lvlcMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// lvlinfo [--check] <level.lev> [<entities.ent>]: a fault ends with exit code 1 and the fatal text.
int lvlinfoMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tools
