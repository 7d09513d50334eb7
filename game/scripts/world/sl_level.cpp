// The level classes with their slot tables. The bodies of the network and level-service methods are empty until
// their issues; `levelTest` places the model entities of the level and makes the demo camera meanwhile.
#include "game/scripts/world/sl_level.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <vector>

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/root/sl_demo.h"
#include "level/xlev1_load.h"
#include "level/xnav.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_nat_lev1load.h"
#include "network/xnetwork.h"

namespace {

// Turns the records of a level file into script objects and runs the level object that owns them.
// Three classes build on each other: levelLoader walks the entities and fills the navigation
// graph, levelNetwork adds the player slots and the flags taken from the options, and levelTest
// adds models, the demo camera and the sound queue. Calls between them go through slots, so a load
// in the base class reaches the createEntity of the derived one. The global pLoaded is the shared
// state: it is tested before entity records are read, since a load may leave it null.
// SLregisterLevelClasses makes the classes known to the runtime, parents first.
void playSound(const r_pendingSound& s) {
  // Mode 1 plays without a position; every other value takes the 3D path below, not just 0.
  if (s.mode == 1) {
    fD_soundplayvol(uint32_t(s.sound), s.volume, 0);
    return;
  }
  // The queue entry has no velocity, so the source counts as standing still.
  r_vector position = s.position, velocity{0, 0, 0};
  fH_soundplay3dx(uint32_t(s.sound), position, velocity, 5.0f, 150.0f, s.volume, 0);
}

// ---------------------------------------------------------------- levelLoader

o_levelLoader* fB_levelLoader__666init(o_levelLoader* self, TXslObject* owner) {
  self->owner = owner;
  return self;
}
// The level data lives as long as the level object: unloading here also ends the validity of the
// entity records the load has read.
void fB_levelLoader__666exit(o_levelLoader* self) {
  fA_lev1unload();
  self->owner = nullptr;
}
// The light styles this load made an animator for: one `light_sl` per style.
std::vector<int>& lightStylesMade() {
  static std::vector<int> styles;
  return styles;
}

// Lights without a style need no animator, and lights sharing a style share one. Three lights with
// styles 0, 5 and 5 make a single light_sl.
void createLight(o_levelLoader* self) {
  int style = 0;
  SL_call(self, slot_level_getFixed, GLcrc32("style"), style);
  std::vector<int>& made = lightStylesMade();
  if (style == 0 || std::find(made.begin(), made.end(), style) != made.end()) return;
  // The style is noted only when the object was really made, so after a failure the next light of
  // the same style tries again.
  if (SL_newByName("light_sl", static_cast<TXslObject*>(self))) made.push_back(style);
}

// Pairs the hashed class name from the level file with the script class to create. The two names
// may differ: the key of "fog" makes a func_fog.
struct TXlevelClassName {
  uint32_t key;
  const char* className;
};

// The basic entity table: level class name key -> script class, each made with the level as its init argument.
const TXlevelClassName* basicClassOf(uint32_t key) {
  static const TXlevelClassName table[] = {
      {GLcrc32("trigger_and"), "trigger_and"},
      {GLcrc32("trigger_or"), "trigger_or"},
      {GLcrc32("trigger_sequence"), "trigger_sequence"},
      {GLcrc32("trigger_random"), "trigger_random"},
      {GLcrc32("trigger_count"), "trigger_count"},
      {GLcrc32("trigger_delay"), "trigger_delay"},
      {GLcrc32("func_info"), "func_info"},
      {GLcrc32("func_teleport"), "func_teleport"},
      {GLcrc32("func_leiter"), "func_leiter"},
      {GLcrc32("func_plat_pos"), "func_plat_pos"},
      {GLcrc32("func_plat"), "func_plat"},
      {GLcrc32("func_button"), "func_button"},
      {GLcrc32("func_button_rotation"), "func_button_rotation"},
      {GLcrc32("func_door"), "func_door"},
      {GLcrc32("func_door_rotation"), "func_door_rotation"},
      {GLcrc32("func_SolidPosition"), "func_SolidPosition"},
      {GLcrc32("func_dummy"), "func_dummy"},
      {GLcrc32("func_shaker"), "func_shaker"},
      {GLcrc32("func_particle"), "func_particle"},
      {GLcrc32("func_rotation"), "func_rotation"},
      {GLcrc32("func_effect"), "func_effect"},
      {GLcrc32("func_specfx"), "func_specfx"},
      {GLcrc32("ffield"), "ffield"},
      {GLcrc32("fog"), "func_fog"},
      {0xA9A9E549u, "high_water"},
  };
  // A linear search, first match wins. The result points into the static table, so it stays valid,
  // and null means the key has no basic class.
  for (const TXlevelClassName& c : table)
    if (c.key == key) return &c;
  return nullptr;
}

void fD_levelLoader_createEntity(o_levelLoader* self, uint32_t classKey, int entity) {
  // Set before anything is created, because the new object's init receives only the level and not
  // the entity index.
  self->currentEntity = entity;
  if (classKey == GLcrc32("light")) {
    createLight(self);
    return;
  }
  // A key outside the table creates nothing here and is no error; levelTest still looks at the
  // same entity for a model afterwards.
  if (const TXlevelClassName* c = basicClassOf(classKey)) SL_newByName(c->className, static_cast<TXslObject*>(self));
}

// Counts afresh on each call and gives 0 without a valid level, so the loops using it as their
// bound also stop if the level goes away while they run.
int entityCount() { return pLoaded && pLoaded->entities.valid() ? GLlev1EntityCount(pLoaded->entities) : 0; }

// Every navigation record becomes a point with as many free edges as it has links; then each link fills the
// first free edge of its point, in link order.
void addNavigation(const CXlev1View& level) {
  const auto records = level.navPoints();
  const auto links = level.navLinks();
  // Maps a record's index to its index in the graph. All points are added before any edge is
  // filled in.
  std::vector<int> point(records.size(), -1);
  for (size_t j = 0; j < records.size(); ++j) {
    const TXlev1NavPoint& r = records[j];
    point[j] = GLnavAdd({r.pos[0], r.pos[1], r.pos[2]}, uint32_t(r.value1), r.linkCount, uint32_t(r.value2));
  }
  for (size_t j = 0; j < records.size(); ++j) {
    if (point[j] < 0) continue;  // refused and logged by the graph
    const TXnavPoint& p = GLnavPoint[point[j]];
    const TXlev1NavPoint& r = records[j];
    for (int k = 0; k < r.linkCount; ++k) {
      const TXlev1NavLink& link = links[size_t(r.firstLink + k)];
      // GLnavAdd was given linkCount as the number of edges, and a target of -1 marks one as free.
      // With firstLink 4 and linkCount 2, links 4 and 5 go into the first two free edges of this
      // point.
      for (int e = p.firstEdge; e < p.firstEdge + p.edgeCount; ++e)
        if (GLnavEdge[e].target == -1) {
          // The level stores this float as the bits of an integer, so it is reinterpreted and not
          // converted: 0x3F800000 becomes 1.0, where a numeric cast would give 1065353216.
          GLnavEdge[e] = {link.target, std::bit_cast<float>(link.b), uint32_t(link.a)};
          break;
        }
    }
  }
}

// Every global entity resolves its names and targets once all objects exist, in entity order.
void fixupEntities() {
  for (int j = 0; j < entityCount(); ++j) {
    // An entity need not have an object, for instance when its class is not in the table, so the
    // handle may resolve to null.
    TXslObject* o = SL_resolve(fB_lev1entitygetdescr(j));
    // The class test must come first: slot numbers are reused between class families, and slot 24
    // is a different method in levelNetwork.
    if (o && GLslcppObjectIsA(o, "global_entity")) SL_call(o, slot_global_entity_fixup);
  }
}

// Reads the level, creates the objects in entity order, then builds the navigation graph and
// lastly lets the objects look each other up. The fixup has to come last, since a target may be an
// entity later in the list.
void fD_levelLoader_load(o_levelLoader* self, uint32_t level, int sub) {
  fC_lev1load(level, uint32_t(sub));
  // The list is static and outlives the level object, so styles of an earlier load must not
  // suppress the animators of this one.
  lightStylesMade().clear();
  // An init may move the current entity on (a class that reads several entities): the loop goes on after it.
  for (int i = 0; i < entityCount(); i = self->entity + 1) {
    // The loop step reads this field back. If an init starting at entity 10 moves it on to 12, the
    // next pass handles 13.
    self->entity = i;
    SL_call(self, slot_level_createEntity, pLoaded->entities.record(i).classKey, i);
  }
  // Stands before the early return so that the list is emptied after a failed load too.
  lightStylesMade().clear();
  if (!pLoaded) return;
  addNavigation(pLoaded->level);
  fixupEntities();
}

// Builds a vector from three separate integer properties, so the components are whole numbers. All
// three of out are overwritten.
void fF_levelLoader_getVector3(o_levelLoader* self, uint32_t a, uint32_t b, uint32_t c, r_vector& out) {
  int x = 0, y = 0, z = 0;
  SL_call(self, slot_level_getFixed, a, x);
  SL_call(self, slot_level_getFixed, b, y);
  SL_call(self, slot_level_getFixed, c, z);
  out = {float(x), float(y), float(z)};
}

// ---------------------------------------------------------------- levelNetwork

o_levelNetwork* fB_levelNetwork__666init(o_levelNetwork* self, TXslObject* world) {
  // The parent's init is called by hand and comes first. The object then sits in both owner and
  // world.
  fB_levelLoader__666init(self, world);
  self->world = world;
  // The options are copied once, at creation: changing them later does not alter the flags of a
  // running level. Team play starts with admission closed.
  if (const o_options* o = GLoptionsObject()) {
    self->serverFlag = o->netGame;
    self->clientFlag = o->netClient;
    self->admissionOpen = o->net_teamplay ? 0 : 1;
  }
  // Matches the eight entries of slots and of the admission arrays; a larger value would need
  // larger arrays.
  self->slotCount = 8;
  self->playerLimit = 8;
  return self;
}
void fC_levelNetwork_withInt(o_levelNetwork*, int) {}
// The outputs are zeroed so that a caller never reads unset values.
void fF_levelNetwork_hole_info_werte(o_levelNetwork*, int, int& frags, int& deaths, int& info, int& team) {
  frags = deaths = info = team = 0;
}
void fG_levelNetwork_withInfo(o_levelNetwork*, TXslString&, int, int, int, int, int) {}
void fB_levelNetwork_nothing(o_levelNetwork*) {}
// Answers -1, which is no valid index into the player slots 0 to 7.
int fC_levelNetwork_lookup(o_levelNetwork*, int) { return -1; }
void fD_levelNetwork_withTwoInts(o_levelNetwork*, int, int) {}
void fC_levelNetwork_withObject(o_levelNetwork*, TXslObject*) {}
void fD_levelNetwork_playerNamenFuerPlayer_NR_holen(o_levelNetwork*, int slot, TXslString& out) {
  // Emptied first, so any slot but 0, or a missing options object, yields an empty name. Slot 0
  // gets the client name from the options.
  out.length = 0;
  if (const o_options* o = GLoptionsObject(); o && slot == 0) SL_strcpy(&out, o->net_clientname.s());
}
void s1_levelNetwork_start(o_levelNetwork*) {}

// ---------------------------------------------------------------- levelTest

o_levelTest* fB_levelTest__666init(o_levelTest* self, TXslObject* parent) {
  fB_levelNetwork__666init(self, parent);
  self->pendingSoundLimit = kLevelPendingSounds;
  self->markerEditor = SL_newByName("markereditor");
  // Only a game that is neither server nor client gets this object, so the reference stays empty
  // in network games and the exit has to test it.
  if (!self->serverFlag && !self->clientFlag) self->motherShip = SL_newByName("mutterschiff");
  if (const o_options* o = GLoptionsObject(); o && o->committed_mem) SL_newByName("committed_memory");
  return self;
}

void fB_levelTest__666exit(o_levelTest* self) {
  if (TXslObject* o = self->markerEditor) SL_die(o);
  if (TXslObject* o = self->motherShip) SL_die(o);
  self->markerEditor = nullptr;
  self->motherShip = nullptr;
  self->haltedObjects.clear();
  self->speechQueue.clear();
  if (self->serverFlag) GLnetStop();
  if (self->clientFlag) GLnetStop();
  // Drops the references only; the players themselves are not destroyed here.
  for (int i = 0; i < 8; ++i) self->slots[i] = nullptr;
  self->playerInfo.clear();
  self->respawnQueue.clear();
  self->world = nullptr;  // the level loader's exit unloads the level
}

// Until the game's entity table: an entity with a "model" property stands as a model at its origin with its
// "angles" (degrees about x, y and z), animated in place.
void fD_levelTest_createEntity(o_levelTest* self, uint32_t classId, int entity) {
  // The basic classes come first and the model is added on top, so one entity can produce both a
  // script object and a model.
  fD_levelLoader_createEntity(self, classId, entity);
  const char* model = GLslEntityProperty(entity, GLcrc32("model"));
  if (!model) return;
  r_vector origin{0, 0, 0}, angles{0, 0, 0};
  fD_lev1entityvector(entity, GLcrc32("origin"), origin);
  if (const char* text = GLslEntityProperty(entity, GLcrc32("angles"))) {
    char* end = nullptr;
    // Each call goes on where the last one stopped. "0 90 0" gives y = 90, and a short text such
    // as "45" gives 45, 0, 0, because strtof returns 0 when nothing is left to read.
    angles.x = std::strtof(text, &end);
    angles.y = std::strtof(end, &end);
    angles.z = std::strtof(end, &end);
  }
  // The model is a resource id written as text; base 0 accepts decimal as well as hexadecimal with
  // a 0x prefix.
  o_base* b = SL_new<o_base>(int(std::strtoul(model, nullptr, 0)), origin, 0);
  b->angles = {angles.x, angles.y, angles.z};
  b->flags |= kDemoNoMoves;
  GLdemoPlayFirstSequence(b);
}

void fD_levelTest_load(o_levelTest* self, uint32_t level, int sub) {
  // A level that is not in the data (a bare data folder) leaves the game running without one.
  unsigned kind = 0, cls = 0;
  // Only the found or not found answer counts here; kind and cls are just the outputs the call
  // needs.
  if (!GLbitGetType(level, 0, &kind, &cls)) {
    D_safelog("levelTest: Level #%08x fehlt\n", unsigned(level));
    return;
  }
  fD_levelLoader_load(self, level, sub);
  // The camera is made only for a level that really loaded, and after its entities.
  if (pLoaded) SL_new<o_demo_cam>();
}

void fB_levelTest_nothing(o_levelTest*) {}
void fE_levelTest_speech(o_levelTest*, int, int, float) {}
void fD_levelTest_welches_sprachsample_wird_gespielt(o_levelTest* self, int& sample, int& priority) {
  sample = self->speechSample;
  priority = self->speechPriority;
}
void fD_levelTest_sprachsample_starten(o_levelTest*, int, int) {}

void fB_levelTest_anliegendeSoundsAbspielen(o_levelTest* self) {
  // The count is clamped to the array: a count of 20 plays the 16 entries there are and the rest
  // is dropped.
  const int n = std::min(self->pendingSoundCount, kLevelPendingSounds);
  for (int i = 0; i < n; ++i) GLlevelSoundSink()(self->pendingSounds[i]);
  // Reset after the loop, so a sink must not queue new sounds itself: they would be discarded
  // unplayed.
  self->pendingSoundCount = 0;
}

// Two values are codes for the vertical: -1 sets x to 90 and -2 sets it to -90. Others become a
// turn about y, not reduced to one circle: 0 gives 450, 90 gives 360, 180 gives 270. Only one
// component is written, so the caller must preset out.
void fC_levelTest_angleTo3d(o_levelTest* self, r_vector& out) {
  int angle = 0;
  SL_call(self, slot_level_getFixed, GLcrc32("angle"), angle);
  if (angle == -1)
    out.x = 90;
  else if (angle == -2)
    out.x = -90;
  else
    out.y = float(450 - angle);
}

void s1_levelTest_start(o_levelTest* self) {
  // The level clock advances in this state only; restorePlay and escapeMenuLoop leave it standing.
  self->levelTime += SL_curdeltatime;
  if (self->teardownRequested) SL_call(self, slot_levelTest_remove_all_objects);
  SL_call(self, slot_levelTest_anliegendeSoundsAbspielen);
}
void s1_levelTest_restorePlay(o_levelTest* self) { self->cameraHold = 0; }
void s1_levelTest_escapeMenuLoop(o_levelTest*) {}

}  // namespace

TXlevelSoundSink& GLlevelSoundSink() {
  // Handed out by reference, so assigning to the result redirects all later queued sounds. It must
  // never be set to null, as the flush calls it unchecked.
  static TXlevelSoundSink sink = &playSound;
  return sink;
}

void SLregisterLevelClasses() {
  // slots(12) covers slots 0 to 11, getVector3 being the last. fields names the members that hold
  // references, strings or vectors, while plain numbers are left out; a new member of such a type
  // belongs in the list.
  SLclass<o_levelLoader, o_level>("levelLoader", 1)
      .init<&fB_levelLoader__666init>()
      .exit<&fB_levelLoader__666exit>()
      .method<&fD_levelLoader_createEntity>(slot_level_createEntity)
      .method<&fD_levelLoader_load>(slot_level_load)
      .method<&fF_levelLoader_getVector3>(slot_levelLoader_getVector3)
      .fields(&o_levelLoader::owner)
      .slots(12)
      .add();
  // Own slots start at 12, right after the parent's, and end at 35. Several slots share one body
  // where the behaviour is the same.
  SLclass<o_levelNetwork, o_levelLoader>("levelNetwork", 1)
      .init<&fB_levelNetwork__666init>()
      .state<nullptr, &s1_levelNetwork_start>("start")
      .method<&fC_levelNetwork_withInt>(slot_levelNetwork_remove_info_netplayer)
      .method<&fF_levelNetwork_hole_info_werte>(slot_levelNetwork_hole_info_werte)
      .method<&fG_levelNetwork_withInfo>(slot_levelNetwork_update_info_netplayer)
      .method<&fG_levelNetwork_withInfo>(slot_levelNetwork_insert_info_netplayer)
      .method<&fB_levelNetwork_nothing>(slot_levelNetwork_sort_info_netplayer)
      .method<&fC_levelNetwork_lookup>(slot_levelNetwork_hole_info_spieler_nummer)
      .method<&fD_levelNetwork_withTwoInts>(slot_levelNetwork_info_spieler_wurde_getoetet_und_nun_neu_erstellt)
      .method<&fC_levelNetwork_withInt>(slot_levelNetwork_spieler_hat_einen_kill_erreicht)
      .method<&fD_levelNetwork_withTwoInts>(slot_levelNetwork_spieler_hat_team_gewaehlt)
      .method<&fC_levelNetwork_withInt>(slot_levelNetwork_mark_clients_init)
      .method<&fC_levelNetwork_withObject>(slot_levelNetwork_dieserSpielerIstTOASTED)
      .method<&fC_levelNetwork_withInt>(
          slot_levelNetwork_an_den_hinzugekommenen_die_gesamten_vorhandenen_goodies_uebermitteln)
      .method<&fC_levelNetwork_withObject>(slot_levelNetwork_starteDiesenSpielerNeu)
      .method<&fD_levelNetwork_playerNamenFuerPlayer_NR_holen>(slot_levelNetwork_playerNamenFuerPlayer_NR_holen)
      .method<&fB_levelNetwork_nothing>(slot_levelNetwork_starteDiesenSpielerNeuNunReal)
      .method<&fC_levelNetwork_withObject>(slot_levelNetwork_kadaver_bereinigung)
      .method<&fC_levelNetwork_withInt>(slot_levelNetwork_remove_player_after_player_dead)
      .method<&fC_levelNetwork_withObject>(slot_levelNetwork_toten_spieler_allen_clients_mitteilen)
      .method<&fC_levelNetwork_withObject>(slot_levelNetwork_neuerzeugten_spieler_allen_clients_mitteilen)
      .method<&fB_levelNetwork_nothing>(slot_levelNetwork_net_clear_server_things)
      .method<&fB_levelNetwork_nothing>(slot_levelNetwork_net_clear_client_things)
      .method<&fB_levelNetwork_nothing>(slot_levelNetwork_removeAllLevelObjects)
      .method<&fB_levelNetwork_nothing>(slot_levelNetwork_aktuelleSpielerAuflisten)
      .method<&fC_levelNetwork_lookup>(slot_levelNetwork_player_nr_anhand_id_ermitteln)
      .fields(&o_levelNetwork::world, &o_levelNetwork::slots, &o_levelNetwork::admissionNames,
              &o_levelNetwork::admissionNames2, &o_levelNetwork::playerInfo, &o_levelNetwork::respawnQueue)
      .slots(36)
      .add();
  // Binding createEntity and load again replaces the loader's versions for this class; both new
  // bodies call the old ones directly. The start state likewise takes the place of the empty one
  // in levelNetwork.
  SLclass<o_levelTest, o_levelNetwork>("levelTest", kLevelTestPriority)
      .init<&fB_levelTest__666init>()
      .exit<&fB_levelTest__666exit>()
      .state<nullptr, &s1_levelTest_start>("start")
      .method<&fD_levelTest_createEntity>(slot_level_createEntity)
      .method<&fD_levelTest_load>(slot_level_load)
      .method<&fB_levelTest_nothing>(slot_levelTest_remove_all_objects)
      .method<&fB_levelTest_nothing>(slot_levelTest_restore_level)
      .method<&fB_levelTest_nothing>(slot_levelTest_gegner_samples_sperren)
      .method<&fB_levelTest_nothing>(slot_levelTest_gegner_samples_erlauben)
      .method<&fE_levelTest_speech>(slot_levelTest_spiele_sprach_sample)
      .method<&fD_levelTest_welches_sprachsample_wird_gespielt>(slot_levelTest_welches_sprachsample_wird_gespielt)
      .method<&fD_levelTest_sprachsample_starten>(slot_levelTest_sprachsample_starten)
      .method<&fE_levelTest_speech>(slot_levelTest_sprachsample_auf_warteliste_setzen)
      .method<&fB_levelTest_nothing>(slot_levelTest_sample_warteliste_abarbeiten)
      .method<&fB_levelTest_anliegendeSoundsAbspielen>(slot_levelTest_anliegendeSoundsAbspielen)
      .method<&fB_levelTest_nothing>(slot_levelTest_start_ingame_menu)
      .method<&fB_levelTest_nothing>(slot_levelTest_restore_game)
      .method<&fC_levelTest_angleTo3d>(slot_levelTest_angleTo3d)
      .state<nullptr, &s1_levelTest_restorePlay>("restorePlay")
      .state<nullptr, &s1_levelTest_escapeMenuLoop>("escapeMenuLoop")
      .fields(&o_levelTest::markerEditor, &o_levelTest::motherShip, &o_levelTest::speechQueue,
              &o_levelTest::haltedObjects)
      .slots(51)
      .add();
}
