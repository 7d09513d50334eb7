// The real drone beside the real player in a running level built in code (two rooms joined by a door, nav points
// through it, the drone's figure from the content): it is the player's from the player's first frame; sent "to
// position" into the other room it walks the nav points in order and stops near the place; told to attack it closes
// in on an enemy out of sight in the other room and fires at it; it reprograms a power cube that opens a door and
// rescues a hostage from the other room into the level's counter; standing on a ramp it tilts toward the slope at its
// rate, the player's frames driving the tilt; and a drop shield on it ends after a quarter second of the player's
// frames.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "data/xbit.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/drone/sl_drohnenkopf.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/player/sl_geisel_zaehl.h"
#include "game/scripts/player/sl_hostage.h"
#include "game/scripts/player/sl_machtkube.h"
#include "game/scripts/world/sl_func_door.h"
#include "game/scripts/world/sl_func_teleport.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_mutterschiff.h"
#include "level/xnav.h"
#include "model/xspr3_anim.h"
#include "natives/xsl_natives.h"
#include "player_world.h"
#include "tools/lib/model/spr3_text.h"

namespace drone_level_test {

using playerworld::kFloor;

constexpr uint8_t kF5 = 0x3F;  // "attack" by the default bindings

// A standing foe: a person-sized box, its hit sphere a little in front of its eye so that a line ending at the eye
// passes through it.
constexpr uint32_t kFoeFigure = 0x00057F51;
constexpr const char* kFoeText = R"(
mesh 0x00057F50 dronelvl_box
  material hide colour=0.1,0.5,0.1
  lod inf
    box -0.45 -1.9 -0.45 0.45 0 0.45 material=hide format=32
  collide 1 0 -0.95 0 0.55
figure 0x00057F51 dronelvl_foe
  rate 10
  uses dronelvl_box
  root motion - t=0,0,0
  part body motion mesh=dronelvl_box
  check hit body key=0 radius=0.7 t=0,-1.0,0.4
  sequence stehen length=1 flags=1
)";

// A plug as wide as the door between the rooms (10 units across z), its collision spheres in a row along it.
constexpr uint32_t kPlugFigure = 0x00057F53;
constexpr const char* kPlugText = R"(
mesh 0x00057F52 dronelvl_plug
  material hide colour=0.5,0.1,0.1
  lod inf
    box -0.8 -2.4 -5.6 0.8 0 5.6 material=hide format=32
  collide 1 0 -1.2 -4.2 1.6
  collide 2 0 -1.2 -2.1 1.6
  collide 3 0 -1.2 0 1.6
  collide 4 0 -1.2 2.1 1.6
  collide 5 0 -1.2 4.2 1.6
figure 0x00057F53 dronelvl_plugfig
  rate 10
  uses dronelvl_plug
  root motion - t=0,0,0
  part body motion mesh=dronelvl_plug
  sequence stehen length=1 flags=1
)";

struct o_dronelvl_foe : o_baseenemy {};

void registerDroneLevelClasses() {
  if (GLslcppClassFind(GLcrc32("dronelvl_foe"))) return;
  SLclass<o_dronelvl_foe, o_baseenemy>("dronelvl_foe", 3).init<&fD_baseenemy__666init>().add();
}

// The hall (64 x 12 x 32) split by a stone wall across x 31..33 with a door at z 20..30 (the drone's grid box lies up
// to two units off its body, toward the figure's +z); nav points lead from the east room's south part through the door
// into the west room. The player starts in the west room at (10, 26), the drone's start stands beside him; a ramp rises
// toward +z in the west room's south part.
// `extra` entities come after the starts; with `droneStartFirst` the drone's start comes before the player's.
tools::Lev1Builder droneRooms(const std::vector<tools::Lev1Entity>& extra = {}, bool droneStartFirst = false) {
  tools::Lev1Builder b = playerworld::hall(1, 12);
  playerworld::addBlock(b, 31, 0.5f, 33, 20, 11);
  playerworld::addBlock(b, 31, 30, 33, 31.5f, 11);
  b.addSolid({.room = "hall",
              .planes = tools::lev1WedgePlanes({4, kFloor - 3, 2}, {12, kFloor, 10}, 2, false),
              .material = "stone"});
  const struct {
    const char* name;
    CXvec3 at;
  } points[] = {{"east", {50, kFloor, 8}},   {"eastmid", {44, kFloor, 20}}, {"doore", {37, kFloor, 25}},
                {"doorw", {27, kFloor, 25}}, {"west", {18, kFloor, 25}},    {"westfar", {8, kFloor, 25}}};
  for (const auto& p : points) b.addNavPoint({.name = p.name, .pos = p.at});
  for (size_t i = 0; i + 1 < std::size(points); ++i) b.addNavLink(points[i].name, points[i + 1].name);
  const tools::Lev1Entity droneStart{
      .className = "#88E7A887", .props = {{"origin", playerworld::levelOrigin({14, kFloor, 24})}, {"angle", "90"}}};
  if (droneStartFirst) b.addEntity(droneStart);
  b.addEntity(playerworld::playerStart({10, kFloor, 26}, 90));
  if (!droneStartFirst) b.addEntity(droneStart);
  for (const tools::Lev1Entity& e : extra) b.addEntity(e);
  return b;
}

// A door that only its targets open (touching it does nothing), standing out of every way in the east room's
// north-east corner.
tools::Lev1Entity witnessDoor(const std::string& name) {
  return {.className = "func_door",
          .props = {{"name", name}, {"angle", "90"}, {"#8751D42C", "0"}},
          .geometry = tools::lev1BoxPlanes({60, kFloor - 3, 28}, {60.5f, kFloor, 30}),
          .material = "stone"};
}

// The first object of the class, or null.
template <class T>
T* first(const char* className) {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) return static_cast<T*>(o);
  return nullptr;
}

// The drone's and the foe's figures, served before the level makes the drone.
struct DroneFigures {
  DroneFigures()
      : served(levelscenario::contentModels({"drone.txt", "teleport_sprite.txt", "items.txt", "enemies.txt"})) {
    for (const tools::ModelEntry& m : tools::spr3ParseDescription(std::string(kFoeText) + kPlugText))
      m.figure ? served->spr3(m.id, m.data) : served->obj3(m.id, m.data);
  }
  std::unique_ptr<tools::Spr3TestEntries> served;
};

struct DroneRooms : DroneFigures, playerworld::PlayerRun {
  explicit DroneRooms(const tools::Lev1Builder& level = droneRooms(), const std::string& options = "")
      : PlayerRun(level, options) {
    registerDroneLevelClasses();
    GLrandomSeed(51);
    p = player();
    // The player's first frame: its start state takes the drone the level made.
    frames(1);
    d = p ? GLdroneOf(p) : nullptr;
  }
  // Passes until the drone has beamed in and waits; false when it never does.
  bool droneWaits(int n = 200) {
    for (int i = 0; i < n; ++i) {
      if (d && d->stateCrc == GLcrc32("ai_wait")) return true;
      frames(1);
    }
    return false;
  }
  // One press of a drone key: held for a pass, then let go for a pass.
  void press(uint8_t code) {
    key(code, true);
    frames(1);
    key(code, false);
    frames(1);
  }
  float flat(const CXvec3& a, const CXvec3& b) const { return std::hypot(a.x - b.x, a.z - b.z); }
  bool in(const char* state) const { return d && d->stateCrc == GLcrc32(state); }

  o_player_beine* p = nullptr;
  o_drohne_defs* d = nullptr;
};

// The drone a level's start makes belongs to the level's player from the player's first frame, whichever start the
// level lists first (the player takes it in its start state).
TEST(DroneInALevel, TheDroneALevelsStartMakesIsThePlayersWhicheverStartComesFirst) {
  for (const bool droneFirst : {false, true}) {
    SCOPED_TRACE(droneFirst ? "the drone's start first" : "the player's start first");
    DroneRooms run(droneRooms({}, droneFirst));
    ASSERT_NE(run.p, nullptr);
    EXPECT_TRUE(run.inState("z_wait")) << "the player has had its first frame";
    o_drohne_defs* made = nullptr;
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
      if (GLslcppObjectIsA(o, "drohne")) made = static_cast<o_drohne_defs*>(o);
    ASSERT_NE(made, nullptr) << "the level's drone start made a drone";
    EXPECT_EQ(run.d, made);
    EXPECT_EQ(made->spieler.get(), static_cast<TXslObject*>(run.p));
  }
}

TEST(DroneInALevel, ToPositionInTheOtherRoomWalksTheNavPointsInOrderAndStopsNearThePlace) {
  DroneRooms run;
  ASSERT_NE(run.d, nullptr) << "the level's drone start made a drone";
  ASSERT_TRUE(run.droneWaits());
  // The order is given from the east room's south part, out of the drone's sight; then the player walks back.
  const CXvec3 place{48, kFloor, 9};
  // The command as the key sends it, with the player standing there for that moment.
  auto* send = SL_getfunction<void(TXslObject*, int)>(std::string_view("befehlAnDieDrohne"));
  ASSERT_NE(send, nullptr);
  const CXvec3 home = run.p->position;
  run.p->position = place;
  send(run.p, 19);
  run.p->position = home;
  EXPECT_EQ(run.d->befehl, 1);
  EXPECT_NEAR(run.flat(run.d->befehls_pos, place), 0, 0.5f);
  std::vector<int> reached;
  int pathFrames = 0;
  for (int i = 0; i < 900 && !(run.in("ai_wait") && run.d->befehl == 4); ++i) {
    const int next = run.d->nav_pfad.size() > 0 ? run.d->nav_pfad[0].point : -1;
    run.frames(1);
    if (next >= 0) ++pathFrames;
    if (next >= 0 && (run.d->nav_pfad.size() == 0 || run.d->nav_pfad[0].point != next)) {
      reached.push_back(next);
      EXPECT_LT(run.flat(run.d->position, GLnavPoint[next].pos), 5.0f) << "point " << next;
    }
  }
  EXPECT_GT(pathFrames, 0) << "the walk went over the nav points";
  // The points from the west room through the door toward the place, in that order (indices of droneRooms()).
  ASSERT_FALSE(reached.empty());
  for (size_t i = 1; i < reached.size(); ++i) EXPECT_LT(reached[i], reached[i - 1]) << "east lies at the lower indices";
  EXPECT_TRUE(run.in("ai_wait"));
  EXPECT_EQ(run.d->befehl, 4);
  EXPECT_LT(run.flat(run.d->position, place), 5.0f);
  EXPECT_GT(run.d->position.x, 33) << "in the east room";
}

// A stand-in foe (dead, so no goal of the drone's) plugs the door between the rooms: sent "to position" into the
// other room the drone walks the nav points toward the door, makes no headway against the plug and gives up its walk,
// waiting in the west room.
TEST(DroneInALevel, AFoeBlockingTheDoorOnItsPathMakesItGiveUpAndWait) {
  DroneRooms run;
  ASSERT_NE(run.d, nullptr);
  ASSERT_TRUE(run.droneWaits());
  r_vector at{32, kFloor, 25};
  auto* plug = static_cast<o_dronelvl_foe*>(SL_newByName<r_vector&, int>("dronelvl_foe", at, int(kPlugFigure)));
  ASSERT_NE(plug, nullptr);
  plug->health = 0;
  plug->TXslObject::flags |= 1;  // it stands and is never stepped
  const CXvec3 place{48, kFloor, 9};
  auto* send = SL_getfunction<void(TXslObject*, int)>(std::string_view("befehlAnDieDrohne"));
  ASSERT_NE(send, nullptr);
  const CXvec3 home = run.p->position;
  run.p->position = place;
  send(run.p, 19);
  run.p->position = home;
  bool walked = false, gaveUp = false;
  for (int i = 0; i < 900 && !gaveUp; ++i) {
    run.frames(1);
    walked = walked || (run.in("ai_to_position") && run.d->nav_laufen);
    gaveUp = walked && run.in("ai_wait");
  }
  ASSERT_TRUE(walked) << "it set out over the nav points";
  EXPECT_TRUE(gaveUp) << "it gave up against the plug";
  EXPECT_EQ(run.d->nav_laufen, 0);
  EXPECT_LT(run.d->position.x, 31) << "still in the west room";
  EXPECT_GT(run.flat(run.d->position, place), 5.0f);
}

TEST(DroneInALevel, AttackClosesInOnAnUnseenEnemyInTheOtherRoomAndFiresAtIt) {
  DroneRooms run;
  ASSERT_NE(run.d, nullptr);
  ASSERT_TRUE(run.droneWaits());
  // A foe of health 150 standing still in the east room, facing the door; out of sight of the waiting drone.
  r_vector at{46, kFloor, 14};
  auto* foe = static_cast<o_dronelvl_foe*>(SL_newByName<r_vector&, int>("dronelvl_foe", at, int(kFoeFigure)));
  ASSERT_NE(foe, nullptr);
  foe->angles.y = 270;
  foe->health = 150;
  foe->TXslObject::flags |= 1;  // it stands and is never stepped
  const uint32_t foeHandle = SL_handle(foe);
  run.press(kF5);
  EXPECT_EQ(run.d->angreifen, 1);
  bool overPoints = false, aimed = false, fired = false;
  int aimFrames = 0, firstAim = -1;  // the frames of the aim that led to the first shot
  const int cells = run.d->ez;
  for (int i = 0; i < 900 && SL_resolve(foeHandle) && foe->health >= 150; ++i) {
    const bool aiming = run.in("ai_schussanvisieren");
    run.frames(1);
    overPoints = overPoints || (run.in("ai_angry") && run.d->nav_laufen);
    aimed = aimed || run.in("ai_schussanvisieren");
    if (!fired && run.in("ai_schussanvisieren")) aimFrames = aiming ? aimFrames + 1 : 1;
    if (!fired && (run.in("ai_attack_oxo") || run.in("ai_attack_xxx"))) {
      fired = true;
      firstAim = aiming ? aimFrames : -1;
    }
  }
  EXPECT_TRUE(overPoints) << "it closed in over the nav points while the foe was out of sight";
  EXPECT_TRUE(aimed);
  ASSERT_TRUE(fired) << "the lightning, its one body gun";
  ASSERT_GE(firstAim, 0) << "the shot came out of aiming";
  EXPECT_GE(float(firstAim) * 0.033f, 0.5f - 0.034f) << firstAim << " frames of aiming";
  EXPECT_LE(float(firstAim) * 0.033f, 2.0f + 0.034f) << firstAim << " frames of aiming";
  EXPECT_LT(run.d->ez, cells) << "a shot takes a cell";
  ASSERT_NE(SL_resolve(foeHandle), nullptr);
  EXPECT_LT(foe->health, 150) << "the bolt hurt it";
}

TEST(DroneInALevel, OnARampItTiltsTowardTheSlopeAtFortyDegreesASecondDrivenByThePlayersFrames) {
  DroneRooms run;
  ASSERT_NE(run.d, nullptr);
  ASSERT_TRUE(run.droneWaits());
  EXPECT_NEAR(run.d->angles.x, 0, 1e-3f) << "level on the flat floor";
  EXPECT_NEAR(run.d->angles.z, 0, 1e-3f);
  // Its box's bottom just above the ramp's surface at z = 6 (1.5 above the floor), held there.
  const CXvec3 shift{8 - run.d->position.x, kFloor - 1.55f - run.d->entry.max.y, 6 - run.d->position.z};
  run.d->position = run.d->position + shift;
  run.d->entry.min = run.d->entry.min + shift;
  run.d->entry.max = run.d->entry.max + shift;
  run.d->angles = {0, 0, 0};
  run.d->TXslObject::flags |= 1;
  float previous = 0, largestStep = 0;
  for (int i = 0; i < 60; ++i) {
    run.frames(1);
    largestStep = std::max(largestStep, std::fabs(std::remainder(run.d->angles.x - previous, 360.0f)));
    previous = run.d->angles.x;
  }
  const float pitch = std::remainder(run.d->angles.x, 360.0f);
  EXPECT_GT(std::fabs(pitch), 1.0f) << "pitched toward the slope";
  EXPECT_LE(std::fabs(pitch), 25.0f + 1e-3f) << "clamped";
  EXPECT_LE(largestStep, 40.0f * 0.033f + 1e-3f) << "at most 40 degrees a second";
  EXPECT_NEAR(std::remainder(run.d->angles.z, 360.0f), 0, 1.0f) << "no roll across the slope";
}

TEST(DroneInALevel, ADropShieldOnTheDroneEndsAfterAQuarterSecondOfThePlayersFrames) {
  DroneRooms run;
  ASSERT_NE(run.d, nullptr);
  ASSERT_TRUE(run.droneWaits());
  SL_call(run.d, slot_drohne_schutschildzwirkung_aufbauen);
  const int health = run.d->a_plasma + run.d->p_plasma;
  SL_call(run.d, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 90.0f, 0);
  EXPECT_EQ(run.d->a_plasma + run.d->p_plasma, health) << "shielded";
  run.frames(10);
  EXPECT_EQ(run.d->schutzschild, 0) << "ten passes of 33 ms are past a quarter second";
  SL_call(run.d, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 90.0f, 0);
  EXPECT_LT(run.d->a_plasma + run.d->p_plasma, health);
}

// A power cube 10 units from the waiting drone, in its sight: the drone fetches it, turns to it, reprograms it with
// its ray for 0.2 s, and the cube, read from the level with a door as its target, opens the door; a reprogrammed cube
// is no goodie any more, so the drone leaves it alone afterwards.
TEST(DroneInALevel, AWaitingDroneReprogramsAPowerCubeAndTheCubeOpensItsDoor) {
  const CXvec3 cubeAt{22, kFloor, 16};
  DroneRooms run(droneRooms(
      {{.className = "machtkube",
        .props = {{"name", "cube"}, {"origin", playerworld::levelOrigin(cubeAt)}, {"target", "cubedoor.open"}}},
       witnessDoor("cubedoor")}));
  ASSERT_NE(run.d, nullptr);
  auto* cube = first<o_machtkube>("machtkube");
  auto* door = first<o_func_door>("func_door");
  ASSERT_NE(cube, nullptr);
  ASSERT_NE(door, nullptr);
  ASSERT_TRUE(run.droneWaits());
  std::vector<std::string> path;
  const char* const watched[] = {"ai_get_goodie", "ai_start_umprogrammieren", "ai_umprogrammierung"};
  int rayFrames = 0;
  float facing = 180;
  for (int i = 0; i < 600 && !(path.size() == 3 && !run.in("ai_umprogrammierung")); ++i) {
    const bool doorShut = door->stateCrc == GLcrc32("start");
    run.frames(1);
    for (const char* state : watched)
      if (run.in(state) && (path.empty() || path.back() != state)) {
        path.emplace_back(state);
        if (path.back() == "ai_umprogrammierung")
          facing = std::remainder(
              std::atan2(cubeAt.x - run.d->position.x, cubeAt.z - run.d->position.z) / kSlDegToRad - run.d->angles.y,
              360.0f);
      }
    if (first<TXslObject>("drohne_umprogrammieren")) ++rayFrames;
    EXPECT_TRUE(doorShut || cube->umprogrammiert) << "the door waits for the cube, frame " << i;
  }
  EXPECT_EQ(path, (std::vector<std::string>{"ai_get_goodie", "ai_start_umprogrammieren", "ai_umprogrammierung"}));
  EXPECT_LT(std::fabs(facing), 10.0f) << "it faced the cube when it beamed";
  ASSERT_EQ(cube->umprogrammiert, 1);
  EXPECT_LT(run.flat(run.d->position, cubeAt), 4.0f);
  for (int i = 0; i < 60; ++i) {
    run.frames(1);
    if (first<TXslObject>("drohne_umprogrammieren")) ++rayFrames;
  }
  EXPECT_EQ(cube->stateCrc, GLcrc32("done"));
  EXPECT_NE(door->stateCrc, GLcrc32("start")) << "the cube fired its target";
  EXPECT_GE(rayFrames, 5) << "rays for about 0.2 s";
  EXPECT_LE(rayFrames, 30);
  EXPECT_EQ(first<TXslObject>("drohne_umprogrammieren"), nullptr) << "each ray goes after its three sequences";
  for (int i = 0; i < 200; ++i) {
    run.frames(1);
    EXPECT_FALSE(run.in("ai_get_goodie") && run.d->ziel.get() == cube)
        << "a reprogrammed cube is no goodie, frame " << i;
  }
}

// An activated hostage in the east room, out of the waiting drone's sight: the drone walks the nav points toward the
// door (the hostage, once it sees the drone, comes toward it), starts its beaming with the rescue sound, and the
// beamed-out hostage counts at the level's counter ("anzahl" 1), which fires its own target.
TEST(DroneInALevel, ADroneRescuesAHostageInTheOtherRoomAndTheCounterFiresItsTarget) {
  DroneRooms run(droneRooms(
      {{.className = "func_geisel_zaehl", .props = {{"name", "hcount"}, {"anzahl", "1"}, {"#17208748", "hdoor.open"}}},
       witnessDoor("hdoor")}));
  ASSERT_NE(run.d, nullptr);
  auto* counter = first<o_func_geisel_zaehl>("func_geisel_zaehl");
  auto* door = first<o_func_door>("func_door");
  ASSERT_NE(counter, nullptr);
  ASSERT_NE(door, nullptr);
  ASSERT_EQ(counter->anzahl, 1);
  ASSERT_TRUE(run.droneWaits());
  r_vector at{35, kFloor, 16}, colour{0, 0, 0};
  auto* hostage =
      static_cast<o_hostage*>(SL_newByName<r_vector&, int, r_vector&>("e_geisel", at, int(0xA000F015u), colour));
  ASSERT_NE(hostage, nullptr);
  hostage->folgt = 1;
  hostage->ziele.push() = {{}, kHostageRescued};
  hostage->ziele[0].target = counter;
  const uint32_t handle = SL_handle(hostage);
  const int from = run.frame();
  bool overPoints = false, chose = false;
  int beamFrame = -1;
  for (int i = 0; i < 900 && SL_resolve(handle); ++i) {
    run.frames(1);
    chose = chose || (run.in("ai_hostages") && run.d->ziel.get() == hostage);
    overPoints = overPoints || (run.in("ai_hostages") && run.d->nav_laufen);
    if (beamFrame < 0 && run.in("ai_aktiviere_hostage_beamen")) beamFrame = run.frame();
  }
  EXPECT_TRUE(chose);
  EXPECT_TRUE(overPoints) << "out of sight it walked over the nav points";
  ASSERT_GE(beamFrame, 0) << "it started the hostage's beaming";
  EXPECT_EQ(SL_resolve(handle), nullptr) << "the hostage beamed out";
  int rescueSounds = 0;
  for (const playerworld::Heard& h : run.heardSince(from)) rescueSounds += h.sound == 0x20000589 ? 1 : 0;
  EXPECT_EQ(rescueSounds, 1);
  EXPECT_EQ(counter->anzahl, 0);
  EXPECT_EQ(counter->stateCrc, GLcrc32("stop"));
  EXPECT_NE(door->stateCrc, GLcrc32("start")) << "the counter fired its target";
}

// The head copies the body's sequence times: each lies within the head's figure, so its motion pass finds its root
// there (outside, the engine logs a complaint every frame).
TEST(DroneContent, TheHeadsFigureHoldsEveryBodySequenceTime) {
  DroneRooms run;
  std::vector<TXdroneSequence> sequences{kDroneIdle, kDroneWalk, kDroneRun};
  sequences.insert(sequences.end(), std::begin(kDroneLook), std::end(kDroneLook));
  sequences.insert(sequences.end(), std::begin(kDroneHit), std::end(kDroneHit));
  sequences.insert(sequences.end(), std::begin(kDroneDeath), std::end(kDroneDeath));
  for (const TXdroneSequence& s : sequences) {
    CXvec3 moved;
    EXPECT_TRUE(GLspr3GetMoveVector(unsigned(kDroneHeadModel), s.start, s.end, s.start, s.end, moved))
        << s.start << " to " << s.end;
  }
}

// The content's points: 2 the head's seat on top (0.8 above the feet), 3 the lightning gun's muzzle (0.4 up, 0.27
// ahead), the head's muzzle 0.2 ahead of its seat and 0.08 above it; turned with the drone facing +x.
TEST(DroneInALevel, GunsAndTheHeadUseTheFiguresAttachmentPoints) {
  DroneRooms run;
  ASSERT_NE(run.d, nullptr);
  EXPECT_NEAR(run.d->kopf_ansatz.x, 0, 1e-3f);
  EXPECT_NEAR(run.d->kopf_ansatz.y, -0.8f, 1e-3f) << "the seat, queried when the drone was made";
  EXPECT_NEAR(run.d->kopf_ansatz.z, 0, 1e-3f);
  ASSERT_TRUE(run.droneWaits());
  o_drohnenkopf_defs* head = GLdroneHeadOf(run.d);
  ASSERT_NE(head, nullptr);
  run.d->TXslObject::flags |= 1;
  head->TXslObject::flags |= 1;
  run.d->angles = {0, 90, 0};
  head->angles = {0, 0, 0};
  run.d->ziel = nullptr;
  head->ziel = nullptr;
  const CXvec3 at = run.d->position;
  r_vector position{}, angles{}, direction{};
  SL_call(run.d, slot_drohne_getShotPositionAndAngle, position, angles, direction, 3);
  EXPECT_NEAR(position.x, at.x + 0.27f, 0.05f);
  EXPECT_NEAR(position.y, at.y - 0.4f, 0.05f);
  EXPECT_NEAR(position.z, at.z, 0.05f);
  SL_call(head, SLslot<void(r_vector&, r_vector&, r_vector&, int)>{kDkGetShotPositionAndAngle}, position, angles,
          direction, 1);
  EXPECT_NEAR(position.x, at.x + 0.2f, 0.05f);
  EXPECT_NEAR(position.y, at.y - 0.88f, 0.05f);
  EXPECT_NEAR(position.z, at.z, 0.05f);
}

// The developer keys for the drone (cheat keys on), pressed by the player on the drone level: 56 beams the drone
// away and the mother ship takes it off its list as lost (the pause after a loss begins); 60 sets the drone and its
// grid box 3 units in front of the player, and without a drone asks the mother ship, which sends one at once; 57
// stocks the drone with cells, rockets, every gun and its head's.
TEST(DroneInALevel, TheDeveloperKeysSendTheDroneAwayFetchItOrAskForOneAndStockIt) {
  constexpr uint8_t kAway = 0x13, kStock = 0x1E, kFetch = 0x30;
  DroneRooms run(droneRooms(), "cheat_keys 1\n");
  ASSERT_NE(run.p, nullptr);
  ASSERT_NE(run.d, nullptr);
  ASSERT_TRUE(run.droneWaits());
  o_levelTest* level = run.host.level();
  ASSERT_NE(level, nullptr);
  auto* ship = static_cast<o_mutterschiff*>(level->motherShip.get());
  ASSERT_NE(ship, nullptr);

  run.press(kStock);
  EXPECT_EQ(run.d->ez, 400);
  EXPECT_EQ(run.d->raketen, 20);
  EXPECT_EQ(run.d->lenkraketen, 20);
  EXPECT_EQ(run.d->waffenbestueckung & 0x6, 0x6) << "the photon gun and the second laser";
  auto* head = static_cast<o_drohnenkopf_defs*>(run.d->kopf.get());
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->kopfbestueckung & 0x18, 0x18) << "the head's laser and mortar";

  run.p->angles.y = 90;  // facing +x
  const CXvec3 boxOffset = (run.d->entry.min + run.d->entry.max) * 0.5f - run.d->position;
  run.press(kFetch);
  const CXvec3 ahead(run.p->position.x + 3, run.p->position.y - 0.5f, run.p->position.z);
  run.frames(1);  // a motion pass
  EXPECT_NEAR(run.d->position.x, ahead.x, 0.3f);
  EXPECT_NEAR(run.d->position.z, ahead.z, 0.3f);
  const CXvec3 mid = (run.d->entry.min + run.d->entry.max) * 0.5f;
  EXPECT_NEAR(mid.x, run.d->position.x + boxOffset.x, 0.3f) << "the grid box went with it";
  EXPECT_NEAR(mid.z, run.d->position.z + boxOffset.z, 0.3f);

  TXslObject* gone = run.d;
  const uint32_t goneHandle = SL_handle(gone);
  run.press(kAway);
  EXPECT_EQ(gone->stateCrc, GLcrc32("weg_beamen"));
  for (int i = 0; i < ship->drohnen.size(); ++i) EXPECT_NE(ship->drohnen[i].get(), gone) << "off the list";
  EXPECT_FLOAT_EQ(ship->wartezeit, ship->pauseVerlust) << "the pause after a lost drone";

  for (int i = 0; i < 300 && GLdroneOf(run.p); ++i) run.frames(1);
  ASSERT_EQ(GLdroneOf(run.p), nullptr) << "beamed out";
  ship->wartezeit = 50;          // not yet due
  ship->positionVorgegeben = 1;  // where the drone start stood
  ship->vorgabePosition = {14, kFloor - 1.0f, 24};
  run.press(kFetch);
  o_drohne_defs* arrived = GLdroneOf(run.p);
  ASSERT_NE(arrived, nullptr) << "the mother ship sent one at once";
  EXPECT_NE(SL_handle(arrived), goneHandle) << "a new one";
}

// The mother ship's drone requests counted: its class's slot runs a counter while the hook lives.
int& shipRequests() {
  static int n = 0;
  return n;
}
void countShipRequest(TXslObject*, TXslObject*) { ++shipRequests(); }
class ShipRequestHook {
 public:
  explicit ShipRequestHook(const TXslObject* ship)
      : slot_(const_cast<TXslClass*>(GLslcppObjectClass(ship))
                  ->slots[slot_mutterschiff_playerHaetteGerneEineDrohne.index]),
        real_(slot_.fn) {
    shipRequests() = 0;
    slot_.fn = reinterpret_cast<TXslAnyFunc>(&countShipRequest);
  }
  ~ShipRequestHook() { slot_.fn = real_; }
  ShipRequestHook(const ShipRequestHook&) = delete;
  ShipRequestHook& operator=(const ShipRequestHook&) = delete;

 private:
  TXslSlot& slot_;
  TXslAnyFunc real_;
};

// Without a drone the drone-request key (F7, action 25 by the default bindings) asks the mother ship once in the
// frame it is pressed, and never twice in one frame while it is held.
TEST(DroneInALevel, TheDroneRequestKeyAsksTheMotherShipOnceAFrame) {
  constexpr uint8_t kAway = 0x13, kRequest = 0x41;
  DroneRooms run(droneRooms(), "cheat_keys 1\n");
  ASSERT_NE(run.p, nullptr);
  ASSERT_NE(run.d, nullptr);
  o_levelTest* level = run.host.level();
  ASSERT_NE(level, nullptr);
  TXslObject* ship = level->motherShip.get();
  ASSERT_NE(ship, nullptr);
  run.press(kAway);
  for (int i = 0; i < 300 && GLdroneOf(run.p); ++i) run.frames(1);
  ASSERT_EQ(GLdroneOf(run.p), nullptr) << "beamed out";
  run.frames(5);

  const ShipRequestHook hook(ship);
  run.key(kRequest, true);
  run.frames(1);
  EXPECT_EQ(shipRequests(), 1) << "asked in the frame the key went down";
  for (int i = 0; i < 10; ++i) {
    const int before = shipRequests();
    run.frames(1);
    EXPECT_LE(shipRequests() - before, 1) << "held, pass " << i;
  }
  run.key(kRequest, false);
  run.frames(2);
  const int settled = shipRequests();
  run.frames(5);
  EXPECT_EQ(shipRequests(), settled) << "let go, no more requests";
}

}  // namespace drone_level_test

namespace drone_level_test {

// The drone's grid box is its figure's shrunk about the figure's centre, and a move places a body by its box: a drone
// resting where its start put it stays there over five seconds of frames, its box about it as made, the box's bottom
// settled on the floor. (Placed from its figure's box instead, it jumped 1.3 units across and 0.6 up at its first
// move.)
TEST(DroneInALevel, ARestingDroneStaysWhereItsStartPutItWithItsBoxAboutIt) {
  DroneRooms run;
  ASSERT_NE(run.d, nullptr);
  const CXvec3 start = run.d->position;
  ASSERT_NEAR(start.x, 14, 1e-4) << "the level's drone start";
  ASSERT_NEAR(start.z, 24, 1e-4);
  const CXvec3 low = run.d->entry.min - start, high = run.d->entry.max - start;
  for (int second = 1; second <= 5; ++second) {
    run.frames(30);
    SCOPED_TRACE(second);
    const CXvec3 p = run.d->position;
    EXPECT_NEAR(std::hypot(p.x - start.x, p.z - start.z), 0, 1e-3) << "the drone moved across";
    EXPECT_NEAR(run.d->entry.max.y, kFloor, 1e-3) << "its box rests on the floor";
    const CXvec3 a = run.d->entry.min - p - low, b = run.d->entry.max - p - high;
    EXPECT_NEAR(std::sqrt(a * a + b * b), 0, 1e-3) << "the box moved about the drone";
  }
}

// A teleport in the east room sends the resting drone to its destination there: the drone arrives with its box about
// it as before (its place follows the box the teleport put down, not its figure's box).
TEST(DroneInALevel, ATeleportedDroneArrivesWithItsBoxAboutItAsBefore) {
  const auto teleport = [](const std::string& name, const std::string& targets, CXvec3 low, CXvec3 high) {
    return tools::Lev1Entity{.className = "func_teleport",
                             .props = {{"name", name}, {"targets", targets}, {"#6C2423EC", "1"}},
                             .geometry = tools::lev1BoxPlanes(low, high),
                             .material = "stone"};
  };
  DroneRooms run(droneRooms({teleport("pad", "dest", {56, kFloor - 2, 2}, {58, kFloor, 4}),
                             teleport("dest", "", {50, kFloor - 2, 10}, {52, kFloor, 12})}));
  ASSERT_NE(run.d, nullptr);
  o_func_teleport* pad = nullptr;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "func_teleport") && static_cast<o_func_teleport*>(o)->destinations.size() > 0)
      pad = static_cast<o_func_teleport*>(o);
  ASSERT_NE(pad, nullptr);
  run.frames(30);
  const CXvec3 low = run.d->entry.min - run.d->position, high = run.d->entry.max - run.d->position;
  SL_call(pad, slot_func_teleport_startTeleport, static_cast<TXslObject*>(run.d));
  ASSERT_EQ(pad->inTransit.size(), 1);
  for (int i = 0; i < 300 && pad->inTransit.size() > 0; ++i) run.frames(1);
  ASSERT_EQ(pad->inTransit.size(), 0) << "arrived";
  EXPECT_NEAR(run.flat(run.d->position, {51, kFloor, 11}), 0, 2.0f) << "at the destination";
  const CXvec3 a = run.d->entry.min - run.d->position - low, b = run.d->entry.max - run.d->position - high;
  EXPECT_NEAR(std::sqrt(a * a + b * b), 0, 1e-3) << "the box about the drone as before";
}

}  // namespace drone_level_test
