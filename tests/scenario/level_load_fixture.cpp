// Test support for the level scenarios: the host on a built level, and the trace of notes and stand-in lines.
#include "level_load_fixture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "data/xconfig.h"
#include "debug/lib/libmain.h"
#include "game/natives/sl_func.h"
#include "quelm_paths.h"
#include "support/golden_text.h"
#include "support/log_capture.h"
#include "tools/lib/model/spr3_text.h"

namespace levelscenario {

namespace {

// The stand-ins' lines join the trace; QUELM_SCENARIO_LOG set shows every line on stderr.
void logLine(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::string line = testsupport::logLineText(fmt, args);
  va_end(args);
  if (line.rfind("stub: ", 0) == 0) note(line);
  if (std::getenv("QUELM_SCENARIO_LOG")) std::fprintf(stderr, "log: %s\n", line.c_str());
}

}  // namespace

std::string& trace() {
  static std::string text;
  return text;
}

void note(const std::string& line) { trace() += line + "\n"; }

TXhostOptions fixedStep() {
  TXhostOptions o;
  std::string error;
  EXPECT_TRUE(GLhostParseArgs({"--headless", "--step", "33"}, o, error)) << error;
  return o;
}

tools::Lev1Entity entity(std::string className, std::vector<std::pair<std::string, std::string>> props) {
  return {.className = std::move(className), .props = std::move(props)};
}

tools::Lev1Builder room() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addRoom({.name = "room", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "stone"});
  return b;
}

LevelLoadHost::LevelLoadHost(const tools::Lev1Builder& level, void (*registerClasses)(), const char* options)
    : h(fixedStep()), entries(1, level.build()) {
  previousLog_ = D_safelog;
  D_safelog = &logLine;
  if (registerClasses) registerClasses();
  // The content's enemy definitions, which the levels' enemies are made from (the host read its folder's).
  GLconfigExtRead(0xFFFF0FFDu, (std::string(QUELM_SOURCE_DIR) + "/content/game/*.enemy").c_str());
  // A grey colour table for the texts on screen (the 4x8 font draws through colour table 0).
  std::vector<uint8_t> grey(768);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i / 3);
  entries.add(kBitColourTableId, 1, 0, grey);
  h.advanceMs = 33;
  h.dir().write("options.txt", options);
}

LevelLoadHost::~LevelLoadHost() { D_safelog = previousLog_; }

o_world* LevelLoadHost::world() { return static_cast<o_world*>(fA_getworldobject()); }

o_levelTest* LevelLoadHost::level() {
  return world() ? static_cast<o_levelTest*>(world()->levelObject.get()) : nullptr;
}

bool LevelLoadHost::runUntilGame(int n) {
  for (int i = 0; i < n; ++i) {
    if (world() && world()->stateCrc == GLcrc32("game")) return true;
    h.pass();
  }
  return world() && world()->stateCrc == GLcrc32("game");
}

void LevelLoadHost::expectGolden(const char* name) {
  const std::filesystem::path golden =
      std::filesystem::path(QUELM_SOURCE_DIR) / "tests/scenario/level_load" / (std::string(name) + ".golden");
  EXPECT_EQ(testsupport::compareGoldenText(golden, trace()), "");
}

namespace {

// A model text's entries, made once a process (making a figure's data is most of a level fixture's set-up).
const std::vector<tools::ModelEntry>& contentModelEntries(const std::string& file) {
  static std::map<std::string, std::vector<tools::ModelEntry>> made;
  const auto found = made.find(file);
  if (found != made.end()) return found->second;
  std::ifstream in(std::filesystem::path(QUELM_SOURCE_DIR) / "content/models" / file);
  std::stringstream text;
  text << in.rdbuf();
  return made.emplace(file, tools::spr3ParseDescription(text.str())).first->second;
}

}  // namespace

std::unique_ptr<tools::Spr3TestEntries> contentModels(std::initializer_list<const char*> files) {
  auto served = std::make_unique<tools::Spr3TestEntries>();
  for (const char* file : files)
    for (const tools::ModelEntry& m : contentModelEntries(file))
      m.figure ? served->spr3(m.id, m.data) : served->obj3(m.id, m.data);
  return served;
}

}  // namespace levelscenario
