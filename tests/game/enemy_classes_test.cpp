// The class audit over the enemies the game registers: every class below `baseenemy` keeps the base enemy's slot
// table (signatures, and its fourteen states at 112..125 by name), answers each of its states by name, and has the
// record size it is built for; the objects the bosses carry have theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_enemies.h"
#include "game/scripts/enemies/sl_enemy_factory.h"
#include "trigger_fixture.h"

namespace enemy_classes_test {

using EnemyClasses = TriggerLevel;

// What the audit expects of a class: its table, the states `statefind` answers, its size against its parent's.
void auditTable(const TXslClass* c) {
  SCOPED_TRACE(c->name);
  for (size_t s = 0; s < c->slots.size(); ++s) {
    EXPECT_NE(c->slots[s].fn, nullptr) << "slot " << s;
    if (c->slots[s].state) {
      EXPECT_EQ(c->statefind(c->slots[s].stateCrc), int(s)) << c->slots[s].name;
    }
  }
  EXPECT_EQ(c->statefind(GLcrc32("no such state")), -1);
  const TXslClass* parent = GLslcppClass(c->parent);
  ASSERT_NE(parent, nullptr);
  EXPECT_GE(c->size, parent->size);
  ASSERT_GE(c->slots.size(), parent->slots.size());
  for (size_t s = 4; s < parent->slots.size(); ++s) {
    EXPECT_EQ(c->slots[s].signature, parent->slots[s].signature) << "slot " << s;
    EXPECT_EQ(c->slots[s].state != 0, parent->slots[s].state != 0) << "slot " << s;
  }
}

TEST_F(EnemyClasses, EveryEnemyKeepsTheBaseEnemysTableAndAnswersItsStates) {
  GLslcppInit();
  const uint32_t base = GLslcppClassFind(GLcrc32("baseenemy"));
  ASSERT_NE(base, 0u);
  const TXslClass* b = GLslcppClass(base);
  ASSERT_EQ(b->slots.size(), size_t(kBaseenemySlots));
  const char* states[] = {"deactivated", "standing",  "walking",  "death_walking", "death_wander",
                          "directwalk",  "wander",    "dying",    "lookdead",      "dead",
                          "death",       "versinken", "playanim", "nothing"};
  std::vector<std::string> enemies;
  for (uint32_t i = 1; i <= GLslcppClassCount(); ++i) {
    const TXslClass* c = GLslcppClass(i);
    bool below = false;
    for (const TXslClass* p = GLslcppClass(c->parent); p && !below; p = GLslcppClass(p->parent)) below = p == b;
    if (!below) continue;
    enemies.push_back(c->name);
    auditTable(c);
    SCOPED_TRACE(c->name);
    for (int k = 0; k < 14; ++k) EXPECT_EQ(c->slots[size_t(112 + k)].stateCrc, GLcrc32(states[k])) << states[k];
  }
  for (const TXenemyClassRow& row : kEnemyClasses)
    EXPECT_NE(std::find(enemies.begin(), enemies.end(), row.className), enemies.end()) << row.className;
}

// The enemy block alone makes a class for every row of the factory's table: none is left for a stand-in.
TEST_F(EnemyClasses, TheEnemyRegistrationMakesAClassForEveryRowOfTheFactorysTable) {
  SLregisterEnemies();
  for (const TXenemyClassRow& row : kEnemyClasses) {
    const uint32_t c = GLslcppClassFind(GLcrc32(row.className));
    ASSERT_NE(c, 0u) << row.className;
    EXPECT_EQ(std::string(GLslcppClass(c)->name), row.className);
  }
}

TEST_F(EnemyClasses, TheBossesAndWhatTheyCarryHaveTheirRecordSizes) {
  GLslcppInit();
  const struct {
    const char* name;
    uint32_t words;
  } rows[] = {{"baseenemy", 417},       {"e_boss_captn_ok", 418}, {"e_boss_fliege", 418},
              {"e_boss_vierbein", 418}, {"e_boss_captn", 53},     {"e_boss_vierbein_weapon", 55}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const TXslClass* c = GLslcppClass(GLslcppClassFind(GLcrc32(r.name)));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->size, r.words);
    if (std::string(r.name) != "baseenemy") auditTable(c);
  }
}

}  // namespace enemy_classes_test
