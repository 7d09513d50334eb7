// BIT container headers: where a container's entry table lies (packed or development form), checked against
// the file's size; the table's records; and the entry ids of a file by path (the installer's "$b" test).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

inline constexpr size_t kBitRecordSize = 17;
// Header bytes of the development form, the longer of the two.
inline constexpr size_t kBitHeadSize = 22;

struct TXbitTable {
  bool packed = false;
  uint32_t count = 0;  // records in use
  uint64_t tableAt = 0;
  uint64_t dataStart = 0;  // packed: 0, the offsets are the file's own
  uint64_t pageSize = 1;   // packed: 1
};

struct TXbitRecord {
  uint32_t id;
  uint64_t offset;  // in the file
  uint32_t size;
  uint32_t stamp;
};

// The table of a container from its first headLength bytes and its size; nothing when the header is short
// or the table does not fit the file.
std::optional<TXbitTable> GLbitTableOf(const unsigned char* head, size_t headLength, uint64_t fileSize);

// Reads size bytes at offset, retrying short reads; false when the file ends first.
bool GLbitReadAt(int fd, uint64_t offset, void* buffer, size_t size);
uint64_t GLbitFileSize(int fd);

// The records of an open container in table order; nothing when its header, table or a record's data does
// not fit the file.
std::optional<std::vector<TXbitRecord>> GLbitReadTable(int fd);

enum class TXbitIdsStatus { ok, cannotOpen, damaged };
struct TXbitFileIds {
  TXbitIdsStatus status = TXbitIdsStatus::ok;
  std::vector<uint32_t> ids;  // table order
};
// The entry ids of the container at path (a real path).
TXbitFileIds GLbitFileIds(const char* path);
