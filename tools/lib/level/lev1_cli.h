// The level tools' command lines: lvlc compiles a level description into a release BIT container, lvlinfo
// lists and checks a compiled level. The programs in tools/cmd are thin wrappers, so tests run the same code
// in-process.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct TXlev1Loaded;

namespace tools {

// lvlc <description.txt> <output.bit>: the level entry, its entity entry and its raw lightmaps.
int lvlcMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// lvlinfo [--check] [--level <hex id>] <level.bit>: opens the container and loads the level as the engine
// does (it takes over the memory cache and the BIT module for the run).
// lvlinfo [--check] <level.lev> [<entities.ent>]: the plain payloads.
// A fault ends with exit code 1 and the fatal text; a bad command line with 2.
int lvlinfoMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Opens a level container through the engine's own path and loads its level (levelId 0: the only one in it)
// with its entities. Needs an EngineSession and ThrowOnFatal; a fault throws FatalError. Returns the level id.
uint32_t lev1LoadContainer(const std::string& path, uint32_t levelId, TXlev1Loaded& loaded);

}  // namespace tools
