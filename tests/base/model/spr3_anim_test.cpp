// Model animation: current frame choice, part matrices and variables, marker matrices and positions, root motion
// and the sequence, shot-mark and sound-frame queries.
#include <gtest/gtest.h>

#include <cmath>

#include "core/xcrc32.h"
#include "model/xspr3_anim.h"
#include "spr3_fixture.h"

namespace {

using spr3test::crashOf;
using tools::Spr3Builder;
using tools::Spr3FrameSpec;
using tools::Spr3Op;
using tools::Spr3Record;

constexpr uint32_t kFig = 0x00302000;
constexpr uint32_t kMesh = 0x00302100;

// Compares element by element; a tolerance of 0 asks for exact equality.
void expectNear(const CXmat4& a, const CXmat4& b, float tol = 1e-4f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

// The op as the engine sees it (the code costs the value its lowest bits).
CXmat4 matrixOf(const Spr3Op& op) {
  // The value goes through the packed word and back, so expected matrices carry the same rounding
  // as those the engine computes.
  CXmat4 m;
  bool special;
  EXPECT_TRUE(GLspr3OpMatrix(op.code, GLspr3OpValue(op.word()), m, special));
  return m;
}
// Ops apply from left to right: a translate followed by a rotate gives T x R, so the rotation
// turns about the translated point.
CXmat4 chain(const std::vector<Spr3Op>& ops) {
  CXmat4 m = CXmat4::_I;
  for (const Spr3Op& op : ops) m.mulR(matrixOf(op));
  return m;
}

// Re-serving the figure's id within a test swaps the animation under it, which lets one test go
// through several files.
class Spr3Anim : public spr3test::Spr3Test {
 protected:
  // Frames at 0, 0.25, 0.5, 0.75 and the closing 1.0, each with a motion root at x = 10 x frame.
  static Spr3Builder timeline(float duration = 1.0f, int frames = 5) {
    // With the defaults the roots lie at x = 0, 10, 20, 30 and 40, so the difference of two roots
    // tells which frames were used.
    Spr3Builder b;
    b.duration(duration);
    for (int f = 0; f < frames; ++f)
      b.frame(
          {0.25f * float(f), {Spr3Record::marker(0, kSpr3MarkRoot, 0, {tools::spr3Translate(0, 10.0f * float(f))})}});
    return b;
  }
  // The figure is looked up again on each call, so a newly served file takes effect.
  uint32_t frameAt(float t) { return GLspr3CurrentFrame(GLspr3GetSpr3(kFig), t); }
};

// A frame holds from its own time until just before the next one. Times wrap by the duration, also
// below zero: -0.1 becomes 0.9 and gives frame 3, and 1.0 becomes 0, so the closing frame is not
// chosen. With a single frame the answer is 0 for each time tried.
TEST_F(Spr3Anim, CurrentFrame) {
  served().spr3(kFig, timeline().build());
  const struct {
    float t;
    uint32_t frame;
  } cases[] = {{0.0f, 0},  {0.25f, 1},       {std::nextafter(0.25f, 0.0f), 0},
               {0.5f, 2},  {0.74f, 2},       {0.75f, 3},
               {0.99f, 3}, {1.0f, 0},        {-0.1f, 3},
               {-1.0f, 0}, {1e6f + 0.5f, 2}, {2.25f, 1}};
  for (const auto& c : cases) EXPECT_EQ(frameAt(c.t), c.frame) << c.t;
  served().spr3(kFig, timeline(1.0f, 1).build());
  for (const float t : {0.0f, 0.5f, 3.7f, -2.0f}) EXPECT_EQ(frameAt(t), 0u) << t;
}

TEST_F(Spr3Anim, PartMatricesComposeAThreeLevelChain) {
  const std::vector<Spr3Op> a = {tools::spr3Translate(0, 1), tools::spr3Rotate(1, 0.5f)};
  const std::vector<Spr3Op> b = {tools::spr3Translate(1, 2), tools::spr3Rotate(0, 0.3f), tools::spr3Scale(2, 2)};
  const std::vector<Spr3Op> c = {tools::spr3Translate(2, 3), tools::spr3Rotate(2, 0.7f)};
  Spr3Builder builder;
  builder.mesh(kMesh);
  // The first argument is the depth: b hangs under a, the first marker under b, and the last
  // marker, back at depth 1, under a again.
  builder.frame({0,
                 {Spr3Record::part(0, 0, 0, a), Spr3Record::part(1, 0, 0, b), Spr3Record::marker(2, 1, 5, c),
                  Spr3Record::marker(1, 2, 9, {tools::spr3Translate(0, 4)})}});
  served().spr3(kFig, builder.build());
  const CXspr3View v = GLspr3GetSpr3(kFig);
  CXmatTransform3 base;
  base.init(CXmat4::T(CXvec3(10, 0, 0)), nullptr);
  // Slot 0 holds the placement and record i goes to slot i + 1, so 255 records need 256 matrices
  // but only 255 part numbers.
  std::vector<CXmatTransform3> out(256);
  uint32_t parts[255];
  ASSERT_EQ(GLspr3CalcMatrix(v, 0, 0, nullptr, base, out.data(), 0, parts), 4);
  expectNear(out[0].O2W, base.O2W);
  expectNear(out[1].O2W, base.O2W * chain(a));
  expectNear(out[2].O2W, base.O2W * chain(a) * chain(b));
  expectNear(out[3].O2W, base.O2W * chain(a) * chain(b) * chain(c));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[size_t(i)].flags, 0u);
  // The part list has no entry for the placement, so index 2 is the third record, the marker with
  // sub number 5, whose matrix is in out[3].
  EXPECT_EQ(v.part(parts[2]).sub, 5);

  // The single-marker form: root ops x ... x marker ops x m, no placement.
  const CXmat4 m0 = CXmat4::T(CXvec3(0, 0, 1));
  // The matrix is both input and output: the chain is multiplied onto its left, so it has to be
  // set to m0 again before the second call.
  CXmat4 m = m0;
  GLspr3GetMatrix(kFig, 0, m, 1, 5);
  expectNear(m, chain(a) * chain(b) * chain(c) * m0);
  // No such marker: the frame's last record.
  m = m0;
  GLspr3GetMatrix(kFig, 0, m, 1, 77);
  // The last record sits at depth 1, so its chain has a and its own translate, without b or c.
  expectNear(m, chain(a) * CXmat4::T(CXvec3(4, 0, 0)) * m0);
}

// There is no last record to fall back on here, so the caller's matrix must come back bit for bit.
TEST_F(Spr3Anim, GetMatrixOnAFrameWithoutRecordsLeavesTheMatrix) {
  Spr3Builder b;
  b.frame({0, {}});
  served().spr3(kFig, b.build());
  CXmat4 m = CXmat4::T(CXvec3(1, 2, 3));
  GLspr3GetMatrix(kFig, 0, m, 0, 0);
  expectNear(m, CXmat4::T(CXvec3(1, 2, 3)), 0);
}

// A caller's variable is matched to a declared slot by key. The slot then supplies the op code and
// the caller the value, in place of the word stored in the record.
TEST_F(Spr3Anim, VariablesMapByKeyLaterCallerWinsAndHighSlotsStayUnmapped) {
  constexpr uint32_t kKey = 0xABCD;
  Spr3Builder b;
  b.mesh(kMesh);
  b.variable(kKey, uint8_t(kSpr3OpTranslate | 2));  // slot 0: translate y
  b.frame({0,
           {Spr3Record::part(0, 0, 0, {tools::spr3Variable(0, 5.0f)}),
            Spr3Record::part(0, 0, 0, {tools::spr3Variable(4, 3.0f)})}});
  served().spr3(kFig, b.build());
  const CXspr3View v = GLspr3GetSpr3(kFig);
  CXmatTransform3 base;
  base.init(CXmat4::_I, nullptr);
  std::vector<CXmatTransform3> out(256);
  // The key appears twice and the later 7 replaces the 1; the 9 under key 0 matches no declared
  // variable.
  const TXspr3Var vars[] = {{kKey, 1.0f}, {0, 9.0f}, {kKey, 7.0f}};
  GLspr3CalcMatrix(v, 0, 3, vars, base, out.data(), 0, nullptr);
  // The movement is along y, as the slot's declaration says, although the stored word on its own
  // would translate along x.
  expectNear(out[1].O2W, CXmat4::T(CXvec3(0, 7, 0)));
  // Slot 4 (code 9, scale x) is at or past the variable count: the word as it stands, even for a key-0 variable.
  expectNear(out[2].O2W, CXmat4::S(CXvec3(GLspr3OpValue(tools::spr3Variable(4, 3.0f).word()), 1, 1)));
  // No caller variables: slot 0's word as stored (code 1: translate x).
  GLspr3CalcMatrix(v, 0, 0, nullptr, base, out.data(), 0, nullptr);
  expectNear(out[1].O2W, CXmat4::T(CXvec3(GLspr3OpValue(tools::spr3Variable(0, 5.0f).word()), 0, 0)));
}

// The camera and the placement are both rotated, so a rotation left in the result would show up in
// the checked elements.
TEST_F(Spr3Anim, FaceCameraRotateLeavesOnlyTheCameraMatrixValid) {
  Spr3Builder b;
  b.mesh(kMesh);
  b.frame(
      {0, {Spr3Record::part(0, 0, 0, {tools::spr3Translate(0, 5), tools::spr3Scale(1, 2), tools::spr3FaceCamera()})}});
  served().spr3(kFig, b.build());
  CXmatCamera cam;
  cam.setW2c(CXmat4(CXmat3::Ry(0.8f), CXvec3(0, 0, 100)));
  CXmatTransform3 base;
  base.init(CXmat4::Rx(0.4f), &cam);
  std::vector<CXmatTransform3> out(256);
  GLspr3CalcMatrix(GLspr3GetSpr3(kFig), 0, 0, nullptr, base, out.data(), 0, nullptr);
  // The parts chain test expects flags of 0; here 1 marks that O2C alone may be used.
  EXPECT_EQ(out[1].flags, 1u);
  const CXmat4 o2c = cam.w2c() * CXmat4::Rx(0.4f) * CXmat4::T(CXvec3(5, 0, 0)) * CXmat4::S(CXvec3(1, 2, 1));
  // The position still goes through the full camera chain; only the rotation is replaced.
  EXPECT_NEAR(out[1].O2C.m[3], o2c.m[3], 1e-4);
  EXPECT_NEAR(out[1].O2C.m[11], o2c.m[11], 1e-4);
  EXPECT_NEAR(out[1].O2C.m[0], 1, 1e-5);
  // The scale of 2 along y survives the removal of the rotation.
  EXPECT_NEAR(out[1].O2C.m[5], 2, 1e-5);
  EXPECT_NEAR(out[1].O2C.m[1], 0, 0);
}

// A key is (kind - 1) x 256 + sub number: 0x109 is kind 2 with sub 9, and 0x202 is kind 3 with sub
// 2. The marker of kind 0 at x = 4 can't be reached by any of these keys.
TEST_F(Spr3Anim, CalcCheckLooksUpKindsOneToThreeAndFillsFirstOutputs) {
  Spr3Builder b;
  b.frame({0,
           {Spr3Record::marker(0, 1, 5, {tools::spr3Translate(0, 1)}),
            Spr3Record::marker(0, 2, 9, {tools::spr3Translate(0, 2)}),
            Spr3Record::marker(0, 3, 2, {tools::spr3Translate(0, 3)}),
            Spr3Record::marker(0, 0, 5, {tools::spr3Translate(0, 4)}),
            Spr3Record::marker(0, 1, 5, {tools::spr3Translate(0, 6)})}});
  served().spr3(kFig, b.build());
  CXmatTransform3 base;
  base.init(CXmat4::T(CXvec3(0, 100, 0)), nullptr);
  const unsigned keys[] = {0x109, 0x202, 0x77, 5, 5, 0x105};
  CXvec3 out[6];
  // Filling the outputs with -1 first shows that a key without a marker has its output set to zero
  // and not left alone.
  for (CXvec3& o : out) o = CXvec3(-1, -1, -1);
  GLspr3CalcCheck(kFig, 0, base, 6, keys, out, 0, nullptr);
  EXPECT_EQ(out[0], CXvec3(2, 100, 0));
  EXPECT_EQ(out[1], CXvec3(3, 100, 0));
  EXPECT_EQ(out[2], CXvec3(0, 0, 0));
  EXPECT_EQ(out[3], CXvec3(6, 100, 0));  // a later marker with the same value overwrites
  EXPECT_EQ(out[4], CXvec3(0, 0, 0));    // a repeated value fills only its first output
  EXPECT_EQ(out[5], CXvec3(0, 0, 0));
  EXPECT_TRUE(GLspr3DoesCheckExist(kFig, 0, 5));
  // The marker with sub 9 is of kind 2, so its key is 0x109 and a plain 9 finds nothing.
  EXPECT_FALSE(GLspr3DoesCheckExist(kFig, 0, 9));
}

TEST_F(Spr3Anim, MoveVector) {
  served().spr3(kFig, timeline().build());
  CXvec3 out;
  EXPECT_TRUE(GLspr3GetMoveVector(kFig, 0.25f, 0.5f, 0.0f, 0.99f, out));
  EXPECT_EQ(out, CXvec3(10, 0, 0));
  // Across the wrap: root(0.25) - root(0) + root(0.99) - root(0.75).
  EXPECT_TRUE(GLspr3GetMoveVector(kFig, 0.75f, 1.25f, 0.0f, 0.99f, out));
  EXPECT_EQ(out, CXvec3(10, 0, 0));
  capture.clear();
  out = CXvec3(1, 1, 1);
  // The start time 0.5 lies outside the range that ends at 0.4, so the call fails, clears the
  // vector and logs. The logged tb is the wrapped time, 1.25 - 1 = 0.25.
  EXPECT_FALSE(GLspr3GetMoveVector(kFig, 0.5f, 1.25f, 0.0f, 0.4f, out));
  EXPECT_EQ(out, CXvec3(0, 0, 0));
  EXPECT_EQ(log(), "getmovevector: bit 00302000, range 0.000 to 0.400, ta 0.500, tb 0.250\n");

  Spr3Builder noRoot;
  // This marker moves but isn't of the root kind, so there is no motion to report.
  noRoot.frame({0, {Spr3Record::marker(0, 1, 0, {tools::spr3Translate(0, 3)})}});
  served().spr3(kFig, noRoot.build());
  EXPECT_FALSE(GLspr3GetMoveVector(kFig, 0.0f, 0.5f, 0.0f, 1.0f, out));
  EXPECT_EQ(out, CXvec3(0, 0, 0));
}

// The file is served with growing extension data: none, a sequence, shots, then sounds. Each query
// must report nothing found where its table is absent.
TEST_F(Spr3Anim, SequenceShotAndSoundQueries) {
  served().spr3(kFig, timeline().build());  // no extension block
  float s, e, value;
  unsigned flags;
  TXspr3SoundFrame frames[4];
  EXPECT_FALSE(GLspr3GetSequence(kFig, 1, s, e, flags));
  EXPECT_EQ(GLspr3CountShots(kFig, 0, 10), 0);
  EXPECT_EQ(GLspr3GetSound(kFig, 0, 10, value, flags), 0u);
  EXPECT_EQ(GLspr3GetSound(kFig, 0, 10, frames, 4), 0);

  served().spr3(kFig, timeline().sequence(0x11, 0.1f, 0.2f, 3).build());  // T = 0
  ASSERT_TRUE(GLspr3GetSequence(kFig, 0x11, s, e, flags));
  EXPECT_EQ(s, 0.1f);
  EXPECT_EQ(e, 0.2f);
  EXPECT_EQ(flags, 3u);
  EXPECT_FALSE(GLspr3GetSequence(kFig, 0x12, s, e, flags));
  EXPECT_EQ(GLspr3CountShots(kFig, 0, 10), 0);

  served().spr3(kFig, timeline().shot(0.25f).shot(0.5f).build());  // T = 1: shots, no sounds
  EXPECT_EQ(GLspr3CountShots(kFig, 0.25f, 0.5f), 1);               // t0 counts, t1 does not
  EXPECT_EQ(GLspr3CountShots(kFig, 0.25f, 0.25f), 0);
  EXPECT_EQ(GLspr3CountShots(kFig, 0.5f, 0.25f), 0);
  EXPECT_EQ(GLspr3CountShots(kFig, 1.25f, 1.5f), 0);  // times are not wrapped
  EXPECT_EQ(GLspr3GetSound(kFig, 0, 10, value, flags), 0u);

  // The three sounds test the half-open range: 0.25 to 0.5 finds the first sound but not the one
  // at 0.5, and 0.3 to 0.5 finds none.
  served().spr3(kFig, timeline().sound(0.25f, 0x501, 0.5f, 4).sound(0.5f, 0x502).sound(0.6f, 0x503).build());
  EXPECT_EQ(GLspr3GetSound(kFig, 0.25f, 0.5f, value, flags), 0x501u);
  EXPECT_EQ(value, 0.5f);
  EXPECT_EQ(flags, 4u);
  EXPECT_EQ(GLspr3GetSound(kFig, 0.3f, 0.5f, value, flags), 0u);
  // A marker value just past the two allowed entries: the third sound is in range too, and must
  // neither be written nor counted.
  frames[2].sound = 0xDEAD;
  EXPECT_EQ(GLspr3GetSound(kFig, 0.0f, 1.0f, frames, 2), 2);
  EXPECT_EQ(frames[0].sound, 0x501u);
  EXPECT_EQ(frames[1].sound, 0x502u);
  EXPECT_EQ(frames[2].sound, 0xDEADu);
  // A capacity of zero or less writes nothing and returns 0.
  EXPECT_EQ(GLspr3GetSound(kFig, 0.0f, 1.0f, frames, 0), 0);
  EXPECT_EQ(GLspr3GetSound(kFig, 0.0f, 1.0f, frames, -3), 0);
  EXPECT_EQ(frames[2].sound, 0xDEADu);
}

TEST_F(Spr3Anim, SizesAndObjectSizeOutOfRange) {
  served().obj3(kMesh, tools::spr3SampleCrate(16).build());
  CXvec3 lo, hi;
  GLspr3GetObjSize(kMesh, 0, lo, hi);
  EXPECT_EQ(lo, CXvec3(-32, -64, -32));
  EXPECT_EQ(hi, CXvec3(32, 0, 32));
  capture.clear();
  // The crate has only sub-object 0; asking for the next one gives an empty box and a log entry
  // instead of old values.
  GLspr3GetObjSize(kMesh, 1, lo, hi);
  EXPECT_EQ(lo, CXvec3(0, 0, 0));
  EXPECT_EQ(hi, CXvec3(0, 0, 0));
  EXPECT_NE(log().find("sub-object 1"), std::string::npos);

  // The figure's header box covers its parts over all frames.
  served().spr3(kFig, tools::spr3SampleFigure().build());
  // The time passed in does not narrow the box: at 0.3 the result is still the one for the whole
  // animation.
  GLspr3GetSize(kFig, 0.3f, lo, hi);
  EXPECT_LT((lo - CXvec3(-32, -96, -32)).length(), 0.01f);
  EXPECT_LT((hi - CXvec3(32, 0, 62)).length(), 0.01f);
}

}  // namespace
