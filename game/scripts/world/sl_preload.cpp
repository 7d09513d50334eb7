// Preloading a level and the loading screen. Every id goes on the preload list only when a loaded container holds
// it: a resource the data lacks is logged once and left off, so the load still fails where the resource is used.
#include "game/scripts/world/sl_preload.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "game/scripts/enemies/sl_base_turret.h"
#include "game/scripts/enemies/sl_enemy_factory.h"
#include "game/scripts/menu/sl_goal_screens.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/player/sl_machtkube.h"
#include "game/scripts/player/sl_projectile_items.h"
#include "game/scripts/player/sl_weapon_items.h"
#include "game/scripts/world/sl_event_exit.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "level/xlev1_format.h"
#include "level/xlev1_load.h"
#include "level/xpreload.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_nat_lev1load.h"

namespace sl_preload {
namespace {

// ---------------------------------------------------------------- the list

void add(uint32_t id) {
  unsigned kind = 0, cls = 0;
  // Only the success of the lookup matters here; `kind` and `cls` are filled because the call
  // wants them.
  if (GLbitGetType(id, 0, &kind, &cls)) {
    GLpreloadAdd(id);
    return;
  }
  // Static, so an id is logged once for the whole run of the program, not once per level.
  static std::vector<uint32_t> logged;
  if (std::find(logged.begin(), logged.end(), id) != logged.end()) return;
  logged.push_back(id);
  D_safelog("preload: #%08x liegt in keinem Container\n", unsigned(id));
}

void addAll(std::initializer_list<uint32_t> ids) {
  for (uint32_t id : ids) add(id);
}

int fixed(int entity, const char* key, int fallback = 0) {
  // Set to the fallback beforehand, because the result of the property call is not looked at here.
  int value = fallback;
  fD_lev1entityfixed(entity, GLcrc32(key), value);
  return value;
}

// A level sample number: above 256 the sample 0x20000000 + n; lower numbers name the class's own sound.
void addSample(int value) {
  // 300 gives 0x2000012C, while 256 and below, negative numbers included, add nothing.
  if (value > 256) add(0x20000000u + uint32_t(value));
}

// The four sound properties of movers; missing ones take the class's defaults (0: none).
void addMoverSounds(int entity, const uint32_t (&defaults)[4]) {
  // The order of the keys must match that of the `defaults` arrays, as both are read with the same
  // index. Being static, the names are hashed once.
  static const uint32_t kKeys[4] = {GLcrc32("sounds"), 0x74928FB0u, 0xEA343B3Fu, 0x53C86BCFu};
  for (int i = 0; i < 4; ++i) {
    int value = 0;
    // A property that is present suppresses the default even when its number is too low for
    // `addSample`, so a mover set to 0 preloads no sound in that place.
    if (fD_lev1entityfixed(entity, kKeys[i], value))
      addSample(value);
    else if (defaults[i])
      add(defaults[i]);
  }
}

// An enemy with a second look: its "template" names the variant.
void addVariant(int entity, const char* variant, uint32_t variantModel, uint32_t model) {
  char name[64] = "";
  if (const char* text = GLslEntityProperty(entity, 0x97601F83u)) {
    std::snprintf(name, sizeof name, "%s", text);
  }
  // The whole name must match, case included. Without a template the name is empty and the normal
  // figure is taken.
  add(std::string(name) == variant ? variantModel : model);
}

// The level's enemy classes: the enemy table's row (by its definition key) gives the figure, and the armoured one
// for the template named as the variant.
struct TXenemyPreload {
  // Hashed and compared with the entity's class key, while `rowKey` is compared as text with the
  // keys of the enemy table. The two spellings differ, so a new entry needs both.
  const char* className;
  const char* rowKey;
  const char* variant;  // null: one look
};
constexpr TXenemyPreload kEnemyPreloads[] = {
    {"e_bishop", "bishop", "bishop2"},
    {"e_crawler", "crawler", "crawler2"},
    {"e_golem", "golem", "golem2"},
    {"e_nasty", "nasty", "nasty2"},
    {"e_zoxer", "zoxer", "zoxer2"},
    {"e_bigboy", "bigboy", "bigboy2"},
    {"e_banzai", "banzai", nullptr},
    {"e_swarm", "swarm", nullptr},
    {"e_stubo", "stubo", nullptr},
    {"e_hunter", "hunter", nullptr},
    {"e_boss_fliege", "bossfliege", nullptr},
    {"e_boss_captn", "bosscapitain", nullptr},
    {"e_boss_vierbein", "bossvierbein", nullptr},
};

const TXenemyClassRow* rowOf(const char* key) {
  for (const TXenemyClassRow& r : kEnemyClasses)
    if (std::string_view(r.key) == key) return &r;
  return nullptr;
}

// Tells whether the class is an enemy, not whether a figure was added.
bool addEnemy(uint32_t classKey, int entity) {
  for (const TXenemyPreload& e : kEnemyPreloads) {
    if (classKey != GLcrc32(e.className)) continue;
    if (const TXenemyClassRow* row = rowOf(e.rowKey)) {
      if (e.variant)
        addVariant(entity, e.variant, row->armouredModel, row->model);
      else
        add(row->model);
    }
    // Also reached when the enemy table has no such row: the class is still dealt with, and the
    // caller need not try the items.
    return true;
  }
  return false;
}

// Weapon and launcher items: the item tables' figures.
bool addItem(uint32_t classKey) {
  // The comma expression adds the model and then returns true. A weapon row with model 0 is passed
  // over, so its class counts as not found here.
  for (const TXweaponItem& w : kWeaponItems)
    if (w.model != 0 && classKey == GLcrc32(w.className)) return add(uint32_t(w.model)), true;
  for (const TXprojectileItem& p : kProjectileItems)
    if (classKey == GLcrc32(p.className)) return add(uint32_t(p.model)), true;
  return false;
}

void addByIndex(int value, std::initializer_list<uint32_t> ids) {
  // An index outside the list adds nothing. The test for negative numbers must come first, since
  // the cast to `size_t` would turn them into huge values.
  if (value >= 0 && size_t(value) < ids.size()) add(ids.begin()[value]);
}

bool is(uint32_t key, const char* className) { return key == GLcrc32(className); }

// One default for each of the four keys in `addMoverSounds`, in that order; 0 means no sound.
constexpr uint32_t kDoorSounds[4] = {0, 0x20000403u, 0x20000403u, 0};
constexpr uint32_t kPlatformSounds[4] = {0x20000500u, 0x20000503u, 0x20000504u, 0};
constexpr uint32_t kTeleportSounds[4] = {0x200005E2u, 0x200005F9u, 0, 0};

// The models the entity tables create, by class.
struct TXclassModels {
  const char* className;
  // The list only points to its numbers. They live as long as the table because they are written
  // in place in its initialiser; a list assigned from a temporary elsewhere would dangle.
  std::initializer_list<uint32_t> ids;
};
const TXclassModels kClassModels[] = {
    {"monster_kxx_qualle", {0xA000FC87u}}, {"monster_kxx_schabe", {0xA000FC86u}}, {"monster_kxx_hase", {0xA000FC90u}},
    {"monster_kxx_fisch", {0xA000FC91u}},  {"monster_kxx_moewe", {0xA000FC89u}},
};

}  // namespace
}  // namespace sl_preload

// ---------------------------------------------------------------- preload functions

void fA_addBits() {
  using namespace sl_preload;
  // The loading screen itself: the monitor's three looks and its two tones, and the text fonts.
  addAll({kEkgBeatModel, kEkgBeatModel + 1, kEkgFlatModel, kEkgBeatSound, kEkgFlatSound, 0x100A0000u, 0x100A0001u});
}

void fA_moreBits() {
  using namespace sl_preload;
  // The sample meshes the level's models are made of, and the key prompt's tone.
  addAll({0x00050100u, kWorldKeySound});
}

// Adds nothing to the list, but is registered with the others and so can be called by name.
void fA_preload_network() {}

// Adds what one entity needs, judged by its class key. The first match ends the search, and a
// class matched nowhere adds nothing. The level must be loaded, because many branches read the
// entity's properties.
void fC_preloadEntityBit(uint32_t classKey, int entity) {
  using namespace sl_preload;
  for (const TXclassModels& c : kClassModels)
    if (is(classKey, c.className)) {
      for (uint32_t id : c.ids) add(id);
      return;
    }
  if (addEnemy(classKey, entity) || addItem(classKey)) return;
  if (is(classKey, "goodies")) {
    for (const uint32_t id : GLitemGoodieModels()) add(id);
    return;
  }
  if (is(classKey, "machtkube")) return add(uint32_t(kPowerCubeModel));
  if (is(classKey, "func_exit")) return add(uint32_t(kExitModel));
  // `typ` picks the figure by position: 3 gives 0xA000F01B, and 6 or more gives none.
  if (is(classKey, "geisel"))
    return addByIndex(fixed(entity, "typ"),
                      {0xA000F019u, 0xA000F018u, 0xA000F015u, 0xA000F01Bu, 0xA000F016u, 0xA000F01Du});
  if (is(classKey, "deko_obj")) {
    const int type = fixed(entity, "type");
    if (type >= 0 && type <= 13) add(uint32_t(GLlevelDecorationModel(type)));
    return;
  }
  if (is(classKey, "explobox")) return addByIndex(fixed(entity, "type"), {0xA000FCBFu, 0xA000FCC4u});
  // Any `groesse` other than 0 selects the second form of the turret model; the same holds for the
  // next two classes.
  if (is(classKey, "e_turret1")) return add(GLturretModel(1, fixed(entity, "groesse") != 0));
  if (is(classKey, "e_turret2")) return add(GLturretModel(2, fixed(entity, "groesse") != 0));
  if (is(classKey, "e_turret3")) return add(GLturretModel(3, fixed(entity, "groesse") != 0));
  if (is(classKey, "func_ambient") || is(classKey, "func_info")) return addSample(fixed(entity, "sample"));
  if (is(classKey, "func_rotation") || is(classKey, "func_shaker")) return addSample(fixed(entity, "sounds"));
  if (is(classKey, "func_effect")) {
    // Here the property is a complete resource id, not a number for `addSample`, and 0 means none.
    if (const int id = fixed(entity, "sound")) add(uint32_t(id));
    return;
  }
  if (is(classKey, "func_specfx")) {
    // The property holds the id raised by 0x60000000: 0x80001053 stands for 0x20001053. The cast
    // comes first so that the subtraction is unsigned and cannot overflow.
    if (const int id = fixed(entity, "bitnr")) add(uint32_t(id) - 0x60000000u);
    return;
  }
  if (is(classKey, "func_door") || is(classKey, "func_door_rotation") || is(classKey, "func_button") ||
      is(classKey, "func_button_rotation"))
    return addMoverSounds(entity, kDoorSounds);
  if (is(classKey, "func_plat") || is(classKey, "func_plat_pos")) return addMoverSounds(entity, kPlatformSounds);
  if (is(classKey, "func_teleport")) return addMoverSounds(entity, kTeleportSounds);
  if (classKey == 0xEE159D73u) return add(0xA000F010u);  // the player start: the player's figure
  if (classKey == 0x88E7A887u) return add(0xA000FC40u);  // the drone start: the drone
}

void fC_levdata(uint32_t level, uint32_t sub) {
  // The level has to be loaded before the loop, which takes the entity count, classes and
  // properties from it. It is still loaded on return; `fC_preload_data` does the unloading.
  fC_lev1load(level, sub);
  const int count = GLlevelEntityCount();
  for (int i = 0; i < count; ++i) fC_preloadEntityBit(fB_lev1entityclass(i), i);
}

// Builds the list from scratch without loading its entries, which is left to `loaddata`. The level
// id goes in first and skips the container check in `add`. The level is loaded only to read its
// entities, so the unload must come last.
void fC_preload_data(uint32_t level, uint32_t sub) {
  GLpreloadClear();
  GLpreloadAdd(level);
  fA_addBits();
  fA_moreBits();
  fC_levdata(level, sub);
  fA_lev1unload();
}

namespace sl_preload {
namespace {

// ---------------------------------------------------------------- loaddata

o_ekg_load* animationOf(o_loaddata* self) {
  // The monitor is looked up through the world until it is found, then kept in `animation`.
  // Callers must cope with null, which also stands for an object of another class.
  TXslObject* a = self->animation;
  if (!a) {
    TXslObject* w = fA_getworldobject();
    if (w && GLslcppObjectIsA(w, "world")) a = static_cast<o_world*>(w)->loadAnimObject;
    self->animation = a;
  }
  return a && GLslcppObjectIsA(a, "ekg_load") ? static_cast<o_ekg_load*>(a) : nullptr;
}

// Lightmaps are made from the loaded level's light layers when the level is drawn: loaded before the level, an
// entry would be the stand-in texture and stay cached under the lightmap's id for the whole level.
bool preloadable(int index) {
  TXpreloadEntry e{};
  if (!GLpreloadEntry(index, e)) return true;  // GLpreload logs it
  // Both ends of the lightmap range belong to it. Once a level is loaded, its lightmaps may be
  // loaded like anything else.
  return pLoaded || e.id < kLev1LightmapFirst || e.id > kLev1LightmapLast;
}

o_loaddata* fA_loaddata__666init(o_loaddata* self) {
  self->display.capacity = 35;
  self->percent.capacity = 6;
  // Three blanks, because `toAscii` leaves the first place untouched below 100 and it has to look
  // empty.
  self->percent = "   ";
  return self;
}

void fB_loaddata__666exit(o_loaddata* self) {
  if (TXslObject* t = self->text) SL_die(t);
}

// Three places: hundreds (only from 100 up; below, the place keeps what it held), tens, units.
void fD_loaddata_toAscii(o_loaddata*, int value, TXslString& out) {
  // A target with room for fewer than three characters is left unchanged. With blanks in place, 7
  // becomes " 07" and 42 becomes " 42".
  if (out.capacity < 3) return;
  char* c = out.text();
  if (value >= 100) c[0] = char('0' + value / 100 % 10);
  c[1] = char('0' + value / 10 % 10);
  c[2] = char('0' + value % 10);
  out.length = std::max<uint8_t>(out.length, 3);
}

void s1_loaddata_start(o_loaddata* self) {
  // Read anew on each step. Should the list grow, the percentage can fall: 30 of 40 is 75, 30 of
  // 60 only 50. The display then stays at 75 through `highest`.
  self->total = GLpreloadCount();
  // An empty list has nothing to show: loading is done.
  if (self->total <= 0) {
    SL_stateset(self, GLcrc32("stop"));
    SL_exit();
  }
  // One entry per step, so the screen can be redrawn in between. The index advances even when the
  // entry is skipped, or a lightmap would hold up loading for good.
  if (preloadable(self->index)) GLpreload(self->index);
  ++self->index;
  self->indexCopy = self->index;
  self->totalCopy = self->total;
  if (self->index >= self->total) {
    SL_stateset(self, GLcrc32("stop"));
    SL_exit();
  }
  // `index` is below `total` here, so the divisor is positive and the result stays under 100: 39
  // of 40 gives 97. The last entry leads to "stop" instead.
  self->current = self->index * 100 / self->total;
  self->highest = std::max(self->highest, self->current);
  o_ekg_load* anim = animationOf(self);
  std::string text = "LOADING :                   ";
  // The number appears only while `beat` is set, so it blinks in time with the monitor; in
  // between, the label stands alone.
  if (anim && anim->beat) {
    SL_call(self, slot_loaddata_toAscii, self->highest, *self->percent.s());
    text += self->percent.str() + "%";
  }
  self->display = text;
  if (TXslObject* t = self->text; t && GLslcppObjectIsA(t, "screen_goal"))
    SL_strcpy(static_cast<o_screen_goal*>(t)->text.s(), self->display.s());
  if (anim) {
    // The monitor gets the current value, not the highest. Its phase is raised only from 0, so a
    // phase of 2 is never set back.
    anim->percentage = self->current;
    if (self->highest > 70 && anim->phase == 0) anim->phase = 1;
  }
}

void s_loaddata_start(o_loaddata* self) {
  // Created with what `display` holds on entry; each later step copies the new line into the
  // object's own text.
  self->text = SL_newByName<TXslString&, float, float, int>("screen_goal", *self->display.s(), 132.0f, 455.0f, 0);
}

void s_loaddata_stop(o_loaddata* self) {
  // Phase 2 makes the monitor leave its beating state in its next step. Clearing `text` afterwards
  // keeps the exit function from ending the same object twice.
  if (o_ekg_load* anim = animationOf(self)) anim->phase = 2;
  if (TXslObject* t = self->text) SL_die(t);
  self->text = nullptr;
}
void s1_loaddata_stop(o_loaddata*) {}

// ---------------------------------------------------------------- ekg_load

float animTime(const o_ekg_load* self) { return std::bit_cast<float>(self->w8); }
// The sweep time is stored as raw float bits in an integer field. An ordinary conversion would cut
// 0.25 to 0 and the sweep would never advance.
void setAnimTime(o_ekg_load* self, float t) { self->w8 = std::bit_cast<int32_t>(t); }

o_ekg_load* fA_ekg_load__666init(o_ekg_load* self) {
  self->scale = {1, 1, 1};
  self->model = int32_t(kEkgBeatModel);
  self->position = {0.0f, 5.4f, 8.0f};
  self->scale = {10.0f, 6.4f, 1.0f};
  // Channel 0 is valid, so -1 has to mark "none"; the exit function frees a channel only from 0
  // up.
  self->sound = -1;
  SL_stateset(self, GLcrc32("aktiv"));
  return self;
}

void fB_ekg_load__666exit(o_ekg_load* self) {
  if (self->sound >= 0) fB_soundfree(self->sound);
  self->sound = -1;
  self->words.clear();
}

void fB_ekg_load_initAfterLoad(o_ekg_load*) {}

// The sweep over the monitor: done (1) when it reaches `to`.
int fD_ekg_load_play_anim(o_ekg_load* self, float from, float to) {
  float t = std::max({animTime(self), from, 0.0f});
  // Time advances by the percentage plus one per second: a sweep to 0.333 takes a third of a
  // second at 0 %, and at 50 % a frame of 0.02 s adds 1.02 and finishes it at once. If the model
  // reports no pictures, time stands still.
  if (fB_spr3getpics(uint32_t(self->model)) > 0) t += (self->fraction * 100.0f + 1.0f) * SL_curdeltatime;
  if (t >= to) {
    setAnimTime(self, to);
    return 1;
  }
  setAnimTime(self, t);
  return 0;
}

void s1_ekg_load_aktiv(o_ekg_load* self) {
  self->fraction = float(self->percentage) * 0.01f;
  // The model changes only when a sweep is complete, so the picture does not switch halfway. With
  // phase 1 it becomes 0xA000FD81. The time goes back to 0 and the next sweep begins straight
  // away.
  if (SL_call(self, slot_ekg_load_play_anim, 0.0f, 0.33333334f)) {
    self->beat = 1;
    setAnimTime(self, 0.0f);
    self->model = int32_t(kEkgBeatModel + uint32_t(std::clamp(self->phase, 0, 2)));
  }
  if (self->phase == 2) {
    SL_stateset(self, GLcrc32("stop"));
    SL_exit();
  }
  // At 60 % the interval is 1.1 - 0.6 * 0.333, about 0.9 s, and the volume value has risen from
  // -1500 to -1200. Clearing `beat` hides the percentage until the next sweep is complete.
  if (self->stateTime > kEkgSlowestBeat - self->fraction * kEkgBeatQuickening) {
    self->stateTime = 0;
    fD_soundplayvol(kEkgBeatSound, self->percentage * 5 - 1500, 0);
    self->beat = 0;
  }
}

void s_ekg_load_stop(o_ekg_load* self) {
  fB_soundmaxrepeat(2);
  fD_soundalloc(self->sound, 1, 0);
  // Without a free channel the tone is left out, but the flat line still appears. The channel is
  // held until the exit function frees it.
  if (self->sound >= 0) fC_soundsample(self->sound, kEkgFlatSound);
  self->model = int32_t(kEkgFlatModel);
}
void s1_ekg_load_stop(o_ekg_load*) {}

}  // namespace
}  // namespace sl_preload

void SLregisterPreload() {
  using namespace sl_preload;
  // `fields` names the members that are references or strings; the plain numbers are not listed.
  // The slot count must stay above the highest slot used, which is 4 for `toAscii` here and 5 for
  // `play_anim` below.
  SLclass<o_loaddata, void>("loaddata", 1)
      .init<&fA_loaddata__666init>()
      .exit<&fB_loaddata__666exit>()
      .state<&s_loaddata_start, &s1_loaddata_start>("start")
      .method<&fD_loaddata_toAscii>(slot_loaddata_toAscii)
      .state<&s_loaddata_stop, &s1_loaddata_stop>("stop")
      .fields(&o_loaddata::text, &o_loaddata::animation, &o_loaddata::display, &o_loaddata::percent)
      .slots(6)
      .add();
  SLclass<o_ekg_load, o_base_nocam>("ekg_load", 1)
      .init<&fA_ekg_load__666init>()
      .exit<&fB_ekg_load__666exit>()
      .method<&fB_ekg_load_initAfterLoad>(slot_initAfterLoad)
      .method<&fD_ekg_load_play_anim>(slot_ekg_load_play_anim)
      .state<nullptr, &s1_ekg_load_aktiv>("aktiv")
      .state<&s_ekg_load_stop, &s1_ekg_load_stop>("stop")
      .fields(&o_ekg_load::words)
      .slots(8)
      .add();
  SL_addfunction<&fC_preload_data>();
  SL_addfunction<&fC_levdata>();
  SL_addfunction<&fA_addBits>();
  SL_addfunction<&fA_moreBits>();
  SL_addfunction<&fA_preload_network>();
  SL_addfunction<&fC_preloadEntityBit>();
}
