// The game's level: its entity table, the demo's project classes, the frame's queued sounds and its states. The
// speech queue and the menu and restart services live in sl_speech.cpp and sl_level_services.cpp.
#include <algorithm>
#include <array>
#include <iterator>

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/natives/sl_marker.h"
#include "game/scripts/enemies/sl_base_turret.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_weapon_items.h"
#include "game/scripts/root/sl_demo.h"
#include "game/scripts/shots/sl_explobox.h"
#include "game/scripts/world/sl_counter.h"
#include "game/scripts/world/sl_deko_obj.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_level_services.h"
#include "game/scripts/world/sl_markereditor.h"
#include "game/scripts/world/sl_mutterschiff.h"
#include "game/scripts/world/sl_speech.h"
#include "game/scripts/world/sl_world.h"
#include "natives/xsl_nat_entity.h"

namespace sl_leveltest {
namespace {

// The sink that GLlevelSoundSink starts with. Mode 1 plays flat with only the volume; any other
// mode plays at the stored position with zero velocity, so a moving source passes on no speed of
// its own.
void playSound(const r_pendingSound& s) {
  if (s.mode == 1) {
    fD_soundplayvol(uint32_t(s.sound), s.volume, 0);
    return;
  }
  r_vector position = s.position, velocity{0, 0, 0};
  fH_soundplay3dx(uint32_t(s.sound), position, velocity, 5.0f, 150.0f, s.volume, 0);
}

// The network init has to come first: it sets serverFlag and clientFlag, which decide below
// whether a mothership is made. In a network game motherShip stays unset, so its users test it
// before each call.
o_levelTest* fB_levelTest__666init(o_levelTest* self, TXslObject* parent) {
  fB_levelNetwork__666init(self, parent);
  self->pendingSoundLimit = kLevelPendingSounds;
  self->markerEditor = SL_newByName("markereditor");
  if (!self->serverFlag && !self->clientFlag) self->motherShip = SL_newByName("mutterschiff");
  // The new object is not stored in the level, so the exit below does not end it as it ends the
  // editor and the mothership.
  if (const o_options* o = GLoptionsObject(); o && o->committed_mem) SL_newByName("committed_memory");
  return self;
}

void fB_levelTest__666exit(o_levelTest* self) {
  // The level made these two helpers and ends them itself. The pointers are set to null
  // afterwards, so that later code cannot reach an object that has already been told to die.
  if (TXslObject* o = self->markerEditor) SL_die(o);
  if (TXslObject* o = self->motherShip) SL_die(o);
  self->markerEditor = nullptr;
  self->motherShip = nullptr;
  self->haltedObjects.clear();
  self->speechQueue.clear();
  // The exit chain goes on with the network part (players, network stop) and the loader (the level).
}

// ---- the game's entity table

TXslObject* asObject(o_levelTest* self) { return static_cast<TXslObject*>(self); }

// The slot call takes a key but no entity, so the entity comes from the level's own state and
// createEntity must have set it before any of these helpers run. The fallback is only the starting
// value: it comes back when the call writes nothing.
int fixedProp(o_levelTest* self, const char* key, int fallback = 0) {
  int value = fallback;
  SL_call(self, slot_level_getFixed, GLcrc32(key), value);
  return value;
}
// For properties known by their key alone, such as kMovableKey and kWeldKey. It has no fallback
// and starts from 0.
int fixedProp(o_levelTest* self, uint32_t key) {
  int value = 0;
  SL_call(self, slot_level_getFixed, key, value);
  return value;
}
r_vector origin(o_levelTest* self) {
  r_vector v{0, 0, 0};
  SL_call(self, slot_level_getVector, GLcrc32("origin"), v);
  return v;
}
// Goes through the level's angleTo3d slot, which writes a single component, so the zeros set here
// are what the other two keep.
r_vector angles(o_levelTest* self) {
  r_vector v{0, 0, 0};
  SL_call(self, slot_levelTest_angleTo3d, v);
  return v;
}

// "SL: Funktion <name> fehlt" once per name, as for missing classes.
void logMissingFunction(std::string_view name) {
  // The list lives as long as the program and is not cleared between levels, so a function missing
  // in ten levels gives one log line and not ten.
  static std::vector<std::string> logged;
  if (std::find(logged.begin(), logged.end(), name) != logged.end()) return;
  logged.emplace_back(name);
  // The length is passed along because a string_view need not end in a zero byte.
  D_safelog("SL: Funktion %.*s fehlt\n", int(name.size()), name.data());
}

// A script function of another topic by name; a missing one is logged once and the caller goes on without it.
template <class Sig>
Sig* scriptFunction(std::string_view name) {
  Sig* fn = SL_getfunction<Sig>(name);
  if (!fn) logMissingFunction(name);
  return fn;
}

// className is the entity class as the level spells it, and its key selects the row. definition is
// the enemy made when the entity has no "template" string of its own.
struct TXenemyClass {
  const char* className;
  const char* definition;
};
// Rows may stand in any order: each row's position is stored as its index when the class table is
// built at compile time.
constexpr TXenemyClass kEnemies[] = {
    {"e_banzai", "banzai"},
    {"e_bishop", "bishop"},
    {"e_crawler", "crawler"},
    {"e_stubo", "stubo"},
    {"e_swarm", "swarm"},
    {"e_zoxer", "zoxer"},
    {"e_golem", "golem"},
    {"e_nasty", "nasty"},
    {"e_bigboy", "bigboy"},
    {"e_hunter", "hunter"},
    {"e_boss_captn", "bosscapitain"},
    {"e_boss_fliege", "bossfliege"},
    {"e_boss_vierbein", "bossvierbein"},
    {"geisel", "geisel"},
    {"e_other", ""},
};

// Ready-made keys are compared directly with the results of GLcrc32, so they share one number
// space with the hashed names. The two start keys further down also go through the duplicate check
// of the class table.
constexpr uint32_t kEnemyDefinitionKey = 0x97601F83u;  // "template"
constexpr uint32_t kMovableKey = 0x2A361BF1u;          // "verschiebbar"
constexpr uint32_t kWeldKey = 0xFC3AEE7Au;
constexpr uint32_t kPlayerStartKey = 0xEE159D73u;
constexpr uint32_t kDroneStartKey = 0x88E7A887u;

void createEnemy(o_levelTest* self, const TXenemyClass& e) {
  SLstr<32> name;
  // The level's own string wins over the row. An e_crawler entity whose "template" says golem
  // therefore becomes a golem.
  if (!SL_call(self, slot_level_getString, kEnemyDefinitionKey, *name.s())) name = e.definition;
  r_vector at = origin(self);
  // The enemy is made 1.0 lower on y than the entity's origin: an origin at y 12 gives 11.
  at.y -= 1.0f;
  const std::string text = name.str();
  // The name is added to the id table before its key is taken, so the text is registered as well
  // as hashed.
  const uint32_t crc = GLslIdGetCRC32(GLslIdAdd(text.c_str()));
  auto* create = scriptFunction<TXslObject*(r_vector&, float, uint32_t)>("createEnemy");
  auto* modify = scriptFunction<void(TXslObject*, TXslObject*)>("modifyEnemy");
  // Checked only after both lookups, so that one attempt logs both names if both functions are
  // missing. Without createEnemy there is nothing to modify; without modifyEnemy the enemy simply
  // keeps what it was created with.
  if (!create) return;
  TXslObject* enemy = create(at, 0.0f, crc);
  if (modify) modify(enemy, asObject(self));
}

struct TXturretClass {
  const char* className;
  int kind;
};
constexpr TXturretClass kTurrets[] = {{"e_turret1", 1}, {"e_turret2", 2}, {"e_turret3", 3}};

void createTurret(o_levelTest* self, const TXturretClass& t) {
  r_vector at = origin(self);
  // "groesse" works as a yes or no here: 0 asks for one model of this kind, any other number for
  // the other.
  const int model = int(GLturretModel(t.kind, fixedProp(self, "groesse") != 0));
  TXslObject* turret = SL_newByName<r_vector&, int>(t.className, at, model);
  auto* read = scriptFunction<void(TXslObject*, TXslObject*)>("readBaseTurretValueFromLoader");
  // The turret exists before its level values are read, and the reader gets the level while this
  // entity is still the current one. It runs only when both the turret and the function were
  // found.
  if (turret && read) read(turret, asObject(self));
}

// Two names, because the level's word and the script class differ: the key is made from levelName,
// the object from className. "monster_kxx_hase" in the level makes a "kxx_hase".
struct TXcreatureClass {
  const char* levelName;
  const char* className;
  int model;
};
constexpr TXcreatureClass kCreatures[] = {
    {"monster_kxx_qualle", "kxx_qualle", int(0xA000FC87u)}, {"monster_kxx_schabe", "kxx_schabe", int(0xA000FC86u)},
    {"monster_kxx_hase", "kxx_hase", int(0xA000FC90u)},     {"monster_kxx_fisch", "kxx_fisch", int(0xA000FC91u)},
    {"monster_kxx_moewe", "kxx_moewe", int(0xA000FC89u)},
};

void createCreature(o_levelTest* self, const TXcreatureClass& c) {
  r_vector at = origin(self), turn = angles(self);
  TXslObject* o = SL_newByName<int, r_vector&, r_vector&>(c.className, c.model, at, turn);
  // Clears one bit after the init has run and leaves the other flags alone. The class test guards
  // the cast, since creation by name only yields a plain object pointer.
  if (o && GLslcppObjectIsA(o, "base")) static_cast<o_base*>(o)->flags &= ~0x8000u;
  // A named creature carries its name, as named enemies do (target lists and the scenarios find it by it).
  SLstr<32> name;
  // The order of the tests matters: the name is asked for only once the object is known to be a
  // person, and name_id is written only when the level gives a name, so an unnamed creature keeps
  // what its init set.
  if (o && GLslcppObjectIsA(o, "person") && SL_call(self, slot_level_getString, GLcrc32("name"), *name.s()))
    static_cast<o_person*>(o)->name_id = int(GLslIdGetCRC32(GLslIdAdd(name.str().c_str())));
}

o_quelm_counter* counters(o_levelTest* self) {
  // This cast is not checked, so the level has to be created with an o_world as its parent. The
  // counter object is checked, and a world without one gives null, which turns counting off.
  auto* world = static_cast<o_world*>(self->world.get());
  if (!world) return nullptr;
  TXslObject* c = world->counterObject;
  return c && GLslcppObjectIsA(c, "quelm_counter") ? static_cast<o_quelm_counter*>(c) : nullptr;
}
// The counter field is chosen by a member pointer out of the item tables. A null pointer there
// marks an item that is not counted, and the call then does nothing.
void raise(o_levelTest* self, int32_t o_quelm_counter::*count, int amount) {
  if (o_quelm_counter* c = counters(self); c && count) c->*count += amount;
}

// Accepts null and objects that are not items and ignores both, so callers can hand over the
// result of a creation without testing it.
void makeItem(TXslObject* o, int typ, int rotate) {
  if (!o || !GLslcppObjectIsA(o, "item")) return;
  auto* item = static_cast<o_item*>(o);
  item->typ = typ;
  item->rotieren = rotate;
}

// typ is the number stored in the item, and count names the counter the item raises, or is null
// when it raises none.
struct TXitemClass {
  const char* className;
  int typ;
  int32_t o_quelm_counter::*count;
};
constexpr TXitemClass kWeaponItems[] = {
    {"weapon_blaster", 31, nullptr},       {"weapon_partikelstreuer", 32, nullptr},
    {"weapon_blitz", 33, nullptr},         {"weapon_partikelbeschleuniger", 34, nullptr},
    {"weapon_photonenlaser", 35, nullptr}, {"weapon_moerser", 36, nullptr},
    {"weapon_repulsor", 37, nullptr},
};
// These rows carry explicit typ numbers, so their order is free, unlike kGoodies, where the
// position itself is the typ.
constexpr TXitemClass kProjectileItems[] = {
    {"p_reprog_granate", 40, nullptr},
    {"p_minen", 41, &o_quelm_counter::ammoMinen},
    {"p_holo", 42, nullptr},
    {"p_blockkraftfeld", 43, nullptr},
    {"p_dropshield", 44, nullptr},
    {"p_granate", 45, &o_quelm_counter::ammoGranaten},
    {"p_rakete", 46, &o_quelm_counter::ammoRaketen},
    {"p_lenkrakete", 47, &o_quelm_counter::ammoLenkraketen},
};

void createWeaponItem(o_levelTest* self, const TXitemClass& w) {
  r_vector at = origin(self), turn = angles(self);
  TXslObject* o = SL_newByName<r_vector&, r_vector&>(w.className, at, turn);
  makeItem(o, w.typ, 1);
  // The mode is chosen by the entity's "anim" number, after the item has its typ. Objects that are
  // not an iweapon skip the call.
  if (o && GLslcppObjectIsA(o, "iweapon")) SL_call(o, slot_iweapon_selectGetMode, fixedProp(self, "anim"));
}

void createProjectileItem(o_levelTest* self, const TXitemClass& p) {
  r_vector at = origin(self), turn = angles(self);
  makeItem(SL_newByName<r_vector&, r_vector&>(p.className, at, turn), p.typ, 1);
  // Counts entities and not rounds: one p_granate in the level adds 1 to ammoGranaten, while a
  // goodie adds the amount from its row.
  raise(self, p.count, 1);
}

// A nonzero droneWeapon also selects the creation call with one more int argument, so only classes
// whose init takes that number may set it.
struct TXgoodie {
  const char* className;
  int rotate;
  int32_t o_quelm_counter::*count;
  int amount;
  int droneWeapon;  // waffen_drohne: its number
};
// By "typ" 0..28; a null class makes nothing.
constexpr TXgoodie kGoodies[] = {
    {nullptr, 0, nullptr, 0, 0},
    {"a_plasma_ball_10", 0, &o_quelm_counter::goodiesAPlasma, 10, 0},
    {"a_plasma_ball_20", 0, &o_quelm_counter::goodiesAPlasma, 20, 0},
    {"a_plasma_ball_50", 0, &o_quelm_counter::goodiesAPlasma, 50, 0},
    {"a_plasma_ball_200", 0, &o_quelm_counter::goodiesAPlasma, 200, 0},
    {"p_plasma_ball_10", 0, &o_quelm_counter::goodiesPPlasma, 10, 0},
    {"p_plasma_ball_20", 0, &o_quelm_counter::goodiesPPlasma, 20, 0},
    {"p_plasma_ball_50", 0, &o_quelm_counter::goodiesPPlasma, 50, 0},
    {"p_plasma_ball_200", 0, &o_quelm_counter::goodiesPPlasma, 200, 0},
    {nullptr, 0, nullptr, 0, 0},
    {nullptr, 0, nullptr, 0, 0},
    {nullptr, 0, nullptr, 0, 0},
    {"ammo_partikel_50", 0, &o_quelm_counter::ammoPartikel, 50, 0},
    {"ammo_partikel_100", 0, &o_quelm_counter::ammoPartikel, 100, 0},
    {"ammo_energie_zellen_50", 1, &o_quelm_counter::ammoEZ, 50, 0},
    {"ammo_energie_zellen_100", 1, &o_quelm_counter::ammoEZ, 100, 0},
    {"ammo_trillium_50", 0, &o_quelm_counter::ammoTrillium, 50, 0},
    {"ammo_trillium_100", 0, &o_quelm_counter::ammoTrillium, 100, 0},
    {"item_key1", 1, nullptr, 0, 0},
    {"item_key2", 1, nullptr, 0, 0},
    {"item_key3", 1, nullptr, 0, 0},
    {"waffen_drohne", 1, nullptr, 0, 1},
    {"waffen_drohne", 1, nullptr, 0, 2},
    {"waffen_drohne", 1, nullptr, 0, 3},
    {"waffen_drohne", 1, nullptr, 0, 5},
    {"ammo_energie_zellen_10", 1, &o_quelm_counter::ammoEZ, 10, 0},
    {"ammo_partikel_10", 0, &o_quelm_counter::ammoPartikel, 10, 0},
    {"ammo_trillium_10", 0, &o_quelm_counter::ammoTrillium, 10, 0},
    {"item_key4", 1, nullptr, 0, 0},
};

void createGoodie(o_levelTest* self) {
  r_vector at = origin(self);
  // The typ indexes kGoodies directly. Typ 14 makes ammo_energie_zellen_50, which rotates and adds
  // 50 to ammoEZ; typ 24 makes a waffen_drohne with number 5. Inserting a row in the middle would
  // shift every later typ that existing levels use.
  const int typ = fixedProp(self, "typ");
  // Not the conversion the other items use: a level angle of 90 stays 90 here, where angles()
  // would give 360.
  r_vector turn{0, float(fixedProp(self, "angle")), 0};  // the raw level angle as yaw
  // The factor is one thirtieth, so frame 15 becomes a time of 0.5.
  const float frameTime = float(fixedProp(self, "frame")) * 0.033333335f;
  // The range is tested before the row is read. The rows without a class, typ 0 and 9 to 11, end
  // here and raise no counter.
  if (typ < 0 || typ >= int(std::size(kGoodies)) || !kGoodies[typ].className) return;
  const TXgoodie& g = kGoodies[typ];
  TXslObject* o = g.droneWeapon ? SL_newByName<r_vector&, r_vector&, int>(g.className, at, turn, g.droneWeapon)
                                : SL_newByName<r_vector&, r_vector&>(g.className, at, turn);
  if (o && GLslcppObjectIsA(o, "item")) {
    auto* item = static_cast<o_item*>(o);
    // Start and end get the same time, so the animation range has no length and stays on the
    // chosen frame.
    item->animStart() = item->animEnd() = frameTime;
  }
  makeItem(o, typ, g.rotate);
  raise(self, g.count, g.amount);
}

void createDecoration(o_levelTest* self) {
  r_vector at = origin(self);
  // A type outside the table still gives a model, so a decoration with an unknown type appears
  // with the default one.
  const int model = GLlevelDecorationModel(fixedProp(self, "type"));
  const float position = float(fixedProp(self, "position"));
  const int movable = fixedProp(self, kMovableKey);
  r_vector turn = angles(self);
  TXslObject* o = SL_newByName<int, r_vector&, r_vector&, float, int>("deko_obj", model, at, turn, position, movable);
  if (!o || !GLslcppObjectIsA(o, "deko_obj")) return;
  auto* d = static_cast<o_deko_obj*>(o);
  // An entity without "health" gets the indestructible value and not 0. The field is set after
  // creation because the life points are not among the init's arguments.
  d->lebenspunkte = fixedProp(self, "health", kDekoIndestructible);
  GLdekoAnimate(d, fixedProp(self, "aktiv"));
}

void createExplobox(o_levelTest* self) {
  r_vector at = origin(self);
  SLstr<32> name;
  // Three dashes stand for no name. The text is compared again below to tell named boxes from
  // unnamed ones, so both places must keep the same string.
  if (!SL_call(self, slot_level_getString, GLcrc32("name"), *name.s())) name = "---";
  const int type = fixedProp(self, "type");
  // Only types 0 and 1 have a model. Any other type passes model 0 and the box is still created.
  const int model = type == 0 ? int(0xA000FCBFu) : type == 1 ? int(0xA000FCC4u) : 0;
  const int movable = fixedProp(self, kMovableKey);
  const float position = float(fixedProp(self, "position"));
  r_vector turn = angles(self);
  TXslObject* o = SL_newByName<int, r_vector&, r_vector&, int, float>("explobox", model, at, turn, movable, position);
  if (!o || !GLslcppObjectIsA(o, "explobox")) return;
  auto* box = static_cast<o_explobox*>(o);
  const std::string text = name.str();
  // name_id is filled for every box, so all unnamed boxes share the key of the dashes. nameId is
  // left alone for them, or one trigger aimed at that key would match them all.
  box->name_id = int(GLslIdGetCRC32(GLslIdAdd(text.c_str())));
  // Named, a trigger list can set it off ("trig crate1"): target strings find objects by their trigger name.
  if (text != "---") box->nameId = box->name_id;
  // The fields themselves are passed, not locals that start at zero, so health and damage start
  // from what the box's init gave them and change only when the call writes a value.
  SL_call(self, slot_level_getFixed, GLcrc32("health"), box->health);
  SL_call(self, slot_level_getFixed, GLcrc32("damage"), box->damageValue);
}

void createWeld(o_levelTest* self) {
  r_vector at = origin(self);
  SLstr<64> name;
  // The result is ignored on purpose of use: when no name is written, the string goes on to the
  // init as it was constructed.
  SL_call(self, slot_level_getString, GLcrc32("name"), *name.s());
  SL_newByName<r_vector&, TXslString*, int, int, int, int>("partikel_schweiss", at, name.s(), fixedProp(self, "farbe"),
                                                           fixedProp(self, "anzahl"), fixedProp(self, kWeldKey),
                                                           fixedProp(self, "richtung"));
}

// These classes get only the level as their init argument, so whatever they need from the entity
// they must read through it while the entity is current.
constexpr const char* kLevelArgumentClasses[] = {
    "func_cue_sounds",  "func_ambient",         "func_material",     "func_screen_shaker",
    "func_goal",        "func_countdown",       "func_cut_play",     "func_exit",
    "func_dialog",      "func_falle",           "func_beam",         "func_fliegen",
    "func_goodiegen",   "func_enemygen",        "func_geisel_zaehl", "machtkube",
    "func_exit_drohne", "func_beam_pos_drohne", "lens_refl"};

bool networkGame(const o_levelTest* self) { return self->serverFlag || self->clientFlag; }

void createPlayer(o_levelTest* self) {
  // playerCount is also the index into slots below, so this limit keeps the write inside the
  // array. Network games make no player from a level's start entity.
  if (networkGame(self) || self->playerCount >= self->playerLimit) return;
  if (GLdemoFlythrough()) return;  // the demo camera flies the level instead
  r_vector at = origin(self), turn = angles(self);
  const int spawnflags = fixedProp(self, "spawnflags");
  // Taken before the count goes up, so the first start gives player 0 in slot 0, which is where
  // listener() looks outside a network client.
  const int number = self->playerCount;
  TXslObject* p = SL_newByName<int, r_vector&, r_vector&, int, int, TXslObject*, int>(
      "player", int(0xA000F010u), at, turn, spawnflags, 0, asObject(self), number);
  self->slots[number] = p;
  if (p && GLslcppObjectIsA(p, "player")) {
    static_cast<o_player_beine*>(p)->spieler_nr = 0;
    // The order of these two calls matters: the second one stores the player for a restart, so it
    // has to see the player as the first one left it.
    SL_call(p, slot_player_beine_momentane_einstellungen_in_den_naechsten_level_uebernehmen_laden);
    SL_call(p, slot_player_beine_momentane_einstellungen_in_den_naechsten_level_uebernehmen_sichern_fuer_restart);
  }
  ++self->playerCount;
}

// Every start up to the player limit is kept: an arena of eight starts takes eight players.
void storeSpawnPoint(o_levelTest* self) {
  // Only a server keeps starts. With a limit of 8 the ninth player_net entity finds startCount at
  // 8 and is ignored.
  if (!self->serverFlag || self->startCount >= self->playerLimit) return;
  r_netStart& s = self->startPositions[self->startCount];
  s.position = origin(self);
  s.angles = angles(self);
  s.spawnflags = fixedProp(self, "spawnflags");
  // Raised last, once the entry is complete, so startCount never covers a half-filled start.
  ++self->startCount;
}

void createDrone(o_levelTest* self) {
  if (networkGame(self)) return;
  r_vector at = origin(self), turn = angles(self);
  const int spawnflags = fixedProp(self, "spawnflags");
  TXslObject* ship = self->motherShip;
  // The mothership gets the drone's values before the spawn flags are looked at, so it has them
  // even when no drone is made at this point.
  if (ship)
    SL_call(ship, slot_mutterschiff_erstellInformationenUebergeben, fixedProp(self, "einsatzdauer"),
            fixedProp(self, "suchradius"), fixedProp(self, "raketen"), fixedProp(self, "lenkraketen"),
            fixedProp(self, "granaten"), spawnflags);
  // With bit 0x100 set no drone is made here and the entity only sets up the mothership: 0x100
  // alone gives startFlag 1, 0x300 gives 0.
  if (spawnflags & 0x100) {
    if (ship && GLslcppObjectIsA(ship, "mutterschiff"))
      static_cast<o_mutterschiff*>(ship)->startFlag = (spawnflags & 0x200) ? 0 : 1;
    return;
  }
  TXslObject* drone = SL_newByName<int, r_vector&, r_vector&, int>("drohne", int(0xA000FC40u), at, turn, spawnflags);
  if (drone && GLslcppObjectIsA(drone, "drohne")) static_cast<o_drohne*>(drone)->playerNumber = 0;
  // The second call can only follow the creation, because it hands the finished drone to the
  // mothership.
  if (ship) SL_call(ship, slot_mutterschiff_erstellInformationenMitteilen, drone, 0);
}

// The demo's project class: an entity with a "model" property stands as that model at its origin with its
// "angles" (degrees about x, y and z), playing its first sequence in place.
void createDecorationModel(int entity) {
  // Read by entity number and as text, not through the level's current entity, so this function
  // needs no level object.
  const char* model = GLslEntityProperty(entity, GLcrc32("model"));
  if (!model) return;
  r_vector at{0, 0, 0}, turn{0, 0, 0};
  fD_lev1entityvector(entity, GLcrc32("origin"), at);
  if (const char* text = GLslEntityProperty(entity, GLcrc32("angles"))) {
    char* end = nullptr;
    // Each call starts where the last one stopped, so "0 90 0" fills x, y and z in turn. When the
    // text runs out strtof returns 0 and does not move on, so "0 90" leaves z at 0.
    turn.x = std::strtof(text, &end);
    turn.y = std::strtof(end, &end);
    turn.z = std::strtof(end, &end);
  }
  // Base 0 lets the text choose its notation: 0x means hex, a leading 0 octal, anything else
  // decimal. Text that is no number gives model 0.
  o_base* b = SL_new<o_base>(int(std::strtoul(model, nullptr, 0)), at, 0);
  b->angles = {turn.x, turn.y, turn.z};
  // The flag is added to those the init set and is in place before the first sequence starts.
  b->flags |= kDemoNoMoves;
  GLdemoPlayFirstSequence(b);
}

// The demo's pawn: a person-sized stand-in at its origin, "keys" its key and user bits (decimal or 0x hex), "name"
// its name.
void createPawn(int entity) {
  r_vector at{0, 0, 0};
  fD_lev1entityvector(entity, GLcrc32("origin"), at);
  const char* keys = GLslEntityProperty(entity, GLcrc32("keys"));
  // Only the low eight bits count: "0x1FF" gives 0xFF, and an entity without "keys" gives 0.
  const uint32_t bits = keys ? uint32_t(std::strtoul(keys, nullptr, 0)) & 0xFF : 0;
  // The name is passed on unchecked and is null when the entity has none.
  GLdemoPawnCreate(GLslEntityProperty(entity, GLcrc32("name")), {at.x, at.y, at.z}, bits);
}

// The game's entity classes by the key of their name, sorted once at compile time and looked up by binary search.
enum class TXentityKind : uint8_t {
  enemy,
  turret,
  creature,
  weaponItem,
  projectileItem,
  levelArgument,
  goodies,
  weaponDrone,
  decoration,
  explobox,
  weld,
  playerStart,
  playerNet,
  droneStart,
  decorationModel,
  demoPawn,
};
// One row of the lookup: the hashed level name, the branch of createGameEntity and the row in that
// branch's table. The single classes have no table and keep index 0.
struct TXentityClass {
  uint32_t key;
  TXentityKind kind;
  // One byte, so no table of a kind may grow beyond 256 rows.
  uint8_t index;  // into the kind's own table
};

// Classes with a branch of their own. Two of them have only a ready-made key, which is why this
// table stores keys and not names.
constexpr TXentityClass kSingleClasses[] = {
    {GLcrc32("goodies"), TXentityKind::goodies, 0},
    {GLcrc32("waffen_drohne"), TXentityKind::weaponDrone, 0},
    {GLcrc32("deko_obj"), TXentityKind::decoration, 0},
    {GLcrc32("explobox"), TXentityKind::explobox, 0},
    {GLcrc32("partikel_schweiss"), TXentityKind::weld, 0},
    {kPlayerStartKey, TXentityKind::playerStart, 0},
    {GLcrc32("player_net"), TXentityKind::playerNet, 0},
    {kDroneStartKey, TXentityKind::droneStart, 0},
    {GLcrc32("decoration"), TXentityKind::decorationModel, 0},
    {GLcrc32("demo_pawn"), TXentityKind::demoPawn, 0},
};

// The sum must name every table that is added below, 67 rows at present. A table added but not
// summed would write past the array, which stops the compile; one summed but not added leaves rows
// with key 0.
constexpr size_t kEntityClassCount = std::size(kEnemies) + std::size(kTurrets) + std::size(kCreatures) +
                                     std::size(kWeaponItems) + std::size(kProjectileItems) +
                                     std::size(kLevelArgumentClasses) + std::size(kSingleClasses);

// The name argument picks which string of a row is hashed, so tables with different row types can
// share this loop.
template <class Table, class Name>
constexpr void addClasses(std::array<TXentityClass, kEntityClassCount>& all, size_t& n, const Table& table,
                          TXentityKind kind, Name name) {
  for (size_t i = 0; i < std::size(table); ++i) all[n++] = {GLcrc32(name(table[i])), kind, uint8_t(i)};
}

// Built entirely by the compiler, so a lookup costs nothing at startup. The index is stored before
// the sort and travels with its row, so it still points into the unsorted source table.
constexpr std::array<TXentityClass, kEntityClassCount> kEntityClasses = [] {
  std::array<TXentityClass, kEntityClassCount> all{};
  size_t n = 0;
  addClasses(all, n, kEnemies, TXentityKind::enemy, [](const TXenemyClass& e) { return e.className; });
  addClasses(all, n, kTurrets, TXentityKind::turret, [](const TXturretClass& t) { return t.className; });
  // Creatures are hashed by levelName; using className here would leave every monster_ entity
  // unknown.
  addClasses(all, n, kCreatures, TXentityKind::creature, [](const TXcreatureClass& c) { return c.levelName; });
  addClasses(all, n, kWeaponItems, TXentityKind::weaponItem, [](const TXitemClass& w) { return w.className; });
  addClasses(all, n, kProjectileItems, TXentityKind::projectileItem, [](const TXitemClass& p) { return p.className; });
  addClasses(all, n, kLevelArgumentClasses, TXentityKind::levelArgument, [](const char* name) { return name; });
  for (const TXentityClass& c : kSingleClasses) all[n++] = c;
  std::sort(all.begin(), all.end(), [](const TXentityClass& a, const TXentityClass& b) { return a.key < b.key; });
  return all;
}();

// A key named twice would make the first of its classes the only one ever made: refused here.
constexpr bool distinctKeys(const std::array<TXentityClass, kEntityClassCount>& sorted) {
  // Comparing neighbours is enough because the sort has put equal keys next to each other.
  for (size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i - 1].key == sorted[i].key) return false;
  return true;
}
static_assert(distinctKeys(kEntityClasses), "two entity classes share a key");

const TXentityClass* entityClassOf(uint32_t key) {
  // The search stops at the first key that is not smaller, which may be a larger one or the end,
  // so equality has to be tested before the row is returned. With 67 rows this takes about seven
  // comparisons.
  const auto at = std::lower_bound(kEntityClasses.begin(), kEntityClasses.end(), key,
                                   [](const TXentityClass& c, uint32_t k) { return c.key < k; });
  return at != kEntityClasses.end() && at->key == key ? &*at : nullptr;
}

// The kinds that make items.
bool makesItem(TXentityKind kind) {
  return kind == TXentityKind::weaponItem || kind == TXentityKind::projectileItem || kind == TXentityKind::goodies;
}

// One branch of the table; false when the class is not the game's. A network client's level makes no item: the
// server tells it every item it holds at the admission and each new one as it appears, so a copy of the level's own
// would lie beside the server's (or stand for one somebody took before the join).
bool createGameEntity(o_levelTest* self, uint32_t key, int entity) {
  const TXentityClass* c = entityClassOf(key);
  if (!c) return false;
  // Returns true although nothing was made: false would send the entity on to the loader's table
  // as an unknown class.
  if (self->clientFlag && makesItem(c->kind)) return true;
  switch (c->kind) {
    case TXentityKind::enemy:
      // The comma runs the creation, drops its result and returns true. True therefore means that
      // the class belongs to this table, not that an object was really made.
      return createEnemy(self, kEnemies[c->index]), true;
    case TXentityKind::turret:
      return createTurret(self, kTurrets[c->index]), true;
    case TXentityKind::creature:
      return createCreature(self, kCreatures[c->index]), true;
    case TXentityKind::weaponItem:
      return createWeaponItem(self, kWeaponItems[c->index]), true;
    case TXentityKind::projectileItem:
      return createProjectileItem(self, kProjectileItems[c->index]), true;
    case TXentityKind::levelArgument:
      return SL_newByName(kLevelArgumentClasses[c->index], asObject(self)), true;
    case TXentityKind::goodies:
      return createGoodie(self), true;
    case TXentityKind::weaponDrone: {
      r_vector at = origin(self), turn = angles(self);
      // The number comes from the entity itself here, while a goodie of the same class takes it
      // from its kGoodies row.
      SL_newByName<r_vector&, r_vector&, int>("waffen_drohne", at, turn, fixedProp(self, "number"));
      return true;
    }
    case TXentityKind::decoration:
      return createDecoration(self), true;
    case TXentityKind::explobox:
      return createExplobox(self), true;
    case TXentityKind::weld:
      return createWeld(self), true;
    case TXentityKind::playerStart:
      return createPlayer(self), true;
    case TXentityKind::playerNet:
      return storeSpawnPoint(self), true;
    case TXentityKind::droneStart:
      return createDrone(self), true;
    case TXentityKind::decorationModel:
      // This branch and the pawn's get the entity number, because they read their properties by
      // number.
      return createDecorationModel(entity), true;
    case TXentityKind::demoPawn:
      return createPawn(entity), true;
  }
  // Every kind has a case above. A kind added to the enum without one would end here and be tried
  // in the loader's table.
  return false;
}

// Until the door, platform and other entity classes: an entity with geometry of its own (a door, a lift) that no
// object linked gets a plain entity object, or the level never draws it. The sky's block is drawn around the eye
// by the level itself.
void linkOwnGeometry(uint32_t classKey, int entity) {
  // Runs after the creation, because the entry in infos shows whether an object has linked the
  // entity in the meantime. An entity number outside infos is skipped before it is used as an
  // index.
  if (!pLoaded || entity < 0 || size_t(entity) >= pLoaded->infos.size()) return;
  if (pLoaded->infos[size_t(entity)] || classKey == GLcrc32("sky")) return;
  // Geometry 0 means that the entity has none of its own, so pure logic entities such as triggers
  // get no extra object.
  if (pLoaded->entities.record(entity).geometry != 0) SL_new<o_entity>(entity);
}

void fD_levelTest_createEntity(o_levelTest* self, uint32_t classKey, int entity) {
  // Set before anything is created, since the property helpers above name no entity in their
  // calls.
  self->currentEntity = entity;
  // The loader's function is called directly and not through the slot: the slot is bound to this
  // very method and would call it again without end.
  if (!createGameEntity(self, classKey, entity)) fD_levelLoader_createEntity(self, classKey, entity);
  linkOwnGeometry(classKey, entity);
}

void fD_levelTest_load(o_levelTest* self, uint32_t level, int sub) {
  // A level that is not in the data (a bare data folder) leaves the game running without one.
  unsigned kind = 0, cls = 0;
  // Asked before the load, so that a missing level ends here with a log line and neither entities
  // nor markers are touched.
  if (!GLbitGetType(level, 0, &kind, &cls)) {
    D_safelog("levelTest: Level #%08x fehlt\n", unsigned(level));
    return;
  }
  // The loader walks the entities and calls the createEntity slot for each, which leads back to
  // the method above. When it returns, the level's objects, its navigation and the fixups are
  // done.
  fD_levelLoader_load(self, level, sub);
  TXslObject* editor = self->markerEditor;
  // The editor gets its level number and the markers are loaded before the list is updated,
  // because the update has to work on this level's markers.
  if (editor && GLslcppObjectIsA(editor, "markereditor")) static_cast<o_markereditor*>(editor)->datei = int(level);
  fB_loadmarker(level);
  if (editor) SL_call(editor, slot_markereditor_updateMarkerList);
  // A flight through the level instead of the player: the demo camera, once every object stands.
  if (GLdemoFlythrough() && !networkGame(self) && GLdemoHasPlayerStart()) SL_new<o_demo_cam>();
}

// The listener: in a network client the local player's slot, else slot 0; null without a player there.
const o_base* listener(o_levelTest* self) {
  // localPlayer is checked against the eight slots before it is used, so a client whose number
  // lies outside them has no listener.
  const int slot = self->clientFlag ? self->localPlayer : 0;
  if (slot < 0 || slot >= 8) return nullptr;
  TXslObject* p = self->slots[slot];
  return p && GLslcppObjectIsA(p, "base") ? static_cast<const o_base*>(p) : nullptr;
}

// The sounds queued during the frame: 3D at their place when at least 1.0 from the listener, else 2D. Without a
// listener they are dropped, so that they do not pile up and play together once a player exists.
void fB_levelTest_anliegendeSoundsAbspielen(o_levelTest* self) {
  // With sound switched off the method ends before both the speech list and the queued sounds.
  if (const o_options* o = GLoptionsObject(); o && o->noSound) return;
  // The speech list comes before the count is read, so a sound it might queue would still be
  // played in this pass.
  SL_call(self, slot_levelTest_sample_warteliste_abarbeiten);
  if (self->pendingSoundCount <= 0) return;
  const o_base* ear = listener(self);
  // Clamped to the size of the array, so a count above the limit never reads past its end.
  const int n = std::min(self->pendingSoundCount, kLevelPendingSounds);
  for (int i = 0; ear && i < n; ++i) {
    // A copy, because the mode may be changed before the sound goes to the sink.
    r_pendingSound s = self->pendingSounds[i];
    const float dx = s.position.x - ear->position.x, dy = s.position.y - ear->position.y,
                dz = s.position.z - ear->position.z;
    // Squared distances are compared, which saves the root: 0.5 away gives 0.25 and plays flat, 3
    // away gives 9 and keeps its place. Any nonzero mode becomes 1, the one value playSound tests
    // for.
    if (dx * dx + dy * dy + dz * dz < 1.0f || s.mode != 0) s.mode = 1;
    GLlevelSoundSink()(s);
  }
  self->pendingSoundCount = 0;
}

// Writes one component and leaves the other two, so the caller has to zero the vector first. Minus
// 1 and minus 2 are reserved for an x of 90 and of -90; other values turn about y, with 0 giving
// 450, 90 giving 360 and 180 giving 270. A level must write a real turn of minus 1 as 359.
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
  self->levelTime += SL_curdeltatime;
  // A requested teardown is carried out here, at the start of a pass, and not at the moment of the
  // request. Nothing after the removal may touch self, which is why SL_exit follows at once.
  if (self->teardownRequested) {
    SL_call(self, slot_levelTest_remove_all_objects);
    SL_exit();  // the level object is gone
  }
  SL_call(self, slot_levelTest_anliegendeSoundsAbspielen);
  // The base class's state is called as a plain function, because this class registers its own
  // start state.
  s1_levelNetwork_start(self);
}
// Passes through once: it releases the camera hold and goes straight back to the normal start
// state.
void s1_levelTest_restorePlay(o_levelTest* self) {
  self->cameraHold = 0;
  SL_stateset(self, GLcrc32("start"));
}

}  // namespace
}  // namespace sl_leveltest

int GLlevelDecorationModel(int type) {
  static constexpr uint32_t kModels[] = {0xA000FCC0, 0xA000FCC1, 0xA000FCC2, 0xA000FCC3, 0xA000FCAE,
                                         0xA000FCB5, 0xA000FCB6, 0xA000FCB8, 0xA000FCBA, 0xA000FCBB,
                                         0xA000FCBD, 0xA000FCBE, 0xA000FCAB, 0xA000FE20};
  // Fourteen types are known, 0 to 13. A negative number or 14 and above falls back to the model
  // of type 1.
  return int(type >= 0 && type < int(std::size(kModels)) ? kModels[type] : 0xA000FCC1u);
}

// Returns a reference to the stored function pointer, so assigning to the result redirects every
// queued level sound. playSound is the value until someone does.
TXlevelSoundSink& GLlevelSoundSink() {
  using namespace sl_leveltest;
  static TXlevelSoundSink sink = &playSound;
  return sink;
}

void SLregisterLevelClasses() {
  using namespace sl_leveltest;
  // The classes are registered from the base upwards, loader, network level, then levelTest, since
  // each names the one before it as its base.
  SLregisterLevelLoader();
  SLregisterLevelNetwork();
  // createEntity and load are bound to the same slots the loader uses, so the loader's own loop
  // reaches the versions of this class. The speech, menu and restart methods bound here have their
  // bodies outside this source.
  SLclass<o_levelTest, o_levelNetwork>("levelTest", kLevelTestPriority)
      .init<&fB_levelTest__666init>()
      .exit<&fB_levelTest__666exit>()
      .state<nullptr, &s1_levelTest_start>("start")
      .method<&fD_levelTest_createEntity>(slot_level_createEntity)
      .method<&fD_levelTest_load>(slot_level_load)
      .method<&fB_levelTest_remove_all_objects>(slot_levelTest_remove_all_objects)
      .method<&fB_levelTest_restore_level>(slot_levelTest_restore_level)
      .method<&fB_levelTest_gegner_samples_sperren>(slot_levelTest_gegner_samples_sperren)
      .method<&fB_levelTest_gegner_samples_erlauben>(slot_levelTest_gegner_samples_erlauben)
      .method<&fE_levelTest_spiele_sprach_sample>(slot_levelTest_spiele_sprach_sample)
      .method<&fD_levelTest_welches_sprachsample_wird_gespielt>(slot_levelTest_welches_sprachsample_wird_gespielt)
      .method<&fD_levelTest_sprachsample_starten>(slot_levelTest_sprachsample_starten)
      .method<&fE_levelTest_sprachsample_auf_warteliste_setzen>(slot_levelTest_sprachsample_auf_warteliste_setzen)
      .method<&fB_levelTest_sample_warteliste_abarbeiten>(slot_levelTest_sample_warteliste_abarbeiten)
      .method<&fB_levelTest_anliegendeSoundsAbspielen>(slot_levelTest_anliegendeSoundsAbspielen)
      .method<&fB_levelTest_start_ingame_menu>(slot_levelTest_start_ingame_menu)
      .method<&fB_levelTest_restore_game>(slot_levelTest_restore_game)
      .method<&fC_levelTest_angleTo3d>(slot_levelTest_angleTo3d)
      .state<nullptr, &s1_levelTest_restorePlay>("restorePlay")
      .state<nullptr, &s1_levelTest_escapeMenuLoop>("escapeMenuLoop")
      .fields(&o_levelTest::markerEditor, &o_levelTest::motherShip, &o_levelTest::speechQueue,
              &o_levelTest::haltedObjects)
      .slots(51)
      .add();
}
