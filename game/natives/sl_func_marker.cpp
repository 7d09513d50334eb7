// Level markers: the record table, its file name from the level's source name, the bounded file reader and
// the writer, and the natives scripts use to keep markers per level.
#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>

#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "game/natives/sl_marker.h"
#include "platform/little_endian.h"
#include "platform/settings_root.h"

namespace {

// Keeps the markers of one level at a time in a single static table that all the natives share.
// Loading goes from the level id to its source name, to a file name, to bytes and then to records;
// saving takes the same path with the table as its source. Scripts load first, then read and
// change records by index, and have to save explicitly, as changes stay in memory until then.
constexpr TXslNativeName kNames[] = {
    {"fA_getnrmarker", SL_nativeArity(&fA_getnrmarker)}, {"fB_loadmarker", SL_nativeArity(&fB_loadmarker)},
    {"fB_savemarker", SL_nativeArity(&fB_savemarker)},   {"fC_getmarker", SL_nativeArity(&fC_getmarker)},
    {"fC_setmarker", SL_nativeArity(&fC_setmarker)},
};
static_assert(SL_nativeNamesFit(kNames));

// Takes the 32 bits over unchanged, so a float written by appendVector comes back exactly.
float readFloat(platform::LeReader& r) { return std::bit_cast<float>(r.u32()); }
r_vector readVector(platform::LeReader& r) {
  // Declarators and braced lists are evaluated from left to right, which fixes the read order x,
  // y, z. Passing the three reads as function arguments would leave it open.
  const float x = readFloat(r), y = readFloat(r);
  return {x, y, readFloat(r)};
}

void appendVector(std::vector<uint8_t>& out, const r_vector& v) {
  for (const float f : {v.x, v.y, v.z}) platform::appendLe32(out, std::bit_cast<uint32_t>(f));
}

// The marker file of the level entry, or empty (logged) when the entry has no usable source name.
std::string fileOfLevel(uint32_t level, const char* native) {
  const char* source = GLbitSeek(level);
  const std::string name = source ? GLmarkerFileName(source) : std::string();
  if (name.empty()) D_safelog("%s: Level #%08x hat keinen Quellnamen\n", native, level);
  return name;
}

}  // namespace

std::string GLmarkerFileName(std::string_view sourceName) {
  const size_t slash = sourceName.find_last_of("\\/");
  std::string_view base = slash == std::string_view::npos ? sourceName : sourceName.substr(slash + 1);
  // For levels/dock.v2.lev the base is dock.v2.lev and the cut at the first dot leaves dock, so
  // the result is dock.mark. A name such as .lev leaves nothing and yields the empty string.
  base = base.substr(0, base.find('.'));
  return base.empty() ? std::string() : std::string(base) + ".mark";
}

std::vector<r_marker> GLmarkerRead(std::span<const uint8_t> bytes, size_t* dropped) {
  std::vector<r_marker> markers;
  platform::LeReader r(bytes);
  // One record takes 12 + 12 + 1 + 1 + 254 = 280 bytes. A file of 700 bytes gives two records and
  // leaves 140 bytes as dropped.
  while (r.remaining() >= kMarkerBytes) {
    r_marker m{};
    m.position = readVector(r);
    m.angles = readVector(r);
    r.skip(1);  // the stored capacity: the record's room is always 254
    m.capacity = kMarkerTextCapacity;
    // Only a stored 255 is changed here; the limit keeps the length inside text.
    m.length = std::min(r.u8(), kMarkerTextCapacity);
    const std::span<const uint8_t> text = r.bytes(kMarkerTextCapacity);
    if (!r.ok()) break;
    // Copies the whole text room, including what lies past length. No terminator is added, so
    // readers have to go by length.
    std::memcpy(m.text, text.data(), text.size());
    markers.push_back(m);
  }
  if (dropped) *dropped = r.remaining();
  return markers;
}

std::vector<uint8_t> GLmarkerWrite(std::span<const r_marker> markers) {
  std::vector<uint8_t> out;
  out.reserve(markers.size() * kMarkerBytes);
  // Goes field by field instead of copying the struct, so the file is little-endian whatever the
  // host's byte order is, and matches what GLmarkerRead expects.
  for (const r_marker& m : markers) {
    appendVector(out, m.position);
    appendVector(out, m.angles);
    out.push_back(m.capacity);
    out.push_back(m.length);
    out.insert(out.end(), m.text, m.text + kMarkerTextCapacity);
  }
  return out;
}

std::vector<r_marker>& GLmarkerTable() {
  static std::vector<r_marker> table;
  return table;
}

void GLmarkerLoadFile(const std::string& path) {
  std::vector<r_marker>& table = GLmarkerTable();
  // Cleared before the file is opened, so a level without a marker file ends up with an empty
  // table and no log line.
  table.clear();
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return;
  const std::streamoff size = in.tellg();
  if (size < 0) return;
  if (uint64_t(size) > kMarkerFileMax)
    D_safelog("Marker: %s ist zu groß, nur die ersten %zu Bytes gelesen\n", path.c_str(), kMarkerFileMax);
  // At the limit of 67108864 bytes this makes 239674 records; the remaining 144 bytes are then
  // logged as a partial record.
  std::vector<uint8_t> bytes(std::min<uint64_t>(uint64_t(size), kMarkerFileMax));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  // The read can deliver less than the size measured before, and the zero bytes behind it must not
  // be taken for records.
  bytes.resize(size_t(in.gcount()));
  size_t dropped = 0;
  table = GLmarkerRead(bytes, &dropped);
  if (dropped) D_safelog("Marker: %s endet mit einem Teilsatz (%zu Bytes)\n", path.c_str(), dropped);
}

bool GLmarkerSaveFile(const std::string& path) {
  const std::vector<uint8_t> bytes = GLmarkerWrite(GLmarkerTable());
  // Through a temporary file renamed over the old one: a failed or interrupted save keeps the old records.
  if (!platform::writeFileAtomically(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()})) {
    D_safelog("Marker: %s kann nicht geschrieben werden\n", path.c_str());
    return false;
  }
  return true;
}

int fA_getnrmarker() { return int(GLmarkerTable().size()); }

void fB_loadmarker(uint32_t level) {
  // Done before the name is looked up: without a source name GLmarkerLoadFile is not reached, and
  // the markers of the previous level would stay.
  GLmarkerTable().clear();
  if (const std::string name = fileOfLevel(level, "fB_loadmarker"); !name.empty()) GLmarkerLoadFile(name);
}

void fB_savemarker(uint32_t level) {
  if (const std::string name = fileOfLevel(level, "fB_savemarker"); !name.empty()) GLmarkerSaveFile(name);
}

void fC_getmarker(int index, r_marker& out) {
  const std::vector<r_marker>& table = GLmarkerTable();
  if (index < 0 || size_t(index) >= table.size()) {
    D_safelog("fC_getmarker: Index %i außerhalb von 0..%zu\n", index, table.size());
    return;
  }
  out = table[size_t(index)];
}

void fC_setmarker(int index, r_marker& record) {
  std::vector<r_marker>& table = GLmarkerTable();
  if (index < 0) {
    D_safelog("fC_setmarker: negativer Index %i\n", index);
    return;
  }
  // With three records, index 1 overwrites the second, while 3 and 10 both append a fourth, so the
  // table has no gaps. The negative test must come first, since -1 as size_t would be huge and
  // append.
  if (size_t(index) < table.size())
    table[size_t(index)] = record;
  else
    table.push_back(record);
}
