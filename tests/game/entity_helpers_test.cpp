// The helper library: movers, animation counters, view angles, plasma damage with the world's counter, the nearest
// player over the level's slots, the dotted fill against the menu font, lookups by name, and the registration by name.
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "core/xcrc32.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/world/sl_counter.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "model/xfont3.h"
#include "model/xspr3_format.h"
#include "support/HostHarness.h"
#include "tools/lib/model/mesh_font.h"
#include "tools/lib/model/spr3_testgen.h"
#include "trigger_fixture.h"

namespace {

using Helpers = TriggerLevel;

// Checks the helpers mostly through text: small wrappers call a helper, then print the values it
// changed and its return value into one string, so that a single table can hold cases of very
// different helpers. The tests after the table need more around them: players and drones in a
// level's slots, a font to measure with, loaded entities, and at last a host with a real world and
// its counter. The wrappers take their values as copies, so a helper that writes through a
// reference changes nothing outside.
std::string fmt(const char* format, double a, double b = 0, double c = 0, double d = 0) {
  char t[128];
  // All four numbers are passed whatever the format uses; printf ignores the surplus. They are
  // doubles, so a format has to use %g or %f and not %d.
  std::snprintf(t, sizeof t, format, a, b, c, d);
  return t;
}

std::string rotate(float angle, float target, float step) {
  // The helper runs in its own statement because C++ leaves the order of call arguments open:
  // inside fmt() the angle could be read before it is changed.
  const int r = fD_linearRotateSingle(angle, target, step);
  return fmt("%g %g", angle, r);
}
std::string moveVec(r_vector v, r_vector target, float step) {
  const int r = fD_linearMoveSingleVec(v, target, step);
  return fmt("%g %g %g %g", v.x, v.y, v.z, r);
}
std::string anim(float frame, int count, float step, bool back = false) {
  const int r = back ? fD_animBackward(frame, count, step) : fD_animForward(frame, count, step);
  return fmt("%g %g", frame, r);
}
std::string plasma(int health, int armour, int damage) {
  r_s_health h{health, 100, armour, 100};
  const int dead = fC_plasmaSchadenHinzufuegen(h, damage);
  return fmt("%g %g %g", h.health, h.armour, dead);
}

TEST_F(Helpers, MoversCountersAnglesAndRules) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Rotation takes the shorter way: 350 to 10 is 20 forward, so a step of 30 arrives and returns
  // 1, while 5 stops at 355. NaN and a target of 1e6 give angle 0 and count as arrived. View
  // angles also compare the short way round: 10 and 200 are 170 apart, which passes at a limit of
  // 170 and fails at 169. Of 30 plasma damage armour takes 20 and health 10; with only 5 armour,
  // the other 15 go to health as well, 100 to 75.
  const struct {
    const char* what;
    std::function<std::string()> run;
    const char* result;
  } cases[] = {
      {"rotate 350 to 10 by 30: forward through 360", [] { return rotate(350, 10, 30); }, "10 1"},
      {"rotate 350 to 10 by 5", [] { return rotate(350, 10, 5); }, "355 0"},
      {"rotate 10 to 350 by 5: backward", [] { return rotate(10, 350, 5); }, "5 0"},
      {"rotate from NaN", [=] { return rotate(nan, 10, 5); }, "0 1"},
      {"rotate to 1e6", [] { return rotate(0, 1e6f, 5); }, "0 1"},
      {"rotate in radians across pi",
       [] {
         // Across pi the way from 3.0 to -3.0 is only 2 pi - 6, about 0.28, so a step of 0.5
         // arrives.
         float a = 3.0f;
         const int r = fD_linearRotateSingle2(a, -3.0f, 0.5f);
         return fmt("%.4f %g", a, r);
       },
       "-3.0000 1"},
      {"move vector: one arrived is arrival",
       [] {
         // Only x reaches its target; y and z have moved 2 of 10. A return of 1 therefore does not
         // mean that the whole vector has arrived.
         return moveVec({0, 0, 0}, {1, 10, -10}, 2);
       },
       "1 2 -2 1"},
      {"move vector: none arrived",
       [] {
         return moveVec({0, 0, 0}, {5, 10, -10}, 2);
       },
       "2 2 -2 0"},
      {"move single passing its target",
       [] {
         // 9.5 + 2 would be 11.5; the value is held at the target.
         float v = 9.5f;
         const int r = fD_linearMoveSingle(v, 10, 2);
         return fmt("%g %g", v, r);
       },
       "10 1"},
      {"anim forward within the cycle", [] { return anim(1, 5, 1); }, "2 0"},
      {"anim forward wraps at count - 1", [] { return anim(3.5f, 5, 1); }, "4.5 1"},
      {"anim forward, count 1", [] { return anim(0.5f, 1, 0.6f); }, "1.1 1"},
      {"anim count 0 changes nothing", [] { return anim(2, 0, 1); }, "2 0"},
      {"anim backward wraps", [] { return anim(4.5f, 5, 1, true); }, "3.5 1"},
      {"view angle 359 and 1 are 2 apart", [] { return fmt("%g", fD_isInViewAngle(359, 1, 5)); }, "1"},
      {"view angle 1 and 359, max 1", [] { return fmt("%g", fD_isInViewAngle(1, 359, 1)); }, "0"},
      {"view angle -90 and 270", [] { return fmt("%g", fD_isInViewAngle(-90, 270, 0)); }, "1"},
      {"view angle 10 and 200", [] { return fmt("%g", fD_isInViewAngle(10, 200, 170)); }, "1"},
      {"view angle 10 and 200, max 169", [] { return fmt("%g", fD_isInViewAngle(10, 200, 169)); }, "0"},
      {"vectoangle of x: yaw 90, turned onto z",
       [] {
         // The helper also changes its input: dir is turned by the yaw found, so the length 2 ends
         // up on z. fabs keeps a rounded negative zero from printing as -0.00.
         r_vector dir{2, 0, 0}, angles{0, 0, 0};
         fC_vectoangle(dir, angles);
         return fmt("%.2f %.2f %.2f %.2f", angles.y, std::fabs(angles.x), std::fabs(dir.x), dir.z);
       },
       "90.00 0.00 0.00 2.00"},
      {"vectoangle upwards (y down): pitch 45",
       [] {
         r_vector dir{0, -1, 1}, angles{0, 0, 0};
         fC_vectoangle(dir, angles);
         return fmt("%.2f %.2f", angles.y, angles.x);
       },
       "0.00 45.00"},
      {"anglemod -30", [] { return fmt("%g", fB_anglemod(-30)); }, "330"},
      {"plasma without a world: no count, armour 0, damage 30", [] { return plasma(100, 0, 30); }, "70 0 0"},
      {"plasma: armour takes two thirds", [] { return plasma(100, 50, 30); }, "90 30 0"},
      {"plasma: armour runs out", [] { return plasma(100, 5, 30); }, "75 0 0"},
      {"plasma: health below 1", [] { return plasma(20, 0, 30); }, "-10 0 1"},
      {"visible height", [] { return fmt("%g %g", fC_checkVisibleHeight(10, 2.9f), fC_checkVisibleHeight(4, 2)); },
       "1 0"},
      {"vector from angle -1, -2, 90",
       [] {
         // -1 and -2 are not angles but stand for straight up and straight down, y being down. For
         // 90 the x is a tiny negative rounding rest, hence the sign in -0.000.
         r_vector a, b, c;
         fC_getVectorFromAngle(-1, a);
         fC_getVectorFromAngle(-2, b);
         fC_getVectorFromAngle(90, c);
         return fmt("%g %g %.3f %.3f", a.y, b.y, c.x, c.z);
       },
       "-1 1 -0.000 1.000"},
      {"transC",
       [] {
         // Only a single digit is translated. The answer 0 is ambiguous: it comes for the text 0
         // and also for the two characters of 12.
         SLstr<8> t;
         int out = -1;
         t = "7";
         const int a = fC_transC(*t.s(), out);
         t = "0";
         const int b = fC_transC(*t.s(), out);
         t = "12";
         return fmt("%g %g %g", a, b, fC_transC(*t.s(), out));
       },
       "7 0 0"},
      {"legs and upper body of network characters",
       [] {
         // Legs for 1 and 5 lie 0x80 apart, 0x20 for each number if evenly spaced, and the upper
         // body for 0xA000CB81 is the value one below it.
         char t[64];
         std::snprintf(t, sizeof t, "%x %x %x %x", unsigned(fB_bit_fuer_aktuelle_net_person_beine(1)),
                       unsigned(fB_bit_fuer_aktuelle_net_person_beine(5)),
                       unsigned(fB_bit_fuer_aktuelle_net_person_oben_aufgrund_von_bit_beine(int(0xA000CB81u))),
                       unsigned(fA_bit_fuer_aktuelle_net_person_oben()));
         return std::string(t);
       },
       "a000cb81 a000cc01 a000cb80 a000f011"},
      {"a sound without a world is dropped",
       [] {
         // The returned text is fixed, so this row passes as long as neither call ends in a fatal
         // error.
         r_vector at{0, 0, 0};
         fE_soundPlayQuelm(0x20000001, 0, 0, at);
         fE_soundPlayQuelm2d(0x20000001, 0, 0, at);
         return std::string("dropped");
       },
       "dropped"},
      {"not a person: dead only when null",
       [] { return fmt("%g %g", fB_isDEAD(nullptr), fB_isDEAD(trigtest::makeUser())); }, "1 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.run(), c.result);
  }
}

TEST_F(Helpers, NearestPlayerOverTheLevelsSlots) {
  auto* level = SL_new<o_levelNetwork>(static_cast<TXslObject*>(nullptr));
  // The third is about 3.16 away, nearer than the second at 4, so the expected 4 shows that height
  // rules it out and not distance.
  const CXvec3 at[] = {{10, 0, 0}, {4, 0, 0}, {0, -3, 1}, {1, 0, 0}};  // the third is too far above
  for (int i = 0; i < 3; ++i) {
    o_trigtest_user* p = trigtest::makeUser();
    p->position = at[i];
    level->slots[i] = p;
  }
  // At distance 1 it would win if the search ran past playerCount.
  o_trigtest_user* outside = trigtest::makeUser();  // in slot 3, past the player count
  outside->position = at[3];
  level->slots[3] = outside;
  level->playerCount = 3;
  r_vector from{0, 0, 0};
  TXslObject* found = nullptr;
  EXPECT_FLOAT_EQ(fD_findNearestPlayer(from, level, found), 4.0f);
  EXPECT_EQ(found, level->slots[1].get());
  level->playerCount = 0;
  // Cleared because the call before has set it; otherwise an untouched output could not be told
  // from a stale one.
  found = nullptr;
  EXPECT_EQ(fD_findNearestPlayer(from, level, found), 1000000.0f);
  EXPECT_EQ(found, nullptr) << "none: out unchanged";
  // Drones: none for slot 0 gives the far answer at once; a player without a drone is passed over.
  level->playerCount = 3;
  EXPECT_EQ(fD_findNearestDrohne(from, level, found), 1000000.0f);
  r_vector origin{0, 0, 0}, angles{0, 0, 0};
  // Slot 1 gets no drone. The nearer one belongs to slot 2, so a search that ended at the gap
  // would answer 6 instead of 5.
  for (const auto& [slot, x] : {std::pair{0, 6.0f}, std::pair{2, 5.0f}}) {
    TXslObject* d = SL_newByName<int, r_vector&, r_vector&, int>("drohne", 0, origin, angles, 0);
    ASSERT_NE(d, nullptr);
    static_cast<o_drohne*>(d)->playerNumber = slot;
    static_cast<o_drohne*>(d)->position = {x, 0, 0};
  }
  EXPECT_FLOAT_EQ(fD_findNearestDrohne(from, level, found), 5.0f);
  EXPECT_EQ(static_cast<o_drohne*>(found)->playerNumber, 2);
}

TEST_F(Helpers, DottedFillStopsAtTheReferenceWidthOrTheTextsCapacity) {
  GLspr3Init();
  std::optional<tools::Spr3TestEntries> fonts;
  fonts.emplace();
  // The fill is handed no font, so the test font is registered under the number that the measuring
  // font below uses too.
  fonts->obj3(0xA000B300u, tools::makeMeshFont());
  CXfont3 font;
  font.setBit(0xA000B300u);
  const auto width = [&](const std::string& s) { return font.width(s.c_str(), 0.1f); };

  SLstr<60> text, value, reference;
  text = "Musik";
  value = "12";
  reference = "Musik1234";
  fE_punkteEinfuegen(*text.s(), *value.s(), *reference.s());
  const std::string got = text.str();
  // Musik and 12 make 7 characters, so more than 7 means at least one dot; it also keeps the
  // length got.size() - 7 below from wrapping around.
  ASSERT_GT(got.size(), 7u);
  EXPECT_EQ(got.substr(0, 5), "Musik");
  EXPECT_EQ(got.substr(got.size() - 2), "12");
  const std::string dots = got.substr(5, got.size() - 7);
  EXPECT_EQ(dots, std::string(dots.size(), '\x0e'));
  EXPECT_GE(width(got), width("Musik1234"));
  // Drops the last dot together with the value and puts the value back: with one dot less the text
  // has to be too narrow.
  EXPECT_LT(width(got.substr(0, got.size() - 3) + "12"), width("Musik1234")) << "not one dot more";

  text = "Lautstaerke";
  fE_punkteEinfuegen(*text.s(), *value.s(), *reference.s());
  EXPECT_EQ(text.str(), "Lautstaerke12") << "already wider: nothing filled";

  // A reference wider than the text can ever become: the filling ends at the capacity.
  SLstr<12> small;
  // One letter and 11 dots fill the 12 characters, and no room is left for the value.
  small = "a";
  reference = std::string(50, 'W');
  fE_punkteEinfuegen(*small.s(), *value.s(), *reference.s());
  EXPECT_EQ(small.str(), "a" + std::string(11, '\x0e'));
  fonts.reset();
}

TEST_F(Helpers, LookupsByNameAndPlaces) {
  // The origin's height 96 becomes y = -96 / 32 = -3. The hashed key holds the entity's own name,
  // so the lookup through it leads back to gate.
  load({trigEntity("plain", {{"name", "gate"}, {"origin", "32 64 96"}, {"#11111111", "gate"}}),
        trigEntity("plain", {{"name", "mark"}, {"target_position", "stop1"}, {"speed", "16"}})});
  SLstr<32> name;
  name = "gate";
  EXPECT_EQ(fB_findEntityByName(*name.s()), object("gate"));
  EXPECT_EQ(fC_findEntityByDescr(fB_findEntityIndexByName("gate"), 0x11111111u), object("gate"));
  EXPECT_EQ(fC_findEntityByDescr(fB_findEntityIndexByName("gate"), 0x22222222u), nullptr);
  r_vector mid;
  fC_getEntityMidPosition(fB_findEntityIndexByName("gate"), mid);
  EXPECT_EQ(mid.y, -3.0f);
  // The numbers are markers: what the entity has no key for must keep them. Its speed of 16
  // becomes 16 / 32 = 0.5.
  r_entity_pos pos{{0, 0, 0}, 1, 2, 3, 0};
  name = "stop1";
  fC_getEntityPosByName(*name.s(), pos);
  EXPECT_EQ(pos.speed, 0.5f);
  EXPECT_EQ(pos.heading, 2.0f) << "missing angles stay";
  name = "nowhere";
  // An unknown name is fatal here, while a missing key in the lookup above just gives null.
  EXPECT_EQ(fatalOf([&] { fB_findEntityByName(*name.s()); }), "Entity nowhere nicht gefunden");
  EXPECT_EQ(fatalOf([&] { fC_getEntityPosByName(*name.s(), pos); }), "target_position nowhere unbekannt");
}

TEST_F(Helpers, ScriptsReachTheListedHelpersByName) {
  EXPECT_NE(SL_getfunction<int(TXslString&)>(std::string_view("findEntityIndexByName")), nullptr);
  EXPECT_NE(SL_getfunction<int(float, float, float)>(std::string_view("isInViewAngle")), nullptr);
  EXPECT_NE(SL_getfunction<int(r_s_health&, int)>(std::string_view("plasmaSchadenHinzufuegen")), nullptr);
  EXPECT_NE((SL_getfunction<void(TXslString&, TXslString&, TXslString&)>(std::string_view("punkteEinfuegen"))),
            nullptr);
  EXPECT_NE(SL_getfunction<void(TXslObject*, TXtrigList&)>(std::string_view("execTrigger")), nullptr);
  EXPECT_NE((SL_getfunction<void(TXslObject*, TXslString&, TXtrigList&)>(std::string_view("getTargetByString"))),
            nullptr);
  EXPECT_NE((SL_getfunction<void(TXslObject*, int, uint32_t, TXtrigList&)>(std::string_view("getTarget"))), nullptr);
  // Calling through the pointer shows that the name leads to the right function and that the angle
  // is passed by reference.
  auto* rotateByName = SL_getfunction<int(float&, float, float)>(std::string_view("linearRotateSingle"));
  float a = 350;
  EXPECT_EQ(rotateByName(a, 10, 30), 1);
  EXPECT_EQ(a, 10.0f);
}

// With the world and its counter object: two thirds of the damage count as hit points lost.
TEST(HelpersWithAWorld, PlasmaDamageCountsWithTheWorldsCounter) {
  testsupport::HostHarness h;
  h.pass();
  auto* world = static_cast<o_world*>(fA_getworldobject());
  ASSERT_NE(world, nullptr);
  // The counter may not exist yet after one pass, so it is created on demand.
  if (!world->counterObject) SL_call(world, slot_world_create_count_object);
  auto* counter = static_cast<o_quelm_counter*>(world->counterObject.get());
  ASSERT_NE(counter, nullptr);
  // The difference is checked, as the count need not start at 0. Without armour the health loses
  // all 30, yet only 30 x 2 / 3 = 20 are counted.
  const int before = counter->playerHitpointsLost;
  r_s_health hp{100, 100, 0, 100};
  EXPECT_EQ(fC_plasmaSchadenHinzufuegen(hp, 30), 0);
  EXPECT_EQ(hp.health, 70);
  EXPECT_EQ(hp.armour, 0);
  EXPECT_EQ(counter->playerHitpointsLost - before, 20);
  // A sound through the world without a level is dropped, not fatal.
  r_vector at{0, 0, 0};
  fE_soundPlayQuelm(0x20000001, 0, 0, at);
}

}  // namespace
