// Tools: the maker table of bitmake. A maker turns a source (a file, or a list of them) into the payload of
// one entry; groups of makers live in their own files and are listed in bitmake_table.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lib/bit_writer.h"

namespace tools {

struct MakerInput {
  std::vector<std::string> sources;            // the source word split at ',', each resolved to a path
  std::map<std::string, std::string> options;  // key=value words after the source
  // An option as a number (decimal, or hexadecimal after "0x" or '$'); throws on a bad value.
  unsigned number(const std::string& key, unsigned fallback) const;
};

// What a maker makes: a payload split into prefix (stored unpacked) and data, with its default kind, class
// and colour index; or a finished stored entry, taken as it is.
struct MadePayload {
  uint8_t kind = 1;
  uint8_t cls = 11;
  uint8_t colourIndex = 255;
  Bytes prefix;
  Bytes data;
  std::optional<Bytes> stored;
};

// Throws std::runtime_error with a message naming the source on bad input.
using MakerFn = MadePayload (*)(const MakerInput&);

struct MakerEntry {
  const char* name;
  MakerFn make;
  const char* help;  // one line: the source it takes and its options
};

// raw, entry, colourtable, lookup, image, texture, sample.
std::span<const MakerEntry> baseMakers();

// Every maker bitmake knows, in the order of the groups in bitmake_table.cpp.
const std::vector<MakerEntry>& allMakers();
const MakerEntry* findMaker(std::string_view name);

// Splits a stored entry made by the entry builders (method 0) into prefix and data.
MadePayload payloadOf(const Bytes& stored);

}  // namespace tools
