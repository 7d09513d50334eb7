// The ids the game's code computes (a crumble breaks `model + i` for i below its piece count) are in the built
// content: a piece missing there once ended the game when an enemy crumbled in view.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "data/xbit.h"
#include "game/scripts/shots/sl_explobox.h"
#include "game/scripts/shots/sl_fx_entities.h"
#include "quelm_paths.h"
#include "tools/lib/bit/engine_session.h"

namespace content_ids_test {
namespace {

// A run of ids the code asks for from its first: `count` of them, and who asks.
struct IdRun {
  uint32_t first;
  int count;
  const char* who;
};

// The crumbles (fE_dematerializeObject, model + i for i < count) the game's code starts.
const std::vector<IdRun>& crumbles() {
  static const std::vector<IdRun> runs = {
      {0xA000C000u, 8, "e_golem's crumble"},
      {0xA000C701u, 6, "e_bigboy's first crumble"},
      {0xA000C708u, 6, "e_bigboy's second crumble"},
      {0xA000C904u, 8, "e_boss_captn's blast"},
      {0xA000C952u, 20, "e_boss_fliege's crumble"},
      {0xA000E0B6u, 1, "the stubo's crumble"},
      {kExploboxDebris, kExploboxDebrisCount, "explobox's debris"},
      {kSpecfxDebrisModel, kSpecfxDebrisCount, "func_specfx's blast"},
      {0xA0002300u, 9, "createExplosion's debris"},
      {0xA000E112u, 4, "the captain's turret"},
      {0xA0002300u, 3, "the captain's turret without its cannon"},
      {0xA000E102u, 4, "e_turret1"},
      {0xA000E112u, 4, "e_turret2"},
      {0xA000E122u, 4, "e_turret3"},
      {0xA0002300u, 4, "a turret without its cannon"},
  };
  return runs;
}

// Every id of the built containers.
std::set<uint32_t> builtIds() {
  const std::filesystem::path bits = std::filesystem::path(QUELM_TEST_BINARY_DIR).parent_path() / "bit";
  std::set<uint32_t> ids;
  for (const auto& entry : std::filesystem::directory_iterator(bits)) {
    if (entry.path().extension() != ".bit") continue;
    tools::EngineSession session;
    GLbitFilePath(entry.path().string().c_str());
    unsigned id = 0;
    for (int i = 0; GLbitEnum(i, id); ++i) ids.insert(id);
  }
  return ids;
}

// "#a000c001 (e_golem's crumble)" for each id of the runs the content lacks.
std::vector<std::string> missing(const std::vector<IdRun>& runs, const std::set<uint32_t>& ids) {
  std::vector<std::string> out;
  for (const IdRun& r : runs)
    for (int i = 0; i < r.count; ++i)
      if (!ids.count(r.first + uint32_t(i))) {
        char line[96];
        std::snprintf(line, sizeof line, "#%08x (%s)", r.first + uint32_t(i), r.who);
        out.emplace_back(line);
      }
  return out;
}

TEST(ComputedContentIds, EveryPieceACrumbleAsksForIsInTheBuiltContent) {
  const std::set<uint32_t> ids = builtIds();
  ASSERT_GT(ids.size(), 100u) << "the built containers were not found";
  std::string listing;
  for (const std::string& m : missing(crumbles(), ids)) listing += "\n  " + m;
  EXPECT_TRUE(listing.empty()) << "missing in the built content:" << listing;
}

// The check itself: a crumble of one piece more than the content has is named, piece by piece.
TEST(ComputedContentIds, TheCheckNamesAPlantedMissingPiece) {
  const std::set<uint32_t> ids = builtIds();
  const std::vector<IdRun> planted = {{0xA000C000u, 9, "a golem of nine pieces"}, {0xA000C701u, 6, "bigboy"}};
  EXPECT_EQ(missing(planted, ids), std::vector<std::string>{"#a000c008 (a golem of nine pieces)"});
}

}  // namespace
}  // namespace content_ids_test
