// Animated objects at a given time: frame choice, the op programs of the part records and the extension tables.
#include "model/xspr3_anim.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "debug/lib/libmain.h"

namespace {

constexpr int kMaxTransforms = kSpr3MaxParts + 1;

// Module work table for the queries that need part matrices (queries are not reentrant).
CXmatTransform3* work() {
  static std::vector<CXmatTransform3> table(kMaxTransforms);
  return table.data();
}

// Offset of the marker (kind, key) in a frame, else of its last record; 0 when the frame has no records.
uint32_t findMarker(const CXspr3View& v, uint32_t frame, int kind, int key, bool& found) {
  uint32_t offs[kSpr3MaxParts];
  const int n = v.partOffsets(frame, offs);
  found = false;
  for (int i = 0; i < n; ++i) {
    const TXspr3FrameObj o = v.part(offs[i]);
    if (o.marker() && o.texKey == kind && o.sub == key) {
      found = true;
      return offs[i];
    }
  }
  return n ? offs[n - 1] : 0;
}

// The motion root's operands by axis in a frame.
bool rootOfFrame(const CXspr3View& v, uint32_t frame, CXvec3& out) {
  out = CXvec3(0, 0, 0);
  bool found;
  const uint32_t at = findMarker(v, frame, kSpr3MarkRoot, 0, found);
  if (!found) return false;
  const TXspr3FrameObj o = v.part(at);
  for (int k = 0; k < o.ops(); ++k) {
    const uint32_t word = v.op(at, k);
    const uint32_t axis = word & kSpr3OpAxisMask;
    if (axis != kSpr3OpAxisSpecial) out[int(axis >> 1)] = GLspr3OpValue(word);
  }
  return true;
}

// root(t): the root of the frame current at t.
bool rootAt(const CXspr3View& v, float t, CXvec3& out) { return rootOfFrame(v, GLspr3CurrentFrame(v, t), out); }

// The root at a sequence's end: the frame the figure tool writes at that time with the sequence's last pose (it
// shares the time with the next sequence's first frame, or is the period's closing frame, and is never current);
// a figure without one gives the root current at that time.
bool rootAtEnd(const CXspr3View& v, float end, CXvec3& out) {
  const uint32_t frames = v.frameCount();
  uint32_t lo = 0, hi = frames;  // the first frame at or after end
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    if (v.frameTime(mid) < end)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < frames && v.frameTime(lo) == end) return rootOfFrame(v, lo, out);
  return rootAt(v, end, out);
}

}  // namespace

float GLspr3OpValue(uint32_t word) {
  float f;
  std::memcpy(&f, &word, 4);
  return f;
}

float GLspr3WrapTime(float t, float duration) {
  const double d = duration;
  return float(double(t) - std::floor(double(t) / d) * d);
}

uint32_t GLspr3CurrentFrame(const CXspr3View& v, float t) {
  const uint32_t frames = v.frameCount();
  if (frames < 2) return 0;
  const float w = GLspr3WrapTime(t, v.duration());
  if (std::isnan(w)) return 0;  // an infinite or NaN time has no place in the period
  // The last frame at or before w; of two frames at one time (a sequence's end and the next one's start) the later.
  uint32_t lo = 0, hi = frames - 2;
  while (lo < hi) {
    const uint32_t mid = (lo + hi + 1) / 2;
    if (v.frameTime(mid) <= w)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

bool GLspr3OpMatrix(uint32_t code, float a, CXmat4& m, bool& special) {
  const uint32_t axis = code & kSpr3OpAxisMask, kind = code & kSpr3OpKindMask;
  special = false;
  if (kind == kSpr3OpRotate) {
    if (axis == kSpr3OpAxisSpecial) {
      special = true;
      return true;
    }
    m = axis == 0 ? CXmat4::Rx(a) : axis == 2 ? CXmat4::Ry(a) : CXmat4::Rz(a);
    return true;
  }
  if (axis == kSpr3OpAxisSpecial || (kind != kSpr3OpTranslate && kind != kSpr3OpScale)) return false;
  m = CXmat4::_I;
  const int i = int(axis >> 1);
  if (kind == kSpr3OpTranslate)
    m.m[4 * i + 3] = a;
  else
    m.m[5 * i] = a;
  return true;
}

int GLspr3CalcMatrix(const CXspr3View& v, uint32_t frame, int varCount, const TXspr3Var* vars,
                     const CXmatTransform3& base, CXmatTransform3* out, int /*reserved*/, uint32_t* parts) {
  // Slot -> caller variable; a later caller variable with the same key takes the slot over.
  int mapped[32];
  for (int& m : mapped) m = -1;
  const uint32_t slots = std::min<uint32_t>(v.varCount(), kSpr3MaxVariables);
  for (int i = 0; i < varCount; ++i)
    for (uint32_t s = 0; s < slots; ++s)
      if (v.var(s).key == vars[i].key) {
        mapped[s] = i;
        break;
      }
  out[0].O2W = base.O2W;
  out[0].camera = base.camera;
  out[0].flags = 0;
  uint32_t offs[kSpr3MaxParts];
  const int n = v.partOffsets(frame, offs);
  for (int i = 0; i < n; ++i) {
    const TXspr3FrameObj o = v.part(offs[i]);
    if (parts) parts[i] = offs[i];
    CXmatTransform3& t = out[i + 1];
    t.O2W = out[o.parent].O2W;
    t.camera = out[o.parent].camera;
    t.flags = 0;
    for (int k = 0; k < o.ops(); ++k) {
      const uint32_t word = v.op(offs[i], k);
      uint32_t code = GLspr3OpCode(word);
      float operand = GLspr3OpValue(word);
      if (code & kSpr3OpVariable) {
        const int slot = int((code >> 1) & 31);
        if (mapped[slot] >= 0) {
          code = v.var(uint32_t(slot)).op;
          operand = vars[mapped[slot]].value;
        }
      }
      CXmat4 m;
      bool special;
      if (!GLspr3OpMatrix(code, operand, m, special)) continue;
      if (special) {
        if (!t.camera) continue;  // no view to face
        if (!(t.flags & CXmatTransform3::kO2C)) t.updateO2C();
        t.O2C.rotateOff();
        t.flags = CXmatTransform3::kO2C;
      } else {
        t.O2W.mulR(m);
        t.flags = 0;
      }
    }
  }
  return n;
}

void GLspr3GetMatrix(unsigned id, float time, CXmat4& m, int kind, int key) {
  const CXspr3View v = GLspr3GetSpr3(id);
  if (!v.valid()) return;
  bool found;
  uint32_t at = findMarker(v, GLspr3CurrentFrame(v, time), kind, key, found);
  if (!at) return;
  const uint32_t frame = GLspr3CurrentFrame(v, time);
  uint32_t offs[kSpr3MaxParts];
  v.partOffsets(frame, offs);
  for (;;) {
    const TXspr3FrameObj o = v.part(at);
    for (int k = o.ops() - 1; k >= 0; --k) {
      const uint32_t word = v.op(at, k);
      CXmat4 op;
      bool special;
      if (!GLspr3OpMatrix(GLspr3OpCode(word), GLspr3OpValue(word), op, special)) continue;
      if (special)
        m.rotateOff();
      else
        m.mulL(op);
    }
    if (o.parent == 0) break;
    at = offs[o.parent - 1];
  }
}

void GLspr3CalcCheck(unsigned id, float time, const CXmatTransform3& base, int n, const unsigned* keys, CXvec3* out,
                     int varCount, const TXspr3Var* vars) {
  for (int j = 0; j < n; ++j) out[j] = CXvec3(0, 0, 0);
  const CXspr3View v = GLspr3GetSpr3(id);
  if (!v.valid()) return;
  CXmatTransform3* t = work();
  uint32_t offs[kSpr3MaxParts];
  const int parts = GLspr3CalcMatrix(v, GLspr3CurrentFrame(v, time), varCount, vars, base, t, 0, offs);
  for (int i = 0; i < parts; ++i) {
    const TXspr3FrameObj o = v.part(offs[i]);
    if (!o.marker() || o.texKey < kSpr3MarkCheck) continue;
    const unsigned value = (unsigned(o.texKey - 1) << 8) | o.sub;
    for (int j = 0; j < n; ++j)
      if (keys[j] == value) {
        out[j] = t[i + 1].O2W.translation();
        break;
      }
  }
}

bool GLspr3DoesCheckExist(unsigned id, float time, unsigned key) {
  const CXspr3View v = GLspr3GetSpr3(id);
  if (!v.valid()) return false;
  uint32_t offs[kSpr3MaxParts];
  const int n = v.partOffsets(GLspr3CurrentFrame(v, time), offs);
  for (int i = 0; i < n; ++i) {
    const TXspr3FrameObj o = v.part(offs[i]);
    if (o.marker() && o.texKey == kSpr3MarkCheck && o.sub == key) return true;
  }
  return false;
}

void GLspr3GetSize(unsigned id, float, CXvec3& min, CXvec3& max) {
  const CXspr3View v = GLspr3GetSpr3(id);
  if (!v.valid()) return;
  const TXspr3 h = v.header();
  min = CXvec3(h.boxMin[0], h.boxMin[1], h.boxMin[2]);
  max = CXvec3(h.boxMax[0], h.boxMax[1], h.boxMax[2]);
}

void GLspr3GetObjSize(unsigned id, int sub, CXvec3& min, CXvec3& max) {
  min = max = CXvec3(0, 0, 0);
  const CXobj3View v = GLspr3GetObj3(id);
  if (!v.valid()) return;
  if (sub < 0 || uint32_t(sub) >= v.header().subCount) {
    D_safelog("GLspr3GetObjSize: bit %08x, sub-object %i of %u\n", id, sub, v.header().subCount);
    return;
  }
  const TXobj3VertexSet vs = v.vertexSet(v.sub(0, uint32_t(sub)));
  min = CXvec3(vs.boxMin[0], vs.boxMin[1], vs.boxMin[2]);
  max = CXvec3(vs.boxMax[0], vs.boxMax[1], vs.boxMax[2]);
}

bool GLspr3GetMoveVector(unsigned id, float ta, float tb, float rangeStart, float rangeEnd, CXvec3& out) {
  out = CXvec3(0, 0, 0);
  const CXspr3View v = GLspr3GetSpr3(id);
  if (!v.valid()) return false;
  const float a = GLspr3WrapTime(ta, v.duration()), b = GLspr3WrapTime(tb, v.duration());
  if (a < rangeStart || a > rangeEnd || b < rangeStart || b > rangeEnd) {
    D_safelog("getmovevector: bit %08x, range %1.3f to %1.3f, ta %1.3f, tb %1.3f\n", id, double(rangeStart),
              double(rangeEnd), double(a), double(b));
    return false;
  }
  CXvec3 ra, rb, rs, re;
  // Every root is looked up (each one missing leaves its term zero) before the result is judged.
  const bool foundA = rootAt(v, a, ra), foundB = rootAt(v, b, rb);
  bool ok = foundA && foundB;
  if (a <= b) {
    out = rb - ra;
  } else {
    const bool foundS = rootAt(v, rangeStart, rs), foundE = rootAtEnd(v, rangeEnd, re);
    ok = ok && foundS && foundE;
    out = rb - rs + re - ra;
  }
  return ok;
}

bool GLspr3GetSequence(unsigned id, unsigned key, float& start, float& end, unsigned& flags) {
  const CXspr3View v = GLspr3GetSpr3(id);
  uint32_t count, offset;
  if (!v.valid() || !v.table(0, count, offset)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const TXspr3Sequence s = v.sequence(offset, i);
    if (s.key == key) {
      start = s.start, end = s.end, flags = s.flags;
      return true;
    }
  }
  return false;
}

int GLspr3CountShots(unsigned id, float t0, float t1) {
  if (!(t0 < t1)) return 0;
  const CXspr3View v = GLspr3GetSpr3(id);
  uint32_t count, offset;
  if (!v.valid() || !v.table(1, count, offset)) return 0;
  int n = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const float m = v.shot(offset, i);
    if (t0 <= m && m < t1) ++n;
  }
  return n;
}

unsigned GLspr3GetSound(unsigned id, float t0, float t1, float& value, unsigned& flags) {
  TXspr3SoundFrame f;
  if (GLspr3GetSound(id, t0, t1, &f, 1) != 1) return 0;
  value = f.value;
  flags = f.flags;
  return f.sound;
}

int GLspr3GetSound(unsigned id, float t0, float t1, TXspr3SoundFrame* out, int max) {
  if (!(t0 < t1) || max <= 0) return 0;
  const CXspr3View v = GLspr3GetSpr3(id);
  uint32_t count, offset;
  if (!v.valid() || !v.table(2, count, offset)) return 0;
  int n = 0;
  for (uint32_t i = 0; i < count && n < max; ++i) {
    const TXspr3SoundFrame f = v.sound(offset, i);
    if (t0 <= f.time && f.time < t1) out[n++] = f;
  }
  return n;
}
