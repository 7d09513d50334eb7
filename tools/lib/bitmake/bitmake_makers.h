// Tools: the maker table of bitmake. A maker turns a source (a file, or a list of them) into the payload of
// one entry; groups of makers live in their own files and are listed in bitmake_table.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lib/bit/bit_writer.h"
#include "tools/lib/bitmake/bitmake_sources.h"

namespace tools {

struct MakerInput {
  uint32_t id = 0;                             // the entry id the manifest line gives
  std::vector<std::string> words;              // the source word split at ',', as written
  std::vector<std::string> sources;            // each word resolved to a path; empty when no file has that name
  std::map<std::string, std::string> options;  // key=value words after the source
  // Source i as a path; throws "<word>: not found" when no file has its name.
  const std::string& path(size_t i) const;
  // An option as a number (decimal, or hexadecimal after "0x" or '$'); throws on a bad value.
  unsigned number(const std::string& key, unsigned fallback) const;
  // An option as text, or the fallback when the line has none.
  std::string text(const std::string& key, const std::string& fallback = "") const;
  // Throws "unknown option 'key'" for the first option the maker never asked for (a misspelt key, say).
  void requireAllOptionsRead() const;

 private:
  mutable std::set<std::string> read_;  // option keys the maker asked for
};

// What a maker makes: a payload split into prefix (stored unpacked) and data, with its default kind, class
// and colour index; or a finished stored entry, taken as it is. A source that compiles into several entries
// (a level, a set of models) gives the one of the line's id as `stored` and the others, finished and under
// their own ids, in `also`; they get the line's stamp and source name.
struct MadePayload {
  uint8_t kind = 1;
  uint8_t cls = 11;
  uint8_t colourIndex = 255;
  Bytes prefix;
  Bytes data;
  std::optional<Bytes> stored;
  std::vector<BitEntry> also;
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
// text (bitmake_text.cpp), level (bitmake_level.cpp), model (bitmake_model.cpp), font (bitmake_font.cpp),
// cutscene (bitmake_cutscene.cpp).
std::span<const MakerEntry> textMakers();
std::span<const MakerEntry> levelMakers();
std::span<const MakerEntry> modelMakers();
std::span<const MakerEntry> fontMakers();
std::span<const MakerEntry> cutsceneMakers();

// Every maker bitmake knows, in the order of the groups in bitmake_table.cpp.
const std::vector<MakerEntry>& allMakers();
const MakerEntry* findMaker(std::string_view name);

// Splits a stored entry made by the entry builders (method 0) into prefix and data.
MadePayload payloadOf(const Bytes& stored);

// The entries of a compiler that makes several under their own ids: the one of `id` becomes the payload's
// stored entry, the others go to `also`. Throws naming the ids made when none is `id` or one repeats.
MadePayload splitMade(std::vector<BitEntry> made, uint32_t id);

// Colour pictures for the image and texture makers (bitmake_font.cpp): a ".tga" or ".ppm" source.
bool isColourPicture(const std::string& path);
// Colour-mapped TGAs give their indices; true-colour TGAs and PPMs the nearest colour of palette PPM
// `palettePath` (indices 1-255), magenta (255, 0, 255) index 0. Throws naming the file on bad input.
Picture colourIndices(const std::string& path, const std::string& palettePath);

}  // namespace tools
