// Texture animation: global slots set up from the textures that exist and stepped, per-object groups stepped through
// their time windows and cycle limits, and the frame each animated texture id resolves to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model/xspr3_texanim.h"
#include "spr3_fixture.h"
#include "support/crash_hook.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/render/render_testgen.h"

namespace {

using spr3test::Spr3Test;

// Checks how texture animation advances its phases and which frame an animated texture id resolves
// to. Global slots live in one array shared by the whole program, so this fixture clears it before
// and after each test and serves four frames for slot 5. A slot is set up by its first
// GLspr3TexAnimFrame call, and stepping passes over slots that have not been used. Object groups
// keep their settings in the model header and their phases in an array owned by the caller, so
// those tests need no global state.
class Spr3GlobalTexAnim : public ::testing::Test {
 protected:
  void SetUp() override {
    for (TXspr3GlobalTexAnim& s : GLspr3GlobalTexAnim) s = {};
    tools::TextureSpec texture;
    texture.width = texture.height = 2;
    texture.texels = tools::Bytes(4, 1);
    // Bits 8 and up of the id, below the top bit, select the slot and the low byte the frame, so
    // these are frames 0 to 3 of slot 5.
    for (uint32_t i = 0; i < 4; ++i) entries.serve(0x80000500u + i, tools::buildTexture(texture));
  }
  void TearDown() override {
    for (TXspr3GlobalTexAnim& s : GLspr3GlobalTexAnim) s = {};
  }
  // Members are destroyed in reverse order of declaration, so the session is still there while the
  // entries are taken down.
  tools::EngineSession session{4u << 20};
  tools::StoredTestEntries entries;
  testsupport::ThrowingCrashHook crash;
};

TEST_F(Spr3GlobalTexAnim, ASlotIsSetUpOnFirstUseFromTheTexturesThatExist) {
  EXPECT_EQ(GLspr3TexAnimFrame(0x80000500u, nullptr, nullptr), 0x80000500u);
  const TXspr3GlobalTexAnim& slot = GLspr3GlobalTexAnim[5];
  EXPECT_EQ(slot.first, 0u);
  EXPECT_EQ(slot.count, 4u);
  EXPECT_EQ(slot.speed, 10.0f);
  EXPECT_EQ(slot.flags & kSpr3TexAnimForwards, kSpr3TexAnimForwards);

  // The phase is cut toward zero, added to the id's frame and wrapped by the count of 4. With 2.7,
  // frame 3 gives 3 + 2 = 5, which wraps to 1, and -2.5 on frame 0 gives -2, which wraps to 2. A
  // phase that is not a number gives frame 0 whichever frame was asked for.
  const struct {
    float phase;
    uint32_t id, want;
  } cases[] = {
      {2.7f, 0x80000500u, 0x80000502u},  {2.7f, 0x80000503u, 0x80000501u}, {-0.5f, 0x80000500u, 0x80000500u},
      {-2.5f, 0x80000500u, 0x80000502u}, {NAN, 0x80000502u, 0x80000500u},  {1e30f, 0x80000500u, 0x80000500u},
  };
  for (const auto& c : cases) {
    GLspr3GlobalTexAnim[5].phase = c.phase;
    EXPECT_EQ(GLspr3TexAnimFrame(c.id, nullptr, nullptr), c.want) << c.phase << " " << std::hex << c.id;
  }
}

TEST_F(Spr3GlobalTexAnim, OnlyUsedSlotsAreSteppedAndOffset) {
  GLspr3TexAnimFrame(0x80000501u, nullptr, nullptr);
  GLspr3GlobalTexAnim[5].phase = 1;
  // Slot 6 gets a speed but was never drawn, so its count is 0 and neither the step nor the offset
  // may touch it.
  GLspr3GlobalTexAnim[6].speed = 3;
  GLspr3GlobalTexAnimStep(0.25f);
  // The default speed of 10 over 0.25 s adds 2.5 to the phase of 1.
  EXPECT_FLOAT_EQ(GLspr3GlobalTexAnim[5].phase, 3.5f);
  EXPECT_EQ(GLspr3GlobalTexAnim[6].phase, 0.0f);
  // Without the forwards flag the phase runs down: 3.5 - 10 * 0.1 = 2.5. The offset call after
  // that replaces the phase and does not add to it.
  GLspr3GlobalTexAnim[5].flags = 0;
  GLspr3GlobalTexAnimStep(0.1f);
  EXPECT_FLOAT_EQ(GLspr3GlobalTexAnim[5].phase, 2.5f);
  GLspr3GlobalTexAnimOfs(7);
  EXPECT_EQ(GLspr3GlobalTexAnim[5].phase, 7.0f);
  EXPECT_EQ(GLspr3GlobalTexAnim[6].phase, 0.0f);
}

TEST_F(Spr3GlobalTexAnim, ASlotWithNoTexturesServedShowsFrameOne) {
  // Frame 1 of every slot always exists, so a slot in use has at least one frame.
  EXPECT_EQ(GLspr3TexAnimFrame(0x80000700u, nullptr, nullptr), 0x80000701u);
  EXPECT_EQ(GLspr3GlobalTexAnim[7].first, 1u);
  EXPECT_EQ(GLspr3GlobalTexAnim[7].count, 1u);
  // The phase moves on to 3.7, but with a count of 1 each frame wraps to the single one there is.
  GLspr3GlobalTexAnimStep(0.37f);
  EXPECT_EQ(GLspr3TexAnimFrame(0x80000703u, nullptr, nullptr), 0x80000701u);
  EXPECT_EQ(GLspr3GlobalTexAnim[8].count, 0u) << "a slot never drawn stays unused";
  EXPECT_EQ(GLspr3GlobalTexAnim[8].phase, 0.0f);
}

// Puts the group at index 2, so ids from 0x00500200 belong to it. The other groups stay zero and
// have a count of 0.
TXspr3 objectWith(const TXspr3TexAnimGroup& g) {
  TXspr3 h{};
  h.texAnimBase = 0x00500000u;
  std::memcpy(h.texAnim[2], &g, sizeof g);
  return h;
}

TEST(Spr3ObjectTexAnim, GroupsStepThroughTheirWindow) {
  constexpr uint32_t kNoRound = kSpr3TexAnimNoRoundUp | kSpr3TexAnimForwards;
  // The group values are window start and end, speed, count, cycle limit and flags. In the window,
  // 0.5 s at speed 4 adds 2. Leaving it rounds the phase up to a whole cycle, from 2.5 to 8,
  // unless the flag forbids it. With limit 2 and count 8, 14 + 4 = 18 is held at the last frame, 2
  // * 8 - 1 = 15.
  const struct {
    const char* name;
    TXspr3TexAnimGroup group;
    float t0, t1, p, want;
  } cases[] = {
      {"in the window", {1, 2, 4, 8, 0, 1}, 1.0f, 1.5f, 0, 2},
      {"time going back in the window", {1, 2, 4, 8, 0, 1}, 1.5f, 1.0f, 3, 3},
      {"leaving it: the next cycle", {1, 2, 4, 8, 0, 1}, 1.9f, 2.1f, 2.5f, 8},
      {"leaving it, no round-up", {1, 2, 4, 8, 0, kNoRound}, 1.9f, 2.1f, 2.5f, 2.5f},
      {"outside all along", {1, 2, 4, 8, 0, 1}, 3, 4, 2.5f, 2.5f},
      {"limit 2 count 8 holds at 15", {1, 2, 4, 8, 2, 1}, 1, 2, 14, 15},
      {"count 0 stays", {1, 2, 4, 0, 2, 1}, 1.9f, 2.1f, 2.5f, 2.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TXspr3 h = objectWith(c.group);
    float phases[16] = {};
    phases[2] = c.p;
    phases[3] = 1;
    GLspr3TexAnimStep(h, c.t0, c.t1, phases);
    EXPECT_FLOAT_EQ(phases[2], c.want);
    EXPECT_EQ(phases[3], 1.0f) << "a group of count 0 is not stepped";
  }
}

TEST(Spr3ObjectTexAnim, GroupIdsResolveByTheInstancePhase) {
  // A phase of 10.7 counts as 10. Forwards, frame 3 gives 13, which wraps by 8 to 5, and backwards
  // it gives -7, which wraps to 1. The last id lies 0x1000 above the base, just past the 16 groups
  // of 256 ids, and comes back unchanged.
  const struct {
    const char* name;
    uint32_t flags, count;
    float phase;
    uint32_t id, want;
  } cases[] = {
      {"forwards", 1, 8, 10.7f, 0x00500203u, 0x00500205u},
      {"backwards", 0, 8, 10.7f, 0x00500203u, 0x00500201u},
      {"count 0: unanimated", 1, 0, 10.7f, 0x00500203u, 0x00500203u},
      {"not a number", 1, 8, NAN, 0x00500203u, 0x00500200u},
      {"outside the group range", 1, 8, 1, 0x00501000u, 0x00501000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TXspr3 h = objectWith({0, 1, 1, c.count, 0, c.flags});
    float phases[16] = {};
    phases[2] = c.phase;
    EXPECT_EQ(GLspr3TexAnimFrame(c.id, &h, phases), c.want);
  }
}

TEST_F(Spr3Test, BuiltObjectsCarryTheirGroupsToTheStep) {
  tools::Spr3Builder b;
  b.frame({0, {}});
  // Group 4 runs at speed 2 in the window 0 to 10 with 4 frames. One second adds 2 to the phase,
  // so frame 1 resolves to frame 3.
  b.texAnimBase(0x00600000u).texAnimGroup(4, 0, 10, 2, 4);
  served().spr3(0x00440001, b.build());
  float phases[16] = {};
  GLspr3TexAnimStep(0x00440001u, 1, 2, phases);
  EXPECT_FLOAT_EQ(phases[4], 2.0f);
  const TXspr3 h = GLspr3GetSpr3(0x00440001).header();
  EXPECT_EQ(GLspr3TexAnimFrame(0x00600401u, &h, phases), 0x00600403u);
}

}  // namespace
