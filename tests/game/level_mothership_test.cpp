// The drone depot: where a requested drone appears (or why none does), the service time of listed drones, the
// pause after a drone leaves by the way it left, and the sound that says a drone may be asked for again.
#include <cmath>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_func_beam.h"
#include "game/scripts/world/sl_mutterschiff.h"
#include "level_fx_fixture.h"

namespace mothership_test {

using Strings = std::vector<std::string>;

Strings& messages() {
  static Strings m;
  return m;
}
void recordMessage(TXslObject*, int message) { messages().push_back("message " + std::to_string(message)); }

class MotherShip : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    messages().clear();
    SL_setfunction<void(TXslObject*, int)>("drohne_meldung", &recordMessage);
  }
  void TearDown() override {
    SL_setfunction<void(TXslObject*, int)>("drohne_meldung", nullptr);
    LevelFx::TearDown();
  }
  o_mutterschiff* ship() { return static_cast<o_mutterschiff*>(clock_->motherShip.get()); }
  // A player standing at `at` (world units) facing `yaw` degrees, the level's player 0.
  o_player_beine* makePlayer(CXvec3 at, float yaw) {
    auto* p = static_cast<o_player_beine*>(SL_create(GLslcppClassFind(GLcrc32("player_beine"))));
    p->TXslObject::flags |= 1;  // not stepped: only its place and drone matter here
    p->position = at;
    p->angles = {0, yaw, 0};
    clock_->slots[0] = p;
    return p;
  }
  o_drohne* makeDrone(o_player_beine* owner, float time, int leaving) {
    auto* d = static_cast<o_drohne*>(SL_create(GLslcppClassFind(GLcrc32("drohne"))));
    d->spieler = owner;
    d->einsatzdauer = time;
    d->entfernArt = leaving;
    return d;
  }
  void deliveriesAllowed() { GLmotherShipAllow(ship(), nullptr); }
};

TEST_F(MotherShip, TheLevelMakesOneThatWaitsForPermission) {
  ASSERT_NE(ship(), nullptr);
  EXPECT_EQ(ship()->anzahlDrohnen, 0);
  EXPECT_EQ(ship()->pauseVerlust, 90.0f);
  EXPECT_EQ(ship()->pauseRueckruf, 180.0f);
  o_player_beine* p = makePlayer({4, -2.5f, 2}, 0);
  SL_call(ship(), slot_mutterschiff_playerHaetteGerneEineDrohne, static_cast<TXslObject*>(p));
  EXPECT_EQ(p->drohne.get(), nullptr);
  EXPECT_EQ(fxtest::sounds(), Strings{"play 0x20001403 vol 0"}) << "no deliveries: the depot's refusal";
  EXPECT_EQ(messages(), Strings{"message 17"}) << "the refusal is read too: without sound it is all there is";
}

TEST_F(MotherShip, ARequestedDroneAppearsAheadOfThePlayerFacingItOrNotAtAll) {
  struct Case {
    const char* what;
    CXvec3 at;
    float yaw;
    bool made;
    CXvec3 droneAt;
  };
  const Case cases[] = {
      {"room ahead", {4, -2.5f, -6}, 0, true, {4, -1.55f, -3}},
      {"turned to +x", {2, -2.5f, -4}, 90, true, {5, -1.55f, -4}},
      {"a wall ahead", {4, -2.5f, -2}, 0, false, {}},
  };
  loadOneRoom({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fxtest::sounds().clear();
    messages().clear();
    deliveriesAllowed();
    o_player_beine* p = makePlayer(c.at, c.yaw);
    SL_call(ship(), slot_mutterschiff_erstellInformationenUebergeben, 40, 50, 3, 2, 1, 0x401);
    SL_call(ship(), slot_mutterschiff_playerHaetteGerneEineDrohne, static_cast<TXslObject*>(p));
    auto* d = static_cast<o_drohne*>(p->drohne.get());
    if (!c.made) {
      EXPECT_EQ(d, nullptr);
      EXPECT_EQ(fxtest::sounds(), Strings{"play 0x20001401 vol 0"});
      EXPECT_EQ(messages(), Strings{"message 17"});
      continue;
    }
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->position.x, c.droneAt.x, 1e-4);
    EXPECT_NEAR(d->position.y, c.droneAt.y, 1e-4);
    EXPECT_NEAR(d->position.z, c.droneAt.z, 1e-4);
    EXPECT_EQ(d->angles.y, c.yaw - 180);
    EXPECT_EQ(d->spieler.get(), p);
    EXPECT_EQ(d->spawnflags, 0x401);
    EXPECT_EQ(d->einsatzdauer, kDroneWeek) << "flag 0x400: a week of service";
    EXPECT_EQ(d->suchradius, 50);
    EXPECT_EQ(d->raketen, 3);
    EXPECT_EQ(d->lenkraketen, 2);
    EXPECT_TRUE(fxtest::sounds().empty());
    SL_die(d);
  }
}

TEST_F(MotherShip, HandedValuesReachADroneOnlyWithinTheirRanges) {
  struct Case {
    int time, range, rockets;
    float wantTime;
    int wantRange, wantRockets;
  };
  const Case cases[] = {
      {40, 21, 1, 40, 21, 1}, {0, 20, 0, 7, 99, 5}, {-3, 200, -1, 7, 99, 5}, {12, 199, 4, 12, 199, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    o_drohne* d = makeDrone(nullptr, 7, 0);
    d->suchradius = 99;
    d->raketen = 5;
    d->drohnenFlags = 0x1FF;
    SL_call(ship(), slot_mutterschiff_erstellInformationenUebergeben, c.time, c.range, c.rockets, 0, 0, 0);
    SL_call(ship(), slot_mutterschiff_erstellInformationenMitteilen, static_cast<TXslObject*>(d), 0);
    EXPECT_EQ(d->einsatzdauer, c.wantTime);
    EXPECT_EQ(d->suchradius, c.wantRange);
    EXPECT_EQ(d->raketen, c.wantRockets);
    EXPECT_EQ(d->drohnenFlags, 0x100) << "the low flag bits are cleared";
    d->einsatzdauer = 1;
    SL_call(ship(), slot_mutterschiff_erstellInformationenMitteilen, static_cast<TXslObject*>(d), 1);
    EXPECT_EQ(d->einsatzdauer, 1) << "only index 0 is handed values";
  }
}

TEST_F(MotherShip, AGivenPlaceIsUsedOnceAndARequestDuringThePauseIsRefused) {
  o_player_beine* p = makePlayer({4, -2.5f, -2}, 0);  // facing a wall: only the given place has room
  const CXvec3 given{2, -1, 2};
  GLmotherShipAllow(ship(), &given);
  SL_call(ship(), slot_mutterschiff_playerHaetteGerneEineDrohne, static_cast<TXslObject*>(p));
  auto* d = static_cast<o_drohne*>(p->drohne.get());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->position.x, 2);
  EXPECT_EQ(d->position.z, 2);
  EXPECT_EQ(ship()->positionVorgegeben, 0);
  SL_call(ship(), slot_mutterschiff_playerHaetteGerneEineDrohne, static_cast<TXslObject*>(p));
  EXPECT_EQ(p->drohne.get(), d) << "a player with a drone gets no second one";
  p->drohne = nullptr;
  ship()->wartezeit = 0;
  SL_call(ship(), slot_mutterschiff_playerHaetteGerneEineDrohne, static_cast<TXslObject*>(p));
  EXPECT_EQ(p->drohne.get(), nullptr);
  EXPECT_EQ(messages(), Strings{"message 17"});
  GLmotherShipForbid(ship());
  EXPECT_EQ(ship()->anzahlDrohnen, 0);
}

TEST_F(MotherShip, TheWayADroneLeavesSetsThePauseAndTheMessage) {
  struct Case {
    int kind;
    float left;
    float pause;
    const char* message;
  };
  const Case cases[] = {
      {0, 5, 90, "message 16"},   {1, 5, 180, "message 18"},   {2, 30, 60, "message 16"},
      {2, 500, -1, "message 16"}, {2, 2000, 10, "message 16"},
  };
  o_player_beine* p = makePlayer({4, -2.5f, 2}, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.left));
    messages().clear();
    ship()->wartezeit = -1;
    o_drohne* d = makeDrone(p, c.left, c.kind);
    SL_call(ship(), slot_mutterschiff_insert_drohne, static_cast<TXslObject*>(d));
    SL_call(ship(), slot_mutterschiff_insert_drohne, static_cast<TXslObject*>(d));
    EXPECT_EQ(ship()->drohnen.size(), 1) << "listed once however often it is inserted";
    SL_call(ship(), slot_mutterschiff_remove_drohne, static_cast<TXslObject*>(d), c.kind);
    EXPECT_EQ(ship()->drohnen.size(), 0);
    EXPECT_EQ(ship()->wartezeit, c.pause);
    EXPECT_EQ(messages(), Strings{c.message});
    SL_die(d);
  }
}

TEST_F(MotherShip, AListedDroneIsBeamedOutWhenItsTimeRunsOut) {
  o_player_beine* p = makePlayer({4, -2.5f, 2}, 0);
  o_drohne* d = makeDrone(p, 0.7f, 0);
  p->drohne = d;
  SL_call(ship(), slot_mutterschiff_insert_drohne, static_cast<TXslObject*>(d));
  for (int i = 0; i < 6; ++i) step();  // the first frame starts the clock, five more make one service step
  EXPECT_NEAR(d->einsatzdauer, 0.2f, 1e-5);
  EXPECT_EQ(ship()->drohnen.size(), 1);
  for (int i = 0; i < 5; ++i) step();
  EXPECT_EQ(ship()->drohnen.size(), 0);
  EXPECT_EQ(ship()->wartezeit, 89.5f) << "the pause after a loss, and the same beat's half second off it";
  EXPECT_EQ(messages(), Strings{"message 16"});
}

// The pause runs down by 0.5 a service step: the ready sound comes when it passes below 0 from any value, 0
// included, and only for a player without a drone while it is not already playing.
TEST_F(MotherShip, TheReadySoundComesOnceWhenThePauseEnds) {
  struct Case {
    float pause;
    bool hasDrone, alreadyPlaying;
    Strings queued;
  };
  const Case cases[] = {
      {0.0f, false, false, {"0x20001403 vol -10 2d"}},
      {1.0f, false, false, {"0x20001403 vol -10 2d"}},
      {0.0f, true, false, {}},
      {0.0f, false, true, {}},
  };
  o_player_beine* p = makePlayer({4, -2.5f, 2}, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pause);
    fxtest::queued().clear();
    ship()->anzahlDrohnen = 1;
    ship()->wartezeit = c.pause;
    p->drohne = c.hasDrone ? static_cast<TXslObject*>(makeDrone(p, 100, 0)) : nullptr;
    fxtest::playing() = [&](uint32_t id) { return c.alreadyPlaying && id == kMotherShipReadySample; };
    for (int i = 0; i < 50; ++i) step();
    EXPECT_EQ(fxtest::queued(), c.queued);
    if (TXslObject* d = p->drohne.get()) SL_die(d);
  }
}

}  // namespace mothership_test

namespace mothership_test {

// The player's two permission methods reach the depot of the player's level: allowed with a place, allowed
// without one, forbidden; a player without a level changes nothing.
TEST_F(MotherShip, ThePlayersPermissionMethodsAllowAndForbidDeliveries) {
  o_player_beine* p = makePlayer({4, -2.5f, 2}, 0);
  p->level = clock_;
  ship()->wartezeit = 30;
  r_vector place{2, -1, 2};
  SL_call(p, slot_player_beine_beamenDerDrohneErlauben, 1, place);
  EXPECT_EQ(ship()->anzahlDrohnen, 1);
  EXPECT_EQ(ship()->wartezeit, -1.0f);
  EXPECT_EQ(ship()->positionVorgegeben, 1);
  EXPECT_EQ(ship()->vorgabePosition.x, 2);
  EXPECT_EQ(ship()->vorgabePosition.z, 2);
  SL_call(p, slot_player_beine_beamenDerDrohneVerbieten);
  EXPECT_EQ(ship()->anzahlDrohnen, 0);
  ship()->positionVorgegeben = 0;
  r_vector ignored{9, 9, 9};
  SL_call(p, slot_player_beine_beamenDerDrohneErlauben, 0, ignored);
  EXPECT_EQ(ship()->anzahlDrohnen, 1);
  EXPECT_EQ(ship()->positionVorgegeben, 0) << "no place given";
  SL_call(p, slot_player_beine_beamenDerDrohneVerbieten);
  p->level = nullptr;
  SL_call(p, slot_player_beine_beamenDerDrohneErlauben, 1, place);
  EXPECT_EQ(ship()->anzahlDrohnen, 0) << "no level, no depot";
}

}  // namespace mothership_test

namespace mothership_test {

// A radio call (a level's beam point) allows and asks for a drone at the given place at once, even during the
// pause, and marks the call so that the drone's arrival words are left out; a player who has a drone changes
// nothing, and a call that brings none leaves no mark.
TEST_F(MotherShip, ARadioCallBringsADroneToTheGivenPlaceAtOnce) {
  loadOneRoom({});
  o_player_beine* p = makePlayer({4, -2.5f, -2}, 0);  // facing a wall: only the given place has room
  p->level = clock_;
  ship()->wartezeit = 30;
  r_vector place{2, -1, 2};
  SL_call(p, slot_player_beine_beamenDerDrohneDurchFunkspruch, 1, place);
  auto* d = static_cast<o_drohne*>(p->drohne.get());
  ASSERT_NE(d, nullptr) << "the pause does not hold up a radio call";
  EXPECT_EQ(d->position.x, 2);
  EXPECT_EQ(d->position.z, 2);
  EXPECT_EQ(d->spieler.get(), p);
  EXPECT_EQ(p->funk_beamen, 1);
  EXPECT_EQ(ship()->positionVorgegeben, 0) << "the place was used";
  r_vector elsewhere{9, -1, 9};
  SL_call(p, slot_player_beine_beamenDerDrohneDurchFunkspruch, 1, elsewhere);
  EXPECT_EQ(p->drohne.get(), d);
  EXPECT_EQ(ship()->positionVorgegeben, 0) << "a player with a drone leaves the depot as it is";
  SL_die(d);
  p->funk_beamen = 0;
  SL_call(p, slot_player_beine_beamenDerDrohneDurchFunkspruch, 0, place);
  EXPECT_EQ(p->drohne.get(), nullptr) << "no place given, and a wall ahead";
  EXPECT_EQ(p->funk_beamen, 0);
}

// The player's drone beams out on the player's wish (the depot hears kind 2, deliveries stay allowed) or taken
// away (kind 0, deliveries forbidden); without a drone nothing changes.
TEST_F(MotherShip, ThePlayersBeamOutSendsTheDroneAwayAndTellsTheDepotHowItLeft) {
  struct Case {
    const char* what;
    SLslot<void()> method;
    float pause;
    bool allowed;
  };
  const Case cases[] = {
      {"on the player's wish", slot_player_beine_beamenDerDrohneAufPlayerwunschVollziehen, 60, true},
      {"taken away", slot_player_beine_beamenDerDrohneVollziehen, 90, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    o_player_beine* p = makePlayer({4, -2.5f, 2}, 0);
    p->level = clock_;
    deliveriesAllowed();
    o_drohne* d = makeDrone(p, 30, 0);
    p->drohne = d;
    SL_call(ship(), slot_mutterschiff_insert_drohne, static_cast<TXslObject*>(d));
    SL_call(p, c.method);
    EXPECT_EQ(d->stateCrc, GLcrc32("weg_beamen"));
    EXPECT_EQ(ship()->drohnen.size(), 0);
    EXPECT_EQ(ship()->wartezeit, c.pause);
    EXPECT_EQ(ship()->anzahlDrohnen > 0, c.allowed);
    SL_die(d);
    ship()->wartezeit = -1;
    SL_call(p, c.method);
    EXPECT_EQ(ship()->wartezeit, -1) << "no drone, nothing to tell";
    SL_die(p);
  }
}

}  // namespace mothership_test
