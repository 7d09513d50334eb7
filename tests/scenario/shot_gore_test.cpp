// Gore pieces by the reduced-gore switch: a piece thrown onto the floor leaves blood marks, or with the switch on
// one of the three soot marks and no blood trail.
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/world/sl_initexit.h"
#include "level/xlev1_decal.h"
#include "motion_fixture.h"
#include "tools/lib/level/lev1_motion_fixtures.h"
#include "tools/lib/model/spr3_builder.h"

namespace shot_gore_test {

// Throws twelve gore pieces into a small test room twice, once with reducedGore off and once with
// it on, and compares the marks they leave on the level. The fixture builds the world, the piece's
// box model and the room, and marks() sorts the global decal list by texture. Both passes share
// that list and the same world, so each pass clears the decals first and kills its pieces at the
// end.
constexpr uint32_t kGorePieceModel = 0x00307020;
constexpr uint32_t kBloodMark = 0x100A0303;

class GorePieces : public MotionWorld {
 protected:
  void SetUp() override {
    MotionWorld::SetUp();
    GLgameAddHostClasses();
    GLslcppInit();
    GLrandomSeed(54);
    tools::Spr3Builder m;
    m.box({-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f});
    m.frame({0, {}});
    models_->spr3(kGorePieceModel, m.build());
    load(tools::lev1MotionRoom({.gravity = 10}));
    fA_lev1decalclear();
  }
  // The marks on the level by texture: blood, and the three reduced ones.
  static std::vector<int> marks() {
    // Index 0 counts blood and 1 to 3 the soot textures in order, so 0x100A0316 lands in n[2].
    std::vector<int> n(4, 0);
    for (const TXlev1Decal& d : GLlev1Decal) {
      if (d.texture == kBloodMark) ++n[0];
      if (d.texture >= 0x100A0315 && d.texture <= 0x100A0317) ++n[1 + (d.texture - 0x100A0315)];
    }
    return n;
  }
};

TEST_F(GorePieces, APieceMarksTheFloorInBloodOrWithTheSwitchInSootAndTrailsNoBlood) {
  for (const int reduced : {0, 1}) {
    SCOPED_TRACE(reduced ? "reduced" : "full");
    fA_lev1decalclear();
    std::vector<uint32_t> pieces;
    for (int i = 0; i < 12; ++i) {
      // A grid of four by three keeps the pieces apart: i = 5 starts at x 6.5, z 7.
      r_vector at{4.0f + float(i % 4) * 2.5f, -3.0f, 4.0f + float(i / 4) * 3.0f};
      auto* p = SL_new<o_broeselshot, int, r_vector&>(int(kGorePieceModel), at);
      ASSERT_NE(p, nullptr);
      p->reducedGore = reduced;
      if (reduced) p->bloodTrail = nullptr;
      pieces.push_back(SL_handle(p));
    }
    // 150 frames of 33 ms are 4.95 s for the pieces to fall and settle.
    for (int i = 0; i < 150; ++i) frame(33);
    int down = 0;
    for (const uint32_t h : pieces) {
      auto* p = static_cast<o_broeselshot*>(SL_resolve(h));
      // A piece may have ended by now; only those that still resolve count as down.
      if (!p) continue;
      down += p->stateCrc == GLcrc32("down");
      if (reduced) {
        EXPECT_EQ(p->bloodTrail.get(), nullptr) << "no blood trail";
      }
    }
    EXPECT_GT(down, 0) << "the pieces came to rest";
    const std::vector<int> n = marks();
    if (reduced) {
      EXPECT_EQ(n[0], 0) << "no blood";
      EXPECT_GE(n[1] + n[2] + n[3], down) << "a soot mark at least where each lies";
    } else {
      EXPECT_GE(n[0], down) << "a blood mark at least where each lies";
      EXPECT_EQ(n[1] + n[2] + n[3], 0) << "no soot";
    }
    for (const uint32_t h : pieces) SL_die(SL_resolve(h));
  }
}

}  // namespace shot_gore_test
