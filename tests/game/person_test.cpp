// The person base and the player record: water depth by upward probes, the splash decision, display names, the
// eye point from the model's box, direct hits going to an entity's master, and the player's starting pools and
// tuning tables with the slots other subsystems call by number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/xcrc32.h"
#include "core/xsl_id.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_slot_table.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"
#include "trigger_fixture.h"

namespace {

// A column of probe results from 0.2 upward in steps of 0.1: the first `water` steps water, then `rest`.
std::function<TXwaterProbe(float)> column(int water, TXwaterProbe rest) {
  // The limit lies half a step below the first height that is not water, so rounding in the summed
  // heights cannot move it. With water 1 it is 0.25: 0.2 is water and 0.3 is the rest. With water
  // 0 even the first probe gets the rest.
  return [=](float up) { return up < 0.2f + 0.1f * float(water) - 0.05f ? TXwaterProbe::water : rest; };
}

// The depth is the height of the last probe that counts as water, or 0 if the first one does not.
// Six water probes run from 0.2 to 0.7, and the dry one at 0.8 ends the climb.
TEST(PersonWaterDepth, StepsOfATenthTable) {
  const struct {
    const char* what;
    bool above;
    int water;
    TXwaterProbe rest;
    float expected;
  } cases[] = {
      {"dry: the first probe finds air", true, 0, TXwaterProbe::dry, 0.0f},
      {"no block at the first probe", true, 0, TXwaterProbe::none, 0.0f},
      {"water of 0.25 reads 0.2 (one probe)", true, 1, TXwaterProbe::dry, 0.2f},
      {"six probes of water read 0.7", true, 6, TXwaterProbe::dry, 0.7f},
      {"below the level-wide surface air counts as water until the level ends", false, 3, TXwaterProbe::none, 0.4f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(GLpersonWaterDepth(c.above, column(c.water, c.rest)), c.expected, 1e-4f);
  }
}

TEST(PersonWaterDepth, DeepWaterStopsAtTheFirstStepOfThree) {
  int probes = 0;
  const float d = GLpersonWaterDepth(true, [&](float) {
    // Water without end, so the cap alone can stop the climb. From 0.2 in tenths, 3.0 is the 29th
    // probe; rounding may cost one more, which is why 30 probes and a depth just above 3.1 are
    // allowed.
    ++probes;
    return TXwaterProbe::water;
  });
  EXPECT_GE(d, 3.0f);
  EXPECT_LT(d, 3.1f + 1e-4f);
  EXPECT_LE(probes, 30) << "the probe never climbs past the cap";
  // Below the surface even air blocks count, so only the level's end stops it.
  EXPECT_GE(GLpersonWaterDepth(false, [](float) { return TXwaterProbe::dry; }), 3.0f);
}

// A splash needs a rise of more than 0.3, a depth inside the band, 1.5 s since the last splash and
// enough height above the floor. The rows mostly break one condition at a time from a case that
// would pass.
TEST(PersonSplash, RiseBandPauseAndHeightTable) {
  const struct {
    const char* what;
    float lastDepth, lastSplash, depth, now, height;
    bool splash;
    float storedDepth;
  } cases[] = {
      {"wading in from 0.2 to 0.6 splashes", 0.2f, 0, 0.6f, 5, 1.0f, true, 0.6f},
      {"a rise of exactly 0.3 does not", 0.3f, 0, 0.6f, 5, 1.0f, false, 0.6f},
      {"within 1.5 s of the last splash: none", 0.0f, 4, 0.6f, 5, 1.0f, false, 0.6f},
      {"1.5 s after the last splash: again", 0.0f, 3.5f, 0.6f, 5, 1.0f, true, 0.6f},
      {"falling fast, below 0.4 above the floor: none", 0.0f, 0, 0.6f, 5, 0.39f, false, 0.6f},
      {"0.8 is still inside the band", 0.0f, 0, 0.8f, 5, 1.0f, true, 0.8f},
      {"0.9 is past it: stored, no splash", 0.0f, 0, 0.9f, 5, 1.0f, false, 0.9f},
      {"0.3 is below it", 0.0f, 0, 0.3f, 5, 1.0f, false, 0.3f},
      {"a depth that is not a number never splashes", 0.0f, 0, std::nanf(""), 5, 1.0f, false, std::nanf("")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The call updates this memory. The depth is stored even when the splash is refused, so a rise
    // seen during the pause is used up; the splash time changes only with a splash.
    TXsplashMemory m{c.lastDepth, c.lastSplash};
    EXPECT_EQ(GLpersonSplashDue(m, c.depth, c.now, c.height), c.splash);
    // NaN is unequal to itself, so a plain comparison would fail even when the right value was
    // stored.
    if (std::isnan(c.storedDepth))
      EXPECT_TRUE(std::isnan(m.lastDepth));
    else
      EXPECT_EQ(m.lastDepth, c.storedDepth);
    EXPECT_EQ(m.lastSplash, c.splash ? c.now : c.lastSplash);
  }
}

TEST(PersonSplash, StayingInTheWaterMakesNoSecondSplash) {
  TXsplashMemory m{0.2f, 0};
  EXPECT_TRUE(GLpersonSplashDue(m, 0.6f, 10, 1));
  // Runs past 11.5 s, where the pause no longer blocks. From then on it is the missing rise, 0.6
  // against the stored 0.6, that prevents a splash.
  for (float t = 10.033f; t < 12; t += 0.033f) EXPECT_FALSE(GLpersonSplashDue(m, 0.6f, t, 1)) << t;
}

TEST(PersonName, ByKindAndRegisteredText) {
  EXPECT_EQ(GLpersonDisplayName(TXpersonKind::player, 5, "x"), "<player>");
  EXPECT_EQ(GLpersonDisplayName(TXpersonKind::drohne, 5, "x"), "<drohne>");
  // Id 0 means no name, even if a text is passed. The two special kinds ignore both the id and the
  // text, and an id without text gives an empty string.
  EXPECT_EQ(GLpersonDisplayName(TXpersonKind::other, 0, "x"), "<unkn>");
  EXPECT_EQ(GLpersonDisplayName(TXpersonKind::other, 5, "Wache"), "Wache");
  EXPECT_EQ(GLpersonDisplayName(TXpersonKind::other, 5, nullptr), "");
}

constexpr uint32_t kPersonModel = 0x00307181;

void registerPlayerClasses() { SLregisterPlayerClasses(); }

class PersonObjects : public TriggerLevel {
 protected:
  void SetUp() override {
    TriggerLevel::SetUp();
    // A static local is initialised once per process, so the registrar is added by the first test
    // and not again by each later SetUp.
    static const bool added = (GLslcppAddClassRegistrar(&registerPlayerClasses), true);
    (void)added;
    GLspr3Init();
    // Held in an optional so that the entries are created after the model system is initialised
    // and dropped at a chosen point in TearDown.
    models_.emplace();
    tools::Spr3Builder m;
    // Up is -y: the feet are at 0 and the top at -1.8. The eye heights expected below depend on
    // this box.
    m.box({-0.5f, -1.8f, -0.5f}, {0.5f, 0, 0.5f});
    m.frame({0, {}});
    m.sequence(GLcrc32("stehen"), 0.0f, 1.0f, 1);
    models_->spr3(kPersonModel, m.build());
  }
  void TearDown() override {
    // Order matters: objects that refer to the model go first, then the model entries, then the
    // level.
    GLslcppDestroyAllObjects();
    models_.reset();
    TriggerLevel::TearDown();
  }
  std::string name(TXslObject* o) {
    // The slot writes into a buffer owned by the caller, so the text is copied out before the
    // buffer goes away.
    SLstr<32> out;
    SL_call(o, slot_base_getname, *out.s());
    return out.str();
  }
  std::optional<tools::Spr3TestEntries> models_;
};

TEST_F(PersonObjects, EyeAtHalfTheBoxNothingArmedStatusZeroDamageIgnored) {
  o_person* p = SL_new<o_person>(int(kPersonModel), r_vector{1, 2, 3}, 0);
  EXPECT_FLOAT_EQ(p->augen.x, 0);
  // Half of the box height of 1.8, upward.
  EXPECT_FLOAT_EQ(p->augen.y, -0.9f);
  EXPECT_EQ(p->lastShotFrame, -1);
  EXPECT_EQ(SL_call(p, slot_person_get_status), 0);
  const int32_t before = p->name_id;
  // The base class takes the call without effect; a person that can be hurt has to supply its own
  // method for this slot.
  SL_call(p, slot_base_inflictDamage, static_cast<TXslObject*>(p), 50.0f, 0);
  EXPECT_EQ(p->name_id, before);
  EXPECT_EQ(name(p), "<unkn>");
  // The person stores the CRC of the text and not the text itself. The name is found again through
  // the id table, so it must be added there first.
  p->name_id = int32_t(GLslIdGetCRC32(GLslIdAdd("Wache")));
  EXPECT_EQ(name(p), "Wache");
}

TEST_F(PersonObjects, DirectHitsGoToTheMasterAndNullIsNothing) {
  EXPECT_EQ(GLpersonDirectHitTarget(nullptr), nullptr);
  o_person* p = SL_new<o_person>(int(kPersonModel), r_vector{0, 0, 0}, 0);
  EXPECT_EQ(GLpersonDirectHitTarget(p), p) << "not an entity: itself";
  // Without the shot class a hit on a null entity or any target changes nothing and does not stop the game.
  SL_call(p, slot_person_hitpointsDirektAbziehenVomTargEntity, static_cast<TXslObject*>(nullptr), 10);
  SL_call(p, slot_person_hitpointsDirektAbziehenVomTargEntity, static_cast<TXslObject*>(p), 10);
}

TEST_F(PersonObjects, PlayerLegsStartWithThePoolsTablesStepFramesAndStandingEye) {
  o_player_beine* p = SL_new<o_player_beine>(int(kPersonModel), r_vector{0, 0, 0}, r_vector{0, 90, 0}, 0x7,
                                             static_cast<TXslObject*>(nullptr));
  EXPECT_EQ(p->startwaffen, 7);
  EXPECT_FLOAT_EQ(p->angles.y, 90);
  EXPECT_EQ(p->waffenwunsch, -1);
  // The legs set their own eye height; half of the box would give -0.9 as for the plain person.
  EXPECT_FLOAT_EQ(p->augen.y, -1.6f);
  EXPECT_FLOAT_EQ(p->augenhoehe_geduckt, -0.8f);
  EXPECT_EQ(p->lastShotFrame, kBaseanimShotFrames - 1);
  EXPECT_FLOAT_EQ(p->shotFrameTime[8], 92.133f);
  EXPECT_EQ(p->a_plasma, 100);
  EXPECT_EQ(p->p_plasma_max, 200);
  EXPECT_FLOAT_EQ(p->trillium_max, 200);
  EXPECT_EQ(p->waffe_vorhanden[0], 1);
  // The start value 7 is merely stored at this point: weapon 1 is not yet marked as present.
  EXPECT_EQ(p->waffe_vorhanden[1], 0);
  const float dmg[8] = {10, 25, 40, 40, 40, 50, 100, 0};
  const float rweite[7] = {2, 50, 40, 3, 2, 50, 2};
  for (int w = 0; w < 8; ++w) {
    SCOPED_TRACE(w);
    EXPECT_FLOAT_EQ(p->dmg[w], dmg[w]);
    EXPECT_EQ(p->dec[w], 1);
    EXPECT_FLOAT_EQ(p->proj_rweite[w], 50);
    EXPECT_FLOAT_EQ(p->proj_speed[w], 20);
    EXPECT_EQ(p->proj_sfx_vol[w], -500);
    // These two tables are checked for seven weapons, and the local rweite array has no eighth
    // entry to read.
    if (w < 7) {
      EXPECT_FLOAT_EQ(p->rweite[w], rweite[w]);
      EXPECT_EQ(p->sfx_vol[w], -500);
    }
    // Weapons 0 and 7 start without a supply, the six between them with 20.
    EXPECT_EQ(p->mun_vor[w], w >= 1 && w <= 6 ? 20 : 0);
    // 10 for weapons 1 to 4, 3 for weapon 5, and 0 for weapons 0, 6 and 7.
    EXPECT_EQ(p->nachladen[w], w >= 1 && w <= 4 ? 10 : w == 5 ? 3 : 0);
  }
  EXPECT_FLOAT_EQ(p->speed[3], 20);
  EXPECT_FLOAT_EQ(p->speed[4], 30);
  for (int i = 0; i < kPlayerMoveSounds; ++i) EXPECT_EQ(p->sfx_bewegung[i], -100);
}

TEST_F(PersonObjects, ProtectiveFieldAndColoursThroughTheirNumberedSlots) {
  o_player_beine* p = SL_new<o_player_beine>(int(kPersonModel), r_vector{0, 0, 0}, r_vector{0, 0, 0}, 0,
                                             static_cast<TXslObject*>(nullptr));
  SL_call(p, slot_player_beine_schutschildzwirkung_aufbauen);
  EXPECT_EQ(p->schutzfeld, 1);
  EXPECT_FLOAT_EQ(p->schutzfeld_zeit, 0.25f);
  // Called through the numbered slot with three plain ints, which land in the colour array in
  // argument order.
  SL_call(p, slot_player_beine_set_network_colors, 0x112233, 0x445566, 0x778899);
  EXPECT_EQ(p->farben[0], 0x112233);
  EXPECT_EQ(p->farben[2], 0x778899);
  EXPECT_TRUE(GLslcppObjectIsA(p, "person"));
  EXPECT_FALSE(GLslcppObjectIsA(p, "player")) << "the legs do not pass for the player class";
  EXPECT_EQ(name(p), "<unkn>");
}

// Modules put their methods in by number and other classes call by number: the registered table must have every
// slot of the header with the header's signature, and every state by name after the methods.
template <class Sig>
bool slotHasSignature(const TXslClass* c, SLslot<Sig> slot) {
  // The range test comes first, so an index past the table is reported as a mismatch and never
  // read. A negative index becomes a huge size_t and fails the same test.
  return size_t(slot.index) < c->slots.size() && c->slots[size_t(slot.index)].signature == SL_signature<Sig>();
}

TEST_F(PersonObjects, LegsTableHasEverySlotWithItsSignatureAndEveryStateAfterThem) {
  SL_new<o_player_beine>(int(kPersonModel), r_vector{0, 0, 0}, r_vector{0, 0, 0}, 0, static_cast<TXslObject*>(nullptr));
  const TXslClass* c = GLslcppClass(GLslcppClassFind(GLcrc32("player_beine")));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->slots.size(), size_t(kPlayerBeineTableSize));
  std::vector<int> wrong;
  // The slots have different signature types, so they cannot be looped over as an array. The fold
  // visits each tuple element with its own type and collects the numbers that fail, instead of
  // stopping at the first.
  std::apply([&](auto... slot) { ((slotHasSignature(c, slot) ? void() : wrong.push_back(slot.index)), ...); },
             kPlayerBeineMethodSlots);
  // The message is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(wrong.empty()) << "slots without the header's signature, first " << wrong.front();
  for (const std::string_view name : kPlayerBeineStates) {
    const int at = c->statefind(GLcrc32(name));
    // Start is the exception: it sits at index 0, among the method numbers. The other states must
    // lie between the last method and the end of the table.
    if (name == "start") {
      EXPECT_EQ(at, 0);
      continue;
    }
    EXPECT_GE(at, kPlayerBeineSlots) << name;
    EXPECT_LT(at, kPlayerBeineTableSize) << name;
  }
}

}  // namespace
