// Natives: config records, written and read item by item through one 4096-byte buffer.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/xregistry.h"
#include "debug/lib/libmain.h"
#include "natives/xsl_natives.h"
#include "script/xsl_config_records.h"

namespace xsl_nat_config {
namespace {
// Packs script values one after another into a single buffer and stores it as one registry value,
// or reads such a value back. Items carry no type or name, so a script must load them in the order
// and kinds it saved them. Saving and loading share the buffer and position, so one record has to
// be finished before the next begins. A record tied to a save image waits in gPending until
// GLslConfigRecordsCommit learns whether the image was stored.
constexpr TXslNativeName kNames[] = {
    {"fA_configsavebegin", SL_nativeArity(&fA_configsavebegin)},
    {"fB_configsavefixed", SL_nativeArity(&fB_configsavefixed)},
    {"fB_configsaveflag", SL_nativeArity(&fB_configsaveflag)},
    {"fB_configsavefloat", SL_nativeArity(&fB_configsavefloat)},
    {"fB_configsavestring", SL_nativeArity(&fB_configsavestring)},
    {"fB_configsaveend", SL_nativeArity(&fB_configsaveend)},
    {"fB_configsaveendafterimage", SL_nativeArity(&fB_configsaveendafterimage)},
    {"fB_configloadbegin", SL_nativeArity(&fB_configloadbegin)},
    {"fB_configloadfixed", SL_nativeArity(&fB_configloadfixed)},
    {"fB_configloadflag", SL_nativeArity(&fB_configloadflag)},
    {"fB_configloadfloat", SL_nativeArity(&fB_configloadfloat)},
    {"fB_configloadstring", SL_nativeArity(&fB_configloadstring)},
    {"fB_configdelete", SL_nativeArity(&fB_configdelete)},
    {"fC_configenum", SL_nativeArity(&fC_configenum)},
};
static_assert(SL_nativeNamesFit(kNames));

constexpr const char* kKey = "Config";
constexpr unsigned kBinary = 3;

struct Records {
  unsigned char buffer[kSlConfigSize];
  size_t pos = 0;
  size_t length = 0;  // bytes read (reading)
  bool overflow = false;
};
Records gRec;

// A record that belongs to a save image: written once the image is stored, so the two never disagree.
struct PendingRecord {
  bool set = false;
  std::string name;
  std::vector<unsigned char> bytes;
};
PendingRecord gPending;

int put(const void* bytes, size_t n) {
  // The overflow flag sticks: after one refused item even a smaller one is refused, so a record
  // never has a gap, and the end functions see the flag and store nothing.
  if (gRec.overflow || n > kSlConfigSize - gRec.pos) {
    gRec.overflow = true;
    return 0;
  }
  std::memcpy(gRec.buffer + gRec.pos, bytes, n);
  gRec.pos += n;
  return 1;
}

// Copies 4 bytes out, or zeroes them past the end of the data.
int take(void* out) {
  // A tail of one to three bytes counts as the end. A 10-byte record gives two values; the third
  // reads as 0 and returns 0, and so do later ones.
  if (gRec.length - gRec.pos < 4) {
    std::memset(out, 0, 4);
    gRec.pos = gRec.length;
    return 0;
  }
  std::memcpy(out, gRec.buffer + gRec.pos, 4);
  gRec.pos += 4;
  return 1;
}
}  // namespace
}  // namespace xsl_nat_config

void fA_configsavebegin() {
  using namespace xsl_nat_config;
  gRec.pos = 0;
  gRec.overflow = false;
}
int fB_configsavefixed(int value) {
  using namespace xsl_nat_config;
  return put(&value, 4);
}
int fB_configsaveflag(int value) {
  using namespace xsl_nat_config;
  return put(&value, 4);
}
int fB_configsavefloat(float value) {
  using namespace xsl_nat_config;
  return put(&value, 4);
}
int fB_configsavestring(TXslString& s) {
  using namespace xsl_nat_config;
  // One length byte and up to 255 characters, without a terminator: "abc" takes four bytes. Going
  // through a single put keeps length and text together, so either both fit or neither is stored.
  unsigned char item[256];
  item[0] = s.length;
  std::memcpy(item + 1, s.text(), s.length);
  return put(item, size_t(s.length) + 1);
}

int fB_configsaveend(TXslString& name) {
  using namespace xsl_nat_config;
  if (gRec.overflow) {
    D_safelog("Config %s: mehr als %zu Bytes, nicht gespeichert", TXslCText(name).text, kSlConfigSize);
    return 0;
  }
  return SL_flag(GLregistryWrite(kKey, TXslCText(name), gRec.buffer, unsigned(gRec.pos), kBinary));
}

int fB_configsaveendafterimage(TXslString& name) {
  using namespace xsl_nat_config;
  if (gRec.overflow) {
    D_safelog("Config %s: mehr als %zu Bytes, nicht gespeichert", TXslCText(name).text, kSlConfigSize);
    gPending.set = false;
    return 0;
  }
  gPending.set = true;
  gPending.name = TXslCText(name).text;
  // The bytes are copied because the shared buffer may be refilled before the commit. There is one
  // pending record; a second call replaces the first.
  gPending.bytes.assign(gRec.buffer, gRec.buffer + gRec.pos);
  return 1;
}

bool GLslConfigRecordsCommit(bool imageStored) {
  using namespace xsl_nat_config;
  if (!gPending.set) return true;
  // Cleared before the outcome is known, so a record is tried once and a failed one is not written
  // with a later image.
  gPending.set = false;
  if (!imageStored) {
    D_safelog("Config %s: Spielstand nicht gespeichert, der alte bleibt\n", gPending.name.c_str());
    return false;
  }
  return GLregistryWrite(kKey, gPending.name.c_str(), gPending.bytes.data(), unsigned(gPending.bytes.size()), kBinary);
}

int fB_configloadbegin(TXslString& name) {
  using namespace xsl_nat_config;
  unsigned char data[kSlConfigSize];
  unsigned size = sizeof data, type = 0;
  // Emptied before the read, so that after a failure the load functions return zeros and empty
  // strings instead of an earlier record's data.
  gRec.pos = 0;
  gRec.length = 0;
  if (!GLregistryRead(kKey, TXslCText(name), data, &size, &type)) return 0;
  GLslConfigRecordsSetData(data, size);
  return 1;
}

void GLslConfigRecordsSetData(const void* data, size_t size) {
  using namespace xsl_nat_config;
  // Data beyond the buffer size is cut off.
  gRec.length = std::min(size, kSlConfigSize);
  std::memcpy(gRec.buffer, data, gRec.length);
  gRec.pos = 0;
}

int fB_configloadfixed(int& out) {
  using namespace xsl_nat_config;
  return take(&out);
}
int fB_configloadflag(int& out) {
  using namespace xsl_nat_config;
  return take(&out);
}
int fB_configloadfloat(float& out) {
  using namespace xsl_nat_config;
  return take(&out);
}

int fB_configloadstring(TXslString& s) {
  using namespace xsl_nat_config;
  s.length = 0;
  if (gRec.pos >= gRec.length) return 0;
  const size_t stored = gRec.buffer[gRec.pos];
  // The bytes really left after the length byte; the check above keeps the subtraction from
  // wrapping.
  const size_t available = std::min(stored, gRec.length - gRec.pos - 1);
  const size_t n = std::min<size_t>(available, s.capacity);
  std::memcpy(s.text(), gRec.buffer + gRec.pos + 1, n);
  s.length = uint8_t(n);
  // Advances by the stored text, not by what fitted into s, so the next item stays aligned. With
  // 20 characters stored and capacity 8, s gets 8, the position moves 21 and the result is 1. The
  // result is 0 only when the record itself ends early.
  gRec.pos += 1 + available;
  return available == stored ? 1 : 0;
}

int fB_configdelete(TXslString& name) {
  using namespace xsl_nat_config;
  return SL_flag(GLregistryDelete(kKey, TXslCText(name)));
}

int fC_configenum(int index, TXslString& out) {
  using namespace xsl_nat_config;
  return SL_textback(out, GLregistryEnum(kKey, index));
}
