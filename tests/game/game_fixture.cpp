// The game test fixture: test classes below the root classes, recording hooks, a clean world per test.
#include "game_fixture.h"

#include <functional>

#include "natives/xsl_nat_netevent.h"

namespace gametest {

// A function-local static is built on first use, so the log hook and the tests share one list
// whatever order the test files are initialised in.
std::vector<std::string>& log() {
  static std::vector<std::string> lines;
  return lines;
}

std::string takeTrig() {
  std::string all;
  for (const std::string& l : log()) all += l;
  log().clear();
  return all;
}

int& shotDamage() {
  static int d = 0;
  return d;
}
std::vector<int>& refusals() {
  static std::vector<int> r;
  return r;
}
std::vector<std::string>& doTriggers() {
  static std::vector<std::string> d;
  return d;
}
bool& reenter() {
  static bool r = false;
  return r;
}
std::function<int(o_testevent*, int, int)>& eventBody() {
  static std::function<int(o_testevent*, int, int)> body;
  return body;
}

namespace {

int fC_testshot_calcEntityDamage(o_testshot*, TXslObject*) { return shotDamage(); }
void fC_testbase_canNotUseEntity(o_testbase*, int why) { refusals().push_back(why); }
// The call is recorded as "index:mode" before the entity is triggered again, so an outer call
// stands in the list ahead of one it causes.
void fD_testentity_doTrigger(o_testentity* self, TXslObject*, int mode) {
  doTriggers().push_back(std::to_string(self->index) + ":" + std::to_string(mode));
  if (reenter()) SL_call(self, slot_baseentity_trigger, static_cast<TXslObject*>(nullptr), 9);
}
// With no handler set the event answers 0; calling an empty std::function would throw instead.
int fD_testevent_event(o_testevent* self, int from, int type) {
  return eventBody() ? eventBody()(self, from, type) : 0;
}

void registerTestClasses() {
  SLclass<o_testshot, o_baseshot>("testshot", 2)
      .method<&fC_testshot_calcEntityDamage>(slot_baseshot_calcEntityDamage)
      .slots(13)
      .add();
  SLclass<o_testbase, o_base>("testbase", 2)
      .method<&fC_testbase_canNotUseEntity>(slot_base_canNotUseEntity)
      .slots(23)
      .add();
  SLclass<o_testentity, o_baseentity>("testentity", 2)
      .method<&fD_testentity_doTrigger>(slot_baseentity_doTrigger)
      .slots(24)
      .add();
  SLclass<o_testevent, o_netevent>("testevent", 2).method<&fD_testevent_event>(slot_netevent_event).slots(11).add();
}

}  // namespace

// The static's initialiser runs these steps once per process, however many tests call in. The root
// classes go first because the test classes name them as parents.
void ensureClasses() {
  static const bool done = [] {
    GLgameAddRootClasses();
    GLslcppAddClassRegistrar(&registerTestClasses);
    GLslcppInit();
    return true;
  }();
  (void)done;
}

// The given flags are added to those the new object already has, while health is overwritten.
o_testentity* makeEntity(int index, uint32_t flags, int health) {
  auto* e = SL_new<o_testentity>(index);
  e->flags |= flags;
  e->health = health;
  return e;
}

}  // namespace gametest

// The recorded lists and settings are statics that outlive a test, so they are put back here.
// Assigning the empty hook table replaces all of it, so writeLog has to be installed afterwards.
void GameWorld::SetUp() {
  gametest::ensureClasses();
  GLslHooks() = GLslHooksEmpty();
  GLslHooks().writeLog = [](uint32_t, const char* text) { gametest::log().push_back(text); };
  gametest::log().clear();
  gametest::refusals().clear();
  gametest::doTriggers().clear();
  gametest::reenter() = false;
  gametest::shotDamage() = 0;
  gametest::eventBody() = nullptr;
}

// Objects are destroyed while the hooks are still installed, so log lines written on the way out
// still find the recorder; the hooks are reset last.
void GameWorld::TearDown() {
  GLslcppDestroyAllObjects();
  SL_collect();
  GLslNetEventClear();
  GLslHooksReset();
}
