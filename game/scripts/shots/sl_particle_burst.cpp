// Sprite particles: fixed-recipe bursts of sparks and blood, laser glitter, the fading spark of the launcher's
// shots, welding sparks and smoke trails. Records move once a logic step; the host draws the record vector.
#include "game/scripts/shots/sl_particle_burst.h"

#include <algorithm>
#include <cmath>

#include "core/xrandom.h"

namespace sl_particle_burst {
namespace {

// A burst is built once by its init, which fills a vector of sparks with random velocities, and
// then lives in a single start state whose body runs once a logic step. That body ages the burst,
// ends it or shrinks its sparks, and then moves them. A constant recipe feeds both the init and
// the step of a class, so the two must be given the same one. Welding sparks have no age and
// restart instead, while a smoke trail lasts until the object it follows is gone and its last puff
// has faded. The random draws come from one shared generator, so their order is part of the
// result.
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr uint32_t kBurstColour = 0xFEFFFFFF;

// Rotates about x, then y, then z, keeping the length; another order gives another result. {1, 0,
// 0} with 90 degrees about y becomes {0, 0, -1}, which a turn about z then leaves alone.
CXvec3 turned(CXvec3 v, float aboutX, float aboutY, float aboutZ) {
  const float cx = std::cos(aboutX), sx = std::sin(aboutX);
  v = {v.x, v.y * cx - v.z * sx, v.y * sx + v.z * cx};
  const float cy = std::cos(aboutY), sy = std::sin(aboutY);
  v = {v.x * cy + v.z * sy, v.y, -v.x * sy + v.z * cy};
  const float cz = std::cos(aboutZ), sz = std::sin(aboutZ);
  return {v.x * cz - v.y * sz, v.x * sz + v.y * cz, v.z};
}

// Three angle draws, about x, y and z in that order.
CXvec3 randomlyTurned(const CXvec3& v) {
  // Separate statements fix the order of the draws; as arguments of one call they could be
  // evaluated in any order.
  const float a = float(GLrandom() % 360) * kDegToRad;
  const float b = float(GLrandom() % 360) * kDegToRad;
  const float c = float(GLrandom() % 360) * kDegToRad;
  return turned(v, a, b, c);
}

// Does not return, so code after a call runs only for an object that lives on.
[[noreturn]] void die(TXslObject* self) {
  SL_die(self);
  SL_exit();
}

// What a burst class is made of: record count, texture, scale, the size it shrinks from, and its end.
struct Recipe {
  int count;
  uint32_t texture;
  float scale;
  float frameBase;
  float endAge;  // ends when age passes it; < 0: after 2.0 s in its state
};
constexpr float kByStateTime = -1.0f;
constexpr float kStateTimeEnd = 2.0f;

constexpr Recipe kGelb{10, 0x10000049, 1.5f, 0.1f, kByStateTime};
constexpr Recipe kWeissBlau{10, 0x10000047, 1.0f, 0.1f, kByStateTime};
constexpr Recipe kGelbKlein{10, 0x10000049, 2.1f, 0.05f, 0.5f};
constexpr Recipe kBlutKlein{10, 0x1000004A, 1.0f, 0.1f, 0.5f};
constexpr Recipe kBlutGross{10, 0x1000004A, 1.0f, 0.1f, 0.5f};
constexpr Recipe kLaser1{20, 0x10000047, 4.0f, 0.1f, 0.5f};
constexpr Recipe kLaser2{20, 0x10000047, 10.0f, 0.1f, 0.8f};
constexpr Recipe kLaser3{20, 0x10000047, 1.0f, 0.1f, 0.3f};
// The zero endAge is never read, as fadeStep compares with `life`; in ageOrEnd it would end the
// burst on its first step.
constexpr Recipe kGelbKlein2{1, 0x10030401, 20.0f, 0.25f, 0.0f};  // ends at its own `life`
constexpr Recipe kGelbKlein3{1, 0x10030401, 20.0f, 0.25f, 0.0f};

void setScale(o_particle* self, float s) { self->scale = {s, s, s}; }

// The shared set-up of both burst bases: still records, size 0.1, the burst colour, place and texture.
void burstBase(o_particle* self, SLvec<r_spark>& records, int n, int texture, const r_vector& position) {
  self->size = 0.1f;
  self->colour = kBurstColour;
  self->position = {position.x, position.y, position.z};
  self->texture = texture;
  // A negative count gives an empty burst, and the inits loop over the resulting size rather than
  // over n.
  records.grow(std::max(0, n));
}

// --------------------------------------------------------------------------------------------- the bursts

o_particle_explosion* fD_particle_explosion__666init(o_particle_explosion* self, int n, int texture,
                                                     r_vector& position) {
  burstBase(self, self->particles, n, texture, position);
  for (int i = 0; i < self->particles.size(); ++i) {
    r_spark& s = self->particles[i];
    s.offset = {0, 0, 0};
    // Between -1 and 1. The turn then makes the direction random, so the magnitude is the spark's
    // speed and the sign only flips it.
    const float m = 2.0f * SLrandomFraction() - 1.0f;
    s.velocity = randomlyTurned({m, 0, 0});
  }
  setScale(self, 0.5f);
  return self;
}

o_particle_blut* fE_particle_blut__666init(o_particle_blut* self, int n, int texture, r_vector& position, float scale) {
  burstBase(self, self->particles, n, texture, position);
  for (int i = 0; i < self->particles.size(); ++i) {
    r_spark& s = self->particles[i];
    s.offset = {0, 0, 0};
    CXvec3 v;
    // Drawn in the order x, z, y, which decides which random number goes to which component.
    // Unlike the explosion's sparks these can reach a speed of about 1.73, the diagonal of the
    // cube.
    v.x = 2.0f * SLrandomFraction() - 1.0f;
    v.z = 2.0f * SLrandomFraction() - 1.0f;
    v.y = 2.0f * SLrandomFraction() - 1.0f;
    s.velocity = randomlyTurned(v);
  }
  setScale(self, scale);
  return self;
}

// Returns the caller's own type so that an init can pass the result straight on. The recipe's
// scale replaces the 0.5 set by the base init, so it has to be applied afterwards.
template <class B>
B* explosionFrom(B* self, const Recipe& r, r_vector& position) {
  fD_particle_explosion__666init(self, r.count, int(r.texture), position);
  setScale(self, r.scale);
  return self;
}
template <class B>
B* blutFrom(B* self, const Recipe& r, r_vector& position) {
  fE_particle_blut__666init(self, r.count, int(r.texture), position, 1.0f);
  setScale(self, r.scale);
  return self;
}

// Ages the burst and ends it by its recipe; then the sparks shrink.
void ageOrEnd(o_particle* self, float& age, const Recipe& r, float speed = 1.0f) {
  age += SL_curdeltatime * speed;
  // A negative endAge switches from the burst's own age to the time spent in its state.
  const bool over = r.endAge < 0 ? self->stateTime > kStateTimeEnd : age > r.endAge;
  if (over) die(self);
  // Shrinks quickly at first and then ever more slowly: a base of 0.1 is 0.05 at age 1 and never
  // reaches zero.
  self->size = r.frameBase / (age + 1.0f);
}

// Sparks fly at half their velocity and fall.
void flyAndFall(SLvec<r_spark>& records) {
  const float dt = SL_curdeltatime;
  for (int i = 0; i < records.size(); ++i) {
    r_spark& s = records[i];
    // The move uses the velocity from before this step's fall, and y grows downward. With steps of
    // 0.1 s, a spark at rest stays put in the first and drops 0.02 in the second.
    s.offset = s.offset + s.velocity * (dt * 0.5f);
    s.velocity.y += 4.0f * dt;
  }
}

void sparkStep(o_particle_explosion* self, const Recipe& r) {
  // Ageing comes first, since it may end the object, and then no spark is moved any more.
  ageOrEnd(self, self->age, r);
  flyAndFall(self->particles);
}
void bloodStep(o_particle_blut* self, const Recipe& r) {
  ageOrEnd(self, self->age, r);
  flyAndFall(self->particles);
}

void laserStep(o_pLaserPartikelWeissBlau1* self, const Recipe& r) {
  ageOrEnd(self, self->age, r);
  const float dt = SL_curdeltatime;
  // The divisor shrinks, so the sparks gain speed as they age. It has to stay above zero, which
  // the short lives ensure: the first laser goes only from 1.3 to 1.25 in its 0.5 s, and would
  // need 13 s to reach zero.
  self->drag -= 0.1f * dt;
  for (int i = 0; i < self->particles.size(); ++i) {
    r_spark& s = self->particles[i];
    s.offset = s.offset + s.velocity * (dt / self->drag);
    s.velocity.y += 0.5f * dt;
  }
}

// Moves a colour channel toward 255 by a share of itself; it stops at 255 when it crosses.
float towardWhite(float value, float life) {
  // Growth is in proportion to the value, so a channel at 0 would stay there. With life 1.2 and a
  // step of 1/30 s, green 128 gains about 907 and is capped at 255 at once, while blue 16 rises to
  // about 129 and is capped one step later.
  const float stepBy = value * 255.0f * SL_curdeltatime / life;
  if (value < 255.0f) return std::min(255.0f, value + stepBy);
  if (value > 255.0f) return std::max(255.0f, value - stepBy);
  return value;
}

// Clamped as a float before it becomes an integer: a huge or no-number share would not fit one.
uint32_t channel(float rest, float value, float life) {
  // The channel scaled by the share of life left: 255 with half the life to go gives 127.
  const float share = rest * value / life;
  // Written as a negated test so that a no-number share also ends up as 0.
  if (!(share > 0)) return 0;
  return uint32_t(std::min(share, 255.0f));
}

void fadeStep(o_particle_gelb_klein2* self, const Recipe& r) {
  // Age runs five times as fast as the clock, so a life of 1.2 lasts 0.24 s and one of 2.6 lasts
  // 0.52 s.
  self->age += SL_curdeltatime * 5.0f;
  // Ending here keeps the remaining life from going negative in the colour sums below.
  if (self->age > self->life) die(self);
  self->size = r.frameBase / (self->age + 1.0f);
  self->green = towardWhite(self->green, self->life);
  self->blue = towardWhite(self->blue, self->life);
  const float rest = self->life - self->age;
  // The top byte stays fixed; the spark fades because red, green and blue all sink toward 0 with
  // the remaining life.
  self->colour = 0xFE000000u | channel(rest, self->red, self->life) << 16 |
                 channel(rest, self->green, self->life) << 8 | channel(rest, self->blue, self->life);
}

o_particle_gelb_klein2* klein2From(o_particle_gelb_klein2* self, const Recipe& r, r_vector& position, float life) {
  explosionFrom(self, r, position);
  // Replaces the burst colour from the shared set-up with black until the first step works out the
  // real one. `life` must not be zero, as that step divides by it.
  self->colour = 0xFF000000u;
  self->life = life;
  self->red = 255.0f, self->green = 128.0f, self->blue = 16.0f;
  return self;
}

o_pLaserPartikelWeissBlau1* laserFrom(o_pLaserPartikelWeissBlau1* self, const Recipe& r, r_vector& position,
                                      float drag) {
  explosionFrom(self, r, position);
  self->drag = drag;
  return self;
}

o_particle_gelb* fB_particle_gelb__666init(o_particle_gelb* self, r_vector& p) { return explosionFrom(self, kGelb, p); }
o_particle_weissBlau* fB_particle_weissBlau__666init(o_particle_weissBlau* self, r_vector& p) {
  return explosionFrom(self, kWeissBlau, p);
}
o_particle_gelb_klein* fB_particle_gelb_klein__666init(o_particle_gelb_klein* self, r_vector& p) {
  return explosionFrom(self, kGelbKlein, p);
}
o_particle_gelb_klein2* fB_particle_gelb_klein2__666init(o_particle_gelb_klein2* self, r_vector& p) {
  return klein2From(self, kGelbKlein2, p, 1.2f);
}
// The helper returns the parent type, so its result is dropped and `self` returned, as in the
// later laser inits.
o_particle_gelb_klein3* fB_particle_gelb_klein3__666init(o_particle_gelb_klein3* self, r_vector& p) {
  klein2From(self, kGelbKlein3, p, 2.6f);
  return self;
}
o_pLaserPartikelWeissBlau1* fB_pLaserPartikelWeissBlau1__666init(o_pLaserPartikelWeissBlau1* self, r_vector& p) {
  return laserFrom(self, kLaser1, p, 1.3f);
}
o_pLaserPartikelWeissBlau2* fB_pLaserPartikelWeissBlau2__666init(o_pLaserPartikelWeissBlau2* self, r_vector& p) {
  laserFrom(self, kLaser2, p, 1.8f);
  return self;
}
o_pLaserPartikelWeissBlau3* fB_pLaserPartikelWeissBlau3__666init(o_pLaserPartikelWeissBlau3* self, r_vector& p) {
  laserFrom(self, kLaser3, p, 2.7f);
  return self;
}
o_particle_blut_klein* fB_particle_blut_klein__666init(o_particle_blut_klein* self, r_vector& p) {
  blutFrom(self, kBlutKlein, p);
  // The two blood recipes hold the same values, so this flag is what sets the small burst apart
  // from the large one.
  self->drawFlags |= 1;
  return self;
}
o_particle_blut_gross* fB_particle_blut_gross__666init(o_particle_blut_gross* self, r_vector& p) {
  return blutFrom(self, kBlutGross, p);
}

// The bases' own bodies serve a burst made of them directly (as the gelb line and the blood line).
void s1_particle_explosion_start(o_particle_explosion* self) { sparkStep(self, kGelb); }
void s1_particle_blut_start(o_particle_blut* self) { bloodStep(self, kBlutGross); }
void s1_particle_gelb_start(o_particle_gelb* self) { sparkStep(self, kGelb); }
void s1_particle_weissBlau_start(o_particle_weissBlau* self) { sparkStep(self, kWeissBlau); }
void s1_particle_gelb_klein_start(o_particle_gelb_klein* self) { sparkStep(self, kGelbKlein); }
void s1_particle_gelb_klein2_start(o_particle_gelb_klein2* self) { fadeStep(self, kGelbKlein2); }
void s1_particle_gelb_klein3_start(o_particle_gelb_klein3* self) { fadeStep(self, kGelbKlein3); }
void s1_pLaserPartikelWeissBlau1_start(o_pLaserPartikelWeissBlau1* self) { laserStep(self, kLaser1); }
void s1_pLaserPartikelWeissBlau2_start(o_pLaserPartikelWeissBlau2* self) { laserStep(self, kLaser2); }
void s1_pLaserPartikelWeissBlau3_start(o_pLaserPartikelWeissBlau3* self) { laserStep(self, kLaser3); }
void s1_particle_blut_klein_start(o_particle_blut_klein* self) { bloodStep(self, kBlutKlein); }
void s1_particle_blut_gross_start(o_particle_blut_gross* self) { bloodStep(self, kBlutGross); }

// --------------------------------------------------------------------------------------------- welding sparks

o_partikel_schweiss* fG_partikel_schweiss__666init(o_partikel_schweiss* self, r_vector& position, TXslString* name,
                                                   int colourNumber, int count, int shortFlag, int direction) {
  self->size = 0.1f;
  // As y grows downward, a direction other than 0 makes the sparks fall and 0 makes them rise.
  self->sparkGravity = direction != 0 ? 2.0f : -2.0f;
  // A level key gives the count: none or a negative one makes the usual 10, a huge one is cut.
  self->count = count <= 0 ? 10 : std::min(count, kWeldMaxCount);
  if (name) SL_strcpy(self->name.s(), name);  // cut to the field's 32 characters
  self->colour = kBurstColour;
  setScale(self, 1.0f);
  self->position = {position.x, position.y, position.z};
  // The colour number is an offset from the first weld texture and is not checked for range here.
  self->texture = int(kWeldTexture + uint32_t(colourNumber));
  self->timeBase = 1.0f, self->respawnHeight = 3.0f, self->unused2 = 2.0f, self->maxSpeed = 8.0f;
  if (shortFlag != 0) {
    // The short form lowers the speed limit and takes a quarter off the pull, from 2 to 1.5 or
    // from -2 to -1.5.
    self->maxSpeed = 2.0f;
    self->sparkGravity *= 0.75f;
  }
  self->particles.grow(self->count);
  for (int i = 0; i < self->particles.size(); ++i) {
    r_spark& s = self->particles[i];
    s.offset = {0, 0, 0};
    // Eleven equally likely values from -0.1 to 0.1 in steps of 0.02; one spark in eleven starts
    // with no motion at all.
    s.velocity = randomlyTurned({float(5 - GLrandom() % 11) * 0.02f, 0, 0});
  }
  return self;
}

void s1_partikel_schweiss_start(o_partikel_schweiss* self) {
  const float dt = SL_curdeltatime;
  // With a timeBase of 1 this comes to a size of 0.05, and since timeBase is not changed here the
  // sparks do not shrink.
  self->size = 0.1f / (self->timeBase + 1.0f);
  for (int i = 0; i < self->particles.size(); ++i) {
    r_spark& s = self->particles[i];
    // Offsets throughout: a spark gone further than respawnHeight from the entity, up or down, starts again just
    // below it at rest.
    if (std::fabs(s.offset.y) > self->respawnHeight) {
      // Only the height starts anew. x and z stay where the spark had drifted, and with its
      // velocity cleared it moves only up or down from then on.
      s.offset.y = SLrandomFraction();
      s.velocity = {0, 0, 0};
    }
    // A component over the limit drops to zero instead of being cut to it, and only positive ones
    // are tested. In the short form a falling spark passes 2 after about 1.3 s and starts falling
    // again from rest in mid-air.
    if (s.velocity.x > self->maxSpeed) s.velocity.x = 0;
    if (s.velocity.y > self->maxSpeed) s.velocity.y = 0;
    if (s.velocity.z > self->maxSpeed) s.velocity.z = 0;
    s.offset = s.offset + s.velocity * dt;
    s.velocity.y += self->sparkGravity * dt;
  }
}

// --------------------------------------------------------------------------------------------- smoke trail

void fE_particle_rauch_addParticle(o_particle_rauch* self, r_vector& position, int count, float size, int colour) {
  for (int n = 0; n < count; ++n) {
    // Scatters a puff by up to 0.25 in a random direction around the given position.
    const float length = float(5 - GLrandom() % 11) * 0.05f;
    const CXvec3 d = randomlyTurned({length, 0, 0});
    r_puff& p = self->particles.push();
    // Holds the passed position itself plus the scatter, unlike the sparks, whose offsets start at
    // zero and are relative to their entity.
    p.offset = CXvec3{position.x, position.y, position.z} + d;
    p.colour = uint32_t(colour);
    p.size = size;
  }
}

o_particle_rauch* fG_particle_rauch__666init(o_particle_rauch* self, r_vector& position, TXslObject* follow, int count,
                                             float size, r_vector& drift, int colour) {
  setScale(self, 1.0f);  // the particle's own set-up
  self->size = -1.0f;
  self->follow = follow;
  self->texture = 0x10030401;
  self->colour = 0xFFFFFFFFu;
  self->puffSize = size;
  // Each drift entry also adds `count` puffs, so the trail starts with several times `count`.
  for (CXvec3& d : self->drift) {
    d.x = drift.x - SLrandomFraction();
    // A zero y drift stays exactly zero, keeping the smoke level. Any other value loses up to 3,
    // so 2 can become anything from -1 to 2.
    d.y = drift.y != 0 ? drift.y - 3.0f * SLrandomFraction() : 0.0f;
    d.z = drift.z - SLrandomFraction();
    fE_particle_rauch_addParticle(self, position, count, size, colour);
  }
  return self;
}

// The grey of a puff, opaque; kept to 0 .. 255 so a large puff cannot spill into the other channels.
uint32_t smokeGrey(float puffSize, float size) {
  // Darkens a puff as it grows: with puffSize 0.1 a fresh one gets 127, and at double size the
  // value reaches 0, just where the step removes it.
  const uint32_t c = uint32_t(std::clamp(int((2.0f * puffSize - size) * 1275.0f), 0, 255));
  return 0xFF000000u | c << 16 | c << 8 | c;
}

void s1_particle_rauch_start(o_particle_rauch* self) {
  // Both conditions are needed: puffs still in the air outlive the followed object, and an empty
  // trail waits for more as long as that object exists.
  if (!self->follow.get() && self->particles.size() == 0) die(self);
  const float dt = SL_curdeltatime;
  for (int i = 0; i < self->particles.size();) {
    r_puff& p = self->particles[i];
    // Drawn anew for each puff in each step, so a puff wavers between the drifts instead of
    // following one line.
    const CXvec3& d = self->drift[GLrandom() % 5];
    p.offset.x += dt * d.x;
    // Subtracted because y grows downward: a positive drift lifts the smoke.
    p.offset.y -= dt * d.y;
    p.offset.z += dt * d.z;
    p.size += 0.1f * dt;
    // Growing 0.1 a second up to double size, a puff lives ten times its first size in seconds, so
    // 0.2 lasts 2 s.
    if (p.size < 2.0f * self->puffSize) {
      p.colour = smokeGrey(self->puffSize, p.size);
      ++i;
    } else {
      // The index stays, because another record now sits at i and would otherwise be skipped.
      self->particles.remove(i);
    }
  }
}

}  // namespace
}  // namespace sl_particle_burst

// Both ends can occur: the largest draw, 32767, gives exactly 1.
float SLrandomFraction() { return float(GLrandom() % 32768) / 32767.0f; }

CXvec3 SLrandomDirection(float m) {
  using namespace sl_particle_burst;
  // The result has length |m|; a negative m only flips the direction. Each call takes three draws
  // from the shared generator.
  return randomlyTurned({m, 0, 0});
}

void SLregisterParticleBursts() {
  using namespace sl_particle_burst;
  SLclass<o_particle_explosion, o_particle>("particle_explosion", 1)
      .init<&fD_particle_explosion__666init>()
      .state<nullptr, &s1_particle_explosion_start>("start")
      .fields(&o_particle_explosion::particles)
      .slots(5)
      .add();
  SLclass<o_particle_gelb, o_particle_explosion>("particle_gelb", 1)
      .init<&fB_particle_gelb__666init>()
      .state<nullptr, &s1_particle_gelb_start>("start")
      .slots(5)
      .add();
  SLclass<o_particle_gelb_klein, o_particle_explosion>("particle_gelb_klein", 1)
      .init<&fB_particle_gelb_klein__666init>()
      .state<nullptr, &s1_particle_gelb_klein_start>("start")
      .slots(5)
      .add();
  SLclass<o_particle_weissBlau, o_particle_explosion>("particle_weissBlau", 1)
      .init<&fB_particle_weissBlau__666init>()
      .state<nullptr, &s1_particle_weissBlau_start>("start")
      .slots(5)
      .add();
  SLclass<o_particle_gelb_klein2, o_particle_explosion>("particle_gelb_klein2", 1)
      .init<&fB_particle_gelb_klein2__666init>()
      .state<nullptr, &s1_particle_gelb_klein2_start>("start")
      .slots(5)
      .add();
  // Built on klein2 and not on the explosion, because fadeStep needs the life and colour fields
  // found there.
  SLclass<o_particle_gelb_klein3, o_particle_gelb_klein2>("particle_gelb_klein3", 1)
      .init<&fB_particle_gelb_klein3__666init>()
      .state<nullptr, &s1_particle_gelb_klein3_start>("start")
      .slots(5)
      .add();
  SLclass<o_pLaserPartikelWeissBlau1, o_particle_explosion>("pLaserPartikelWeissBlau1", 1)
      .init<&fB_pLaserPartikelWeissBlau1__666init>()
      .state<nullptr, &s1_pLaserPartikelWeissBlau1_start>("start")
      .slots(5)
      .add();
  // The later lasers derive from the first for its `drag`, which laserStep reads.
  SLclass<o_pLaserPartikelWeissBlau2, o_pLaserPartikelWeissBlau1>("pLaserPartikelWeissBlau2", 1)
      .init<&fB_pLaserPartikelWeissBlau2__666init>()
      .state<nullptr, &s1_pLaserPartikelWeissBlau2_start>("start")
      .slots(5)
      .add();
  SLclass<o_pLaserPartikelWeissBlau3, o_pLaserPartikelWeissBlau1>("pLaserPartikelWeissBlau3", 1)
      .init<&fB_pLaserPartikelWeissBlau3__666init>()
      .state<nullptr, &s1_pLaserPartikelWeissBlau3_start>("start")
      .slots(5)
      .add();
  SLclass<o_particle_blut, o_particle>("particle_blut", 1)
      .init<&fE_particle_blut__666init>()
      .state<nullptr, &s1_particle_blut_start>("start")
      .fields(&o_particle_blut::particles)
      .slots(5)
      .add();
  SLclass<o_particle_blut_klein, o_particle_blut>("particle_blut_klein", 1)
      .init<&fB_particle_blut_klein__666init>()
      .state<nullptr, &s1_particle_blut_klein_start>("start")
      .slots(5)
      .add();
  SLclass<o_particle_blut_gross, o_particle_blut>("particle_blut_gross", 1)
      .init<&fB_particle_blut_gross__666init>()
      .state<nullptr, &s1_particle_blut_gross_start>("start")
      .slots(5)
      .add();
  SLclass<o_partikel_schweiss, o_particle>("partikel_schweiss", 1)
      .init<&fG_partikel_schweiss__666init>()
      .state<nullptr, &s1_partikel_schweiss_start>("start")
      .fields(&o_partikel_schweiss::particles, &o_partikel_schweiss::name)
      .slots(5)
      .add();
  // The one class here with a method of its own: through the slot, others can add puffs to a trail
  // that is already running.
  SLclass<o_particle_rauch, o_particle>("particle_rauch", 1)
      .init<&fG_particle_rauch__666init>()
      .state<nullptr, &s1_particle_rauch_start>("start")
      .method<&fE_particle_rauch_addParticle>(slot_particle_rauch_addParticle)
      .fields(&o_particle_rauch::particles, &o_particle_rauch::follow)
      .slots(6)
      .add();
}
