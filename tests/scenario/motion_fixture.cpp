// Motion scenarios: levels and the body model built in code, test classes that log their calls, a manual clock.
#include "motion_fixture.h"

#include <cstdio>
#include <map>

#include "core/xcrc32.h"
#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "game/physics/moves.h"
#include "game/physics/physics.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_load.h"
#include "level/xobjlist.h"
#include "model/xspr3_format.h"
#include "natives/xsl_nat_hooks.h"
#include "natives/xsl_nat_lev1load.h"
#include "tools/lib/model/spr3_builder.h"

namespace motiontest {

// Supplies the world the motion tests run in: script classes whose touch, carry and damage methods
// append to one log and then run an optional hook, and a fixture that starts the engine parts,
// builds two models, loads a level and creates named objects in it. The log, hook, names, animate
// counts and carry answer are function-local statics, so they outlive a test and SetUp has to
// reset them. Looking up a mover and testing for free space both read the loaded level, so a test
// calls load first.
std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}
std::function<void(TXslObject*, const std::string&, TXslObject*)>& onCall() {
  static std::function<void(TXslObject*, const std::string&, TXslObject*)> f;
  return f;
}
std::map<uint32_t, std::string>& names() {
  static std::map<uint32_t, std::string> n;
  return n;
}
// Keyed by handle, so the map holds no pointer to an object that a test may kill.
void name(const TXslObject* o, const std::string& n) { names()[SL_handle(o)] = n; }
std::string nameOf(const TXslObject* o) {
  if (!o) return "null";
  const auto it = names().find(SL_handle(o));
  return it == names().end() ? "?" : it->second;
}
std::map<std::string, int>& animates() {
  static std::map<std::string, int> a;
  return a;
}
std::optional<int>& carryAnswer() {
  static std::optional<int> a;
  return a;
}

namespace {

// The line is written before the hook runs, so calls nested inside the hook appear after the one
// that caused them. A null other leaves the brackets empty, as in "s.touchedLevel()", while an
// object without a name shows as "?".
void logged(TXslObject* self, const std::string& method, TXslObject* other) {
  calls().push_back(nameOf(self) + "." + method + "(" + (other ? nameOf(other) : "") + ")");
  if (onCall()) onCall()(self, method, other);
}

void fC_mbody_touchedObject(o_mbody* s, TXslObject* o) { logged(s, "touchedObject", o); }
void fC_mbody_touchedEntity(o_mbody* s, TXslObject* o) { logged(s, "touchedEntity", o); }
void fC_mbody_touchedShot(o_mbody* s, TXslObject* o) { logged(s, "touchedShot", o); }
// Runs for every animated frame, so it only counts; the hook still sees each call.
void fD_mbody_animate(o_mbody* s, float, float) {
  ++animates()[nameOf(s)];
  if (onCall()) onCall()(s, "animate", nullptr);
}
// The attacker is logged as present or null, not by name. %g drops trailing zeros: 30.0 prints as
// 30 and 30.5 as 30.5.
void fE_mbody_inflictDamage(o_mbody* s, TXslObject* attacker, float damage, int kind) {
  char text[96];
  std::snprintf(text, sizeof text, ".inflictDamage(%s, %g, %d)", attacker ? "attacker" : "null", double(damage), kind);
  calls().push_back(nameOf(s) + text);
  if (onCall()) onCall()(s, "inflictDamage", nullptr);
}
void fC_mshot_touchedObject(o_mshot* s, TXslObject* o) { logged(s, "touchedObject", o); }
void fC_mshot_touchedEntity(o_mshot* s, TXslObject* o) { logged(s, "touchedEntity", o); }
void fB_mshot_touchedLevel(o_mshot* s) { logged(s, "touchedLevel", nullptr); }
void fC_mmover_touchedObject(o_mmover* s, TXslObject* o) { logged(s, "touchedObject", o); }
void fC_mmover_touchedShot(o_mmover* s, TXslObject* o) { logged(s, "touchedShot", o); }
// The answer is read after the hook has run, so a hook can still change it for this very call. The
// vector is left as the caller passed it.
int fE_mmover_getBaseMove(o_mmover* s, TXslObject* o, int, r_vector&) {
  logged(s, "getBaseMove", o);
  return carryAnswer() ? *carryAnswer() : 1;
}
int fC_mmover_getBaseshotMove(o_mmover* s, TXslObject* o) {
  logged(s, "getBaseshotMove", o);
  return 1;
}

void registerMotionClasses() {
  SLclass<o_mbody, o_base>("mbody", 2)
      .method<&fC_mbody_touchedObject>(slot_base_touchedObject)
      .method<&fC_mbody_touchedEntity>(slot_base_touchedEntity)
      .method<&fC_mbody_touchedShot>(slot_base_touchedShot)
      .method<&fD_mbody_animate>(slot_base_animate)
      .method<&fE_mbody_inflictDamage>(slot_base_inflictDamage)
      .slots(23)
      .add();
  SLclass<o_mshot, o_baseshot>("mshot", 2)
      .method<&fC_mshot_touchedObject>(slot_baseshot_touchedObject)
      .method<&fC_mshot_touchedEntity>(slot_baseshot_touchedEntity)
      .method<&fB_mshot_touchedLevel>(slot_baseshot_touchedLevel)
      .slots(13)
      .add();
  SLclass<o_mmover, o_baseentity>("mmover", 2)
      .method<&fC_mmover_touchedObject>(slot_baseentity_touchedObject)
      .method<&fC_mmover_touchedShot>(slot_baseentity_touchedShot)
      .method<&fE_mmover_getBaseMove>(slot_baseentity_getBaseMove)
      .method<&fC_mmover_getBaseshotMove>(slot_baseentity_getBaseshotMove)
      .slots(24)
      .add();
}

void quietLog(const char*, ...) {}

}  // namespace
}  // namespace motiontest

using namespace motiontest;

void MotionWorld::SetUp() {
  // A local static is initialised once per process, so later tests skip the registration. The
  // registrar is added before GLslcppInit.
  static const bool registered = [] {
    GLgameAddRootClasses();
    GLslcppAddClassRegistrar(&registerMotionClasses);
    GLslcppInit();
    return true;
  }();
  (void)registered;
  previousLog_ = D_safelog;
  D_safelog = quietLog;
  // Starts from empty hooks, so replacements made by an earlier test cannot be called here.
  GLslHooks() = GLslHooksEmpty();
  GLmemInit(32 * 1024 * 1024);
  GLspr3Init();
  GLlev1Init();
  models_.emplace();
  tools::Spr3Builder model;
  // y grows downwards: the head is at -1.8 and the model's origin lies between the feet at 0.
  model.box(kBodyMin, kBodyMax);
  // One check sphere of radius 0.5 at the middle of the body: what traces hit.
  model.frame({0,
               {tools::Spr3Record::marker(0, kSpr3MarkCheck, 1,
                                          {tools::spr3Translate(1, -0.9f), tools::spr3Scale(0, 0.5f),
                                           tools::spr3Scale(1, 0.5f), tools::spr3Scale(2, 0.5f)})}});
  models_->spr3(kBodyModel, model.build());
  tools::Spr3Builder cube;
  cube.box({-0.5f, -1, -0.5f}, {0.5f, 0, 0.5f});
  cube.frame({0, {}});
  models_->spr3(kCubeModel, cube.build());
  calls().clear();
  onCall() = nullptr;
  names().clear();
  carryAnswer().reset();
  animates().clear();
}

// Undoes SetUp from the top down: objects go while the level and models still exist, and memory is
// closed after everything that was built on it. The log function comes back last, which keeps the
// teardown quiet.
void MotionWorld::TearDown() {
  // Cleared first, because destroying objects could otherwise call a lambda that refers to locals
  // of the finished test.
  onCall() = nullptr;
  GLslcppDestroyAllObjects();
  SL_collect();
  GLslLevelExit();
  level_.reset();
  models_.reset();
  GLbitExit();
  GLmemExit();
  GLslHooksReset();
  D_safelog = previousLog_;
}

void MotionWorld::load(const tools::Lev1Builder& level) {
  // A new id per load: the cache keeps the entries of an earlier level under its id.
  static uint32_t next = 0;
  // The first load gets 0x7000, the second 0x8000 and the 64th 0x46000, still far below the model
  // ids; the 65th starts again at 0x7000.
  const uint32_t id = kLevelId + 0x1000 * (next++ % 64);
  // Frees the old entries before the new ones are made; the assignment alone would build the new
  // set first.
  level_.reset();
  level_ = std::make_unique<tools::Lev1TestEntries>(id, level.build());
  fC_lev1load(id, id + kLev1EntityIdOffset);
  // A failed ASSERT leaves only this function, and the calling test carries on.
  ASSERT_NE(pLoaded, nullptr);
}

o_mbody* MotionWorld::body(const CXvec3& feet, const std::string& n, uint32_t flags, uint32_t model) {
  auto* b = SL_new<o_mbody>(int(model), r_vector{feet.x, feet.y, feet.z}, 0);
  // Added to the flags the object already has after construction, never replacing them.
  b->flags |= flags;
  name(b, n);
  return b;
}

o_mshot* MotionWorld::shot(const CXvec3& at, const CXvec3& velocity, const std::string& n, uint32_t flags) {
  auto* s = SL_new<o_mshot>(0, r_vector{at.x, at.y, at.z});
  s->flags |= flags;
  GLshotVelocity(s) = velocity;
  name(s, n);
  return s;
}

o_mmover* MotionWorld::mover(const std::string& targetName, const std::string& n) {
  const int index = GLlev1EntityFindProp(pLoaded->entities, GLcrc32("targetname"), targetName.c_str(), -1);
  // EXPECT, since ASSERT returns without a value and so does not compile in a function that
  // returns a pointer.
  EXPECT_GE(index, 0) << targetName;
  auto* m = SL_new<o_mmover>(index);
  name(m, n);
  return m;
}

void MotionWorld::frame(uint32_t ms) {
  // The clock moves first, so the pass sees these ms as elapsed.
  clock_.advance(ms);
  calcMoves(0);
}

void MotionWorld::frames(int n) {
  for (int i = 0; i < n; ++i) frame();
}

bool MotionWorld::clear(const o_base* b) {
  const CXvec3 c = centre(b);
  // The body box of 0.8 x 1.8 x 0.8 gives radii 0.4, 0.9, 0.4, which shrink to 0.392, 0.882,
  // 0.392.
  const CXvec3 r = (b->entry.max - b->entry.min) * 0.5f;
  // Slightly shrunk: a body resting on a floor touches it.
  return GLlev1CDellipseInLevel(*pLoaded, c, r * 0.98f, 0) == -2;
}

CXvec3 MotionWorld::centre(const o_base* b) { return (b->entry.min + b->entry.max) * 0.5f; }
