// The particle emitter template on a manual clock: nothing happens in a step without time, the carried fraction
// makes the rate exact at any step length, the live cap drops the surplus, records retire at their life limit in
// order, and the factory makes a kind by the CRC-32 of its name without "part_" or stops with a clear message.
#include <cmath>
#include <string>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/shots/sl_particle_emitter.h"
#include "trigger_fixture.h"

namespace {

class Emitters : public TriggerLevel {
 protected:
  void SetUp() override {
    TriggerLevel::SetUp();
    GLrandomSeed(3);
  }
  void TearDown() override {
    GLslcppDestroyAllObjects();
    TriggerLevel::TearDown();
  }
  void step(unsigned ms) {
    now_ += ms;
    GLslcppStepObjects(now_, 1, 6);
  }
  o_part_dummy* make() {
    auto* e = static_cast<o_part_dummy*>(fB_createParticle(int(GLcrc32("dummy"))));
    step(0);  // the first step of a new object has no frame time
    return e;
  }
  unsigned now_ = 1000;
};

TEST_F(Emitters, TheFactoryMakesTheTemplateWithItsNumbers) {
  auto* e = static_cast<o_part_dummy*>(fB_createParticle(int(GLcrc32("dummy"))));
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(GLslcppObjectIsA(e, "part_dummy"));
  EXPECT_EQ(uint32_t(e->texture), 0x10030202u);
  EXPECT_EQ(e->size, 2.0f);
  EXPECT_EQ(e->colour, 0xFFFFFFFFu);
  EXPECT_EQ(e->spread, 0.5f);
  EXPECT_EQ(e->scale.x, 1.0f);
  EXPECT_EQ(SL_getfunction<TXslObject*(int)>("createParticle"), &fB_createParticle);
}

TEST_F(Emitters, AnUnknownKindIsFatalWithItsId) {
  const std::string text = fatalOf([] { fB_createParticle(int(GLcrc32("part_dummy"))); });
  EXPECT_NE(text.find("Partikeltyp "), std::string::npos) << text;
  EXPECT_NE(text.find(" nicht gefunden"), std::string::npos) << text;
  char id[16];
  std::snprintf(id, sizeof id, "%08x", GLcrc32("part_dummy"));
  EXPECT_NE(text.find(id), std::string::npos) << text;
}

TEST_F(Emitters, AStepWithoutTimeEmitsAgesAndMovesNothing) {
  auto* e = make();
  EXPECT_EQ(e->particles.size(), 0);
  step(100);
  ASSERT_EQ(e->particles.size(), 5);
  const r_particle_dummy before = e->particles[0];
  step(0);
  EXPECT_EQ(e->particles.size(), 5);
  EXPECT_EQ(e->particles[0].age, before.age);
  EXPECT_EQ(e->particles[0].pos.y, before.pos.y);
}

TEST_F(Emitters, TheCarryEmitsFiftyASecondAtAnyStepLength) {
  for (unsigned ms : {33u, 17u, 40u}) {
    SCOPED_TRACE(ms);
    auto* e = make();
    int steps = 0;
    for (unsigned t = 0; t + ms <= 1000; t += ms) step(ms), ++steps;
    const float seconds = float(steps * ms) / 1000.0f;
    EXPECT_NEAR(float(e->particles.size()), 50.0f * seconds, 1.0f);
    EXPECT_GE(e->emitCarry, 0.0f);
    EXPECT_LT(e->emitCarry, 1.0f);
    SL_die(e);
  }
}

TEST_F(Emitters, ALongStepStopsAtTheCapAndDropsTheSurplus) {
  auto* e = make();
  step(3000);  // 150 due, 100 allowed
  EXPECT_EQ(e->particles.size(), kDummyCap);
  EXPECT_LT(e->emitCarry, 1.0f) << "not carried";
  step(100);
  EXPECT_EQ(e->particles.size(), kDummyCap);
}

TEST_F(Emitters, ARecordRetiresWhenItsAgeReachesTheLifeAndTheOthersKeepTheirOrder) {
  auto* e = make();
  step(100);
  ASSERT_EQ(e->particles.size(), 5);
  e->particles[1].age = kDummyLife;
  e->particles[3].age = kDummyLife + 1;
  e->particles[0].pos.x = 100, e->particles[2].pos.x = 102, e->particles[4].pos.x = 104;
  SL_call(e, slot_emitter_killOldParticles);
  ASSERT_EQ(e->particles.size(), 3);
  EXPECT_EQ(e->particles[0].pos.x, 100.0f);
  EXPECT_EQ(e->particles[1].pos.x, 102.0f);
  EXPECT_EQ(e->particles[2].pos.x, 104.0f);
}

TEST_F(Emitters, TemplateParticlesStartAtFiveUnitsASecondFallAndFade) {
  auto* e = make();
  step(100);
  // Emitted before the move of the same step: moved by one step of 0.1 s.
  for (int i = 0; i < e->particles.size(); ++i) {
    const r_particle_dummy& p = e->particles[i];
    CXvec3 v = p.velocity;
    v.y -= 9.81f * 0.1f;
    EXPECT_NEAR(v.length(), 5.0f, 1e-4f);
    EXPECT_LE(v.y, 1e-5f) << "theta in 0..pi lifts it (up is -y) or leaves it level";
    EXPECT_FLOAT_EQ(p.age, 0.1f);
    EXPECT_EQ(p.colour, 0xFFFF00FFu) << "full alpha before 2 s";
  }
  auto& p = e->particles[0];
  p.age = 2.9f;
  SL_call(e, slot_emitter_moveParticles);
  EXPECT_EQ(p.colour >> 24, uint32_t((2.0f - 0.5f * 3.0f) * 255.0f)) << "half gone at 3 s";
  p.age = 3.95f;
  SL_call(e, slot_emitter_moveParticles);
  EXPECT_EQ(p.colour, 0x00FF00FFu) << "gone at 4 s";
}

}  // namespace
