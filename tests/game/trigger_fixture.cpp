// The trigger test fixture: recording test classes, a built level whose entities become objects, recorders.
#include "trigger_fixture.h"

#include <cstdio>

#include "core/xcrc32.h"
#include "core/xmem.h"
#include "data/xbit.h"
#include "game/scripts/world/sl_initexit.h"
#include "game/scripts/world/sl_trigger_core.h"
#include "level/xlev1_load.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_nat_hooks.h"
#include "natives/xsl_nat_lev1load.h"
#include "tools/lib/level/lev1_fixtures.h"

namespace trigtest {

namespace {

std::string& trigText() {
  static std::string text;
  return text;
}

std::string hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08X", v);
  return b;
}

void record(TXslObject* self, TXslObject* by, int mode) {
  // The entry is written before the action runs, so when an action triggers further objects their
  // entries follow this one. The action may also destroy self, so nothing here touches it
  // afterwards.
  done().push_back(GLtrigName(self) + ":" + std::to_string(mode) + (by ? " by " + GLtrigName(by) : ""));
  if (action()) action()(self, by, mode);
}

void fD_trigtest_obj_doTrigger(o_trigtest_obj* self, TXslObject* by, int mode) { record(self, by, mode); }
void fD_trigtest_ent_doTrigger(o_trigtest_ent* self, TXslObject* by, int mode) {
  // The handle is taken first because the action inside record may destroy self. SL_resolve then
  // gives null, and global_entity's doTrigger is not run on a dead object.
  const uint32_t handle = SL_handle(self);
  record(self, by, mode);
  if (SL_resolve(handle)) fD_global_entity_doTrigger(self, by, mode);
}
void fC_trigtest_user_canNotUseEntity(o_trigtest_user*, int why) { refusals().push_back(why); }
void fE_trigtest_user_inflictDamage(o_trigtest_user*, TXslObject* by, float damage, int kind) {
  char text[64];
  std::snprintf(text, sizeof text, "%s %g %d", by ? "someone" : "null", double(damage), kind);
  harm().push_back(text);
}
void fC_trigtest_user_getname(o_trigtest_user*, TXslString& out) { SL_textback(out, "user"); }

void registerTestClasses() {
  // The three classes are added together, so finding one means all are there and a second run must
  // add nothing.
  if (GLslcppClassFind(GLcrc32("trigtest_obj"))) return;
  SLclass<o_trigtest_obj, o_basetrigger>("trigtest_obj", 2)
      .method<&fD_trigtest_obj_doTrigger>(slot_basetrigger_doTrigger)
      .fields(&o_trigtest_obj::list)
      .slots(kBasetriggerSlots)
      .add();
  SLclass<o_trigtest_ent, o_global_entity>("trigtest_ent", 2)
      .method<&fD_trigtest_ent_doTrigger>(slot_baseentity_doTrigger)
      .slots(kGlobalEntitySlots)
      .add();
  SLclass<o_trigtest_user, o_base>("trigtest_user", 2)
      .method<&fC_trigtest_user_canNotUseEntity>(slot_base_canNotUseEntity)
      .method<&fE_trigtest_user_inflictDamage>(slot_base_inflictDamage)
      .method<&fC_trigtest_user_getname>(slot_base_getname)
      .slots(23)
      .add();
}

}  // namespace

std::string takeTrig() {
  std::string t;
  t.swap(trigText());
  return t;
}
std::vector<std::string>& done() {
  static std::vector<std::string> d;
  return d;
}
std::vector<int>& refusals() {
  static std::vector<int> r;
  return r;
}
std::vector<std::string>& harm() {
  static std::vector<std::string> h;
  return h;
}
std::vector<std::string>& ambient() {
  static std::vector<std::string> a;
  return a;
}
std::function<void(TXslObject*, TXslObject*, int)>& action() {
  static std::function<void(TXslObject*, TXslObject*, int)> a;
  return a;
}

o_trigtest_obj* makeObject(const char* name) {
  auto* o = SL_new<o_trigtest_obj>(0, r_vector{0, 0, 0}, 0);
  o->nameId = int32_t(GLslIdGetCRC32(GLslIdAdd(name)));
  return o;
}

o_trigtest_user* makeUser(uint32_t keys) {
  auto* u = SL_new<o_trigtest_user>(0, r_vector{0, 0, 0}, 0);
  u->keys = keys;
  return u;
}

void install() {
  GLgameAddHostClasses();
  // The static lets the registrar go in once per process, while the rest of install runs for each
  // test.
  static const bool added = (GLslcppAddClassRegistrar(&registerTestClasses), true);
  (void)added;
  GLslcppInit();
  // Starts from empty hooks, so nothing set for a former test stays in force and only the hooks
  // assigned below do anything.
  GLslHooks() = GLslHooksEmpty();
  GLslHooks().writeLog = [](uint32_t channel, const char* text) {
    if (channel == GLcrc32("trig")) trigText() += text;
  };
  // Each added sound gets the handle 3, which is why later calls are recorded as "sample 3", "pos
  // 3" and "remove 3".
  GLslHooks().ambientAdd = [](uint32_t id, const CXvec3&, bool loop, float a, float b, int vol) {
    char t[96];
    std::snprintf(t, sizeof t, "add %s%s %g %g %d", hex(id).c_str(), loop ? " loop" : "", double(a), double(b), vol);
    ambient().push_back(t);
    return 3;
  };
  GLslHooks().ambientSample = [](int handle, uint32_t id, bool now) {
    ambient().push_back("sample " + std::to_string(handle) + " " + hex(id) + (now ? " now" : " after"));
  };
  GLslHooks().ambientPos = [](int handle, const CXvec3&, const CXvec3&) {
    ambient().push_back("pos " + std::to_string(handle));
  };
  GLslHooks().ambientRemove = [](int handle) { ambient().push_back("remove " + std::to_string(handle)); };
  trigText().clear();
  done().clear();
  refusals().clear();
  harm().clear();
  ambient().clear();
  action() = nullptr;
}

}  // namespace trigtest

namespace {

constexpr uint32_t kTriggerLevel = TriggerLevel::kLevelId;
constexpr const char* kMadeByName[] = {"global_entity", "trigger_and",    "trigger_or",      "trigger_delay",
                                       "trigger_count", "trigger_random", "trigger_sequence"};

}  // namespace

tools::Lev1Entity trigEntity(const char* className, std::vector<std::pair<std::string, std::string>> props) {
  return {.className = className, .props = std::move(props)};
}

void TriggerLevel::SetUp() {
  GLmemInit(8 * 1024 * 1024);
  GLlev1Init();
  trigtest::install();
}

void TriggerLevel::TearDown() {
  // Actions capture locals of the test body by reference, and those are gone by now. Dropping the
  // action first keeps a doTrigger during the destruction below from calling it.
  trigtest::action() = nullptr;
  // From here the order undoes load and SetUp: the objects, the level, its served data, and then
  // the memory that was set up first of all.
  GLslcppDestroyAllObjects();
  SL_collect();
  GLslLevelExit();
  served_.reset();
  GLbitExit();
  GLmemExit();
  GLslHooksReset();
}

void TriggerLevel::load(std::vector<tools::Lev1Entity> entities, bool fixup) {
  tools::Lev1Builder b = tools::lev1OneRoom();
  for (tools::Lev1Entity& e : entities) b.addEntity(std::move(e));
  served_ = std::make_unique<tools::Lev1TestEntries>(kTriggerLevel, b.build());
  fC_lev1load(kTriggerLevel, kTriggerLevel + kLev1EntityIdOffset);
  auto* level = SL_new<o_level>();
  level_ = level;
  for (int i = 0; i < fA_lev1entities(); ++i) {
    // An object made with level_ learns from this field which entity it stands for, so it must be
    // set before the object is made. A plain entity gets the index itself instead. A class that
    // matches no branch gets no object.
    level->entity = i;
    const uint32_t key = fB_lev1entityclass(i);
    if (key == GLcrc32("testent"))
      SL_new<o_trigtest_ent>(level_);
    else if (key == GLcrc32("plain"))
      SL_new<o_baseentity>(i);
    else
      for (const char* cls : kMadeByName)
        if (key == GLcrc32(cls)) SL_newByName(cls, level_);
  }
  if (!fixup) return;
  // The linking waits until every object exists, since an entity may name one further down the
  // file, as gate names lamp in the lock test.
  for (int i = 0; i < fA_lev1entities(); ++i) {
    TXslObject* o = SL_resolve(fB_lev1entitygetdescr(i));
    if (o && GLslcppObjectIsA(o, "global_entity")) SL_call(o, slot_global_fixup);
  }
}

TXslObject* TriggerLevel::object(const char* name) {
  // An entity without a name property gives null here and is passed over. If two entities share a
  // name, the first in file order wins. Objects from makeObject belong to no entity and are not
  // searched.
  for (int i = 0; i < fA_lev1entities(); ++i)
    if (const char* n = GLslEntityProperty(i, GLcrc32("name")); n && std::string(n) == name)
      return SL_resolve(fB_lev1entitygetdescr(i));
  return nullptr;
}

o_global_entity* TriggerLevel::entity(const char* name) {
  TXslObject* o = object(name);
  return o && GLslcppObjectIsA(o, "global_entity") ? static_cast<o_global_entity*>(o) : nullptr;
}

std::string TriggerLevel::fatalOf(const std::function<void()>& f) {
  // This works because crash_ in the fixture turns a fatal error into a thrown CrashError.
  // Exceptions of another type go on to the test.
  try {
    f();
  } catch (const testsupport::CrashError& e) {
    return e.what();
  }
  return "";
}
