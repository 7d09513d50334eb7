// Beam points, the force field a launcher projectile raises, and decorations that are pushed and destroyed.
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_slots.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_blockkraftfeld.h"
#include "game/scripts/world/sl_deko_obj.h"
#include "game/scripts/world/sl_func_beam.h"
#include "level_fx_fixture.h"
#include "model/xspr3_format.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace {

using Strings = std::vector<std::string>;

// Shared by the three recording slots below, which are free functions; the fixture clears it
// before each test.
Strings& beamCalls() {
  static Strings c;
  return c;
}

// Legs that record the beam calls they are given.
struct o_beamtest_legs : o_player_beine {};
// Coordinates are cut to whole numbers to keep the text comparable: mode 1 at (2, -4, 3) reads
// "funk 1 2 -4 3".
void fD_beamtest_legs_funk(o_beamtest_legs*, int mode, r_vector& at) {
  beamCalls().push_back("funk " + std::to_string(mode) + " " + std::to_string(int(at.x)) + " " +
                        std::to_string(int(at.y)) + " " + std::to_string(int(at.z)));
}
void fB_beamtest_legs_vollziehen(o_beamtest_legs*) { beamCalls().push_back("vollziehen"); }
// Of the position only x is written down; yaw, mode and value are what tell the cases apart.
void fF_beamtest_legs_quelmBeamen(o_beamtest_legs*, r_vector& at, float yaw, int mode, int value) {
  beamCalls().push_back("quelm " + std::to_string(int(at.x)) + " yaw " + std::to_string(int(yaw)) + " mode " +
                        std::to_string(mode) + " value " + std::to_string(value));
}

class Beams : public LevelFx {
 protected:
  // Looks the class up by its checksum first, so a later test does not register it a second time.
  // The three overridden slots replace the real beams with records; the rest stays
  // o_player_beine's.
  void SetUp() override {
    LevelFx::SetUp();
    beamCalls().clear();
    if (!GLslcppClassFind(GLcrc32("beamtest_legs")))
      SLclass<o_beamtest_legs, o_player_beine>("beamtest_legs", 3)
          .method<&fD_beamtest_legs_funk>(slot_player_beine_beamenDerDrohneDurchFunkspruch)
          .method<&fB_beamtest_legs_vollziehen>(slot_player_beine_beamenDerDrohneVollziehen)
          .method<&fF_beamtest_legs_quelmBeamen>(slot_player_beine_quelmBeamen)
          .add();
  }
  // A beam point finds the player through slot 0 of the level clock. Without this call the slot
  // holds no legs and no beam call is recorded, which the last beam test uses.
  o_beamtest_legs* makeLegs() {
    auto* legs = static_cast<o_beamtest_legs*>(SL_create(GLslcppClassFind(GLcrc32("beamtest_legs"))));
    clock_->slots[0] = legs;
    return legs;
  }
};

TEST_F(Beams, EachKindOfBeamPointCallsItsBeamOnceWithItsSound) {
  struct Case {
    int beam, kind, value, mode;
    Strings calls;
  };
  // The beam property picks the family: with 1, kind 1 completes the drone's beam and kind 0 makes
  // the radio call; with 0 the quelm beam runs, where kind 0 becomes mode 1 and kind 1 becomes
  // mode 0. Closing passes value 0 in place of the stored 7.
  const Case cases[] = {
      {1, 1, 0, kTrigOpen, {"vollziehen"}},
      {1, 0, 0, kTrigOpen, {"funk 1 2 -4 3"}},
      {0, 0, 7, kTrigOpen, {"quelm 2 yaw 90 mode 1 value 7"}},
      {0, 1, 7, kTrigOpen, {"quelm 2 yaw 90 mode 0 value 7"}},
      {0, 0, 7, kTrigClose, {"quelm 2 yaw 90 mode 1 value 0"}},
  };
  std::vector<tools::Lev1Entity> entities;
  // Each case has its own entity, b0 to b4, all at one place. The origin "64 96 128" becomes
  // (64/32, -128/32, 96/32) = (2, -4, 3), the position seen in the recorded calls.
  for (size_t i = 0; i < std::size(cases); ++i)
    entities.push_back(trigEntity("func_beam", {{"name", "b" + std::to_string(i)},
                                                {"origin", "64 96 128"},
                                                {"beam", std::to_string(cases[i].beam)},
                                                {"angle", "90"}}));
  loadOneRoom(entities);
  makeLegs();
  step();
  EXPECT_TRUE(beamCalls().empty()) << "nothing before a trigger";
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    // Both lists are emptied for each case, so the comparisons below see one trigger's calls and
    // sounds and nothing from the case before.
    beamCalls().clear();
    fxtest::queued().clear();
    auto* b = static_cast<o_func_beam*>(object(("b" + std::to_string(i)).c_str()));
    ASSERT_NE(b, nullptr);
    b->beamArt = c.kind;  // its key is known by its checksum only
    b->beamWert = c.value;
    trigger(b, c.mode);
    // The first step lets the beam happen; the second would show a repeated call or sound, and by
    // then the object must be back in its start state.
    step();
    step();
    EXPECT_EQ(beamCalls(), c.calls);
    EXPECT_EQ(fxtest::queued(), Strings{"0x200005E2 vol 0 3d"});
    EXPECT_EQ(b->stateCrc, kSlStartCrc);
  }
}

TEST_F(Beams, ARadioBeamGivesThePlayersDroneItsTimeOrAWeekWithoutOne) {
  const std::pair<const char*, float> cases[] = {{"0", kDroneWeek}, {"", kDroneWeek}, {"30", 30.0f}};
  std::vector<tools::Lev1Entity> entities;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::vector<std::pair<std::string, std::string>> props{
        {"name", "b" + std::to_string(i)}, {"origin", "0 0 0"}, {"beam", "1"}};
    // The property is added only for non-empty text, so the table can also describe a beam point
    // that has no "dauer" at all.
    if (*cases[i].first) props.push_back({"dauer", cases[i].first});
    entities.push_back(trigEntity("func_beam", props));
  }
  loadOneRoom(entities);
  auto* legs = makeLegs();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].first);
    const std::string name = "b" + std::to_string(i);
    auto* drone = static_cast<o_drohne*>(SL_create(GLslcppClassFind(GLcrc32("drohne"))));
    // The beam point reaches the drone through the legs. A duration of 30 is handed over as it
    // stands, while 0 turns into kDroneWeek.
    legs->drohne = drone;
    trigger(name.c_str(), kTrigOpen);
    step();
    EXPECT_EQ(drone->einsatzdauer, cases[i].second);
    legs->drohne = nullptr;
    trigger(name.c_str(), kTrigOpen);
    step();  // no drone: the radio call alone
    // One radio call from the trigger with a drone and one from the trigger without: a missing
    // drone does not suppress the call.
    EXPECT_EQ(beamCalls().size(), 2u);
    beamCalls().clear();
  }
}

TEST_F(Beams, WithoutAPlayerABeamPointOnlySoundsAndRests) {
  // No legs are made here, so an open trigger still queues its sound but has nobody to beam.
  loadOneRoom({trigEntity("func_beam", {{"name", "b"}, {"origin", "0 0 0"}})});
  trigger("b", kTrigDef);
  step();
  EXPECT_EQ(object("b")->stateCrc, kSlStartCrc) << "mode 0 is global_entity's";
  EXPECT_TRUE(fxtest::queued().empty());
  trigger("b", kTrigOpen);
  step();
  EXPECT_EQ(fxtest::queued().size(), 1u);
  EXPECT_TRUE(beamCalls().empty());
}

class ForceField : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    GLspr3Init();
    tools::Spr3Builder m;  // no sequences: each counts as ended at once
    m.box({-1, -1, -0.2f}, {1, 1, 0.2f});
    m.frame({0, {}});
    models_.spr3(uint32_t(kForceFieldModel), m.build());
  }
  // A member rather than a local of SetUp, so the model entry stays for the whole test, TearDown
  // included.
  tools::Spr3TestEntries models_;
};

// The template arguments are spelled out so that the position goes in as a reference and a null
// owner keeps its object pointer type.
o_blockkraftfeld* raise(TXslObject* owner) {
  r_vector at{1, 2, 3};
  return SL_new<o_blockkraftfeld, r_vector&, TXslObject*>(at, owner);
}

TEST_F(ForceField, StandsWhileItsProjectileLivesThenTearsDownAndGoes) {
  loadOneRoom({});
  // Any object can stand in for the projectile, as the field only needs an owner whose life it can
  // follow.
  TXslObject* projectile = SL_create(GLslcppClassFind(GLcrc32("test_sound")));
  auto* field = raise(projectile);
  // The handle is taken while the field lives. Once the field has gone, its pointer must not be
  // touched, whereas SL_resolve on the handle answers with null.
  const uint32_t handle = SL_handle(field);
  EXPECT_EQ(field->position, (CXvec3{1, 2, 3}));
  EXPECT_EQ(field->model, kForceFieldModel);
  step();
  EXPECT_EQ(field->stateCrc, GLcrc32("feldaufbau"));
  // The model has no sequences, so the ended flag would let the field move on at once. Clearing it
  // holds the field in its build-up state, and setting it again releases it.
  field->flags &= ~kBaseSequenceEnded;
  step();
  EXPECT_EQ(field->stateCrc, GLcrc32("feldaufbau")) << "waits for the sequence's end";
  field->flags |= kBaseSequenceEnded;
  for (int i = 0; i < 5; ++i) step();
  ASSERT_EQ(SL_resolve(handle), field);
  EXPECT_EQ(field->stateCrc, GLcrc32("stay"));
  SL_die(projectile);
  step();
  // Tearing down takes several states, so up to four more steps are allowed; the loop stops as
  // soon as the field is gone.
  for (int i = 0; i < 4 && SL_resolve(handle); ++i) step();
  EXPECT_EQ(SL_resolve(handle), nullptr) << "torn down once its projectile went";
}

TEST_F(ForceField, WithoutAProjectileItTearsDownAfterBuildingUp) {
  loadOneRoom({});
  auto* field = raise(nullptr);
  // Even without an owner the field enters its build-up state first, and goes only in the steps
  // after that.
  const uint32_t handle = SL_handle(field);
  step();
  EXPECT_EQ(field->stateCrc, GLcrc32("feldaufbau"));
  for (int i = 0; i < 4 && SL_resolve(handle); ++i) step();
  EXPECT_EQ(SL_resolve(handle), nullptr);
}

class Decoration : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    GLspr3Init();
    tools::Spr3Builder m;  // the figure a dying decoration breaks into
    m.box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    m.frame({0, {}});
    models_.spr3(uint32_t(kDekoDeathModel), m.build());
  }
  tools::Spr3TestEntries models_;
  // All decorations start at (0, 1, 0), the height the push test measures against. The hit points
  // are written after construction and replace whatever the constructor chose.
  o_deko_obj* make(int movable, int health) {
    r_vector at{0, 1, 0}, turn{0, 0, 0};
    auto* d = SL_new<o_deko_obj, int, r_vector&, r_vector&, float, int>(int(0xA000FCC0u), at, turn, 15.0f, movable);
    d->lebenspunkte = health;
    return d;
  }
};

TEST_F(Decoration, HitPointsDecideWhetherAndWhenItDies) {
  loadOneRoom({});
  auto* forever = make(0, kDekoIndestructible);
  auto* ten = make(0, 10);
  const uint32_t foreverHandle = SL_handle(forever), tenHandle = SL_handle(ten);
  EXPECT_FLOAT_EQ(ten->phase, 0.5f) << "\"position\" 15 of 30";
  SL_call(forever, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 1e6f, -1);
  // The fraction does not count: 10.9 against 10 points leaves 0, not less. Death needs a value
  // below 0, so the shot's single point of damage afterwards is enough.
  SL_call(ten, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 10.9f, -1);
  step();
  EXPECT_EQ(SL_resolve(foreverHandle), forever);
  ASSERT_EQ(SL_resolve(tenHandle), ten) << "10 of 10 taken leaves 0: alive";
  EXPECT_EQ(ten->lebenspunkte, 0);
  auto* shot = static_cast<o_quelm_shot*>(SL_create(GLslcppClassFind(GLcrc32("quelm_shot"))));
  shot->damage = 1;
  SL_call(ten, slot_base_touchedShot, static_cast<TXslObject*>(shot));
  step();
  EXPECT_EQ(SL_resolve(tenHandle), nullptr) << "a shot's damage takes it below 0";
  EXPECT_EQ(SL_resolve(foreverHandle), forever);
}

TEST_F(Decoration, PushedOnlyWhenMovableByABodyAtItsHeightAndStillOtherwise) {
  loadOneRoom({});
  auto* movable = make(1, kDekoIndestructible);
  auto* fixed = make(0, kDekoIndestructible);
  // A yaw of 90 makes the target's own axes differ from the world's, so the check below can tell
  // whether the push was turned into them.
  movable->angles.y = 90;
  for (int i = 0; i < 45; ++i) step();
  EXPECT_EQ(movable->stateCrc, GLcrc32("fallen")) << "settling";
  for (int i = 0; i < 10; ++i) step();
  EXPECT_EQ(movable->stateCrc, kSlStartCrc) << "settled after 5 s";
  auto* pusher = make(1, kDekoIndestructible);
  GLdekoSetVelocity(pusher, {3, 5, 0});
  struct Case {
    float height;
    o_deko_obj* target;
    bool pushed;
  };
  // The targets stand at y 1. A pusher 0.15 higher still counts as level with them, one 0.3 higher
  // does not, and the fixed decoration is not moved even at equal height.
  const Case cases[] = {{1.15f, movable, true}, {1.3f, movable, false}, {1.0f, fixed, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    // Two cases share the movable target, so the velocity and the pushed mark of the case before
    // have to be wiped.
    GLdekoSetVelocity(c.target, {0, 0, 0});
    c.target->geschoben = 0;
    pusher->position.y = c.height;
    SL_call(c.target, slot_base_touchedObject, static_cast<TXslObject*>(pusher));
    const CXvec3 v = GLdekoVelocity(c.target);
    EXPECT_EQ(c.target->geschoben, c.pushed ? 1 : 0);
    if (c.pushed) {
      // The pusher moves at (3, 5, 0): the vertical 5 is dropped and a third of the horizontal 3
      // leaves a speed of 1, which the turn moves wholly from x to z. The sign is left open.
      EXPECT_NEAR(v.x, 0, 1e-5) << "a third of (3, 0) turned into a yaw of 90";
      EXPECT_NEAR(std::abs(v.z), 1, 1e-5);
      EXPECT_EQ(v.y, 0) << "horizontal only";
    }
  }
  // Pushed once more at equal height, then stepped twice without a new touch: the speed lasts
  // through the first step and is gone after the second.
  pusher->position.y = 1;
  SL_call(movable, slot_base_touchedObject, static_cast<TXslObject*>(pusher));
  step();
  EXPECT_NE(GLdekoVelocity(movable).z, 0) << "kept in the frame it was pushed";
  step();
  EXPECT_EQ(GLdekoVelocity(movable), (CXvec3{0, 0, 0})) << "still once nothing pushes";
  SL_call(movable, slot_base_touchedObject, trigtest::makeUser());
  EXPECT_EQ(movable->geschoben, 0) << "a plain object does not push";
}

}  // namespace
