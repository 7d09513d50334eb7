// Scenario: the running level's services in the host on the null audio device: the speech queue with samples
// the test serves, the in-game menu halting and releasing the level's objects, and the restart of the level.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/menu/sl_quickmenu.h"
#include "game/scripts/menu/sl_screen_quelm.h"
#include "game/scripts/menu/sl_speech2.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_hud.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_level_services.h"
#include "game/scripts/world/sl_speech.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "level_load_fixture.h"
#include "natives/xsl_natives.h"
#include "sound/xsound_ambient.h"
#include "tools/lib/bit/bit_entries.h"

// A counting object under one of the classes the in-game menu halts (or, for o_loadsaveobject, one it does not).
template <class P, int N>
struct o_haltProbe : P {};

namespace {

using levelscenario::entity;
using levelscenario::LevelLoadHost;
using levelscenario::room;
using levelscenario::trace;

// Speech samples: one second at 22050 Hz (playing for 0.8 s by the native's measure).
constexpr int kSampleA = 0x2000F101, kSampleB = 0x2000F102, kSampleC = 0x2000F103;  // ids no game sound has

std::vector<uint8_t> oneSecondSample() {
  const tools::Bytes stored =
      tools::buildSample({.rate = 22050, .pcm8 = std::vector<int8_t>(22050, 10), .pcm16 = {}, .method = 0});
  return {stored.begin() + 10, stored.end()};  // the entry's header comes from the generator
}

tools::Lev1Builder levelWithPlayer() {
  tools::Lev1Builder b = room();
  b.addEntity(entity("no_such_class"));                         // entity 0: an empty slot the entity probe takes
  // Level units are divided by 32 and the axes turned: origin (32, 32, -64) gives x = 32 / 32 = 1,
  // y = 64 / 32 = 2 from the negated third number, and z = 32 / 32 = 1 from the second. The test
  // of the speech position counts on this place.
  b.addEntity(entity("#EE159D73", {{"origin", "32 32 -64"}}));  // the player at (1, 2, 1)
  return b;
}

// A level with the three speech samples served, and helpers to speak and to ask what became of a
// sample. A sample that starts goes into the level's pendingSounds first and reaches the sound
// system with a pass, so pending() answers before the pass and playing() after it.
struct SpeechLevel : LevelLoadHost {
  explicit SpeechLevel(const tools::Lev1Builder& b) : LevelLoadHost(b) {
    for (int id : {kSampleA, kSampleB, kSampleC}) entries.add(uint32_t(id), 2, 9, oneSecondSample());
  }
  // maxWait is how long the sample may wait in the queue, in seconds of level time; a queued entry
  // keeps levelTime + maxWait as its latest start.
  void speak(int sample, int priority, float maxWait = 5.0f) {
    SL_call(level(), slot_levelTest_spiele_sprach_sample, sample, priority, maxWait);
  }
  bool playing(int sample) { return fB_soundisplaying(uint32_t(sample)) != 0; }
  bool pending(int sample) {
    const o_levelTest* l = level();
    // Stops at pendingSoundCount, because slots past it may hold old entries: reset() sets the
    // count to 0 without clearing the slots.
    for (int i = 0; i < l->pendingSoundCount; ++i)
      if (l->pendingSounds[i].sound == sample) return true;
    return false;
  }
  // Silences what plays and empties the speech state and the pending sounds, so that a table row
  // starts from nothing. enemySpeechBlocked and clientFlag aren't touched; a test that changes
  // them has to see to them itself.
  void reset(int exclusive) {
    fA_soundclear();
    o_levelTest* l = level();
    l->speechSample = l->speechPriority = 0;
    l->speechQueue.clear();
    l->pendingSoundCount = 0;
    l->speechExclusive = exclusive;
  }
};

TEST(LevelSpeech, ANewSampleStartsWaitsOrStopsThePlayingOneByExclusivityAndPriority) {
  SpeechLevel f(levelWithPlayer());
  ASSERT_TRUE(f.runUntilGame(60));
  enum Outcome { kStarted, kStartedBeside, kQueued, kStopped };
  struct Case {
    int exclusive;
    int playingPriority;  // 0: nothing plays
    int priority;
    Outcome outcome;
  };
  // A lower number is the stronger priority. With exclusive 0 a new sample starts in silence,
  // stops a playing one of equal or higher number (2 over 3, 2 over 2) and waits behind a lower
  // one (3 after 2). With exclusive 1, priority 1 starts beside a playing 2 and 0 starts in
  // silence, but 2 has to wait even in silence.
  const Case cases[] = {
      {0, 0, 3, kStarted}, {0, 2, 3, kQueued}, {0, 3, 2, kStopped}, {0, 2, 2, kStopped}, {1, 2, 1, kStartedBeside},
      {1, 0, 1, kStarted}, {1, 2, 3, kQueued}, {1, 0, 2, kQueued},  {1, 3, 2, kStopped}, {1, 0, 0, kStarted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("exclusive " + std::to_string(c.exclusive) + ", playing priority " +
                 std::to_string(c.playingPriority) + ", new priority " + std::to_string(c.priority));
    // A is started with exclusive 0 and the row's value is set afterwards; under exclusive 1 a
    // sample of priority 2 would be queued even in silence, and A would not be playing.
    f.reset(0);
    if (c.playingPriority) {
      f.speak(kSampleA, c.playingPriority);
      f.h.pass();
      ASSERT_TRUE(f.playing(kSampleA));
    }
    f.level()->speechExclusive = c.exclusive;
    f.speak(kSampleB, c.priority);
    o_levelTest* l = f.level();
    // The three starting outcomes leave the same speech state; what sets them apart is whether A
    // still plays. No pass lies between speak() and these checks, so a stopped A has to be silent
    // as soon as the call returns.
    switch (c.outcome) {
      case kStarted:
      case kStopped:
      case kStartedBeside:
        EXPECT_EQ(l->speechSample, kSampleB);
        EXPECT_EQ(l->speechPriority, c.priority);
        EXPECT_TRUE(f.pending(kSampleB)) << "queued with the world for this frame's end";
        EXPECT_EQ(l->speechQueue.size(), 0);
        if (c.playingPriority) {
          EXPECT_EQ(f.playing(kSampleA), c.outcome == kStartedBeside);
        }
        break;
      case kQueued:
        EXPECT_EQ(l->speechSample, c.playingPriority ? kSampleA : 0);
        EXPECT_FALSE(f.pending(kSampleB));
        ASSERT_EQ(l->speechQueue.size(), 1);
        EXPECT_EQ(l->speechQueue[0].sample, kSampleB);
        EXPECT_EQ(l->speechQueue[0].priority, c.priority);
        EXPECT_FLOAT_EQ(l->speechQueue[0].latest, l->levelTime + 5.0f);
        if (c.playingPriority) {
          EXPECT_TRUE(f.playing(kSampleA));
        }
        break;
    }
  }
}

TEST(LevelSpeech, SampleZeroAndNetworkGamesSayNothing) {
  SpeechLevel f(levelWithPlayer());
  ASSERT_TRUE(f.runUntilGame(60));
  f.reset(0);
  f.speak(0, 1);
  EXPECT_EQ(f.level()->speechSample, 0);
  f.level()->clientFlag = 1;
  f.speak(kSampleA, 1);
  EXPECT_EQ(f.level()->speechSample, 0);
  EXPECT_EQ(f.level()->pendingSoundCount, 0);
  f.level()->clientFlag = 0;
}

// B may wait 0.2 s and C 5 s while A plays for 0.8 s, so B's time is over when A ends, although
// its priority is stronger than C's.
TEST(LevelSpeech, AWaitingSampleStartsOnceTheOtherEndsAndOneThatExpiredMeanwhileIsDropped) {
  SpeechLevel f(levelWithPlayer());
  ASSERT_TRUE(f.runUntilGame(60));
  f.reset(0);
  f.speak(kSampleA, 1);
  f.speak(kSampleB, 2, 0.2f);  // expires while A plays
  f.speak(kSampleC, 3, 5.0f);
  ASSERT_EQ(f.level()->speechQueue.size(), 2);
  std::vector<int> started;
  // 90 frames are about 3 s, long enough for A and C to play out, so a second start of C would
  // show as well. A change to 0 is a sample ending and isn't counted.
  for (int frame = 0; frame < 90; ++frame) {
    const int before = f.level()->speechSample;
    f.h.pass();
    if (f.level()->speechSample != before && f.level()->speechSample != 0) started.push_back(f.level()->speechSample);
  }
  EXPECT_EQ(started, std::vector<int>{kSampleC}) << "B dropped unplayed, C started once";
  EXPECT_EQ(f.level()->speechQueue.size(), 0) << "a started entry leaves the list";
}

TEST(LevelSpeech, EnemySpeechIsBlockedWhileTheLevelTalksAndReleasedWhenTheListEmpties) {
  SpeechLevel f(levelWithPlayer());
  ASSERT_TRUE(f.runUntilGame(60));
  f.reset(0);
  const auto* speech = static_cast<o_speech2*>(f.world()->speechObject.get());
  ASSERT_NE(speech, nullptr);
  f.speak(kSampleA, 1);
  // Queued behind A, B keeps the list filled and the block in place. The block goes once B has
  // left the list, so B may still be playing when the enemies can speak again.
  f.speak(kSampleB, 2, 5.0f);
  EXPECT_EQ(f.level()->enemySpeechBlocked, 1);
  for (float t : speech->channelTime) EXPECT_FLOAT_EQ(t, f.level()->levelTime + kEnemySpeechBlockSeconds);
  f.h.pass();
  EXPECT_EQ(f.level()->enemySpeechBlocked, 1) << "B still waits";
  for (int frame = 0; frame < 60 && f.level()->speechQueue.size() > 0; ++frame) f.h.pass();
  ASSERT_EQ(f.level()->speechQueue.size(), 0);
  f.h.pass();
  EXPECT_EQ(f.level()->enemySpeechBlocked, 0);
  for (float t : speech->channelTime) EXPECT_EQ(t, 0.0f);
}

TEST(LevelSpeech, SpeechComesFromThePlayersEyeAndFromTheOriginWithoutAPlayer) {
  SpeechLevel f(levelWithPlayer());
  ASSERT_TRUE(f.runUntilGame(60));
  f.reset(0);
  auto* player = static_cast<o_player_beine*>(f.level()->slots[0].get());
  ASSERT_NE(player, nullptr);
  // The eye offset is added to the player's place (1, 2, 1): 1 + 0, 2 - 0.5 and 1 + 0.25 give the
  // expected (1, 1.5, 1.25).
  player->augen = {0.0f, -0.5f, 0.25f};
  SL_call(f.level(), slot_levelTest_sprachsample_starten, kSampleA, 4);
  ASSERT_EQ(f.level()->pendingSoundCount, 1);
  const r_pendingSound s = f.level()->pendingSounds[0];
  EXPECT_EQ(s.mode, 1) << "2D";
  EXPECT_EQ(s.volume, 0);
  EXPECT_FLOAT_EQ(s.position.x, 1.0f);
  EXPECT_FLOAT_EQ(s.position.y, 1.5f);
  EXPECT_FLOAT_EQ(s.position.z, 1.25f);
  f.reset(0);
  SL_die(player);
  SL_call(f.level(), slot_levelTest_sprachsample_starten, kSampleA, 4);
  ASSERT_EQ(f.level()->pendingSoundCount, 1);
  EXPECT_EQ(f.level()->pendingSounds[0].position.x, 0.0f);
  EXPECT_EQ(f.level()->pendingSounds[0].position.y, 0.0f);
  EXPECT_EQ(f.level()->pendingSounds[0].position.z, 0.0f);
  EXPECT_EQ(f.level()->speechSample, kSampleA);
}

// ---------------------------------------------------------------- the in-game menu

int gSteps[8];

// Counts the steps of a probe class under its number N. The counts run on through the whole
// process and aren't reset between tests, so the checks compare differences, not totals.
template <class P, int N>
void s1_haltProbe_start(o_haltProbe<P, N>*) {
  ++gSteps[N];
}

template <class P, int N>
void registerProbe(const char* name) {
  SLclass<o_haltProbe<P, N>, P>(name, 1).template state<nullptr, &s1_haltProbe_start<P, N>>("start").add();
}

// Runs for each MenuLevel, but the registrar is to be added once a process. The function-local
// static sees to that: its initialiser runs on the first call, and the comma operator turns that
// call into a bool.
void registerHaltProbes() {
  static const bool registered = (GLslcppAddClassRegistrar([] {
                                    registerProbe<o_base, 0>("haltprobe_base");
                                    registerProbe<o_entity, 1>("haltprobe_entity");
                                    registerProbe<o_particle, 2>("haltprobe_particle");
                                    registerProbe<o_baseshot, 3>("haltprobe_baseshot");
                                    registerProbe<o_light, 4>("haltprobe_light");
                                    registerProbe<o_basesprite, 5>("haltprobe_basesprite");
                                    registerProbe<o_loadsaveobject, 6>("haltprobe_other");
                                  }),
                                  true);
  (void)registered;
}

struct MenuLevel : LevelLoadHost {
  MenuLevel() : LevelLoadHost(levelWithPlayer(), &registerHaltProbes) {}
};

TEST(LevelIngameMenu, HaltsTheLevelsObjectsAndAKeyGivesEachItsWordBack) {
  MenuLevel f;
  ASSERT_TRUE(f.runUntilGame(60));
  r_vector at{0, 0, 0};
  // Kept in the order of the probe numbers 0 to 5, so that halted[n] and gSteps[n] speak of the
  // same class.
  std::vector<TXslObject*> halted = {
      SL_newByName("haltprobe_base", 0, at, 0), SL_newByName("haltprobe_entity", 0),
      SL_newByName("haltprobe_particle"),       SL_newByName("haltprobe_baseshot", 0, at),
      SL_newByName("haltprobe_light"),          SL_newByName("haltprobe_basesprite")};
  ASSERT_NE(SL_newByName("haltprobe_other"), nullptr);
  for (TXslObject* o : halted) ASSERT_NE(o, nullptr);
  // Bit 0, which the menu sets to halt an object, is clear in this word. The release therefore has
  // to give back 0x102 itself and not a plain 0.
  halted[3]->flags = 0x102;  // held by something else already (a teleport's passenger)
  // A player equipped as the menu expects it.
  auto* player = static_cast<o_player_beine*>(f.level()->slots[0].get());
  ASSERT_NE(player, nullptr);
  player->kamera = SL_newByName("camera");
  player->waffe = SL_newByName("quelmWeapon", static_cast<TXslObject*>(player));
  player->quickmenu = SL_newByName("quickmenu", static_cast<TXslObject*>(player));
  player->screen = SL_newByName("screen_quelm", static_cast<TXslObject*>(player));
  player->cursor = SL_newByName("zielcursor", static_cast<TXslObject*>(player));
  TXslObject* doomed = SL_newByName("haltprobe_base", 0, at, 0);
  f.h.passes(2);
  std::vector<uint32_t> words;
  for (TXslObject* o : halted) words.push_back(o->flags);
  const int otherSteps = gSteps[6];

  trace().clear();
  SL_call(f.level(), slot_levelTest_start_ingame_menu);
  // If the second call recorded the objects again, it would take their halted words for their own,
  // and the release would leave them halted.
  const int haltedCount = f.level()->haltedObjects.size();
  SL_call(f.level(), slot_levelTest_start_ingame_menu);  // a second call while halted does nothing
  EXPECT_EQ(f.level()->haltedObjects.size(), haltedCount);
  EXPECT_EQ(f.level()->stateCrc, GLcrc32("escapeMenuLoop"));
  EXPECT_FALSE(GLhost().bDrawLevel);
  EXPECT_FALSE(GLsoundAmbientUpdating());
  EXPECT_EQ(player->kamera.get(), nullptr);
  EXPECT_FLOAT_EQ(static_cast<o_zielcursor*>(player->cursor.get())->fade, 10.0f);
  ASSERT_NE(f.world()->menuObject.get(), nullptr);
  EXPECT_EQ(f.world()->menuObject->stateCrc, GLcrc32("mainMenuIngameInit"));
  // Copied once the menu is open: from here the six halted counters have to stand still, while
  // gSteps[6] goes up by one in each of the three passes.
  int before[8];
  std::copy(std::begin(gSteps), std::end(gSteps), before);
  SL_die(doomed);  // dies while halted: skipped on release
  f.h.passes(3);
  for (int n = 0; n < 6; ++n) EXPECT_EQ(gSteps[n], before[n]) << "probe " << n << " halted";
  TXslObject* ship = f.level()->motherShip;
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(ship->flags & 1u, 1u) << "the mothership is halted too";
  EXPECT_EQ(gSteps[6], otherSteps + 3) << "other classes run on";
  EXPECT_EQ(player->kamera.get(), nullptr) << "the menu has the screen";
  EXPECT_EQ(static_cast<o_screen_quelm*>(player->screen.get())->imIngameMenu, 1);
  auto* quick = static_cast<o_quickmenu*>(player->quickmenu.get());
  EXPECT_FLOAT_EQ(quick->position.x, 10.0f) << "the quick menu out of view";
  EXPECT_EQ(quick->stateCrc, GLcrc32("inactive"));

  // BACK TO GAME: Up from no line lit, then Enter.
  trace().clear();
  // A key gets two passes to take effect. The two after Enter also let the level leave
  // escapeMenuLoop, so the checks below see it in its start state.
  f.h.pressKey(200);
  f.h.passes(2);
  f.h.pressKey(28);
  f.h.passes(2);
  for (size_t i = 0; i < halted.size(); ++i) EXPECT_EQ(halted[i]->flags, words[i]) << "probe " << i;
  EXPECT_EQ(halted[3]->flags, 0x102u) << "held before the menu: still held";
  EXPECT_EQ(ship->flags & 1u, 0u);
  EXPECT_EQ(f.level()->haltedObjects.size(), 0);
  EXPECT_EQ(f.level()->stateCrc, GLcrc32("start"));
  EXPECT_TRUE(GLhost().bDrawLevel);
  EXPECT_TRUE(GLsoundAmbientUpdating());
  EXPECT_EQ(f.world()->menuObject.get(), nullptr);
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) {
    EXPECT_FALSE(GLslcppObjectIsA(o, "menu_camera"));
    EXPECT_FALSE(GLslcppObjectIsA(o, "menu_light_puls_new"));
  }
  EXPECT_EQ(player->angriff_sperre, 1);
  // levelTime has moved on since the lock was set, so one step of 0.033 s is taken off; the
  // tolerance of 0.034 s covers a frame more or less.
  EXPECT_NEAR(player->angriff_sperre_bis, f.level()->levelTime - 0.033f + kMenuReturnDelay, 0.034f);
  EXPECT_FLOAT_EQ(static_cast<o_zielcursor*>(player->cursor.get())->fade, 0.0f);
  ASSERT_NE(player->kamera.get(), nullptr) << "the player's own camera again";
  EXPECT_TRUE(GLslcppObjectIsA(player->kamera.get(), "playerCamera"));
  EXPECT_FLOAT_EQ(quick->position.x, 0.0f) << "the quick menu back";
  EXPECT_EQ(quick->stateCrc, kSlStartCrc);
  EXPECT_EQ(static_cast<o_screen_quelm*>(player->screen.get())->imIngameMenu, 0);
  // The doomed probe shared gSteps[0]; with it dead, one base probe is left, and a pass raises the
  // count by exactly one.
  const int released = gSteps[0];
  f.h.pass();
  EXPECT_EQ(gSteps[0], released + 1) << "steps again";
}

TEST(LevelIngameMenu, ADeadPlayerGetsTheTrackerAndTheMenuGoesAlsoWithoutAPlayer) {
  MenuLevel f;
  ASSERT_TRUE(f.runUntilGame(60));
  auto* player = static_cast<o_player_beine*>(f.level()->slots[0].get());
  ASSERT_NE(player, nullptr);
  player->tot = 1;
  SL_call(f.level(), slot_levelTest_start_ingame_menu);
  SL_call(f.level(), slot_levelTest_restore_game);
  EXPECT_NE(player->tracker.get(), nullptr) << "the dead player's view";
  EXPECT_EQ(player->kamera.get(), nullptr) << "no first-person camera";

  SL_call(f.level(), slot_levelTest_start_ingame_menu);
  ASSERT_NE(f.world()->menuObject.get(), nullptr);
  // The player dies with the menu open, so restore_game has to close it with no player to give a
  // camera to.
  SL_die(player);
  SL_call(f.level(), slot_levelTest_restore_game);
  EXPECT_EQ(f.world()->menuObject.get(), nullptr);
  EXPECT_EQ(f.level()->stateCrc, GLcrc32("start"));
}

TEST(LevelIngameMenu, ANetworkGameOpensTheNetworkPages) {
  MenuLevel f;
  ASSERT_TRUE(f.runUntilGame(60));
  // Set before the menu opens, because its first page is chosen in that call. It is put back at
  // the end, as it belongs to the options object and not to the level.
  GLoptionsObject()->netClient = 1;
  SL_call(f.level(), slot_levelTest_start_ingame_menu);
  ASSERT_NE(f.world()->menuObject.get(), nullptr);
  EXPECT_EQ(f.world()->menuObject->stateCrc, GLcrc32("mainMenuIngameNetInit"));
  GLoptionsObject()->netClient = 0;
}

// ---------------------------------------------------------------- restart

TEST(LevelRestart, TheNextFrameRemovesEveryLevelObjectAndTheWorldLoadsTheLevelAgain) {
  tools::Lev1Builder b = levelWithPlayer();
  // One item is placed so that the count at the end tells a full restart from one that kept the
  // old item or made none: it must be 1, not 2 or 0.
  b.addEntity(entity("goodies", {{"typ", "1"}}));
  LevelLoadHost f(b, nullptr, "testVersion 1\nshow_menu 0\nload_level 1\n");
  ASSERT_TRUE(f.runUntilGame(60));
  o_levelTest* first = f.level();
  TXslObject* firstPlayer = first->slots[0];
  ASSERT_NE(firstPlayer, nullptr);
  f.world()->pendingReload = 1;
  SL_call(first, slot_levelTest_restore_level);
  EXPECT_EQ(first->teardownRequested, 1);
  EXPECT_EQ(f.world()->pendingReload, 0);
  EXPECT_EQ(f.world()->reloadRequested, 1);
  EXPECT_EQ(f.world()->nextLevel, 1);
  // Kept as a number because the first level object is gone after the next pass and the new one
  // may get the same address; the serial tells them apart.
  const uint32_t firstSerial = GLslcppObjectSerial(first);
  f.h.pass();
  EXPECT_EQ(f.world()->levelObject.get(), nullptr) << "the level object destroyed itself";
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) {
    EXPECT_FALSE(GLslcppObjectIsA(o, "base")) << GLslcppObjectClass(o)->name;
    EXPECT_FALSE(GLslcppObjectIsA(o, "levelTest"));
  }
  // Waits for a level object as well as for the game state, since the world may still be in that
  // state while its level is gone.
  for (int i = 0; i < 10 && !(f.level() && f.world()->stateCrc == GLcrc32("game")); ++i) f.h.pass();
  ASSERT_NE(f.level(), nullptr) << "loaded again";
  EXPECT_NE(GLslcppObjectSerial(f.level()), firstSerial);
  EXPECT_EQ(f.level()->playerCount, 1);
  int items = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) items += GLslcppObjectIsA(o, "item");
  EXPECT_EQ(items, 1);
}

TEST(LevelRestart, RemovingAllLevelObjectsKeepsTheWorldAndItsCompanions) {
  LevelLoadHost f(levelWithPlayer());
  ASSERT_TRUE(f.runUntilGame(60));
  r_vector at{0, 0, 0};
  SL_newByName("base_nocam");
  SL_new<o_base>(0, at, 0);
  SL_call(f.level(), slot_levelNetwork_removeAllLevelObjects);
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    for (const char* c : {"base", "base_nocam", "baseentity", "particle", "baseshot"})
      EXPECT_FALSE(GLslcppObjectIsA(o, c)) << GLslcppObjectClass(o)->name;
  EXPECT_NE(f.world(), nullptr);
  EXPECT_NE(f.level(), nullptr);
  EXPECT_NE(f.world()->speechObject.get(), nullptr);
}

}  // namespace

namespace {

TEST(LevelRestart, AfterARestoreTheCamerasWaitOneFrameThenTheLevelRunsOn) {
  LevelLoadHost f(levelWithPlayer());
  ASSERT_TRUE(f.runUntilGame(60));
  f.level()->cameraHold = 1;
  // Puts the level by hand into the state that follows a restore, with the cameras held; one pass
  // has to clear the hold and lead back to start.
  SL_stateset(f.level(), GLcrc32("restorePlay"));
  const float before = f.level()->levelTime;
  f.h.pass();
  EXPECT_EQ(f.level()->cameraHold, 0);
  EXPECT_EQ(f.level()->stateCrc, GLcrc32("start"));
  f.h.pass();
  EXPECT_GT(f.level()->levelTime, before) << "the clock runs again";
}

}  // namespace
