// Test support for the level scenarios: the host running the world into its game state on a built level served
// as level 1 (fixed 33 ms step, testVersion 1, no menu), with the stand-ins' "stub: " log lines and the test's
// own notes gathered in one trace.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/host/Gamemain.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "support/HostHarness.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_testgen.h"

namespace levelscenario {

// The trace of the running case: the test's notes and the stand-ins' log lines.
std::string& trace();
void note(const std::string& line);

TXhostOptions fixedStep();
tools::Lev1Entity entity(std::string className, std::vector<std::pair<std::string, std::string>> props = {});
// A closed 256 x 128 x 256 room of one material.
tools::Lev1Builder room();
// The models of these texts of content/models as the content build makes them, served while the result lives.
std::unique_ptr<tools::Spr3TestEntries> contentModels(std::initializer_list<const char*> files);

class LevelLoadHost {
 public:
  // registerClasses runs once the game's classes stand (test classes derive from them); options is the text of
  // options.txt.
  explicit LevelLoadHost(const tools::Lev1Builder& level, void (*registerClasses)() = nullptr,
                         const char* options = "testVersion 1\nshow_menu 0\nload_level 1\n");
  ~LevelLoadHost();
  LevelLoadHost(const LevelLoadHost&) = delete;
  LevelLoadHost& operator=(const LevelLoadHost&) = delete;

  o_world* world();
  o_levelTest* level();
  // Passes until the world is in its game state (at most n); true when it is.
  bool runUntilGame(int n);
  // The trace equals tests/scenario/level_load/<name>.golden (UPDATE_GOLDENS=1 rewrites it).
  void expectGolden(const char* name);

  testsupport::HostHarness h;
  tools::Lev1TestEntries entries;

 private:
  void (*previousLog_)(const char*, ...) = nullptr;
};

}  // namespace levelscenario
