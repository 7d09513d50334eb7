// The effect entities' fixture: level, clock, options object and the recording sound table.
#include "level_fx_fixture.h"

#include <cstdio>

#include "core/xcrc32.h"
#include "game/scripts/world/sl_sound_entities.h"
#include "level/xlev1_load.h"
#include "natives/xsl_nat_lev1load.h"

namespace fxtest {

// The list is a static that outlives a single test, so SetUp empties it. The entries keep call
// order, which lets a test compare a whole sequence of sound calls at once.
std::vector<std::string>& sounds() {
  static std::vector<std::string> s;
  return s;
}
std::vector<std::string>& queued() {
  static std::vector<std::string> q;
  return q;
}
std::function<bool(uint32_t)>& playing() {
  static std::function<bool(uint32_t)> p;
  return p;
}

namespace {
std::string hex(uint32_t v) {
  // "0x", eight digits and the terminating zero take 11 of the 16 bytes, so no id is cut short.
  char b[16];
  std::snprintf(b, sizeof b, "0x%08X", v);
  return b;
}
int nextChannel = 1;

// Adds no fields to o_world; it exists so that the insertSound slot can be overridden with a
// recorder. The position is dropped there, and any mode other than 0 is noted as "2d".
struct o_fxtest_world : o_world {};
void fF_fxtest_world_insertSound(o_fxtest_world*, int sound, int volume, r_vector&, int mode) {
  queued().push_back(hex(uint32_t(sound)) + " vol " + std::to_string(volume) + (mode ? " 2d" : " 3d"));
}
void registerWorld() {
  // The class registry lasts longer than one test while SetUp runs before each, so a second
  // registration has to be skipped.
  if (GLslcppClassFind(GLcrc32("fxtest_world"))) return;
  SLclass<o_fxtest_world, o_world>("fxtest_world", kWorldPriority)
      .method<&fF_fxtest_world_insertSound>(slot_world_insertSound)
      .add();
}
}  // namespace

}  // namespace fxtest

// The order matters: the base class comes first, and registerWorld must run before SL_create looks
// the class up by the checksum of its name. Channel numbers restart at 1, so tests can expect
// "alloc 1".
void LevelFx::SetUp() {
  TriggerLevel::SetUp();
  using fxtest::sounds;
  sounds().clear();
  fxtest::playing() = nullptr;
  fxtest::nextChannel = 1;
  GLmixerHoldReset();
  TXlevelFxSound& s = GLlevelFxSound();
  s.play2d = [](uint32_t id, int vol) {
    sounds().push_back("play " + fxtest::hex(id) + " vol " + std::to_string(vol));
  };
  // An empty std::function throws when called, so it is tested first; with none set, no sample
  // counts as playing.
  s.isPlaying = [](uint32_t id, int) { return fxtest::playing() && fxtest::playing()(id); };
  s.alloc = [](int* handle) {
    *handle = fxtest::nextChannel++;
    sounds().push_back("alloc " + std::to_string(*handle));
  };
  s.volume = [](int h, int v) { sounds().push_back("vol " + std::to_string(h) + " " + std::to_string(v)); };
  s.sample = [](int h, uint32_t id) { sounds().push_back("sample " + std::to_string(h) + " " + fxtest::hex(id)); };
  s.release = [](int h) { sounds().push_back("release " + std::to_string(h)); };
  fxtest::queued().clear();
  fxtest::registerWorld();
  options_ = static_cast<o_options*>(SL_create(GLslcppClassFind(GLcrc32("options"))));
  world_ = static_cast<o_world*>(SL_create(GLslcppClassFind(GLcrc32("fxtest_world"))));
  clock_ = SL_new<o_levelTest>(static_cast<TXslObject*>(nullptr));
  world_->levelObject = clock_;
  clock_->flags |= 1;  // not stepped: the fixture moves its clock; its frame would play the queued sounds
  world_->flags |= 1;
}

void LevelFx::TearDown() {
  GLlevelFxSoundReset();
  GLmixerHoldReset();
  fxtest::playing() = nullptr;
  TriggerLevel::TearDown();
}

void LevelFx::loadLevel(tools::Lev1Builder b, std::vector<tools::Lev1Entity> entities, bool viaLoader) {
  for (tools::Lev1Entity& e : entities) b.addEntity(std::move(e));
  // served_ is a member so that the built level stays available after this call returns.
  served_ = std::make_unique<tools::Lev1TestEntries>(kLevelId, b.build());
  if (viaLoader) {
    auto* loader = SL_new<o_levelLoader>(static_cast<TXslObject*>(nullptr));
    level_ = loader;
    SL_call(loader, slot_level_load, kLevelId, int(kLevelId + kLev1EntityIdOffset));
    return;
  }
  fC_lev1load(kLevelId, kLevelId + kLev1EntityIdOffset);
  auto* level = SL_new<o_level>();
  level_ = level;
  for (int i = 0; i < fA_lev1entities(); ++i) {
    // The constructors get the level as their one argument, so the index of the entity being made
    // has to be in the level before each object is created.
    level->entity = i;
    const uint32_t key = fB_lev1entityclass(i);
    if (key == GLcrc32("testent")) {
      SL_new<o_trigtest_ent>(level_);
      continue;
    }
    const TXslClass* c = GLslcppClass(GLslcppClassFind(key));
    // Only classes made with the level as their one argument (not the level's own records like a player start).
    if (c && c->slots[1].signature == SL_signature<TXslObject*(TXslObject*)>()) SL_newByName(c->name, level_);
  }
  // Linking is a second pass because an entity may name one that comes later in the list. Entities
  // that became no object do not resolve and are passed over.
  for (int i = 0; i < fA_lev1entities(); ++i) {
    TXslObject* o = SL_resolve(fB_lev1entitygetdescr(i));
    if (o && GLslcppObjectIsA(o, "global_entity")) SL_call(o, slot_global_fixup);
  }
}

// Both clocks move before the objects run, levelTime in seconds and now_ in milliseconds:
// step(250) adds 0.25 and 250.
void LevelFx::step(unsigned ms) {
  clock_->levelTime += float(ms) * 0.001f;
  now_ += ms;
  GLslcppStepObjects(now_, 1, 6);
}

void LevelFx::trigger(TXslObject* o, int mode, TXslObject* by) { SL_call(o, slot_baseentity_trigger, by, mode); }

std::vector<TXslObject*> LevelFx::objectsOf(const char* className) {
  std::vector<TXslObject*> found;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) found.push_back(o);
  return found;
}
