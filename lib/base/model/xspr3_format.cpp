// Model data as stored: entry access by id and the validation pass that rejects a corrupt static mesh or animated
// object with a fatal error before any engine routine reads it.
#include "model/xspr3_format.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"

namespace {

// Exclusive limits for normal indices. A one-byte index can reach 255, so 162 to 255 must be
// refused as well; two-byte vertex normals and the face normals are held to 2562.
constexpr uint32_t kSmallNormals = 162;
constexpr uint32_t kBigNormals = 2562;

// What a read fault is part of, so that a read past the end during validation names entry and record.
std::string faultContext;

// Scoped setter for faultContext: the destructor puts the previous text back, so scopes can nest.
// Copying is deleted because a second destructor would restore the text again.
class FaultContext {
 public:
  explicit FaultContext(std::string text) : saved_(std::move(faultContext)) { faultContext = std::move(text); }
  ~FaultContext() { faultContext = std::move(saved_); }
  FaultContext(const FaultContext&) = delete;
  FaultContext& operator=(const FaultContext&) = delete;

 private:
  std::string saved_;
};

// Callers pass the first of several consecutive floats and a count that runs on into the following
// fields (12 from vs.scale, 4 from &tb.uScale), so reordering those structs changes what is
// checked here.
bool finite(const float* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

// Both numbers are always passed on; a pattern with one %u ignores the second. Text beyond 95
// characters is cut off, not overrun.
std::string format(const char* fmt, uint32_t a, uint32_t b = 0) {
  char text[96];
  std::snprintf(text, sizeof text, fmt, a, b);
  return text;
}

// Reports one entry's first fault: "<type> #id: <record>: <what> (<value>)".
class Reporter {
 public:
  // Keeps a reference to bytes, not a copy, so the caller's object must outlive the reporter.
  Reporter(const char* type, uint32_t id, const CXspr3Bytes& bytes) : type_(type), id_(id), b_(bytes) {}

  // The unreachable mark promises the compiler that D_crash does not come back. The checks rely on
  // it too: code after a failed test reads data on the assumption that the test held.
  [[noreturn]] void fail(const std::string& record, const char* what, int64_t value) const {
    D_crash("%s #%08x: %s: %s (%" PRId64 ")", type_, id_, record.c_str(), what, value);
    __builtin_unreachable();
  }
  [[noreturn]] void failFloat(const std::string& record, const char* what, float value) const {
    D_crash("%s #%08x: %s: %s (%g)", type_, id_, record.c_str(), what, double(value));
    __builtin_unreachable();
  }
  // length bytes from offset lie inside the entry.
  void inside(const std::string& record, const char* what, uint64_t offset, uint64_t length) const {
    // The value reported is the offset, not the length. Callers form products in 64 bits (4ull *
    // count) so that a huge count cannot wrap round to a small length and pass.
    if (!b_.has(offset, length)) fail(record, what, int64_t(offset));
  }
  std::string context(const std::string& record) const {
    char head[32];
    std::snprintf(head, sizeof head, "%s #%08x: ", type_, id_);
    return head + record;
  }

 private:
  const char* type_;
  uint32_t id_;
  const CXspr3Bytes& b_;
};

// Checks one sub-object's stream against its tables while walking it.
class StreamCheck {
 public:
  // The reporter, record name and view are held by reference, so the object may live only as long
  // as the sub() call that builds it.
  StreamCheck(const Reporter& r, const std::string& record, const CXobj3View& obj, uint32_t vertices,
              uint32_t minTexCount, uint32_t texSets, uint32_t faceCount, uint32_t normalCount)
      : r_(r),
        record_(record),
        obj_(obj),
        materials_(obj.header().materialCount),
        vertices_(vertices),
        minTex_(minTexCount),
        texSets_(texSets),
        faces_(faceCount),
        normals_(normalCount) {}

  // Remembers the block because code() and triangle() are not handed it, and starts a new run
  // count so that codes of an earlier block are not counted in.
  bool block(const TXobj3BlockInfo& info) {
    if (info.material >= materials_)
      r_.fail(where(info.index), "material index at or above the material count", info.material);
    if (info.textured && texSets_ == 0)
      r_.fail(where(info.index), "textured block without texture sets", info.material);
    block_ = info;
    runCodes_ = 0;
    return true;
  }
  void code(const TXobj3Code& c) {
    const std::string w = where(block_.index);
    if (c.vertex >= vertices_) r_.fail(w, "vertex index at or above the vertex count", c.vertex);
    // A negative index is skipped. The limit is the smallest coordinate count of all sets, so an
    // accepted index fits whichever set a draw picks: with sets of 100 and 80, index 79 passes and
    // 80 fails.
    if (c.tex >= 0 && uint32_t(c.tex) >= minTex_) r_.fail(w, "texture index past a texture set", c.tex);
    if (c.flags & (kObj3CodeLightCache >> 8)) r_.fail(w, "lighting-cache flag not supported, code flags", c.flags);
    // The cast turns a negative cursor into a huge number, so one comparison refuses both ends of
    // the range.
    if ((c.flags & (kObj3CodeFaceNormal >> 8)) && uint32_t(c.face) >= faces_)
      r_.fail(w, "face-normal cursor past its list, entry", c.face);
    if (c.flags & (kObj3CodeVertexNormal >> 8)) {
      if (uint32_t(c.vertexNormal) >= normals_) r_.fail(w, "vertex-normal cursor past its list, entry", c.vertexNormal);
      // sub() could check only the list's count word, since the entry width is known per block;
      // each entry's bytes are therefore checked here, before the read below.
      r_.inside(w, "vertex-normal list past the end of the entry", c.normalAt, block_.normalWidth);
      const uint32_t index = block_.normalWidth == 2 ? obj_.bytes().u16(c.normalAt) : obj_.bytes().u8(c.normalAt);
      if (index >= (block_.normalWidth == 2 ? kBigNormals : kSmallNormals)) r_.fail(w, "vertex normal index", index);
    }
    ++runCodes_;
    if (c.flags & (kObj3CodeLast >> 8)) {
      // Only list blocks need whole triangles: a run of 6 codes passes, one of 7 leaves remainder
      // 1 and fails. Other blocks may end a run at any length.
      if ((block_.kind & kObj3BlockList) && runCodes_ % 3)
        r_.fail(w, "triangle-list run not a multiple of three codes", runCodes_);
      runCodes_ = 0;
    }
  }
  // A face cursor still below zero means no code has selected a face normal yet, so the triangle
  // would have none to use.
  void triangle(const TXobj3Code&, const TXobj3Code&, const TXobj3Code& last) {
    if (last.face < 0) r_.fail(where(block_.index), "triangle before the first face normal", 0);
  }

 private:
  std::string where(int block) const { return record_ + format(" block %u", uint32_t(block)); }
  const Reporter& r_;
  const std::string& record_;
  const CXobj3View& obj_;
  uint32_t materials_, vertices_, minTex_, texSets_, faces_, normals_;
  TXobj3BlockInfo block_{};
  uint32_t runCodes_ = 0;
};

class Obj3Validator {
 public:
  Obj3Validator(uint32_t id, std::span<const uint8_t> data) : v_(data), r_("obj3", id, v_.bytes()) {}

  void run() {
    // Has to come first: every later check uses counts and offsets taken from the header.
    if (!v_.valid()) r_.fail("header", "entry shorter than its header", int64_t(v_.bytes().size()));
    const TXobj3 h = v_.header();
    if (h.lodCount < 1 || h.lodCount > kObj3MaxLods) r_.fail("header", "level-of-detail count", h.lodCount);
    r_.inside("header", "collision spheres past the end of the entry", kObj3SpheresAt, 20ull * h.sphereCount);
    for (uint32_t i = 0; i < h.sphereCount; ++i) {
      const TXobj3Sphere s = v_.sphere(i);
      // A radius of zero is accepted. The explicit isfinite test is needed for NaN, which a
      // comparison with 0 would let through.
      if (!finite(s.centre, 3) || !std::isfinite(s.radius) || s.radius < 0)
        r_.fail(format("sphere %u", i), "centre or radius not a finite size", i);
    }
    if (h.extra60 > v_.bytes().size()) r_.fail("header", "offset 60 past the end of the entry", h.extra60);
    materials(h);
    // Holds block offsets, not level numbers: with offsets 500, 500 and 900 the sub-objects are
    // checked for levels 0 and 2 only, and a fault in the shared block is reported under level 0.
    std::set<uint32_t> seen;
    for (uint32_t l = 0; l < h.lodCount; ++l) {
      const std::string rec = format("lod %u", l);
      r_.inside(rec, "level-of-detail offset past the end of the entry", h.lod[l], 8 + 24ull * h.subCount);
      // Only NaN is refused; an infinite switch size passes.
      if (std::isnan(v_.lod(l).switchSize)) r_.fail(rec, "switch size not a number", 0);
      // Levels that share one block share its sub-object records: one check serves both.
      if (!seen.insert(h.lod[l]).second) continue;
      for (uint32_t s = 0; s < h.subCount; ++s) sub(h, l, s);
    }
  }

 private:
  void materials(const TXobj3& h) {
    // The table holds 4-byte offsets, so it is checked as a whole before any offset is read, and
    // then each record it points to.
    r_.inside("material table", "offset past the end of the entry", h.materialTable, 4ull * h.materialCount);
    for (uint32_t m = 0; m < h.materialCount; ++m) {
      const std::string rec = format("material %u", m);
      const uint32_t at = v_.bytes().u32(uint64_t(h.materialTable) + 4ull * m);
      r_.inside(rec, "offset past the end of the entry", at, sizeof(TXobj3Material));
      const TXobj3Material mat = v_.material(m);
      // With both low bits of ext set, the record must reach 100 bytes from its start, beyond the
      // part checked above.
      if ((mat.ext & 3) == 3) r_.inside(rec, "texture override words past the end of the entry", at, 100);
      if (!finite(mat.light, 14)) r_.fail(rec, "lighting value not finite", 0);
    }
  }

  void sub(const TXobj3& h, uint32_t l, uint32_t s) {
    const std::string rec = format("lod %u sub %u", l, s);
    const TXobj3Sub sub = v_.sub(l, s);
    const uint32_t words[6] = {sub.lightCache,    sub.stream,      sub.vertexSet,
                               sub.vertexNormals, sub.faceNormals, sub.texSets};
    // Smallest length each offset must have behind it for the first reads below, such as the
    // 2-byte count of a normal list. Full lengths are checked later, once the counts are known.
    const uint32_t need[6] = {4, 4, sizeof(TXobj3VertexSet), 2, 2, 4 * h.texSetCount};
    for (int w = 0; w < 6; ++w) r_.inside(rec, "offset past the end of the entry", words[w], need[w]);

    const TXobj3VertexSet vs = v_.vertexSet(sub);
    // Bytes per stored position; 0 marks an unknown format. Format 16 with 100 vertices needs 600
    // bytes after the vertex-set header.
    const uint32_t stride = vs.format == 32 ? 12 : vs.format == 16 ? 6 : vs.format == 10 ? 4 : 0;
    if (!stride) r_.fail(rec, "vertex format", vs.format);
    if (!finite(vs.scale, 12)) r_.fail(rec, "vertex scale, offset or box not finite", 0);
    r_.inside(rec, "vertex positions past the end of the entry", uint64_t(sub.vertexSet) + kObj3PositionsAt,
              uint64_t(stride) * vs.count);

    const uint32_t faceCount = v_.bytes().u16(sub.faceNormals);
    r_.inside(rec, "face-normal list past the end of the entry", uint64_t(sub.faceNormals) + 2, 2ull * faceCount);
    for (uint32_t i = 0; i < faceCount; ++i) {
      const uint32_t n = v_.bytes().u16(uint64_t(sub.faceNormals) + 2 + 2ull * i);
      if (n >= kBigNormals) r_.fail(rec, "face normal index", n);
    }
    // Only the count is used here. The entries are one or two bytes wide depending on the block,
    // so StreamCheck::code checks them one by one.
    const uint32_t normalCount = v_.bytes().u16(sub.vertexNormals);

    // Stays at the maximum when there are no texture sets, which would accept any texture index;
    // StreamCheck::block covers that case by refusing textured blocks.
    uint32_t minTex = UINT32_MAX;
    for (uint32_t t = 0; t < h.texSetCount; ++t) {
      const std::string trec = rec + format(" texture set %u", t);
      const uint32_t at = v_.textureSetOffset(sub, t);
      r_.inside(trec, "offset past the end of the entry", at, sizeof(TXobj3TextureBlock));
      const TXobj3TextureBlock tb = v_.textureSet(sub, t);
      if (tb.format != 16 && tb.format != 32) r_.fail(trec, "texture-set format", tb.format);
      if (!finite(&tb.uScale, 4)) r_.fail(trec, "texture scale or offset not finite", 0);
      r_.inside(trec, "coordinates past the end of the entry", uint64_t(at) + kObj3TexCoordsAt,
                uint64_t(tb.format == 16 ? 4 : 8) * tb.count);
      minTex = std::min(minTex, tb.count);
    }

    // Must be alive during the walk: the walker reads the stream itself, and a read past the end
    // then reports this entry and sub-object through GLspr3ReadFault.
    FaultContext context(r_.context(rec + " stream: read past the end of the entry"));
    StreamCheck check(r_, rec, v_, vs.count, minTex, h.texSetCount, faceCount, normalCount);
    GLobj3WalkStream(v_, sub, check);
  }

  // Must stay declared before r_, whose initialiser calls v_.bytes(); members are built in
  // declaration order.
  CXobj3View v_;
  Reporter r_;
};

class Spr3Validator {
 public:
  Spr3Validator(uint32_t id, std::span<const uint8_t> data) : v_(data), r_("spr3", id, v_.bytes()) {}

  void run() {
    if (!v_.valid()) r_.fail("header", "entry shorter than its header", int64_t(v_.bytes().size()));
    const TXspr3 h = v_.header();
    if (!std::isfinite(h.duration) || !(h.duration > 0)) r_.failFloat("header", "duration not above 0", h.duration);
    if (!finite(h.boxMin, 6)) r_.fail("header", "box not finite", 0);
    if (h.varCount > kSpr3MaxVariables) r_.fail("header", "variable count", h.varCount);
    if (h.frameCount < 1) r_.fail("header", "frame count", h.frameCount);
    r_.inside("header", "frame table past the end of the entry", kSpr3FramesAt, 4ull * h.frameCount);
    // With the group flag there are two 4-byte words per mesh: 10 meshes take 80 bytes instead of
    // 40.
    r_.inside("mesh table", "offset past the end of the entry", h.meshTable,
              4ull * h.meshCount * ((h.flags & kSpr3FlagGroups) ? 2 : 1));
    if (h.flags & kSpr3FlagExtension) extension(h);
    // Lets the first frame have any finite time, even a negative one. Each call returns its own
    // time as the lower limit for the next; equal times pass.
    float last = -INFINITY;
    for (uint32_t f = 0; f < h.frameCount; ++f) last = frame(h, f, last);
  }

 private:
  void extension(const TXspr3& h) {
    // CXspr3View::table computes the same position, so the two must change together.
    const uint64_t at = uint64_t(h.meshTable) + 8ull * h.meshCount;
    r_.inside("extension", "block past the end of the entry", at, 12);
    const uint32_t more = v_.bytes().u32(at);
    const uint32_t recordSize[3] = {16, 4, 16};
    // The first table is always present and the count word adds up to two more: 0 checks one
    // table, 1 checks two, and 5 still checks three.
    for (uint32_t t = 0; t < 3 && t <= more; ++t) {
      r_.inside("extension", "pair past the end of the entry", at + 4 + 8 * t, 8);
      const uint32_t count = v_.bytes().u32(at + 4 + 8 * t), offset = v_.bytes().u32(at + 8 + 8 * t);
      r_.inside(format("extension table %u", t + 1), "records past the end of the entry", offset,
                uint64_t(recordSize[t]) * count);
    }
  }

  float frame(const TXspr3& h, uint32_t f, float last) {
    const std::string rec = format("frame %u", f);
    const uint32_t at = v_.frameOffset(f);
    r_.inside(rec, "offset past the end of the entry", at, sizeof(TXspr3Frame));
    const float time = v_.frameTime(f);
    if (!std::isfinite(time) || time < last) r_.failFloat(rec, "frame time not finite or below the previous one", time);
    const uint32_t parts = v_.partCount(f);
    if (parts > kSpr3MaxParts) r_.fail(rec, "part count", parts);
    uint64_t p = uint64_t(at) + kSpr3PartsAt;
    for (uint32_t i = 0; i < parts; ++i) {
      const std::string prec = rec + format(" part %u", i);
      // Checked in two steps: the fixed start must be inside before part() decodes it, and only
      // the decoded record tells its full size with ops.
      r_.inside(prec, "record past the end of the entry", p, 8);
      const TXspr3FrameObj o = v_.part(p);
      r_.inside(prec, "ops past the end of the entry", p, o.size());
      if (o.parent > i) r_.fail(prec, "parent does not precede its record", o.parent);
      // In a marker texKey holds the marker kind, and the mesh slot is left unchecked because it
      // names no mesh.
      if (o.marker()) {
        if (o.texKey > kSpr3MarkMerge) r_.fail(prec, "marker kind", o.texKey);
      } else if (o.mesh >= h.meshCount) {
        r_.fail(prec, "mesh slot at or above the mesh count", o.mesh);
      }
      p += o.size();
    }
    return time;
  }

  CXspr3View v_;
  Reporter r_;
};

template <class View>
View fetch(unsigned id, unsigned kind, unsigned cls, const char* type, const void** entry) {
  // A missing entry gives an empty view and sets *entry to null, so callers must test for it. A
  // wrong kind or class is fatal instead, as the bytes would be read with the wrong layout.
  const void* p = GLbitGet(id, 0, kind, cls);
  if (entry) *entry = p;
  if (!p) return View();
  const auto* bytes = static_cast<const uint8_t*>(p);
  if (bytes[1] != kind || bytes[2] != cls)
    D_crash("%s #%08x: entry of kind %u/%u, not %u/%u", type, id, bytes[1], bytes[2], kind, cls);
  return View(GLspr3EntryData(p));
}

}  // namespace

void GLspr3ReadFault(const char* what, uint64_t offset, uint64_t size) {
  if (!faultContext.empty())
    D_crash("%s (%s at %" PRIu64 ", data size %" PRIu64 ")", faultContext.c_str(), what, offset, size);
  D_crash("model data: %s at %" PRIu64 " read past the end (data size %" PRIu64 ")", what, offset, size);
  __builtin_unreachable();
}

// Records vary in length, so each offset is found only by stepping over the parts before it. out
// needs room for kSpr3MaxParts values; the return value tells how many were written.
int CXspr3View::partOffsets(uint32_t frame, uint32_t* out) const {
  const uint32_t n = std::min<uint32_t>(partCount(frame), kSpr3MaxParts);
  uint64_t p = uint64_t(frameOffset(frame)) + kSpr3PartsAt;
  for (uint32_t i = 0; i < n; ++i) {
    out[i] = uint32_t(p);
    p += part(p).size();
  }
  return int(n);
}

bool CXspr3View::table(int t, uint32_t& count, uint32_t& offset) const {
  // Cleared first so that a caller ignoring the result sees an empty table.
  count = offset = 0;
  if (!(flags() & kSpr3FlagExtension)) return false;
  const uint64_t at = uint64_t(b_.u32(40)) + 8ull * meshCount();
  // Table 0 needs only the extension flag; table 2 needs a count word of at least 2.
  if (t > 0 && b_.u32(at) < uint32_t(t)) return false;
  count = b_.u32(at + 4 + 8ull * t);
  offset = b_.u32(at + 8 + 8ull * t);
  return true;
}

std::span<const uint8_t> GLspr3EntryData(const void* entry) {
  if (!entry) return {};
  const auto* p = static_cast<const uint8_t*>(entry);
  const unsigned length = GLmemLength(entry);
  // Byte 0 is the entry header's length. A 100-byte entry with a 12-byte header gives 88 bytes of
  // data; one shorter than its header gives an empty span, as null does.
  if (length < p[0]) return {};
  return {p + p[0], length - p[0]};
}

CXobj3View GLspr3GetObj3(unsigned id, const void** entry) {
  return fetch<CXobj3View>(id, kObj3Kind, kObj3Class, "obj3", entry);
}
CXspr3View GLspr3GetSpr3(unsigned id, const void** entry) {
  return fetch<CXspr3View>(id, kSpr3Kind, kSpr3Class, "spr3", entry);
}

void GLobj3Validate(uint32_t id, std::span<const uint8_t> data) { Obj3Validator(id, data).run(); }
void GLspr3Validate(uint32_t id, std::span<const uint8_t> data) { Spr3Validator(id, data).run(); }

// Acts only on entries just loaded, and passes over other kinds. It changes nothing in the data
// and returns null in every case; a corrupt entry ends in D_crash instead of a return value.
void* modifyObj3Spr3(TXbitPar* par) {
  if (par->mode != kBitModeAfterLoad || !par->data) return nullptr;
  const auto* p = static_cast<const uint8_t*>(par->data);
  const unsigned kind = p[1], cls = p[2];
  if (kind == kObj3Kind && cls == kObj3Class) GLobj3Validate(par->id, GLspr3EntryData(p));
  if (kind == kSpr3Kind && cls == kSpr3Class) GLspr3Validate(par->id, GLspr3EntryData(p));
  return nullptr;
}

void GLspr3Init() {
  // Removing first keeps a repeated call from registering the hook twice at this priority.
  GLbitGenRemove(kSpr3GeneratorPriority);
  GLbitGenAdd(kSpr3GeneratorPriority, modifyObj3Spr3);
}
