// Fuzz target: a level entry and its entity entry that pass the engine's checks, loaded by the game's level
// object: every entity through both entity tables, the navigation graph and the fixup pass, then the level
// object's exit. The classes and script functions the tables name that no issue has registered yet stand here as
// recording classes whose inits read the entity's properties through the level (strings into short fields,
// numbers, vectors). Input: u32 level length, the level, the entity entry. Nothing may be read or written outside
// the entries, the tables and the records.
#include <bit>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/xcrc32.h"
#include "core/xmem.h"
#include "data/xbit.h"
#include "game/scripts/world/sl_initexit.h"
#include "game/scripts/world/sl_level.h"
#include "lev1_fuzz_support.h"
#include "level/xlev1_format.h"
#include "level/xlev1_load.h"
#include "level/xnav.h"
#include "platform/text_format.h"
#include "script/xsl_kit.h"
#include "tools/lib/level/lev1_testgen.h"

// The global entity when no issue has registered it: 45 words, `fixup` at slot 24.
struct o_fuzzGlobalEntity : o_baseentity {
  int32_t rest[12];
};
template <int N>
struct o_fuzzEntityProbe : o_fuzzGlobalEntity {};
template <int N>
struct o_fuzzPlainProbe : o_loadsaveobject {};

namespace {

constexpr uint32_t kLevel = 0x7100;

uint64_t gDigest = 0;
void record(uint64_t v) { gDigest = (gDigest ^ v) * 1099511628211ull; }

// What a level entity's init reads: its place, a name into a short field, a number.
void readProperties(TXslObject* level) {
  if (!level || !GLslcppObjectIsA(level, "level")) return;
  r_vector v{0, 0, 0};
  SL_call(level, slot_level_getVector, GLcrc32("origin"), v);
  SLstr<6> name;
  SL_call(level, slot_level_getString, GLcrc32("name"), *name.s());
  if (name.length > 6) __builtin_trap();
  int n = 0;
  SL_call(level, slot_level_getFixed, GLcrc32("spawnflags"), n);
  record(uint64_t(n) + name.length);
}

o_fuzzGlobalEntity* fC_fuzzGlobalEntity__666init(o_fuzzGlobalEntity* self, TXslObject* level) {
  readProperties(level);
  self->index =
      level && GLslcppObjectIsA(level, "levelLoader") ? static_cast<o_levelLoader*>(level)->currentEntity : -1;
  SL_call(self, slot_initAfterLoad);  // the entity's record, built for its slot
  return self;
}
void fB_fuzzGlobalEntity_fixup(o_fuzzGlobalEntity* self) { record(uint64_t(self->index)); }

template <int N>
o_fuzzEntityProbe<N>* entityProbeInit(o_fuzzEntityProbe<N>* self, TXslObject* level) {
  fC_fuzzGlobalEntity__666init(self, level);
  return self;
}
template <int N>
o_fuzzPlainProbe<N>* plainProbeInit(o_fuzzPlainProbe<N>* self, TXslObject* level) {
  readProperties(level);
  return self;
}
template <int N>
o_fuzzPlainProbe<N>* turretInit(o_fuzzPlainProbe<N>* self, r_vector& origin, int model) {
  record(uint64_t(model) + uint64_t(origin.x != origin.x));
  return self;
}
template <int N>
o_fuzzPlainProbe<N>* creatureInit(o_fuzzPlainProbe<N>* self, int model, r_vector&, r_vector& angles) {
  record(uint64_t(model) + std::bit_cast<uint32_t>(angles.y));
  return self;
}
o_fuzzPlainProbe<99>* weldInit(o_fuzzPlainProbe<99>* self, r_vector&, TXslString* name, int a, int b, int c, int d) {
  if (name && name->length > name->capacity) __builtin_trap();
  record(uint64_t(a + b + c + d));
  return self;
}

TXslObject* createEnemyProbe(r_vector& origin, float, uint32_t definition) {
  record(definition + uint64_t(origin.y != origin.y));
  return nullptr;
}
void modifyEnemyProbe(TXslObject*, TXslObject* level) { readProperties(level); }
void readTurretProbe(TXslObject*, TXslObject* level) { readProperties(level); }

bool registered(const char* name) { return GLslcppClass(GLslcppClassFind(GLcrc32(name))) != nullptr; }

// Classes made with the level as their only argument, by both tables.
constexpr const char* kLevelClasses[] = {"trigger_and",
                                         "trigger_or",
                                         "trigger_sequence",
                                         "trigger_random",
                                         "trigger_count",
                                         "trigger_delay",
                                         "func_info",
                                         "func_teleport",
                                         "func_leiter",
                                         "func_plat_pos",
                                         "func_plat",
                                         "func_button",
                                         "func_button_rotation",
                                         "func_door",
                                         "func_door_rotation",
                                         "func_SolidPosition",
                                         "func_dummy",
                                         "func_shaker",
                                         "func_particle",
                                         "func_rotation",
                                         "func_effect",
                                         "func_specfx",
                                         "ffield",
                                         "func_fog",
                                         "high_water",
                                         "func_cue_sounds",
                                         "func_ambient",
                                         "func_material",
                                         "func_screen_shaker",
                                         "func_goal",
                                         "func_countdown",
                                         "func_cut_play",
                                         "func_exit",
                                         "func_dialog",
                                         "func_falle",
                                         "func_beam",
                                         "func_fliegen",
                                         "func_goodiegen",
                                         "func_enemygen",
                                         "func_geisel_zaehl",
                                         "machtkube",
                                         "func_exit_drohne",
                                         "func_beam_pos_drohne",
                                         "lens_refl"};
constexpr int kLevelClassCount = int(sizeof kLevelClasses / sizeof kLevelClasses[0]);

template <int N>
void registerLevelClass(bool entityProbes) {
  if constexpr (N < kLevelClassCount) {
    const char* name = kLevelClasses[N];
    if (!registered(name)) {
      if (entityProbes)
        SLclass<o_fuzzEntityProbe<N>, o_fuzzGlobalEntity>(name, 1).template init<&entityProbeInit<N>>().add();
      else
        SLclass<o_fuzzPlainProbe<N>>(name, 1).template init<&plainProbeInit<N>>().add();
    }
    registerLevelClass<N + 1>(entityProbes);
  }
}

void registerProbes() {
  const bool ownGlobalEntity = !registered("global_entity");
  if (ownGlobalEntity)
    SLclass<o_fuzzGlobalEntity, o_baseentity>("global_entity", 1)
        .init<&fC_fuzzGlobalEntity__666init>()
        .method<&fB_fuzzGlobalEntity_fixup>(slot_global_entity_fixup)
        .slots(25)
        .add();
  registerLevelClass<0>(ownGlobalEntity);
  if (!registered("light_sl")) SLclass<o_fuzzPlainProbe<100>>("light_sl", 1).init<&plainProbeInit<100>>().add();
  if (!registered("e_turret1")) SLclass<o_fuzzPlainProbe<101>>("e_turret1", 1).init<&turretInit<101>>().add();
  if (!registered("e_turret2")) SLclass<o_fuzzPlainProbe<102>>("e_turret2", 1).init<&turretInit<102>>().add();
  if (!registered("e_turret3")) SLclass<o_fuzzPlainProbe<103>>("e_turret3", 1).init<&turretInit<103>>().add();
  if (!registered("kxx_qualle")) SLclass<o_fuzzPlainProbe<104>>("kxx_qualle", 1).init<&creatureInit<104>>().add();
  if (!registered("kxx_schabe")) SLclass<o_fuzzPlainProbe<105>>("kxx_schabe", 1).init<&creatureInit<105>>().add();
  if (!registered("kxx_hase")) SLclass<o_fuzzPlainProbe<106>>("kxx_hase", 1).init<&creatureInit<106>>().add();
  if (!registered("kxx_fisch")) SLclass<o_fuzzPlainProbe<107>>("kxx_fisch", 1).init<&creatureInit<107>>().add();
  if (!registered("kxx_moewe")) SLclass<o_fuzzPlainProbe<108>>("kxx_moewe", 1).init<&creatureInit<108>>().add();
  if (!registered("partikel_schweiss")) SLclass<o_fuzzPlainProbe<99>>("partikel_schweiss", 1).init<&weldInit>().add();
  if (!SL_getfunction<TXslObject*(r_vector&, float, uint32_t)>(std::string_view("createEnemy")))
    SL_setfunction(std::string_view("createEnemy"), &createEnemyProbe);
  if (!SL_getfunction<void(TXslObject*, TXslObject*)>(std::string_view("modifyEnemy")))
    SL_setfunction(std::string_view("modifyEnemy"), &modifyEnemyProbe);
  if (!SL_getfunction<void(TXslObject*, TXslObject*)>(std::string_view("readBaseTurretValueFromLoader")))
    SL_setfunction(std::string_view("readBaseTurretValueFromLoader"), &readTurretProbe);
}

// After the checks accepted the level, a fatal end is a hole, but for a script class's own refusal of a value it
// reads (the error text the scripts compose, such as an effect name that is no kind): that is the clear error
// the game ends with on such a level.
struct ScriptRefusal {};
void onFatalAfterChecks(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::string text = platform::formatTextV(fmt, args);
  va_end(args);
  const char* composed = SL_errtextget();
  if (composed && *composed && text == composed) throw ScriptRefusal{};
  __builtin_trap();
}

struct World {
  World() {
    D_safelog = lev1fuzz::quiet;
    GLmemInit(32 * 1024 * 1024);
    GLbitNoError = true;
    GLlev1Init();
    GLgameAddHostClasses();
    GLslcppAddClassRegistrar(&registerProbes);
    GLslcppInit();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  lev1fuzz::Input input;
  if (!input.split(data, size) || !input.validate()) return 0;
  tools::Lev1Output out;
  out.level.assign(input.level.begin(), input.level.end());
  out.entities = input.entities;
  GLmemFree(kLevel, 0);
  GLmemFree(kLevel + kLev1EntityIdOffset, 0);
  {
    tools::Lev1TestEntries served(kLevel, out);
    // A fatal error from here on is a hole: the checks accepted the level (the fatal hook traps).
    D_crash = onFatalAfterChecks;
    TXslObject* level = SL_new<o_levelTest>(static_cast<TXslObject*>(nullptr));
    try {
      SL_call(level, slot_level_load, kLevel, int(kLevel + kLev1EntityIdOffset));
      if (GLnavPointCount() < 0) __builtin_trap();
    } catch (const ScriptRefusal&) {
      // A class refused one of its values, as the game would end.
    }
    SL_die(level);  // its exit unloads the level
    while (TXslObject* o = GLslcppEnumObject(0)) SL_die(o);
    SL_collect();
  }
  GLmemFree(kLevel, 0);
  GLmemFree(kLevel + kLev1EntityIdOffset, 0);
  lev1fuzz::validated = false;
  return 0;
}
