// The player's gun shots and the scatterer/accelerator builders: flight, trails, impacts on the level (decal,
// impact effect or broken glass), the scatterer's beam, casing, muzzle light and smoke, sounds and counters.
#include "game/scripts/shots/sl_shots_player.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/physics.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/shots/sl_fx_sprite.h"
#include "game/scripts/shots/sl_particle_burst.h"
#include "game/scripts/world/sl_counter.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "game/natives/sl_splitter.h"
#include "model/xlight.h"

namespace sl_shots_player {
namespace {

// Runs the player's shots through the same pattern of init, state steps and touched handlers, and
// builds the instant effects of the two particle weapons. A blaster or laser shot flies as an
// object and meets the level in levelImpact, which either breaks glass or leaves a decal. The
// scatterer and accelerator builders are instead given a finished hit point and only create what
// is seen and heard. Several GLshot helpers at file level hold rules for angles, glass, sound and
// smoke that other shot code can share. Muzzle lights and the scatterer's smoke are reused while
// they exist, so steady fire does not add new ones.
constexpr uint32_t kStartCrc = GLcrc32("start");
constexpr uint32_t kDeathCrc = GLcrc32("death");
constexpr uint32_t kSlowRemoveCrc = 0xEE0C92D1;  // "slow_remove"
constexpr uint32_t kSlowDeathCrc = 0xB81AE0FE;   // "slow_death"
constexpr uint32_t kShotBounce = 0x1, kShotMedium = 0x2;
constexpr float kDegrees = 57.2957795f;

constexpr uint32_t kImpactDecal = 0x100A0300, kPartikelDecal = 0x100A0307;
constexpr uint32_t kScattererHitSprite = 0xA000FE45, kScattererGlowSprite = 0xA000202B;
constexpr uint32_t kAcceleratorHitSprite = 0xA000FE4B;
constexpr uint32_t kPartikelHitSound = 0x20001007, kScattererSound = 0x20001000, kAcceleratorSound = 0x2000053F;
constexpr uint32_t kCasingClink = 0x2000100E;

[[noreturn]] void die(TXslObject* self) {
  SL_die(self);
  SL_exit();
}
float frac() { return SLrandomFraction(); }
int below(int n) { return int(GLrandom() % uint32_t(n)); }
r_vector rv(const CXvec3& v) { return {v.x, v.y, v.z}; }
CXvec3 cv(const r_vector& v) { return {v.x, v.y, v.z}; }

// Turns about the vertical axis and leaves y alone. A turn of 90 degrees takes (0, 0, 1) to (1, 0,
// 0).
CXvec3 turnY(const CXvec3& v, float degrees) {
  const float a = degrees / kDegrees;
  return {std::cos(a) * v.x + std::sin(a) * v.z, v.y, std::cos(a) * v.z - std::sin(a) * v.x};
}

// Moves towards the target from either side without passing it: from 2.9 to 3.0 by 0.2 gives 3.0.
// The step must not be negative.
float toward(float v, float target, float by) {
  return v < target ? std::min(v + by, target) : std::max(v - by, target);
}

const CXvec3* ownerPosition(const o_quelm_shot* self) {
  // The reference may be empty once the shooter is gone, and only a "base" has the position that
  // is read here, so both are tested before the cast.
  const TXslObject* o = self->owner.get();
  if (o && GLslcppObjectIsA(o, "base")) return &static_cast<const o_base*>(o)->position;
  return nullptr;
}

// Handed on as a function and not as a number, so each broken pane draws its own count from 6 to
// 25.
int blasterPieces() { return below(20) + 6; }

struct Decal {
  uint32_t texture;
  // With more than one, the textures must have consecutive ids, because the choice is made by
  // adding to the first.
  int textures;  // how many from `texture` on
  uint32_t colour;
  // The final size is the first value plus a random share of the second.
  float size, sizeRange;
  int lifeMs;
  float fade;
};
constexpr Decal kBlasterDecal{kImpactDecal, 1, 0x1F1F1F, 0.4f, 0.5f, 100000, 0.0001f};
constexpr Decal kLaserDecal{kImpactDecal, 1, 0x1F1F1F, 0.3f, 0.5f, 100000, 0.0001f};
constexpr Decal kPartikelDecalSpec{kPartikelDecal, 3, 0xFFFFFF, 0.05f, 0.25f, 60000, 0.00002f};

void decal(const Decal& d, const r_vector& hit) {
  r_vector at = hit;
  // The particle decal has 3 textures, so it uses 0x100A0307 to 0x100A0309. With a single texture
  // no random number is drawn.
  const uint32_t texture = d.texture + uint32_t(d.textures > 1 ? below(d.textures) : 0);
  const float size = d.size + d.sizeRange * frac();
  fH_lev1decaladd(at, texture, d.colour, size, float(below(360)), d.lifeMs, d.fade);
}

// The level impact every gun shares: glass near the hit breaks; otherwise the decal and the gun's own effect.
// Returns whether glass broke.
bool levelImpact(const r_vector& hit, const r_vector& from, float pieceSize, const Decal& d) {
  // Broken glass leaves no surface to mark, so the decal is skipped. The caller uses the result to
  // leave out its own effect as well.
  if (GLshotBreakGlass(hit, from, pieceSize, &blasterPieces, 5.0f, 150.0f) > 0) return true;
  decal(d, hit);
  return false;
}

void muzzleFlash(const CXvec3& at, r_vector colour) {
  // One shot light at a time: while one exists, a new shot adds none and the old one keeps its
  // place and colour.
  if (GLshotLightExists()) return;
  r_vector p = rv(at);
  SL_new<o_shot_light, r_vector&, r_vector&>(p, colour);
}

template <class F>
void count(F field) {
  // Takes a pointer to the counter's field, so one function serves each gun. Without a counter
  // object nothing is counted.
  if (o_quelm_counter* c = GLshotCounters()) ++(c->*field);
}

// ---------------------------------------------------------------- blaster_shot

void fC_blaster_shot_mache_aufprall(o_blaster_shot*, r_vector& point) {
  SL_newByName<r_vector&>("particle_gelb", point);
}

// The middle of the shot's box and not its position. A box from 0 to 2 on an axis gives 1.
r_vector boxCentre(const o_baseshot* self) {
  const CXvec3 c = (self->entry.min + self->entry.max) * 0.5f;
  return rv(c);
}

void s1_blaster_shot_start(o_blaster_shot* self) {
  r_vector at = boxCentre(self);
  SL_newByName<r_vector&>("particle_gelb_klein", at);
  // The entry step counts: a lifetime of 0 ends the shot at its first step, after its one trail burst.
  if (!(self->stateTime < self->lifetime)) die(self);
}

void fC_blaster_shot_touched(o_blaster_shot* self, TXslObject*) {
  // Against an object or entity the burst goes to the middle of the box; against the level it goes
  // to the position, which is the hit point.
  r_vector at = boxCentre(self);
  SL_call(self, slot_blaster_shot_mache_aufprall, at);
  SL_stateset(self, kDeathCrc);
}

void fB_blaster_shot_touchedLevel(o_blaster_shot* self) {
  r_vector hit = rv(self->position);
  const CXvec3* o = ownerPosition(self);
  // The burst appears only when no glass broke. Without an owner, the pieces get the hit itself as
  // their source.
  if (!levelImpact(hit, o ? rv(*o) : hit, kQuelmShotSplitSize, kBlasterDecal))
    SL_call(self, slot_blaster_shot_mache_aufprall, hit);
  SL_stateset(self, kDeathCrc);
  SL_exit();
}

// ---------------------------------------------------------------- pLaser_shot

void flash(const CXvec3& at) {
  r_vector p = rv(at);
  SL_new<o_fx_sprite_mult, int, r_vector&, float, float, float, float>(kPLaserShotModel, p, 1.0f, 5.0f, 5.3333f, 1.0f);
}

// Runs on each entry into start, so after a bounce it holds the reflected velocity.
void s_pLaser_shot_start(o_pLaser_shot* self) { self->savedVelocity = self->velocity; }
void s1_pLaser_shot_start(o_pLaser_shot* self) {
  self->animTime += SL_curdeltatime;
  // Plays from 1.0 to 2.97 once and then repeats from 2.0; the 5.0 set by a level hit is brought
  // back to 2.0 here as well.
  if (self->animTime > 2.9667f) self->animTime = 2.0f;
  r_vector at = rv(self->position);
  SL_newByName<r_vector&>("pLaserPartikelWeissBlau3", at);
  // Counted from creation, so bounces do not prolong the flight.
  if (GLfuncLevelTime() - self->createTime > self->lifetime + kPLaserShotAfterLife) {
    self->animTime = 3.0f;
    SL_stateset(self, kDeathCrc);
    SL_exit();
  }
}

void fB_pLaser_shot_touchedLevel(o_pLaser_shot* self) {
  r_vector hit = rv(self->position);
  const CXvec3* o = ownerPosition(self);
  // The result is not used: the shot reflects whether it broke glass or marked a wall.
  levelImpact(hit, o ? rv(*o) : hit, 0.5f, kLaserDecal);
  // A fading shot may still hit the level, but must not return to start through reflect_s.
  if (self->stateCrc == kDeathCrc) return;
  self->animTime = 5.0f;
  SL_stateset(self, kPLaserReflectCrc);
}

// Turns the model along the velocity as it is after the bounce, flashes and goes straight back to
// flight, which leaves the step of this state empty.
void s_pLaser_shot_reflect_s(o_pLaser_shot* self) {
  self->angles = GLshotAnglesAlong(self->velocity);
  flash(self->position);
  SL_stateset(self, kStartCrc);
  SL_exit();
}
void s1_pLaser_shot_nothing(o_pLaser_shot*) {}

void fC_pLaser_shot_touchedObject(o_pLaser_shot* self, TXslObject* other) {
  // Contact with the shooter ends the handler here, before the flash and the change of state, so
  // the shot flies on.
  if (other && other == self->owner.get()) SL_exit();
  flash(self->position);
  SL_stateset(self, kDeathCrc);
}
void fC_pLaser_shot_touchedEntity(o_pLaser_shot* self, TXslObject*) {
  flash(self->position);
  SL_stateset(self, kDeathCrc);
}
int fC_pLaser_shot_get_damage(o_pLaser_shot* self, int) { return GLquelmShotDamageToInt(self->damage); }

void s1_pLaser_shot_death(o_pLaser_shot* self) {
  // Double speed: from 3.0 the shot halts after about 0.33 seconds and is gone after about 0.67.
  self->animTime += 2.0f * SL_curdeltatime;
  if (self->animTime > 3.6667f) self->velocity = {0, 0, 0};
  if (self->animTime > 4.3333f) die(self);
}

// ---------------------------------------------------------------- partikel_shot1

o_partikel_shot1* fF_partikel_shot1__666init(o_partikel_shot1* self, r_vector& start, r_vector& end,
                                             r_vector& direction, r_vector& angles, float fullLength,
                                             TXslObject* owner) {
  fE_quelm_shot__666init(self, kPartikelBeamModel, start, owner);
  self->beamStart = cv(start);
  self->beamEnd = cv(end);
  self->angles = cv(angles);
  CXvec3 d = cv(direction);
  // A direction with all three parts below 0.001 cannot be normalised sensibly, so it is kept as
  // it is and the view's angles stay. Otherwise it is brought to length 1, (0, 0, 5) becoming (0,
  // 0, 1).
  if (std::fabs(d.x) >= 0.001f || std::fabs(d.y) >= 0.001f || std::fabs(d.z) >= 0.001f) {
    d = d * (1.0f / std::sqrt(d * d));
    // The beam lies along its own line: turned by the view's angles, a beam whose trace spread off the view's
    // axis stood askew of that line, its near end wide of the muzzle.
    r_vector along = rv(d), turned = angles;
    fC_vectoangle(along, turned);
    self->angles.x = turned.x, self->angles.y = turned.y;
  }
  self->beamDir = d;
  self->fullLength = fullLength;
  // The beam begins at a tenth of its full length and grows from there: 40 units start as 4.
  self->length = 0.1f * fullLength;
  // Needs the start, the direction and the length, so it comes after all three.
  SL_call(self, slot_partikel_shot1_calcOrigin);
  count(&o_quelm_counter::firedPartikel);
  return self;
}

void fB_partikel_shot1_calcOrigin(o_partikel_shot1* self) {
  // The model is placed by its middle, so the near end stays at the start while the beam grows. A
  // length of 4 puts the centre 2 units ahead and sets the scale to 2.
  r_vector centre = rv(self->beamStart + self->beamDir * (self->length * 0.5f));
  SL_call(self, slot_baseshot_setorigin, centre);
  self->position = cv(centre);
  self->scale.z = self->length * 0.5f;
}

void s1_partikel_shot1_start(o_partikel_shot1* self) {
  self->length += 200.0f * SL_curdeltatime;
  // Reaching full length removes the beam, and die does not return, so the placing below is
  // skipped. A 40 unit beam starting at 4 takes 36 / 200, or 0.18 seconds; a full length of 0 ends
  // at the first step.
  if (self->length >= self->fullLength) die(self);
  SL_call(self, slot_partikel_shot1_calcOrigin);
}
void fC_partikel_shot1_touchedObject(o_partikel_shot1* self, TXslObject* other) {
  // The beam starts at the shooter's own muzzle, so contact with the shooter must not end it.
  if (other && other == self->owner.get()) SL_exit();
  SL_stateset(self, kDeathCrc);
}
void fB_partikel_shot1_touchedLevel(o_partikel_shot1* self) { SL_stateset(self, kDeathCrc); }
void s1_partikel_shot1_death(o_partikel_shot1* self) { die(self); }

// ---------------------------------------------------------------- huelse_partikelstreuer

o_huelse_partikelstreuer* fG_huelse_partikelstreuer__666init(o_huelse_partikelstreuer* self, r_vector& position,
                                                             r_vector& velocity, r_vector& angles, TXslObject* owner,
                                                             TXslObject* target, int model) {
  // The velocity given here does not last: it is replaced below by the random throw.
  GLmoerserBounceInit(self, position, velocity, owner, target, model);
  // A turn rate in degrees per second, about -50 to 50, so the casing may spin either way.
  self->spin = 100.0f * frac() - 50.0f;
  self->angles = cv(angles);
  const float r1 = frac(), r2 = frac(), r3 = frac();
  // The throw in the shooter's own frame: 2 to 3 sideways, 1 to 2 downwards and 4.3 to 5.3
  // forwards.
  CXvec3 v{2.0f + r1, r2 - 2.0f, 4.3f + r3};
  if (owner && GLslcppObjectIsA(owner, "base")) {
    auto* o = static_cast<o_base*>(owner);
    // Turns the throw with the shooter's yaw and adds 30 percent of the shooter's velocity, so a
    // casing from a running player carries some of that motion. Without such an owner the throw
    // stays along the world's axes.
    v = turnY(v, o->angles.y) + GLbaseVelocity(o) * 0.3f;
  }
  self->velocity = v;
  return self;
}

void s1_huelse_partikelstreuer_start(o_huelse_partikelstreuer* self) {
  // Grows at 2.0 per second and stops at 3.0, so from a scale of 1.0 it takes one second.
  const float s = toward(self->scale.x, 3.0f, 2.0f * SL_curdeltatime);
  self->scale = {s, s, s};
  if (!self->landed) self->angles.y += self->spin * SL_curdeltatime;
}

void fB_huelse_partikelstreuer_halbiereSpeed(o_huelse_partikelstreuer* self) {
  self->velocity *= 0.3f;
  ++self->bounceCount;
  self->spin = 100.0f * frac() - 50.0f;
  // Only the first five bounces may sound, and not while the clink is still playing, so a pile of
  // casings stays quiet. The volume argument lies between -100 and -299.
  if (self->bounceCount <= 5 && !fB_soundisplaying(kCasingClink))
    GLshotSound(kCasingClink, -100 - below(200), rv(self->position), 0);
}

void fB_huelse_partikelstreuer_touchedLevel(o_huelse_partikelstreuer* self) {
  // A casing at rest ignores further contacts, so it neither clinks nor restarts its wait.
  if (self->landed) return;
  SL_call(self, slot_moerser_bounce_halbiereSpeed);
  const CXvec3 v = self->velocity;
  // Tests the speed left after the slowing, so the impact may be faster than the limit by a factor
  // of more than three and still be the last.
  if (std::sqrt(v * v) < kBounceLanding) {
    self->flags &= ~kShotBounce;
    SL_stateset(self, kSlowRemoveCrc);
    self->landed = 1;
  }
}

void fC_huelse_partikelstreuer_touchedEntity(o_huelse_partikelstreuer* self, TXslObject*) {
  // The call below slows it once more by the same factor, so 10.0 ends as 0.9 after one entity
  // contact.
  self->velocity *= 0.3f;
  // Entering the state again would run its entry step a second time, so a casing already in it is
  // left there.
  if (self->stateCrc != kSlowDeathCrc) SL_stateset(self, kSlowDeathCrc);
  SL_call(self, slot_moerser_bounce_halbiereSpeed);
}

void s_huelse_partikelstreuer_slow_remove(o_huelse_partikelstreuer* self) { self->flags &= ~kShotMedium; }
void s1_huelse_partikelstreuer_slow_remove(o_huelse_partikelstreuer* self) {
  // A casing on the ground stays for 5 seconds.
  if (self->stateTime > 5.0f) die(self);
}

void slowDeathStep(o_huelse_partikelstreuer* self) {
  // Eases the vertical speed to zero at 2.0 per second, so the casing drifts instead of falling
  // on.
  self->velocity.y = toward(self->velocity.y, 0.0f, 2.0f * SL_curdeltatime);
  // Counts bounces since creation and not since the state began, so a casing that has already
  // bounced three times goes at once.
  if (self->bounceCount >= 3 || self->stateTime >= 1.5f) die(self);
}
// The entry runs the same step as later ones, so the end conditions are tested without a delay.
void s_huelse_partikelstreuer_slow_death(o_huelse_partikelstreuer* self) {
  slowDeathStep(self);
  SL_exit();
}
void s1_huelse_partikelstreuer_slow_death(o_huelse_partikelstreuer* self) { slowDeathStep(self); }

// ---------------------------------------------------------------- decreasing_shot_light

TXlightSource& source(o_light* self) {
  // The light source begins 14 words into the object, the same fixed offset as for the enemies'
  // lights; it must match the layout of o_light.
  return *reinterpret_cast<TXlightSource*>(reinterpret_cast<int32_t*>(self) + 14);
}

o_decreasing_shot_light* fC_decreasing_shot_light__666init(o_decreasing_shot_light* self, r_vector& position,
                                                           r_vector& colour) {
  // Borrows the plain shot light's init by treating the object as one, which holds only while the
  // two share the layout that init writes to.
  fC_shot_light__666init(reinterpret_cast<o_shot_light*>(self), position, colour);
  return self;
}

void s1_decreasing_shot_light_start(o_decreasing_shot_light* self) {
  TXlightSource& s = source(self);
  // Each channel falls by 0.3 per second and stops at zero by itself. From (0.6, 0.1, 0.1), green
  // and blue are gone after a third of a second while red is still at 0.5.
  const float by = 0.3f * SL_curdeltatime;
  for (TXcolor* c : {&s.ambient, &s.diffuse, &s.specular}) {
    c->r = std::max(0.0f, c->r - by);
    c->g = std::max(0.0f, c->g - by);
    c->b = std::max(0.0f, c->b - by);
  }
  if (self->stateTime > kShotLightLife) die(self);
}
void fB_decreasing_shot_light__666exit(o_decreasing_shot_light* self) { self->ref = nullptr; }

void setLightColour(o_light* light, const TXcolor& c) {
  TXlightSource& s = source(light);
  s.ambient = s.diffuse = s.specular = c;
}

// ---------------------------------------------------------------- particle_pstreuer_rauch

o_particle_pstreuer_rauch* fC_particle_pstreuer_rauch__666init(o_particle_pstreuer_rauch* self, r_vector& position,
                                                               TXslObject* keepAlive) {
  self->texture = int(0x10030401u);
  self->size = -1.0f;
  self->colour = 0xFFFFFFFFu;
  self->scale = {1, 1, 1};
  self->position = cv(position);
  self->drawFlags |= 1;
  self->keepAlive = keepAlive;
  // Draws five directions once for this emitter; the smoke step later picks among them. They
  // spread up to 0.5 to the sides and point down by 0.3 to 1.3.
  for (CXvec3& d : self->drift) {
    const float a = frac(), b = frac(), c = frac();
    d = {0.5f - a, -0.3f - b, 0.5f - c};
  }
  return self;
}

void fD_particle_pstreuer_rauch_addParticle(o_particle_pstreuer_rauch* self, r_vector& position, int n) {
  // Each puff starts black at size 0.1 and gets its grey from the next smoke step.
  GLshotSmokeAdd(self->particles, position, n, 0.025f, 0, 0.1f);
}

void s1_particle_pstreuer_rauch_start(o_particle_pstreuer_rauch* self) {
  // The emitter stays while something keeps it alive or puffs remain. The scatterer passes no such
  // object, so there it goes once the last puff is gone.
  if (!self->keepAlive.get() && self->particles.size() == 0) die(self);
  // Puffs grow by 0.1 per second, so from 0.1 they reach the limit of 0.2 after one second.
  GLshotSmokeStep(self->particles, self->drift, 0.2f, 600.0f, 0xFF000000u);
}

// ---------------------------------------------------------------- the builders

int partikelSample(uint32_t base) { return int(base) + below(4); }

void firingSound(uint32_t sample, const r_vector& muzzle, int remote) {
  // The test is for this very sample, so another of the four variants may still overlap it. The
  // last argument of the sound tells a remote player's shot, 0, from the local one, 1.
  if (fB_soundisplaying(sample)) return;
  GLshotSound(sample, 0, muzzle, remote ? 0 : 1);
}

}  // namespace
}  // namespace sl_shots_player

CXvec3 GLshotAnglesAlong(const CXvec3& v) {
  using namespace sl_shots_player;
  const float yaw = std::atan2(v.x, v.z) * kDegrees;
  // Turning back by the yaw puts the vector into the plane of y and z, so the pitch can be read
  // from two values. (1, 0, 0) gives yaw 90 and pitch 180; the 180 matches the turn that the laser
  // inits add to the model. A zero vector gives yaw 0.
  const CXvec3 back = turnY(v, -yaw);
  return {std::atan2(-back.y, back.z) * kDegrees + 180.0f, yaw, 0.0f};
}

o_quelm_counter* GLshotCounters() {
  // Tests each link from world to counter before its cast and gives null if one is missing, so
  // callers must check the result.
  TXslObject* w = fA_getworldobject();
  if (!w || !GLslcppObjectIsA(w, "world")) return nullptr;
  TXslObject* c = static_cast<o_world*>(w)->counterObject;
  return c && GLslcppObjectIsA(c, "quelm_counter") ? static_cast<o_quelm_counter*>(c) : nullptr;
}

void GLshotSound(uint32_t sample, int volume, const r_vector& at, int mode) {
  r_vector p = at;
  call_fF_world_insertSound(int(sample), volume, p, mode);
}

int GLshotBreakGlass(const r_vector& hit, const r_vector& from, float pieceSize, int (*pieces)(), float nearSound,
                     float farSound) {
  std::array<r_splitter, kQuelmShotSplitMax> found{};
  r_vector at = hit;
  const int n = GLshotFindBreakables(at, kQuelmShotSplitRadius, std::span<r_splitter>(found));
  // Zero tells the caller that no glass was near and that it should leave its own mark.
  if (n <= 0) return 0;
  r_vector centre{found[0].x, found[0].y, found[0].z}, still{0, 0, 0};
  fH_soundplay3dx(kQuelmShotSplitSound, centre, still, nearSound, farSound, 0, 0);
  r_vector source = from;
  // Stops at the array's size as well as at the count. The pieces function is called once per
  // pane.
  for (int i = 0; i < n && i < kQuelmShotSplitMax; ++i)
    fH_createsplitter(found[size_t(i)].solid, source, at, 1, pieceSize, pieces(), kQuelmShotSplitFunction);
  return n;
}

o_blaster_shot* fH_blaster_shot__666init(o_blaster_shot* self, r_vector& position, r_vector& direction,
                                         r_vector& angles, TXslObject* owner, float damage, float speed,
                                         float lifetime) {
  using namespace sl_shots_player;
  fE_quelm_shot__666init(self, kBlasterShotModel, position, owner);
  self->damage = damage;
  // The direction should have length 1, or the shot flies faster or slower than speed says.
  self->velocity = cv(direction) * speed;
  self->angles = cv(angles);
  self->lifetime = lifetime;
  muzzleFlash(self->position, {0.4f, 0.4f, 0.0f});
  count(&o_quelm_counter::firedEZ);
  return self;
}

o_pLaser_shot* fH_pLaser_shot__666init(o_pLaser_shot* self, r_vector& position, r_vector& angles, r_vector& direction,
                                       TXslObject* owner, float damage, float speed, float lifetime) {
  using namespace sl_shots_player;
  fE_quelm_shot__666init(self, kPLaserShotModel, position, owner);
  self->damage = damage;
  self->velocity = cv(direction) * speed;
  self->angles = cv(angles);
  self->lifetime = lifetime;
  self->createTime = GLfuncLevelTime();
  self->scale = {1.8f, 1.8f, 1.8f};
  self->bounceFactor = 1.0f;
  // Turns only the model. The flight follows direction, so the velocity above is not affected.
  self->angles.x += 180.0f;
  // Bounce becomes the only flag; with the factor of 1.0 the shot keeps its speed at a wall.
  self->flags = kShotBounce;
  muzzleFlash(self->position, {0.4f, 0.4f, 0.3f});
  count(&o_quelm_counter::firedTrillium);
  self->animTime = 1.0f;
  return self;
}

void fH_erzeugePartikelstreuer(TXslObject* player, r_vector& muzzle, r_vector& hit, r_vector& angles,
                               r_vector& direction, int hitObject, int remote) {
  using namespace sl_shots_player;
  // Null for a missing player or one that is no "base"; the casing then starts with pitch and yaw
  // 0.
  const o_base* p = player && GLslcppObjectIsA(player, "base") ? static_cast<const o_base*>(player) : nullptr;
  r_vector casingAngles{p ? p->angles.x : 0.0f, p ? p->angles.y : 0.0f, 270.0f}, up{0, 10.0f, 0};
  SL_new<o_huelse_partikelstreuer, r_vector&, r_vector&, r_vector&, TXslObject*, TXslObject*, int>(
      muzzle, up, casingAngles, player, nullptr, kPartikelCasingModel);
  // The beam starts at the muzzle: the weapon hangs just before the eye, so a start one unit behind the muzzle lies
  // behind the eye and the beam came in from the edge of the view past the weapon in hand.
  r_vector start = muzzle;
  // The distance from muzzle to hit becomes the beam's full length. If both are the same point it
  // is 0, and the beam ends at its first step.
  const CXvec3 span = cv(hit) - cv(muzzle);
  SL_new<o_partikel_shot1, r_vector&, r_vector&, r_vector&, r_vector&, float, TXslObject*>(
      start, hit, direction, angles, std::sqrt(span * span), player);
  // A hit object gets the sound alone, because a decal would hang in the air once the object
  // moved. For the level, broken glass has its own sound and takes the place of decal, sprite and
  // hit sound.
  if (hitObject) {
    GLshotSound(uint32_t(partikelSample(kPartikelHitSound)), 0, hit, 0);
  } else if (GLshotBreakGlass(hit, muzzle, 0.5f, &blasterPieces, 5.0f, 150.0f) == 0) {
    decal(kPartikelDecalSpec, hit);
    auto* s = SL_new<o_fx_sprite, int, r_vector&, float>(int(kScattererHitSprite), hit, 0.4f);
    s->frameTime = 1.0f;
    s->angles = cv(angles);
    GLshotSound(uint32_t(partikelSample(kPartikelHitSound)), 0, hit, 0);
  }
  firingSound(uint32_t(partikelSample(kScattererSound)), muzzle, remote);
  // The glow at the hit appears in each case, with a size from 0.5 to 1.0.
  SL_new<o_fx_sprite, int, r_vector&, float>(int(kScattererGlowSprite), hit, 1.0f - 0.5f * frac());
  const TXcolor red{0.6f, 0.1f, 0.1f};
  // Looks for a fading light that already exists and sets its colour back to full. Only the colour
  // is renewed: its position and its age stay as they were. The walk ends at the first null
  // object.
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "decreasing_shot_light")) return setLightColour(static_cast<o_light*>(o), red);
  r_vector colour{red.r, red.g, red.b};
  SL_new<o_decreasing_shot_light, r_vector&, r_vector&>(muzzle, colour);
}

// The player and the direction are not needed, because this weapon makes no casing and no beam
// here, only the impact and the firing sound.
void fH_erzeugePartikelBeschleuniger(TXslObject*, r_vector& muzzle, r_vector& hit, r_vector& angles, r_vector&,
                                     int hitObject, int remote) {
  using namespace sl_shots_player;
  if (hitObject) {
    GLshotSound(uint32_t(partikelSample(kPartikelHitSound)), 0, hit, 0);
  } else if (GLshotBreakGlass(hit, muzzle, 0.5f, &blasterPieces, 5.0f, 150.0f) == 0) {
    decal(kPartikelDecalSpec, hit);
    auto* s = SL_new<o_fx_sprite_mult, int, r_vector&, float, float, float, float>(int(kAcceleratorHitSprite), hit,
                                                                                   0.5f, 3.0f, 4.0f, 1.0f);
    s->angles = cv(angles);
    GLshotSound(uint32_t(partikelSample(kPartikelHitSound)), 0, hit, 0);
  }
  // One fixed sample, so holding the trigger does not start it again while it is still playing.
  firingSound(kAcceleratorSound, muzzle, remote);
}

void fC_erzeugerRauchNachSchiessenBeimPartikelstreuer(TXslObject* weapon, r_vector& position) {
  if (!weapon || !GLslcppObjectIsA(weapon, "quelmWeapon")) return;
  auto* w = static_cast<o_quelmWeapon*>(weapon);
  // Each weapon keeps one emitter and feeds it a puff per call. The reference is empty again once
  // the emitter has run out and gone, and a new one is made then.
  if (!w->pstreuer_rauch.get())
    w->pstreuer_rauch = SL_new<o_particle_pstreuer_rauch, r_vector&, TXslObject*>(position, nullptr);
  SL_call(w->pstreuer_rauch.get(), slot_particle_pstreuer_rauch_addParticle, position, 1);
}

void SLregisterShotsPlayer() {
  using namespace sl_shots_player;
  // A repeated call stops here, since the first class stands for the whole group.
  if (GLslcppClassFind(GLcrc32("blaster_shot"))) return;
  // Parents come first: the classes below derive from types that these two calls register.
  SLregisterQuelmRocket();
  SLregisterMoerserBase();
  SLclass<o_blaster_shot, o_quelm_shot>("blaster_shot", 1)
      .init<&fH_blaster_shot__666init>()
      .method<&fC_blaster_shot_touched>(slot_baseshot_touchedObject)
      .method<&fC_blaster_shot_touched>(slot_baseshot_touchedEntity)
      .method<&fB_blaster_shot_touchedLevel>(slot_baseshot_touchedLevel)
      .method<&fC_blaster_shot_mache_aufprall>(slot_blaster_shot_mache_aufprall)
      .state<nullptr, &s1_blaster_shot_start>("start")
      .slots(kQuelmShotSlots + 1)
      .add();
  SLclass<o_pLaser_shot, o_quelm_shot>("pLaser_shot", 6)
      .init<&fH_pLaser_shot__666init>()
      .method<&fC_pLaser_shot_touchedObject>(slot_baseshot_touchedObject)
      .method<&fC_pLaser_shot_touchedEntity>(slot_baseshot_touchedEntity)
      .method<&fB_pLaser_shot_touchedLevel>(slot_baseshot_touchedLevel)
      .method<&fC_pLaser_shot_get_damage>(slot_quelm_shot_get_damage)
      .state<&s_pLaser_shot_start, &s1_pLaser_shot_start>("start")
      .state<nullptr, &s1_pLaser_shot_death>("death")
      .state<&s_pLaser_shot_reflect_s, &s1_pLaser_shot_nothing>("reflect_s")
      .slots(kQuelmShotSlots + 1)
      .add();
  SLclass<o_partikel_shot1, o_quelm_shot>("partikel_shot1", 6)
      .init<&fF_partikel_shot1__666init>()
      .method<&fC_partikel_shot1_touchedObject>(slot_baseshot_touchedObject)
      .method<&fB_partikel_shot1_touchedLevel>(slot_baseshot_touchedLevel)
      .method<&fB_partikel_shot1_calcOrigin>(slot_partikel_shot1_calcOrigin)
      .state<nullptr, &s1_partikel_shot1_start>("start")
      .state<nullptr, &s1_partikel_shot1_death>("death")
      .slots(kQuelmShotSlots + 1)
      .add();
  SLclass<o_huelse_partikelstreuer, o_moerser_bounce_shot>("huelse_partikelstreuer", 6)
      .init<&fG_huelse_partikelstreuer__666init>()
      .method<&fC_huelse_partikelstreuer_touchedEntity>(slot_baseshot_touchedEntity)
      .method<&fB_huelse_partikelstreuer_touchedLevel>(slot_baseshot_touchedLevel)
      .method<&fB_huelse_partikelstreuer_halbiereSpeed>(slot_moerser_bounce_halbiereSpeed)
      .state<nullptr, &s1_huelse_partikelstreuer_start>("start")
      .state<&s_huelse_partikelstreuer_slow_remove, &s1_huelse_partikelstreuer_slow_remove>("slow_remove")
      .state<&s_huelse_partikelstreuer_slow_death, &s1_huelse_partikelstreuer_slow_death>("slow_death")
      .slots(kMoerserSlots + 2)
      .add();
  SLclass<o_decreasing_shot_light, o_light>("decreasing_shot_light", 1)
      .init<&fC_decreasing_shot_light__666init>()
      .exit<&fB_decreasing_shot_light__666exit>()
      .state<nullptr, &s1_decreasing_shot_light_start>("start")
      .add();
  SLclass<o_particle_pstreuer_rauch, o_particle>("particle_pstreuer_rauch", 1)
      .init<&fC_particle_pstreuer_rauch__666init>()
      .method<&fD_particle_pstreuer_rauch_addParticle>(slot_particle_pstreuer_rauch_addParticle)
      .state<nullptr, &s1_particle_pstreuer_rauch_start>("start")
      .fields(&o_particle_pstreuer_rauch::particles, &o_particle_pstreuer_rauch::keepAlive)
      .slots(6)
      .add();
  // These are free functions and not methods, so they are registered by themselves.
  SL_addfunction<&fH_erzeugePartikelstreuer>();
  SL_addfunction<&fH_erzeugePartikelBeschleuniger>();
  SL_addfunction<&fC_erzeugerRauchNachSchiessenBeimPartikelstreuer>();
}

// ---------------------------------------------------------------- smoke puffs

void GLshotSmokeAdd(SLvec<r_moerser_puff>& puffs, const r_vector& position, int n, float spread, uint32_t colour,
                    float size) {
  using namespace sl_shots_player;
  for (int i = 0; i < n; ++i) {
    // Gives a factor from 5 down to -5 for the spread, a negative one pointing the other way. With
    // a spread of 0.025 that is up to 0.125 from the centre.
    const int k = below(11);
    r_moerser_puff& p = puffs.push();
    p.position = cv(position) + SLrandomDirection(float(5 - k) * spread);
    p.colour = colour;
    p.size = size;
  }
}

void GLshotSmokeStep(SLvec<r_moerser_puff>& puffs, const CXvec3 (&drift)[5], float maxSize, float greyScale,
                     uint32_t alpha) {
  using namespace sl_shots_player;
  const float dt = SL_curdeltatime;
  // The index moves on only when a puff is kept. After a removal the same index is looked at
  // again, or the puff that took its place would be skipped.
  for (int i = 0; i < puffs.size();) {
    r_moerser_puff& p = puffs[i];
    // A new direction is drawn for each puff at each step, so the smoke wavers instead of moving
    // in lines.
    p.position += drift[below(5)] * dt;
    p.size += 0.1f * dt;
    if (p.size >= maxSize) {
      puffs.remove(i);
      continue;
    }
    // Puffs darken as they grow. With a limit of 0.2 and a scale of 600, a size of 0.1 gives a
    // grey of about 60 and a size near the limit gives almost 0.
    const int g = std::clamp(int((maxSize - p.size) * greyScale), 0, 255);
    // Multiplying copies the grey into red, green and blue: 60 becomes 0x3C3C3C. The clamp to 255
    // keeps one channel from spilling into the next, and alpha must leave the lower 24 bits empty
    // for the sum to work.
    p.colour = alpha + uint32_t(g) * 0x010101u;
    ++i;
  }
}
