// Particle emitters: the template `part_dummy` (kill, emit, move once a step) and the factory by kind id.
#include "game/scripts/shots/sl_particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "core/xcrc32.h"
#include "game/scripts/shots/sl_particle_burst.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// (0, 0, s) turned about x by theta, then about y by phi: theta lifts it toward -y (up), phi turns it about y.
CXvec3 startVelocity(float s, float theta, float phi) {
  return {s * std::cos(theta) * std::sin(phi), -s * std::sin(theta), s * std::cos(theta) * std::cos(phi)};
}

float clamp01(float x) { return std::min(std::max(x, 0.0f), 1.0f); }

o_part_dummy* fA_part_dummy__666init(o_part_dummy* self) {
  self->texture = int(0x10030202);
  self->size = 2.0f;
  self->colour = 0xFFFFFFFFu;
  self->drawFlags = 0;
  self->spread = 0.5f;
  self->scale = {1, 1, 1};
  return self;
}

void fA_part_dummy_killOldParticles(o_part_dummy* self) {
  for (int i = 0; i < self->particles.size();) {
    if (self->particles[i].age >= kDummyLife)
      self->particles.remove(i);
    else
      ++i;
  }
}

void fA_part_dummy_genNewParticles(o_part_dummy* self) {
  const float amount = SL_curdeltatime * kDummyRate + self->emitCarry;
  int n = int(amount);
  self->emitCarry = amount - float(n);
  const int live = self->particles.size();
  if (n + live > kDummyCap) n = kDummyCap - live;  // the surplus is dropped, not carried
  if (n < 1) return;
  self->particles.grow(n);
  for (int i = live; i < live + n; ++i) {
    r_particle_dummy& p = self->particles[i];
    p = r_particle_dummy{};
    const float r = SLrandomFraction();  // one draw a particle serves both angles
    p.velocity = startVelocity(kDummySpeed, r * kPi, r * 2.0f * kPi);
  }
}

void fA_part_dummy_moveParticles(o_part_dummy* self) {
  const float dt = SL_curdeltatime;
  for (int i = 0; i < self->particles.size(); ++i) {
    r_particle_dummy& p = self->particles[i];
    p.age += dt;
    const float alpha = clamp01(2.0f - 0.5f * p.age);
    p.colour = uint32_t(alpha * 255.0f) << 24 | 0xFF00FFu;
    p.velocity.y += 9.81f * dt;
    p.pos = p.pos + p.velocity * dt;
  }
}

void fA_part_dummy_reset(o_part_dummy*) {}

void s1_part_dummy_start(o_part_dummy* self) {
  SL_call(self, slot_emitter_killOldParticles);
  SL_call(self, slot_emitter_genNewParticles);
  SL_call(self, slot_emitter_moveParticles);
}

}  // namespace

TXslObject* fB_createParticle(int typeId) {
  // A kind is a class "part_" + name; the id is the CRC-32 of the name alone.
  static const struct {
    uint32_t id;
    const char* cls;
  } kKinds[] = {{GLcrc32("dummy"), "part_dummy"}};
  for (const auto& k : kKinds)
    if (k.id == uint32_t(typeId)) return SL_newByName(k.cls);
  SL_errbegin();
  SL_errtext("Partikeltyp ~");
  SL_errint(typeId);
  SL_errtext(" nicht gefunden");
  SL_errend();
}

void SLregisterParticleEmitters() {
  SLclass<o_part_dummy, o_particle>("part_dummy", 1)
      .init<&fA_part_dummy__666init>()
      .state<nullptr, &s1_part_dummy_start>("start")
      .method<&fA_part_dummy_killOldParticles>(slot_emitter_killOldParticles)
      .method<&fA_part_dummy_genNewParticles>(slot_emitter_genNewParticles)
      .method<&fA_part_dummy_moveParticles>(slot_emitter_moveParticles)
      .method<&fA_part_dummy_reset>(slot_emitter_reset)
      .fields(&o_part_dummy::particles)
      .slots(kEmitterSlots)
      .add();
  SL_addfunction<&fB_createParticle>();
}
