// Configuration banks: the flat and grouped text parsers, the packed blocks they build, lookups on those
// blocks, and the banks held and published per id.
#include "data/xconfig.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

#include "core/xcrc32.h"
#include "core/xmem.h"
#include "core/xsl_id.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "platform/files.h"

namespace xconfig {
namespace {

// D_crash never returns; should a hook ever do so, no half-read bank goes on.
template <class... Args>
[[noreturn]] void fatal(const char* format, Args... args) {
  D_crash(format, args...);
  std::abort();
}

// --- bytes ---

void putU32(std::vector<unsigned char>& out, size_t at, uint32_t v) {
  // Stores the low byte first, so 0x01020304 becomes 04 03 02 01 on any machine. The vector is not
  // grown, so at + 4 must lie within it.
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// Reads what putU32 wrote. Going byte by byte needs no alignment, and widening each byte first
// keeps the shift by 24 out of a signed int's sign bit.
uint32_t getU32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The entry header every bank starts with: length 12, kind 1, class 11, no colour table, one byte per texel.
void putEntryHeader(std::vector<unsigned char>& block) {
  // The first byte is used, not just descriptive: the lookups find the payload at block +
  // block[0]. The block must already be sized, and header bytes not set here stay as the caller
  // filled them.
  block[0] = kConfigHeaderSize;
  block[1] = 1;
  block[2] = 11;
  block[3] = 255;
  block[8] = 1;
}

// --- lines ---

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Calls each(line, number) for every line: line ends "\n" or "\r\n", a line cut at a NUL byte, and a line
// longer than the limit fatal (it would otherwise be read as two).
template <class Each>
void forEachLine(std::string_view text, const char* fileName, Each each) {
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // Without a final line end, end is npos and the rest of the text becomes the last line. Text
    // that ends in a line end gives no extra empty line.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    // The carriage return goes before the length test, so 200 characters plus "\r\n" still pass.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > size_t(kConfigLineMax)) fatal("%s, Zeile %i: Zeile zu lang", fileName, number);
    // The cut follows the length test, so bytes behind a NUL still count toward the limit.
    line = line.substr(0, line.find('\0'));
    each(line, number);
  }
}

// --- numbers (std::from_chars: independent of the user's locale) ---

// An unsigned number with automatic base (0x hexadecimal, a leading 0 octal, else decimal) and an optional
// sign, '-' negating modulo 2^32; nothing when the text is not exactly such a number or needs more than 32 bits.
std::optional<uint32_t> parseAutoBase(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // "0x1F" gives 31 and "010" gives 8. A lone "0" stays decimal, and "0x" without digits falls to
  // the octal branch, where the x is refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.size() > 1 && text[0] == '0') {
    base = 8;
  }
  // The sign has been taken off by now, so a second one, as in "+-5" or "0x-5", is refused here.
  if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Both tests are needed: ec reports missing digits and overflow, while end catches trailing
  // characters, such as the 8 in "08", which is no octal digit.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // "-1" yields 0xFFFFFFFF, which becomes -1 again once read as a signed value.
  return negative ? uint32_t(0u - value) : value;
}

// Keeps the 32 bits and reads them as signed, so "-1" and "4294967295" name the same index.
std::optional<int32_t> parseIndex(std::string_view text) {
  const auto value = parseAutoBase(text);
  if (!value) return std::nullopt;
  return static_cast<int32_t>(*value);
}

// from_chars accepts a minus but no plus, so a plus is stripped first. "1.5e3" gives 1500, while
// "1.5f", values outside the float range, infinity and NaN give nothing.
std::optional<float> parseFloat(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || text[0] == '+') return std::nullopt;
  float value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// --- flat form ---

struct FlatLine {
  // A view into the parsed line, usable only as long as the file's text lives.
  std::string_view name;
  int32_t index = 0;
  uint32_t value = 0;
};

// name [blanks] ['(' index ')'] [blanks] ['=' [blanks]] value [blanks]; nothing when the line is not so.
std::optional<FlatLine> parseFlatLine(std::string_view line) {
  // One cursor is shared by both helpers and moves only forward. For "hit ( 3 ) = 0x10" it yields
  // name "hit", index 3 and value 16. "hit 16" is valid too, with index 0.
  size_t p = 0;
  const auto skipBlanks = [&] {
    while (p < line.size() && isBlank(line[p])) ++p;
  };
  const auto takeUntil = [&](std::string_view stops) {
    const size_t start = p;
    while (p < line.size() && stops.find(line[p]) == std::string_view::npos) ++p;
    return line.substr(start, p - start);
  };
  skipBlanks();
  FlatLine out;
  out.name = takeUntil(" \t(=)");
  if (out.name.empty()) return std::nullopt;
  skipBlanks();
  if (p < line.size() && line[p] == '(') {
    ++p;
    skipBlanks();
    // Empty brackets leave an empty text here, which parseIndex refuses, so "hit() = 1" is invalid
    // rather than index 0.
    const auto index = parseIndex(takeUntil(" \t)="));
    skipBlanks();
    if (!index || p >= line.size() || line[p] != ')') return std::nullopt;
    out.index = *index;
    ++p;
    skipBlanks();
  }
  if (p < line.size() && line[p] == '=') {
    ++p;
    skipBlanks();
  }
  const auto value = parseAutoBase(takeUntil(" \t"));
  skipBlanks();
  // Text left after the value makes the line invalid, so "a = 1 2" is refused instead of losing
  // the 2.
  if (!value || p != line.size()) return std::nullopt;
  out.value = *value;
  return out;
}

// Sorting in GLconfigParseFlat and searching in GLconfigFlatFind must share this order. The index
// compares as signed, so -1 comes before 0.
bool entryLess(const TXconfigFileEntry& a, const TXconfigFileEntry& b) {
  return a.crc != b.crc ? a.crc < b.crc : a.index < b.index;
}

// The same contract for grouped banks: build sorts with it and GLconfigExtEntry searches with it.
bool extEntryLess(const TXconfigExtEntry& a, const TXconfigExtEntry& b) {
  return a.crc != b.crc ? a.crc < b.crc : a.index < b.index;
}

}  // namespace
}  // namespace xconfig

// Collects the lines in file order, sorts them for binary search and writes them into a block of
// fixed size. The names are returned beside the block, which holds only their CRCs.
TXconfigBank GLconfigParseFlat(std::string_view text, const char* fileName) {
  using namespace xconfig;
  TXconfigBank bank;
  std::vector<TXconfigFileEntry> entries;
  // Maps (CRC, index) to the line that set it first. Repeats are therefore judged by the CRC, not
  // by the text of the name.
  std::map<std::pair<uint32_t, int32_t>, int> firstLine;
  forEachLine(text, fileName, [&](std::string_view line, int number) {
    // A semicolon starts a comment. Lines that are blank after this cut are skipped but still
    // counted, so messages keep the right line number.
    line = line.substr(0, line.find(';'));
    if (line.find_first_not_of(" \t") == std::string_view::npos) return;
    const auto parsed = parseFlatLine(line);
    if (!parsed) fatal("%s, Zeile %i: ungültiger Eintrag", fileName, number);
    const uint32_t crc = GLcrc32(parsed->name);
    // emplace leaves an existing record alone, so it->second is still the earlier line when the
    // repeat is logged.
    const auto [it, added] = firstLine.emplace(std::pair(crc, parsed->index), number);
    if (!added) {
      D_safelog("%s, Zeile %i: %.*s(%i) schon in Zeile %i, der erste Wert gilt\n", fileName, number,
                int(parsed->name.size()), parsed->name.data(), parsed->index, it->second);
      return;
    }
    // Repeats have already returned and do not count. The limit also keeps the writes below inside
    // the block: 12 header bytes + 8 + 1001 * 12 = 12032, exactly kConfigFlatBlockSize.
    if (entries.size() == kConfigFlatMax)
      fatal("%s, Zeile %i: mehr als %i Einträge", fileName, number, int(kConfigFlatMax));
    entries.push_back({crc, parsed->index, parsed->value});
    bank.names.emplace_back(parsed->name);
  });
  std::sort(entries.begin(), entries.end(), entryLess);
  // The block has full size however few entries there are. The unused tail and the first four
  // payload bytes stay zero.
  bank.block.assign(kConfigFlatBlockSize, 0);
  putEntryHeader(bank.block);
  // The payload holds the count at offset 4 and the first entry at offset 8; GLconfigFlatFind
  // reads these same offsets.
  putU32(bank.block, kConfigHeaderSize + 4, uint32_t(entries.size()));
  size_t at = kConfigHeaderSize + 8;
  for (const TXconfigFileEntry& e : entries) {
    putU32(bank.block, at, e.crc);
    putU32(bank.block, at + 4, uint32_t(e.index));
    putU32(bank.block, at + 8, e.value);
    at += sizeof(TXconfigFileEntry);
  }
  return bank;
}

// Binary search over the sorted entries. A null block, a missing key and a stored 0 all give 0, so
// callers cannot tell them apart. No block size is passed, so the count in the block must be
// right.
unsigned GLconfigFlatFind(const unsigned char* block, uint32_t nameCrc, int index) {
  using namespace xconfig;
  if (!block) return 0;
  const unsigned char* payload = block + block[0];
  const size_t count = getU32(payload + 4);
  const unsigned char* entries = payload + 8;
  // The range is half open: hi is one past the last candidate, and a count of 0 skips the loop.
  size_t lo = 0, hi = count;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const unsigned char* e = entries + mid * sizeof(TXconfigFileEntry);
    // The value is left at 0 because the order ignores it; the real one is read only on a match.
    const TXconfigFileEntry probe{getU32(e), int32_t(getU32(e + 4)), 0};
    const TXconfigFileEntry key{nameCrc, index, 0};
    if (entryLess(probe, key)) {
      lo = mid + 1;
    } else if (entryLess(key, probe)) {
      hi = mid;
    } else {
      return getU32(e + 8);
    }
  }
  return 0;
}

// --- grouped form ---

struct CXconfigExtParser::Token {
  char kind;  // 'w' word, 'q' quoted text, or the punctuation '(' ')' ':' '='
  // For quoted text this is the part between the quotes, which may be empty. It views the line and
  // must not outlive it.
  std::string_view text;
};

namespace xconfig {
namespace {

using ExtToken = CXconfigExtParser::Token;

// These characters end a word even without blanks, so "a(1)=5" splits into the same six tokens as
// "a ( 1 ) = 5".
bool isPunct(char c) { return c == '(' || c == ')' || c == ':' || c == '='; }
bool isQuote(char c) { return c == '"' || c == '\''; }

// Splits a line into tokens; ';' ends it outside quotes. Nothing when a quote is not closed.
std::optional<std::vector<ExtToken>> tokenize(std::string_view line) {
  std::vector<ExtToken> tokens;
  size_t p = 0;
  while (p < line.size()) {
    const char c = line[p];
    if (c == ';') break;
    if (isBlank(c) || c == '\r') {
      ++p;
    } else if (isPunct(c)) {
      tokens.push_back({c, line.substr(p, 1)});
      ++p;
    } else if (isQuote(c)) {
      // Only the quote character that opened the text closes it, so "it's" in double quotes is one
      // token. There is no escape sequence.
      const size_t close = line.find(c, p + 1);
      if (close == std::string_view::npos) return std::nullopt;
      tokens.push_back({'q', line.substr(p + 1, close - p - 1)});
      p = close + 1;
    } else {
      // The first character has failed all the tests above, so the loop takes at least one. The
      // scan therefore advances, and a word is never empty, which addEntry needs when it looks at
      // text[0].
      const size_t start = p;
      while (p < line.size() && !isBlank(line[p]) && line[p] != '\r' && line[p] != ';' && !isPunct(line[p]) &&
             !isQuote(line[p]))
        ++p;
      tokens.push_back({'w', line.substr(start, p - start)});
    }
  }
  return tokens;
}

// Admits neither a sign nor a hexadecimal prefix, which makes an index in the grouped form
// stricter than one in the flat form.
bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace
}  // namespace xconfig

// Not a pure hash: it also records the text in names_, which build hands out so that the CRC can
// be turned back into a name. A name used twice is recorded twice.
uint32_t CXconfigExtParser::nameCrc(std::string_view name) {
  names_.emplace_back(name);
  return GLcrc32(name);
}

void CXconfigExtParser::addFile(std::string_view text, const char* fileName) {
  using namespace xconfig;
  // A group does not carry over into the next file, so entries ahead of that file's first group
  // line are fatal. Groups, strings and names do accumulate across files.
  open_ = -1;
  forEachLine(text, fileName, [&](std::string_view line, int number) { addLine(line, fileName, number); });
  open_ = -1;
}

void CXconfigExtParser::addLine(std::string_view line, const char* fileName, int number) {
  using namespace xconfig;
  const auto tokens = tokenize(line);
  if (!tokens) fatal("%s, Zeile %i: ungültiger Eintrag", fileName, number);
  if (tokens->empty()) return;
  // Only an unquoted word followed by a colon and nothing else opens a group. Other non-empty
  // lines must pass as entries.
  if (tokens->size() == 2 && (*tokens)[0].kind == 'w' && (*tokens)[1].kind == ':') {
    beginGroup((*tokens)[0].text, fileName, number);
  } else {
    addEntry(*tokens, fileName, number);
  }
}

void CXconfigExtParser::beginGroup(std::string_view name, const char* fileName, int line) {
  using namespace xconfig;
  const uint32_t crc = nameCrc(name);
  // The index covers the files added so far, so a group can be neither reopened nor spread over
  // two files.
  if (groupIndex_.count(crc))
    fatal("%s, %i: Gruppe %.*s doppelt definiert", fileName, line, int(name.size()), name.data());
  groupIndex_[crc] = groups_.size();
  groups_.push_back({crc, {}, {}});
  // Kept as an index, because a pointer into groups_ would dangle when the vector grows.
  open_ = int(groups_.size() - 1);
}

// Accepts "name = value" (three tokens) and "name(index) = value" (six tokens). The value's first
// character then picks the type, and the entry joins the open group.
void CXconfigExtParser::addEntry(const std::vector<Token>& t, const char* fileName, int line) {
  using namespace xconfig;
  // Does not return, because fatal ends the program. The later uses of *f and *v rely on that.
  const auto invalid = [&] { fatal("%s, Zeile %i: ungültiger Eintrag", fileName, line); };
  const bool plain = t.size() == 3 && t[0].kind == 'w' && t[1].kind == '=';
  const bool indexed = t.size() == 6 && t[0].kind == 'w' && t[1].kind == '(' && t[2].kind == 'w' &&
                       allDigits(t[2].text) && t[3].kind == ')' && t[4].kind == '=';
  if (!plain && !indexed) invalid();
  const Token& value = t.back();
  if (value.kind != 'w' && value.kind != 'q') invalid();
  int32_t index = 0;
  if (indexed) {
    // Decimal only: "010" means 10 here but 8 in the flat form. An index above 2147483647 is
    // invalid.
    const auto [end, ec] = std::from_chars(t[2].text.data(), t[2].text.data() + t[2].text.size(), index);
    if (ec != std::errc() || end != t[2].text.data() + t[2].text.size()) invalid();
  }
  if (open_ < 0) fatal("%s, Zeile %i: noch keine Gruppe begonnen", fileName, line);

  TXconfigExtEntry entry{nameCrc(t[0].text), index, kConfigInt, 0};
  const char first = value.kind == 'w' ? value.text[0] : 0;
  if (value.kind == 'q') {
    entry.type = kConfigString;
    // Provisional: a position in strings_, since the offset is not known until build has laid out
    // the tables.
    entry.value = uint32_t(strings_.size());
    strings_.emplace_back(value.text);
  } else if (first == '+' || first == '-' || (first >= '0' && first <= '9')) {
    // The point decides the type: "1" is an integer and "1.0" a float. "1e3" has no point, so it
    // is parsed as an integer and refused.
    if (value.text.find('.') != std::string_view::npos) {
      const auto f = parseFloat(value.text);
      if (!f) invalid();
      entry.type = kConfigFloat;
      // Copies the bit pattern, not a converted number: 1.0 is stored as 0x3F800000, and floatOf
      // reverses this.
      std::memcpy(&entry.value, &*f, sizeof entry.value);
    } else {
      const auto v = parseAutoBase(value.text);
      if (!v) invalid();
      entry.value = *v;
    }
  } else {
    // The group may be defined further down or in a later file, so its existence is not checked
    // here but in GLconfigExtCheckRefs on the finished block.
    entry.type = kConfigRef;
    entry.value = nameCrc(value.text);
  }
  Group& group = groups_[size_t(open_)];
  // Keys are kept per group, so two groups may use the same name and index. Unlike in the flat
  // form, a repeat is fatal.
  if (!group.keys.emplace(entry.crc, entry.index).second)
    fatal("%s, %i: Eintrag %.*s(%i) doppelt vorhanden", fileName, line, int(t[0].text.size()), t[0].text.data(), index);
  group.entries.push_back(entry);
}

// Lays out the payload as four zero bytes, the group count, a directory of (CRC, table offset)
// pairs, one table per group and then the strings. The parser is left unchanged.
TXconfigBank CXconfigExtParser::build() const {
  using namespace xconfig;
  // Sorts pointers instead of groups, so the positions held in groupIndex_ stay right.
  std::vector<const Group*> sorted;
  for (const Group& g : groups_) sorted.push_back(&g);
  std::sort(sorted.begin(), sorted.end(), [](const Group* a, const Group* b) { return a->crc < b->crc; });

  size_t entryCount = 0;
  for (const Group& g : groups_) entryCount += g.entries.size();
  size_t stringBytes = 0;
  for (const std::string& s : strings_) stringBytes += s.size() + 1;
  const size_t tables = 8 + sorted.size() * 8;
  // Each table needs 4 bytes for its count plus 16 per entry. With two groups and three entries in
  // all, tables is 8 + 16 = 24 and pool is 24 + 8 + 48 = 80.
  const size_t pool = tables + sorted.size() * 4 + entryCount * sizeof(TXconfigExtEntry);

  // String offsets count from the payload start.
  std::vector<uint32_t> stringOffset(strings_.size());
  TXconfigBank bank;
  // The zero fill also supplies the NUL behind each string, for which stringBytes counted one
  // extra byte.
  bank.block.assign(kConfigHeaderSize + pool + stringBytes, 0);
  putEntryHeader(bank.block);
  unsigned char* payload = bank.block.data() + kConfigHeaderSize;
  size_t at = pool;
  for (size_t i = 0; i < strings_.size(); ++i) {
    stringOffset[i] = uint32_t(at);
    std::memcpy(payload + at, strings_[i].data(), strings_[i].size());
    at += strings_[i].size() + 1;
  }

  putU32(bank.block, kConfigHeaderSize + 4, uint32_t(sorted.size()));
  size_t table = tables;
  for (size_t g = 0; g < sorted.size(); ++g) {
    putU32(bank.block, kConfigHeaderSize + 8 + g * 8, sorted[g]->crc);
    // The offset sits 4 bytes behind its CRC and counts from the payload start, as
    // GLconfigExtGroup expects.
    putU32(bank.block, kConfigHeaderSize + 12 + g * 8, uint32_t(table));
    // A copy, because build is const and the group keeps its entries in file order.
    std::vector<TXconfigExtEntry> entries = sorted[g]->entries;
    std::sort(entries.begin(), entries.end(), extEntryLess);
    putU32(bank.block, kConfigHeaderSize + table, uint32_t(entries.size()));
    table += 4;
    for (const TXconfigExtEntry& e : entries) {
      const size_t p = kConfigHeaderSize + table;
      putU32(bank.block, p, e.crc);
      putU32(bank.block, p + 4, uint32_t(e.index));
      putU32(bank.block, p + 8, e.type);
      // Here the provisional string position becomes a payload offset; values of the other types
      // go in unchanged.
      putU32(bank.block, p + 12, e.type == kConfigString ? stringOffset[e.value] : e.value);
      table += sizeof(TXconfigExtEntry);
    }
  }
  bank.names = names_;
  return bank;
}

// Binary search in the directory that build sorted by CRC. The result points into the block, so it
// lasts only as long as the block does.
const unsigned char* GLconfigExtGroup(const unsigned char* block, uint32_t groupCrc) {
  using namespace xconfig;
  if (!block) return nullptr;
  const unsigned char* payload = block + block[0];
  size_t lo = 0, hi = getU32(payload + 4);
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const uint32_t crc = getU32(payload + 8 + mid * 8);
    if (crc < groupCrc) {
      lo = mid + 1;
    } else if (groupCrc < crc) {
      hi = mid;
    } else {
      return payload + getU32(payload + 12 + mid * 8);
    }
  }
  return nullptr;
}

// A null table counts as not found, so the result of GLconfigExtGroup can be passed straight in.
// On a miss, out is left untouched.
bool GLconfigExtEntry(const unsigned char* table, uint32_t nameCrc, int index, TXconfigExtEntry* out) {
  using namespace xconfig;
  if (!table) return false;
  size_t lo = 0, hi = getU32(table);
  const TXconfigExtEntry key{nameCrc, index, 0, 0};
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const unsigned char* e = table + 4 + mid * sizeof(TXconfigExtEntry);
    const TXconfigExtEntry probe{getU32(e), int32_t(getU32(e + 4)), getU32(e + 8), getU32(e + 12)};
    if (extEntryLess(probe, key)) {
      lo = mid + 1;
    } else if (extEntryLess(key, probe)) {
      hi = mid;
    } else {
      if (out) *out = probe;
      return true;
    }
  }
  return false;
}

void GLconfigExtCheckRefs(const unsigned char* block, const std::function<const char*(uint32_t)>& nameOf) {
  using namespace xconfig;
  // The block is used without a null test here, so the caller must pass a real bank.
  const unsigned char* payload = block + block[0];
  const size_t groups = getU32(payload + 4);
  const auto name = [&](uint32_t crc) {
    const char* text = nameOf(crc);
    // Returning a string keeps the text alive until the fatal call has used its c_str(). A CRC
    // without a known name shows as "?".
    return text ? std::string(text) : "?";
  };
  for (size_t g = 0; g < groups; ++g) {
    const uint32_t groupCrc = getU32(payload + 8 + g * 8);
    const unsigned char* table = payload + getU32(payload + 12 + g * 8);
    const size_t count = getU32(table);
    for (size_t i = 0; i < count; ++i) {
      const unsigned char* e = table + 4 + i * sizeof(TXconfigExtEntry);
      if (getU32(e + 8) != kConfigRef || GLconfigExtGroup(block, getU32(e + 12))) continue;
      fatal("%s.%s(%i) zeigt auf unbekannte Gruppe %s", name(groupCrc).c_str(), name(getU32(e)).c_str(),
            int32_t(getU32(e + 4)), name(getU32(e + 12)).c_str());
    }
  }
}

// --- banks per id ---

namespace xconfig {
namespace {

// The banks this module owns, by id; they are freed only here (exit or replacement). Each is registered in
// the memory cache as caller-owned memory under (id, 0), so it is read through GLbitGet like any entry.
std::map<unsigned, std::vector<unsigned char>> banks;

// The last group found, by (id, group).
struct LastGroup {
  bool valid = false;
  unsigned id = 0;
  uint32_t group = 0;
  // Points into a bank's block, so valid must be cleared before that block goes. Null is
  // remembered too, which spares a repeated miss the search.
  const unsigned char* table = nullptr;
} lastGroup;

// Publishing: the one place that hands a bank to the rest of the engine. Its names enter the name table so
// that messages can show them again; the old bank of the id leaves the cache before its memory goes.
void publishBank(unsigned id, TXconfigBank&& bank) {
  for (const std::string& name : bank.names) GLslIdGetCRC32(GLslIdAdd(name.c_str()));
  // The remembered table may lie in the block that is about to be replaced.
  lastGroup.valid = false;
  auto it = banks.find(id);
  if (it != banks.end()) {
    GLmemFree(it->second.data());
    it->second = std::move(bank.block);
  } else {
    it = banks.emplace(id, std::move(bank.block)).first;
  }
  // Registers the address of the vector's own buffer. The vector must not be resized while
  // published, and GLmemFree must later get this same address.
  GLmemAlloc(it->second.data(), id, 0);
}

// The bank of id as the cache serves it; null for an id this module holds no bank for (lookups of missing
// things give 0 or null, never an error).
const unsigned char* bankOf(unsigned id) {
  if (!banks.count(id)) return nullptr;
  return static_cast<const unsigned char*>(GLbitGet(id, 0, kBitKindData, kBitClassFile));
}

// A CRC's text for error messages, from the name table.
const char* nameOfCrc(uint32_t crc) { return GLslIdGetFromCRC32(crc); }

// A whole configuration file; nothing when it cannot be read.
std::optional<std::string> readConfigFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  // Some systems let a directory be opened as a stream, hence the extra test. The overload with an
  // error code reports failure without throwing.
  if (!in || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // Only a read error counts as failure. An empty file makes the insertion set failbit on text,
  // not on in, and correctly gives an empty string.
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

// Successive lookups in one group skip both the cache request and the directory search. A missing
// bank gives a null table, which GLconfigExtEntry accepts.
const unsigned char* groupTable(unsigned id, uint32_t groupCrc) {
  if (lastGroup.valid && lastGroup.id == id && lastGroup.group == groupCrc) return lastGroup.table;
  const unsigned char* table = GLconfigExtGroup(bankOf(id), groupCrc);
  lastGroup = {true, id, groupCrc, table};
  return table;
}

// A missing bank, group or entry all end as nothing, so the typed getters need only one test.
std::optional<TXconfigExtEntry> extEntry(unsigned id, unsigned groupCrc, unsigned nameCrc, int index) {
  TXconfigExtEntry entry;
  if (!GLconfigExtEntry(groupTable(id, groupCrc), nameCrc, index, &entry)) return std::nullopt;
  return entry;
}

float floatOf(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Truncation toward zero, saturated at the ends of the target type.
template <class Int>
Int truncated(float f) {
  if (std::isnan(f)) return 0;
  // A double holds both 32-bit limits exactly, which a float cannot. For int, -1.7 gives -1 and
  // 3e9 gives 2147483647; for unsigned, they give 0 and 3000000000.
  const double t = std::trunc(double(f));
  if (t <= double(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (t >= double(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return Int(t);
}

}  // namespace
}  // namespace xconfig

void GLconfigRead(unsigned id, const char* path) {
  using namespace xconfig;
  const auto found = platform::resolveExisting(path ? path : "");
  if (!found) fatal("Config-Datei %s nicht gefunden", path ? path : "");
  const auto text = readConfigFile(*found);
  if (!text) fatal("Config-Datei %s kann nicht geöffnet werden", path);
  // Publishing comes last, so an existing bank is replaced only after the new text has parsed
  // completely.
  publishBank(id, GLconfigParseFlat(*text, path));
}

// The id must hold a flat bank: both forms carry the same entry header, so the block itself does
// not reveal a mix-up.
unsigned GLconfigGet(unsigned id, unsigned nameCrc, int index) {
  using namespace xconfig;
  return GLconfigFlatFind(bankOf(id), nameCrc, index);
}

void GLconfigExtRead(unsigned id, const char* pattern) {
  using namespace xconfig;
  const auto files = platform::findFiles(pattern ? pattern : "");
  if (files.empty()) fatal("Keine passenden Dateien für %s gefunden", pattern ? pattern : "");
  // One parser takes all the files, so references may cross files, and a group name must be unique
  // among them.
  CXconfigExtParser parser;
  for (const platform::FoundFile& file : files) {
    const auto text = readConfigFile(file.path);
    if (!text) fatal("Config-Datei %s kann nicht geöffnet werden", file.path.c_str());
    parser.addFile(*text, file.path.c_str());
  }
  publishBank(id, parser.build());
  // Must follow publishBank, which enters the names that nameOfCrc looks up for the message.
  GLconfigExtCheckRefs(bankOf(id), nameOfCrc);
}

bool GLconfigExtFind(unsigned id, unsigned groupCrc, unsigned nameCrc, int index, unsigned* type) {
  using namespace xconfig;
  // In this mode index is ignored and type is not written. It is also left alone when an entry is
  // missing.
  if (nameCrc == 0) return groupTable(id, groupCrc) != nullptr;
  const auto entry = extEntry(id, groupCrc, nameCrc, index);
  if (entry && type) *type = entry->type;
  return entry.has_value();
}

int GLconfigExtInt(unsigned id, unsigned groupCrc, unsigned nameCrc, int index) {
  using namespace xconfig;
  const auto entry = extEntry(id, groupCrc, nameCrc, index);
  if (!entry) return 0;
  // The stored bits are read as signed, so 0xFFFFFFFF gives -1.
  if (entry->type == kConfigInt) return int(entry->value);
  return entry->type == kConfigFloat ? truncated<int>(floatOf(entry->value)) : 0;
}

unsigned GLconfigExtUnsigned(unsigned id, unsigned groupCrc, unsigned nameCrc, int index) {
  using namespace xconfig;
  const auto entry = extEntry(id, groupCrc, nameCrc, index);
  if (!entry) return 0;
  // No saturation for integers: a stored -1 comes back as 4294967295, while a float entry of -1.0
  // gives 0.
  if (entry->type == kConfigInt) return entry->value;
  return entry->type == kConfigFloat ? truncated<unsigned>(floatOf(entry->value)) : 0;
}

float GLconfigExtFloat(unsigned id, unsigned groupCrc, unsigned nameCrc, int index) {
  using namespace xconfig;
  const auto entry = extEntry(id, groupCrc, nameCrc, index);
  if (!entry) return 0;
  if (entry->type == kConfigFloat) return floatOf(entry->value);
  // The signed cast comes first; without it a stored -1 would turn into about 4.29e9.
  return entry->type == kConfigInt ? float(int32_t(entry->value)) : 0;
}

const char* GLconfigExtString(unsigned id, unsigned groupCrc, unsigned nameCrc, int index) {
  using namespace xconfig;
  const auto entry = extEntry(id, groupCrc, nameCrc, index);
  if (!entry || entry->type != kConfigString) return nullptr;
  const unsigned char* block = bankOf(id);
  // The offset counts from the payload start, hence block[0]. The text lies in the bank itself and
  // is gone once the bank is replaced or configReadExit runs.
  return reinterpret_cast<const char*>(block + block[0] + entry->value);
}

unsigned GLconfigExtRef(unsigned id, unsigned groupCrc, unsigned nameCrc, int index) {
  using namespace xconfig;
  const auto entry = extEntry(id, groupCrc, nameCrc, index);
  // The result can serve as groupCrc in a further lookup, which is how one group leads to another.
  return entry && entry->type == kConfigRef ? entry->value : 0;
}

// The pointer refers to the live bank, flat or grouped, and must not be kept across a new read of
// the same id.
const unsigned char* GLconfigBlock(unsigned id) {
  using namespace xconfig;
  return bankOf(id);
}

void configReadExit() {
  using namespace xconfig;
  // The cache lets go of each block before clear() releases the memory. Afterwards lookups give 0,
  // null or false until a bank is read again.
  for (auto& [id, block] : banks) GLmemFree(block.data());
  banks.clear();
  lastGroup.valid = false;
}
