// Motion scenarios: a level and body model built in code, served and loaded as the game loads them (object grid and
// force fields over the level box), test classes below `base`, `baseshot` and `baseentity` whose touch, carry,
// animate and damage methods write one log, a manual clock stepped 20 ms per frame.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/scripts/root/sl_root.h"
#include "platform/clock.h"
#include "support/crash_hook.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_testgen.h"

struct o_mbody : o_base {};
struct o_mshot : o_baseshot {};
struct o_mmover : o_baseentity {};

namespace motiontest {

inline constexpr uint32_t kLevelId = 0x00007000;
inline constexpr uint32_t kBodyModel = 0x00307001;  // box x, z -0.4..0.4, y -1.8..0
inline constexpr CXvec3 kBodyMin{-0.4f, -1.8f, -0.4f};
inline constexpr CXvec3 kBodyMax{0.4f, 0.0f, 0.4f};
inline constexpr uint32_t kCubeModel = 0x00307002;  // box x, z -0.5..0.5, y -1..0: a round body for pushing

// Calls in order: "<name>.<method>(<argument name>)".
std::vector<std::string>& calls();
// Runs inside a logged method, after the log line (to kill objects, start nested moves).
std::function<void(TXslObject* self, const std::string& method, TXslObject* other)>& onCall();
// Object names for the log.
void name(const TXslObject* o, const std::string& n);
std::string nameOf(const TXslObject* o);
// animate calls by object name (kept out of calls()).
std::map<std::string, int>& animates();
// What getBaseMove answers and leaves in its displacement (nothing set: the root class's answer).
std::optional<int>& carryAnswer();

}  // namespace motiontest

class MotionWorld : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds, serves and loads the level; the grid and the force fields are set up over its box.
  void load(const tools::Lev1Builder& level);
  // A body standing with its feet (box bottom centre) at feet.
  o_mbody* body(const CXvec3& feet, const std::string& name, uint32_t flags = 0,
                uint32_t model = motiontest::kBodyModel);
  o_mshot* shot(const CXvec3& at, const CXvec3& velocity, const std::string& name, uint32_t flags = 0);
  // An entity object for the level entity with that target name.
  o_mmover* mover(const std::string& targetName, const std::string& name);
  // One frame: the clock advances 20 ms, then the motion pass runs.
  void frame(uint32_t ms = 20);
  void frames(int n);
  // True when the body's ellipsoid is inside no colliding solid.
  static bool clear(const o_base* b);
  static CXvec3 centre(const o_base* b);

  platform::ManualClock clock_{1000};
  platform::ScopedBackend<platform::Clock> scopedClock_{platform::clockSeam(), clock_};
  testsupport::ThrowingCrashHook crash_;
  std::optional<tools::Spr3TestEntries> models_;
  std::unique_ptr<tools::Lev1TestEntries> level_;
  void (*previousLog_)(const char*, ...) = nullptr;
};
