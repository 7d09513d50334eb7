// Model descriptions and figures: the sample content compiles and passes the load validation, description errors
// name their line, figure sampling lays sequences back to back with a closing frame, and op words list decoded.
#include "tools/lib/model/spr3_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <tuple>
#include <vector>

#include "core/xcrc32.h"
#include "model/xspr3_anim.h"
#include "quelm_paths.h"
#include "spr3_fixture.h"
#include "support/temp_dir.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_figure.h"
#include "tools/lib/model/spr3_info.h"

namespace {

using spr3test::crashOf;

class Spr3Text : public spr3test::Spr3Test {};

std::string contentText(const char* name) {
  const auto path = std::filesystem::path(QUELM_SOURCE_DIR) / "content" / "models" / name;
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string sampleText() {
  const auto path = std::filesystem::path(QUELM_SOURCE_DIR) / "content" / "models" / "sample.txt";
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(Spr3Text, SampleContentCompilesAndPassesTheLoadValidation) {
  const std::vector<tools::ModelEntry> models = tools::spr3ParseDescription(sampleText());
  ASSERT_EQ(models.size(), 6u);
  for (const tools::ModelEntry& m : models) {
    if (m.figure)
      served().spr3(m.id, m.data);
    else
      served().obj3(m.id, m.data);
    EXPECT_EQ(crashOf([&] { GLbitGet(m.id, 0, m.figure ? 7 : 9, m.figure ? 15 : 17); }), "") << m.name;
  }
  const uint32_t walker = models.back().id;
  float start, end;
  unsigned flags;
  ASSERT_TRUE(GLspr3GetSequence(walker, GLcrc32("walk"), start, end, flags));
  EXPECT_EQ(start, 1.0f);
  EXPECT_EQ(end, 2.0f);
  ASSERT_TRUE(GLspr3GetSequence(walker, GLcrc32("attack"), start, end, flags));
  EXPECT_EQ(GLspr3CountShots(walker, start, end), 1);
  CXvec3 move;
  ASSERT_TRUE(GLspr3GetMoveVector(walker, 1.0f, 1.5f, 1.0f, 1.99f, move));
  EXPECT_NEAR(move.z, 30.0f, 0.01f);
  // The crate's two levels differ in vertex format and answer alike.
  const uint32_t crate = models.front().id;
  EXPECT_EQ(GLspr3GetObj3(crate).vertexSet(GLspr3GetObj3(crate).sub(1, 0)).format, 10u);
  // Its faces have corners of their own, so the wood covers each face whole.
  for (int lod = 0; lod < 2; ++lod)
    EXPECT_EQ(GLspr3GetObj3(crate).vertexSet(GLspr3GetObj3(crate).sub(lod, 0)).count, 24u) << "level " << lod;
}

// The player's legs: the sequences the movement and death states step to lie at the times those states use, every
// step frame falls inside a looping walking or running sequence, and the merge and stump points are there.
TEST_F(Spr3Text, PlayerLegsCarryTheSequencesAtTheTimesThePlayerStepsTo) {
  const std::vector<tools::ModelEntry> models = tools::spr3ParseDescription(contentText("player.txt"));
  for (const tools::ModelEntry& m : models) {
    if (m.figure)
      served().spr3(m.id, m.data);
    else
      served().obj3(m.id, m.data);
  }
  constexpr uint32_t kLegs = 0xA000F010u;
  ASSERT_EQ(crashOf([&] { GLbitGet(kLegs, 0, 7, 15); }), "");
  const struct {
    uint32_t key;
    const char* what;
    bool loops;
  } named[] = {
      {0xC89AD6D7u, "standing", true}, {0xAFA3C774u, "standing, repulsor", true}, {0x70DCC231u, "swimming", true},
      {0xC89D04FEu, "running", true},  {0x02F43899u, "running, repulsor", true},  {0x0D0D67B3u, "walking", true},
      {0xCC042CC1u, "ducking", false}, {0x21147C34u, "standing up", false},       {0x494B64A8u, "moving ducked", true},
      {0xA79D677Cu, "ladder", true},
  };
  std::vector<std::pair<float, float>> loops;
  for (const auto& n : named) {
    float start = 0, end = 0;
    unsigned flags = 0;
    ASSERT_TRUE(GLspr3GetSequence(kLegs, n.key, start, end, flags)) << n.what;
    EXPECT_EQ((flags & 1) != 0, n.loops) << n.what;
    if (n.loops) loops.emplace_back(start, end);
  }
  for (const float step : {80.5f, 80.833f, 2.833f, 3.133f, 81.4f, 81.667f, 80.467f, 80.8f, 92.133f, 92.467f})
    EXPECT_TRUE(
        std::any_of(loops.begin(), loops.end(), [&](const auto& r) { return r.first < step && step < r.second; }))
        << "step frame " << step;
  // Ducking ends on the held ducked pose, and the ducked jump (89.567 .. 89.642) stays in it.
  float start = 0, end = 0;
  unsigned flags = 0;
  ASSERT_TRUE(GLspr3GetSequence(kLegs, 0xCC042CC1u, start, end, flags));
  EXPECT_NEAR(end, 89.567f, 1e-4f);
  ASSERT_TRUE(GLspr3GetSequence(kLegs, GLcrc32("geduckt"), start, end, flags));
  EXPECT_NEAR(start, 89.567f, 1e-4f);
  EXPECT_GE(end, 89.642f);
  // The jump 91.0 .. 91.667 (take-off at 91.0333), and the five deaths, by their times.
  const std::pair<float, float> timed[] = {{91.0f, 91.667f},   {14.0f, 18.167f}, {20.0f, 22.333f},
                                           {24.333f, 26.833f}, {22.667f, 24.0f}, {18.333f, 19.733f}};
  const CXspr3View v = GLspr3GetSpr3(kLegs);
  uint32_t count = 0, offset = 0;
  ASSERT_TRUE(v.table(0, count, offset));
  for (const auto& [from, to] : timed) {
    bool found = false;
    for (uint32_t i = 0; i < count; ++i) {
      const TXspr3Sequence s = v.sequence(offset, i);
      found |= std::fabs(s.start - from) < 1e-4f && std::fabs(s.end - to) < 1e-3f && !(s.flags & 1);
    }
    EXPECT_TRUE(found) << from << " .. " << to;
  }
  // The upper body rides on merge key 0 with argument 0; the stump point is part callback key 1.
  bool merge = false, stump = false;
  uint32_t offs[16];
  const int parts = v.partOffsets(0, offs);
  for (int i = 0; i < parts; ++i) {
    const TXspr3FrameObj o = v.part(offs[i]);
    merge |= o.marker() && o.texKey == kSpr3MarkMerge && o.sub == 0 && o.alpha == 0;
    stump |= o.marker() && o.texKey == kSpr3MarkPart && o.sub == 1;
  }
  EXPECT_TRUE(merge);
  EXPECT_TRUE(stump);
}

// A box with "faces" gives each face four vertices of its own whose texture coordinates span the whole texture;
// the shared corners of a plain box leave the side faces a line of texels (the crate's flat brown sides).
TEST(Spr3BoxFaces, EachFaceHasItsOwnCornersAndTheWholeTexture) {
  const tools::Obj3Geometry shared = tools::obj3Box(CXvec3(-1, -2, -3), CXvec3(1, 2, 3));
  const tools::Obj3Geometry faces = tools::obj3BoxFaces(CXvec3(-1, -2, -3), CXvec3(1, 2, 3));
  ASSERT_EQ(shared.vertices.size(), 8u);
  ASSERT_EQ(faces.vertices.size(), 24u);
  ASSERT_EQ(faces.triangles.size(), 12u);
  for (size_t f = 0; f < 6; ++f) {
    float uMin = 1, uMax = 0, vMin = 1, vMax = 0;
    for (size_t t = 2 * f; t < 2 * f + 2; ++t)
      for (int k = 0; k < 3; ++k) {
        const uint16_t v = faces.triangles[t].v[size_t(k)];
        EXPECT_GE(v, 4 * f) << "face " << f;
        EXPECT_LT(v, 4 * f + 4) << "face " << f;
        // The same corner as the plain box's face.
        const CXvec3 p = faces.vertices[v], q = shared.vertices[shared.triangles[t].v[size_t(k)]];
        EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << "face " << f;
        const auto uv = faces.uvs[faces.triangles[t].uv[size_t(k)]];
        uMin = std::min(uMin, uv[0]), uMax = std::max(uMax, uv[0]);
        vMin = std::min(vMin, uv[1]), vMax = std::max(vMax, uv[1]);
      }
    EXPECT_TRUE(uMin == 0 && uMax == 1 && vMin == 0 && vMax == 1) << "face " << f;
  }
}

TEST(Spr3TextErrors, NameTheirLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"mesh 0x1 a\n  material m\n  box 0 0 0 1 1 1\n", "line 3: a shape before the first 'lod'"},
      {"mesh 0x1 a\nlod inf\n  box 0 0 0 1 1\n", "line 3: 'box' needs 6 values"},
      {"mesh zz a\n", "line 1: not a hex number"},
      {"mesh 0x1 a\n  material m\nlod inf\n box 0 0 0 1 1 1 material=x\n", "line 4: unknown material 'x'"},
      {"mesh 0x1 a\n  material m\nlod inf\n box 0 0 0 1 1 1 format=12\n", "line 4: format must be"},
      {"figure 0x2 f\n  part a - mesh=0\n", "line 2: not a whole number from 0 to -1"},
      {"figure 0x2 f\n  uses 0x1\n  part a b mesh=0\n  part b - mesh=0\n", "end: figure: part 'a' before its parent"},
      {"figure 0x2 f\n  sequence s length=1\n  key a q 0 1\n", "line 3: unknown channel 'q'"},
      {"figure 0x2 f\n  sequence s length=1\n  key a tx 0.5 1\n  key a tx 0.2 1\n", "line 4: key times must ascend"},
      {"shot 1\n", "line 1: 'shot' outside a figure"},
      {"teapot\n", "line 1: unknown item 'teapot'"},
  };
  for (const auto& c : cases) {
    try {
      tools::spr3ParseDescription(c.text);
      ADD_FAILURE() << c.text;
    } catch (const tools::Spr3TextError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// A figure of one mesh at 4 frames a second with a part "body" and the root marker "root".
tools::Spr3Figure bodyAndRootFigure() {
  tools::Spr3Figure f;
  f.mesh(0x10);
  f.rate(4);
  tools::Spr3FigurePart body, root;
  body.name = "body";
  root.name = "root";
  root.markerKind = kSpr3MarkRoot;
  f.part(body).part(root);
  return f;
}

TEST(Spr3Figure, SequencesBackToBackSampledWithAClosingFrame) {
  tools::Spr3Figure f = bodyAndRootFigure();
  tools::Spr3SequenceDef a, b;
  a.name = "a";
  a.length = 1.0f;
  a.tracks.push_back({"body", tools::Spr3Channel::Tx, {{0, 0}, {1, 8}}});
  b.name = "b";
  b.length = 0.5f;
  b.shots = {0.25f};
  b.sounds = {{0.0f, 0x33}};
  f.sequence(a).sequence(b);
  const tools::Bytes bytes = f.builder().build();
  const CXspr3View v(bytes);
  EXPECT_EQ(v.duration(), 1.5f);
  ASSERT_EQ(v.frameCount(), 8u);  // 4 + a's end + 2 + b's end, which closes the period
  const float times[] = {0, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.25f, 1.5f};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(v.frameTime(i), times[i]);
  uint32_t offs[2];
  v.partOffsets(2, offs);
  EXPECT_NEAR(GLspr3OpValue(v.op(offs[0], 0)), 4.0f, 1e-3);  // interpolated halfway
  v.partOffsets(4, offs);
  EXPECT_NEAR(GLspr3OpValue(v.op(offs[0], 0)), 8.0f, 1e-3);  // a's last pose at its end
  v.partOffsets(6, offs);
  EXPECT_NEAR(GLspr3OpValue(v.op(offs[0], 0)), 0.0f, 1e-3);  // not keyed in b: the base value
  uint32_t count, offset;
  ASSERT_TRUE(v.table(1, count, offset));
  EXPECT_FLOAT_EQ(v.shot(offset, 0), 1.25f);
  ASSERT_TRUE(v.table(2, count, offset));
  EXPECT_FLOAT_EQ(v.sound(offset, 0).time, 1.0f);
  ASSERT_TRUE(v.table(0, count, offset));
  EXPECT_EQ(v.sequence(offset, 1).key, GLcrc32("b"));
  EXPECT_FLOAT_EQ(v.sequence(offset, 1).start, 1.0f);
}

// A walk whose root moves 8 units a second loops on: across the loop its root goes on forward by the time passed,
// never back to where the loop began, whether the walk is followed by another sequence or closes the figure's
// period; and at the walk's end the next sequence's first frame is the one shown.
// A part named with a variable turns by the caller's value (what it hangs carries along), and a mesh slot's group
// is stored for the caller's hide mask.
TEST_F(Spr3Text, APartTurnsByTheCallersVariableAndAMeshKeepsItsGroup) {
  const std::vector<tools::ModelEntry> models = tools::spr3ParseDescription(R"(
mesh 0x00307A01 block
  material grey colour=0.5,0.5,0.5
  lod inf
    box -0.5 -0.5 -0.5 0.5 0.5 0.5 material=grey
figure 0x00307A02 swivel
  uses block
  uses block group=4
  variable 0x05069E98 op=0x12
  part base - mesh=block
  part head base mesh=block t=0,-1,0 var=0
  check muzzle head key=0 radius=0.1 t=0,0,2
  sequence stehen length=1.0
)");
  ASSERT_EQ(models.size(), 2u);
  served().obj3(models[0].id, models[0].data);
  served().spr3(models[1].id, models[1].data);
  const CXspr3View v = GLspr3GetSpr3(models[1].id);
  ASSERT_TRUE(v.valid());
  EXPECT_TRUE(v.flags() & kSpr3FlagGroups);
  EXPECT_EQ(v.meshGroup(0), 0u);
  EXPECT_EQ(v.meshGroup(1), 4u);
  const unsigned key = 0;  // check point 0
  CXvec3 still{}, turned{};
  CXmatTransform3 at;
  at.init(CXmat4::T(CXvec3(0, 0, 0)), nullptr);
  GLspr3CalcCheck(models[1].id, 0.0f, at, 1, &key, &still, 0, nullptr);
  const TXspr3Var quarter{0x05069E98u, float(M_PI / 2)};
  GLspr3CalcCheck(models[1].id, 0.0f, at, 1, &key, &turned, 1, &quarter);
  EXPECT_NEAR(still.z, 2, 1e-4f) << "unturned, the muzzle lies ahead";
  EXPECT_NEAR(still.x, 0, 1e-4f);
  EXPECT_NEAR(std::fabs(turned.x), 2, 1e-4f) << "a quarter turn about y takes it to the side";
  EXPECT_NEAR(turned.z, 0, 1e-4f);
  EXPECT_NEAR(turned.y, -1, 1e-4f) << "the turn is about the head's own place";
  EXPECT_THROW(tools::spr3ParseDescription(
                   "mesh 0x00307A03 b\n  material m\n  lod inf\n    box 0 0 0 1 1 1 material=m\nfigure 0x00307A04 f\n"
                   "  uses b\n  part p - mesh=b var=0\n  sequence s length=1\n"),
               tools::Spr3TextError)
      << "a variable the figure does not have";
}

TEST_F(Spr3Text, ALoopingWalksRootMotionGoesOnForwardAcrossTheLoop) {
  const struct {
    const char* what;
    bool walkFirst;
  } cases[] = {{"walk before a stand", true}, {"walk closing the period", false}};
  for (const auto& c : cases) {
    tools::Spr3Figure f = bodyAndRootFigure();
    tools::Spr3SequenceDef walk, stand;
    walk.name = "walk";
    walk.length = 1.0f;
    walk.tracks.push_back({"root", tools::Spr3Channel::Tz, {{0, 0}, {1, 8}}});
    stand.name = "stand";
    stand.length = 0.5f;
    stand.tracks.push_back({"body", tools::Spr3Channel::Tx, {{0, 3}, {0.5f, 3}}});
    if (c.walkFirst)
      f.sequence(walk).sequence(stand);
    else
      f.sequence(stand).sequence(walk);
    constexpr uint32_t kLoopFigure = 0x00302777u;
    served().spr3(kLoopFigure, f.builder().build());
    float start = 0, end = 0;
    unsigned flags = 0;
    ASSERT_TRUE(GLspr3GetSequence(kLoopFigure, GLcrc32("walk"), start, end, flags)) << c.what;
    CXvec3 move;
    // From a quarter before the end to a quarter past the start: half a second's walk.
    ASSERT_TRUE(GLspr3GetMoveVector(kLoopFigure, end - 0.25f, start + 0.25f, start, end, move)) << c.what;
    EXPECT_NEAR(move.z, 4.0f, 1e-3) << c.what;
    ASSERT_TRUE(GLspr3GetMoveVector(kLoopFigure, start + 0.25f, end - 0.25f, start, end, move)) << c.what;
    EXPECT_NEAR(move.z, 4.0f, 1e-3) << c.what;
    // The frame shown at the walk's start is its own first pose, at the stand's start the stand's.
    const CXspr3View v = GLspr3GetSpr3(kLoopFigure);
    float standStart = 0, standEnd = 0;
    ASSERT_TRUE(GLspr3GetSequence(kLoopFigure, GLcrc32("stand"), standStart, standEnd, flags)) << c.what;
    for (const auto& [t, bodyX] : {std::pair{start, 0.0f}, std::pair{standStart, 3.0f}}) {
      uint32_t offs[2];
      v.partOffsets(GLspr3CurrentFrame(v, t), offs);
      EXPECT_NEAR(GLspr3OpValue(v.op(offs[0], 0)), bodyX, 1e-3) << c.what << " at " << t;
    }
  }
}

// A figure with one mesh part, for the timeline and key cases below.
std::string figureWith(const std::string& sequences) {
  return "mesh 0x1 m\n  material c\n  lod inf\n    box 0 0 0 1 1 1 material=c\n"
         "figure 0x2 f\n  rate 10\n  uses m\n  part body - mesh=m\n" +
         sequences;
}

// The figure's sequences as (key, start, end) in table order.
std::vector<std::tuple<uint32_t, float, float>> sequencesOf(const std::string& text) {
  const std::vector<tools::ModelEntry> models = tools::spr3ParseDescription(text);
  const CXspr3View v(models.back().data);
  uint32_t count = 0, offset = 0;
  std::vector<std::tuple<uint32_t, float, float>> out;
  if (!v.table(0, count, offset)) return out;
  for (uint32_t i = 0; i < count; ++i) {
    const auto s = v.sequence(offset, i);
    out.emplace_back(s.key, s.start, s.end);
  }
  return out;
}

TEST(Spr3TextAlias, StoresAFigureAgainUnderEachIdByNameOrIdAndRefusesUnknownFiguresAndTakenIds) {
  const std::vector<tools::ModelEntry> models = tools::spr3ParseDescription(
      figureWith("  sequence stehen length=1\n") + "alias 0xA000F002 f\nalias 0xA000C150 0x00000002\n");
  ASSERT_EQ(models.size(), 4u);
  for (size_t i : {size_t(2), size_t(3)}) {
    EXPECT_TRUE(models[i].figure);
    EXPECT_EQ(models[i].data, models[1].data) << "the same figure";
  }
  EXPECT_EQ(models[2].id, 0xA000F002u);
  EXPECT_EQ(models[3].id, 0xA000C150u);
  const struct {
    std::string text;
    const char* message;
  } refused[] = {
      {figureWith("") + "alias 0x9 nobody\n", "line 9: alias: no figure 'nobody' above this line"},
      {figureWith("") + "alias 0x1 f\n", "line 9: alias: 0x00000001 is taken by 'm'"},
      {"alias 0x9 0x00000001\n" + figureWith(""), "line 1: alias: no figure '0x00000001' above this line"},
  };
  for (const auto& r : refused) {
    try {
      tools::spr3ParseDescription(r.text);
      ADD_FAILURE() << r.text;
    } catch (const tools::Spr3TextError& e) {
      EXPECT_EQ(std::string(e.what()), r.message);
    }
  }
}

TEST(Spr3TextKeys, HashWithEightHexDigitsIsAKeyAnyOtherHashAComment) {
  using Row = std::tuple<uint32_t, float, float>;
  const struct {
    const char* line;
    bool refused;
    std::vector<Row> sequences;
  } cases[] = {
      {"  sequence #0D0D67B3 length=1\n", false, {Row{0x0D0D67B3u, 0, 1}}},
      {"  sequence #0d0d67b3 length=1\n", false, {Row{0x0D0D67B3u, 0, 1}}},
      {"  sequence\t#A79D677C\tlength=1\r\n", false, {Row{0xA79D677Cu, 0, 1}}},
      {"  sequence walk length=1 # 12 frames\n", false, {Row{GLcrc32("walk"), 0, 1}}},
      {"  sequence walk length=1 #0D0D67B3x\n", false, {Row{GLcrc32("walk"), 0, 1}}},
      {"  sequence walk length=1 #0D0D67B\n", false, {Row{GLcrc32("walk"), 0, 1}}},
      {"  sequence walk length=1#0D0D67B3\n", false, {Row{GLcrc32("walk"), 0, 1}}},
      {"# sequence #0D0D67B3 length=1\n", false, {}},
      {"  sequence walk#0D0D67B3 length=1\n", true, {}},  // cut at the '#': no length
      {"  sequence #0D0D67B3x length=1\n", true, {}},     // a comment from the '#': no name
      {"#0D0D67B3 length=1\n", true, {}},                 // a key where an item belongs
  };
  for (const auto& c : cases) {
    const std::string text = figureWith(c.line);
    if (c.refused)
      EXPECT_THROW(tools::spr3ParseDescription(text), tools::Spr3TextError) << c.line;
    else
      EXPECT_EQ(sequencesOf(text), c.sequences) << c.line;
  }
}

TEST(Spr3TextTimeline, SequencesStartWhereGivenAndTheNextOnesFollow) {
  const std::string text = figureWith(
      "  sequence stand length=1\n"
      "    key body tx 0 1\n"
      "  sequence #0D0D67B3 at=2.5 length=1\n"
      "    key body tx 0 5\n"
      "    key body tx 1 7\n"
      "    shot 0.3\n"
      "  sequence after length=0.5\n"
      "  sequence jump at=91 length=0.667\n");
  using Row = std::tuple<uint32_t, float, float>;
  const std::vector<Row> want = {Row{GLcrc32("stand"), 0, 1}, Row{0x0D0D67B3u, 2.5f, 3.5f},
                                 Row{GLcrc32("after"), 3.5f, 4.0f}, Row{GLcrc32("jump"), 91.0f, 91.667f}};
  EXPECT_EQ(sequencesOf(text), want);

  const std::vector<tools::ModelEntry> models = tools::spr3ParseDescription(text);
  const CXspr3View v(models.back().data);
  EXPECT_FLOAT_EQ(v.duration(), 91.667f);
  // Frames only where sequences are: 10 + 10 + 5 + 7 and each one's end (the last one's closing the period), not
  // one per tenth over 91 s.
  EXPECT_EQ(v.frameCount(), 36u);
  // A time in a gap shows the last frame before it (the end of the sequence before it), its shot at its own time.
  EXPECT_FLOAT_EQ(v.frameTime(GLspr3CurrentFrame(v, 3.2f)), 3.2f);
  EXPECT_FLOAT_EQ(v.frameTime(GLspr3CurrentFrame(v, 50.0f)), 4.0f);
  uint32_t offs[1];
  v.partOffsets(GLspr3CurrentFrame(v, 3.0f), offs);
  EXPECT_NEAR(GLspr3OpValue(v.op(offs[0], 0)), 6.0f, 1e-3);
  uint32_t count = 0, offset = 0;
  ASSERT_TRUE(v.table(1, count, offset));
  ASSERT_EQ(count, 1u);
  EXPECT_FLOAT_EQ(v.shot(offset, 0), 2.8f);
}

TEST(Spr3TextTimeline, OverlapsRepeatedKeysAndBadStartsAreRefusedNamingTheLine) {
  char keyOfA[10];
  std::snprintf(keyOfA, sizeof keyOfA, "#%08X", GLcrc32("a"));
  const std::string givenKeyOfA = std::string("  sequence a length=1\n  sequence ") + keyOfA + " at=4 length=1\n";
  const struct {
    std::string sequences;  // from line 9 on
    const char* message;
  } cases[] = {
      {"  sequence a at=2 length=1\n  sequence b at=2.5 length=1\n",
       "line 10: sequence 'b' (2.5 .. 3.5) overlaps the one of line 9 (2 .. 3)"},
      {"  sequence a at=2 length=1\n  sequence b at=1.5 length=1\n", "line 10: sequence 'b' (1.5 .. 2.5) overlaps"},
      {"  sequence a at=5 length=1\n  sequence b at=1 length=10\n", "line 10: sequence 'b' (1 .. 11) overlaps"},
      {"  sequence a at=5 length=1\n  sequence b at=1 length=1\n  sequence c length=4\n",
       "line 11: sequence 'c' (2 .. 6) overlaps the one of line 9"},
      {"  sequence walk at=1 length=1\n  sequence #0D0D67B3 length=1\n  sequence walk at=9 length=1\n",
       "line 11: sequence 'walk': its key is taken on line 9"},
      {givenKeyOfA, "line 10: sequence '#"},
      {"  sequence a at=-1 length=1\n", "line 9: a sequence cannot start before 0"},
      {"  sequence a at=x length=1\n", "line 9: not a number: 'x'"},
      {"  sequence a at=1 length=0\n", "line 9: a sequence's length must be above 0"},
      {"  sequence #0D0D67B3 at=1\n", "line 9: 'sequence' needs length=<seconds>"},
      {"  sequence a at=99999.5 length=1\n", "line 9: a sequence must end by 100000 s"},
      {"  sequence a length=inf\n", "line 9: a sequence must end by 100000 s"},
      {"  rate 100000\n  sequence a length=1000\n", "end: figure: more than 65536 frames"},
  };
  for (const auto& c : cases) {
    try {
      tools::spr3ParseDescription(figureWith(c.sequences));
      ADD_FAILURE() << c.sequences;
    } catch (const tools::Spr3TextError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // Back to back, and before an earlier one with a gap, is fine.
  EXPECT_NO_THROW(tools::spr3ParseDescription(figureWith("  sequence a at=2 length=1\n  sequence b at=3 length=1\n")));
  EXPECT_NO_THROW(tools::spr3ParseDescription(figureWith("  sequence a at=5 length=1\n  sequence b at=0 length=5\n")));
}

// A figure built in code checks its timeline too: out of order starts are laid in time order, overlaps refused.
TEST(Spr3Figure, GivenStartsAreLaidInTimeOrderAndOverlapsRefused) {
  tools::Spr3Figure f;
  f.mesh(0x10);
  f.rate(2);
  tools::Spr3FigurePart body;
  body.name = "body";
  f.part(body);
  tools::Spr3SequenceDef late, early;
  late.name = "late";
  late.start = 10.0f;
  late.length = 1.0f;
  early.key = 0x12345678u;
  early.start = 1.0f;
  early.length = 1.0f;
  f.sequence(late).sequence(early);
  const tools::Bytes bytes = f.builder().build();
  const CXspr3View v(bytes);
  EXPECT_FLOAT_EQ(v.duration(), 11.0f);
  const float times[] = {1.0f, 1.5f, 2.0f, 10.0f, 10.5f, 11.0f};
  ASSERT_EQ(v.frameCount(), 6u);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(v.frameTime(i), times[i]);
  uint32_t count, offset;
  ASSERT_TRUE(v.table(0, count, offset));
  EXPECT_EQ(v.sequence(offset, 0).key, 0x12345678u);
  EXPECT_EQ(v.sequence(offset, 1).key, GLcrc32("late"));

  tools::Spr3SequenceDef inside;
  inside.name = "inside";
  inside.start = 10.5f;
  f.sequence(inside);
  EXPECT_THROW(f.builder(), std::invalid_argument);
}

TEST(Spr3Listing, OpWordsDecode) {
  EXPECT_EQ(tools::spr3DescribeOp(tools::spr3Translate(1, 12.5f).word()), "translate y 12.5");
  EXPECT_EQ(tools::spr3DescribeOp(tools::spr3Scale(2, 2).word()), "scale z 2");
  EXPECT_EQ(tools::spr3DescribeOp(tools::spr3FaceCamera().word()), "face camera");
  EXPECT_EQ(tools::spr3DescribeOp(tools::Spr3Op{0x20, 1}.word()), "skip (code 0x20)");
  EXPECT_EQ(tools::spr3DescribeOp(tools::spr3Variable(1, 1).word()).rfind("variable slot 1, unmapped: translate y", 0),
            0u);
}

}  // namespace

namespace {

TEST(Spr3Tools, MdlcWritesAContainerThatMdlinfoValidatesAndLists) {
  testsupport::TempDir dir;
  const std::string source = (std::filesystem::path(QUELM_SOURCE_DIR) / "content" / "models" / "sample.txt").string();
  const std::string bit = (std::filesystem::path(dir.path()) / "models.bit").string();
  std::ostringstream out, err;
  ASSERT_EQ(tools::mdlcMain({source, bit}, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("00050100 spr3 walker"), std::string::npos);

  std::ostringstream list, listErr;
  ASSERT_EQ(tools::mdlinfoMain({"--at", "1.35", bit, "00050100"}, list, listErr), 0) << listErr.str();
  EXPECT_NE(list.str().find("at 1.35: frame 14"), std::string::npos) << list.str();
  EXPECT_NE(list.str().find("motion root key 0 at (0, 0, 18)"), std::string::npos) << list.str();
  EXPECT_NE(list.str().find("rotate x"), std::string::npos);

  std::ostringstream none, noneErr;
  EXPECT_EQ(tools::mdlcMain({bit + ".missing", bit}, none, noneErr), 1);
  EXPECT_EQ(tools::mdlinfoMain({"--at", "x", bit}, none, noneErr), 2);
}

}  // namespace

namespace {

TEST(Spr3Tools, MdlinfoDrawsAModelThroughTheRecordingDriver) {
  testsupport::TempDir dir;
  const std::string source = (std::filesystem::path(QUELM_SOURCE_DIR) / "content" / "models" / "sample.txt").string();
  const std::string bit = (std::filesystem::path(dir.path()) / "models.bit").string();
  std::ostringstream out, err;
  ASSERT_EQ(tools::mdlcMain({source, bit}, out, err), 0) << err.str();

  std::ostringstream drawn, drawErr;
  ASSERT_EQ(tools::mdlinfoMain({"--draw", "00050100", "--at", "0.5", "--eye", "0,-40,-300", bit}, drawn, drawErr), 0)
      << drawErr.str();
  const std::string report = drawn.str();
  EXPECT_EQ(report.rfind("00050100 from (0, -40, -300): ", 0), 0u) << report;
  EXPECT_EQ(report.find(" 0 triangles"), std::string::npos) << report;
  EXPECT_NE(report.find("  DrawIndex 4 "), std::string::npos) << report;
  // Looking away, nothing is drawn.
  std::ostringstream away, awayErr;
  ASSERT_EQ(
      tools::mdlinfoMain({"--draw", "00050100", "--angles", "0,3.14159,0", "--eye", "0,-40,-300", bit}, away, awayErr),
      0);
  EXPECT_NE(away.str().find("0 draw calls, 0 triangles"), std::string::npos) << away.str();

  std::ostringstream bad, badErr;
  EXPECT_EQ(tools::mdlinfoMain({"--draw", "00050100", "--eye", "1,2", bit}, bad, badErr), 2);
  EXPECT_EQ(tools::mdlinfoMain({"--draw", "00099999", bit}, bad, badErr), 1);
}

}  // namespace
