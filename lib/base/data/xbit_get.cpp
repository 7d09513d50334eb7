// BIT entries: GLbitGet and its helpers, the generator table, missing-entry substitutes and the conversion
// of texels to the display format (palettised remap, true-colour widening).
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "core/xmem.h"
#include "core/xprofile_sink.h"
#include "data/xbit.h"
#include "data/xbit_internal.h"
#include "debug/lib/libmain.h"

// Serves entries by id: GLbitGet looks in the memory cache first, then asks the registered
// generators in ascending priority, and reads a container last. Stored bytes go through
// GLbitMakeEntry, which checks their sizes, unpacks them and converts texels to the current
// display format before the entry is handed out. The format and its tables are shared state, so a
// change of format flushes the cache. firstFunc records which generator is running, so a generator
// may call GLbitGet for the very entry it was asked for: only later generators and the containers
// are then consulted.
bool GLbitNoError = false;

namespace xbit_get {
namespace {

constexpr unsigned kHeaderSize = sizeof(TXbitEntryHdr);
// Stored layout: method, kind, class and colour index in one byte each, the unpacked size in four,
// and in two the length of a prefix that is stored unpacked.
constexpr size_t kStoredHeader = 10;
constexpr size_t kImageHeader = 24;
constexpr size_t kColourTableBytes = 768;
// No packing code yields more than 65 bytes per input byte, so larger sizes are damage.
constexpr uint64_t kMaxExpansion = 65;

struct Generator {
  int priority;
  TXbitGenFunc fn;
};

std::vector<Generator> generators;
// Index of the running generator in the sorted list, -1 while none runs.
int firstFunc = -1;
bool warning = false;
bool loadingColourTable = false;

enum Format { kFormatNone = 0, kFormatPalettised = 1, kFormatTrueColour = 2 };
int format = kFormatNone;
// The palettised format's lookup table, locked in the cache while set. clutId and clutSize are
// read only while format is kFormatPalettised, so a reset may leave them stale.
void* clut = nullptr;
unsigned clutId = 0;
unsigned clutSize = 0;
std::array<unsigned, 3> colourMask{};
// Pixel bits for each channel's intensity 0-255, already shifted into place, so that a pixel is
// the OR of three lookups.
std::array<std::array<uint32_t, 256>, 3> colourTable{};
unsigned colourSize = 1;
struct Conversion {
  std::array<uint32_t, 256> value;
};
// Filled on first use of a colour index and kept until the format is reset.
std::array<std::unique_ptr<Conversion>, 256> conversions;

using bitx::u16At;
using bitx::u32At;

// Written byte by byte because a field may lie at an odd offset, like the one at p + 15 in the
// substitute sample.
void putU16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void putU32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Restores the running generator's index on every way out, exceptions from the crash hook included.
class RunningGenerator {
 public:
  explicit RunningGenerator(int index) : saved_(firstFunc) { firstFunc = index; }
  ~RunningGenerator() { firstFunc = saved_; }
  RunningGenerator(const RunningGenerator&) = delete;
  RunningGenerator& operator=(const RunningGenerator&) = delete;

 private:
  int saved_;
};

// Holds a cache lock on an item for a scope.
class ScopedLock {
 public:
  ScopedLock() = default;
  ~ScopedLock() { release(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;
  void lock(void* p) {
    p_ = p;
    GLmemLock(&p_);
  }
  void release() {
    if (p_) GLmemUnlock(&p_);
    p_ = nullptr;
  }
  void* get() const { return p_; }

 private:
  void* p_ = nullptr;
};

// Each hook runs with firstFunc at its own index, so entries it requests are asked only of the
// generators behind it.
void afterLoad(int from, unsigned id, unsigned sub, void* data) {
  for (int j = from; j < static_cast<int>(generators.size()); ++j) {
    TXbitPar par{kBitModeAfterLoad, id, sub, data, {0}, {0}};
    RunningGenerator running(j);
    generators[j].fn(&par);
  }
}

void* damaged(unsigned id, unsigned sub) {
  if (!GLbitNoError) D_crash("BIT entry #%08x.%08x damaged", sub, id);
  return nullptr;
}

void* substitute(unsigned id, unsigned sub, unsigned kind) {
  D_safelog("BIT #%08x.%08x not found (%i)\n", sub, id, static_cast<int>(kind));
  if (kind == 2) {
    // 12 header bytes, 7 bytes of fields and 256 zero bytes make 275; the field at p + 15 holds
    // that 256.
    auto* p = static_cast<unsigned char*>(GLmemAlloc(275, id, sub));
    std::memset(p, 0, 275);
    const TXbitEntryHdr hdr{12, 2, 9, 255, 0, 1, {}};
    std::memcpy(p, &hdr, kHeaderSize);
    putU16(p + 12, 22050);
    p[14] = 0;
    putU32(p + 15, 256);
    return p;
  }
  if (kind == 4) {
    // A 16 x 16 texture with one level: 12 header bytes, 14 of fields and 256 texels make 282. The
    // level offset 14 counts from the payload, so the texels start at 12 + 14 = 26, just as
    // remapPayload reads it.
    auto* p = static_cast<unsigned char*>(GLmemAlloc(282, id, sub));
    std::memset(p, 0, 282);
    const TXbitEntryHdr hdr{12, 4, 12, 0, 0, 1, {}};
    std::memcpy(p, &hdr, kHeaderSize);
    putU16(p + 12, 16);
    putU16(p + 14, 16);
    putU16(p + 16, 1);
    putU32(p + 18, 0);
    putU32(p + 22, 14);
    std::memset(p + 26, 0xFF, 256);
    return p;
  }
  D_crash("BIT entry #%08x.%08x not found (and neither texture nor sample...)", sub, id);
  return nullptr;
}

void resetFormat() {
  if (clut) GLmemUnlock(&clut);
  clut = nullptr;
  for (auto& c : conversions) c.reset();
  // Images converted earlier hold pixels of the old format and must not be served after a change.
  GLmemFlush();
}

// The colour-index conversion table, built from colour table ct (an entry of kind 1 class 0).
const Conversion& conversionFor(unsigned index, const unsigned char* rgb) {
  if (!conversions[index]) {
    auto c = std::make_unique<Conversion>();
    std::array<bool, 256> taken{};
    for (int i = 1; i < 256; ++i) {
      const unsigned char* t = rgb + 3 * i;
      c->value[i] = colourTable[0][t[0]] | colourTable[1][t[1]] | colourTable[2][t[2]];
      taken[c->value[i] & 0xFF] = true;
    }
    // Colour 0 gets the first low byte no other colour uses, so its pixel value cannot equal that
    // of a drawn colour. 255 colours take at most 255 of the 256 values, so the search succeeds;
    // with 0 and 1 taken and 2 free, the value is 2.
    c->value[0] = static_cast<uint32_t>(std::find(taken.begin(), taken.end(), false) - taken.begin());
    conversions[index] = std::move(c);
  }
  return *conversions[index];
}

void remapRun(unsigned char* p, size_t n, const unsigned char* table) {
  for (size_t i = 0; i < n; ++i) p[i] = table[p[i]];
}

// Remaps the texels of an unpacked payload through a lookup table; false when the payload's own sizes do
// not fit inside it.
bool remapPayload(unsigned kind, unsigned cls, unsigned char* payload, uint64_t size, const unsigned char* table) {
  if (kind == 0 && cls == 3) {
    if (size < kImageHeader) return false;
    const unsigned height = u16At(payload + 2);
    uint64_t pos = kImageHeader;
    for (unsigned row = 0; row < height; ++row) {
      // Each row is a list of codes: 0 ends the row, a code with the top bit set is stepped over
      // together with the byte after it, and 1 to 127 counts the texels that follow and are
      // remapped.
      for (;;) {
        if (pos >= size) return false;
        const unsigned c = payload[pos++];
        if (c == 0) break;
        if (c & 0x80) {
          if (pos >= size) return false;
          ++pos;
        } else {
          if (c > size - pos) return false;
          remapRun(payload + pos, c, table);
          pos += c;
        }
      }
    }
    return true;
  }
  if (kind == 0) {
    if (size < kImageHeader) return false;
    const uint64_t texels = uint64_t(u16At(payload)) * u16At(payload + 2);
    if (texels > size - kImageHeader) return false;
    remapRun(payload + kImageHeader, texels, table);
    return true;
  }
  if (kind == 4 || kind == 8) {
    if (size < 10) return false;
    uint64_t w = u16At(payload), h = u16At(payload + 2);
    const uint64_t levels = u16At(payload + 4);
    if (10 + 4 * levels > size) return false;
    for (uint64_t l = 0; l < levels; ++l) {
      // Level offsets count from the payload's start. The bounds test subtracts from size rather
      // than adding to the offset, after making sure the offset itself is inside.
      const uint64_t at = u32At(payload + 10 + 4 * l);
      if (at > size || w * h > size - at) return false;
      remapRun(payload + at, w * h, table);
      // Halving rounds up, so a width of 5 goes to 3, 2 and then 1.
      w = (w + 1) / 2;
      h = (h + 1) / 2;
    }
  }
  return true;
}

// Widens the 8-bit texels of a kind-0 image (classes 2 and 4) in place to colourSize bytes each.
bool widenImage(TXbitEntryHdr& hdr, unsigned char* payload, uint64_t texels, const Conversion& conv) {
  if (uint64_t(u16At(payload)) * u16At(payload + 2) != texels) return false;
  unsigned char* texel = payload + kImageHeader;
  // The indices move to the end of the enlarged buffer so that widening can run forwards without
  // overwriting unread ones. With 4 texels of 2 bytes they sit at 4-7: texel 0 is read at 4 and
  // written to 0-1, texel 3 is read at 7 before 6-7 are written.
  unsigned char* source = texel + texels * (colourSize - 1);
  std::memmove(source, texel, texels);
  for (uint64_t i = 0; i < texels; ++i) {
    const uint32_t v = conv.value[source[i]];
    for (unsigned b = 0; b < colourSize; ++b) texel[i * colourSize + b] = static_cast<unsigned char>(v >> (8 * b));
  }
  hdr.colour0 = conv.value[0];
  return true;
}

}  // namespace
}  // namespace xbit_get

namespace bitx {

void* askGenerators(TXbitPar& par) {
  using namespace xbit_get;
  // Starting behind firstFunc keeps a generator that requests its own id from being asked again
  // without end.
  for (int i = firstFunc + 1; i < static_cast<int>(generators.size()); ++i) {
    RunningGenerator running(i);
    if (void* r = generators[i].fn(&par)) return r;
  }
  return nullptr;
}

void resetAccess() {
  using namespace xbit_get;
  generators.clear();
  firstFunc = -1;
  warning = false;
  loadingColourTable = false;
  GLbitNoError = false;
  if (clut) GLmemUnlock(&clut);
  clut = nullptr;
  for (auto& c : conversions) c.reset();
  format = kFormatNone;
  colourMask = {};
  colourSize = 1;
}

}  // namespace bitx

void GLbitGetWarning(bool on) {
  using namespace xbit_get;
  warning = on;
}

void GLbitGenAdd(int priority, TXbitGenFunc fn) {
  using namespace xbit_get;
  if (generators.size() >= static_cast<size_t>(kBitGenMax))
    D_crash("GLbitGenAdd: more than %i generators (priority %i)", kBitGenMax, priority);
  // A new generator goes in front of those with the same priority, so the latest one is asked
  // first and is also the one GLbitGenRemove finds.
  const auto at = std::find_if(generators.begin(), generators.end(),
                               [priority](const Generator& g) { return g.priority >= priority; });
  generators.insert(at, {priority, fn});
}

void GLbitGenRemove(int priority) {
  using namespace xbit_get;
  const auto at = std::find_if(generators.begin(), generators.end(),
                               [priority](const Generator& g) { return g.priority == priority; });
  if (at != generators.end()) generators.erase(at);
}

void* GLbitGet(unsigned id, unsigned sub, unsigned kind, unsigned cls) {
  using namespace xbit_get;
  bitx::ensureList();
  if (void* p = GLmemFindUse(id, sub)) return p;
  if (warning) {
    const char* name = sub == 0 ? GLbitSeek(id) : nullptr;
    if (name)
      D_safelog("bit load %08x.%08x [%s]\n", sub, id, name);
    else
      D_safelog("bit load %08x.%08x\n", sub, id);
  }
  TXbitPar par{kBitModeLoad, id, sub, nullptr, {kind}, {cls}};
  const int running = firstFunc;
  if (void* r = bitx::askGenerators(par)) {
    // An entry made by a generator is shown to the whole list, including the generators in front
    // of its maker.
    afterLoad(0, id, sub, r);
    firstFunc = running;
    return r;
  }
  const bitx::MergedEntry* e = bitx::lookup(id);
  if (!e) return GLbitNoError ? nullptr : substitute(id, sub, kind);
  // File entries live under sub 0; another sub reuses that item.
  if (sub != 0)
    if (void* p = GLmemFindUse(id, 0)) return p;
  bitx::noteRead(*e);
  std::vector<unsigned char> stored;
  if (!bitx::readStored(*e, stored, e->size)) return damaged(id, sub);
  GLprofileSinkBar("BitLoad [k]", static_cast<int>(e->size / 1024));
  GLprofileSinkCount("Bitload (byte)", e->size);
  return GLbitMakeEntry(id, sub, stored.data(), stored.size());
}

void* GLbitMakeEntry(unsigned id, unsigned sub, const unsigned char* stored, size_t size, bool runAfterLoad) {
  using namespace xbit_get;
  if (size < kStoredHeader) return damaged(id, sub);
  const unsigned method = stored[0], kind = stored[1], cls = stored[2], index = stored[3];
  const uint64_t unpacked = u32At(stored + 4), prefix = u16At(stored + 8);
  // Both tests keep the unsigned subtractions below from wrapping.
  if (kStoredHeader + prefix > size || prefix > unpacked) return damaged(id, sub);
  const uint64_t packedIn = size - kStoredHeader - prefix, packedOut = unpacked - prefix;
  // Refuses an impossible size before memory is allocated for it: 10 packed bytes cannot stand for
  // more than 650.
  if (packedOut > packedIn * kMaxExpansion) return damaged(id, sub);

  const bool image = kind == 0 && (cls == 2 || cls == 4);
  const bool widen = format == kFormatTrueColour && image && index != 255;
  ScopedLock colours;
  if (widen) {
    // A colour table never needs another one; a stored table that asks for one would recurse for ever.
    if (loadingColourTable) return damaged(id, sub);
    loadingColourTable = true;
    void* table = nullptr;
    try {
      table = GLbitGet(kBitColourTableId + index, 0, kBitKindData, kBitClassColourTable);
    } catch (...) {
      loadingColourTable = false;
      throw;
    }
    loadingColourTable = false;
    if (!table) return damaged(id, sub);
    const auto* t = static_cast<const unsigned char*>(table);
    // At least 12 + 768 = 780 bytes are needed, since conversionFor reads up to the last colour
    // triple.
    if (GLmemLength(table) < kHeaderSize + kColourTableBytes || t[0] != kHeaderSize) return damaged(id, sub);
    // The lock keeps the table in place across the allocation and unpacking below, until
    // widenImage has used it.
    colours.lock(table);
  }
  const uint64_t headerSize = kind == 5 ? 0 : kHeaderSize;
  // The unpacked size includes the prefix. A 64 x 32 image at 2 bytes per pixel has 24 + 2048 =
  // 2072 unpacked bytes and needs 12 + 2072 + 2048 = 4132.
  const uint64_t total = headerSize + unpacked + (widen ? packedOut * (colourSize - 1) : 0);
  if (total > 0xFFFFFF00u) return damaged(id, sub);
  // Cached under sub 0 whichever sub was asked for; GLbitGet's second cache lookup relies on this.
  auto* out = static_cast<unsigned char*>(GLmemAlloc(static_cast<unsigned>(total), id, 0));
  GLmemStartCost();
  TXbitEntryHdr hdr{static_cast<uint8_t>(kHeaderSize),
                    static_cast<uint8_t>(kind),
                    static_cast<uint8_t>(cls),
                    static_cast<uint8_t>(index),
                    0,
                    1,
                    {}};
  unsigned char* payload = out + headerSize;
  std::memcpy(payload, stored + kStoredHeader, prefix);
  // A private copy, because method 3 unscrambles its input in place.
  std::vector<unsigned char> packed(stored + kStoredHeader + prefix, stored + size);
  bool ok = GLbitUnpack(method, packed.data(), packed.size(), payload + prefix, packedOut);
  if (ok && format == kFormatPalettised && index != 255 && kind != 5 && clut) {
    // The remap table for an index starts 256 * (index + 3) bytes into the lookup table, so index
    // 0 uses bytes 768-1023 and needs a table of at least 1024.
    ok = (uint64_t(index) + 4) * 256 <= clutSize &&
         remapPayload(kind, cls, payload, unpacked, static_cast<const unsigned char*>(clut) + 256 * (index + 3));
    hdr.colourIndex = 255;
  }
  if (ok && widen) {
    // Only a prefix of exactly the image header makes packedOut the texel count that widenImage
    // checks against width times height.
    ok = prefix == kImageHeader &&
         widenImage(hdr, payload, packedOut,
                    conversionFor(index, static_cast<const unsigned char*>(colours.get()) + kHeaderSize));
    hdr.colourIndex = 255;
    hdr.texelBytes = static_cast<uint8_t>(colourSize);
  }
  if (!ok) {
    colours.release();
    // The half-made entry must leave the cache before the damage is reported, or a later request
    // could find it.
    GLmemFree(out);
    return damaged(id, sub);
  }
  // Written after the conversions, which change its fields, and before the hooks, which receive
  // the finished entry. Kind 5 has no header, so its payload begins at out.
  if (headerSize) std::memcpy(out, &hdr, kHeaderSize);
  colours.release();
  // Called from within a generator, this reaches only those behind it; GLbitGet shows the result
  // to the full list once that generator returns it.
  if (runAfterLoad) afterLoad(firstFunc + 1, id, 0, out);
  GLmemEndCost(out);
  GLmemUse(out);
  return out;
}

bool GLbitGetType(unsigned id, unsigned sub, unsigned* kind, unsigned* cls) {
  bitx::ensureList();
  unsigned k = 0, c = 0;
  bool known = false;
  if (const auto* p = static_cast<unsigned char*>(GLmemFind(id, sub))) {
    GLmemUse(const_cast<unsigned char*>(p));
    k = p[1];
    c = p[2];
    known = true;
  } else {
    TXbitPar par{kBitModeType, id, sub, nullptr, {0}, {0}};
    // The answer goes to locals, so generators have somewhere to write even when the caller passed
    // null, and the caller's values stay untouched if the entry is unknown.
    par.pKind = &k;
    par.pCls = &c;
    known = bitx::askGenerators(par) != nullptr;
    if (!known)
      if (const bitx::MergedEntry* e = bitx::lookup(id)) {
        bitx::noteRead(*e);
        std::vector<unsigned char> head;
        // Kind and class are bytes 1 and 2 of the stored header, so three bytes are enough and
        // nothing is unpacked.
        if (bitx::readStored(*e, head, 11) && head.size() >= 3) {
          k = head[1];
          c = head[2];
          known = true;
        }
      }
  }
  if (!known) return false;
  if (kind) *kind = k;
  if (cls) *cls = c;
  return true;
}

void GLbitSetFormat() {
  using namespace xbit_get;
  if (format == kFormatNone) return;
  resetFormat();
  format = kFormatNone;
}

void GLbitSetFormat(unsigned lookupId) {
  using namespace xbit_get;
  if (format == kFormatPalettised && clutId == lookupId && GLmemLength(clut)) return;
  resetFormat();
  // Stays at none while the table loads, and remains so if the load yields null.
  format = kFormatNone;
  void* p = GLbitGet(lookupId, 0, kBitKindLookup, kBitClassLookup);
  if (!p) return;
  clut = p;
  GLmemLock(&clut);
  clutSize = GLmemLength(p);
  clutId = lookupId;
  format = kFormatPalettised;
}

void GLbitSetFormat(unsigned redMask, unsigned greenMask, unsigned blueMask) {
  using namespace xbit_get;
  const std::array<unsigned, 3> masks{redMask, greenMask, blueMask};
  if (format == kFormatTrueColour && colourMask == masks) return;
  resetFormat();
  colourMask = masks;
  colourSize = 1;
  for (int m = 0; m < 3; ++m) {
    const unsigned mask = masks[m];
    const int shift = mask ? std::countr_zero(mask) : 0;
    // Each mask is taken as one run of bits. For 0xF800 the shift is 11 and the width 5, so
    // intensity 255 becomes (65280 >> 11) << 11 = 0xF800. A zero mask adds nothing to the pixel.
    const int bits = mask ? std::min(16, static_cast<int>(std::bit_width(mask >> shift))) : 0;
    for (unsigned i = 0; i < 256; ++i) colourTable[m][i] = bits ? ((i * 256) >> (16 - bits)) << shift : 0;
    // The highest mask bit decides the pixel size: 0xF800 gives (5 + 11 + 7) / 8 = 2 bytes.
    colourSize = std::max(colourSize, std::min(4u, static_cast<unsigned>(bits + shift + 7) / 8));
  }
  format = kFormatTrueColour;
}
