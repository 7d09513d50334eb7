// Tools: the bitmake manifest reader and the entry builder behind it.
#include "tools/lib/bitmake/bitmake_manifest.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <stdexcept>

#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/text/number_text.h"

namespace tools {
namespace bitmake_manifest {
namespace {

// Turns manifest text into checked entries, then runs each entry's maker and gathers the results
// as stored entries. parseManifest splits a line into words, validates the columns and fills a
// ManifestEntry; buildEntries resolves the sources, calls the maker and hands its payload to
// storePayload. Failures travel as exceptions that carry the manifest's name and line number. Ids
// are checked among the lines first, and again when a maker returns extra entries.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) out.emplace_back(line.substr(start, i - start));
  }
  return out;
}

// Gives nullopt both for text that does not parse and for a value above max, so callers report the
// two alike.
std::optional<uint32_t> number(std::string_view text, uint32_t max) {
  const auto value = parseUnsigned(text, true);
  if (!value || *value > max) return std::nullopt;
  return value;
}

// Empty parts are dropped: "a,,b" gives a and b, and "," gives an empty list, which parseManifest
// rejects.
std::vector<std::string> splitSources(const std::string& word) {
  std::vector<std::string> out;
  std::stringstream in(word);
  for (std::string part; std::getline(in, part, ',');)
    if (!part.empty()) out.push_back(part);
  return out;
}

// The path of a source, or "" when no folder holds it (a maker may take the word itself, like "tone").
std::string resolve(const std::string& source, const std::vector<std::string>& dirs) {
  namespace fs = std::filesystem;
  // An absolute path is returned without a look at the disk, so whether it exists is not checked
  // here.
  if (fs::path(source).is_absolute()) return source;
  for (const std::string& dir : dirs) {
    const fs::path candidate = fs::path(dir) / source;
    std::error_code ec;
    // The error_code overload keeps a file system error from throwing; that folder then counts as
    // not holding the source. The first folder that has it wins.
    if (fs::exists(candidate, ec)) return candidate.string();
  }
  return {};
}

}  // namespace
}  // namespace bitmake_manifest

std::vector<ManifestEntry> parseManifest(std::string_view text, const std::string& what) {
  using namespace bitmake_manifest;
  std::vector<ManifestEntry> out;
  std::set<uint32_t> ids;
  int lineNumber = 0;
  // Each pass leaves at one past the line's end, so a three-byte text of two one-letter lines is
  // read from 0 and 2 and the loop stops at 4.
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    // Cut before the line is split into words, so a ';' ends the line even inside a name or an
    // option value.
    if (const size_t comment = line.find(';'); comment != std::string_view::npos) line = line.substr(0, comment);
    const std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    // Throws on every call, and the code below counts on that: w[7] and *id are used with no
    // further test.
    const auto fail = [&](const std::string& why) {
      throw std::runtime_error(what + ":" + std::to_string(lineNumber) + ": " + why);
    };
    if (w.size() < 8) fail("expected: id kind class colour method name maker source [key=value...]");
    ManifestEntry e;
    e.line = lineNumber;
    const auto id = number(w[0], 0xFFFFFFFEu);
    if (!id) fail("bad id '" + w[0] + "'");
    e.id = *id;
    const auto byteField = [&](const std::string& word, const char* field) -> std::optional<uint8_t> {
      if (word == "-") return std::nullopt;
      const auto v = number(word, 255);
      if (!v) fail(std::string("bad ") + field + " '" + word + "'");
      return uint8_t(*v);
    };
    e.kind = byteField(w[1], "kind");
    e.cls = byteField(w[2], "class");
    e.colourIndex = byteField(w[3], "colour index");
    if (w[4] == "auto") {
      e.method = kMethodAuto;
    } else {
      const auto m = number(w[4], 4);
      if (!m) fail("bad method '" + w[4] + "' (0-4 or auto)");
      e.method = int(*m);
    }
    e.name = w[5] == "-" ? std::string() : w[5];
    e.maker = w[6];
    if (!findMaker(e.maker)) fail("unknown maker '" + e.maker + "'");
    e.sources = splitSources(w[7]);
    if (e.sources.empty()) fail("no source");
    for (size_t i = 8; i < w.size(); ++i) {
      const size_t eq = w[i].find('=');
      // The split is at the first '=': "a=b=c" gives key a and value b=c, and "a=" gives an empty
      // value. A repeated key keeps its last value.
      if (eq == std::string::npos || eq == 0) fail("option '" + w[i] + "' is not key=value");
      e.options[w[i].substr(0, eq)] = w[i].substr(eq + 1);
    }
    if (!ids.insert(e.id).second) fail("id repeated");
    out.push_back(std::move(e));
  }
  return out;
}

Bytes storePayload(const MadePayload& made, const ManifestEntry& entry, int window) {
  // The line's method and the window play no part in this branch.
  if (made.stored) {
    // A finished entry keeps its payload; the manifest's kind, class and colour columns still apply to its header.
    Bytes stored = *made.stored;
    if (entry.kind) stored[1] = *entry.kind;
    if (entry.cls) stored[2] = *entry.cls;
    if (entry.colourIndex) stored[3] = *entry.colourIndex;
    return stored;
  }
  // The limit counts prefix and data together: 1000 bytes still give method 0, 1001 give method 2.
  const int method = entry.method != kMethodAuto ? entry.method : made.prefix.size() + made.data.size() > 1000 ? 2 : 0;
  return makeStoredEntry(uint8_t(method), entry.kind.value_or(made.kind), entry.cls.value_or(made.cls),
                         entry.colourIndex.value_or(made.colourIndex), made.prefix, made.data, std::nullopt, window);
}

std::vector<BitEntry> buildEntries(const std::vector<ManifestEntry>& manifest, const BuildOptions& options,
                                   const std::string& what) {
  using namespace bitmake_manifest;
  std::vector<BitEntry> out;
  std::set<uint32_t> ids;
  // All line ids go in before any maker runs, so an extra entry that clashes with a later line is
  // caught as well.
  for (const ManifestEntry& e : manifest) ids.insert(e.id);
  for (const ManifestEntry& e : manifest) {
    try {
      MakerInput in;
      in.id = e.id;
      in.words = e.sources;
      for (const std::string& s : e.sources) in.sources.push_back(resolve(s, options.sourceDirs));
      in.options = e.options;
      // The maker's name must be one findMaker knows. parseManifest ensures this for its entries;
      // a caller that fills in a ManifestEntry itself must do the same.
      MadePayload made = findMaker(e.maker)->make(in);
      // This has to follow the maker's run, since the check rests on which options the maker asked
      // for.
      in.requireAllOptionsRead();
      out.push_back({e.id, options.stamp, storePayload(made, e, options.window), e.name});
      for (BitEntry& extra : made.also) {
        if (!ids.insert(extra.id).second) {
          char id[16];
          std::snprintf(id, sizeof id, "%08x", extra.id);
          throw std::runtime_error(std::string("entry ") + id + " made twice");
        }
        // Extra entries do not go through storePayload, so the line's kind, class, colour and
        // method columns leave them as the maker made them.
        out.push_back({extra.id, options.stamp, std::move(extra.stored), e.name});
      }
    } catch (const std::exception& ex) {
      throw std::runtime_error(what + ":" + std::to_string(e.line) + ": " + ex.what());
    }
  }
  return out;
}

}  // namespace tools
