// Texture animation: the global slot table with its steps, the per-object group step, and the one frame function
// model and level drawing share.
#include "model/xspr3_texanim.h"

#include <cmath>
#include <cstring>

#include "data/xbit.h"

// Turns material texture ids into the id of the frame to draw. The step functions move phases once
// per time step, and GLspr3TexAnimFrame folds a phase into the run of existing frames at lookup.
// Global slots keep their phase here and come into use on their first lookup; object groups use
// phases owned by the caller.
TXspr3GlobalTexAnim GLspr3GlobalTexAnim[kSpr3GlobalTexAnimSlots] = {};

namespace {

constexpr uint32_t kGroupIds = 4096;

// (offset + truncated frame) modulo count, never negative; a frame that is not a number gives 0.
uint32_t wrap(double offset, double frame, uint32_t count) {
  if (!std::isfinite(frame)) return 0;
  // Offset 3, frame -5 and count 8 give -2, which the next line lifts to 6.
  double r = std::fmod(offset + std::trunc(frame), double(count));
  if (!(r >= 0)) r = r < 0 ? r + count : 0;
  if (r >= count) r = 0;
  return uint32_t(r);
}

// First use of a global slot: the run of consecutive ids that exist from the first one found.
void setUp(TXspr3GlobalTexAnim& slot, uint32_t base) {
  uint32_t i = 0;
  while (i < 256 && !GLbitExist(base | i, 0)) ++i;
  // With no id found, count stays 0 and the next lookup probes again.
  if (i == 256) return;
  uint32_t n = 0;
  while (i + n < 256 && GLbitExist(base | (i + n), 0)) ++n;
  slot.first = i;
  slot.count = n;
  // A speed set beforehand is kept together with its flags; only a zero speed gets the default.
  if (slot.speed == 0.0f) {
    slot.speed = 10.0f;
    slot.flags |= kSpr3TexAnimForwards;
  }
}

bool within(float t, const TXspr3TexAnimGroup& g) { return t >= g.start && t <= g.end; }

}  // namespace

void GLspr3GlobalTexAnimStep(float dt) {
  for (TXspr3GlobalTexAnim& s : GLspr3GlobalTexAnim) {
    if (s.count == 0) continue;
    if (s.flags & kSpr3TexAnimForwards)
      s.phase += dt * s.speed;
    else
      s.phase -= dt * s.speed;
  }
}

void GLspr3GlobalTexAnimOfs(unsigned value) {
  for (TXspr3GlobalTexAnim& s : GLspr3GlobalTexAnim)
    if (s.count != 0) s.phase = float(value);
}

TXspr3TexAnimGroup GLspr3TexAnimGroup(const TXspr3& object, int g) {
  TXspr3TexAnimGroup group;
  std::memcpy(&group, object.texAnim[g], sizeof group);
  return group;
}

void GLspr3TexAnimStep(const TXspr3& object, float t0, float t1, float* phases) {
  if (object.texAnimBase == 0) return;
  for (int g = 0; g < kSpr3TexAnimGroups; ++g) {
    const TXspr3TexAnimGroup group = GLspr3TexAnimGroup(object, g);
    if (group.count == 0) continue;
    float& p = phases[g];
    const double count = group.count;
    if (within(t1, group)) {
      // Time running backwards leaves the phase as it is.
      if (t1 > t0) p += (t1 - t0) * group.speed;
    } else if (!(group.flags & kSpr3TexAnimNoRoundUp) && within(t0, group)) {
      // Leaving the window completes the cycle: with count 8, phase 13.4 becomes 16, which is
      // frame 0 again.
      p = float(count * (std::trunc(double(p) / count) + 1));
    }
    // At the cycle limit the phase is held on the last frame: count 8 and limit 2 turn 16 into 15.
    if (group.limit != 0 && std::trunc(std::trunc(double(p)) / count) >= double(group.limit))
      p = float(count * group.limit - 1);
  }
}

void GLspr3TexAnimStep(unsigned id, float t0, float t1, float* phases) {
  const CXspr3View v = GLspr3GetSpr3(id);
  if (!v.valid()) return;
  GLspr3TexAnimStep(v.header(), t0, t1, phases);
}

uint32_t GLspr3TexAnimFrame(uint32_t texture, const TXspr3* object, const float* phases) {
  if ((texture & 0xFFFF0000u) == kSpr3GlobalTexAnimIds) {
    TXspr3GlobalTexAnim& slot = GLspr3GlobalTexAnim[(texture >> 8) & 0xFF];
    if (slot.count == 0) setUp(slot, texture & 0xFFFFFF00u);
    if (slot.count == 0) return texture;
    const double at = double(texture & 0xFF) + double(slot.phase);
    // The id's low byte counts from the start of the 256 ids, so first is taken off before
    // wrapping and added back after. With first 16, count 8, low byte 18 and phase 7.5, 25 - 16 =
    // 9 wraps to 1, giving 17.
    return (texture & 0xFFFFFF00u) | ((slot.first + wrap(-double(slot.first), at, slot.count)) & 0xFF);
  }
  if (!object || !phases || object->texAnimBase == 0) return texture;
  const uint32_t base = object->texAnimBase;
  if (texture < base || texture - base >= kGroupIds) return texture;
  const int g = int((texture - base) / 256);
  const TXspr3TexAnimGroup group = GLspr3TexAnimGroup(*object, g);
  if (group.count == 0) return texture;
  double f = std::trunc(double(phases[g]));
  // Group phases grow in both directions of play; the direction is applied only here, unlike
  // global slots, whose phase itself runs backwards.
  if (!(group.flags & kSpr3TexAnimForwards)) f = -f;
  return base + uint32_t(g) * 256 + wrap((texture - base) & 255, f, group.count);
}
