// Test fixture for the trigger classes: a built one-room level whose entities become objects (the trigger classes by
// name, "testent" a recording global entity, "plain" a bare baseentity), recording test classes, the "trig" log,
// the ambient sound calls and a throwing fatal-error hook.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/scripts/world/sl_basetrigger.h"
#include "game/scripts/world/sl_global_entity.h"
#include "support/crash_hook.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"

// A named basetrigger with a list of its own; its doTrigger records and runs the test's action.
struct o_trigtest_obj : o_basetrigger {
  TXtrigList list;
};
// A global entity whose doTrigger records, runs the test's action and passes on to global_entity.
struct o_trigtest_ent : o_global_entity {};
// An activator: records refusals and harm, names itself "user".
struct o_trigtest_user : o_base {};

namespace trigtest {

// Everything logged on "trig" since the last take.
std::string takeTrig();
// doTrigger calls of test objects and entities ("name:mode"), refusals told to users, harm done to users.
std::vector<std::string>& done();
std::vector<int>& refusals();
std::vector<std::string>& harm();
// Ambient sound calls, e.g. "add 0x20000005 loop 5 150", "sample 3 0x20000006 now", "pos 3", "remove 3".
std::vector<std::string>& ambient();
// Runs inside every test object's or entity's doTrigger, after recording.
std::function<void(TXslObject* self, TXslObject* by, int mode)>& action();

o_trigtest_obj* makeObject(const char* name);
o_trigtest_user* makeUser(uint32_t keys = 0);

}  // namespace trigtest

class TriggerLevel : public ::testing::Test {
 public:
  static constexpr uint32_t kLevelId = 0x00007100;

 protected:
  void SetUp() override;
  void TearDown() override;

  // Serves a one-room level with these entities and makes their objects in file order; with `fixup` every
  // global entity then links its names. An entity property "name" names it.
  void load(std::vector<tools::Lev1Entity> entities, bool fixup = true);
  // The object of the entity named so (null when it has none).
  TXslObject* object(const char* name);
  o_global_entity* entity(const char* name);
  // The fatal message of f, "" when it returns.
  static std::string fatalOf(const std::function<void()>& f);

  testsupport::ThrowingCrashHook crash_;
  std::unique_ptr<tools::Lev1TestEntries> served_;
  TXslObject* level_ = nullptr;
};

// An entity of the class with these properties.
tools::Lev1Entity trigEntity(const char* className, std::vector<std::pair<std::string, std::string>> props);
