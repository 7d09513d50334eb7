// Loose data files: the list reader with its file-name patterns, pack files, and the generator that serves
// the listed files as entries.
#include "data/xbitdata.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/xmem.h"
#include "core/xprofile_sink.h"
#include "data/xbit.h"
#include "data/xbit_internal.h"
#include "debug/lib/libmain.h"
#include "platform/files.h"
#include "platform/little_endian.h"

namespace xbitdata {
namespace {

constexpr size_t kLineMax = 400;
constexpr uint32_t kHeaderSize = sizeof(TXbitEntryHdr);
constexpr uint32_t kPackMagic = 256;
constexpr uint64_t kPackRecordSize = 12;

// Must be sorted by id whenever the generator is registered, because findPart uses a binary
// search. A pointer from findPart lasts only until the list changes.
std::vector<TXbitGenData> list;
bool registered = false;

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool endsWithNoCase(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && std::equal(tail.begin(), tail.end(), text.end() - std::ptrdiff_t(tail.size()),
                                                  [](char a, char b) { return lower(a) == lower(b); });
}

// The part of a path after its last '\' or '/'.
std::string_view ownName(std::string_view path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// '#' and '%' stand for decimal and hexadecimal digits, '$' for one letter and '&' for a decimal
// number of any length.
bool isPlaceholder(char c) { return c == '#' || c == '$' || c == '%' || c == '&'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A number word: decimal, or hexadecimal with a leading '$' (or always, for the base id).
std::optional<uint32_t> numberWord(std::string_view word, bool hex) {
  if (!word.empty() && word[0] == '$') {
    word.remove_prefix(1);
    hex = true;
  }
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, hex ? 16 : 10);
  // A lone '$' leaves an empty word and gives nothing, as does a value beyond 32 bits. Characters
  // after the digits are ignored, so "12x" reads as 12. The word "10" is 16 as a base id but 10 as
  // a weight.
  if (word.empty() || ec != std::errc() || end == word.data()) return std::nullopt;
  return value;
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
    // Both inner loops stop at a line end without stepping over it, so without this break a '\r'
    // left from a CRLF file would keep the outer loop running forever.
    if (i < line.size() && (line[i] == '\r' || line[i] == '\n')) break;
  }
  return out;
}

uint64_t fileSize(std::FILE* f) {
  if (fseeko(f, 0, SEEK_END) != 0) return 0;
  const off_t size = ftello(f);
  return size < 0 ? 0 : uint64_t(size);
}

bool readAt(std::FILE* f, uint64_t offset, void* out, size_t size) {
  return fseeko(f, off_t(offset), SEEK_SET) == 0 && std::fread(out, 1, size, f) == size;
}

// A part of `length` bytes becomes one cache item with room for a header: it must fit the 32-bit item sizes
// and, once a cache exists, the cache itself.
bool partFits(uint64_t length) {
  // Added in 64 bits, so a length near 4 GiB cannot wrap and pass the test.
  const uint64_t item = length + kHeaderSize;
  const unsigned largest = GLmemLargestItem();
  return item <= 0xFFFFFFFFu && (largest == 0 || item <= largest);
}

bool isPackName(std::string_view name) {
  // Fits names such as g00001234.raw; the eight characters in the middle are not checked.
  return name.size() == 13 && lower(name[0]) == 'g' && endsWithNoCase(name, ".raw");
}

// A pack: u32 256, u32 count n, and n records {id, offset, length} at the end of the file, each checked to lie
// inside the file.
void addPack(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return;
  const uint64_t size = fileSize(f);
  unsigned char head[8];
  if (size < 8 || !readAt(f, 0, head, 8) || platform::loadLe32(head) != kPackMagic) {
    std::fclose(f);
    return;
  }
  const uint64_t count = platform::loadLe32(head + 4);
  std::vector<unsigned char> records;
  // Tested before the resize, so a wrong count cannot ask for a huge buffer. Three records need at
  // least 8 + 36 = 44 bytes and are then read from offset size - 36.
  bool ok = 8 + count * kPackRecordSize <= size;
  if (ok) {
    records.resize(count * kPackRecordSize);
    ok = readAt(f, size - records.size(), records.data(), records.size());
  }
  std::fclose(f);
  // Parts are gathered here first, so one bad record drops the whole pack and the shared list
  // never holds half of it.
  std::vector<TXbitGenData> parts;
  for (uint64_t i = 0; ok && i < count; ++i) {
    const unsigned char* r = &records[i * kPackRecordSize];
    const TXbitGenData part{platform::loadLe32(r), path, platform::loadLe32(r + 4), platform::loadLe32(r + 8)};
    ok = uint64_t(part.offset) + part.length <= size && partFits(part.length);
    parts.push_back(part);
  }
  if (!ok) {
    D_safelog("dataliste: pack %s damaged, skipped\n", path.c_str());
    return;
  }
  list.insert(list.end(), parts.begin(), parts.end());
}

void addFile(const std::string& path, uint32_t id) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return;
  const uint64_t size = fileSize(f);
  std::fclose(f);
  if (!partFits(size)) {
    D_safelog("dataliste: %s too large, skipped\n", path.c_str());
    return;
  }
  list.push_back({id, path, 0, uint32_t(size)});
}

// The wildcard form of a pattern for the directory search.
std::string wildcards(std::string_view pattern) {
  std::string out;
  for (const char c : pattern) out += c == '&' ? '*' : isPlaceholder(c) ? '?' : c;
  return out;
}

// A line holds a pattern, a base id and one weight for each placeholder. "pic##.raw 1000 2" gives
// pic07.raw the id 0x1000 + 7 * 2 = 0x100E. Blank lines, lines starting with ';' and lines without
// a usable base id are skipped.
void addLine(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line[first] == ';') return;
  const std::vector<std::string_view> w = words(line);
  if (w.size() < 2) return;
  const auto base = numberWord(w[1], true);
  if (!base) return;
  std::vector<uint32_t> weights;
  for (size_t i = 2; i < w.size(); ++i) {
    const auto weight = numberWord(w[i], false);
    // The first word that is no number ends the weights, so free text may follow them.
    if (!weight) break;
    weights.push_back(*weight);
  }
  const std::string_view pattern = w[0];
  const size_t slash = pattern.find_last_of("\\/");
  const std::string_view namePattern = slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);
  for (const platform::FoundFile& found : platform::findFiles(wildcards(pattern))) {
    const auto id = GLbitGenDataMatch(namePattern, found.name, *base, weights);
    if (!id) continue;
    // A pack has to fit the pattern too, but its id goes unused since its records bring their own.
    if (isPackName(found.name))
      addPack(found.path);
    else
      addFile(found.path, *id);
  }
}

const TXbitGenData* findPart(uint32_t id) {
  const auto it =
      std::lower_bound(list.begin(), list.end(), id, [](const TXbitGenData& d, uint32_t v) { return d.id < v; });
  return it != list.end() && it->id == id ? &*it : nullptr;
}

// Decides whether the bytes on disk count as beginning with an entry header. By these rules
// logo.raw is taken as it is, while background1.raw, with more than 12 characters and offset 0,
// gets a header from bitGenData.
bool carriesOwnHeader(const TXbitGenData& part) {
  const std::string_view name = ownName(part.path);
  return (name.size() <= 12 || part.offset != 0) && !endsWithNoCase(name, ".pcode");
}

// Serves sub 0 only. Existence is answered from the list alone, with 1 instead of an address,
// while a type request loads the whole part, reads its header and frees it again.
void* bitGenData(TXbitPar* par) {
  if (par->sub != 0 || par->mode > kBitModeType) return nullptr;
  const TXbitGenData* part = findPart(par->id);
  if (!part) return nullptr;
  if (par->mode == kBitModeExist) return reinterpret_cast<void*>(uintptr_t(1));
  const bool own = carriesOwnHeader(*part);
  if (own && part->length < kHeaderSize) {
    D_safelog("dataliste: %s part of #%08x shorter than its header\n", part->path.c_str(), part->id);
    return nullptr;
  }
  // Checked again because the list may have been read before the cache existed, when partFits had
  // only the 32-bit limit to go by.
  if (!partFits(part->length)) {
    D_safelog("dataliste: %s part of #%08x larger than the cache\n", part->path.c_str(), part->id);
    return nullptr;
  }
  std::FILE* f = std::fopen(part->path.c_str(), "rb");
  if (!f) {
    D_safelog("dataliste: %s missing\n", part->path.c_str());
    return nullptr;
  }
  // Both forms take length + kHeaderSize bytes: a part with its own header is read to the start
  // and the spare bytes behind it are zeroed, otherwise the data goes behind the header built
  // below.
  auto* item = static_cast<unsigned char*>(GLmemAlloc(uint32_t(part->length + kHeaderSize), part->id, 0));
  GLmemStartCost();
  unsigned char* target = own ? item : item + kHeaderSize;
  const bool read = readAt(f, part->offset, target, part->length);
  std::fclose(f);
  if (!read) {
    GLmemFree(item);
    D_safelog("dataliste: %s shorter than its part #%08x\n", part->path.c_str(), part->id);
    return nullptr;
  }
  if (own) {
    std::memset(item + part->length, 0, kHeaderSize);
  } else {
    const TXbitEntryHdr hdr{kHeaderSize, kBitKindData, kBitClassFile, 255, 0, 0, {}};
    std::memcpy(item, &hdr, kHeaderSize);
  }
  GLprofileSinkBar("BitLoad [k]", int(part->length / 1024));
  GLprofileSinkCount("Bitload (byte)", part->length);
  bitx::trackId(part->id);
  if (par->mode == kBitModeType) {
    if (par->pKind) *par->pKind = item[1];
    if (par->pCls) *par->pCls = item[2];
    GLmemFree(item);
    return reinterpret_cast<void*>(uintptr_t(1));
  }
  GLmemEndCost(item);
  GLmemUse(item);
  return item;
}

}  // namespace
}  // namespace xbitdata

// Walks pattern and name side by side, comparing literal characters without case and adding value
// * weight for each placeholder. Pattern "a$##" with weights 100 and 1 turns "ac07" into baseId +
// 2 * 100 + 7. Sums wrap at 32 bits.
std::optional<uint32_t> GLbitGenDataMatch(std::string_view pattern, std::string_view name, uint32_t baseId,
                                          const std::vector<uint32_t>& weights) {
  using namespace xbitdata;
  uint32_t id = baseId;
  size_t p = 0, n = 0, placeholder = 0;
  while (p < pattern.size()) {
    const char c = pattern[p];
    if (!isPlaceholder(c)) {
      if (n >= name.size() || lower(name[n]) != lower(c)) return std::nullopt;
      ++p;
      ++n;
      continue;
    }
    if (placeholder >= weights.size()) return std::nullopt;
    uint32_t value = 0;
    if (c == '$') {
      if (n >= name.size() || !std::isalpha(static_cast<unsigned char>(name[n]))) return std::nullopt;
      value = uint32_t(lower(name[n++]) - 'a');
      ++p;
    } else if (c == '&') {
      const size_t start = n;
      // Takes all digits in a row, so a digit in the pattern right after '&' can never match.
      while (n < name.size() && std::isdigit(static_cast<unsigned char>(name[n])))
        value = value * 10 + uint32_t(name[n++] - '0');
      if (n == start) return std::nullopt;
      ++p;
    } else {
      // A run of the same sign is one placeholder with one weight and fixes the number of digits:
      // "##" fits 07 but not 7. Neighbouring '$' signs take a weight each.
      for (; p < pattern.size() && pattern[p] == c; ++p, ++n) {
        if (n >= name.size()) return std::nullopt;
        const int digit =
            c == '#' ? (std::isdigit(static_cast<unsigned char>(name[n])) ? name[n] - '0' : -1) : hexValue(name[n]);
        if (digit < 0) return std::nullopt;
        value = value * (c == '#' ? 10 : 16) + uint32_t(digit);
      }
    }
    id += value * weights[placeholder++];
  }
  if (n != name.size()) return std::nullopt;
  return id;
}

void GLbitGenAddData(const char* listFile) {
  using namespace xbitdata;
  if (registered) GLbitGenRemoveData();
  list.clear();
  if (listFile)
    if (const auto path = platform::resolveExisting(listFile)) {
      std::ifstream in(*path);
      for (std::string line; std::getline(in, line);) addLine(std::string_view(line).substr(0, kLineMax - 1));
    }
  // Stable, so parts with equal ids keep the order in which they were read, and findPart serves
  // the first of them.
  std::stable_sort(list.begin(), list.end(), [](const TXbitGenData& a, const TXbitGenData& b) { return a.id < b.id; });
  GLbitGenAdd(kBitGenDataPriority, bitGenData);
  registered = true;
}

void GLbitGenRemoveData() {
  using namespace xbitdata;
  // Cached entries are freed while the list still names their ids; after the clear they could no
  // longer be found from here.
  for (const TXbitGenData& part : list)
    if (void* p = GLmemFind(part.id, 0)) GLmemFree(p);
  if (registered) GLbitGenRemove(kBitGenDataPriority);
  registered = false;
  list.clear();
}

const std::vector<TXbitGenData>& GLbitGenDataList() {
  using namespace xbitdata;
  return list;
}
