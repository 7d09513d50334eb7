// Editor-tool simulation: the definition reader, AutoCreate numbering, source-name resolution, the on-demand
// generator and the batch builder that writes development containers.
#include "data/xqv7r_sim.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <string_view>

#include "core/xmem.h"
#include "data/xbit.h"
#include "data/xbitfile.h"
#include "data/xqv7r_interface.h"
#include "debug/lib/libmain.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/notifier.h"

namespace xqv7r_sim {
namespace {

// Makes bit entries from source files named in a text definition. GLqv7rSimInit reads lines into
// blocks (an output file with its id ranges) and asks converters which ids each source yields.
// From then on bitGenData converts a single entry on request, while GLqv7rSimWriteRaw converts
// them in bulk into the block files; both go through convertEntry. Entries hold offsets into the
// shared pool and numbers vectors, so these are cleared together with entries. GLqv7rSimExit takes
// the generators away before it empties the data they read.
constexpr size_t kLineMax = 1000;
constexpr size_t kStoredHeader = 10;
constexpr size_t kPackAbove = 1000;

void eatInfo(int, const char*) {}

std::vector<TXqv7rSimBlock> blocks;
// Sorted by id and free of duplicates; insertEntry keeps it so and findEntry's binary search
// relies on it.
std::vector<TXqv7rSimEntry> entries;
std::vector<TXqv7rSimAutocreate> autocreates;
// Zero-terminated strings one after another. Entries store offsets because growing the pool can
// move it, which would leave pointers dangling.
std::string pool;
std::vector<uint32_t> numbers;
std::map<std::string, uint32_t> resolved;  // source names by lower case
TXqv7rInfoCallback infoFn = eatInfo;
bool registered = false;

std::string lowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string upperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

uint32_t addString(std::string_view s) {
  const uint32_t at = uint32_t(pool.size());
  pool.append(s);
  pool.push_back('\0');
  return at;
}

// Runs of separators count as one, so no piece is empty: "a**b" split at "*" gives a and b. The
// pieces are views and last no longer than the text.
std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && separators.find(text[i]) != std::string_view::npos) ++i;
    const size_t start = i;
    while (i < text.size() && separators.find(text[i]) == std::string_view::npos) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

// A number word: hexadecimal when hex or after a '$', else decimal; the digits up to the first other character.
uint32_t numberOf(std::string_view word, bool hex) {
  if (!word.empty() && word[0] == '$') {
    word.remove_prefix(1);
    hex = true;
  }
  // Stays 0 when no digit starts the word or the value needs more than 32 bits, as from_chars then
  // leaves it alone. "$1F" gives 31, and "12x" read as decimal gives 12.
  uint32_t value = 0;
  std::from_chars(word.data(), word.data() + word.size(), value, hex ? 16 : 10);
  return value;
}

int blockOf(uint32_t id) {
  // Where ranges of two blocks overlap, the block defined first takes the id.
  for (size_t i = 0; i < blocks.size(); ++i)
    if (blocks[i].range.in(id)) return int(i);
  return -1;
}

const TXqv7rSimEntry* findEntry(uint32_t id) {
  const auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                   [](const TXqv7rSimEntry& e, uint32_t v) { return e.id < v; });
  return it != entries.end() && it->id == id ? &*it : nullptr;
}

bool seekFile(const char* name, unsigned& id) {
  if (!name) return false;
  const std::string key = lowerCase(name);
  if (const auto it = resolved.find(key); it != resolved.end()) {
    id = it->second;
    return true;
  }
  for (const int mode : {0, 2, 1})
    if (GLbitSeek(name, mode, id)) {
      resolved[key] = id;
      return true;
    }
  return false;
}

void infoThunk(int level, const char* text) { infoFn(level, text ? text : ""); }

int seekThunk(const char* name, uint32_t* id) {
  unsigned found = 0;
  if (!id || !seekFile(name, found)) return 0;
  *id = found;
  return 1;
}

// The payload of another entry (behind its header), or null.
void* getBit(uint32_t id) {
  auto* p = static_cast<unsigned char*>(GLbitGet(id, 0, kBitAny, kBitAny));
  return p ? p + p[0] : nullptr;
}

// Callbacks, reset and the parameters ("key=value" words) in order.
void prepare(const TXqv7rInterface& itf, const std::vector<std::string_view>& params) {
  itf.setInfo(infoThunk);
  itf.setSeek(seekThunk);
  itf.setFetch(getBit);
  // The parameters follow the reset, in the order the converter contract sets; a reset after them
  // could discard them.
  itf.reset();
  for (const std::string_view p : params) {
    const size_t eq = p.find('=');
    // The copies supply the terminating zero that views lack. "a=b=c" gives key a and value b=c; a
    // word without '=' gives an empty value.
    const std::string key(p.substr(0, eq)), value(eq == std::string_view::npos ? "" : p.substr(eq + 1));
    itf.setParam(key.c_str(), value.c_str());
  }
}

void insertEntry(const TXqv7rSimEntry& e) {
  const auto it = std::lower_bound(entries.begin(), entries.end(), e.id,
                                   [](const TXqv7rSimEntry& x, uint32_t v) { return x.id < v; });
  // A later definition of an id replaces the earlier one, and the block's id list then stays as it
  // is. e.block must already be a valid index.
  if (it != entries.end() && it->id == e.id)
    *it = e;
  else
    entries.insert(it, e);
  std::vector<uint32_t>& ids = blocks[size_t(e.block)].ids;
  const auto at = std::lower_bound(ids.begin(), ids.end(), e.id);
  if (at == ids.end() || *at != e.id) ids.insert(at, e.id);
}

// Asks the converter which ids the source makes and records them; AutoCreates found go to their list.
void addEntries(std::string_view converter, std::string_view source, const std::vector<uint32_t>& nums,
                const std::vector<std::string_view>& params, const char* outsideEveryBlock) {
  const std::string conv(converter), src(source);
  const TXqv7rInterface* itf = GLqv7rGetInterface(conv.c_str());
  if (!itf) {
    char text[300];
    std::snprintf(text, sizeof text, "Editor-Konverter %s nicht gefunden", conv.c_str());
    platform::notifier().show(text, "Warnung", platform::NoticeIcon::warning);
    return;
  }
  prepare(*itf, params);
  int count = 0;
  const TXqv7rIdRecord* records = itf->listIds(src.c_str(), nums.empty() ? 0 : nums[0], 0, 0, &count);
  std::string joined;
  for (const std::string_view p : params) joined.append(p).push_back('\n');
  // Shared by the ids of this source; only block, id and item change in the loop, so strings and
  // numbers are stored once.
  TXqv7rSimEntry e{0,
                   0,
                   0,
                   addString(upperCase(conv)),
                   addString(src),
                   addString(joined),
                   uint32_t(numbers.size()),
                   uint32_t(nums.size())};
  numbers.insert(numbers.end(), nums.begin(), nums.end());
  for (int i = 0; records && i < count; ++i) {
    const TXqv7rIdRecord& r = records[i];
    if (r.flags & kQv7rAutoCreate) {
      autocreates.push_back({r.text ? r.text : "", r.id, (r.flags & kQv7rFixedId) != 0});
      continue;
    }
    e.block = blockOf(r.id);
    if (e.block < 0) {
      // Released before D_crash, so the use count is settled even if that call does not come back.
      GLqv7rReleaseInterface(conv.c_str());
      D_crash(outsideEveryBlock, r.id);
    }
    e.id = r.id;
    // AutoCreate records keep their place in the count: if record 0 is one, the plain id after it
    // has item 1, the index convert expects.
    e.item = uint32_t(i);
    insertEntry(e);
  }
  GLqv7rReleaseInterface(conv.c_str());
}

std::vector<std::string_view> paramsOf(const TXqv7rSimEntry& e) { return split(&pool[e.params], "\n"); }

// The converter's stored entry for a simulated id; false (and a log line) when it gives none.
bool convertEntry(const TXqv7rSimEntry& e, std::vector<unsigned char>& out) {
  const char* conv = &pool[e.converter];
  const TXqv7rInterface* itf = GLqv7rGetInterface(conv);
  if (!itf) return false;
  prepare(*itf, paramsOf(e));
  int size = 0;
  void* buffer = itf->convert(&pool[e.source], e.item, numbers.data() + e.numberAt, int(e.numberCount), &size);
  // At least the stored header must be there, because bitGenData and packed read bytes from it
  // without a test of their own.
  const bool ok = buffer && size >= int(kStoredHeader);
  if (ok) {
    const auto* p = static_cast<const unsigned char*>(buffer);
    out.assign(p, p + size);
  } else {
    D_safelog("xqv7r: converter %s made no entry for #%08x\n", conv, e.id);
  }
  // The buffer belongs to the converter, so it frees it, also when the entry was too short; out
  // holds a copy by now.
  if (buffer) itf->freeBuffer(buffer);
  GLqv7rReleaseInterface(conv);
  return ok;
}

void* bitGenData(TXbitPar* par) {
  if (par->sub != 0 || par->mode > kBitModeType) return nullptr;
  const TXqv7rSimEntry* e = findEntry(par->id);
  if (!e) return nullptr;
  if (par->mode == kBitModeExist) return reinterpret_cast<void*>(uintptr_t(1));
  const uint64_t start = platform::clock().ticks();
  std::vector<unsigned char> stored;
  if (!convertEntry(*e, stored)) return nullptr;
  // Kind and class are known only from the converted header, so this mode costs a full conversion
  // too.
  if (par->mode == kBitModeType) {
    if (par->pKind) *par->pKind = stored[1];
    if (par->pCls) *par->pCls = stored[2];
    return reinterpret_cast<void*>(uintptr_t(1));
  }
  void* item = GLbitMakeEntry(par->id, 0, stored.data(), stored.size(), false);
  if (item) {
    GLmemSetCost(item, uint32_t(platform::clock().ticks() - start));
    GLmemUse(item);
  }
  return item;
}

// A stored (method 0 or 4) entry packed by method 2.
std::vector<unsigned char> packed(const std::vector<unsigned char>& stored) {
  // The header gives the prefix length at bytes 8 and 9. With prefix 6 and 2000 bytes in all, the
  // first 16 stay as they are apart from the method byte, and 1984 are packed.
  const size_t prefix = stored[8] | stored[9] << 8;
  if ((stored[0] != 0 && stored[0] != 4) || kStoredHeader + prefix > stored.size()) return stored;
  const size_t at = kStoredHeader + prefix, len = stored.size() - at;
  std::vector<unsigned char> out(at + GLcompressBackPackBound(len));
  std::copy(stored.begin(), stored.begin() + std::ptrdiff_t(at), out.begin());
  out[0] = 2;
  const int n = GLcompressBackPack(0, out.data() + at, out.size() - at, int(len), stored.data() + at,
                                   kBackPackMaxWindow, nullptr);
  if (n < 0) return stored;
  out.resize(at + size_t(n));
  return out;
}

void registerGenerators() {
  if (registered) return;
  for (int k = 0; k < 3; ++k) GLbitGenAdd(kQv7rSimPriority + k, bitGenData);
  registered = true;
}

}  // namespace
}  // namespace xqv7r_sim

// Appends to ranges and stops at the first thing that is not hexadecimal: "100-1FF 300" adds 100
// to 1FF and then 300 to 300.
void TXqv7rRange::define(const char* text) {
  if (!text) return;
  const char* p = text;
  const auto skip = [&] {
    while (*p == ' ' || *p == '\t') ++p;
  };
  const auto hex = [&](uint32_t& v) {
    const char* end = p;
    while (std::isxdigit(static_cast<unsigned char>(*end))) ++end;
    if (end == p) return false;
    std::from_chars(p, end, v, 16);
    p = end;
    return true;
  };
  for (;;) {
    skip();
    uint32_t lo = 0, hi = 0;
    if (!hex(lo)) return;
    hi = lo;
    const char* back = p;
    skip();
    if (*p == '-') {
      ++p;
      skip();
      if (!hex(hi)) return;
    } else {
      p = back;
    }
    ranges.push_back({lo, hi});
  }
}

bool TXqv7rRange::in(unsigned id) const {
  // Both ends belong to the range; one written backwards, such as 200-100, contains no id.
  return std::any_of(ranges.begin(), ranges.end(),
                     [id](const TXqv7rRangeEntry& r) { return r.lo <= id && id <= r.hi; });
}

void GLqv7rSimAdd(const char* line) {
  using namespace xqv7r_sim;
  if (!line) return;
  std::string_view l(line);
  if (const size_t c = l.find(';'); c != std::string_view::npos) l = l.substr(0, c);
  const size_t first = l.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return;
  l = l.substr(first);
  if (l[0] == '#') {
    const std::vector<std::string_view> w = split(l.substr(1), " \t\r\n");
    if (w.empty()) return;
    TXqv7rSimBlock block;
    block.file = std::string(w[0]);
    const size_t rangesAt = l.find(w[0]) + w[0].size();
    // The rest of the line is handed over unsplit, because a range may have blanks around its
    // dash.
    block.range.define(std::string(l.substr(rangesAt)).c_str());
    blocks.push_back(std::move(block));
    return;
  }
  const std::vector<std::string_view> w = split(l, " \t\r\n");
  if (w.size() < 3) return;
  // The third word is taken as a number whatever it holds; further numbers run up to the first
  // word with '='.
  size_t k = 3;
  while (k < w.size() && w[k].find('=') == std::string_view::npos) ++k;
  std::vector<uint32_t> nums;
  // Only the first number is hexadecimal by default: "conv a.src 1F 10 $10 k=2" gives 31, 10, 16
  // and the parameter k=2.
  for (size_t i = 2; i < k; ++i) nums.push_back(numberOf(w[i], i == 2));
  std::vector<std::string_view> params;
  for (size_t i = k; i < w.size(); ++i)
    if (w[i].find('=') != std::string_view::npos) params.push_back(w[i]);
  addEntries(w[0], w[1], nums, params, "keine Bit-Datei für Bit#%08x definiert");
}

void GLqv7rSimInit(const char* definitionFile, TXqv7rInfoCallback info, bool forceDebugDll) {
  using namespace xqv7r_sim;
  // Takes effect when the libraries are first listed; once they are, the choice stands until
  // GLqv7rExitInterfaces.
  GLqv7rForceDebugDll = forceDebugDll;
  infoFn = info ? info : eatInfo;
  entries.clear();
  pool.clear();
  numbers.clear();
  autocreates.clear();
  resolved.clear();
  std::string_view name = definitionFile ? definitionFile : "";
  // A leading '*' keeps the blocks of the previous run with their ranges and empties only their id
  // lists, as the entries are gone.
  if (!name.empty() && name[0] == '*') {
    name.remove_prefix(1);
    for (TXqv7rSimBlock& b : blocks) b.ids.clear();
  } else {
    blocks.clear();
  }
  if (const auto path = platform::resolveExisting(name)) {
    std::ifstream in(*path);
    for (std::string line; std::getline(in, line);) GLqv7rSimAdd(line.substr(0, kLineMax - 1).c_str());
  }
  // Runs by index with the size read afresh, because addEntries may append further AutoCreates,
  // which this loop then handles too.
  for (size_t i = 0; i < autocreates.size(); ++i) {
    // The place in the whole list counts, fixed ones included: the third gets kQv7rAutoCreateBase
    // + 2.
    if (!autocreates[i].fixed) autocreates[i].id = kQv7rAutoCreateBase + uint32_t(i);
    // A copy, since addEntries can make autocreates reallocate while params still point into the
    // text.
    const TXqv7rSimAutocreate a = autocreates[i];
    unsigned found = 0;
    if (seekFile(a.text.c_str(), found)) continue;
    const std::vector<std::string_view> parts = split(a.text, "*");
    if (parts.size() < 2) continue;
    const std::vector<std::string_view> params(parts.begin() + 2, parts.end());
    addEntries(parts[0], parts[1], {a.id}, params, "keine Bit-Datei für AutoCreate-Bit#%08x definiert");
  }
  registerGenerators();
}

bool GLqv7rSimSeekEntry(const char* name, unsigned& id) {
  using namespace xqv7r_sim;
  return seekFile(name, id);
}

const char* GLqv7rSimWriteRaw(bool print, void (*progress)(int, const char*), bool pack) {
  using namespace xqv7r_sim;
  const bool saved = GLbitNoError;
  GLbitNoError = true;
  const char* result = nullptr;
  size_t done = 0;
  for (const TXqv7rSimBlock& b : blocks) {
    if (b.ids.empty()) continue;
    CXbitFile file(b.file.c_str(), 10000, 4096, 100000);
    if (const int code = file.err()) {
      result = CXbitFile::errText(code);
      break;
    }
    for (const uint32_t id : b.ids) {
      const TXqv7rSimEntry* e = findEntry(id);
      if (!e) continue;
      const char* conv = &pool[e->converter];
      const char* source = &pool[e->source];
      if (print) D_safelog("%08x %s %s\n", id, *conv ? conv : "**unnamed**", *source ? source : "**unnamed**");
      // Reported before the work: with 4 entries the values are 0, 25, 50 and 75. entries cannot
      // be empty here, as findEntry succeeded.
      if (progress) progress(int(done * 100 / entries.size()), source);
      ++done;
      std::vector<unsigned char> stored;
      // An id whose conversion fails is left out and the run goes on; a write error ends it.
      if (!convertEntry(*e, stored)) continue;
      if (pack && stored.size() > kPackAbove) stored = packed(stored);
      if (!file.write(id, stored.data(), int(stored.size()), source)) {
        result = CXbitFile::errText(file.err());
        break;
      }
    }
    // The file is closed after a write error too, and the earlier message is kept.
    if (!file.close() && !result) result = CXbitFile::errText(file.err());
    if (result) break;
  }
  GLbitNoError = saved;
  return result;
}

void GLqv7rSimExit() {
  using namespace xqv7r_sim;
  if (registered)
    for (int k = 0; k < 3; ++k) GLbitGenRemove(kQv7rSimPriority + k);
  registered = false;
  blocks.clear();
  entries.clear();
  autocreates.clear();
  pool.clear();
  numbers.clear();
  resolved.clear();
  infoFn = eatInfo;
}

const std::vector<TXqv7rSimBlock>& GLqv7rSimBlocks() {
  using namespace xqv7r_sim;
  return blocks;
}
const std::vector<TXqv7rSimEntry>& GLqv7rSimEntries() {
  using namespace xqv7r_sim;
  return entries;
}
const std::vector<TXqv7rSimAutocreate>& GLqv7rSimAutocreates() {
  using namespace xqv7r_sim;
  return autocreates;
}
const char* GLqv7rSimString(uint32_t offset) {
  using namespace xqv7r_sim;
  return offset < pool.size() ? &pool[offset] : "";
}

std::vector<uint32_t> GLqv7rSimNumbers(const TXqv7rSimEntry& e) {
  using namespace xqv7r_sim;
  // e must come from the current entries: after another GLqv7rSimInit its offsets refer to other
  // numbers.
  return {numbers.begin() + e.numberAt, numbers.begin() + e.numberAt + e.numberCount};
}
