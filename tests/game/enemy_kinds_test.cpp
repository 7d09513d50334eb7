// The nine fighting enemy kinds: hit sparks, speech, carried sounds and the final states of every kind in one
// table; then each kind's own rules (the bonzai's charge, the bishop's stance and lost head, the crawler's limbs
// and back, the bigboy's sinking and crumble, the zoxer's zig-zag and second life, the flyers' fall, the golem's
// block and turning, the nasty's limb and flight).
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/physics.h"
#include "game/physics/trace.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemies.h"
#include "game/scripts/enemies/sl_enemy_factory.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/player/sl_goodies.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/shots/sl_fx_sprite.h"
#include "game/scripts/shots/sl_particle_emitter.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/shots/sl_shots_enemy.h"
#include "level_fx_fixture.h"
#include "model/xspr3_anim.h"
#include "natives/xsl_nat_hooks.h"
#include "quelm_paths.h"
#include "support/model_text.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/model/spr3_text.h"

namespace enemy_kinds_test {

// SetUp serves a plain box under this id, and make() and kindTargetInit() both pass it, so most
// tests do not depend on the game's own figures. The last two tests load those figures and use
// their ids instead.
constexpr uint32_t kKindsModel = 0x00307E71;

// Every sequence any kind plays, so each start can be seen in `currentAnim`.
std::vector<uint32_t> kindSequences() {
  std::vector<uint32_t> ids;
  for (const char* name :
       {"stehen",    "rumgucken",    "gehen",         "schwimmen", "fliegen", "schuss",    "schuss_ende",
        "ducken",    "aufstehen",    "jubeln",        "hit_1",     "hit_2",   "hit_3",     "hit_v_l",
        "death_v_v", "death_v_h",    "death_v_r",     "death_v_l", "death_1", "nachladen", "idle_2",
        "fahren",    "schuss_links", "schuss_rechts", "versinken"})
    ids.push_back(GLcrc32(name));
  // These sequences are given directly as hashes, and the tests compare `currentAnim` with the
  // same numbers, as with 0x049153EF for a near attack. A sequence that a kind starts has to be
  // listed here or the built model will not contain it.
  for (uint32_t id :
       {0xDC24B515u, 0x049153EFu, 0x9D980255u, 0xEA9F32C3u, 0x26CB7EE5u, 0x175B0D6Bu, 0x9B85CE1Eu, 0x9F64860Du,
        0x60CE6CD2u, 0x4144E8FDu, 0x09C78F65u, 0x5F940340u, 0x02965117u, 0xBBC46686u, 0x6BF66530u, 0xEFD15DCBu,
        0x489DE148u, 0x95726E85u, 0xA7DD6548u, 0xF190AFCBu, 0x9EB97942u, 0x41CB5BE5u, 0x46A69FFCu, 0x049FFBA9u,
        0xF4A8D93Cu, 0x064BC1A1u, 0x3789ED47u, 0xCD86D024u, 0x30E4295Eu, 0xCAEB143Du, 0x92D97EC7u, 0x68D643A4u,
        0x95B4BADEu, 0x6FBB87BDu, 0xF420F315u, 0x6D29A2AFu, 0x5AFF8759u, 0x7A46B14Eu, 0x88A5A9D3u, 0xBCA9A29Fu,
        0x2CEAC057u, 0xD6E5FD34u, 0x2B87044Eu, 0xD188392Du, 0x665E6745u, 0x9C515A26u, 0x0FF1A96Cu, 0xB223DC33u,
        0x9D88AFEBu, 0xF2FF348Au, 0xD09A9B6Eu, 0x70DCC231u, 0x38937FD7u, 0x85EC1132u, 0xA6D82DCCu, 0xD63B11D7u,
        0x2C342CB4u})
    ids.push_back(id);
  return ids;
}

// The target of the kinds' attacks: a person that adds up what it is dealt.
struct o_kindtest_target : o_person {
  // Sum of the damage passed in. It is kept apart from health, so a test can read exactly what an
  // attack dealt.
  float dealt;
  int hits;
};
o_kindtest_target* kindTargetInit(o_kindtest_target* self, r_vector& at) {
  // The person part is set up first, on the shared box model. The two counters belong to this
  // type, so they are zeroed here by hand.
  fE_person__666init(self, int(kKindsModel), at, 0);
  self->dealt = 0;
  self->hits = 0;
  return self;
}
// Takes the place of the person's own damage method through slot_base_inflictDamage. It adds up
// and counts but leaves health alone, so repeated attacks cannot kill the target in the middle of
// a test.
void kindTargetHurt(o_kindtest_target* self, TXslObject*, float damage, int) {
  self->dealt += damage;
  ++self->hits;
}

// What the kinds said and which looping sounds they carried.
struct KindLog {
  std::vector<int> speech;
  // One text line per hook call, in call order: "add <id> <near>/<far>", "pos <handle>" or "remove
  // <handle>". The tests compare whole lines.
  std::vector<std::string> ambient;
};
// The hooks are plain function pointers with no access to the fixture, so the log is a static
// reached through this function. It outlives a single test, which is why SetUp empties it.
KindLog& kindLog() {
  static KindLog log;
  return log;
}
void kindSpeech(int event, r_vector&, TXslObject*) { kindLog().speech.push_back(event); }
int kindAmbientAdd(uint32_t id, const CXvec3&, bool, float nearDistance, float farDistance, int) {
  // The distances are cut to whole numbers. Id 0x20000614 with distances 5 and 150 becomes "add
  // 536872468 5/150".
  kindLog().ambient.push_back("add " + std::to_string(id) + " " + std::to_string(int(nearDistance)) + "/" +
                              std::to_string(int(farDistance)));
  // A fixed handle, so tests can look for "pos 7" and "remove 7". Two enemies alive together share
  // it, and a test that counts lines for one of them has to clear the log first.
  return 7;
}
void kindAmbientPos(int handle, const CXvec3&, const CXvec3&) {
  kindLog().ambient.push_back("pos " + std::to_string(handle));
}
void kindAmbientRemove(int handle) { kindLog().ambient.push_back("remove " + std::to_string(handle)); }

class EnemyKinds : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    SLregisterEnemies();
    SLregisterQuelmShot();
    SLregisterItemClasses();
    SLregisterGoodieFunctions();
    SLregisterShotsEnemy();
    // The class is looked up first because SetUp runs before each test, while a class registered
    // by an earlier test may still be in the table.
    if (!GLslcppClassFind(GLcrc32("kindtest_target")))
      SLclass<o_kindtest_target, o_person>("kindtest_target", 3)
          .init<&kindTargetInit>()
          .method<&kindTargetHurt>(slot_base_inflictDamage)
          .add();
    tools::Spr3Builder m;
    m.box({-0.4f, -1.8f, -0.4f}, {0.4f, 0, 0.4f});
    const std::vector<uint32_t> ids = kindSequences();
    // Frames lie 0.1 apart, two for each sequence and one spare at the end. Sequence i takes
    // frames 2i and 2i+1, so sequence 3 runs from 0.6 to 0.7 and no two sequences share a frame.
    for (size_t i = 0; i <= ids.size() * 2; ++i) m.frame({float(i) / 10.0f, {}});
    for (size_t i = 0; i < ids.size(); ++i) m.sequence(ids[i], float(i) * 0.2f, float(i) * 0.2f + 0.1f, 0);
    models_.spr3(kKindsModel, m.build());
    loadOneRoom({});
    // The hooks are global, so the whole set is copied before three of them are replaced, and
    // TearDown puts the copy back.
    savedHooks_ = GLslHooks();
    GLslHooks().ambientAdd = &kindAmbientAdd;
    GLslHooks().ambientPos = &kindAmbientPos;
    GLslHooks().ambientRemove = &kindAmbientRemove;
    // The speech function is found by name rather than through the hooks, so it needs its own save
    // and restore.
    savedSpeech_ = SL_getfunction<TXenemySpeechFn>(std::string_view("enemySpeech"));
    SL_setfunction<TXenemySpeechFn>(std::string_view("enemySpeech"), &kindSpeech);
    // Emptied after the room is loaded, so that nothing from the loading or from an earlier test
    // is counted.
    kindLog() = {};
    // The kinds choose some reactions at random. A fixed seed makes each run repeat, and tests
    // that depend on the choice set their own seeds.
    GLrandomSeed(5);
  }
  void TearDown() override {
    // Objects go while the recording hooks are still in place. If the hooks were restored first,
    // an enemy giving up its sound would pass handle 7 to a hook that never handed it out.
    GLslcppDestroyAllObjects();
    GLslHooks() = savedHooks_;
    SL_setfunction<TXenemySpeechFn>(std::string_view("enemySpeech"), savedSpeech_);
    LevelFx::TearDown();
  }
  template <class K = o_baseenemy>
  K* make(const char* kind, int armour = 1, CXvec3 at = {100, -1, 100}) {
    r_vector p{at.x, at.y, at.z};
    auto* e = static_cast<K*>(SL_newByName<r_vector&, int, int>(kind, p, int(kKindsModel), armour));
    // Thinking is put far into the future and the state is set to "nothing", so what a test sees
    // comes from its own calls and not from the enemy's own decisions.
    e->nextThinkTime = 1e6f;
    e->nextHitAnimTime = -1;
    SL_stateset(e, GLcrc32("nothing"));
    return e;
  }
  // By default the target stands 3 units along +z from where make() puts an enemy, which is the
  // enemy's front while its yaw is 0.
  o_kindtest_target* target(CXvec3 at = {100, -1, 103}) {
    r_vector p{at.x, at.y, at.z};
    return static_cast<o_kindtest_target*>(SL_newByName<r_vector&>("kindtest_target", p));
  }
  static void hit(o_baseenemy* e, TXslObject* by, float damage, int part = 0) {
    // Cleared before each hit, so that a hit animation started by the previous hit does not hold
    // back the reaction to this one. `by` may be null, for damage without an attacker.
    e->nextHitAnimTime = -1;
    SL_call(e, slot_base_inflictDamage, by, damage, part);
  }
  void reduced(bool on) { options_->non_index_version = on ? 1 : 0; }
  static const o_fx_sprite_mult* lastSpark() {
    const auto sparks = objectsOf("fx_sprite_mult");
    // The last entry of the list is taken as the newest spark. The result is null when there is
    // none, so callers check it before reading.
    return sparks.empty() ? nullptr : static_cast<const o_fx_sprite_mult*>(sparks.back());
  }
  tools::Spr3TestEntries models_;
  TXslHooks savedHooks_{};
  TXenemySpeechFn* savedSpeech_ = nullptr;
};

bool in(const TXslObject* o, const char* state) { return o->stateCrc == GLcrc32(state); }
// Lines must match in full, so "remove 7" does not also count "remove 70".
int count(const std::vector<std::string>& list, const std::string& line) {
  int n = 0;
  for (const std::string& s : list) n += s == line;
  return n;
}

TEST_F(EnemyKinds, EveryKindSparksSpeaksCarriesItsSoundAndIgnoresDamageOnceItHasFallen) {
  struct Spark {
    uint32_t model;
    float size;
  };
  // `size` is compared with the spark's endTime. A size of 0 stands for no spark at all, and the
  // test then checks that the number of sparks stays the same.
  const Spark none{0, 0}, small{0xA000FE56u, 1.4333f}, large{0xA000FE57u, 2.2667f};
  const struct {
    const char* kind;
    int armour;
    uint32_t ambient;  // 0: none
    Spark normal, reducedGore;
    bool speaks;
    // A null pointer means that the outcome depends on chance and is not checked in this table.
    const char* fallen;  // the state a kill from the front leads to ("" gone at once)
  } rows[] = {
      {"e_bonzai", 1, 0x20000614u, none, none, false, ""},
      {"e_bishop", 1, 0, small, large, true, "dying"},
      {"e_crawler", 1, 0, small, large, true, "dying"},
      {"e_bigboy", 1, 0x2000061Au, large, large, true, "versinken"},
      {"e_bigboy", 2, 0x2000061Fu, large, large, true, "versinken"},
      {"e_zoxer", 1, 0, large, small, false, nullptr},
      {"e_swarm", 1, 0x20000680u, large, large, false, "versinken"},
      {"e_stubo", 1, 0x2000067Au, large, large, false, "versinken"},
      {"e_golem", 1, 0, large, large, true, "dying"},
      {"e_nasty", 1, 0, large, small, true, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.kind) + " armour " + std::to_string(r.armour));
    kindLog() = {};
    reduced(false);
    auto* e = make(r.kind, r.armour);
    auto* t = target();
    EXPECT_EQ(e->armourClass, r.armour);
    if (r.ambient) {
      ASSERT_EQ(kindLog().ambient.size(), 1u);
      EXPECT_EQ(kindLog().ambient[0], "add " + std::to_string(r.ambient) + " 5/150");
      EXPECT_EQ(e->ambient, 7);
    } else {
      EXPECT_TRUE(kindLog().ambient.empty());
    }
    // Both gore settings are tried on the same enemy with one point of damage each, so it lives
    // through them. The first hit can already make a golem block, which is why its block is lifted
    // before the kill further down.
    for (bool gore : {false, true}) {
      reduced(gore);
      const Spark want = gore ? r.reducedGore : r.normal;
      const size_t before = objectsOf("fx_sprite_mult").size();
      hit(e, t, 1);
      if (want.size == 0) {
        EXPECT_EQ(objectsOf("fx_sprite_mult").size(), before);
        continue;
      }
      const o_fx_sprite_mult* s = lastSpark();
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(uint32_t(s->model), want.model) << "reduced gore " << gore;
      EXPECT_NEAR(s->endTime, want.size, 1e-3f);
    }
    reduced(false);
    // This 7 is a speech event number and has nothing to do with the sound handle 7.
    const bool spoke = std::find(kindLog().speech.begin(), kindLog().speech.end(), 7) != kindLog().speech.end();
    EXPECT_EQ(spoke, r.speaks);

    // Killed from the front: its own way down, and nothing more counts once it is down.
    if (GLslcppObjectIsA(e, "e_golem")) static_cast<o_e_golem*>(e)->blocking = 0;
    // The handle is taken while the enemy still exists. The kill may free it, and the handle then
    // resolves to null where the pointer `e` would be stale.
    const uint32_t me = SL_handle(e);
    // 5 minus 20 leaves -15, which kills without being the massive hit that makes a bigboy crumble
    // instead of sink.
    e->health = 5;
    hit(e, t, 20);
    if (!r.fallen) {
      SL_die(e);
      SL_die(t);
      continue;  // the zoxer and the nasty may rise once more: their own tests
    }
    // An enemy that is gone at once must not be touched through `e` any more, so this branch uses
    // only the handle and the log.
    if (!*r.fallen) {
      EXPECT_EQ(SL_resolve(me), nullptr) << "gone at once";
      EXPECT_EQ(count(kindLog().ambient, "remove 7"), 1);
      SL_die(t);
      continue;
    }
    ASSERT_NE(SL_resolve(me), nullptr);
    EXPECT_TRUE(in(e, r.fallen)) << GLslIdGetFromCRC32(e->stateCrc);
    if (in(e, "dying")) {
      // Only the "dying" state is tested for ignoring damage here. A second hit on a sinking enemy
      // is covered by the bigboy's own test.
      const float health = e->health;
      hit(e, t, 10);
      EXPECT_FLOAT_EQ(e->health, health) << "damage while dying is ignored";
      EXPECT_TRUE(in(e, "dying"));
    }
    SL_die(e);
    SL_die(t);
  }
}

TEST_F(EnemyKinds, SwimmersStandIdleAndFleeSwimmingFromThreeTenthsDeep) {
  const uint32_t swim = GLcrc32("schwimmen");
  const struct {
    const char* kind;
    // In water the zoxer stands with its swimming sequence, while the nasty has a separate one for
    // standing. Both swim when idle or fleeing.
    uint32_t landStand, waterStand;
  } rows[] = {{"e_zoxer", GLcrc32("stehen"), swim}, {"e_nasty", GLcrc32("stehen"), 0x70DCC231u}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    auto* e = make(r.kind);
    // 0.29 and 0.3 lie on either side of the limit, and 0.3 itself already counts as water.
    for (float depth : {0.0f, 0.29f, 0.3f, 1.0f}) {
      SCOPED_TRACE(depth);
      e->wassertiefe = depth;
      const bool water = depth >= 0.3f;
      SL_call(e, slot_baseenemy_playStandingAnimation);
      EXPECT_EQ(uint32_t(e->currentAnim), water ? r.waterStand : r.landStand);
      SL_call(e, slot_baseenemy_playIdleAnimation);
      EXPECT_EQ(uint32_t(e->currentAnim) == swim, water);
      SL_call(e, slot_baseenemy_playEscapeAnimation, 1);
      EXPECT_EQ(uint32_t(e->currentAnim) == swim, water);
    }
  }
}

// The number of near attacks before the blast is random, so twelve seeds are tried. Each attack
// before the last has to play its normal sequence.
TEST_F(EnemyKinds, ABonzaiBlowsUpAtItsSecondOrThirdNearAttack) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    GLrandomSeed(seed);
    auto* e = make<o_e_bonzai>("e_bonzai");
    int attacks = 0;
    // The limit of five ends the loop even if the bonzai never reaches "death", and the check on
    // `attacks` then fails instead of the test hanging.
    while (!in(e, "death") && attacks < 5) {
      SL_call(e, slot_baseenemy_playNearAttackAnimation);
      ++attacks;
      if (!in(e, "death")) {
        EXPECT_EQ(uint32_t(e->currentAnim), 0x049153EFu);
      }
    }
    EXPECT_TRUE(attacks == 2 || attacks == 3) << attacks;
    EXPECT_FALSE(objectsOf("Explosion").empty());
    // Explosions left by one seed would satisfy the check for the next, so everything is destroyed
    // and the room loaded again.
    GLslcppDestroyAllObjects();
    loadOneRoom({});
  }
}

TEST_F(EnemyKinds, AKilledBonzaiDropsWhatItCarriedBlowsUpAndGoesWithItsSound) {
  auto* e = make("e_bonzai");
  // Each push adds one carried goodie, and two of them must become two items on the floor.
  e->goodies.push() = 1;
  e->goodies.push() = 1;
  const uint32_t me = SL_handle(e);
  // 40 points leave it running and 70 more kill it. Checking for explosions in between shows that
  // the blast belongs to the kill and not to any hit.
  hit(e, nullptr, 40);
  ASSERT_NE(SL_resolve(me), nullptr) << "wounded it runs on";
  EXPECT_TRUE(objectsOf("Explosion").empty());
  hit(e, nullptr, 70);
  EXPECT_EQ(SL_resolve(me), nullptr) << "killed it goes at once";
  EXPECT_EQ(objectsOf("item").size(), 2u) << "its goodies are on the floor, not lost with it";
  EXPECT_EQ(objectsOf("Explosion").size(), 1u);
  EXPECT_EQ(count(kindLog().ambient, "remove 7"), 1);
}

TEST_F(EnemyKinds, TheBonzaisSoundFollowsItWhileItWalks) {
  auto* e = make("e_bonzai");
  // Drops the "add" line from its creation, so that only what the walk step does is counted.
  kindLog().ambient.clear();
  SL_call(e, slot_baseenemy_doWalk, 1);
  EXPECT_EQ(count(kindLog().ambient, "pos 7"), 1);
}

TEST_F(EnemyKinds, ACrouchingBishopStandsUpBeforeItAttacks) {
  auto* e = make("e_bishop");
  e->stance = 1;
  SL_call(e, slot_baseenemy_playStandingAnimation);
  EXPECT_EQ(uint32_t(e->currentAnim), 0x9B85CE1Eu) << "crouched stand";
  SL_call(e, slot_baseenemy_playNearAttackAnimation);
  EXPECT_EQ(e->stance, 0);
  EXPECT_EQ(uint32_t(e->currentAnim), GLcrc32("aufstehen"));
  // Standing up plays first and the attack waits in the queue. The attack is one of two picked at
  // random, so either is accepted.
  ASSERT_EQ(e->animQueue.size(), 1);
  const uint32_t next = uint32_t(e->animQueue[0]);
  EXPECT_TRUE(next == 0x049153EFu || next == 0x9D980255u);
  // Stance is 0 by now, so the same call starts the attack directly and must also leave nothing
  // waiting in the queue.
  SL_call(e, slot_baseenemy_playNearAttackAnimation);
  EXPECT_EQ(e->animQueue.size(), 0) << "standing: the attack alone";
}

TEST_F(EnemyKinds, TheBishopsShotsComeFromPointZeroWithThePitchHeldAndItsGrenadeFliesAtFourteen) {
  auto* e = make("e_bishop");
  // Negative y is up, so the target is 59 units higher and only 1 unit away on the ground. The
  // true pitch would be about 89 degrees, well past the limit of 60.
  auto* t = target({100, -60, 101});  // nearly straight above
  e->target = t;
  SL_call(e, slot_baseenemy_createShotFar);
  const auto shots = objectsOf("shot_bishop_gelb");
  ASSERT_EQ(shots.size(), 1u);
  const auto* s = static_cast<const o_quelm_shot*>(shots[0]);
  EXPECT_EQ(uint32_t(s->model), 0xA000FC54u);
  EXPECT_GE(s->angles.x, -60.0f);
  EXPECT_LE(s->angles.x, 60.0f);
  EXPECT_NEAR(std::fabs(s->angles.x), 60.0f, 1e-3f) << "held at the limit";
  EXPECT_EQ(s->owner.get(), e);

  e->throwAngle = 30;
  SL_call(e, slot_baseenemy_createShotThrow);
  const auto grenades = objectsOf("shot_grenade");
  ASSERT_EQ(grenades.size(), 1u);
  const CXvec3 v = static_cast<const o_quelm_shot*>(grenades[0])->velocity;
  // The product of two vectors is their dot product, so the root is the speed. Direction is left
  // open, since it follows the throw angle.
  EXPECT_NEAR(std::sqrt(v * v), 14.0f, 1e-3f);
}

TEST_F(EnemyKinds, TheBishopRepeatsItsShotUpToTwiceMore) {
  auto* e = make<o_e_bishop>("e_bishop");
  const int schuss = int(GLcrc32("schuss"));
  for (unsigned seed = 1; seed <= 20; ++seed) {
    GLrandomSeed(seed);
    int repeats = 0;
    while (SL_call(e, slot_baseenemy_doRepeatAnimation, schuss)) ++repeats;
    EXPECT_LE(repeats, 2);
    EXPECT_EQ(e->repeatCount, 0);
  }
  EXPECT_EQ(SL_call(e, slot_baseenemy_doRepeatAnimation, int(GLcrc32("stehen"))), 0) << "only the shots repeat";
}

TEST_F(EnemyKinds, ABishopShotInTheHeadWalksOnHeadlessAndSilent) {
  auto* e = make("e_bishop");
  e->health = 5;
  // Body part 3 is the head. 5 minus 20 would normally send the bishop to "dying", but losing the
  // head takes it to "death_walking" instead.
  hit(e, nullptr, 20, 3);
  EXPECT_TRUE(in(e, "death_walking"));
  EXPECT_EQ(e->status, 3);
  EXPECT_EQ(e->bleedPart, 3);
  // A set bit in w40 hides a part. Of the two bits in 0x24, bit 4 must be set for the head and bit
  // 0x20 clear for the stump.
  EXPECT_EQ(e->w40 & 0x24, 4) << "the head hidden, its stump shown";
  hit(e, nullptr, 5, 0);
  EXPECT_TRUE(in(e, "dying")) << "the next hit fells it";

  reduced(true);
  auto* f = make("e_bishop");
  // The parts are compared with their state before the hit, so the check does not depend on which
  // bits a new bishop starts with.
  const int32_t parts = f->w40;
  hit(f, nullptr, 10, 2);
  EXPECT_EQ(f->w40, parts) << "reduced gore: no part reactions";
  f->health = 5;
  hit(f, nullptr, 20, 3);
  EXPECT_TRUE(in(f, "dying")) << "reduced gore: the head stays on";
}

TEST_F(EnemyKinds, ACrawlerLosesItsFirstArmAtTheFourthHitOrOneHeavyHitAndThenNeverShoots) {
  for (const bool heavy : {false, true}) {
    SCOPED_TRACE(heavy);
    auto* e = make<o_e_crawler>("e_crawler");
    auto* t = target();
    e->target = t;
    e->farDist = 10;
    int hits = 0;
    while (!(e->w40 & 2) && hits < 10) {
      // A hit can throw the crawler on its back, and the next one would then be ignored and spoil
      // the count. Health is refilled as well, so that the arm is lost by a living crawler.
      e->onBack = 0;
      e->health = 100;
      hit(e, t, heavy ? 60 : 1, 8);
      ++hits;
    }
    EXPECT_EQ(hits, heavy ? 1 : 4);
    // farDist was set to 10 above, so -1 can only come from losing the arm. The direct call below
    // shows that even a forced far attack then fires nothing.
    EXPECT_FLOAT_EQ(e->farDist, -1);
    EXPECT_EQ(e->bleedPart, 8);
    SL_call(e, slot_baseenemy_createShotFar);
    EXPECT_TRUE(objectsOf("shot_crawler").empty());
    SL_die(e);
  }
}

TEST_F(EnemyKinds, ACrawlersLegsComeOffOnlyOnceItIsKilled) {
  auto* e = make<o_e_crawler>("e_crawler");
  // Eight hits on the same part, twice as many as cost the crawler its arm, with health refilled
  // each time so that none of them kills.
  for (int i = 0; i < 8; ++i) {
    e->onBack = 0;
    e->health = 100;
    hit(e, nullptr, 1, 6);
  }
  EXPECT_EQ(e->w40 & 8, 0) << "alive: the legs stay";
  e->onBack = 0;
  // 1 minus 5 leaves -4. The same kind of hit now kills, and only then is bit 8, the legs, set.
  e->health = 1;
  hit(e, nullptr, 5, 6);
  EXPECT_EQ(e->w40 & 8, 8);
}

TEST_F(EnemyKinds, ACrawlerOnItsBackTakesNothingFromTheNextHit) {
  auto* e = make<o_e_crawler>("e_crawler");
  int falls = 0;
  // With a chance of one in four, forty hits in a row would all miss only about once in 100000
  // tries, and the fixed seed keeps the result the same on each run.
  for (int i = 0; i < 40 && !falls; ++i) {
    hit(e, nullptr, 1, 0);
    falls = e->onBack;
  }
  ASSERT_EQ(falls, 1) << "one hit in four throws it";
  EXPECT_EQ(uint32_t(e->currentAnim), 0x489DE148u);
  const float health = e->health;
  hit(e, nullptr, 30, 0);
  // The hit on its back costs no health but ends that position, so the one after it counts again.
  EXPECT_FLOAT_EQ(e->health, health);
  EXPECT_EQ(e->onBack, 0);
}

TEST_F(EnemyKinds, TheCrawlersShotsGoByArmourAndSequence) {
  const struct {
    int armour;
    uint32_t sequence;
    const char* shot;
    uint32_t model;
    bool light;
  } rows[] = {{1, 0xEFD15DCBu, "shot_crawler", 0xA000FC1Au, true},
              {2, 0x6BF66530u, "shot_crawler", 0xA000FC1Bu, true},
              {2, 0xEFD15DCBu, "shot_bishop_gelb", 0xA000FC0Eu, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.armour);
    auto* e = make("e_crawler", r.armour);
    e->target = target();
    // The shot is chosen from the running sequence, so the sequence has to be set before the shot
    // is created.
    SL_call(e, slot_baseanim_setAnim, r.sequence);
    SL_call(e, slot_baseenemy_createShotFar);
    const auto shots = objectsOf(r.shot);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(uint32_t(static_cast<const o_quelm_shot*>(shots[0])->model), r.model);
    EXPECT_EQ(objectsOf("crawler_shot_light").size(), r.light ? 1u : 0u);
    GLslcppDestroyAllObjects();
    loadOneRoom({});
  }
}

TEST_F(EnemyKinds, ACrawlerSeeingThePlayerRaisesTheAlarmAtItsPlaceAndNeverPrefersTheDrone) {
  auto* e = make("e_crawler");
  auto* t = target({100, -1, 105});
  // Puts the target in the clock slot where the enemy looks for the player. It is cleared again at
  // the end, so no pointer to a destroyed object stays behind.
  clock_->slots[0] = t;
  e->viewConeH = 0;
  e->viewConeV = 0;
  EXPECT_EQ(SL_call(e, slot_baseenemy_canSeePlayerOrDrone), t);
  ASSERT_EQ(fxtest::queued().size(), 1u);
  EXPECT_EQ(fxtest::queued()[0], "0x20001042 vol 0 3d");
  // At 99 more units away than the enemy's own place allows it to see, the player must give
  // neither a sighting nor an alarm.
  t->position = {100, -1, 200};
  fxtest::queued().clear();
  EXPECT_EQ(SL_call(e, slot_baseenemy_canSeePlayerOrDrone), nullptr);
  EXPECT_TRUE(fxtest::queued().empty());
  clock_->slots[0] = nullptr;
}

TEST_F(EnemyKinds, ABigboySinksWhenKilledFiresTwoBeamsWithOneLightAndCrumblesInTwelvePieces) {
  auto* e = make("e_bigboy");
  e->target = target();
  SL_call(e, slot_baseenemy_createShotFar);
  EXPECT_EQ(objectsOf("shot_bigboy").size(), 2u);
  EXPECT_EQ(objectsOf("bigboy_shot_light").size(), 1u);
  e->health = 5;
  hit(e, nullptr, 20);
  EXPECT_TRUE(in(e, "versinken"));
  hit(e, nullptr, 5);
  EXPECT_TRUE(in(e, "versinken")) << "no second dying while it sinks";

  auto* f = make("e_bigboy");
  kindLog().ambient.clear();
  // Pieces are counted as a difference, so any that already exist do not matter.
  const size_t pieces = objectsOf("broeselshot2").size();
  // 200 points at once take the other way out: the bigboy breaks up and goes to "death" without
  // sinking.
  hit(f, nullptr, 200);
  EXPECT_EQ(objectsOf("broeselshot2").size() - pieces, 12u);
  EXPECT_TRUE(in(f, "death"));
  EXPECT_EQ(count(kindLog().ambient, "remove 7"), 1) << "its hum goes with it";
}

TEST_F(EnemyKinds, AZoxerZigZagsSixtyDegreesOffItsHeadingAndSwitchesSides) {
  auto* e = make<o_e_zoxer>("e_zoxer");
  // The goal lies straight along +z, where the yaw is 0, so the yaw itself shows how far the zoxer
  // is off its heading.
  r_vector goal{100, -1, 150};
  SL_curdeltatime = 0.1f;
  std::vector<int> sides;
  for (int i = 0; i < 40; ++i) {
    SL_call(e, slot_baseenemy_walkToPos, goal);
    // A side is noted only when it differs from the last one, so three entries mean at least two
    // switches within the 40 steps.
    if (sides.empty() || sides.back() != e->side) sides.push_back(e->side);
    EXPECT_LE(std::fabs(GLenemyWrap180(e->angles.y)), 60.01f);
  }
  EXPECT_GE(sides.size(), 3u) << "it goes from one side to the other";
  // Turning toward a target: 40 degrees off beyond 8 units, straight on within.
  auto* z = make<o_e_zoxer>("e_zoxer", 1, {0, -1, 0});
  z->target = target({0, -1, 20});
  // Ten calls at 0.1 s each give it a full second to settle at the offset before the angle is
  // read.
  for (int i = 0; i < 10; ++i) SL_call(z, slot_baseenemy_turnTowardsTarget);
  EXPECT_NEAR(std::fabs(GLenemyWrap180(z->angles.y)), 40.0f, 0.5f);
  static_cast<o_base*>(z->target.get())->position = {0, -1, 5};
  int done = 0;
  for (int i = 0; i < 10 && !done; ++i) done = SL_call(z, slot_baseenemy_turnTowardsTarget);
  EXPECT_EQ(done, 1);
}

TEST_F(EnemyKinds, AZoxerKilledOnLandMayFightOnAtThirtyHealthUntilBelowMinusSixty) {
  o_e_zoxer* e = nullptr;
  // Rising again is a matter of chance, so seeds are tried until one zoxer reaches "death_attack".
  // The assert after the loop stops the test if none does.
  for (unsigned seed = 1; seed < 40 && !e; ++seed) {
    GLrandomSeed(seed);
    auto* z = make<o_e_zoxer>("e_zoxer");
    z->health = 5;
    hit(z, target(), 20);
    if (in(z, "death_attack")) e = z;
  }
  ASSERT_NE(e, nullptr) << "one time in two it rises";
  // The hit only sets the state. The 30 health appears once a step has run that state.
  step();
  EXPECT_FLOAT_EQ(e->health, 30);
  auto* person = target();
  const float start = GLbaseenemyNow();
  SL_call(e, slot_base_touchedObject, static_cast<TXslObject*>(person));
  SL_call(e, slot_base_touchedObject, static_cast<TXslObject*>(person));
  EXPECT_EQ(person->hits, 1) << "once a second";
  EXPECT_FLOAT_EQ(person->dealt, 20);
  step(1100);
  // Makes sure that more than a second has really passed, since the next touch would otherwise be
  // refused for the wrong reason.
  ASSERT_GT(GLbaseenemyNow(), start + 1);
  SL_call(e, slot_base_touchedObject, static_cast<TXslObject*>(person));
  EXPECT_EQ(person->hits, 2);
  // 30 minus 80 leaves -50, still above -60. The next 15 points bring it to -65, and the following
  // step lets it die.
  hit(e, nullptr, 80);
  step();
  EXPECT_TRUE(in(e, "death_attack")) << "at -50 it still fights";
  hit(e, nullptr, 15);
  step();
  EXPECT_TRUE(in(e, "dying"));
}

TEST_F(EnemyKinds, AZoxerDrownsInDeepWaterAndALostLimbGroundsIt) {
  auto* e = make("e_zoxer");
  e->wassertiefe = 1.3f;
  e->health = 5;
  hit(e, nullptr, 20);
  EXPECT_TRUE(in(e, "versinken"));

  auto* f = make("e_zoxer");
  // Both bits are set by hand, so the test sees that losing the limb clears bit 2 and leaves bit 4
  // alone.
  f->contentMask = 2 | 4;
  hit(f, nullptr, 60, 4);
  EXPECT_EQ(f->w40 & 4, 4);
  EXPECT_EQ(f->contentMask, 4) << "the flyer bit goes";
}

TEST_F(EnemyKinds, AFlyerKilledInTheAirFallsUntilItLandsThenBlowsUpLeavingNothing) {
  for (const char* kind : {"e_swarm", "e_stubo"}) {
    SCOPED_TRACE(kind);
    auto* e = make(kind);
    e->goodies.push() = 1;
    const uint32_t me = SL_handle(e);
    kindLog().ambient.clear();
    e->health = 5;
    hit(e, nullptr, 20);
    ASSERT_TRUE(in(e, "versinken"));
    e->flags |= 0x40000;  // nothing below it
    // The falling sequence is marked as finished while there is still nothing below. The enemy has
    // to keep falling, because landing ends the fall and not the end of the animation.
    e->flags |= kBaseSequenceEnded;
    step();
    ASSERT_NE(SL_resolve(me), nullptr) << "still falling";
    EXPECT_TRUE(in(e, "versinken"));
    e->flags &= ~0x40000u;  // landed
    step();
    step();
    EXPECT_EQ(SL_resolve(me), nullptr) << "no corpse";
    EXPECT_EQ(objectsOf("item").size(), 1u);
    EXPECT_EQ(count(kindLog().ambient, "remove 7"), 1);
    for (TXslObject* item : objectsOf("item")) SL_die(item);  // the next kind's drop is counted alone
  }
}

TEST_F(EnemyKinds, TheStuboFiresItsRocketsBySequence) {
  const struct {
    const char* sequence;
    uint32_t id;
    size_t rockets;
  } rows[] = {{"schuss_links", GLcrc32("schuss_links"), 1},
              {"schuss_rechts", GLcrc32("schuss_rechts"), 1},
              {"both", 0x0FF1A96Cu, 2},
              {"other", GLcrc32("stehen"), 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.sequence);
    auto* e = make("e_stubo");
    e->target = target();
    SL_call(e, slot_baseanim_setAnim, r.id);
    SL_call(e, slot_baseenemy_createShotFar);
    EXPECT_EQ(objectsOf("shot_golem_rakete").size(), r.rockets);
    // The rocket class is named after the golem, so this checks that the stubo's rockets come
    // without the golem's light.
    EXPECT_TRUE(objectsOf("golem_shot_light2").empty()) << "its rockets carry no light";
    GLslcppDestroyAllObjects();
    loadOneRoom({});
  }
}

TEST_F(EnemyKinds, AGolemBlocksAfterTheFirstHitInNineSecondsAndTakesNothingWhileBlocking) {
  auto* e = make<o_e_golem>("e_golem");
  hit(e, nullptr, 10);
  EXPECT_FLOAT_EQ(e->health, 90);
  EXPECT_EQ(e->blocking, 1);
  EXPECT_EQ(uint32_t(e->currentAnim), 0x489DE148u);
  hit(e, nullptr, 10);
  EXPECT_FLOAT_EQ(e->health, 90) << "blocking: nothing";
  // Playing the standing sequence ends the block. Without this call the next hit would be
  // swallowed too.
  SL_call(e, slot_baseenemy_playStandingAnimation);
  EXPECT_EQ(e->blocking, 0);
  hit(e, nullptr, 10);
  EXPECT_FLOAT_EQ(e->health, 80);
  EXPECT_EQ(e->blocking, 0) << "within 9 s of the last block";
  // 9100 ms carry the clock past the nine seconds, so the next hit starts a block again.
  step(9100);
  hit(e, nullptr, 10);
  EXPECT_EQ(e->blocking, 1);
}

TEST_F(EnemyKinds, AGolemTurnsFasterEachCallUntilASequenceResetsIt) {
  auto* e = make<o_e_golem>("e_golem", 1, {0, -1, 0});
  // The target is directly behind, half a turn away. The five calls together turn only 3.3
  // degrees, so none of them is cut short by reaching the target.
  e->target = target({0, -1, -20});
  SL_curdeltatime = 0.01f;
  float last = e->angles.y, lastStep = 0;
  for (int i = 0; i < 5; ++i) {
    SL_call(e, slot_baseenemy_turnTowardsTarget);
    const float turned = std::fabs(GLenemyWrap180(e->angles.y - last));
    // The speed grows by 3 degrees a second per call: 60 gives a step of 0.6 degrees, 63 gives
    // 0.63, and the fifth call at 72 gives 0.72.
    EXPECT_NEAR(turned, 0.01f * float(60 + 3 * i), 1e-3f);
    EXPECT_GT(turned, lastStep);
    lastStep = turned;
    last = e->angles.y;
  }
  EXPECT_EQ(e->turnBonus, 15);
  for (auto slot : {slot_baseenemy_playStandingAnimation, slot_baseenemy_playIdleAnimation,
                    slot_baseenemy_playNearAttackAnimation, slot_baseenemy_playFarAttackAnimation}) {
    // Set to a non-zero value before each call, so that every one of the four sequences has to do
    // the reset itself.
    e->turnBonus = 9;
    SL_call(e, slot);
    EXPECT_EQ(e->turnBonus, 0);
  }
}

TEST_F(EnemyKinds, ANastyLosesItsLimbToThreeCuttingHitsOrOneHeavyThenFlees) {
  for (const float damage : {1.0f, 60.0f}) {
    SCOPED_TRACE(damage);
    auto* e = make<o_e_nasty>("e_nasty");
    auto* t = target();
    e->target = t;
    // A mood of -10 and a real target are given first, so the values after fleeing can be told
    // from the starting ones.
    e->mood = -10;
    int hits = 0;
    while (!(e->w40 & 8) && hits < 6) {
      e->health = 100;
      hit(e, t, damage, 5);
      ++hits;
    }
    EXPECT_EQ(hits, damage > 50 ? 1 : 3);
    EXPECT_TRUE(in(e, "fliehen"));
    // The hit sets "fliehen" at once, but the new mood, the dropped target and the switched-off
    // near attack come with the first step of that state.
    step();
    EXPECT_FLOAT_EQ(e->mood, 9000);
    EXPECT_EQ(e->target.get(), nullptr);
    EXPECT_FLOAT_EQ(e->nearDist, -1);
    SL_die(e);
  }
  reduced(true);
  auto* f = make("e_nasty");
  for (int i = 0; i < 6; ++i) {
    // With full gore the first of these heavy hits would already take the limb, so six of them are
    // a clear test that it stays.
    f->health = 100;
    hit(f, nullptr, 60, 5);
  }
  EXPECT_EQ(f->w40 & 8, 0) << "reduced gore: the limb stays";
}

TEST_F(EnemyKinds, ANastyFightingOnWhileDyingCrawlsOnTheSideItFellTo) {
  o_e_nasty* e = nullptr;
  for (unsigned seed = 1; seed < 40 && !e; ++seed) {
    GLrandomSeed(seed);
    auto* n = make<o_e_nasty>("e_nasty");
    n->health = 5;
    hit(n, target({103, -1, 100}), 20);  // from its right
    if (in(n, "death_attack")) e = n;
  }
  ASSERT_NE(e, nullptr);
  step();
  // limbHits serves here as the side marker of the crawling nasty, with 1 for a fall to the right.
  EXPECT_EQ(e->limbHits, 1) << "the right side";
  EXPECT_FLOAT_EQ(e->health, 30);
  EXPECT_EQ(e->w40 & 4, 4);
  // 30 minus 95 leaves -65, which ends the second life at the next step.
  hit(e, nullptr, 95);
  step();
  EXPECT_TRUE(in(e, "dying"));
}

// The game's figures of the kinds (content/models/enemy_kinds.txt), under their plain and armoured ids.
void serveKindFigures(tools::Spr3TestEntries& models) {
  testsupport::serveModelText(models, std::string(QUELM_SOURCE_DIR) + "/content/models/enemy_kinds.txt");
}

bool figureHas(int model, int32_t sequence) {
  // The call needs these as outputs, but only its answer whether the sequence exists is used.
  float start = 0, end = 0;
  unsigned flags = 0;
  return GLspr3GetSequence(unsigned(model), uint32_t(sequence), start, end, flags);
}

TEST_F(EnemyKinds, EverySequenceAKindStartsIsInItsFigureUnderBothArmours) {
  serveKindFigures(models_);
  const r_vector sides[4] = {{0, 0, 5}, {0, 0, -5}, {5, 0, 0}, {-5, 0, 0}};
  // Walking the class table means that a kind added there is tested without a change here, unless
  // the skip below leaves it out.
  for (const TXenemyClassRow& row : kEnemyClasses) {
    const std::string kind = row.className;
    if (kind == "e_hunter" || kind == "e_geisel" || kind.rfind("e_boss", 0) == 0) continue;
    for (const uint32_t model : {row.model, row.armouredModel}) {
      // An id of 0 means that the kind has no such model.
      if (!model) continue;
      SCOPED_TRACE(kind + " " + std::to_string(model));
      r_vector at{100, -1, 100};
      auto* e = static_cast<o_baseenemy*>(SL_newByName<r_vector&, int, int>(row.className, at, int(model), 1));
      SL_stateset(e, GLcrc32("nothing"));
      e->nextThinkTime = 1e6f;
      // Checks what the last call started, then clears animation, queue, stance and state so that
      // the next call is judged alone. With `some` false it may start nothing, but whatever it
      // does start must still be in the figure.
      const auto expectStarted = [&](const char* hook, bool some) {
        SCOPED_TRACE(hook);
        if (some) {
          EXPECT_NE(e->currentAnim, -1) << "the figure lacks the sequence it wanted";
        }
        if (e->currentAnim != -1) {
          EXPECT_TRUE(figureHas(e->model, e->currentAnim));
        }
        for (int i = 0; i < e->animQueue.size(); ++i) EXPECT_TRUE(figureHas(e->model, e->animQueue[i]));
        e->currentAnim = -1;
        e->animQueue.clear();
        e->stance = 0;
        SL_stateset(e, GLcrc32("nothing"));
      };
      const bool shoots = kind != "e_bonzai" && kind != "e_zoxer" && kind != "e_nasty";
      // Several calls pick among sequences at random. Twelve seeds reach more of the choices, and
      // odd and even seeds pass both values to the escape animation.
      for (unsigned seed = 1; seed <= 12; ++seed) {
        GLrandomSeed(seed);
        e->currentAnim = -1;
        SL_call(e, slot_baseenemy_playStandingAnimation);
        expectStarted("stand", true);
        SL_call(e, slot_baseenemy_playIdleAnimation);
        expectStarted("idle", kind != "e_crawler");
        SL_call(e, slot_baseenemy_playEscapeAnimation, int(seed % 2));
        expectStarted("escape", true);
        // Set far below the blast, so that the near attack plays its sequence instead of blowing
        // the bonzai up.
        if (kind == "e_bonzai") static_cast<o_e_bonzai*>(static_cast<TXslObject*>(e))->explodeCount = -10;
        SL_call(e, slot_baseenemy_playNearAttackAnimation);
        expectStarted("near", true);
        SL_call(e, slot_baseenemy_playFarAttackAnimation);
        expectStarted("far", shoots);
        for (r_vector side : sides) {
          SL_call(e, slot_baseenemy_playHitAnimation, side, 10.0f);
          expectStarted("hit", true);
          SL_call(e, slot_baseenemy_playDyingAnimation, side, 20.0f);
          expectStarted("dying", kind != "e_bonzai");
        }
        if (kind == "e_bishop") {
          // The throw is tried from the crouch. expectStarted() puts the stance back to 0, so the
          // two calls after it run standing.
          e->stance = 1;
          SL_call(e, slot_baseenemy_playThrowAttackAnimation, 20.0f);
          expectStarted("throw", true);
          SL_call(e, slot_baseenemy_playStandupAnimation);
          expectStarted("stand up", true);
          SL_call(e, slot_baseenemy_playKilltargetAnimation);
          expectStarted("cheer", true);
        }
      }
      SL_die(e);
    }
  }
}

// The far attacks through the game's figures: each shot leaves the figure's shot point its sequence names, where
// the drawing puts that point (the bigboy's two beams from points 0 and 1, the stubo's left rocket from 0, its right
// from 1, both from both), not one point for all.
TEST_F(EnemyKinds, TheFarAttacksShotsLeaveTheShotPointsTheirSequenceNames) {
  testsupport::serveModelText(models_, std::string(QUELM_SOURCE_DIR) + "/content/models/enemy_kinds.txt");
  const struct {
    const char* name;
    const char* kind;
    uint32_t model;
    uint32_t sequence;  // 0: none set
    const char* shot;
    std::vector<unsigned> points;
  } rows[] = {
      {"bigboy", "e_bigboy", 0xA000FC25u, 0, "shot_bigboy", {0, 1}},
      {"stubo left", "e_stubo", 0xA000FC27u, GLcrc32("schuss_links"), "shot_golem_rakete", {0}},
      {"stubo right", "e_stubo", 0xA000FC27u, GLcrc32("schuss_rechts"), "shot_golem_rakete", {1}},
      {"stubo both", "e_stubo", 0xA000FC27u, 0x0FF1A96Cu, "shot_golem_rakete", {0, 1}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row starts in an empty room, so the shots found are the ones fired by this enemy.
    GLslcppDestroyAllObjects();
    loadOneRoom({});
    r_vector at{100, -1, 100};
    auto* e = static_cast<o_baseenemy*>(SL_newByName<r_vector&, int, int>(r.kind, at, int(r.model), 1));
    e->nextThinkTime = 1e6f;
    SL_stateset(e, GLcrc32("nothing"));
    // The enemy is turned so that a shot point used without its rotation would end up in the wrong
    // place and be noticed.
    e->angles.y = 30;
    e->target = target({104, -1, 106});
    if (r.sequence) SL_call(e, slot_baseanim_setAnim, r.sequence);
    SL_call(e, slot_baseenemy_createShotFar);
    std::vector<CXvec3> from;
    // Positions are read before any step runs, so the shots are still where they were created.
    for (const TXslObject* o : objectsOf(r.shot)) from.push_back(static_cast<const o_baseshot*>(o)->position);
    ASSERT_EQ(from.size(), r.points.size());
    CXmatTransform3 placed;
    placed.init(CXmat4::_I, nullptr);
    getMatrix(placed, e);
    for (const unsigned key : r.points) {
      SCOPED_TRACE(key);
      CXvec3 point{0, 0, 0};
      // Asserted first, because for a missing point the comparison below would be made against a
      // place that means nothing.
      ASSERT_TRUE(GLspr3DoesCheckExist(r.model, GLwordFloat(e, 18), key));
      GLspr3CalcCheck(r.model, GLwordFloat(e, 18), placed, 1, &key, &point, 0, nullptr);
      // The order in which the shots were created does not matter: it is enough that one of them
      // lies within 0.001 of the point.
      const bool left = std::any_of(from.begin(), from.end(), [&](const CXvec3& p) {
        const CXvec3 d = p - point;
        return std::sqrt(d * d) < 1e-3f;
      });
      EXPECT_TRUE(left) << "a shot from point " << key;
    }
    // If the two points lay in the same place, both checks above would pass even with two shots
    // from one point, so the distance between them is tested as well.
    if (from.size() == 2) {
      const CXvec3 d = from[0] - from[1];
      EXPECT_GT(std::sqrt(d * d), 0.1f) << "two points, not one";
    }
  }
}

}  // namespace enemy_kinds_test
