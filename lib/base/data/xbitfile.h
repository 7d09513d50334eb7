// BIT development files: CXbitFile edits a development-form container in place
// (entries on pages, a sorted table, a page bitmap and the name list),
// GLbitWrite writes one entry, GLcompressBackPack packs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// One table record (17 bytes in the file).
struct TXbitFileEntry {
  uint32_t id;
  uint32_t page;  // first page (development form) or absolute offset (packed form)
  uint32_t size;  // of the stored entry
  uint32_t stamp;
  uint8_t kind;
};

// One name-list record (260 bytes in the file).
struct TXbitFileName {
  uint32_t id;
  char name[256];
};

enum : int {
  kBitFileOk = 0,
  kBitFileCannotCreate = 1,
  kBitFileNotBit = 2,
  kBitFileCannotRead = 3,
  kBitFileNotDevelopment = 4,
  kBitFileTableFull = 100,
  kBitFilePagesFull = 101,
  kBitFileDiskFull = 102,
};

// The container time stamp of a local time (year, month 1-12, day, hour,
// minute, second).
unsigned GLbitFileStamp(int year, int month, int day, int hour, int minute, int second);
// Fixes the stamp every later write records (tools, tests); nothing goes back
// to local time now.
void GLbitFileSetStamp(std::optional<unsigned> fixed);
// The stamp a write now records.
unsigned GLbitFileStampNow();

class CXbitFile {
 public:
  // Opens a development container, creating it with these sizes when it does
  // not exist.
  CXbitFile(const char* path, int slots, int pageSize, int pages);
  // Closes when that has not been done; a failure then only reaches the log.
  ~CXbitFile();
  CXbitFile(const CXbitFile&) = delete;
  CXbitFile& operator=(const CXbitFile&) = delete;

  // Writes the name list, the counts, the table and the bitmap back and closes
  // the file; false when any of it failed (the file is closed all the same).
  // Later calls return the first answer.
  bool close();

  // Writes an entry (replacing one of the same id); 1 on success, 0 with the
  // error code set.
  int write(unsigned id, const void* data, int len, const char* name);
  int write(unsigned id, const void* data, int len, const char* name, unsigned stamp);
  // The stored entry, or nothing when absent or an error is set.
  std::optional<std::vector<unsigned char>> read(unsigned id, int* size = nullptr);
  // The file positioned at the entry, or null.
  std::FILE* find(unsigned id, int* size, unsigned* stamp);
  std::FILE* find(const TXbitFileEntry* entry, int* size, unsigned* stamp);
  void del(unsigned id);
  void del(unsigned lo, unsigned hi);

  // The current error code or its text; codes of 100 and above are cleared by
  // reading them.
  int err();
  const char* errCode();
  static const char* errText(int code);

  // Inspection for tools and tests.
  int slots() const { return static_cast<int>(slots_); }
  int pageSize() const { return static_cast<int>(pageSize_); }
  int pages() const { return static_cast<int>(pages_); }
  const std::vector<TXbitFileEntry>& entries() const { return table_; }
  const TXbitFileEntry* entry(unsigned id) const;
  const char* name(unsigned id) const;
  bool pageUsed(uint32_t page) const;

 private:
  bool create(const std::string& path, uint32_t slots, uint32_t pageSize, uint32_t pages);
  bool load();
  bool loadNames();
  bool lasting() const { return code_ != kBitFileOk && code_ < kBitFileTableFull; }
  void fail(int code) { code_ = code; }
  uint32_t pagesFor(uint64_t len) const;
  void markPages(uint32_t first, uint32_t count, bool used);
  int64_t alloc(uint64_t len);
  // Puts an entry on pages; restores the table when that fails.
  bool place(unsigned id, const void* data, uint64_t len, unsigned stamp, uint8_t kind);
  void setName(unsigned id, const char* name);
  bool writeNameList();
  bool writeMeta();

  std::FILE* file_ = nullptr;
  std::string path_;
  uint32_t slots_ = 0;
  uint32_t pageSize_ = 0;
  uint32_t pages_ = 0;
  uint64_t dataStart_ = 0;
  std::vector<TXbitFileEntry> table_;  // records in use, sorted by id
  std::vector<uint8_t> bitmap_;
  std::vector<TXbitFileName> names_;
  int code_ = kBitFileOk;
  bool dirty_ = false;
  bool closed_ = false;
  bool closeResult_ = true;
};

// Writes one entry into a development container (created with 10000 slots,
// 4096-byte pages and 100000 pages when missing) and closes it; true when
// opening, writing and closing all succeeded.
bool GLbitWrite(const char* path, unsigned id, const void* data, unsigned len, const char* name);

// Largest output of GLcompressBackPack for len input bytes: len + ceil(len /
// 64).
inline size_t GLcompressBackPackBound(size_t len) { return len + (len + 63) / 64; }

inline constexpr int kBackPackMaxWindow = 65535;

// Packs len bytes of in with the back-reference method into out (outCapacity
// bytes, at least the bound above) and returns the bytes written; -1 when out
// is too small. The window is clamped to 65535; base does not change the
// result; progress (may be null) gets the percentage done every 256 steps.
int GLcompressBackPack(int base, unsigned char* out, size_t outCapacity, int len, const unsigned char* in, int window,
                       void (*progress)(int));
