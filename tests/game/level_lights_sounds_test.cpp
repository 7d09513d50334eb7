// Light animators and sound entities: the colours written a frame, one animator per style, the ambient source's
// distances, the cue's hold on the mixer and the room sound's cross-fade between two rooms.
#include <cmath>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/world/sl_light_sl.h"
#include "game/scripts/world/sl_sound_entities.h"
#include "level/xlev1_load.h"
#include "level_fx_fixture.h"

namespace {

using Strings = std::vector<std::string>;

class Lights : public LevelFx {
 protected:
  // A levelLoader makes the animators from "light" entities of these styles.
  o_light_sl* loadLights(std::vector<int> styles) {
    // Passes true to loadLevel because it is the levelLoader that turns "light" entities into
    // animators, one per style. The result is the first animator, or null when no style made one.
    std::vector<tools::Lev1Entity> e;
    for (int s : styles) e.push_back(trigEntity("light", {{"style", std::to_string(s)}, {"name", "lamp"}}));
    loadLevel(tools::lev1OneRoom(), e, true);
    const auto found = objectsOf("light_sl");
    return found.empty() ? nullptr : static_cast<o_light_sl*>(found.front());
  }
  static r_vector entry(int layer) {
    // Starts from -1, which is no colour, so a call that fills in nothing shows up in the
    // comparison.
    r_vector c{-1, -1, -1};
    fC_lev1getlightcolor(layer, c);
    return c;
  }
  // The stamp shows whether an entry was written at all, even when the colour written equals the
  // old one.
  static uint32_t stamp(int layer) { return pLoaded->layers[layer].stamp; }
};

// The pulses add up float steps of 0.2, so the values are compared within 1e-5 and not exactly.
void expectColour(const r_vector& got, r_vector want, const std::string& where) {
  EXPECT_NEAR(got.x, want.x, 1e-5) << where;
  EXPECT_NEAR(got.y, want.y, 1e-5) << where;
  EXPECT_NEAR(got.z, want.z, 1e-5) << where;
}

TEST_F(Lights, AnimatorsPerStyleOneForTwoLightsNoneForZeroAndNothingForUnknownStyles) {
  loadLights({3, 3, 0, 7});
  const auto lights = objectsOf("light_sl");
  ASSERT_EQ(lights.size(), 2u) << "style 3 once, style 7 once, style 0 none";
  auto* seven = static_cast<o_light_sl*>(lights[1]);
  EXPECT_EQ(seven->style, 7);
  const uint32_t before = stamp(7);
  const r_vector colour = entry(7);
  for (int i = 0; i < 5; ++i) step();
  EXPECT_EQ(seven->stateCrc, GLcrc32("nothing"));
  EXPECT_EQ(stamp(7), before) << "an unknown style never writes its entry";
  expectColour(entry(7), colour, "style 7");
  EXPECT_EQ(seven->name.str(), "lamp");
}

// The level changes by 0.2 a frame, so a full swing takes 1.0 / 0.2 = 5 frames. Style 1 falls from
// full, while style 2 is at 0 in its first frame and rises, which puts the two half a cycle apart.
TEST_F(Lights, WhitePulsesTakeFiveFramesEachWayAtATenthOfASecond) {
  const struct {
    int style;
    std::vector<float> levels;  // entry value after frames 1, 2, ...
  } cases[] = {
      {1, {0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.8f}},
      {2, {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    // Gives each style a fresh level and clock within one test. The pair must run in this order,
    // so that the TearDown gtest makes at the end still meets a fixture that is set up.
    TearDown();
    SetUp();
    loadLights({c.style});
    step();  // the start state picks the style
    for (size_t f = 0; f < c.levels.size(); ++f) {
      step();
      const float l = c.levels[f];
      expectColour(entry(c.style), {l, l, l}, "frame " + std::to_string(f + 1));
    }
  }
}

TEST_F(Lights, ColouredPulsesMoveOnlyTheirComponents) {
  const struct {
    int style;
    r_vector mask;
  } cases[] = {{3, {1, 0, 0}}, {4, {0, 1, 0}}, {5, {0, 0, 1}}, {6, {1, 1, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    TearDown();
    SetUp();
    loadLights({c.style});
    step();
    // Entry at full: already at the target, so it turns and falls from the first frame.
    const float levels[] = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 0.2f};
    for (size_t f = 0; f < std::size(levels); ++f) {
      step();
      const float l = levels[f];
      expectColour(entry(c.style), {c.mask.x * l, c.mask.y * l, c.mask.z * l}, "frame " + std::to_string(f + 1));
    }
  }
}

TEST_F(Lights, FlickersWalkTheirTablesAtTheirRates) {
  const float lv[11] = {0, 0.5f, 0.25f, 0.5f, 0.4f, 0.2f, 0.7f, 0.25f, 0.8f, 0.1f, 0};
  // The end rows are black and row 9 is a dim 0.1 in each style. In between, styles 21 to 23 move
  // one component and hold the other two at 0.1: style 21 at row 2 gives (0.25, 0.1, 0.1).
  const auto colourAt = [&lv](int style, int i) -> r_vector {
    if (i == 0 || i == 10) return {0, 0, 0};
    if (i == 9) return {0.1f, 0.1f, 0.1f};
    const float l = lv[i];
    switch (style) {
      case 21:
        return {l, 0.1f, 0.1f};
      case 22:
        return {0.1f, l, 0.1f};
      case 23:
        return {0.1f, 0.1f, l};
      default:
        return {l, l, l};
    }
  };
  for (int style : {20, 21, 22, 23}) {
    SCOPED_TRACE(style);
    TearDown();
    SetUp();
    loadLights({style});
    step();
    const float tempo = float(12 + style - 20);
    float pos = 0;
    for (int f = 1; f <= 12; ++f) {
      step();
      pos += tempo * 0.1f;
      // Going past 10 restarts at 0 and does not carry the remainder over: 9.6 + 1.2 = 10.8
      // becomes 0, not 0.8.
      if (pos > 10) pos = 0;
      const int i = int(pos);
      // On a whole position the animator leaves its entry alone, so the entry still holds an
      // earlier colour and there is nothing to compare with row i.
      if (pos == float(i)) continue;
      expectColour(entry(style), colourAt(style, i), "frame " + std::to_string(f));
    }
  }
}

TEST_F(Lights, AFlickerLandingOnAWholeNumberWritesNothing) {
  o_light_sl* light = loadLights({20});
  step();
  step(250);  // entry writes black, then 12 * 0.25 = 3.0 exactly
  // The stamp is taken after the black written on entry, so any later change of it would be a
  // write by the flicker itself.
  const uint32_t after = stamp(20);
  EXPECT_FLOAT_EQ(light->flackerPos, 3.0f);
  expectColour(entry(20), {0, 0, 0}, "entry colour");
  step(250);
  EXPECT_EQ(stamp(20), after) << "6.0: a whole number again";
}

TEST_F(Lights, AlarmStaysFrozenUntilTriggeredAndFreezesOnASecondTrigger) {
  o_light_sl* light = loadLights({30});
  r_vector start{0.6f, 0.3f, 0.2f};
  // The colour is set before the first frame, since the alarm takes over what it finds. Three
  // different values show that red alone moves and that green and blue are kept.
  fC_lev1setlightcolor(30, start);
  step();
  for (int i = 0; i < 3; ++i) step();
  expectColour(entry(30), start, "frozen as found");
  SL_call(light, slot_light_sl_trigger);
  step();
  expectColour(entry(30), {0.4f, 0.3f, 0.2f}, "red falls towards 0");
  // From 0.4 the three frames give 0.2, 0.0 and 0.2, so the check sees red on its way up; the same
  // 0.2 came two frames earlier on the way down.
  step();
  step();
  step();
  expectColour(entry(30), {0.2f, 0.3f, 0.2f}, "at 0 it turns back up");
  SL_call(light, slot_light_sl_trigger);
  step();
  step();
  expectColour(entry(30), {0.2f, 0.3f, 0.2f}, "frozen again");
}

// ---- sound entities

using SoundEntities = LevelFx;

// Sample 5 becomes id 0x20000005. The radius and fade of 0 given for b are replaced by 150 and 5,
// while c, with sample 0, and d, with no sample, add no source. All four are then killed, and just
// a and b have something to remove.
TEST_F(SoundEntities, AmbientDefaultsGiveTwoAndTenAndRadiusZeroGivesOneFifty) {
  loadOneRoom({trigEntity("func_ambient", {{"name", "a"}, {"sample", "5"}, {"origin", "0 0 0"}}),
               trigEntity("func_ambient", {{"name", "b"}, {"sample", "6"}, {"radius", "0"}, {"fade", "0"}}),
               trigEntity("func_ambient", {{"name", "c"}, {"sample", "0"}}),
               trigEntity("func_ambient", {{"name", "d"}, {"vol", "300"}})});
  EXPECT_EQ(trigtest::ambient(), (Strings{"add 0x20000005 2 10 10000", "add 0x20000006 5 150 10000"}));
  trigtest::ambient().clear();
  for (const char* n : {"a", "b", "c", "d"}) SL_die(object(n));
  EXPECT_EQ(trigtest::ambient(), (Strings{"remove 3", "remove 3"})) << "no sample: no source to remove";
}

TEST_F(SoundEntities, ACueHoldsTheMixerAtZeroWhileItPlaysAndGivesItBack) {
  loadOneRoom({trigEntity("func_cue_sounds", {{"name", "cue"}, {"bit", "0x20000042"}, {"vol", "-300"}}),
               trigEntity("func_cue_sounds", {{"name", "stop"}, {"bit", "66"}})});
  // A value other than 0 is needed here, or the return from the cue's 0 could not be told from
  // staying there.
  options_->mixerDefault[0] = 77;
  bool playing = true;
  // The lambda refers to a local of this test body, so flipping the variable ends the sound.
  // LevelFx::TearDown drops the function before the base class tears down, so nothing asks it
  // after the local is gone.
  fxtest::playing() = [&playing](uint32_t) { return playing; };
  trigger("stop", kTrigClose);
  step();
  EXPECT_EQ(options_->mixerDefault[0], 77) << "stop is global_entity's";
  trigger("cue", kTrigDef);
  step();
  EXPECT_EQ(options_->mixerDefault[0], 0);
  EXPECT_EQ(fxtest::sounds(), Strings{"play 0x20000042 vol -300"}) << "bit is the whole id";
  step();
  EXPECT_EQ(options_->mixerDefault[0], 0);
  playing = false;
  step();
  EXPECT_EQ(options_->mixerDefault[0], 77);
  EXPECT_EQ(object("cue"), nullptr) << "a cue plays once";
}

// The value from before the first hold is kept once for all holders, not once per holder. Here a
// takes the mixer from 81 to 0 and b joins while it is 0; ending a must not bring back 81 while b
// plays, and ending b must.
TEST_F(SoundEntities, OverlappingHoldersRestoreTheFirstValueOnlyAtTheLastRelease) {
  loadOneRoom({trigEntity("func_cue_sounds", {{"name", "a"}, {"bit", "1"}}),
               trigEntity("func_cue_sounds", {{"name", "b"}, {"bit", "2"}})});
  options_->mixerDefault[0] = 81;
  bool aPlays = true, bPlays = true;
  fxtest::playing() = [&](uint32_t id) { return id == 1 ? aPlays : bPlays; };
  trigger("a", kTrigDef);
  step();
  trigger("b", kTrigOpen);
  step();
  EXPECT_EQ(options_->mixerDefault[0], 0);
  aPlays = false;
  step();
  EXPECT_EQ(options_->mixerDefault[0], 0) << "b still plays";
  bPlays = false;
  step();
  EXPECT_EQ(options_->mixerDefault[0], 81) << "not 0, which b would have saved";

  // A holder that leaves midway (its level goes) releases too.
  trigtest::ambient().clear();
  auto* held = static_cast<TXslObject*>(SL_create(GLslcppClassFind(GLcrc32("func_cue_sounds"))));
  // Passing false lowers the value to 40 and not to 0, so there is a partial hold too. The death
  // alone gives 81 back, with no frame in between.
  GLmixerHold(held, false);
  EXPECT_EQ(options_->mixerDefault[0], 40);
  SL_die(held);
  EXPECT_EQ(options_->mixerDefault[0], 81);
}

class RoomSound : public LevelFx {
 protected:
  // Two rooms meet at x = 256 and are joined by a portal, each with its own medium and sample. The
  // level has no entities; the room sound is made by hand and follows the pawn, whose position
  // decides which room is heard.
  void SetUp() override {
    LevelFx::SetUp();
    tools::Lev1Builder b;
    b.addMaterial({.name = "stone", .texture = 0x00010001});
    b.addMedium({.name = "hall", .sample = 0x20000101, .param1 = 30, .param2 = 10});
    b.addMedium({.name = "cave", .sample = 0x20000102, .param1 = 30, .param2 = 10});
    b.addRoom({.name = "r1",
               .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}),
               .material = "stone",
               .medium = "hall"});
    b.addRoom({.name = "r2",
               .planes = tools::lev1BoxPlanes({256, -128, 0}, {512, 0, 256}),
               .material = "stone",
               .medium = "cave"});
    b.addPortal({.roomA = "r1", .roomB = "r2"});
    loadLevel(std::move(b), {});
    pawn_ = trigtest::makeUser();
    pawn_->position = {128, -16, 128};
    sound_ = static_cast<o_default_room_sound*>(SL_newByName<TXslObject*>("default_room_sound", pawn_));
  }
  o_trigtest_user* pawn_ = nullptr;
  o_default_room_sound* sound_ = nullptr;
};

TEST_F(RoomSound, WalkingIntoAnotherRoomStartsItsSoundQuietAndFadesTheOldOneOut) {
  ASSERT_NE(sound_, nullptr);
  step();
  EXPECT_EQ(sound_->raumSample[1], 0x20000101) << "the quieter channel on a tie: 1";
  EXPECT_EQ(fxtest::sounds(), (Strings{"alloc 1", "vol 1 -20", "sample 1 0x20000101"}));
  fxtest::sounds().clear();
  // At 10 a second a frame adds 1, so five frames take the volume from -20 to -15. A "sample" call
  // among them would mean that the running sound was started over.
  for (int i = 0; i < 5; ++i) step();
  for (const std::string& s : fxtest::sounds()) EXPECT_EQ(s.rfind("sample", 0), std::string::npos) << s;
  EXPECT_FLOAT_EQ(sound_->raumLautstaerke[1], -15.0f) << "rising 10 a second towards the upper bound -10";

  // x = 384 lies in r2, which spans 256 to 512, so the pawn changes rooms between two frames.
  pawn_->position = {384, -16, 128};
  fxtest::sounds().clear();
  step();
  EXPECT_EQ(sound_->raumSample[0], 0x20000102);
  EXPECT_FLOAT_EQ(sound_->raumLautstaerke[0], -20.0f + 10.0f * 0.1f);
  EXPECT_EQ(fxtest::sounds(), (Strings{"alloc 2", "vol 2 -19", "sample 2 0x20000102", "vol 1 -16"}))
      << "the new room on the free channel; the old one falls by 1 a frame and is not restarted";
  // The old channel is at -16 in frame 1 of the new room and loses 1 a frame, so it nears -20
  // around frame 5 and is given up once below that. The loop stops when its sample is cleared,
  // with 100 frames as the limit.
  const float old = sound_->raumLautstaerke[1];
  int frames = 1;
  while (sound_->raumSample[1] != 0 && frames < 100) {
    step();
    ++frames;
    if (sound_->raumSample[1] != 0) {
      EXPECT_NEAR(sound_->raumLautstaerke[1], old - float(frames - 1), 1e-3);
    }
  }
  EXPECT_LT(sound_->raumLautstaerke[1], -20.0f);
  // One more frame runs before the log is read. The log has not been cleared since the change of
  // rooms, so "release 1" may stand anywhere in it, while the last entry has to concern channel 2.
  step();
  EXPECT_EQ(fxtest::sounds().back().rfind("vol 2", 0), 0u);
  EXPECT_NE(std::find(fxtest::sounds().begin(), fxtest::sounds().end(), "release 1"), fxtest::sounds().end());
}

TEST_F(RoomSound, OutsideEveryBlockBothChannelsStopAndAGoneTargetEndsIt) {
  step();
  // This point lies in neither room, so no new sound starts and the old one fades. At 1 a frame,
  // 40 frames are more than enough to pass -20, after which both channel words must be back at -1.
  pawn_->position = {2000, 2000, 2000};
  for (int i = 0; i < 40; ++i) step();
  EXPECT_EQ(sound_->raumSample[0], 0);
  EXPECT_EQ(sound_->raumSample[1], 0);
  EXPECT_EQ(sound_->kanal0, -1);
  EXPECT_EQ(sound_->kanal1, -1);
  const uint32_t handle = SL_handle(sound_);
  // The room sound notices the loss of its pawn in its next frame and ends itself, so it is
  // checked through a handle taken beforehand and not through sound_.
  SL_die(pawn_);
  step();
  EXPECT_EQ(SL_resolve(handle), nullptr);
}

// Holds addresses inside the room sound, which are valid just as long as that object lives; the
// list itself is static, so the test empties it before use.
std::vector<int*>& channelOwners() {
  static std::vector<int*> owners;
  return owners;
}
// The fixture's own counter is private to its source file, so the alloc installed by the next test
// numbers its channels with this one.
int gNextChannel = 1;

// The sound layer keeps the handle's address as the channel's owner and writes -1 through it when the channel is
// released or taken by another sound (at a death, a level change, a load): the address must be the room sound's
// own channel word, which lives as long as the channel, never a local of the call.
TEST_F(RoomSound, TheChannelsOwnerIsTheRoomSoundsOwnWordAndATakenChannelIsAskedForAgain) {
  channelOwners().clear();
  gNextChannel = 1;
  // Replaces alloc alone; the other calls still go to the fixture's recorders, and
  // LevelFx::TearDown resets the whole table.
  GLlevelFxSound().alloc = [](int* handle) {
    *handle = gNextChannel++;
    channelOwners().push_back(handle);
    fxtest::sounds().push_back("alloc " + std::to_string(*handle));
  };
  step();
  ASSERT_EQ(channelOwners().size(), 1u);
  EXPECT_EQ(channelOwners()[0], &sound_->kanal1) << "the quieter channel's own word";
  EXPECT_EQ(sound_->kanal1, 1);
  // Another sound takes the channel: the sound layer writes -1 into its owner.
  *channelOwners()[0] = -1;
  fxtest::sounds().clear();
  step();
  // The sample is still the right one for the room, so it is the -1 in the channel word that has
  // to cause the new request. The volume goes on from -20 to -19 and does not start over.
  ASSERT_EQ(channelOwners().size(), 2u);
  EXPECT_EQ(channelOwners()[1], &sound_->kanal1);
  EXPECT_EQ(fxtest::sounds(), (Strings{"alloc 2", "vol 2 -19", "sample 2 0x20000101"}))
      << "a new channel, its sample started again";
}

TEST_F(RoomSound, ChannelsAreResetOnAWorldLoad) {
  const TXslClass* c = GLslcppClass(GLslcppClassFind(GLcrc32("default_room_sound")));
  // Sizes and positions are counted in words of the object, so adding or moving a field of the
  // room sound changes the numbers here, and the reset list has to follow the channel words.
  ASSERT_EQ(c->size, 15u);
  ASSERT_EQ(c->resetOnLoad.size(), 2u);
  EXPECT_EQ(c->resetOnLoad[0].word, 8u);
  EXPECT_EQ(c->resetOnLoad[1].word, 9u);
  const TXslClass* l = GLslcppClass(GLslcppClassFind(GLcrc32("light_sl")));
  EXPECT_EQ(l->size, 30u);
}

}  // namespace
