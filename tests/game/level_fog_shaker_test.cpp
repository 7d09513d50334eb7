// Fog spheres and their records, the material swapped by the first shot, the geometry shaker's switching and the
// screen shaker's one timed shake.
#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/world/sl_event_support.h"
#include "game/scripts/world/sl_fog.h"
#include "game/scripts/world/sl_material.h"
#include "game/scripts/world/sl_shaker.h"
#include "level/xlev1_drawblock.h"
#include "level_fx_fixture.h"

namespace {

using Strings = std::vector<std::string>;
using FogSpheres = LevelFx;

// Builds a fog in level units, which the first test reads back in world units: lengths are divided
// by 32 and the axes swapped, so origin "32 64 -96" becomes (1, 3, 2), with the file's z negated
// into y. Radius 64 becomes 2, colours are percentages (50 is 0.5), and dens is divided by 1000,
// so "10" is 0.01.
tools::Lev1Entity fog(const char* name, const char* dens, const char* origin = "32 64 -96") {
  return trigEntity(
      "func_fog",
      {{"name", name}, {"origin", origin}, {"radius", "64"}, {"r", "50"}, {"g", "25"}, {"b", "100"}, {"dens", dens}});
}

// A fog's record stays at the same index for as long as the fog holds it. A record freed in the
// middle therefore leaves a hole of density 0 instead of moving its neighbours, and the count
// falls when the hole is at the end. The steps below make such a hole, fill it, then free the
// tail.
TEST_F(FogSpheres, AFreedRecordIsReusedAndRemovingTheLastShrinksTheCount) {
  // The checks name records by index, so the global table must be empty before the fogs claim
  // theirs.
  fA_lev1volfogclear();
  loadOneRoom({fog("a", "10"), fog("b", "20"), fog("c", "30"), fog("d", "40")});
  // Closing d before the first frame keeps it from claiming a record, so a, b and c get 0, 1 and 2
  // although four fogs were loaded.
  trigger("d", kTrigClose);  // d waits stopped until the middle one goes
  step();
  ASSERT_EQ(GLlev1NrFogVolume, 3);
  const TXlev1FogVolume& a = GLlev1FogVolume[0];
  EXPECT_FLOAT_EQ(a.centre[0], 1.0f);
  EXPECT_FLOAT_EQ(a.centre[1], 3.0f);
  EXPECT_FLOAT_EQ(a.centre[2], 2.0f);
  EXPECT_FLOAT_EQ(a.radius, 2.0f);
  EXPECT_FLOAT_EQ(a.colour[0], 0.5f);
  EXPECT_FLOAT_EQ(a.colour[2], 1.0f);
  EXPECT_FLOAT_EQ(a.density, 0.01f);

  trigger("b", kTrigClose);
  step();
  EXPECT_EQ(GLlev1NrFogVolume, 3) << "the middle one leaves a free record";
  EXPECT_EQ(GLlev1FogVolume[1].density, 0.0f);
  // Record 1 is the first free one, so d goes there with its own density, 40 / 1000 = 0.04, and
  // the count stays at 3 because nothing was appended.
  trigger("d", kTrigOpen);
  step();
  EXPECT_EQ(static_cast<o_func_fog*>(object("d"))->nebelIndex, 1);
  EXPECT_FLOAT_EQ(GLlev1FogVolume[1].density, 0.04f);
  EXPECT_EQ(GLlev1NrFogVolume, 3);

  // d holds record 1 and c record 2. Both go in one frame, so the count has to drop from 3 to 1;
  // taking off just one record for the last fog would leave it at 2.
  trigger("d", kTrigClose);
  trigger("c", kTrigClose);
  step();
  EXPECT_EQ(GLlev1NrFogVolume, 1) << "past every trailing free record";
  // No step follows the death: the record is given back by the object's exit itself, not by its
  // next frame.
  SL_die(object("a"));
  EXPECT_EQ(GLlev1NrFogVolume, 0) << "the exit frees it too";
}

// Density 0 is also how a free record looks, so a fog without density must not claim one: the next
// fog would find it free and both would hold index 0. The index stays -1 instead, and the death of
// such a fog must leave the table alone.
TEST_F(FogSpheres, AFogWithoutDensityTakesNoRecord) {
  fA_lev1volfogclear();
  loadOneRoom({fog("none", "0"), fog("a", "10")});
  step();
  EXPECT_EQ(static_cast<o_func_fog*>(object("none"))->nebelIndex, -1);
  EXPECT_EQ(static_cast<o_func_fog*>(object("a"))->nebelIndex, 0) << "not shared with the empty fog";
  SL_die(object("none"));
  EXPECT_FLOAT_EQ(GLlev1FogVolume[0].density, 0.01f) << "its removal frees nothing of another's";
  EXPECT_EQ(GLlev1NrFogVolume, 1);
}

TEST_F(FogSpheres, RewritesOnlyWhenAskedAndResetsItsRecordOnALoad) {
  fA_lev1volfogclear();
  loadOneRoom({fog("a", "10")});
  step();
  auto* f = static_cast<o_func_fog*>(object("a"));
  // The field is already in the record's scale, unlike the "dens" property, so 0.5 arrives
  // unchanged. Setting it alone has no effect on the table; aktualisieren asks for the rewrite,
  // and the fog clears it after writing once.
  f->nebeldichte = 0.5f;
  step();
  EXPECT_FLOAT_EQ(GLlev1FogVolume[0].density, 0.01f);
  f->aktualisieren = 1;
  step();
  EXPECT_FLOAT_EQ(GLlev1FogVolume[0].density, 0.5f);
  EXPECT_EQ(f->aktualisieren, 0);
  const TXslClass* c = GLslcppObjectClass(f);
  ASSERT_EQ(c->resetOnLoad.size(), 1u);  // beside global_entity's ambient handle
  EXPECT_EQ(c->resetOnLoad[0].word, 51u);
  // After a world load the table is the level's again: the standing fog takes a record anew.
  fA_lev1volfogclear();
  // The table was just emptied, so an index kept from before would point at a record the fog no
  // longer owns. With -1 the fog enters slot_initAfterLoad holding nothing and claims record 0
  // like a new one.
  f->nebelIndex = -1;
  SL_call(f, slot_initAfterLoad);
  EXPECT_EQ(f->nebelIndex, 0);
  EXPECT_EQ(GLlev1NrFogVolume, 1);
}

// ---- materials

class Materials : public LevelFx {};

// Two shots separate what happens once from what happens each time: the texture swap and the
// explosion belong to the first, while the "pane.shot" trigger has to appear for both.
TEST_F(Materials, TheFirstShotSwapsAndExplodesEveryShotTriggers) {
  tools::Lev1Builder b = tools::lev1OneRoom();
  // The entity writes "Glass" and "cracked" where the level has "GLASS" and "CRACKED", so finding
  // the replacement texture depends on a name lookup that ignores case.
  b.addMaterial({.name = "GLASS", .texture = 0x00010007});
  b.addMaterial({.name = "CRACKED", .texture = 0x00010008});
  loadLevel(std::move(b),
            {trigEntity("testent", {{"name", "t"}}),
             {.className = "func_material",
              .props = {{"name", "pane"}, {"#0DD56109", "cracked"}, {"#25EFAE9A", "Glass"}, {"trig", "t"}},
              .geometry = tools::lev1BoxPlanes({100, -60, 100}, {110, -20, 140}),
              .material = "GLASS"}});
  TXslObject* pane = object("pane");
  EXPECT_EQ(SL_call(pane, slot_baseentity_getFirstSolidTexture), 0x00010007);
  SL_call(pane, slot_baseentity_touchedShot, static_cast<TXslObject*>(nullptr));
  SL_call(pane, slot_baseentity_touchedShot, static_cast<TXslObject*>(nullptr));
  EXPECT_EQ(SL_call(pane, slot_baseentity_getFirstSolidTexture), 0x00010008);
  ASSERT_EQ(objectsOf("Explosion").size(), 1u);
  // The explosion is asked for at the brush (105, -40, 120) lowered by 0.4, not at the negated entity position;
  // the blast itself then stands 0.2 higher.
  const auto* blast = static_cast<const o_basesprite*>(objectsOf("Explosion")[0]);
  EXPECT_FLOAT_EQ(blast->position.x, 105.0f);
  // World y grows downwards, so lowering adds and raising subtracts: -40 + 0.4 = -39.6, then -39.6
  // - 0.2 = -39.8.
  EXPECT_FLOAT_EQ(blast->position.y, -39.6f - 0.2f);
  EXPECT_FLOAT_EQ(blast->position.z, 120.0f);
  EXPECT_EQ(uint32_t(blast->model), 0xA000FC00u);
  const std::string trig = trigtest::takeTrig();
  size_t shots = 0;
  // Each search starts one character past the last hit; starting at the hit itself would find it
  // again forever.
  for (size_t at = trig.find("pane.shot"); at != std::string::npos; at = trig.find("pane.shot", at + 1)) ++shots;
  EXPECT_EQ(shots, 2u) << trig;
  EXPECT_EQ(static_cast<o_func_material*>(pane)->verbraucht, 1);
}

// ---- shakers

class Shakers : public LevelFx {
 protected:
  // The base class sets up first, then the hook replaces the view shake with a recorder of
  // strengths. The hook is global and the list static, so the list is emptied here and the hook is
  // put back in TearDown.
  void SetUp() override {
    LevelFx::SetUp();
    GLeventHooks().viewShake = [](TXslObject*, int strength) { shakes().push_back(strength); };
    shakes().clear();
  }
  void TearDown() override {
    GLeventHooksReset();
    LevelFx::TearDown();
  }
  static std::vector<int>& shakes() {
    static std::vector<int> s;
    return s;
  }
  // The value "32" is the amplitude on x in level units, 1.0 in the world; the other axes get
  // none. "on" and "off" name the entities triggered when the shaking starts and stops, and
  // spawnflags "1" makes the shaker begin stopped.
  tools::Lev1Entity shaker(const char* name, const char* flags) {
    return {.className = "func_shaker",
            .props =
                {{"name", name}, {"spawnflags", flags}, {"#89D3AD61", "32"}, {"#17208748", "on"}, {"#BA0E7F93", "off"}},
            .geometry = tools::lev1BoxPlanes({100, -60, 100}, {140, -20, 140}),
            .material = "stone"};
  }
  static TXslObject* makePlayer() { return SL_create(GLslcppClassFind(GLcrc32("player"))); }
};

TEST_F(Shakers, AStoppedShakerWaitsForAStartAndAStopToAStoppedOneFiresNothing) {
  loadOneRoom({shaker("s", "1"), trigEntity("testent", {{"name", "on"}}), trigEntity("testent", {{"name", "off"}})});
  auto* s = static_cast<o_func_shaker*>(object("s"));
  // The shaker moves while it counts as drawn. The test renders nothing, so the flag is set by
  // hand; without it the shaker would stay still even after the start, as AnUnseenShakerStaysStill
  // checks.
  s->flags |= kLev1EntityDrawnNow;
  EXPECT_FLOAT_EQ(s->amplitude.x, 1.0f);
  const CXvec3 home = s->position;  // the brush's place as loaded
  step();                           // the stop state's entry puts it at rest there
  for (int i = 0; i < 3; ++i) step();
  EXPECT_FLOAT_EQ(s->position.x, home.x) << "still, where it was loaded";
  EXPECT_FLOAT_EQ(s->position.y, home.y);
  EXPECT_FLOAT_EQ(s->position.z, home.z);
  trigger("s", kTrigClose);
  EXPECT_EQ(trigtest::done(), Strings{}) << "stopped already";
  trigger("s", kTrigOpen);
  EXPECT_EQ(trigtest::done(), Strings{"on:0"});
  trigtest::done().clear();
  trigger("s", kTrigOpen);
  EXPECT_EQ(trigtest::done(), Strings{}) << "shaking already";
  // Movement is gathered over five frames, so a single frame that happens to land on the home
  // position does not fail the test. The bound of 1.0 is the amplitude.
  bool moved = false;
  for (int i = 0; i < 5; ++i) {
    step();
    moved |= s->position.x != home.x;
    EXPECT_LE(std::abs(s->position.x - home.x), 1.0f);
    EXPECT_EQ(s->position.y, home.y) << "no amplitude on y";
  }
  EXPECT_TRUE(moved);
  trigger("s", kTrigUse);  // toggles
  EXPECT_EQ(trigtest::done(), Strings{"off:0"});
  // The stop fires "off" within the trigger call, but the place is checked after a frame, since
  // the return home is the stop state's work.
  step();
  EXPECT_FLOAT_EQ(s->position.x, home.x) << "back in place";
  EXPECT_FLOAT_EQ(s->position.z, home.z);
}

TEST_F(Shakers, AnUnseenShakerStaysStill) {
  loadOneRoom({shaker("s", "0"), trigEntity("testent", {{"name", "on"}}), trigEntity("testent", {{"name", "off"}})});
  auto* s = static_cast<o_func_shaker*>(object("s"));
  s->flags &= ~kLev1EntityDrawnNow;
  const CXvec3 home = s->position;
  for (int i = 0; i < 5; ++i) step();
  EXPECT_FLOAT_EQ(s->position.x, home.x);
}

// dauer is in tenths of a second, so "20" is 2 s, or 20 frames of 0.1 s, and the entity is gone in
// frame 21. Being triggered by a non-player must not use it up, since the same object is triggered
// again by a player.
TEST_F(Shakers, AScreenShakerShakesAPlayerTwoSecondsFadingAfterOne) {
  loadOneRoom({trigEntity("func_screen_shaker",
                          {{"name", "q"}, {"dauer", "20"}, {"staerke", "15"}, {"#6C8937F0", "0x20000077"}})});
  TXslObject* q = object("q");
  trigger(q, kTrigDef, trigtest::makeUser());
  step();
  EXPECT_TRUE(shakes().empty()) << "a non-player does nothing";
  trigger(q, kTrigOpen, makePlayer());
  std::vector<int> perFrame;
  int frames = 0;
  // The entity dies inside the loop, so it is watched through its handle, which then resolves to
  // null; the pointer q would be left dangling. The limit of 100 frames ends the loop if it does
  // not die.
  const uint32_t handle = SL_handle(q);
  while (SL_resolve(handle) && frames < 100) {
    shakes().clear();
    step();
    ++frames;
    // A frame can write more than once, as the first one does, so the last write is the one kept
    // for that frame.
    if (!shakes().empty()) perFrame.push_back(shakes().back());
  }
  // Frame 1: the effect and the frame write 15; the strength holds until 1 s, then falls 1 a frame to 1.
  EXPECT_EQ(frames, 21) << "dies in the first frame past 2 s";
  ASSERT_GE(perFrame.size(), 20u);
  EXPECT_EQ(perFrame[0], 15);
  EXPECT_EQ(perFrame[9], 15);
  EXPECT_EQ(perFrame[10], 15) << "the frame at 1.1 s writes the strength before it falls";
  EXPECT_EQ(perFrame[11], 14);
  // Index 11 holds 14 and each later frame one less, so index 20, which is frame 21, holds 14 - 9
  // = 5.
  EXPECT_EQ(perFrame.back(), 5) << "ten falls written by frame 21";
  EXPECT_EQ(fxtest::queued(), Strings{"0x20000077 vol 0 3d"}) << "its sound once, at the player";
}

// The stop trigger comes without a triggering object, so the player is taken from the level's
// slots. With the slot empty the trigger has no effect and leaves the entity usable for the second
// try.
TEST_F(Shakers, AStopTriggerShakesTheLevelsPlayerWhenThereIsOne) {
  loadOneRoom({trigEntity("func_screen_shaker", {{"name", "q"}, {"dauer", "10"}, {"staerke", "3"}})});
  trigger("q", kTrigClose);
  step();
  EXPECT_TRUE(shakes().empty()) << "no player in the level";
  clock_->slots[0] = makePlayer();
  trigger("q", kTrigClose);
  step();
  // The first frame writes the strength twice, once when the effect starts and once for the frame
  // itself.
  EXPECT_EQ(shakes(), std::vector<int>({3, 3}));
}

}  // namespace
