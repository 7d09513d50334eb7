// Tools: release-form and development-form BIT container writers.
#include "tools/lib/bit/bit_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "data/xbitfile.h"
#include "platform/little_endian.h"

namespace tools {
namespace {

// Builds BIT containers from entries in memory, as release-form or development-form bytes, or as a
// development-form file written by CXbitFile. The two in-memory writers first pass their entries
// through withNameList, so records and data follow ascending id with the name list last. They then
// emit header, record table and data in that order, because the places in the records are worked
// out before any data is written. writeDevBitFile shares none of this: it only sizes the container
// and hands each entry to the engine's editor.
constexpr uint32_t kNameListId = 0xFFFFFFFFu;

// Writes exactly 17 bytes, which the table sizes in both writers count on. The place is a byte
// offset in the release form but a page number in the development form.
void putRecord(Bytes& out, uint32_t id, uint32_t where, uint32_t size, uint32_t stamp, uint8_t kind) {
  platform::appendLe32(out, id);
  platform::appendLe32(out, where);
  platform::appendLe32(out, size);
  platform::appendLe32(out, stamp);
  out.push_back(kind);
}

// Sorted entries plus the name list entry (stamp 0, kind byte 1) when any entry has a name.
std::vector<BitEntry> withNameList(std::vector<BitEntry> entries) {
  std::sort(entries.begin(), entries.end(), [](const BitEntry& a, const BitEntry& b) { return a.id < b.id; });
  Bytes names;
  uint32_t count = 0;
  for (const BitEntry& e : entries) {
    if (e.name.empty()) continue;
    ++count;
    platform::appendLe32(names, e.id);
    // The zero-filled buffer gives each name a fixed 256 bytes; at most 255 are copied, so a
    // terminator remains and longer names are cut.
    char name[256] = {};
    std::memcpy(name, e.name.data(), std::min<size_t>(e.name.size(), sizeof name - 1));
    names.insert(names.end(), name, name + sizeof name);
  }
  if (count) {
    BitEntry list;
    list.id = kNameListId;
    platform::appendLe32(list.stored, count);
    list.stored.insert(list.stored.end(), names.begin(), names.end());
    // Appending after the sort keeps the order, since no id is higher than the list's.
    entries.push_back(std::move(list));
  }
  return entries;
}

// The name list has no entry header: its second byte belongs to the count, so its kind is fixed
// here. Entries too short to hold a kind byte get 0.
uint8_t kindOf(const BitEntry& e) { return e.id == kNameListId ? 1 : (e.stored.size() > 1 ? e.stored[1] : 0); }

}  // namespace

// Packs the fields into bits, so each must be in range or it spills into its neighbour. Seconds
// are halved and an odd one is lost: 2000-03-05 12:34:56 gives 0x2845645C.
uint32_t bitStamp(int year, int month, int day, int hour, int minute, int second) {
  return uint32_t(year - 1980) << 25 | uint32_t(month - 1) << 21 | uint32_t(day) << 16 | uint32_t(hour) << 11 |
         uint32_t(minute) << 5 | uint32_t(second / 2);
}

Bytes writeReleaseBit(std::vector<BitEntry> entries) {
  entries = withNameList(std::move(entries));
  Bytes out = {'B', 'I', 'T', 'P', 2, 1};
  platform::appendLe32(out, static_cast<uint32_t>(entries.size()));
  // Data starts behind the 10-byte header and the table: with two entries the first lies at 44,
  // and if it holds 20 bytes the second lies at 64.
  uint32_t at = static_cast<uint32_t>(10 + 17 * entries.size());
  for (const BitEntry& e : entries) {
    putRecord(out, e.id, at, static_cast<uint32_t>(e.stored.size()), e.stamp, kindOf(e));
    at += static_cast<uint32_t>(e.stored.size());
  }
  for (const BitEntry& e : entries) out.insert(out.end(), e.stored.begin(), e.stored.end());
  return out;
}

Bytes writeDevBitFixture(std::vector<BitEntry> entries, const DevLayout& layout) {
  entries = withNameList(std::move(entries));
  const uint32_t page = std::max<uint32_t>(layout.pageSize, 1);
  std::vector<uint32_t> first;
  uint32_t used = 0;
  for (const BitEntry& e : entries) {
    first.push_back(used);
    // Rounds up to whole pages: 65 bytes take two pages of 64. An empty entry takes none.
    used += static_cast<uint32_t>((e.stored.size() + page - 1) / page);
  }
  const uint32_t pages = std::max(layout.pages, used);
  const uint32_t slots = std::max<uint32_t>(layout.slots, static_cast<uint32_t>(entries.size()));
  Bytes out = {'B', 'I', 'T', 'P', 2, 0};
  platform::appendLe32(out, slots);
  platform::appendLe32(out, static_cast<uint32_t>(entries.size()));
  platform::appendLe32(out, page);
  platform::appendLe32(out, pages);
  for (size_t i = 0; i < entries.size(); ++i) {
    const BitEntry& e = entries[i];
    putRecord(out, e.id, first[i], static_cast<uint32_t>(e.stored.size()), e.stamp, kindOf(e));
  }
  // Unused slots become zero records, so the bitmap begins after all the slots, not after the last
  // entry.
  out.resize(out.size() + 17 * size_t(slots - entries.size()), 0);
  Bytes bitmap((pages + 7) / 8, 0);
  // One bit per page, lowest bit first: page 10 is bit 2 of byte 1.
  for (uint32_t p = 0; p < used; ++p) bitmap[p >> 3] |= static_cast<uint8_t>(1 << (p & 7));
  out.insert(out.end(), bitmap.begin(), bitmap.end());
  const size_t dataStart = out.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = dataStart + size_t(first[i]) * page;
    // Pads the previous entry up to its page boundary; nothing pads the last one.
    if (out.size() < at) out.resize(at, 0);
    out.insert(out.end(), entries[i].stored.begin(), entries[i].stored.end());
  }
  return out;
}

std::string writeDevBitFile(const std::string& path, const std::vector<BitEntry>& entries, const DevLayout& layout) {
  const uint32_t page = std::max<uint32_t>(layout.pageSize, 1);
  uint64_t pages = layout.pages;
  if (!pages) {
    // Sizes the name list as a 4-byte count plus 260 bytes (id and name) per named entry. It adds
    // at least one page even when no entry has a name.
    uint64_t names = 4;
    for (const BitEntry& e : entries) {
      pages += (e.stored.size() + page - 1) / page;
      if (!e.name.empty()) names += 260;
    }
    pages += (names + page - 1) / page;
  }
  // One slot more than the entries leaves room for the name list.
  const uint64_t slots = std::max<uint64_t>(layout.slots, entries.size() + 1);
  // Checked before the sizes are narrowed to int for the editor.
  if (pages > 0x7FFFFFFF || slots > 0x7FFFFFFF) return "container too large";
  std::remove(path.c_str());
  CXbitFile file(path.c_str(), int(slots), int(page), int(pages));
  if (file.err()) return CXbitFile::errText(file.err());
  for (const BitEntry& e : entries)
    if (!file.write(e.id, e.stored.data(), int(e.stored.size()), e.name.empty() ? nullptr : e.name.c_str(), e.stamp))
      return file.errCode();
  // Closing can fail too, so success is reported only after it.
  if (!file.close()) return file.errCode();
  return {};
}

bool writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

}  // namespace tools
