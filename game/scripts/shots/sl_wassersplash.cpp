// Water splashes: the ring model and the ripples the player and the enemies leave on the surface they move in.
#include "game/scripts/shots/sl_wassersplash.h"

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_func_support.h"

namespace {

// Words 18-20 hold floats in an int array of the record.
float& animWord(o_wassersplash* self, int i) {
  // Indices 0 to 2 reach words 18 to 20, counted from the TXslObject base.
  return reinterpret_cast<float*>(static_cast<TXslObject*>(self))[18 + i];
}

// Fills both function places of the "start" state, so the end flag is tested whichever of them
// runs.
void s_wassersplash_start(o_wassersplash* self) {
  if (self->flags & kSplashAnimationEnded) {
    SL_die(self);
    SL_exit();
  }
}

// rand()/32767: 0 .. 1.
float fraction() { return float(GLrandom()) / float(kRandomMax); }

void ring(const CXvec3& at) {
  r_vector p{at.x, at.y, at.z};
  // The new object is not kept: it removes itself from its own state once its animation has ended.
  SL_new<o_wassersplash, r_vector, int>(p, kSplashRipple);
}

// The level time has reached the swimmer's next splash and the depth lies in [low, high].
bool due(float depth, float low, float high, float nextSplash, float now) {
  // Both depth bounds are inclusive, and a time equal to nextSplash already counts.
  return depth >= low && depth <= high && now >= nextSplash;
}

}  // namespace

TXsplashWindow GLsplashWindow(int kind) {
  if (kind == kSplashEnter) return {1.0f / 30.0f, 1.0f / 30.0f, 2.0f / 3.0f};
  if (kind == kSplashRipple) return {2.0f / 3.0f, 2.0f / 3.0f, 0.9f};
  return {0, 0, 0};
}

o_wassersplash* fC_wassersplash__666init(o_wassersplash* self, r_vector position, int kind) {
  GLbaseInit(self, int(kSplashModel), position, 0);
  self->flags = (self->flags & ~kSplashClearedFlag) | kSplashSetFlags;
  const TXsplashWindow w = GLsplashWindow(kind);
  // The time starts at the window's first value, so a ripple begins at 2/3 s and skips the entry
  // part.
  animWord(self, 0) = w.time;
  animWord(self, 1) = w.first;
  animWord(self, 2) = w.last;
  return self;
}

void fB_macheWasserKringel(TXslObject* legs) {
  if (!legs) SL_nullptr();
  auto* p = static_cast<o_player_beine*>(legs);
  if (p->medium < 1 || p->medium > 3) return;
  const float now = GLfuncLevelTime();
  if (!due(p->wassertiefe, 0.1f, 1.6f, p->wellen_zeit, now)) return;
  // Counted from now and not from the old due time, so a long stay out of water leaves no backlog
  // of rings. At now = 10 a fraction of 0.5 gives 10.2.
  p->wellen_zeit = now + 0.1f + 0.2f * fraction();
  ring({p->position.x, p->position.y - p->wassertiefe, p->position.z});
}

void GLsplashEnemy(TXsplashSwimmer& e) {
  const float now = GLfuncLevelTime();
  if (!due(e.depth, 0.001f, 1.5f, e.nextSplash, now)) return;
  // The only field changed here, and the only one the calling templates copy back to the enemy's
  // record.
  e.nextSplash = now + 0.1f + 0.2f * fraction();
  ring({e.position.x, e.position.y - e.depth, e.position.z});
}

void GLsplashEnemy2(TXsplashSwimmer& e) {
  const float now = GLfuncLevelTime();
  if (!due(e.depth, 0.001f, 1.5f, e.nextSplash, now)) return;
  e.nextSplash = now + 0.3f;
  const float y = e.position.y - e.depth - 0.3f;
  const float r1 = fraction(), r2 = fraction(), r3 = fraction(), r4 = fraction();
  // Lies 0.8 to 0.3 below the enemy's x and 0.6 to 0.1 below its z.
  const CXvec3 first{e.position.x - 0.8f + 0.5f * r1, y, e.position.z - 0.6f + 0.5f * r2};
  ring(first);
  // Offset from the first ring, not from the enemy, so r1 and r2 shift both. Relative to the enemy
  // it lands at +0.8 to +1.8 in x and +0.6 to +1.6 in z.
  ring({first.x + 1.6f + 0.5f * r3, y, first.z + 1.2f + 0.5f * r4});
}

void SLregisterWassersplash() {
  SLclass<o_wassersplash, o_base>("wassersplash", 1)
      .init<&fC_wassersplash__666init>()
      .state<&s_wassersplash_start, &s_wassersplash_start>("start")
      .add();
  // The enemy versions depend on a record type, so SLregisterEnemySplashes registers them instead.
  SL_addfunction<&fB_macheWasserKringel>();
}
