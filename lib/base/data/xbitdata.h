// Loose data files as BIT entries: "dataliste.txt" maps file-name patterns to ids, and a generator of
// priority 100000 serves those files (or parts of pack files) through GLbitGet before the containers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One served file part.
struct TXbitGenData {
  uint32_t id;
  std::string path;
  uint32_t offset;
  uint32_t length;
};

inline constexpr int kBitGenDataPriority = 100000;

// Reads the list (a missing file gives an empty list), sorts it by id and registers the generator. A second
// call replaces the first one's list.
void GLbitGenAddData(const char* listFile);
// Frees the cached entries of the list, removes the generator and empties the list.
void GLbitGenRemoveData();

// The list as read, sorted by id (tools and tests).
const std::vector<TXbitGenData>& GLbitGenDataList();

// The id a file name gets from a pattern (its file-name part) with a base id and weights; nothing when the
// name does not fit or has more placeholders than weights.
std::optional<uint32_t> GLbitGenDataMatch(std::string_view pattern, std::string_view fileName, uint32_t baseId,
                                          const std::vector<uint32_t>& weights);
