// BIT development files: the page-based container editor, the one-entry writer
// and the back-reference packer.
#include "data/xbitfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>

#include "data/xbit.h"
#include "data/xbit_internal.h"
#include "debug/lib/libmain.h"
#include "platform/files.h"

namespace xbitfile {
namespace {

constexpr uint64_t kHeaderSize = 22;
constexpr uint64_t kRecordSize = 17;
constexpr uint64_t kNameRecordSize = 260;
constexpr size_t kNameMax = sizeof(TXbitFileName::name) - 1;

std::optional<unsigned> fixedStamp;

using bitx::u32At;

void putU32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Writes one table record of kRecordSize = 17 bytes, low byte first. load reads the fields back in
// the same order, so both must change together.
void putRecord(unsigned char* p, const TXbitFileEntry& e) {
  putU32(p, e.id);
  putU32(p + 4, e.page);
  putU32(p + 8, e.size);
  putU32(p + 12, e.stamp);
  p[16] = e.kind;
}

bool seekTo(std::FILE* f, uint64_t offset) {
  return offset <= uint64_t(std::numeric_limits<off_t>::max()) && fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool readBytes(std::FILE* f, void* out, size_t size) { return size == 0 || std::fread(out, 1, size, f) == size; }
bool writeBytes(std::FILE* f, const void* data, size_t size) {
  return size == 0 || std::fwrite(data, 1, size, f) == size;
}

uint64_t sizeOf(std::FILE* f) {
  struct stat st {};
  return fstat(fileno(f), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

}  // namespace
}  // namespace xbitfile

// Packs date and time so that later stamps compare greater. Seven bits hold the years 1980 to
// 2107, months count from 0 and seconds are halved: month 3 is stored as 2, second 31 as 15.
unsigned GLbitFileStamp(int year, int month, int day, int hour, int minute, int second) {
  return unsigned(year - 1980) << 25 | unsigned(month - 1) << 21 | unsigned(day) << 16 | unsigned(hour) << 11 |
         unsigned(minute) << 5 | unsigned(second / 2);
}

void GLbitFileSetStamp(std::optional<unsigned> fixed) {
  using namespace xbitfile;
  fixedStamp = fixed;
}

unsigned GLbitFileStampNow() {
  using namespace xbitfile;
  if (fixedStamp) return *fixedStamp;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return GLbitFileStamp(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec);
}

// Opens the container if it exists, and then slots, pageSize and pages give way to the values in
// the file; otherwise creates one with them. A failed load closes the file again, so callers need
// to ask err() before using the object.
CXbitFile::CXbitFile(const char* path, int slots, int pageSize, int pages) {
  if (!path) {
    fail(kBitFileCannotCreate);
    return;
  }
  if (const auto existing = platform::resolveExisting(path)) {
    path_ = *existing;
    file_ = std::fopen(path_.c_str(), "r+b");
  }
  if (!file_) {
    if (slots < 0 || pageSize <= 0 || pages < 0) {
      fail(kBitFileCannotCreate);
      return;
    }
    path_ = platform::resolveForCreate(path);
    if (!create(path_, uint32_t(slots), uint32_t(pageSize), uint32_t(pages)) ||
        !(file_ = std::fopen(path_.c_str(), "r+b"))) {
      fail(kBitFileCannotCreate);
      return;
    }
  }
  if (!load()) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

CXbitFile::~CXbitFile() {
  if (closed_) return;
  const bool wasOpen = file_ != nullptr;
  if (!close() && wasOpen) D_safelog("CXbitFile: %s not written completely: %s\n", path_.c_str(), errText(code_));
}

bool CXbitFile::create(const std::string& path, uint32_t slots, uint32_t pageSize, uint32_t pages) {
  using namespace xbitfile;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Only the header, an empty table and an empty bitmap are written; data pages appear as place
  // writes them. With 10000 slots and 100000 pages that is 22 + 170000 + 12500 = 182522 bytes, the
  // same sum load uses for dataStart_.
  std::vector<unsigned char> head(kHeaderSize + kRecordSize * slots + (uint64_t(pages) + 7) / 8, 0);
  std::memcpy(head.data(), "BITP\2\0", 6);
  putU32(&head[6], slots);
  putU32(&head[10], 0);
  putU32(&head[14], pageSize);
  putU32(&head[18], pages);
  const bool ok = writeBytes(f, head.data(), head.size());
  return std::fclose(f) == 0 && ok;
}

// Reads and checks the header, table, bitmap and name list; every count is
// checked against the file before anything is allocated from it.
bool CXbitFile::load() {
  using namespace xbitfile;
  const uint64_t fileSize = sizeOf(file_);
  unsigned char head[kHeaderSize];
  if (!seekTo(file_, 0) || !readBytes(file_, head, 6)) return fail(kBitFileCannotRead), false;
  if (std::memcmp(head, "BITP", 4) != 0 || head[4] != 2) return fail(kBitFileNotBit), false;
  if (head[5] & 1) return fail(kBitFileNotDevelopment), false;
  if (!readBytes(file_, head + 6, kHeaderSize - 6)) return fail(kBitFileCannotRead), false;
  slots_ = u32At(head + 6);
  const uint32_t used = u32At(head + 10);
  pageSize_ = u32At(head + 14);
  pages_ = u32At(head + 18);
  dataStart_ = kHeaderSize + kRecordSize * slots_ + (uint64_t(pages_) + 7) / 8;
  if (pageSize_ == 0 || used > slots_ || dataStart_ > fileSize) return fail(kBitFileCannotRead), false;

  std::vector<unsigned char> table(kRecordSize * used);
  bitmap_.assign((uint64_t(pages_) + 7) / 8, 0);
  // The used records are read directly after the header; the seek then skips the unused slots to
  // reach the bitmap.
  if (!readBytes(file_, table.data(), table.size()) || !seekTo(file_, kHeaderSize + kRecordSize * slots_) ||
      !readBytes(file_, bitmap_.data(), bitmap_.size()))
    return fail(kBitFileCannotRead), false;

  std::vector<uint8_t> seen(bitmap_.size(), 0);
  table_.reserve(used);
  for (uint32_t i = 0; i < used; ++i) {
    const unsigned char* r = &table[kRecordSize * i];
    const TXbitFileEntry e{u32At(r), u32At(r + 4), u32At(r + 8), u32At(r + 12), r[16]};
    const uint64_t count = pagesFor(e.size);
    // Ids must rise strictly, because entry and place use a binary search; this also rejects
    // duplicates.
    const bool sorted = table_.empty() || table_.back().id < e.id;
    // The last page of an entry may be cut short on disk, as only its real size must lie inside
    // the file. Empty entries own no page and need no data.
    const bool inside = uint64_t(e.page) + count <= pages_ &&
                        (count == 0 || dataStart_ + uint64_t(e.page) * pageSize_ + e.size <= fileSize);
    if (!sorted || !inside) return fail(kBitFileCannotRead), false;
    for (uint64_t p = e.page; p < e.page + count; ++p) {
      const uint8_t bit = uint8_t(1 << (p & 7));
      // A page must be marked used and belong to no earlier entry; seen collects the owned pages.
      // A shared page would be freed with one entry while the other still needs it.
      if (!(bitmap_[p >> 3] & bit) || (seen[p >> 3] & bit)) return fail(kBitFileCannotRead), false;
      seen[p >> 3] |= bit;
    }
    table_.push_back(e);
  }
  return loadNames();
}

// Runs last in load because it finds the list through the finished table. A container without a
// list is valid and has no names.
bool CXbitFile::loadNames() {
  using namespace xbitfile;
  const TXbitFileEntry* list = entry(kBitNameListId);
  if (!list) return true;
  unsigned char countBytes[4];
  if (list->size < 4 || !seekTo(file_, dataStart_ + uint64_t(list->page) * pageSize_) ||
      !readBytes(file_, countBytes, 4))
    return fail(kBitFileCannotRead), false;
  const uint64_t count = u32At(countBytes);
  if (4 + count * kNameRecordSize > list->size) return fail(kBitFileCannotRead), false;
  std::vector<unsigned char> raw(count * kNameRecordSize);
  if (!readBytes(file_, raw.data(), raw.size())) return fail(kBitFileCannotRead), false;
  names_.resize(count);
  for (uint64_t i = 0; i < count; ++i) {
    TXbitFileName& n = names_[i];
    n.id = u32At(&raw[i * kNameRecordSize]);
    std::memcpy(n.name, &raw[i * kNameRecordSize + 4], sizeof n.name);
    n.name[kNameMax] = 0;
  }
  return true;
}

// Rounds up: with 4096-byte pages 0 bytes need 0 pages, 4096 need 1 and 4097 need 2. load has
// refused a page size of 0. Counts beyond 32 bits stay at the maximum instead of wrapping to a
// small number.
uint32_t CXbitFile::pagesFor(uint64_t len) const {
  const uint64_t count = (len + pageSize_ - 1) / pageSize_;
  return count > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(count);
}

bool CXbitFile::pageUsed(uint32_t page) const { return page < pages_ && (bitmap_[page >> 3] >> (page & 7) & 1); }

void CXbitFile::markPages(uint32_t first, uint32_t count, bool used) {
  for (uint64_t p = first; p < uint64_t(first) + count && p < pages_; ++p) {
    const uint8_t bit = uint8_t(1 << (p & 7));
    bitmap_[p >> 3] = used ? bitmap_[p >> 3] | bit : bitmap_[p >> 3] & ~bit;
  }
}

// Best fit: the shortest free run that holds the entry, the first such run on
// ties; a run of exactly the right length ends the scan.
int64_t CXbitFile::alloc(uint64_t len) {
  const uint32_t need = pagesFor(len);
  // An empty entry gets page 0 without marking it; -1 is the answer when no run is long enough.
  if (need == 0) return 0;
  int64_t best = -1;
  uint64_t bestLength = std::numeric_limits<uint64_t>::max();
  for (uint32_t page = 0; page < pages_;) {
    if (pageUsed(page)) {
      ++page;
      continue;
    }
    const uint32_t start = page;
    while (page < pages_ && !pageUsed(page)) ++page;
    const uint64_t run = page - start;
    // With need 3 and free runs of 5, 3 and 4 pages, the 5 is noted first, then the 3 replaces it
    // and ends the scan.
    if (run >= need && run < bestLength) {
      best = start;
      bestLength = run;
      if (run == need) break;
    }
  }
  if (best >= 0) markPages(uint32_t(best), need, true);
  return best;
}

// The pointer goes into table_, so it must not be kept across a place or del.
const TXbitFileEntry* CXbitFile::entry(unsigned id) const {
  const auto it =
      std::lower_bound(table_.begin(), table_.end(), id, [](const TXbitFileEntry& e, unsigned v) { return e.id < v; });
  return it != table_.end() && it->id == id ? &*it : nullptr;
}

const char* CXbitFile::name(unsigned id) const {
  for (const TXbitFileName& n : names_)
    if (n.id == id) return n.name;
  return nullptr;
}

// Writes the data at once but changes table and bitmap only in memory; they reach the file through
// writeMeta when the container is closed.
bool CXbitFile::place(unsigned id, const void* data, uint64_t len, unsigned stamp, uint8_t kind) {
  using namespace xbitfile;
  const auto it =
      std::lower_bound(table_.begin(), table_.end(), id, [](const TXbitFileEntry& e, unsigned v) { return e.id < v; });
  const size_t index = size_t(it - table_.begin());
  const bool existed = it != table_.end() && it->id == id;
  const TXbitFileEntry old = existed ? *it : TXbitFileEntry{id, 0, 0, 0, 0};
  if (existed) {
    // The old pages are freed before the search so that a replacement may reuse them, even when
    // the container is otherwise full.
    markPages(old.page, pagesFor(old.size), false);
  } else {
    if (table_.size() >= slots_) return fail(kBitFileTableFull), false;
    // Takes the slot with an empty record at its sorted position. The insert makes the iterator
    // invalid, hence the index from here on.
    table_.insert(it, old);
  }
  const auto undo = [&] {
    if (existed) {
      markPages(old.page, pagesFor(old.size), true);
      table_[index] = old;
    } else {
      table_.erase(table_.begin() + std::ptrdiff_t(index));
    }
  };
  if (len > std::numeric_limits<uint32_t>::max()) {
    undo();
    return fail(kBitFilePagesFull), false;
  }
  const int64_t page = alloc(len);
  if (page < 0) {
    undo();
    return fail(kBitFilePagesFull), false;
  }
  if (!seekTo(file_, dataStart_ + uint64_t(page) * pageSize_) || !writeBytes(file_, data, len) ||
      std::fflush(file_) != 0) {
    // The new pages must be released before undo marks the old ones: the two ranges may overlap,
    // and in the other order old pages would end up free.
    markPages(uint32_t(page), pagesFor(len), false);
    undo();
    return fail(kBitFileDiskFull), false;
  }
  table_[index] = {id, uint32_t(page), uint32_t(len), stamp, kind};
  dirty_ = true;
  return true;
}

void CXbitFile::setName(unsigned id, const char* text) {
  using namespace xbitfile;
  if (!text) return;
  auto it = std::find_if(names_.begin(), names_.end(), [id](const TXbitFileName& n) { return n.id == id; });
  if (it == names_.end()) it = names_.insert(names_.end(), TXbitFileName{id, {}});
  // Clears what a longer former name left behind and provides the final zero, as at most kNameMax
  // bytes are copied.
  std::memset(it->name, 0, sizeof it->name);
  std::memcpy(it->name, text, strnlen(text, kNameMax));
}

int CXbitFile::write(unsigned id, const void* data, int len, const char* name) {
  return write(id, data, len, name, GLbitFileStampNow());
}

// Refuses work while an error is pending, so after a full table err() must be called before the
// next write. The name is set only once the data has been placed.
int CXbitFile::write(unsigned id, const void* data, int len, const char* name, unsigned stamp) {
  if (code_ != kBitFileOk || !file_) return 0;
  GLbitForceUpdate();
  if (len < 0 || (len > 0 && !data)) return fail(kBitFileCannotRead), 0;
  // The kind is taken from byte 1 of the data; anything shorter than two bytes counts as kind 0.
  const uint8_t kind = len > 1 ? static_cast<const unsigned char*>(data)[1] : 0;
  if (!place(id, data, uint64_t(len), stamp, kind)) return 0;
  setName(id, name);
  return 1;
}

// Returns the container's own stream, set to the start of the entry: the caller reads at most size
// bytes and must not close it. A null entry gives null without recording an error, so the id form
// can pass on the result of entry directly.
std::FILE* CXbitFile::find(const TXbitFileEntry* e, int* size, unsigned* stamp) {
  using namespace xbitfile;
  if (!e || code_ != kBitFileOk || !file_) return nullptr;
  if (!seekTo(file_, dataStart_ + uint64_t(e->page) * pageSize_)) return fail(kBitFileCannotRead), nullptr;
  if (size) *size = int(e->size);
  if (stamp) *stamp = e->stamp;
  return file_;
}

std::FILE* CXbitFile::find(unsigned id, int* size, unsigned* stamp) { return find(entry(id), size, stamp); }

std::optional<std::vector<unsigned char>> CXbitFile::read(unsigned id, int* size) {
  using namespace xbitfile;
  const TXbitFileEntry* e = entry(id);
  if (!find(e, nullptr, nullptr)) return std::nullopt;
  std::vector<unsigned char> out(e->size);
  if (!readBytes(file_, out.data(), out.size())) return fail(kBitFileCannotRead), std::nullopt;
  if (size) *size = int(e->size);
  return out;
}

void CXbitFile::del(unsigned id) {
  const TXbitFileEntry* e = entry(id);
  if (!e || !file_ || lasting()) return;
  markPages(e->page, pagesFor(e->size), false);
  table_.erase(table_.begin() + (e - table_.data()));
  std::erase_if(names_, [id](const TXbitFileName& n) { return n.id == id; });
  dirty_ = true;
  GLbitForceUpdate();
}

void CXbitFile::del(unsigned lo, unsigned hi) {
  if (hi < lo) return;
  // Ids are collected first because del erases from table_, which would upset a loop over it. Both
  // bounds are included.
  std::vector<unsigned> ids;
  for (const TXbitFileEntry& e : table_)
    if (e.id >= lo && e.id <= hi) ids.push_back(e.id);
  for (const unsigned id : ids) del(id);
}

int CXbitFile::err() {
  const int code = code_;
  // Codes from kBitFileTableFull up are cleared by asking, so that writing can go on; lower ones
  // stay. errCode comes through here too, so after such an error its second call gives the text
  // for no error.
  if (code >= kBitFileTableFull) code_ = kBitFileOk;
  return code;
}

const char* CXbitFile::errCode() { return errText(err()); }

const char* CXbitFile::errText(int code) {
  switch (code) {
    case kBitFileOk:
      return "kein Fehler";
    case kBitFileCannotCreate:
      return "Kann Datei nicht erstellen";
    case kBitFileNotBit:
      return "Ist keine gültige BIT-Datei";
    case kBitFileCannotRead:
      return "Kann Datei nicht lesen";
    case kBitFileNotDevelopment:
      return "BIT-Datei ist nicht im Development-Format";
    case kBitFileTableFull:
      return "Maximale Anzahl an BIT-Einträgen erreicht";
    case kBitFilePagesFull:
      return "Maximale Anzahl von Seiten belegt";
    case kBitFileDiskFull:
      return "Festplatte voll";
    default:
      return "unbekannter Fehler";
  }
}

// The name list, sorted by id, as entry 0xFFFFFFFF; the old list stays when the
// new one finds no place.
bool CXbitFile::writeNameList() {
  using namespace xbitfile;
  // An existing list entry is rewritten even with no names left, or deleted names would come back
  // on the next load.
  if (names_.empty() && !entry(kBitNameListId)) return true;
  std::sort(names_.begin(), names_.end(), [](const TXbitFileName& a, const TXbitFileName& b) { return a.id < b.id; });
  std::vector<unsigned char> list(4 + kNameRecordSize * names_.size(), 0);
  putU32(list.data(), uint32_t(names_.size()));
  for (size_t i = 0; i < names_.size(); ++i) {
    putU32(&list[4 + kNameRecordSize * i], names_[i].id);
    std::memcpy(&list[8 + kNameRecordSize * i], names_[i].name, sizeof names_[i].name);
  }
  return place(kBitNameListId, list.data(), list.size(), 0, 1);
}

bool CXbitFile::writeMeta() {
  using namespace xbitfile;
  // Covers the file from offset 6: 16 bytes of header fields, then all slots_ records with zeros
  // in the unused ones. The bitmap follows without a seek.
  std::vector<unsigned char> meta(16 + kRecordSize * slots_, 0);
  putU32(&meta[0], slots_);
  putU32(&meta[4], uint32_t(table_.size()));
  putU32(&meta[8], pageSize_);
  putU32(&meta[12], pages_);
  for (size_t i = 0; i < table_.size(); ++i) putRecord(&meta[16 + kRecordSize * i], table_[i]);
  if (!seekTo(file_, 6) || !writeBytes(file_, meta.data(), meta.size()) ||
      !writeBytes(file_, bitmap_.data(), bitmap_.size()) || std::fflush(file_) != 0)
    return fail(kBitFileDiskFull), false;
  return true;
}

bool CXbitFile::close() {
  if (closed_) return closeResult_;
  closed_ = true;
  bool ok = file_ && !lasting();
  if (file_) {
    if (dirty_ && !lasting()) {
      // The name list goes first since place changes the table and bitmap that writeMeta stores.
      // Each call stands before "&& ok" so that it runs even after a failure.
      ok = writeNameList() && ok;
      ok = writeMeta() && ok;
    }
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
  }
  closeResult_ = ok;
  return ok;
}

// The sizes count only for a new container. close is called even after a failed write, and both
// results matter, as table and bitmap reach the disk only there.
bool GLbitWrite(const char* path, unsigned id, const void* data, unsigned len, const char* name) {
  CXbitFile file(path, 10000, 4096, 100000);
  if (file.err() != kBitFileOk) return false;
  const bool written = len <= unsigned(std::numeric_limits<int>::max()) && file.write(id, data, int(len), name);
  const bool closed = file.close();
  return written && closed;
}

// ---- packer

namespace xbitfile {
namespace {

// The limits follow from six count bits in a token: 66 - 3, 67 - 4 and 64 - 1 all give 63.
constexpr int kMaxRun = 66;
constexpr int kMaxCopy = 67;
constexpr int kMaxLiterals = 64;

// Candidate positions by 4-byte prefix, each chain in ascending position order
// so the farthest candidate in the window is met first, as the window scan
// meets it.
class PrefixChains {
 public:
  PrefixChains(const unsigned char* in, int len) : in_(in), len_(len) {
    // Aims at one bucket or more for each input position, within 16 to 65536: 1000 bytes take 10
    // bits, so 1024 buckets and a shift of 22.
    int bits = 4;
    while (bits < 16 && (1 << bits) < len) ++bits;
    shift_ = 32 - bits;
    head_.assign(size_t(1) << bits, -1);
    tail_.assign(size_t(1) << bits, -1);
    next_.assign(size_t(std::max(len, 0)), -1);
  }

  // Adds every position before `upto` that starts four bytes.
  void insertUpTo(int upto) {
    for (; inserted_ < upto && inserted_ + 4 <= len_; ++inserted_) {
      const unsigned h = hash(inserted_);
      if (tail_[h] < 0)
        head_[h] = inserted_;
      else
        next_[size_t(tail_[h])] = inserted_;
      tail_[h] = inserted_;
    }
    inserted_ = std::max(inserted_, upto);
  }

  // The longest earlier match at `here` (farthest on ties), each candidate
  // limited to its distance, 67 bytes and the input left; 0 when none reaches 4
  // bytes.
  int longest(int here, int window, int& distance) {
    if (here + 4 > len_) return 0;
    const unsigned h = hash(here);
    int c = head_[h];
    while (c >= 0 && c < here - window) c = next_[size_t(c)];
    // Positions that left the window are dropped for good, so here must never go back and window
    // must stay the same between calls. An emptied chain loses its tail too, or insertUpTo would
    // link new positions to a dropped one.
    head_[h] = c;
    if (c < 0) tail_[h] = -1;
    int best = 0;
    const int left = std::min(kMaxCopy, len_ - here);
    for (; c >= 0 && c < here; c = next_[size_t(c)]) {
      // Keeps the source of a copy wholly before here: at distance 6 no match is longer than 6
      // bytes.
      const int limit = std::min(here - c, left);
      if (limit <= best || limit < 4 || std::memcmp(in_ + c, in_ + here, 4) != 0) continue;
      int n = 4;
      while (n < limit && in_[c + n] == in_[here + n]) ++n;
      if (n > best) {
        best = n;
        distance = here - c;
      }
      // Later candidates are nearer, so their limit is no larger and none of them can win.
      if (n == limit) break;
    }
    return best;
  }

 private:
  unsigned hash(int at) const {
    uint32_t v;
    std::memcpy(&v, in_ + at, 4);
    return (v * 2654435761u) >> shift_;
  }

  const unsigned char* in_;
  int len_;
  int shift_ = 28;
  int inserted_ = 0;
  std::vector<int> head_, tail_, next_;
};

}  // namespace
}  // namespace xbitfile

// Returns the bytes written, 0 for empty input, or -1 when out holds less than
// GLcompressBackPackBound asks for; no later write tests the capacity again. "AAAAAB" becomes C2
// 'A' 00 'B', a run of five and one literal.
int GLcompressBackPack(int /*base*/, unsigned char* out, size_t outCapacity, int len, const unsigned char* in,
                       int window, void (*progress)(int)) {
  using namespace xbitfile;
  if (len <= 0) return 0;
  if (outCapacity < GLcompressBackPackBound(size_t(len))) return -1;
  window = std::clamp(window, 0, kBackPackMaxWindow);
  PrefixChains chains(in, len);
  size_t o = 0;
  int pending = 0, pendingAt = 0;
  const auto flush = [&] {
    if (!pending) return;
    out[o++] = static_cast<unsigned char>(pending - 1);
    std::memcpy(out + o, in + pendingAt, size_t(pending));
    o += size_t(pending);
    pending = 0;
  };
  unsigned steps = 0;
  for (int here = 0; here < len;) {
    if (progress && (++steps & 255) == 0) progress(int(int64_t(here) * 100 / len));
    const int runLimit = std::min(len - here, kMaxRun);
    int run = 1;
    while (run < runLimit && in[here + run] == in[here]) ++run;
    int match = 0, distance = 0;
    // A full run of 66 skips the search: its 2-byte token saves 64 bytes, as much as the longest
    // copy, 67 bytes in 3.
    if (run <= kMaxRun - 1 && window > 0) {
      chains.insertUpTo(here);
      match = chains.longest(here, window, distance);
    }
    if (run > 2 || match > 3) {
      flush();
      // Compares the bytes saved, as a run token takes 2 and a copy 3. A run of 5 and a match of 6
      // both save 3, and the tie goes to the copy. Without a match the left side is -3 and the run
      // wins.
      if (match - 3 < run - 2) {
        out[o++] = static_cast<unsigned char>(0xC0 | (run - 3));
        out[o++] = in[here];
        here += run;
      } else {
        out[o++] = static_cast<unsigned char>(0x80 | (match - 4));
        out[o++] = static_cast<unsigned char>(distance);
        out[o++] = static_cast<unsigned char>(distance >> 8);
        here += match;
      }
    } else {
      if (!pending) pendingAt = here;
      ++here;
      if (++pending == kMaxLiterals) flush();
    }
  }
  flush();
  return int(o);
}
