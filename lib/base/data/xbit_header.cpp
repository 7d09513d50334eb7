// BIT container headers: the table layout of both forms, bounded table reads, the ids of a file.
#include "data/xbit_header.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/xbit_internal.h"

using bitx::u32At;

// Finds a container's entry table and turns it into records, checking each step against the file's
// size. GLbitFileIds opens a path and calls GLbitReadTable, which reads the head, has GLbitTableOf
// locate the table and then loads it whole. Bit 0 of head byte 5 selects the packed form; the
// other form needs the longer head and may reserve more record slots than it uses.
std::optional<TXbitTable> GLbitTableOf(const unsigned char* head, size_t headLength, uint64_t fileSize) {
  if (headLength < 10 || fileSize < 10) return std::nullopt;
  TXbitTable t;
  t.packed = head[5] & 1;
  if (t.packed) {
    t.count = u32At(head + 6);
    t.tableAt = 10;
    if (t.tableAt + kBitRecordSize * uint64_t(t.count) > fileSize) return std::nullopt;
    return t;
  }
  if (headLength < kBitHeadSize || fileSize < kBitHeadSize) return std::nullopt;
  const uint64_t slots = u32At(head + 6), pages = u32At(head + 18);
  t.count = u32At(head + 10);
  t.pageSize = u32At(head + 14);
  t.tableAt = kBitHeadSize;
  // Data follows all reserved slots and a map of one bit per page, rounded up to bytes: 100 slots
  // and 20 pages give 22 + 1700 + 3 = 1725.
  t.dataStart = kBitHeadSize + kBitRecordSize * slots + (pages + 7) / 8;
  if (t.count > slots || t.dataStart > fileSize) return std::nullopt;
  return t;
}

bool GLbitReadAt(int fd, uint64_t offset, void* buffer, size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (size) {
    const ssize_t n = ::pread(fd, out, size, static_cast<off_t>(offset));
    if (n <= 0) return false;
    out += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

uint64_t GLbitFileSize(int fd) {
  // A failed fstat gives size 0, which GLbitTableOf then refuses as too short.
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

std::optional<std::vector<TXbitRecord>> GLbitReadTable(int fd) {
  const uint64_t size = GLbitFileSize(fd);
  unsigned char head[kBitHeadSize];
  const size_t headLength = size < kBitHeadSize ? size_t(size) : kBitHeadSize;
  if (!GLbitReadAt(fd, 0, head, headLength)) return std::nullopt;
  const auto table = GLbitTableOf(head, headLength, size);
  if (!table) return std::nullopt;
  // Allocated only once the table is known to fit the file, so a damaged count cannot demand more
  // memory than the file's own size.
  std::vector<unsigned char> bytes(kBitRecordSize * table->count);
  if (!GLbitReadAt(fd, table->tableAt, bytes.data(), bytes.size())) return std::nullopt;
  std::vector<TXbitRecord> records;
  records.reserve(table->count);
  for (uint32_t i = 0; i < table->count; ++i) {
    const unsigned char* r = bytes.data() + kBitRecordSize * i;
    // One formula serves both forms: with dataStart 0 and pageSize 1 the stored number is already
    // the file offset.
    const TXbitRecord record{u32At(r), table->dataStart + u32At(r + 4) * table->pageSize, u32At(r + 8), u32At(r + 12)};
    if (record.offset + record.size > size) return std::nullopt;
    records.push_back(record);
  }
  return records;
}

TXbitFileIds GLbitFileIds(const char* path) {
  TXbitFileIds result;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.status = TXbitIdsStatus::cannotOpen;
    return result;
  }
  const auto records = GLbitReadTable(fd);
  ::close(fd);
  if (!records) {
    result.status = TXbitIdsStatus::damaged;
    return result;
  }
  for (const TXbitRecord& r : *records) result.ids.push_back(r.id);
  return result;
}
