// BIT containers: the open-file table, the merged entry list, name lists and the developer traces
// "master.log" and "bitused.txt".
#include "data/xbit.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "data/xbit_header.h"
#include "data/xbit_internal.h"
#include "debug/lib/libmain.h"
#include "platform/files.h"

namespace xbit {
namespace {

using bitx::u32At;

// Merges the tables of all open BIT files into one list with a single record per id, and answers
// lookups by id, index or name from it. Opening or removing a file only raises flags through
// markChanged; the merge is put off until the list is next needed, and names are read later still,
// file by file. Merged entries refer to their file by its index in files, so the two must change
// together. Reads reported through noteRead and trackId feed the traces.
constexpr size_t kNameRecordSize = 260;
// A name record is a 4-byte id and 256 name bytes, 260 together. A name that fills all 256 has no
// closing zero, hence strnlen in loadNames.
constexpr size_t kNameLength = 256;

struct NameRecord {
  uint32_t id;
  std::string name;
};

// The descriptor is not closed by a destructor, so records can move within the vector;
// GLbitFileRemove and GLbitExit close it by hand.
struct OpenFile {
  int fd = -1;
  std::string path;   // real path, to open and show
  std::string lower;  // full path in lower case, to compare
  bool priority = false;
  bool damaged = false;
  uint64_t nameOffset = 0;  // 0 = no name list
  bool namesLoaded = false;
  std::vector<NameRecord> names;
};

std::vector<OpenFile> files;
std::vector<bitx::MergedEntry> entries;
// Concerns the search by name, which needs the names of all files. GLbitSeek by id loads a single
// file's names and leaves this flag alone.
bool mustUpdateNamelist = false;
bool masterWarning = false;
bool tracking = false;
bool trackerAtExit = false;
std::set<uint32_t> trackedIds;

std::string lowerCase(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void exitTracker() { GLbitDumpTracker(); }

// Tracking is switched on by a readable bitused.txt in the working directory, looked for at each
// rebuild until found.
void checkTracker() {
  if (tracking) return;
  if (std::FILE* f = std::fopen("bitused.txt", "r")) {
    std::fclose(f);
    tracking = true;
    // Outlives GLbitExit, as the exit handler stays registered and must not be added twice.
    if (!trackerAtExit) {
      trackerAtExit = true;
      std::atexit(exitTracker);
    }
  }
}

struct Candidate {
  uint32_t id;
  int file;
  uint64_t offset;
  uint32_t size;
  uint32_t stamp;
};

// Checks a file's header and table against its size and collects its records; false when damaged.
bool readTable(int index, OpenFile& f, std::vector<Candidate>& out) {
  const auto records = GLbitReadTable(f.fd);
  if (!records) return false;
  for (const TXbitRecord& r : *records) {
    // The name list is kept out of the entries, so no lookup finds it. The caller has zeroed
    // nameOffset, which stays 0 if there is no such record.
    if (r.id == kBitNameListId)
      f.nameOffset = r.offset;
    else
      out.push_back({r.id, index, r.offset, r.size, r.stamp});
  }
  return true;
}

void buildEntryList() {
  checkTracker();
  bitx::listDue = false;
  entries.clear();
  masterWarning = std::any_of(files.begin(), files.end(), [](const OpenFile& f) { return f.priority; });
  std::vector<Candidate> all;
  for (size_t i = 0; i < files.size(); ++i) {
    OpenFile& f = files[i];
    f.nameOffset = 0;
    std::vector<Candidate> mine;
    f.damaged = !readTable(static_cast<int>(i), f, mine);
    if (f.damaged) {
      f.nameOffset = 0;
      D_safelog("BIT file %s damaged, skipped\n", f.path.c_str());
      // The file keeps its place in files, so the indices of the others still hold; it just adds
      // no entries.
      continue;
    }
    all.insert(all.end(), mine.begin(), mine.end());
  }
  // Files in open order: a record stays unless it is not from a priority file and a later one is newer.
  std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) { return a.id < b.id; });
  // Equal ids come in open order thanks to the stable sort. Without priority files, stamps 5, 9, 9
  // from files 0, 1, 2 leave file 1's record: 9 beats 5, but an equal stamp does not replace. Once
  // kept, a priority record stays whatever follows. The result has rising, unique ids, as the
  // binary search in lookup needs.
  for (const Candidate& c : all) {
    if (!entries.empty() && entries.back().id == c.id) {
      bitx::MergedEntry& kept = entries.back();
      if (files[kept.file].priority || kept.stamp >= c.stamp) continue;
      kept = {c.id, c.file, c.offset, c.size, c.stamp};
      continue;
    }
    entries.push_back({c.id, c.file, c.offset, c.size, c.stamp});
  }
}

void loadNames(OpenFile& f) {
  if (f.namesLoaded || !f.nameOffset || f.damaged) return;
  unsigned char countBytes[4];
  if (!GLbitReadAt(f.fd, f.nameOffset, countBytes, 4)) D_crash("File %s damaged", f.path.c_str());
  const uint64_t count = u32At(countBytes);
  // Checked before the buffer is allocated, so a damaged count cannot ask for a huge one. Three
  // names at offset 1000 need 1000 + 4 + 780 = 1784 bytes. Unlike a damaged table, which only
  // skips the file, a damaged name list is fatal.
  if (f.nameOffset + 4 + count * kNameRecordSize > GLbitFileSize(f.fd)) D_crash("File %s damaged", f.path.c_str());
  std::vector<unsigned char> raw(count * kNameRecordSize);
  if (!GLbitReadAt(f.fd, f.nameOffset + 4, raw.data(), raw.size())) D_crash("File %s damaged", f.path.c_str());
  f.names.clear();
  f.names.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    const unsigned char* r = raw.data() + i * kNameRecordSize;
    const char* name = reinterpret_cast<const char*>(r + 4);
    f.names.push_back({u32At(r), std::string(name, strnlen(name, kNameLength))});
  }
  f.namesLoaded = true;
}

void loadAllNames() {
  // Must come first: rebuilding sets nameOffset and damaged, on which loadNames relies.
  bitx::ensureList();
  if (!mustUpdateNamelist) return;
  mustUpdateNamelist = false;
  for (OpenFile& f : files) loadNames(f);
}

bool endsWithNoCase(std::string_view text, std::string_view tail) {
  if (tail.size() > text.size()) return false;
  return lowerCase(std::string(text.substr(text.size() - tail.size()))) == lowerCase(std::string(tail));
}

// Case is ignored throughout. Mode 0 wants the whole name, mode 1 lets the stored name be longer
// (a/hero for HERO), and mode 2 lets the searched one be longer (hero for a/HERO).
bool nameMatches(std::string_view stored, std::string_view name, int mode) {
  switch (mode) {
    case 0:
      return stored.size() == name.size() && endsWithNoCase(stored, name);
    case 1:
      return endsWithNoCase(stored, name);
    case 2:
      return endsWithNoCase(name, stored);
    default:
      return false;
  }
}

void markChanged() {
  bitx::listDue = mustUpdateNamelist = true;
  for (OpenFile& f : files) f.namesLoaded = false;
}

}  // namespace
}  // namespace xbit

namespace bitx {

bool listDue = false;

void rebuildList() {
  using namespace xbit;
  buildEntryList();
}

// The pointer leads into entries and is good only until the next rebuild.
const MergedEntry* lookup(uint32_t id) {
  using namespace xbit;
  ensureList();
  const auto it =
      std::lower_bound(entries.begin(), entries.end(), id, [](const MergedEntry& e, uint32_t v) { return e.id < v; });
  return it != entries.end() && it->id == id ? &*it : nullptr;
}

// Reads at most limit bytes: an entry of 1000 with a limit of 16 gives its first 16, enough to
// look at its start.
bool readStored(const MergedEntry& e, std::vector<unsigned char>& out, size_t limit) {
  using namespace xbit;
  out.resize(std::min<size_t>(e.size, limit));
  return GLbitReadAt(files[e.file].fd, e.offset, out.data(), out.size());
}

void noteRead(const MergedEntry& e) {
  using namespace xbit;
  // With a priority file open, logs each read that was served by another file. The log is opened
  // and closed for every line, so earlier lines are already written if the program stops.
  if (masterWarning && !files[e.file].priority) {
    const char* name = GLbitSeek(e.id);
    if (std::FILE* log = std::fopen("master.log", "a")) {
      std::fprintf(log, "+%08x ; %s\n", e.id, name ? name : "");
      std::fclose(log);
    }
  }
  trackId(e.id);
}

void trackId(uint32_t id) {
  using namespace xbit;
  if (tracking) trackedIds.insert(id);
}

}  // namespace bitx

void GLbitFilePath(const char* pattern) {
  using namespace xbit;
  if (!pattern) return;
  const bool priority = pattern[0] == '!';
  // The leading '!' marks priority and is not part of the pattern. A file that is already open is
  // passed over, so naming it again with '!' does not raise its priority.
  for (const platform::FoundFile& found : platform::findFiles(pattern + (priority ? 1 : 0))) {
    std::error_code ec;
    const std::string full = std::filesystem::absolute(found.path, ec).lexically_normal().string();
    const std::string lower = lowerCase(full);
    if (std::any_of(files.begin(), files.end(), [&](const OpenFile& f) { return f.lower == lower; })) continue;
    if (files.size() >= static_cast<size_t>(kBitFileMax)) {
      D_safelog("GLbitFilePath: more than %i BIT files, %s refused\n", kBitFileMax, full.c_str());
      continue;
    }
    const int fd = ::open(found.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    unsigned char magic[5];
    // Files that do not start with BITP and a byte 2 are passed over without a message.
    if (!GLbitReadAt(fd, 0, magic, 5) || std::memcmp(magic, "BITP", 4) != 0 || magic[4] != 2) {
      ::close(fd);
      continue;
    }
    OpenFile f;
    f.fd = fd;
    f.path = full;
    f.lower = lower;
    f.priority = priority;
    files.push_back(std::move(f));
    markChanged();
  }
}

const char* GLbitFileEnum(int i) {
  using namespace xbit;
  return i >= 0 && i < static_cast<int>(files.size()) ? files[i].path.c_str() : nullptr;
}

void GLbitFileRemove(int i) {
  using namespace xbit;
  if (i < 0 || i >= static_cast<int>(files.size())) return;
  ::close(files[i].fd);
  // Later files move down one index while entries still hold the old ones, so the rebuild asked
  // for by markChanged must come before entries are used again.
  files.erase(files.begin() + i);
  markChanged();
}

void GLbitForceUpdate() {
  using namespace xbit;
  markChanged();
}

bool GLbitExist(unsigned id, unsigned sub) {
  bitx::ensureList();
  // Bits 8..15 are ignored: 0x80000001 and 0x80004501 both exist without a lookup. Other ids are
  // put to the generators first, then to the files, which know only sub 0.
  if ((id & 0xFFFF00FFu) == 0x80000001u) return true;
  TXbitPar par{kBitModeExist, id, sub, nullptr, {0}, {0}};
  if (bitx::askGenerators(par)) return true;
  return sub == 0 && bitx::lookup(id);
}

bool GLbitEnum(int i, unsigned& id) {
  using namespace xbit;
  bitx::ensureList();
  if (i < 0 || i >= static_cast<int>(entries.size())) return false;
  id = entries[i].id;
  return true;
}

// The descriptor still belongs to the file table and must not be closed by the caller. Its
// position is shared, so another find in the same file moves it.
int GLbitFind(unsigned id, unsigned* size) {
  using namespace xbit;
  const bitx::MergedEntry* e = bitx::lookup(id);
  if (!e) return -1;
  const int fd = files[e->file].fd;
  ::lseek(fd, static_cast<off_t>(e->offset), SEEK_SET);
  if (size) *size = e->size;
  return fd;
}

bool GLbitSeek(const char* name, int mode, unsigned& id) {
  using namespace xbit;
  if (!name) return false;
  loadAllNames();
  bool found = false;
  for (const OpenFile& f : files) {
    // A damaged file may still hold names loaded before the damage was noticed. Among matches in
    // the others the lowest id wins; id is left alone when nothing matches.
    if (f.damaged) continue;
    for (const NameRecord& r : f.names)
      if (nameMatches(r.name, name, mode) && (!found || r.id < id)) {
        id = r.id;
        found = true;
      }
  }
  return found;
}

const char* GLbitSeek(unsigned id) {
  using namespace xbit;
  const bitx::MergedEntry* e = bitx::lookup(id);
  if (!e) return nullptr;
  OpenFile& f = files[e->file];
  // Only the file that supplies the entry is searched. The returned text lives in its name list
  // and goes when that is reloaded or the file removed.
  loadNames(f);
  for (const NameRecord& r : f.names)
    if (r.id == id) return r.name.c_str();
  return nullptr;
}

bool GLbitChanged() { return false; }
void GLbitFileLock(int) {}
void GLbitFileUnlock(int) {}
void GLbitLockInit() {}
void GLbitLockStart(void (*)(int)) {}
void GLbitLockEnd() {}
// The one call of this group with an effect: it brings the entry list up to date.
void GLbitLockAdd(unsigned, unsigned, unsigned, unsigned) { bitx::ensureList(); }

void GLbitDumpTracker() {
  using namespace xbit;
  if (!tracking) return;
  // Overwrites the very file that switched tracking on, so it is there again for the next run. Ids
  // come out once each, in rising order, from the set.
  std::FILE* f = std::fopen("bitused.txt", "w");
  if (!f) return;
  std::fprintf(f, "- 00000000-ffffffff\n");
  for (const uint32_t id : trackedIds) std::fprintf(f, "+ %08x\n", id);
  std::fclose(f);
}

bool GLbitEntryInfo(int i, TXbitEntryInfo& out) {
  using namespace xbit;
  bitx::ensureList();
  if (i < 0 || i >= static_cast<int>(entries.size())) return false;
  const bitx::MergedEntry& e = entries[i];
  out = {e.id, e.file, e.offset, e.size, e.stamp};
  return true;
}

bool GLbitFilePriority(int i) {
  using namespace xbit;
  return i >= 0 && i < static_cast<int>(files.size()) && files[i].priority;
}

bool GLbitFileDamaged(int i) {
  using namespace xbit;
  // The damaged mark is set only by a rebuild, so a file just opened has to be read before the
  // answer means anything.
  bitx::ensureList();
  return i >= 0 && i < static_cast<int>(files.size()) && files[i].damaged;
}

void GLbitExit() {
  using namespace xbit;
  for (OpenFile& f : files) ::close(f.fd);
  files.clear();
  entries.clear();
  // No rebuild is due, as an empty list already fits an empty file table.
  bitx::listDue = mustUpdateNamelist = masterWarning = false;
  tracking = false;
  trackedIds.clear();
  bitx::resetAccess();
}
