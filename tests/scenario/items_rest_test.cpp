// Items in a running level with the host's physics: placed above the floor they fall, land, show and become
// takeable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/player/sl_items.h"
#include "level_load_fixture.h"
#include "quelm_paths.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/model/spr3_text.h"

namespace {

using levelscenario::entity;

// The pickups' models as the content build makes them.
std::unique_ptr<tools::Spr3TestEntries> itemModels() {
  std::ifstream in(std::filesystem::path(QUELM_SOURCE_DIR) / "content/models/items.txt");
  std::stringstream text;
  text << in.rdbuf();
  auto served = std::make_unique<tools::Spr3TestEntries>();
  for (const tools::ModelEntry& m : tools::spr3ParseDescription(text.str()))
    m.figure ? served->spr3(m.id, m.data) : served->obj3(m.id, m.data);
  return served;
}

std::vector<o_item*> items() {
  std::vector<o_item*> out;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "item")) out.push_back(static_cast<o_item*>(o));
  return out;
}

o_item* itemOf(const char* cls) {
  for (o_item* item : items())
    if (GLslcppObjectClass(item)->name == cls) return item;
  return nullptr;
}

// The level's gravity room: the closed room of the level scenarios, with a medium that pulls down.
tools::Lev1Builder gravityRoom() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addMedium({.name = "air", .force = {0, 10, 0}});
  b.addRoom({.name = "room",
             .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}),
             .material = "stone",
             .medium = "air"});
  return b;
}

// The floor's top lies at -8 inside the 8 units of wall; "origin" is x z -y in editor units, 32 to a unit. The
// host's physics calls a body airborne only with more than two units of air below it: an item dropped from
// higher lands and is takeable at once, one set just above the floor settles and waits out its seven seconds.
TEST(ItemsInALevel, ADroppedItemIsTakeableOnLandingAndOneSetOnTheFloorAfterSevenSeconds) {
  const auto models = itemModels();
  tools::Lev1Builder b = gravityRoom();
  b.addEntity(entity("goodies", {{"origin", "3200 3200 352"}, {"typ", "2"}}));  // 3 units up
  b.addEntity(entity("p_granate", {{"origin", "3300 3200 352"}}));
  b.addEntity(entity("p_rakete", {{"origin", "3200 3300 272"}}));  // half a unit up
  levelscenario::LevelLoadHost f(b);
  ASSERT_TRUE(f.runUntilGame(60));
  ASSERT_EQ(items().size(), 3u);
  f.h.passes(45);  // 1.5 s
  for (const char* dropped : {"a_plasma_ball_20", "p_granate"}) {
    SCOPED_TRACE(dropped);
    const o_item* item = itemOf(dropped);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->bereit, 1);
    EXPECT_EQ(item->stateCrc, GLcrc32("rotiere"));
    EXPECT_FALSE(item->flags & kItemHidden) << "shown once at rest";
    EXPECT_GT(item->position.y, -8.6f) << "it came down";
    EXPECT_LT(item->position.y, -7.99f) << "onto the floor";
  }
  const o_item* low = itemOf("p_rakete");
  EXPECT_EQ(low->bereit, 0);
  EXPECT_TRUE(low->flags & kItemHidden);
  EXPECT_GT(low->position.y, -8.45f) << "settled on the floor";
  f.h.passes(180);  // 7.5 s
  EXPECT_EQ(low->bereit, 1);
  EXPECT_EQ(low->stateCrc, GLcrc32("rotiere"));
}

}  // namespace
