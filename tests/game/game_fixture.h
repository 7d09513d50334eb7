// Test fixture for the game's script classes: the root classes and the test classes below them registered, a
// throwing fatal-error hook, the "trig" log and other log lines recorded, a clean world per test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scripts/root/sl_root.h"
#include "natives/xsl_nat_hooks.h"
#include "support/crash_hook.h"

// A shot whose damage the test chooses.
struct o_testshot : o_baseshot {};
// An entity that logs its doTrigger calls and, when asked, triggers itself again from inside.
struct o_testentity : o_baseentity {};
// A base that records the refusals it is told of.
struct o_testbase : o_base {};
// A network event object that runs the test's handler.
struct o_testevent : o_netevent {};

namespace gametest {

// Every log line (channel, text) written since the last take.
std::vector<std::string>& log();
std::string takeTrig();
// Damage the test shots deal; refusals told to test bases; doTrigger calls of test entities.
int& shotDamage();
std::vector<int>& refusals();
std::vector<std::string>& doTriggers();
// When set, a test entity's doTrigger triggers the entity again (mode 9).
bool& reenter();
// The event method of test event objects.
std::function<int(o_testevent*, int from, int type)>& eventBody();

void ensureClasses();
o_testentity* makeEntity(int index, uint32_t flags, int health = 0);

}  // namespace gametest

class GameWorld : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  testsupport::ThrowingCrashHook crashHook_;
};
