// Particle emitters: one template (kill, emit, move once a step) instantiated for each kind over its row of numbers,
// the factory by kind id and the level entity `func_particle`.
#include "game/scripts/shots/sl_particle_emitter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "core/xcrc32.h"
#include "core/xsl_id.h"
#include "game/scripts/shots/sl_particle_burst.h"

namespace sl_particle_emitter {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// a + b x.
struct Line {
  // Both default to 0, so a line that a row leaves out evaluates to 0, and a constant is written
  // with slope 0: {5, 0} gives 5 at each x.
  float at0 = 0;
  float slope = 0;
  float operator()(float x) const { return at0 + slope * x; }
};

// Only ellipsoid and ring draw random numbers for the place, four per particle; localOrigin is the
// zero point and origin the emitter's own.
enum class Spawn { localOrigin, origin, ellipsoid, ring };
enum class Alpha { none, line, lineAndBump, sine };
enum class Step { plain, steamInterrupt, bubble };

constexpr CXvec3 kBubbleEllipsoid{0.7f, 0.3f, 0.4f};
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kOwnColour = 0xFFFFFFFFu;
constexpr float kOwnSize = -1.0f;

// One kind: what its init sets, how it emits and how its particles move. Lines run over the emitter's time in
// seconds (speed) or over the particle's age (size, alpha, the along-motion strength).
struct Row {
  const char* name = nullptr;
  // init
  uint32_t texture = 0;
  float size = kOwnSize;
  uint32_t colour = kOwnColour;
  // Assigned whole to the emitter, but not read when `blood` is set.
  uint32_t drawFlags = 0;
  bool blood = false;  // keeps its place at 0 and switches draw bits 0 and 1 on instead of assigning the flags
  // emission
  float rate = 0;
  // Upper limit on the particles alive at one time in one emitter, not on the total emitted.
  int cap = 0;
  // The age at which a particle is removed. Ages begin at startAge, so life 1 with startAge 0.3
  // leaves about 0.7 seconds to be seen.
  float life = 0;
  Spawn spawn = Spawn::origin;
  CXvec3 ellipsoid = {};  // half axes of the ellipsoid spawn
  Line speed = {};
  float theta = 0;             // degrees at r = 1
  // With the spread of 0.5 set by init the factor is 0.25, so a theta of 180 opens to 45 degrees.
  bool thetaBySpread = false;  // theta x (0.3 spread + 0.1)
  float phi = 0;               // degrees at r = 1
  float startAge = 0;
  // motion
  Line recordSize = {};  // the record's size (full layout)
  Alpha alpha = Alpha::line;
  Line alphaLine = {};
  float alphaCap = 1;
  Line bump = {};  // lineAndBump: + min(bump, bumpCap)
  float bumpCap = 0;
  uint32_t rgb = kWhite;
  bool gravity = false;
  bool along = false;
  // Change of speed per second, read only when `along` is set: negative brakes the particle,
  // positive drives it on.
  Line alongK = {};
  Step step = Step::plain;
};

constexpr Row steamRow(const char* name, float rate, int cap, float speed, Spawn spawn, Line size, float k) {
  // Alpha falls from 0.56 at the start age of 0.3 to 0 at age 1, which is also the life, so a puff
  // has faded out by the time it is removed.
  return {.name = name,
          .texture = 0x10030401,
          .rate = rate,
          .cap = cap,
          .life = 1,
          .spawn = spawn,
          .speed = {speed, 0},
          .theta = 180,
          .thetaBySpread = true,
          .phi = 72,
          .startAge = 0.3f,
          .recordSize = size,
          .alphaLine = {0.8f, -0.8f},
          .alphaCap = 0.6f,
          .along = true,
          .alongK = {k, 0}};
}

constexpr Row bloodRow(const char* name, uint32_t texture, float rate, int cap, Line speed, float theta, float phi,
                       Line size, bool along) {
  // Alpha is down to 0.2, not 0, when the drop is removed at age 1. The braking of -5 takes effect
  // only in the rows that pass `along` as true.
  return {.name = name,
          .texture = texture,
          .blood = true,
          .rate = rate,
          .cap = cap,
          .life = 1,
          .speed = speed,
          .theta = theta,
          .phi = phi,
          .recordSize = size,
          .alphaLine = {1, -0.8f},
          .gravity = true,
          .along = along,
          .alongK = {-5, 0}};
}

constexpr Row bubbleRow(const char* name, uint32_t drawFlags, int cap, float speed, float life, Line k) {
  // The alpha line starts above 1 and is held there by the default cap until age 1.54, then drops
  // and crosses 0 near age 3.08. Size grows from 0.035 at age 0.3 to 0.17 at age 3.
  return {.name = name,
          .texture = 0x10030107,
          .drawFlags = drawFlags,
          .rate = 11,
          .cap = cap,
          .life = life,
          .spawn = Spawn::ellipsoid,
          .ellipsoid = kBubbleEllipsoid,
          .speed = {speed, 0},
          .theta = 36,
          .phi = 72,
          .startAge = 0.3f,
          .recordSize = {0.02f, 0.05f},
          .alphaLine = {2, -0.65f},
          .along = true,
          .alongK = k,
          .step = Step::bubble};
}

// A row per kind, in the order of TXpartKind.
constexpr std::array<Row, kPartKinds> kRows = {
    Row{.name = "part_dummy",
        .texture = 0x10030202,
        .size = 2.0f,
        .rate = 50,
        .cap = 100,
        .life = 10,
        .spawn = Spawn::localOrigin,
        .speed = {5, 0},
        .theta = 180,
        .phi = 360,
        .alphaLine = {2, -0.5f},
        .rgb = 0xFF00FF,
        .gravity = true},
    Row{.name = "part_steam_interrupt",
        .texture = 0x10030401,
        .drawFlags = 1,
        .rate = 21,
        .cap = 12,
        .life = 2,
        .spawn = Spawn::localOrigin,
        .speed = {5, 0},
        .theta = 180,
        .thetaBySpread = true,
        .phi = 72,
        .startAge = 0.4f,
        .recordSize = {0.4f, 1},
        .alpha = Alpha::lineAndBump,
        .alphaLine = {1, -0.8f},
        .alphaCap = 2,
        .bump = {0.4f, -0.3f},
        .bumpCap = 0.1f,
        .along = true,
        .alongK = {-4, 0},
        .step = Step::steamInterrupt},
    Row{.name = "part_laserschuss",
        .texture = 0x10030601,
        .rate = 50,
        .cap = 40,
        .life = 0.4f,
        .spawn = Spawn::ellipsoid,
        .ellipsoid = {0.2f, 0.15f, 0.11f},
        .speed = {1, 0},
        .theta = 9,
        .phi = 21.6f,
        .recordSize = {0.61f, 0.01f},
        .alphaLine = {1, -2.3f},
        .along = true,
        .alongK = {30, 0}},
    steamRow("part_steam2", 11, 12, 4.5f, Spawn::origin, {0.4f, 1}, -3),
    steamRow("part_steam3", 11, 12, 4.5f, Spawn::origin, {-0.2f, 1.2f}, -3),
    Row{.name = "part_testeffekt",
        .texture = 0x10030202,
        .size = 2.0f,
        .colour = 0xFEFFFFFF,
        .rate = 50,
        .cap = 100,
        .life = 10,
        .speed = {5, 0},
        .theta = 180,
        .phi = 360,
        .alpha = Alpha::none},
    steamRow("part_steam4", 11, 20, 1, Spawn::ring, {0.6f, 1}, -1),
    bloodRow("part_blut_trails_soft", 0x10030406, 15, 30, {0, 0}, 36, 72, {0.1f, 0.2f}, false),
    bloodRow("part_blut_trails", 0x10030002, 15, 30, {0, 0}, 36, 72, {0.2f, 0.6f}, false),
    bloodRow("part_kopf_ab", 0x10030002, 20, 20, {3, -0.5f}, 36, 72, {0.2f, 0.5f}, true),
    bloodRow("part_blut_wunde", 0x10030002, 20, 30, {5, -0.5f}, 18, 0, {0.1f, 0.2f}, true),
    Row{.name = "part_steam_explosion",
        .texture = 0x10030402,
        .drawFlags = 1,
        .rate = 10,
        .cap = 20,
        .life = 1.1f,
        .speed = {5.4f, 0},
        .theta = 14.4f,
        .phi = 28.8f,
        .recordSize = {0.2f, 0.5f},
        .alpha = Alpha::sine,
        .alphaLine = {0, 160.427994f},  // degrees of the sine
        .along = true,
        .alongK = {-3, 0}},
    bubbleRow("part_bubbles_int", 0, 15, 1.3f, 4, {1.6f, -0.5f}),
    bubbleRow("part_bubbles_hi", 0, 24, 1.5f, 3, {2, -1}),
    bubbleRow("part_bubbles_single", 2, 15, 0.7f, 3, {1.4f, -1}),
    bubbleRow("part_bubbles", 2, 24, 0.7f, 3, {1.4f, -1}),
    bubbleRow("part_bubbles_single_single", 0, 6, 0.7f, 3, {1.4f, -1}),
};

// Compares the text, not the pointers. The row order matters because a kind's number is the index
// into kRows as well as into kPartLayout and kPartBudget; a row in the wrong place would pair its
// numbers with another kind's layout and budget.
constexpr bool named(TXpartKind k, std::string_view name) { return kRows[size_t(k)].name == name; }
static_assert(named(TXpartKind::steam4, "part_steam4") &&
                  named(TXpartKind::bubbles_single_single, "part_bubbles_single_single"),
              "rows in the order of the kinds");

template <TXpartKind K>
constexpr const Row& row() {
  return kRows[size_t(K)];
}

float clamp01(float x) { return std::min(std::max(x, 0.0f), 1.0f); }

// (0, 0, s) turned about x by theta, then about y by phi: theta lifts it toward -y (up), phi turns it about y.
CXvec3 startVelocity(float s, float theta, float phi) {
  // With both angles 0 the result is (0, 0, s); theta 90 gives (0, -s, 0). Phi is applied last, so
  // it never changes the height, and the length stays s.
  return {s * std::cos(theta) * std::sin(phi), -s * std::sin(theta), s * std::cos(theta) * std::cos(phi)};
}

// A random direction from three fractions, and a fourth fraction raised to `power` as its length.
CXvec3 randomOffset(const CXvec3& axes, float power, bool flat) {
  // Separate declarators run from left to right, which fixes the order of the draws. A fourth
  // follows below, also for the flat case, so each call advances the generator by four.
  const float r1 = SLrandomFraction(), r2 = SLrandomFraction(), r3 = SLrandomFraction();
  CXvec3 d{2 * r1 - 1, 2 * r2 - 1, 2 * r3 - 1};
  const float length = d.length();
  if (length > 0) d = d / length;  // three fractions of exactly one half leave no direction
  // A power of 0.1 pushes points toward the surface: a fraction of 0.5 becomes 0.93 and even 0.001
  // becomes 0.5. A power of 0 makes the radius 1 for each draw.
  const float radius = std::pow(SLrandomFraction(), power);
  // The direction had length 1 before y was dropped, so the points lie on or inside the unit
  // circle. `axes` plays no part here.
  if (flat) return {d.x * radius, 0, d.z * radius};
  return {axes.x * d.x * radius, axes.y * d.y * radius, axes.z * d.z * radius};
}

CXvec3 spawnPoint(const Row& k, const o_particle* self) {
  const CXvec3 origin = self->origin;
  switch (k.spawn) {
    case Spawn::localOrigin:
      return {0, 0, 0};
    case Spawn::origin:
      return origin;
    case Spawn::ellipsoid:
      return origin + randomOffset(k.ellipsoid, 0.1f, false);
    case Spawn::ring:
      return origin + randomOffset({1, 1, 1}, 0.0f, true);
  }
  // Reached only by a value outside the enumerators; it keeps a return on each path.
  return origin;
}

// The result may lie outside 0 .. 1; the caller clamps it before packing it into the colour.
float alphaAt(const Row& k, float a) {
  switch (k.alpha) {
    case Alpha::line:
      return std::min(k.alphaLine(a), k.alphaCap);
    case Alpha::lineAndBump:
      // At age 0.4 the only row using this gets 0.68 + 0.1 = 0.78, and at age 1 it gets 0.2 + 0.1
      // = 0.3.
      return std::min(k.alphaLine(a), k.alphaCap) + std::min(k.bump(a), k.bumpCap);
    case Alpha::sine:
      // With 160.43 degrees per second the peak of 0.5 comes at age 0.56. At the life of 1.1 the
      // angle is about 176 degrees, so alpha is back near 0.
      return 0.5f * std::sin(k.alphaLine(a) * kDegToRad);
    case Alpha::none:
      break;
  }
  return 1.0f;
}

// velocity += u k dt, u the direction of motion (the velocity itself when it is nearly still).
void alongMotion(CXvec3& v, float k, float dt) {
  const float length = v.length();
  // Avoids dividing by a length of zero. A particle at rest stays at rest, since its own zero
  // velocity then serves as the direction.
  const CXvec3 u = length > 0.0001f ? v / length : v;
  // Only the speed changes, by k dt, while the line of motion stays. At 4.5 with k = -3 a particle
  // is down to 2.4 after 0.7 seconds.
  v = v + u * (k * dt);
}

// The uneven factors bend only the path; the stored velocity is left as it is, so they do not
// build up from step to step.
void positionStep(const Row& k, CXvec3& pos, const CXvec3& v, float a, float dt) {
  switch (k.step) {
    case Step::plain:
      pos = pos + v * dt;
      return;
    case Step::steamInterrupt:
      pos.x += v.x * dt;
      pos.y += v.y * dt * 1.0416667f;
      pos.z += v.z * dt / (1 + 0.01f * a);
      return;
    case Step::bubble:
      pos.x += v.x * dt / (1.009f - 0.001f * a);
      pos.y += v.y * dt / (1 + std::min(0.3f * a - 0.01f, 0.0f));
      // The divisor is 1.04 at age 0.3 and settles at 1 from age 0.5 on.
      pos.z += v.z * dt / (1 + std::max(0.1f - 0.2f * a, 0.0f));
      return;
  }
}

// ------------------------------------------------------------------------------------------- the template

template <TXpartKind K>
o_part<K>* fA_part__666init(o_part<K>* self) {
  const Row& k = row<K>();
  self->texture = int(k.texture);
  self->size = k.size;
  self->colour = k.colour;
  if (k.blood) {
    self->position = {0, 0, 0};
    // Or-ing keeps the bits that were already set before this init ran.
    self->drawFlags |= 3;
  } else {
    self->drawFlags = k.drawFlags;
  }
  self->spread = 0.5f;
  self->scale = {1, 1, 1};
  // The branch is dropped at compile time for a kind without a budget, so its object need not have
  // the field. A budget is the total number of particles the emitter may still emit.
  if constexpr (kPartBudget[int(K)] > 0) self->budget = kPartBudget[int(K)];
  return self;
}

template <TXpartKind K>
void fA_part_killOldParticles(o_part<K>* self) {
  const float life = row<K>().life;
  // The index stays put after a removal because another record may have moved into that slot and
  // must be tested too; the size is read again on each pass.
  for (int i = 0; i < self->particles.size();) {
    if (self->particles[i].age >= life)
      self->particles.remove(i);
    else
      ++i;
  }
}

template <TXpartKind K>
void fA_part_genNewParticles(o_part<K>* self) {
  const Row& k = row<K>();
  // The carry keeps the rate exact when a step yields a fraction. At rate 50 and steps of 0.025 s,
  // each adds 1.25: four steps emit 1, 1, 1 and 2.
  const float amount = SL_curdeltatime * k.rate + self->emitCarry;
  int n = int(amount);
  self->emitCarry = amount - float(n);
  const int live = self->particles.size();
  if (n + live > k.cap) n = k.cap - live;  // the surplus is dropped, not carried
  if constexpr (kPartBudget[int(K)] > 0) n = std::min(n, int(self->budget));
  // Also catches a full emitter and a spent budget, before anything is subtracted or grown.
  if (n < 1) return;
  if constexpr (kPartBudget[int(K)] > 0) self->budget -= n;
  // The loop below relies on the new records standing at the end, from index `live` on.
  self->particles.grow(n);
  // Taken once from the time in the state, so all particles of one step start equally fast. For
  // part_kopf_ab it is 3 at first and 2 after two seconds.
  const float speed = k.speed(self->stateTime);
  const float thetaScale = k.thetaBySpread ? (0.3f * self->spread + 0.1f) * k.theta : k.theta;
  for (int i = live; i < live + n; ++i) {
    auto& p = self->particles[i];
    // Clears the whole record; a size or colour that the layout has is filled in by the move that
    // follows in the same step.
    p = {};
    p.pos = spawnPoint(k, self);
    // Theta and phi therefore rise together: with 36 and 72 degrees, r = 0.5 gives 18 and 36.
    // Directions lie along a curve instead of filling a cone.
    const float r = SLrandomFraction();  // one draw serves both angles
    p.velocity = startVelocity(speed, r * thetaScale * kDegToRad, r * k.phi * kDegToRad);
    p.age = k.startAge;
  }
}

template <TXpartKind K>
void fA_part_moveParticles(o_part<K>* self) {
  constexpr TXpartLayout layout = kPartLayout[int(K)];
  const Row& k = row<K>();
  const float dt = SL_curdeltatime;
  for (int i = 0; i < self->particles.size(); ++i) {
    auto& p = self->particles[i];
    // Age advances first, so size, alpha and the along-motion strength all use the age at the end
    // of the step, for new particles too.
    p.age += dt;
    const float a = p.age;
    if constexpr (layout == TXpartLayout::full) p.size = k.recordSize(a);
    // Alpha goes into the top byte over the row's rgb. The clamp keeps the product in 0 .. 255; a
    // negative value would not convert to unsigned in a defined way. An alpha of 0.56 is stored as
    // 142.
    if constexpr (layout != TXpartLayout::fixedColour)
      p.colour = uint32_t(clamp01(alphaAt(k, a)) * 255.0f) << 24 | k.rgb;
    // Positive y points down here, matching startVelocity. Velocity is updated before position, so
    // the pull already counts in this step.
    if (k.gravity) p.velocity.y += 9.81f * dt;
    // For a bubble with {1.4, -1} the strength is 1.1 at age 0.3, 0 at 1.4 and negative later, so
    // it speeds up and then slows.
    if (k.along) alongMotion(p.velocity, k.alongK(a), dt);
    positionStep(k, p.pos, p.velocity, a, dt);
  }
}

template <TXpartKind K>
void fA_part_reset(o_part<K>* self) {
  // Only refills the budget; live particles and the carry are untouched, and for a kind without a
  // budget this does nothing.
  if constexpr (kPartBudget[int(K)] > 0) self->budget = kPartBudget[int(K)];
}

template <TXpartKind K>
void s1_part_start(o_part<K>* self) {
  // The order matters: killing first frees places under the cap for this step's emission, and
  // moving last gives new particles their size and colour before the step ends.
  SL_call(self, slot_emitter_killOldParticles);
  SL_call(self, slot_emitter_genNewParticles);
  SL_call(self, slot_emitter_moveParticles);
  if constexpr (kPartBudget[int(K)] > 0) {
    // Waits for the last particle to vanish after the budget is spent. The budget stops exactly at
    // 0 because an emission is never larger than what remains. Kinds without a budget do not end
    // themselves here.
    if (self->particles.size() == 0 && self->budget == 0) {
      SL_die(self);
      SL_exit();
    }
  }
}

template <TXpartKind K>
void registerKind() {
  // Registers under the row's name, the same string fB_createParticle later passes to
  // SL_newByName, so the two cannot drift apart.
  SLclass<o_part<K>, o_particle>(row<K>().name, 1)
      .template init<&fA_part__666init<K>>()
      .template state<nullptr, &s1_part_start<K>>("start")
      .template method<&fA_part_killOldParticles<K>>(slot_emitter_killOldParticles)
      .template method<&fA_part_genNewParticles<K>>(slot_emitter_genNewParticles)
      .template method<&fA_part_moveParticles<K>>(slot_emitter_moveParticles)
      .template method<&fA_part_reset<K>>(slot_emitter_reset)
      .fields(&o_part<K>::particles)
      .slots(kEmitterSlots)
      .add();
}

template <size_t... I>
void registerKinds(std::index_sequence<I...>) {
  (registerKind<TXpartKind(I)>(), ...);
}

// ------------------------------------------------------------------------------------------- func_particle

o_func_particle* fB_func_particle__666init(o_func_particle* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  SLstr<kFuncParticleNameMax> name;
  SL_call(level, slot_level_getString, GLcrc32("effekt"), *name.s());
  // The key holds the bare name, such as "steam2" without "part_", because the factory compares
  // the CRC-32 of that part.
  const uint32_t kind = GLslIdGetCRC32(GLslIdAdd(name.str().c_str()));
  auto* emitter = static_cast<o_particle*>(fB_createParticle(int(kind)));
  self->emitter = emitter;
  r_vector origin{0, 0, 0};
  // Without an origin key the emitter keeps the position its own init gave it.
  if (SL_call(level, slot_level_getVector, GLcrc32("origin"), origin))
    emitter->position = {origin.x, origin.y, origin.z};
  // Zeros stand in where the level gives no value; unlike the position, both angles are then
  // assigned in any case.
  int angle = 0, pitch = 0;
  SL_call(level, slot_level_getFixed, GLcrc32("angle"), angle);
  SL_call(level, slot_level_getFixed, GLcrc32("pitch"), pitch);
  emitter->angle = float(angle);
  emitter->pitch = float(pitch);
  return self;
}

}  // namespace
}  // namespace sl_particle_emitter

const char* GLpartClassName(TXpartKind kind) {
  using namespace sl_particle_emitter;
  // The kind must be a valid enumerator, as the index is not checked. The text is a literal and
  // outlives the caller.
  return kRows[size_t(kind)].name;
}

TXslObject* fB_createParticle(int typeId) {
  using namespace sl_particle_emitter;
  // A kind is a class "part_" + name; the id is the CRC-32 of the name alone.
  static const std::array<uint32_t, kPartKinds> ids = [] {
    std::array<uint32_t, kPartKinds> out{};
    // Cuts the five characters of "part_", so each row's name must begin with that prefix. The
    // table is built once, on the first call.
    for (int i = 0; i < kPartKinds; ++i) out[size_t(i)] = GLcrc32(std::string_view(kRows[size_t(i)].name).substr(5));
    return out;
  }();
  for (int i = 0; i < kPartKinds; ++i)
    if (ids[size_t(i)] == uint32_t(typeId)) return SL_newByName(kRows[size_t(i)].name);
  // Reached when no row matches. Nothing is returned after SL_errend, so this relies on that call
  // not coming back.
  SL_errbegin();
  SL_errtext("Partikeltyp ~");
  SL_errint(typeId);
  SL_errtext(" nicht gefunden");
  SL_errend();
}

void SLregisterParticleEmitters() {
  using namespace sl_particle_emitter;
  // Expands to one registerKind call per index from 0 to kPartKinds - 1, so a further kind needs
  // its enumerator, row, layout and budget but no line here.
  registerKinds(std::make_index_sequence<kPartKinds>{});
  SL_addfunction<&fB_createParticle>();
  SLclass<o_func_particle, o_global_entity>("func_particle", 1)
      .init<&fB_func_particle__666init>()
      .fields(&o_func_particle::emitter)
      .add();
}
