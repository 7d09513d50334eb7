// The effect level entities on a built level: their keys, the sprite box and sound of `func_effect`, the loop
// sprite and one-time blast of `func_specfx`, the water `high_water` moves, the lens `lens_refl` places, the one
// force field an `ffield` holds, and the decorations.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "data/xconfig.h"
#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/shots/sl_fx_entities.h"
#include "game/scripts/shots/sl_schmuck.h"
#include "level/xlev1_load.h"
#include "level_fx_fixture.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace fx_entities_test {

using Props = std::vector<std::pair<std::string, std::string>>;

// The word of the "sound.txt" list of effect sprites (its CRC-32 is the one func_effect looks up).
constexpr const char* kSpriteListWord = "EFFECT_OFMIZIC";

// One call of the play hook as the fixture's lambda stores it. The brace list there fills the
// fields by position, so their order has to match it: id, place, minimum, maximum.
struct SoundCall {
  uint32_t id;
  CXvec3 at;
  float minDistance, maxDistance;
};
// The list is a function-local static and outlives a single test, so SetUp empties it; otherwise a
// count such as the two calls expected by the distance test would include calls of earlier tests.
std::vector<SoundCall>& soundCalls() {
  static std::vector<SoundCall> calls;
  return calls;
}

// Puts the effect entities on the level fixture with sound calls recorded instead of played. The
// base is set up first and torn down last; before that, TearDown undoes what lives outside the
// level objects: the play hook, the global water and the configuration. One test calls TearDown
// and SetUp itself between its cases, so the two must stay an exact pair.
class FxEntities : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    soundCalls().clear();
    GLfxEntitySound().play = [](uint32_t id, const CXvec3& at, float a, float b) {
      soundCalls().push_back({id, at, a, b});
    };
    // The sprites of func_effect are scattered at random; a fixed seed makes the scatter, and so
    // the checks on how far it reaches, repeat from run to run.
    GLrandomSeed(7);
  }
  void TearDown() override {
    GLfxEntitySoundReset();
    GLlev1GlobalWater(false);
    configReadExit();
    LevelFx::TearDown();
  }
  // Looks the entity up by name and casts without checking its class, so T must be the class it
  // was loaded with. After GLslcppLoad use live() instead, because the names still lead to the
  // objects from before the load.
  template <class T>
  T* as(const char* name) {
    return static_cast<T*>(object(name));
  }
  // Keeps only objects whose own type equals the class name, so an object of a derived class would
  // not be counted. The counts in the tests below are therefore counts of exactly that class.
  std::vector<TXslObject*> live(const char* className) {
    std::vector<TXslObject*> found;
    for (TXslObject* o : objectsOf(className))
      if (GLslcppObjectType(o) == GLcrc32(className)) found.push_back(o);
    return found;
  }
};

// The name is appended after the caller's keys. The list is taken by value, so appending to it and
// moving it away leaves a shared list, such as the one in the water test's case table, unchanged.
tools::Lev1Entity entityOf(const char* className, const char* name, Props props) {
  props.emplace_back("name", name);
  return trigEntity(className, std::move(props));
}

// ---- tables

TEST_F(FxEntities, TablesHaveTheirSizesSlotsAndStates) {
  // A state's number is the slot of its function. "start" stays at slot 0, and the further states
  // listed here take the last slots of their class: func_specfx has 32 slots, so "stop" is 30 and
  // "wait" is 31; ffield has 31, so "stop" is 30.
  const struct {
    const char* name;
    const char* parent;
    uint32_t words;
    size_t slots;
    std::vector<std::pair<const char*, int>> states;
  } cases[] = {
      {"func_effect", "global_entity", 54, 28, {{"start", 0}}},
      {"func_specfx", "global_entity", 51, 32, {{"start", 0}, {"stop", 30}, {"wait", 31}}},
      {"high_water", "global_entity", 49, 30, {{"start", 0}, {"start_water", 28}, {"standing", 29}}},
      {"lens_refl", "global_entity", 48, 31, {{"start", 0}, {"stop", 30}}},
      {"lens", "base_nocam", 20, 5, {{"start", 0}}},
      {"ffield", "global_entity", 72, 31, {{"start", 0}, {"stop", 30}}},
      {"schmuck", "base", 51, 23, {{"start", 0}}},
      {"statue", "schmuck", 51, 23, {{"start", 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The find gives a class index, which is 0 for an unknown name, and a second call turns the
    // index into the class. The parent is kept as an index too, hence the same call for it below.
    const TXslClass* cls = GLslcppClass(GLslcppClassFind(GLcrc32(c.name)));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->size, c.words);
    EXPECT_EQ(cls->slots.size(), c.slots);
    EXPECT_EQ(GLslcppClass(cls->parent)->name, c.parent);
    EXPECT_EQ(cls->priority, 1);
    for (const auto& [state, slot] : c.states) EXPECT_EQ(cls->statefind(GLcrc32(state)), slot) << state;
  }
  // These two pin state names to fixed numbers. States are found by the CRC of their name, so a
  // changed spelling would make the lookup miss without any compile error.
  EXPECT_EQ(GLcrc32("start_water"), 0x8E660E2Bu);
  EXPECT_EQ(GLcrc32("standing"), 0x619A8AD8u);
  for (const TXschmuckKind& k : kSchmuckKinds) EXPECT_NE(GLslcppClassFind(GLcrc32(k.className)), 0u) << k.className;
}

// ---- keys

TEST_F(FxEntities, KeysAbsentTakeTheirDefaults) {
  // None of these entities has a key beyond its name, so what the fields hold after the load is
  // the default alone. No step runs before the checks.
  loadOneRoom({entityOf("func_effect", "fe", {}), entityOf("func_specfx", "sf", {}), entityOf("high_water", "hw", {}),
               entityOf("ffield", "ff", {})});
  const auto* fe = as<o_func_effect>("fe");
  EXPECT_EQ(fe->effectSprite, 0u);
  EXPECT_EQ(fe->sound, 0);
  EXPECT_FLOAT_EQ(fe->scale, 1.0f);
  EXPECT_EQ(fe->spreadX, 0.0f);
  EXPECT_FLOAT_EQ(fe->soundMaxDist, 100.0f);
  const auto* sf = as<o_func_specfx>("sf");
  // The sprite id is 0xA0000000 plus the "bitnr" value, so an absent key leaves the bare base.
  // With 64896, which is 0xFD80, the next test gets 0xA000FD80.
  EXPECT_EQ(sf->spriteId, 0xA0000000u) << "\"bitnr\" absent";
  EXPECT_EQ(sf->startActive, 0);
  EXPECT_EQ(sf->debris, 0);
  EXPECT_EQ(sf->scale, 0.0f);
  EXPECT_EQ(sf->damage, 0);
  // The start flag chooses the first state: 0 leaves the entity in "wait" until a trigger comes, 1
  // puts it in "start" straight from the load, as the next test shows.
  EXPECT_EQ(sf->stateCrc, GLcrc32("wait"));
  const auto* hw = as<o_high_water>("hw");
  EXPECT_EQ(hw->startLevel, 0.0f);
  EXPECT_EQ(hw->speed, 0.0f);
  EXPECT_EQ(hw->autoStart, 0);
  const auto* ff = as<o_ffield>("ff");
  // A slot of -1 means that the entity holds no force field. 0 cannot serve for that, since it
  // counts as a valid slot in the tests further down.
  EXPECT_EQ(ff->fieldSlot, -1);
  EXPECT_EQ(ff->radius, 0.0f);
  EXPECT_EQ(ff->falloff, 0.0f);
  EXPECT_EQ(ff->dirY, 0.0f);
}

TEST_F(FxEntities, KeysScaleAsTheLevelTextMeansThem) {
  // Lengths in the level text are 32 to one engine unit, and the axes are turned: the text's y
  // becomes the engine's z, and its z becomes the engine's y with the sign reversed. The keys
  // differ on each axis so that a swapped pair would show.
  loadOneRoom({entityOf("func_effect", "fe",
                        {{"origin", "32 64 -96"},
                         {"deltax", "64"},
                         {"deltay", "16"},
                         {"deltaz", "8"},
                         {"sound", "5"},
                         {"scale", "5"}}),
               entityOf("func_specfx", "sf",
                        {{"origin", "32 64 -96"},
                         {"bitnr", "64896"},
                         {"#CD390785", "1"},
                         {"#18E53883", "1"},
                         {"#9231A2CE", "150"},
                         {"damaged", "40"}}),
               entityOf("high_water", "hw", {{"start", "16"}, {"ende", "-48"}, {"speed", "8"}, {"#38BB14B3", "1"}}),
               entityOf("ffield", "ff",
                        {{"origin", "32 64 -96"},
                         {"radius", "48"},
                         {"#62D240A0", "1"},
                         {"#E96AE5ED", "1"},
                         {"gravity", "1"},
                         {"#5D178767", "16"},
                         {"#2A10B7F1", "32"},
                         {"#B319E64B", "64"},
                         {"dir_x", "48"},
                         {"dir_y", "48"},
                         {"dir_z", "-80"},
                         {"falloff", "25"}})});
  const auto* fe = as<o_func_effect>("fe");
  EXPECT_EQ(fe->origin, (CXvec3{1, 3, 2})) << "x / 32, -z / 32, y / 32";
  // 64 / 32 = 2. The next two are crossed: "deltaz" 8 gives spreadY 0.25 and "deltay" 16 gives
  // spreadZ 0.5. A spread has no direction, so unlike the origin it keeps its sign.
  EXPECT_FLOAT_EQ(fe->spreadX, 2.0f);
  EXPECT_FLOAT_EQ(fe->spreadY, 0.25f) << "level z is the engine's y";
  EXPECT_FLOAT_EQ(fe->spreadZ, 0.5f);
  EXPECT_EQ(fe->sound, 5);
  EXPECT_FLOAT_EQ(fe->scale, 0.5f) << "x 0.1";
  const auto* sf = as<o_func_specfx>("sf");
  EXPECT_EQ(sf->pivot, (CXvec3{1, 3, 2})) << "kept in the first words of the entity record";
  EXPECT_EQ(sf->spriteId, 0xA000FD80u);
  EXPECT_EQ(sf->startActive, 1);
  EXPECT_EQ(sf->debris, 1);
  EXPECT_FLOAT_EQ(sf->scale, 1.5f) << "x 0.01";
  EXPECT_EQ(sf->damage, 40);
  EXPECT_EQ(sf->stateCrc, GLcrc32("start"));
  const auto* hw = as<o_high_water>("hw");
  // 16 / 32 = 0.5, and "ende" -48 / 32 = -1.5. These heights are not negated as the z of an origin
  // is. The speed is scaled alike: 8 / 32 = 0.25 units a second.
  EXPECT_FLOAT_EQ(hw->startLevel, 0.5f);
  EXPECT_FLOAT_EQ(hw->endLevel, -1.5f);
  EXPECT_FLOAT_EQ(hw->speed, 0.25f);
  EXPECT_EQ(hw->autoStart, 1);
  const auto* ff = as<o_ffield>("ff");
  EXPECT_FLOAT_EQ(ff->radius, 1.5f);
  EXPECT_EQ(ff->sphere, 1);
  EXPECT_EQ(ff->radial, 1);
  EXPECT_EQ(ff->gravity, 1);
  EXPECT_FLOAT_EQ(ff->halfX, 0.5f);
  EXPECT_FLOAT_EQ(ff->halfY, 1.0f);
  EXPECT_FLOAT_EQ(ff->halfZ, 2.0f);
  EXPECT_FLOAT_EQ(ff->dirX, 1.5f) << "a fraction";
  // 48 / 32 is 1.5, yet only 1 remains, while the same 48 in "dir_x" keeps its half. For "dir_z",
  // -80 / 32 = -2.5 becomes -2 and not -3, which tells cutting toward zero from rounding down.
  EXPECT_FLOAT_EQ(ff->dirY, 1.0f) << "whole units, toward zero";
  EXPECT_FLOAT_EQ(ff->dirZ, -2.0f);
  // The falloff is a percentage and not a length: 25 x 0.01 = 0.25, where a division by 32 would
  // give about 0.78.
  EXPECT_FLOAT_EQ(ff->falloff, 0.25f);
}

TEST_F(FxEntities, TheEffectKeyIndexesTheSpriteListOfSoundTxt) {
  const testsupport::TempDir dir;
  // The configuration is read by a relative name, so the working directory has to be the temporary
  // one for as long as this test runs.
  const testsupport::ScopedWorkingDir cwd(dir.path());
  dir.write("sound.txt", std::string("volume 80\n") + kSpriteListWord + "(1) 0xA000FD01\n" + kSpriteListWord +
                             "(2) 0xA000FD04 ; a comment\n");
  // The list must be read before the level loads, because the "effect" key is turned into a sprite
  // id while the entity is set up. The fixture's TearDown drops the configuration again.
  GLconfigRead(kSoundConfigBank, "sound.txt");
  // The lookup goes by the CRC of the list word. If the word written to the file did not match
  // that constant, the failures below would point at the index instead of at the name.
  ASSERT_EQ(GLcrc32(kSpriteListWord), kFuncEffectSpriteList);
  loadOneRoom({entityOf("func_effect", "one", {{"effect", "1"}}), entityOf("func_effect", "two", {{"effect", "2"}}),
               entityOf("func_effect", "none", {{"effect", "9"}})});
  EXPECT_EQ(as<o_func_effect>("one")->effectSprite, 0xA000FD01u);
  EXPECT_EQ(as<o_func_effect>("two")->effectSprite, 0xA000FD04u);
  EXPECT_EQ(as<o_func_effect>("none")->effectSprite, 0u) << "an index the list lacks shows nothing";
}

// ---- func_effect

TEST_F(FxEntities, EffectSpritesLandInTheBoxAlongItsSpreadOnly) {
  loadOneRoom({entityOf("func_effect", "fe", {{"origin", "32 64 -96"}, {"deltax", "64"}, {"scale", "5"}})});
  auto* fe = as<o_func_effect>("fe");
  // No sound.txt is read here, so the "effect" key could not supply a sprite; the field is set by
  // hand, since without a sprite the trigger shows nothing.
  fe->effectSprite = 0xA000FD01u;
  // Modes 0 to 7 come round five times, and each trigger makes its sprite at once. No step runs in
  // between, so none of the 40 has played to its end when they are counted.
  for (int i = 0; i < 40; ++i) trigger("fe", i % 8);  // whatever the mode
  const auto sprites = live("fx_sprite");
  ASSERT_EQ(sprites.size(), 40u);
  // Starting values outside the possible range of -2 to 2, so the first sprite replaces both.
  float least = 9, most = -9;
  for (const TXslObject* o : sprites) {
    const auto* s = static_cast<const o_basesprite*>(o);
    EXPECT_EQ(uint32_t(s->model), 0xA000FD01u);
    // The spread of 64 / 32 = 2 reaches to each side, so x lies between -1 and 3 around the
    // origin's 1. The other two axes have no spread and must match the origin exactly.
    EXPECT_LE(std::fabs(s->position.x - 1.0f), 2.0f);
    EXPECT_EQ(s->position.y, 3.0f);
    EXPECT_EQ(s->position.z, 2.0f);
    EXPECT_EQ(s->scale, (CXvec3{0.5f, 0.5f, 0.5f})) << "half size";
    least = std::min(least, s->position.x - 1.0f);
    most = std::max(most, s->position.x - 1.0f);
  }
  EXPECT_LT(least, -1.0f) << "both sides of the origin";
  EXPECT_GT(most, 1.0f);
  EXPECT_TRUE(soundCalls().empty()) << "no sound without one";
}

TEST_F(FxEntities, EffectWithoutSpriteShowsAndPlaysNothing) {
  // The entity does have a sound. It stays silent because the lack of a sprite ends the trigger
  // before the sound is reached, so a sound alone is not enough to make a func_effect audible.
  loadOneRoom({entityOf("func_effect", "fe", {{"sound", "5"}})});
  trigger("fe", kTrigDef);
  EXPECT_TRUE(live("fx_sprite").empty());
  EXPECT_TRUE(soundCalls().empty());
}

TEST_F(FxEntities, EffectSoundTakesTheEntitysDistancesElseTheDefaults) {
  loadOneRoom({entityOf("func_effect", "fe", {{"origin", "32 64 -96"}, {"sound", "5"}}),
               entityOf("func_effect", "near", {{"sound", "6"}, {"#C9ADDA08", "7"}})});
  for (const char* name : {"fe", "near"}) as<o_func_effect>(name)->effectSprite = 0xA000FD01u;
  auto* fe = as<o_func_effect>("fe");
  trigger("fe", kTrigDef);
  // Written straight into the fields to reach the other branch of each distance. An absent maximum
  // key already gives 100, so the fallback of 150 only shows once the field is 0; the minimum's
  // fallback of 5 was seen in the first call.
  fe->soundMinDist = 2.0f;
  fe->soundMaxDist = 0.0f;
  trigger("fe", kTrigDef);
  ASSERT_EQ(soundCalls().size(), 2u);
  // The number from the level text is added to 0x20000000 to form the sound id, so 5 becomes
  // 0x20000005.
  EXPECT_EQ(soundCalls()[0].id, 0x20000005u);
  EXPECT_EQ(soundCalls()[0].at, (CXvec3{1, 3, 2})) << "at the origin, not at the sprite";
  EXPECT_FLOAT_EQ(soundCalls()[0].minDistance, 5.0f) << "none given: 5.0";
  EXPECT_FLOAT_EQ(soundCalls()[0].maxDistance, 100.0f) << "the entity's own maximum";
  EXPECT_FLOAT_EQ(soundCalls()[1].minDistance, 2.0f);
  EXPECT_FLOAT_EQ(soundCalls()[1].maxDistance, 150.0f) << "cleared: 150.0";
}

// ---- func_specfx

TEST_F(FxEntities, SpecfxLoopSpriteComesWithStartAndGoesWithStop) {
  loadOneRoom({entityOf("func_specfx", "fire", {{"origin", "32 64 -96"}, {"bitnr", "64896"}, {"#9231A2CE", "50"}})});
  auto* fire = as<o_func_specfx>("fire");
  step();
  EXPECT_TRUE(live("fx_sprite_loop").empty()) << "waits for a trigger";
  // A trigger only changes the state; the sprite is made when the next step runs "start". Hence
  // the pairs of trigger and step throughout this test.
  trigger("fire", kTrigOpen);
  step();
  ASSERT_EQ(live("fx_sprite_loop").size(), 1u);
  const auto* sprite = static_cast<const o_basesprite*>(live("fx_sprite_loop")[0]);
  EXPECT_EQ(uint32_t(sprite->model), 0xA000FD80u);
  EXPECT_FLOAT_EQ(sprite->position.y, 2.9f) << "the origin lowered by 0.1";
  EXPECT_EQ(sprite->scale, (CXvec3{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(sprite->lightOffset, kSpecfxLightOffset);
  EXPECT_EQ(kSpecfxLightOffset, (CXvec3{0, 10, 0})) << "its light taken 10 units below";

  trigger("fire", kTrigOpen);
  step();
  EXPECT_EQ(live("fx_sprite_loop").size(), 1u) << "a second start makes no second sprite";
  // The lowering happens on the stored origin before the check for an existing sprite takes
  // effect: 3.0, then 2.9, then 2.8. The sprite already standing is not replaced, so only the
  // field shows the second start.
  EXPECT_FLOAT_EQ(fire->pivot.y, 2.8f) << "but lowers the stored origin again";

  trigger("fire", kTrigClose);
  step();
  EXPECT_TRUE(live("fx_sprite_loop").empty());
  // The holder's reference must be empty as well. If it still pointed at the destroyed sprite, the
  // next start would take the loop for running and make no new one.
  EXPECT_EQ(fire->loopSprite.get(), nullptr);
  trigger("fire", kTrigOpen);
  step();
  EXPECT_EQ(live("fx_sprite_loop").size(), 1u) << "a new start makes a new one";
  trigger("fire", kTrigTouch);
  step();
  EXPECT_EQ(live("fx_sprite_loop").size(), 1u) << "other modes are global_entity's";
}

TEST_F(FxEntities, SpecfxBlastGoesOffOnceWithDebrisWhenAskedAndHarmsNobody) {
  loadOneRoom({entityOf("func_specfx", "boom", {{"origin", "32 64 -96"}, {"damaged", "50"}, {"#18E53883", "1"}}),
               entityOf("func_specfx", "bare", {{"origin", "32 64 -96"}, {"damaged", "50"}})});
  auto* boom = as<o_func_specfx>("boom");
  // The slot is called directly, without a trigger or a step, so the blast and its debris can be
  // counted before any of them has moved or ended. It is the "damaged" value that selects the
  // blast instead of the loop sprite.
  SL_call(boom, slot_fx_erstelle_Effect);
  ASSERT_EQ(live("Explosion").size(), 1u);
  const auto* blast = static_cast<const o_Explosion*>(live("Explosion")[0]);
  EXPECT_EQ(blast->attacker.get(), nullptr);
  EXPECT_EQ(blast->maxDamage, 0.0f) << "without an attacker the blast deals nothing";
  EXPECT_EQ(live("broeselshot2").size(), size_t(kSpecfxDebrisCount));
  EXPECT_EQ(uint32_t(static_cast<const o_baseshot*>(live("broeselshot2")[0])->model), kSpecfxDebrisModel);
  for (int i = 0; i < 3; ++i) SL_call(boom, slot_fx_erstelle_Effect);
  EXPECT_EQ(live("Explosion").size(), 1u) << "once in the entity's life";
  EXPECT_EQ(live("broeselshot2").size(), size_t(kSpecfxDebrisCount));
  // Four calls in all lower y by 0.1 each: 3.0 - 0.4 = 2.6. The tolerance allows for rounding, as
  // 0.1 has no exact float value.
  EXPECT_NEAR(boom->pivot.y, 2.6f, 1e-5f) << "each start still lowers the origin";

  SL_call(object("bare"), slot_fx_erstelle_Effect);
  // The first blast is still there because no step has run, so this entity's own makes two. The
  // once-only rule is kept per entity and not for the level.
  EXPECT_EQ(live("Explosion").size(), 2u);
  EXPECT_EQ(live("broeselshot2").size(), size_t(kSpecfxDebrisCount)) << "no debris unless asked";

  // The victim stands at the blasts' x and z and within half a unit of their height, so the empty
  // harm list comes from the zero damage and not from distance.
  const auto victim = trigtest::makeUser();
  victim->position = {1, 2.5f, 2};
  for (int i = 0; i < 10; ++i) step(33);
  EXPECT_TRUE(trigtest::harm().empty()) << "nobody hurt";
  EXPECT_TRUE(live("fx_sprite_loop").empty()) << "the blast form makes no loop sprite";
}

// ---- high_water

TEST_F(FxEntities, WaterRisesOneUnitASecondThenFiresItsTargetsEveryStep) {
  // "ende" 320 / 32 = 10 units and "speed" 32 / 32 = 1 unit a second. The last key names the
  // target, the test entity "t", whose firings are what trigtest::done() collects.
  loadOneRoom({entityOf("high_water", "hw", {{"start", "0"}, {"ende", "320"}, {"speed", "32"}, {"#17208748", "t"}}),
               trigEntity("testent", {{"name", "t"}})});
  EXPECT_FLOAT_EQ(GLlev1GlobalWaterGetPos(), 0.0f) << "switched on at its start height";
  step();
  step();
  EXPECT_FLOAT_EQ(GLlev1GlobalWaterGetPos(), 0.0f) << "still until triggered";
  trigger("hw", kTrigDef);
  for (int i = 0; i < 50; ++i) step();
  // About 4.9 units after 50 steps at 1 unit a second makes a step roughly a tenth of a second.
  // The tolerance of 0.11 covers one step more or less.
  EXPECT_NEAR(GLlev1GlobalWaterGetPos(), 4.9f, 0.11f) << "1 unit a second";
  EXPECT_TRUE(trigtest::done().empty());
  // 105 steps would carry the water to about 10.4, so the exact 10 shows that it is held at its
  // end height and does not overshoot.
  for (int i = 0; i < 55; ++i) step();
  EXPECT_FLOAT_EQ(GLlev1GlobalWaterGetPos(), 10.0f);
  EXPECT_EQ(as<o_high_water>("hw")->stateCrc, GLcrc32("standing"));
  // The targets may already have fired during the steps above, so the list is emptied to count the
  // next four steps alone.
  trigtest::done().clear();
  for (int i = 0; i < 4; ++i) step();
  EXPECT_EQ(trigtest::done().size(), 4u) << "every step while it stands";

  GLlev1GlobalWaterPos(12.0f);  // something else moved it
  step();
  trigtest::done().clear();
  // The way back from 12 to 10 is 2 units, about 20 steps, which leaves a few of the 25 for
  // standing and firing again.
  for (int i = 0; i < 25; ++i) step();
  EXPECT_FLOAT_EQ(GLlev1GlobalWaterGetPos(), 10.0f) << "back to its end height";
  EXPECT_FALSE(trigtest::done().empty()) << "and firing there again";
}

TEST_F(FxEntities, WaterModesAutoStartFallingAndStartEqualToEnd) {
  loadOneRoom({entityOf("high_water", "flat", {{"start", "64"}, {"ende", "64"}, {"speed", "32"}})});
  // Both heights are 64 / 32 = 2, so there is no way to travel: a single step has to bring the
  // entity to "standing".
  trigger("flat", kTrigOpen);
  step();
  EXPECT_EQ(as<o_high_water>("flat")->stateCrc, GLcrc32("standing")) << "start equal to end stands at once";

  // Each case is one entity and one trigger mode, with the height expected about two seconds
  // later. A mode of -1 sends no trigger at all. The falling case starts at 10 and drops at 1 unit
  // a second, hence 8.
  struct Case {
    const char* what;
    Props props;
    int mode;
    float after2s;
  };
  const Case cases[] = {
      {"mode 0 starts", {{"start", "0"}, {"ende", "320"}, {"speed", "32"}}, kTrigDef, 2.0f},
      {"mode 4 starts", {{"start", "0"}, {"ende", "320"}, {"speed", "32"}}, kTrigOpen, 2.0f},
      {"mode 1 does not", {{"start", "0"}, {"ende", "320"}, {"speed", "32"}}, kTrigTouch, 0.0f},
      {"mode 5 does not", {{"start", "0"}, {"ende", "320"}, {"speed", "32"}}, kTrigClose, 0.0f},
      {"falling", {{"start", "320"}, {"ende", "0"}, {"speed", "32"}}, kTrigDef, 8.0f},
      {"autoStart needs no trigger", {{"start", "0"}, {"ende", "320"}, {"speed", "32"}, {"#38BB14B3", "1"}}, -1, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share the entity name and the one global water, so each needs a fresh level.
    // Tearing down first also clears what the previous case left, and the last SetUp is matched by
    // the framework's own TearDown.
    TearDown();
    SetUp();
    loadOneRoom({entityOf("high_water", "hw", c.props)});
    if (c.mode >= 0) trigger("hw", c.mode);
    // 21 steps and not 20, since the height lags the steps by about one, as in the rising test,
    // where 50 steps gave 4.9.
    for (int i = 0; i < 21; ++i) step();
    EXPECT_NEAR(GLlev1GlobalWaterGetPos(), c.after2s, 0.11f);
  }
}

// ---- lens_refl

TEST_F(FxEntities, WithoutACameraThereIsNoLens) {
  loadOneRoom({entityOf("lens_refl", "lr", {{"origin", "64 64 -96"}})});
  // Two steps, so that a lens made late would show too. The entity itself still loads and has its
  // model word; only the lens object depends on a camera.
  step();
  step();
  EXPECT_TRUE(live("lens").empty());
  EXPECT_EQ(as<o_lens_refl>("lr")->modelWord, 0xA000FD16u);
}

TEST_F(FxEntities, TheLensSitsInCameraSpaceAndFacesThePlayer) {
  auto* camera = static_cast<o_camera*>(SL_create(GLslcppClassFind(GLcrc32("camera"))));
  camera->w19 = 0.13333f;
  camera->w20 = 0.1f;
  camera->w21 = 0.4f;
  loadOneRoom({entityOf("lens_refl", "lr", {{"origin", "64 64 -96"}})});
  step();
  ASSERT_EQ(live("lens").size(), 1u);
  auto* lens = static_cast<o_lens*>(live("lens")[0]);
  EXPECT_EQ(uint32_t(lens->model), kLensModel);
  EXPECT_EQ(lens->scale, (CXvec3{0.4f, 0.4f, 0.4f}));
  // The first step makes the lens, but clock slot 0 holds no player yet, so the next one must
  // leave it exactly where it is.
  const CXvec3 before = lens->position;
  step();
  EXPECT_EQ(lens->position, before) << "no player (menu, dead, remote): the step is skipped";

  auto* player = trigtest::makeUser();
  player->position = {4, 3, 6};
  clock_->slots[0] = player;
  step();
  // o = (2, 3, 2): dz = 4, dx = 2, dy - 1 = -1.
  EXPECT_FLOAT_EQ(lens->angles.y, CXvec2(4, 2).angle() * 57.295776f);
  EXPECT_FLOAT_EQ(lens->angles.x, CXvec2(4, -1).angle() * 57.295776f);
  // The camera's w21. With the entity at (2, 3, 2) the expected place is x = 2 / 0.4 x 0.001 =
  // 0.005, y = 3 / 0.3 x 0.00075 = 0.0075 and z = 0.4, where 0.3 is 0.4 divided by the ratio w19 /
  // w20 of 4 to 3.
  const float d = 0.4f;
  EXPECT_FLOAT_EQ(lens->position.x, 2 / d * 0.001f);
  EXPECT_FLOAT_EQ(lens->position.y, 3 / (d / (0.13333f / 0.1f)) * 0.00075f);
  EXPECT_FLOAT_EQ(lens->position.z, d) << "in front of the camera, in its space";
  step();
  EXPECT_EQ(live("lens").size(), 1u) << "one lens however long it stands";

  trigger("lr", kTrigClose);
  step();
  EXPECT_EQ(live("lens").size(), 1u) << "no trigger mode stops it";
  // Setting the state by name is the one way to "stop" shown here, because the close trigger above
  // changes nothing. The state still needs a step to run and destroy the lens.
  SL_stateset(object("lr"), GLcrc32("stop"));
  step();
  EXPECT_TRUE(live("lens").empty()) << "\"stop\" by name destroys it";
}

// A reflection of a window behind the player would be plainly wrong: the lens shows while the window's origin is
// within the camera's view and hides (no model) while it is behind, beside or above it.
TEST_F(FxEntities, TheLensShowsOnlyWhileItsWindowIsInView) {
  auto* camera = static_cast<o_camera*>(SL_create(GLslcppClassFind(GLcrc32("camera"))));
  camera->w19 = 0.13333f, camera->w20 = 0.1f, camera->w21 = 0.3f;
  // 1280 / 32 puts the window at (0, 0, 40), straight ahead of an unturned camera at zero.
  loadOneRoom({entityOf("lens_refl", "lr", {{"origin", "0 1280 0"}})});
  auto* player = trigtest::makeUser();
  player->position = {0, 0, 0};
  clock_->slots[0] = player;
  // With the window 40 away, an eye 10 to the side sees it at about 14 degrees and one 60 to the
  // side at about 56. The edge of the field lies between the two. The remaining cases keep the eye
  // in place and turn the camera.
  const struct {
    const char* view;
    CXvec3 eye, angles;
    bool shown;
  } cases[] = {
      {"facing the window", {0, 0, 0}, {0, 0, 0}, true},
      {"a little aside, still in the field", {10, 0, 0}, {0, 0, 0}, true},
      {"turned away", {0, 0, 0}, {0, 180, 0}, false},
      {"turned a quarter", {0, 0, 0}, {0, 90, 0}, false},
      {"beyond the field's edge", {60, 0, 0}, {0, 0, 0}, false},
      {"looking up steeply", {0, 0, 0}, {-70, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    // The view is written straight into the camera's words: 7 to 9 take the angles and 10 to 12
    // the eye, the reverse of their order in the case table. A change to the camera's layout must
    // be followed here.
    float* w = reinterpret_cast<float*>(camera);
    w[7] = c.angles.x, w[8] = c.angles.y, w[9] = c.angles.z;
    w[10] = c.eye.x, w[11] = c.eye.y, w[12] = c.eye.z;
    step();
    // Hiding keeps the object and sets its model to 0, so there is one lens in each view and it
    // can show again without being made anew.
    ASSERT_EQ(live("lens").size(), 1u);
    EXPECT_EQ(uint32_t(static_cast<o_lens*>(live("lens")[0])->model), c.shown ? kLensModel : 0u);
  }
}

// A burning fire's loop sprite and a lens are references the image must carry: a world holding them saves and loads,
// and the lens's holder dying alone leaves the lens nothing to write into when it goes.
TEST_F(FxEntities, TheFiresSpriteAndTheLensSaveAndLoadAndTheirHoldersDieFirst) {
  auto* camera = static_cast<o_camera*>(SL_create(GLslcppClassFind(GLcrc32("camera"))));
  camera->w19 = 0.13333f;
  camera->w20 = 0.1f;
  camera->w21 = 0.4f;
  loadOneRoom({entityOf("func_specfx", "fire", {{"origin", "32 64 -96"}, {"bitnr", "64896"}}),
               entityOf("lens_refl", "lr", {{"origin", "64 64 -96"}})});
  trigger("fire", kTrigOpen);
  step();
  ASSERT_EQ(live("fx_sprite_loop").size(), 1u);
  ASSERT_EQ(live("lens").size(), 1u);
  std::vector<uint32_t> image;
  ASSERT_TRUE(GLslcppSave(image));
  // The image is a list of 32-bit words while the load wants its size in bytes, hence the factor
  // of 4.
  ASSERT_TRUE(GLslcppLoad(nullptr, image.data(), image.size() * 4)) << "the image of a world with both loads";
  // The loaded world's objects (the level's name table still holds the ones before the load).
  ASSERT_EQ(live("lens").size(), 1u);
  ASSERT_EQ(live("lens_refl").size(), 1u);
  ASSERT_EQ(live("func_specfx").size(), 1u);
  // Fetched again by class, since pointers taken before the load belong to the old world. The two
  // checks that follow show that the references inside the image lead to the loaded objects.
  auto* holder = static_cast<o_lens_refl*>(live("lens_refl")[0]);
  auto* fire = static_cast<o_func_specfx*>(live("func_specfx")[0]);
  TXslObject* lens = live("lens")[0];
  EXPECT_EQ(holder->lens.get(), lens);
  EXPECT_EQ(fire->loopSprite.get(), live("fx_sprite_loop")[0]);
  SL_die(holder);
  EXPECT_EQ(SL_vector_size(lens->backrefs), 0) << "the dead holder's slot is no longer the lens's referrer";
  SL_die(lens);
  // Taken before the fire dies, because its list of referrers is what is checked once the fire is
  // gone.
  TXslObject* sprite = live("fx_sprite_loop")[0];
  SL_die(fire);
  EXPECT_EQ(SL_vector_size(sprite->backrefs), 0);
}

// ---- ffield

TEST_F(FxEntities, FieldsPushAsTheirForceSays) {
  loadOneRoom(
      {entityOf("ffield", "radial",
                {{"origin", "4096 4096 2048"},
                 {"radius", "64"},
                 {"#62D240A0", "1"},
                 {"#E96AE5ED", "1"},
                 {"dir_z", "96"},
                 {"gravity", "1"}}),
       entityOf("ffield", "box",
                {{"origin", "4416 4096 2048"},
                 {"#5D178767", "32"},
                 {"#2A10B7F1", "32"},
                 {"#B319E64B", "32"},
                 {"dir_x", "64"},
                 {"gravity", "1"}}),
       entityOf(
           "ffield", "replace",
           {{"origin", "4736 4096 2048"}, {"radius", "64"}, {"#62D240A0", "1"}, {"dir_y", "-64"}, {"gravity", "0"}})});
  // One step starts the three fields together. They stand 10 units apart and reach 1 or 2 units,
  // so each query point below meets at most one of them.
  for (const char* name : {"radial", "box", "replace"}) trigger(name, kTrigOpen);
  step();
  struct Case {
    const char* what;
    CXvec3 at;
    CXvec3 gathered;
    CXvec3 force;
  };
  // The fields stand at x 128, 138 and 148, y -64, z 128.
  const Case cases[] = {
      {"radial: away from the centre", {129, -64, 128}, {0, 0, 0}, {3, 0, 0}},
      {"box: along its force, added", {138.5f, -64, 128}, {0, 1, 0}, {2, 1, 0}},
      {"outside the box", {140, -64, 128}, {0, 1, 0}, {0, 1, 0}},
      {"not additive: replaces what was gathered", {148, -64, 128.5f}, {0, 1, 0}, {0, -2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The query reads and writes the same vector, so it starts out with the force gathered so far.
    // A point outside the fields must leave it unchanged.
    CXvec3 force = c.gathered;
    GLforcefieldQuery(c.at, force);
    EXPECT_NEAR(force.x, c.force.x, 1e-4f);
    EXPECT_NEAR(force.y, c.force.y, 1e-4f);
    EXPECT_NEAR(force.z, c.force.z, 1e-4f);
  }
}

TEST_F(FxEntities, AFieldHoldsOneSlotThroughRepeatedStartsAndStops) {
  loadOneRoom({entityOf("ffield", "ff", {{"radius", "64"}, {"#62D240A0", "1"}, {"dir_x", "32"}}),
               entityOf("ffield", "on", {{"radius", "64"}, {"#62D240A0", "1"}, {"aktiv", "1"}})});
  auto* ff = as<o_ffield>("ff");
  const int onSlot = as<o_ffield>("on")->fieldSlot;
  EXPECT_GE(onSlot, 0) << "\"aktiv\": a field before the first step";
  trigger("ff", kTrigOpen);
  step();
  const int slot = ff->fieldSlot;
  ASSERT_GE(slot, 0);
  trigger("ff", kTrigOpen);
  step();
  EXPECT_EQ(ff->fieldSlot, slot) << "a second start keeps the field it holds";
  trigger("on", kTrigOpen);
  step();
  EXPECT_EQ(as<o_ffield>("on")->fieldSlot, onSlot) << "the start entry keeps the init's field";
  // Every other slot taken: the ones the entities hold are the only ones in use.
  std::vector<int> taken;
  // GLforcefieldAdd gives a negative number once the table is full, which ends the loop. That
  // exactly two slots are missing shows that the repeated starts took no third one.
  for (int s; (s = GLforcefieldAdd(TXforcefield{})) >= 0;) taken.push_back(s);
  EXPECT_EQ(taken.size(), size_t(kForcefieldSlots - 2));
  for (int s : taken) GLforcefieldRemove(s);

  trigger("ff", kTrigClose);
  step();
  EXPECT_EQ(ff->fieldSlot, -1);
  // Neither entity has an origin, so both fields are centred on zero and the test point lies
  // inside them. A false here can only mean that the slot is empty.
  EXPECT_FALSE(GLforcefieldIn(slot, {0, 0, 0})) << "removed";
  // The entity's slot is already -1, so a second stop has nothing to remove; the other entity's
  // field must survive it.
  trigger("ff", kTrigClose);
  step();
  EXPECT_EQ(ff->fieldSlot, -1);
  EXPECT_TRUE(GLforcefieldIn(onSlot, {0, 0, 0})) << "the second stop removed nothing of another's";
}

TEST_F(FxEntities, AFullTableRefusesTheFieldWithALogLineAndALevelEndFreesTheSlots) {
  loadOneRoom({entityOf("ffield", "ff", {{"radius", "64"}, {"#62D240A0", "1"}})});
  std::vector<int> taken;
  for (int s; (s = GLforcefieldAdd(TXforcefield{})) >= 0;) taken.push_back(s);
  // The full count also shows that loading alone takes no slot when "aktiv" is absent. The table
  // has to be full before the first step, or the entity would get its field.
  ASSERT_EQ(taken.size(), size_t(kForcefieldSlots)) << "the entity takes its field at its first step";
  const testsupport::LogCapture log;
  trigger("ff", kTrigOpen);
  step();
  EXPECT_EQ(as<o_ffield>("ff")->fieldSlot, -1);
  EXPECT_TRUE(log.contains("forcefield: all 100 slots in use"));
  // Exactly one slot is freed, so the number the entity gets next is known beforehand.
  GLforcefieldRemove(taken.back());
  trigger("ff", kTrigClose);
  trigger("ff", kTrigOpen);
  step();
  EXPECT_EQ(as<o_ffield>("ff")->fieldSlot, taken.back());
  for (TXslObject* o : live("ffield")) SL_die(o);
  EXPECT_FALSE(GLforcefieldIn(taken.back(), {0, 0, 0})) << "its end gives the slot back";
}

// ---- decorations

TEST_F(FxEntities, DecorationsCarryTheirModelsAndOnlyThePlayerLiftsThem) {
  for (const TXschmuckKind& k : kSchmuckKinds) {
    SCOPED_TRACE(k.className);
    r_vector at{1, 2, 3}, turn{0, 90, 0};
    // The argument types are spelled out because the constructor takes references; deduced from
    // the variables they would be passed as plain values.
    TXslObject* o = SL_newByName<r_vector&, r_vector&>(k.className, at, turn);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(GLslcppObjectIsA(o, "schmuck"));
    const auto* d = static_cast<const o_schmuck*>(o);
    EXPECT_EQ(uint32_t(d->model), k.model);
    EXPECT_EQ(d->position, (CXvec3{1, 2, 3}));
    EXPECT_EQ(d->angles, (CXvec3{0, 90, 0}));
    EXPECT_EQ(d->spinFlags, 0);
    EXPECT_EQ(d->flags & 0x8000u, 0u);
    SL_die(o);
  }
  r_vector at{0, 0, 0}, turn{0, 0, 0};
  auto* statue = static_cast<o_schmuck*>(SL_newByName<r_vector&, r_vector&>("statue", at, turn));
  TXslObject* other = trigtest::makeUser();
  // The slot is called directly with the toucher as argument. The user object is not of class
  // "player", so it must leave the velocity at zero.
  SL_call(statue, slot_base_touchedObject, other);
  float v[3];
  // The words hold three floats; copying the bytes reads them without an aliasing cast.
  std::memcpy(v, statue->w42, sizeof v);
  EXPECT_EQ(CXvec3(v[0], v[1], v[2]), (CXvec3{0, 0, 0})) << "another object: nothing";
  TXslObject* player = SL_create(GLslcppClassFind(GLcrc32("player")));
  SL_call(statue, slot_base_touchedObject, player);
  std::memcpy(v, statue->w42, sizeof v);
  EXPECT_EQ(CXvec3(v[0], v[1], v[2]), kSchmuckTouchVelocity);
  // The engine's y is the level's z negated, so the negative value means upward.
  EXPECT_EQ(kSchmuckTouchVelocity, (CXvec3{0, -0.5f, 0}));
  SL_die(player);
  SL_die(statue);
}

}  // namespace fx_entities_test
