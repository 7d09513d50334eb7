// Force fields: 100 slots whose boxes live in a grid of their own; queries read the cell of the position.
#include "level/xforcefield.h"

#include <cmath>

#include "debug/lib/libmain.h"
#include "level/xobjlist.h"

namespace xforcefield {
namespace {

// Keeps force fields in fixed slots and works out the force they exert at a point. One slot index
// ties together the field data, its in-use flag and the box entry handed to the grid, so an entry
// must stay in its place while its field lives. Add, Set and Remove keep field and grid box in
// step. The point queries walk the grid cell of the position and then test the exact shape,
// because sharing a cell does not mean being inside.
CXobjlist grid;
TXobjlistEntry entries[kForcefieldSlots];
TXforcefield fields[kForcefieldSlots];
bool used[kForcefieldSlots];

const int kCells[3] = {25, 12, 25};

CXvec3 vec(const float* f) { return {f[0], f[1], f[2]}; }

bool validSlot(int slot) { return slot >= 0 && slot < kForcefieldSlots && used[slot]; }

// Half extents count by magnitude here and in inside, so a negative one gives the same box in
// both.
void fieldBox(const TXforcefield& f, CXvec3& min, CXvec3& max) {
  const CXvec3 c = vec(f.centre);
  const CXvec3 h = f.sphere ? CXvec3{f.radius, f.radius, f.radius}
                            : CXvec3{std::fabs(f.half[0]), std::fabs(f.half[1]), std::fabs(f.half[2])};
  min = c - h;
  max = c + h;
}

// The strict comparisons put the surface itself outside, so a field of zero size holds no point.
bool inside(const TXforcefield& f, const CXvec3& p) {
  const CXvec3 d = vec(f.centre) - p;
  if (f.sphere) return f.radius * f.radius > d.length2();
  for (int a = 0; a < 3; ++a)
    if (!(std::fabs(f.half[a]) > std::fabs(d[a]))) return false;
  return true;
}

// The weight is 1 at the centre and falls in a straight line: with falloff 0.1 it is 0.5 at
// distance 5 and 0 at distance 10. Beyond that it turns negative, and the callers drop the field.
float weight(const TXforcefield& f, const CXvec3& p) { return 1.0f - (p - vec(f.centre)).length() * f.falloff; }

void freeAll() {
  for (int i = 0; i < kForcefieldSlots; ++i) {
    used[i] = false;
    entries[i] = TXobjlistEntry{};
  }
}

template <class Fn>
void forEachAt(const CXvec3& p, Fn fn) {
  // Link 0 ends the cell's list. The grid gives back entry pointers, and their offset in the array
  // is the slot.
  for (uint32_t l = grid.find(p); l; l = grid.next(l)) fn(int(grid.entryOf(l) - entries));
}

bool differs(const float* a, const float* b, int n) {
  for (int i = 0; i < n; ++i)
    if (std::fabs(a[i] - b[i]) >= 0.001f) return true;
  return false;
}

}  // namespace
}  // namespace xforcefield

void GLforcefieldInit(const CXvec3& min, const CXvec3& max) {
  using namespace xforcefield;
  grid.init(min, max, kCells);
  freeAll();
}

void GLforcefieldExit() {
  using namespace xforcefield;
  grid.exit();
  freeAll();
}

void GLforcefieldClear() {
  using namespace xforcefield;
  grid.clear();
  freeAll();
}

int GLforcefieldAdd(const TXforcefield& field) {
  using namespace xforcefield;
  for (int i = 0; i < kForcefieldSlots; ++i) {
    if (used[i]) continue;
    used[i] = true;
    fields[i] = field;
    fieldBox(field, entries[i].min, entries[i].max);
    grid.insert(&entries[i], false);
    return i;
  }
  D_safelog("forcefield: all %i slots in use\n", kForcefieldSlots);
  return -1;
}

void GLforcefieldGet(int slot, TXforcefield& out) {
  using namespace xforcefield;
  if (validSlot(slot)) out = fields[slot];
}

void GLforcefieldSet(int slot, const TXforcefield& field) {
  using namespace xforcefield;
  if (!validSlot(slot)) return;
  // The old values are copied because the comparisons below run after the slot has been
  // overwritten.
  const TXforcefield old = fields[slot];
  fields[slot] = field;
  const bool shape = (old.sphere != 0) != (field.sphere != 0);
  const bool size = field.sphere ? differs(&old.radius, &field.radius, 1) : differs(old.half, field.half, 3);
  if (shape || size || differs(old.centre, field.centre, 3)) {
    CXvec3 min, max;
    fieldBox(field, min, max);
    grid.resize(&entries[slot], min, max);
  }
}

void GLforcefieldRemove(int slot) {
  using namespace xforcefield;
  if (!validSlot(slot)) return;
  // The entry leaves the grid before its slot becomes free, since a later Add inserts the same
  // entry again.
  grid.remove(&entries[slot]);
  used[slot] = false;
}

void GLforcefieldQuery(const CXvec3& p, CXvec3& force) {
  using namespace xforcefield;
  forEachAt(p, [&](int i) {
    const TXforcefield& f = fields[i];
    if (!inside(f, p)) return;
    const float w = weight(f, p);
    // Tested before the clearing step, so a field whose weight has run out does not wipe the
    // force.
    if (!(w > 0.0f)) return;
    // This wipes the force the caller passed in as well as that of earlier fields; fields later in
    // the cell still add theirs.
    if (!f.additive) force = {0, 0, 0};
    if (f.radial) {
      const CXvec3 away = p - vec(f.centre);
      const float len = away.length();
      // Dividing by len leaves just the direction, so distance acts through w alone: w 0.5 and
      // force[2] 8 give a push of length 4. A negative force[2] pulls inward.
      if (len > 0.0f) force += away * (w * f.force[2] / len);  // at the centre it pushes nowhere
    } else {
      force += vec(f.force) * w;
    }
  });
}

bool GLforcefieldIn(int slot, const CXvec3& p) {
  using namespace xforcefield;
  return validSlot(slot) && inside(fields[slot], p);
}

int GLforcefieldFind(const CXvec3& p) {
  using namespace xforcefield;
  int best = -1;
  float strongest = 0.0f;
  forEachAt(p, [&](int i) {
    const TXforcefield& f = fields[i];
    if (!inside(f, p)) return;
    const float w = weight(f, p);
    if (!(w > 0.0f)) return;
    const float s = (vec(f.force) * w).length2();
    // Squared lengths rank like lengths. The test best < 0 admits a first field of zero force, and
    // the strict comparison keeps the earlier field on a tie.
    if (best < 0 || s > strongest) best = i, strongest = s;
  });
  return best;
}
