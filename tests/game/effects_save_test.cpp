// Effects saved and loaded mid-flight: an emitter, a spark burst and two effect sprites saved with the object world
// and loaded back go on as the same objects would have gone on without the round trip.
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/shots/sl_fx_sprite.h"
#include "game/scripts/shots/sl_particle_burst.h"
#include "game/scripts/shots/sl_particle_emitter.h"
#include "model/xspr3_format.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"
#include "trigger_fixture.h"

namespace {

constexpr uint32_t kSprite = 0xA0007E28;  // a figure of 40 pictures

class EffectsSaved : public TriggerLevel {
 protected:
  void SetUp() override {
    TriggerLevel::SetUp();
    GLspr3Init();
    models_.emplace();
    tools::Spr3Builder m;
    m.box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    for (int i = 0; i < 40; ++i) m.frame({float(i) / 30.0f, {}});
    models_->spr3(kSprite, m.build());
  }
  void TearDown() override {
    GLslcppDestroyAllObjects();
    models_.reset();
    TriggerLevel::TearDown();
  }
  void step(unsigned ms) {
    now_ += ms;
    GLslcppStepObjects(now_, 1, 6);
  }
  // Every effect object in creation order: its class, its words after the header and its records.
  static std::string snapshot() {
    std::ostringstream out;
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) {
      if (o->flags & 1) continue;
      const TXslClass* c = GLslcppObjectClass(o);
      const bool particle = GLslcppObjectIsA(o, "particle");
      if (!c || (!particle && !GLslcppObjectIsA(o, "basesprite"))) continue;
      out << c->name << ":";
      const auto* w = reinterpret_cast<const uint32_t*>(o);
      for (uint32_t k = 7; k < c->size; ++k)
        if (!(particle && k == 27)) out << " " << std::hex << w[k];
      if (particle) {
        const auto* v = reinterpret_cast<const SLvec<uint32_t>*>(w + 27);
        const int n = SL_vector_size(v->off);
        const uint32_t stride = n ? SL_vector_header(v->off)->stride : 0;
        out << " | " << std::dec << n << " records:";
        for (uint32_t k = 0; k < uint32_t(n) * stride; ++k) out << " " << std::hex << v->data()[k];
      }
      out << "\n";
    }
    return out.str();
  }
  // From the time of the save: one step without time (what a load gives), then `steps` steps of 33 ms.
  std::vector<std::string> goOn(int steps) {
    GLrandomSeed(77);
    std::vector<std::string> shots;
    step(0);
    for (int n = 0; n < steps; ++n) {
      step(33);
      shots.push_back(snapshot());
    }
    return shots;
  }
  std::optional<tools::Spr3TestEntries> models_;
  unsigned now_ = 1000;
};

TEST_F(EffectsSaved, AnEmitterABurstAndSpritesGoOnAfterALoadAsWithout) {
  GLrandomSeed(5);
  r_vector at{1, -2, 3};
  auto* emitter = static_cast<o_particle*>(fB_createParticle(int(GLcrc32("bubbles_single"))));
  emitter->origin = {1, 2, 3};
  SL_newByName<r_vector&>("particle_gelb", at);
  SL_newByName<int, r_vector&, float>("fx_sprite", int(kSprite), at, 1.0f);
  // Pictures 0.2 s to 1.2 s at rate 1: it must not start again from 0.2 after the load.
  SL_newByName<int, r_vector&, float, float, float, float>("fx_sprite_mult", int(kSprite), at, 1.0f, 0.2f, 1.2f, 1.0f);
  step(0);
  for (int n = 0; n < 10; ++n) step(33);
  const std::string atSave = snapshot();
  ASSERT_NE(atSave.find("part_bubbles_single"), std::string::npos);
  ASSERT_NE(atSave.find("particle_gelb"), std::string::npos);
  ASSERT_NE(atSave.find("fx_sprite:"), std::string::npos);
  ASSERT_NE(atSave.find("fx_sprite_mult:"), std::string::npos);
  std::vector<uint32_t> image;
  ASSERT_TRUE(GLslcppSave(image));
  const unsigned savedAt = now_;

  const std::vector<std::string> without = goOn(40);

  ASSERT_TRUE(GLslcppLoad(nullptr, image.data(), image.size() * 4));
  EXPECT_EQ(snapshot(), atSave);
  now_ = savedAt;
  const std::vector<std::string> after = goOn(40);
  ASSERT_EQ(after.size(), without.size());
  for (size_t n = 0; n < after.size(); ++n) EXPECT_EQ(after[n], without[n]) << "step " << n + 1;
  EXPECT_EQ(after.back().find("fx_sprite:"), std::string::npos) << "the 40-picture sprite ended on the way";
}

}  // namespace
