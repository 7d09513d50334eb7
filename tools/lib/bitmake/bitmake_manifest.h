// Tools: bitmake manifests. One entry a line: id, kind, class, colour index, method, source name, maker,
// the maker's source and its key=value options; '-' keeps the maker's kind, class or colour index, or gives
// no source name; method "auto" packs by method 2 what is larger than 1000 bytes; ';' starts a comment.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/bit_writer.h"
#include "tools/lib/bitmake/bitmake_makers.h"

namespace tools {

inline constexpr int kMethodAuto = -1;

struct ManifestEntry {
  uint32_t id = 0;
  std::optional<uint8_t> kind, cls, colourIndex;
  int method = kMethodAuto;
  std::string name;  // source name for the name list; empty = none
  std::string maker;
  std::vector<std::string> sources;
  std::map<std::string, std::string> options;
  int line = 0;
};

// Throws std::runtime_error "<what>:<line>: <message>" on a bad line or a repeated id.
std::vector<ManifestEntry> parseManifest(std::string_view text, const std::string& what);

struct BuildOptions {
  std::vector<std::string> sourceDirs;  // searched in order for each source
  int window = kDefaultPackWindow;
  uint32_t stamp = 0;
};

// The stored entry of a payload: method "auto" is 2 above 1000 bytes, else 0.
Bytes storePayload(const MadePayload& made, const ManifestEntry& entry, int window);

// Runs the makers; throws with the manifest line on failure.
std::vector<BitEntry> buildEntries(const std::vector<ManifestEntry>& manifest, const BuildOptions& options,
                                   const std::string& what);

}  // namespace tools
