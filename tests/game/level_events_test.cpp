// Event entities: the info line, countdown, goal panels, dialog lines with portraits, samples and subtitle rows,
// the mixer held by dialogs and cut scenes, the exit's locks and its way out, and the flies.
#include <string>
#include <string_view>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/menu/sl_goal_screens.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_basetrigger.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_event_dialog.h"
#include "game/scripts/world/sl_event_entities.h"
#include "game/scripts/world/sl_event_exit.h"
#include "game/scripts/world/sl_event_support.h"
#include "game/scripts/world/sl_sound_entities.h"
#include "game/scripts/world/sl_tl_debug.h"
#include "game/scripts/world/sl_trap.h"
#include "level_fx_fixture.h"
#include "model/xspr3_format.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace {

using Strings = std::vector<std::string>;

class Events : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    // The list is static and outlives each test, so lines of an earlier one have to go first.
    calls().clear();
    TXeventHooks& h = GLeventHooks();
    h.writeInfo = [](TXslObject*, TXslString& text) {
      calls().push_back("info " + std::string(text.text(), text.length));
    };
    h.showPortrait = [](TXslObject*, int portrait, float) { calls().push_back("portrait " + hex(uint32_t(portrait))); };
    h.closeOverlay = [](TXslObject*) { calls().push_back("close"); };
    h.playCut = [](uint32_t id) {
      // The mixer level is noted while the cut is being played, because a check after the step
      // couldn't tell whether it was lowered before or after the call.
      calls().push_back("cut " + std::to_string(id) + " mixer " + std::to_string(GLoptionsObject()->mixerDefault[0]));
    };
  }
  void TearDown() override {
    // The hooks are global and would otherwise stay in place for tests that don't use this
    // fixture.
    GLeventHooksReset();
    LevelFx::TearDown();
  }
  static std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
  }
  static std::string hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", v);
    return b;
  }
  TXslObject* makePlayer() {
    TXslObject* p = SL_create(GLslcppClassFind(GLcrc32("player")));
    // Slot 0 of the clock is where the scripts look for the player; an object that is merely
    // created isn't found there.
    clock_->slots[0] = p;
    return p;
  }
  // Rows of screen_goal texts now standing: "y text".
  static Strings subtitleRows() {
    Strings rows;
    for (TXslObject* o : objectsOf("screen_goal")) {
      auto* g = static_cast<o_screen_goal*>(o);
      rows.push_back(std::to_string(int(g->y)) + " " + g->text.str());
    }
    return rows;
  }
  static Strings goalPanels() {
    Strings rows;
    for (TXslObject* o : objectsOf("screen_goal_cursor")) {
      auto* g = static_cast<o_screen_goal_cursor*>(o);
      rows.push_back(std::to_string(int(g->x)) + "," + std::to_string(int(g->y)) + " " + g->text.str());
    }
    return rows;
  }
};

TEST_F(Events, InfoShowsItsTextToAPlayerWithItsSampleAndIgnoresOthers) {
  loadOneRoom({trigEntity("func_info", {{"name", "i"}, {"text", "Die Tuer klemmt"}, {"sample", "9"}}),
               trigEntity("func_info", {{"name", "quiet"}, {"text", "leise"}})});
  trigger("i", kTrigDef, trigtest::makeUser());
  EXPECT_EQ(calls(), Strings{});
  TXslObject* p = makePlayer();
  trigger("i", kTrigOpen, p);
  trigger("quiet", kTrigDef, p);
  // Adds no third line to the expected calls: a touch after the text was shown has no effect.
  trigger("quiet", kTrigTouch, p);
  EXPECT_EQ(calls(), (Strings{"info Die Tuer klemmt", "info leise"}));
  // Sample 9 is played as 0x20000000 + 9; the entity without a sample adds no sound.
  EXPECT_EQ(fxtest::sounds(), Strings{"play 0x20000009 vol 0"});
}

TEST_F(Events, CountdownFiresItsTargetsOnceItsSecondsAndOneMoreHavePassed) {
  loadOneRoom({trigEntity("func_countdown", {{"name", "c"}, {"start", "3"}, {"#17208748", "t"}}),
               trigEntity("func_countdown", {{"name", "hidden"}, {"start", "0"}, {"spawnflags", "1"}}),
               trigEntity("testent", {{"name", "t"}})});
  trigger("c", kTrigOpen);
  trigger("hidden", kTrigDef);
  step();
  EXPECT_EQ(objectsOf("countdown").size(), 1u) << "the hidden one shows none";
  EXPECT_EQ(static_cast<o_countdown*>(objectsOf("countdown")[0])->sekunden, 3);
  float elapsed = 0;
  // Stops at the first fired target, with a cap of ten seconds so that a countdown that never
  // fires fails instead of hanging. A start of 3 should give 3 + 1 = 4 seconds, and the tolerance
  // is a little over one step because time moves in tenths.
  while (trigtest::done().empty() && elapsed < 10) {
    step();
    elapsed += 0.1f;
  }
  EXPECT_NEAR(elapsed, 4.0f, 0.11f);
  EXPECT_EQ(trigtest::done(), Strings{"t:0"});
  // After firing, the entity removes itself along with its display.
  EXPECT_EQ(object("c"), nullptr);
  EXPECT_TRUE(objectsOf("countdown").empty());
}

TEST_F(Events, GoalsShowOnePanelEachInTheNextRowReachedOnesWithoutSound) {
  loadOneRoom({trigEntity("func_goal", {{"name", "a"}, {"text", "Finde den Schluessel"}}),
               trigEntity("func_goal", {{"name", "b"}, {"text", "Rette die Geiseln"}}),
               trigEntity("func_goal", {{"name", "c"}, {"text", "Flieh"}})});
  step();
  EXPECT_TRUE(goalPanels().empty()) << "a goal waits for a trigger";
  // Locking a goal is how it is marked as reached: the panel shows the fixed message instead of
  // the goal's own text and queues no sound.
  trigger("a", kTrigLock);
  step();
  EXPECT_EQ(goalPanels(), Strings{"68,362 TEILZIEL ERREICHT!"});
  EXPECT_EQ(fxtest::queued(), Strings{});
  trigger("a", kTrigDef);
  step();
  EXPECT_EQ(goalPanels().size(), 1u) << "a goal shows once";
  trigger("b", kTrigDef);
  step();
  trigger("c", kTrigOpen);
  step();
  // Rows lie 14 apart, so the panels stand at 362, 376 and 390, and a goal's own text is put in
  // capitals. Only b and c queue a sound.
  EXPECT_EQ(goalPanels(), (Strings{"68,362 TEILZIEL ERREICHT!", "68,376 RETTE DIE GEISELN", "68,390 FLIEH"}));
  EXPECT_EQ(fxtest::queued(), (Strings{"0x20000510 vol 0 2d", "0x20000510 vol 0 2d"}));
}

// A text under thirty characters stays one row. A longer one is cut after the last blank found
// from index 30 backwards, and the blank stays at the end of its row. In the long sentence the
// third row is therefore 31 characters, its blank being at index 30, and the rows add up to 24 +
// 28 + 31 + 12 = 95.
TEST_F(Events, SubtitleRowsBreakAtABlankWithinThirtyCharacters) {
  const std::string w95 =
      "Wir muessen den Reaktor abschalten bevor die Wachen zurueckkommen und alles in die Luft fliegt!";
  ASSERT_EQ(w95.size(), 95u);
  const struct {
    std::string text;
    Strings rows;
  } cases[] = {
      {std::string(29, 'a'), {std::string(29, 'a')}},
      {"abcdefghij abcdefghij abcdefgh", {"abcdefghij abcdefghij ", "abcdefgh"}},
      {w95,
       {"Wir muessen den Reaktor ", "abschalten bevor die Wachen ", "zurueckkommen und alles in die ", "Luft fliegt!"}},
      // No blank: ten characters a row while thirty or more remain.
      {std::string(40, 'x'), {std::string(10, 'x'), std::string(10, 'x'), std::string(20, 'x')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GLdialogSubtitleRows(c.text), c.rows);
  }
  // Thirty characters seen out of a longer text whose next byte is a blank: the search stays within the view.
  const std::string longer = std::string(30, 'y') + " rest";
  // Index 30 is where the search begins and is already past this view. Reading it would find the
  // blank and give one row of thirty; without it the text splits into 10 and the remaining 20.
  EXPECT_EQ(GLdialogSubtitleRows(std::string_view(longer).substr(0, 30)),
            (Strings{std::string(10, 'y'), std::string(20, 'y')}));
}

TEST_F(Events, SampleBaseIsReadAsHexWithinItsTextOrIsZero) {
  const struct {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {{"0x20001000", true, 0x20001000}, {"20001000", true, 0x20001000}, {"1A", true, 0x1A}, {"0x", false, 0},
               {"2000zz00", false, 0},           {"123456789", false, 0},        {"", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting at -1 shows that a failed parse writes 0 instead of leaving the variable alone.
    // Nine digits fail because they don't fit 32 bits.
    int32_t v = -1;
    EXPECT_EQ(GLdialogParseHex(c.text, v), c.ok);
    EXPECT_EQ(v, c.value);
  }
}

TEST_F(Events, ADialogPlaysItsLinesWithPortraitsAndGivesTheMixerBack) {
  // A line is a two-digit sample number, a blank, the speaker's letter, a blank and then the text.
  // The number is added to the sample base, so 05 on 0x20001000 plays 0x20001005.
  loadOneRoom({trigEntity("func_dialog", {{"name", "d"},
                                          {"#433A0873", "0x20001000"},
                                          {"text1", "05 K Achtung, da vorne!"},
                                          {"text2", "07 x Gut."},
                                          {"text3", "ab"},
                                          {"#2BA6F30B", "0.5"},
                                          {"#79244A6C", "2"},
                                          {"#17208748", "t"}}),
               trigEntity("testent", {{"name", "t"}})});
  makePlayer();
  auto* d = static_cast<o_func_dialog*>(object("d"));
  ASSERT_EQ(d->zeilen.size(), 2) << "a line under five characters is no line";
  EXPECT_EQ(d->zeilenSample[0], 0x20001005);
  // The entity counts lines from 1 and the script from 0, so the 2 given is kept as 1.
  EXPECT_EQ(d->triggerZeile, 1);
  // An odd level is chosen on purpose: 75 halves to 37, and doubling that would give only 74, so
  // the dialog has to remember the old level.
  options_->mixerDefault[0] = 75;
  // Captured by reference below, so the test can end the spoken sample in the middle of the dialog
  // by changing this variable.
  bool speaking = true;
  fxtest::playing() = [&speaking](uint32_t) { return speaking; };
  trigger(d, kTrigDef);
  EXPECT_EQ(options_->mixerDefault[0], 37);
  EXPECT_FLOAT_EQ(clock_->dialogOverlay[4], 255.0f);
  EXPECT_EQ(clock_->dialogActive, 1);
  EXPECT_EQ(world_->runningDialog.get(), d);
  step();
  EXPECT_EQ(calls(), Strings{"portrait 0x10001045"});
  EXPECT_EQ(clock_->speechSample, 0x20001005);
  EXPECT_EQ(subtitleRows(), Strings{"412 ACHTUNG, DA VORNE!"});
  for (int i = 0; i < 8; ++i) step();
  EXPECT_EQ(d->zeile, 1) << "waits while line 1 speaks";
  EXPECT_EQ(trigtest::done(), Strings{"t:0"}) << "the target line fires once while it waits";
  speaking = false;
  step();
  // Speaker x has no portrait and calls the hook with 0, where K gave a picture.
  EXPECT_EQ(calls().back(), "portrait 0x00000000");
  EXPECT_EQ(subtitleRows(), Strings{"412 GUT."});
  // Three seconds of steps, enough for the last line to run out and the overlay to close.
  for (int i = 0; i < 30; ++i) step();
  EXPECT_EQ(d->stateCrc, GLcrc32("nothing"));
  EXPECT_EQ(options_->mixerDefault[0], 75) << "odd values back whole";
  EXPECT_TRUE(subtitleRows().empty());
  EXPECT_EQ(calls().back(), "close");
  EXPECT_EQ(clock_->dialogActive, 0);
  EXPECT_FLOAT_EQ(clock_->dialogOverlay[0], 0.0f);
  EXPECT_EQ(world_->lastDialogObject.get(), d);
  // Still a single entry: the end of the dialog doesn't fire the target again.
  EXPECT_EQ(trigtest::done(), Strings{"t:0"});

  // A finished dialog that is triggered again shows no portrait and speaks no line, but still has
  // to close the overlay and leave the mixer at its full level.
  calls().clear();
  trigger(d, kTrigDef);
  for (int i = 0; i < 25; ++i) step();
  EXPECT_EQ(calls(), Strings{"close"}) << "played once: straight to its end";
  EXPECT_EQ(options_->mixerDefault[0], 75);
}

TEST_F(Events, ALineOfFiveCharactersHasAnEmptySubtitleAndShorterOnesAreNoLines) {
  loadOneRoom({trigEntity("func_dialog", {{"name", "d"}, {"text1", "01 K "}, {"text2", "02 K"}, {"text3", "03 x\1"}})});
  auto* d = static_cast<o_func_dialog*>(object("d"));
  ASSERT_EQ(d->zeilen.size(), 2);
  EXPECT_EQ(d->zeilen[0].str(), "");
  EXPECT_EQ(d->zeilen[1].str(), "") << "the text starts at the sixth character";
  EXPECT_EQ(d->sprecher[1], 'x');
}

TEST_F(Events, ACutSceneHalvesTheMixerWhileItPlaysAndFiresAfter) {
  loadOneRoom({trigEntity("func_cut_play", {{"name", "cut"}, {"bit", "3"}, {"#17208748", "t"}}),
               trigEntity("func_dialog", {{"name", "d"}, {"text1", "01 S Hallo"}}),
               trigEntity("testent", {{"name", "t"}})});
  // Two holders halve in turn: 81 becomes 40 with the dialog and 20 with the cut. When the cut
  // ends the level isn't raised by one stage; it stays at 20 until the last holder goes and then
  // returns to 81 at once.
  options_->mixerDefault[0] = 81;
  trigger("d", kTrigDef);  // a dialog holds already: 40
  trigger("cut", kTrigDef);
  step();
  // Bit 3 is played as cut 19, that is 16 + 3.
  EXPECT_EQ(calls().front(), "cut 19 mixer 20");
  EXPECT_EQ(trigtest::done(), Strings{"t:0"});
  EXPECT_EQ(object("cut"), nullptr);
  EXPECT_EQ(options_->mixerDefault[0], 20) << "the dialog still holds";
  // Killing the dialog before its end must release its hold as well, or the level would stay
  // lowered for good.
  SL_die(object("d"));  // its level is left midway
  EXPECT_EQ(options_->mixerDefault[0], 81);
}

// The exit's path is start, inactive, aufklappen, stehen and then the level change. Each stage is
// held until its own condition arrives, and the steps between the checks show that nothing else
// moves it on.
TEST_F(Events, AnExitLockedByItsFlagOpensOnlyOnUnlockAndLeavesHalfASecondAfterATouch) {
  GLspr3Init();
  tools::Spr3TestEntries models;
  // A small box stands in for the exit's model, with the three sequences laid end to end: 0 to 1,
  // 1 to 1.5 and 1.5 to 2.
  tools::Spr3Builder m;
  m.box({-0.5f, -1, -0.5f}, {0.5f, 0, 0.5f});
  m.frame({0, {}});
  m.frame({2, {}});
  m.sequence(GLcrc32("aufklappen"), 0.0f, 1.0f, 0);
  m.sequence(kExitStandSequence, 1.0f, 1.5f, 0);
  m.sequence(GLcrc32("stehen"), 1.5f, 2.0f, 1);
  models.spr3(uint32_t(kExitModel), m.build());
  loadOneRoom(
      {trigEntity("func_exit", {{"name", "x"}, {"origin", "0 0 0"}, {"spawnflags", "64"}, {"#2021ADC7", "16"}})});
  auto* x = static_cast<o_func_exit*>(objectsOf("func_exit").at(0));
  EXPECT_EQ(objectsOf("test_sound").size(), 1u);
  step();
  EXPECT_EQ(x->stateCrc, kSlStartCrc) << "waits until it rests";
  // Rest and visibility are set by hand, since nothing in this test brings the exit to the ground
  // or into view.
  x->flags |= kBaseResting | kBaseVisible;
  step();
  EXPECT_EQ(x->stateCrc, GLcrc32("inactive"));
  TXslObject* p = makePlayer();
  const auto hit = [x](int mode) { SL_call(x, slot_basetrigger_trigger, static_cast<TXslObject*>(nullptr), mode); };
  // None of these trigger modes lifts the lock that spawnflag 64 sets.
  for (int mode : {0, 4, 5, 7}) hit(mode);
  step();
  EXPECT_EQ(x->stateCrc, GLcrc32("inactive"));
  // This touch must be dropped, not remembered, or the exit would leave the level as soon as it
  // stood open.
  SL_call(x, slot_base_touchedObject, p);
  step();
  EXPECT_EQ(x->stateCrc, GLcrc32("inactive")) << "a touch before it stands does nothing";
  hit(kTrigUnlock);
  step();
  step();
  EXPECT_EQ(x->stateCrc, GLcrc32("aufklappen"));
  // The end of the opening sequence is reported by hand, which lets the state go on to stehen.
  x->flags |= kBaseSequenceEnded;
  step();
  step();
  EXPECT_EQ(x->stateCrc, GLcrc32("stehen"));
  SL_call(x, slot_base_touchedObject, trigtest::makeUser());
  step();
  EXPECT_EQ(x->stateCrc, GLcrc32("stehen")) << "only a player";
  SL_call(x, slot_base_touchedObject, p);
  // Four steps are 0.4 seconds, just short of the delay; the fifth reaches 0.5 and asks for level
  // 16.
  for (int i = 0; i < 4; ++i) step();
  EXPECT_EQ(clock_->teardownRequested, 0);
  step();  // 0.5 s after the touch
  EXPECT_EQ(world_->nextLevel, 16);
  EXPECT_EQ(clock_->teardownRequested, 1);
  // The model entries are local to this body and go before TearDown runs, so the objects that use
  // them are destroyed first.
  GLslcppDestroyAllObjects();
}

TEST_F(Events, FliesMakeThePlayerFlyInsideTheirRadiusOnceStarted) {
  loadOneRoom({trigEntity("func_fliegen", {{"name", "f"}, {"origin", "0 0 0"}, {"radius", "64"}})});
  auto* legs = static_cast<o_player_beine*>(SL_create(GLslcppClassFind(GLcrc32("player_beine"))));
  clock_->slots[0] = legs;
  legs->TXslObject::flags |= 1;  // not stepped: its own flying step would use up the flag before the test reads it
  // Well inside the radius, so only the missing start can keep the flag at 0.
  legs->position = {1.5f, 0, 0};
  step();
  EXPECT_EQ(legs->fliegen, 0) << "not started";
  trigger("f", kTrigDef);
  legs->position = {2.5f, 0, 0};
  step();
  EXPECT_EQ(legs->fliegen, 0) << "outside the radius of 2";
  // The distance is measured in all three axes: 1.2 and 0.5 give 1.3, inside the radius of 64 / 32
  // = 2.
  legs->position = {0, 1.2f, 0.5f};
  step();
  EXPECT_EQ(legs->fliegen, 1);
  legs->position = {9, 0, 0};
  step();
  // Leaving the radius doesn't reset the flag; that is left to the player's own step, which is
  // switched off here.
  EXPECT_EQ(legs->fliegen, 1) << "never cleared here";
}

}  // namespace

namespace {

using SightRays = LevelFx;

TEST_F(SightRays, AKeysRayReplacesItsOlderOneAndNoneIsDrawnForAPointOrWithTheSwitchOff) {
  loadOneRoom({});
  // Both targets lie 2 from the eye, one along z and one along x, so the rays differ in angle but
  // not in length.
  r_vector eye{1, -1, 1}, ahead{1, -1, 3}, right{3, -1, 1};
  fD_erzeugeSichtstrahl(eye, ahead, 3);
  EXPECT_TRUE(objectsOf("tl_debug").empty()) << "switch off";
  world_->sightRays = 1;
  fD_erzeugeSichtstrahl(eye, ahead, 3);
  fD_erzeugeSichtstrahl(eye, right, 3);
  fD_erzeugeSichtstrahl(eye, ahead, 4);
  const auto rays = objectsOf("tl_debug");
  // Three calls leave two rays, because the second call with key 3 took the place of the first. It
  // was made before key 4's ray and so comes first in the list.
  ASSERT_EQ(rays.size(), 2u);
  const auto* r = static_cast<o_tl_debug*>(rays[0]);
  EXPECT_EQ(r->schluessel, 3);
  EXPECT_EQ(r->model, kSightRayModel);
  // The angle turns from z towards x, giving 90 for the ray to the right and 0 for the one ahead.
  // Length 2 becomes a z scale of 4, while the thickness stays fixed.
  EXPECT_NEAR(r->angles.y, 90.0f, 1e-4);
  EXPECT_NEAR(r->scale.z, 4.0f, 1e-5);
  EXPECT_FLOAT_EQ(r->scale.x, 0.15f);
  EXPECT_NEAR(static_cast<o_tl_debug*>(rays[1])->angles.y, 0.0f, 1e-4);
  // Two rays of one key side by side (as a saved game may bring them back): moving the key's ray takes both.
  SL_new<o_tl_debug, r_vector&, r_vector&, int>(eye, right, 5);
  SL_new<o_tl_debug, r_vector&, r_vector&, int>(eye, ahead, 5);
  fD_erzeugeSichtstrahl(eye, right, 5);
  int keyFive = 0;
  for (const TXslObject* o : objectsOf("tl_debug")) keyFive += static_cast<const o_tl_debug*>(o)->schluessel == 5;
  EXPECT_EQ(keyFive, 1) << "one ray a key";
  // Clears key 5 so that only keys 3 and 4 remain and the counts below are easy to follow.
  for (TXslObject* o : objectsOf("tl_debug"))
    if (static_cast<o_tl_debug*>(o)->schluessel == 5) SL_die(o);
  fD_erzeugeSichtstrahl(eye, eye, 3);
  ASSERT_EQ(objectsOf("tl_debug").size(), 1u) << "from = to: the old ray goes, no new one";
  world_->sightRays = 0;
  // With the switch off the call returns before the removal as well, so key 4's old ray stays.
  fD_erzeugeSichtstrahl(eye, ahead, 4);
  EXPECT_EQ(objectsOf("tl_debug").size(), 1u) << "switched off: nothing changes";
}

}  // namespace

namespace {

using Traps = LevelFx;

TEST_F(Traps, ATrapOfTwoDropsTwoGrenadesThenNoneAndGoesOnWithoutTheGrenadeClass) {
  loadOneRoom({trigEntity("func_falle", {{"name", "trap"}, {"anzahl", "2"}, {"origin", "64 128 -96"}})});
  auto* trap = static_cast<o_func_falle*>(object("trap"));
  // The count starts at 2 and falls by one with each trigger, passing zero without stopping there:
  // 1, 0, -1, -2.
  const int expected[] = {1, 0, -1, -2};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The first round uses the default mode and the others open, showing that both set the trap
    // off.
    trigger(trap, i == 0 ? kTrigDef : kTrigOpen);
    step();
    EXPECT_EQ(trap->anzahl, expected[i]) << "one a trigger, grenade or not";
    // The trap has to be back in stop after a single step, ready for the next trigger.
    EXPECT_EQ(trap->stateCrc, GLcrc32("stop"));
  }
  // Closing isn't a mode that sets the trap off, so the count stays at -2.
  trigger(trap, kTrigClose);
  step();
  EXPECT_EQ(trap->anzahl, -2) << "stop is global_entity's";
}

}  // namespace
