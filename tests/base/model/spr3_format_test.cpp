// Model formats: sample models pass the load validation, each corruption is rejected with a message naming the
// entry and the fault, shared levels of detail resolve to one record, the normal tables and op words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "core/xcrc32.h"
#include "model/xspr3_anim.h"
#include "model/xspr3_tess.h"
#include "spr3_fixture.h"

namespace {

using spr3test::crashOf;
using spr3test::put16;
using spr3test::put32;
using spr3test::putF;
using tools::Bytes;

// Drives the load validation of both model formats with images built in memory, then checks the
// normal table and the op word encoding that those formats rely on. The load tests serve an image
// under an id and fetch it through GLbitGet inside crashOf, which turns a fatal error into text
// and gives an empty string when the load returns. The corruption tests read offsets from a good
// image, patch one value in a copy, and look for the entry's name and the fault in that text. The
// table and op tests need no served entry and run without the fixture.
class Spr3Format : public spr3test::Spr3Test {};

constexpr uint32_t kSpr3FormatId = 0x00301000;

TEST_F(Spr3Format, SampleModelsPassTheLoadValidation) {
  const struct {
    uint32_t id;
    Bytes data;
    bool obj3;
  } cases[] = {{1, tools::spr3SampleCrate(32).build(), true},
               {2, tools::spr3SampleCrate(16).build(), true},
               {3, tools::spr3SampleCrate(10).build(), true},
               {4, tools::spr3SampleSphere(16).build(), true},
               {5, tools::spr3SampleFigure().build(), false}};
  for (const auto& c : cases) {
    if (c.obj3)
      served().obj3(c.id, c.data);
    else
      served().spr3(c.id, c.data);
    // A mesh is fetched as kind 9/17 and an animated object as 7/15, the same pairs they are
    // served under. An empty text means that the fetch returned without a fatal error.
    EXPECT_EQ(crashOf([&] { GLbitGet(c.id, 0, c.obj3 ? 9 : 7, c.obj3 ? 17 : 15); }), "") << c.id;
  }
}

TEST_F(Spr3Format, CorruptStaticMeshesAreRejectedNamingTheFault) {
  const Bytes good = tools::spr3SampleCrate(32).build();
  const CXobj3View v(good);
  const TXobj3Sub sub = v.sub(0, 0);
  // The first block starts 4 bytes into the stream. Its byte 1 is the material index and its byte
  // 4 holds flags of the first code, which is what two of the cases below patch.
  const uint64_t firstBlock = sub.stream + 4;
  // The offsets come from the good image and stay valid in the copies because no case changes the
  // size. Counts of 0 and 9 try the level-of-detail limit from both sides, and normal index 2562
  // is the first one past the 2562-entry table.
  const struct {
    const char* what;
    std::function<void(Bytes&)> corrupt;
    std::vector<std::string> words;
  } cases[] = {
      {"lod offset past the end", [&](Bytes& b) { put32(b, 8, uint32_t(b.size() + 100)); }, {"lod 0", "past the end"}},
      {"L of 0", [](Bytes& b) { put32(b, 4, 0); }, {"level-of-detail count (0)"}},
      {"L of 9", [](Bytes& b) { put32(b, 4, 9); }, {"level-of-detail count (9)"}},
      {"vertex format 12", [&](Bytes& b) { put32(b, sub.vertexSet + 4, 12); }, {"vertex format (12)"}},
      {"stream vertex >= V", [&](Bytes& b) { put32(b, sub.vertexSet, 2); }, {"vertex index at or above"}},
      {"texture index past a set",
       [&](Bytes& b) { put32(b, v.textureSetOffset(sub, 0) + 4, 3); },
       {"texture index past a texture set"}},
      {"material >= M", [&](Bytes& b) { b[firstBlock + 1] = 1; }, {"block 0", "material index", "(1)"}},
      {"stream past the entry",
       [&](Bytes& b) { put32(b, v.subOffset(0, 0) + 4, uint32_t(b.size() - 4)); },
       {"stream: read past the end"}},
      {"face-normal cursor past its list", [&](Bytes& b) { put16(b, sub.faceNormals, 2); }, {"face-normal cursor"}},
      {"normal index 2562", [&](Bytes& b) { put16(b, sub.faceNormals + 2, 2562); }, {"face normal index (2562)"}},
      {"lighting-cache code flag", [&](Bytes& b) { b[firstBlock + 4] |= 0x80; }, {"lighting-cache"}},
      {"sphere radius not a number",
       [](Bytes& b) { putF(b, kObj3SpheresAt + 16, std::numeric_limits<float>::quiet_NaN()); },
       {"sphere 0"}},
  };
  for (const auto& c : cases) {
    Bytes bad = good;
    c.corrupt(bad);
    // The same id is served again for each case, so the fetch that follows has to see the new
    // bytes and not those of the case before.
    served().obj3(kSpr3FormatId, bad);
    const std::string text = crashOf([] { GLbitGet(kSpr3FormatId, 0, 9, 17); });
    EXPECT_NE(text.find("obj3 #00301000"), std::string::npos) << c.what << ": " << text;
    // The words are searched for one by one, so a message may be reworded around them as long as
    // it still names the place and the bad value.
    for (const std::string& w : c.words) EXPECT_NE(text.find(w), std::string::npos) << c.what << ": " << text;
  }
}

TEST_F(Spr3Format, CorruptAnimatedObjectsAreRejectedNamingTheFault) {
  const Bytes good = tools::spr3SampleFigure().build();
  const CXspr3View v(good);
  const uint32_t frame0 = v.frameOffset(0), frame1 = v.frameOffset(1);
  const uint64_t record0 = frame0 + kSpr3PartsAt;
  // The extension pairs follow the mesh table, which takes 8 bytes per mesh. Patching ext + 4 and
  // ext + 12 changes the second word of the first and of the second pair.
  const uint64_t ext = uint64_t(v.header().meshTable) + 8ull * v.meshCount();
  // Part records are 12 bytes long, with the parent at byte 0, the mesh slot at byte 1 and the
  // marker kind at byte 2, so record0 + 12 + 1 is the mesh slot of part 1. Parent 1 in part 0 is
  // refused because a parent has to come before the parts that hang on it.
  const struct {
    const char* what;
    std::function<void(Bytes&)> corrupt;
    std::vector<std::string> words;
  } cases[] = {
      {"duration 0", [](Bytes& b) { putF(b, 4, 0); }, {"duration"}},
      {"duration infinite", [](Bytes& b) { putF(b, 4, INFINITY); }, {"duration"}},
      {"F = 0", [](Bytes& b) { put32(b, 564, 0); }, {"frame count (0)"}},
      {"descending frame times", [&](Bytes& b) { putF(b, frame1, -1); }, {"frame 1", "frame time"}},
      {"256 parts", [&](Bytes& b) { put32(b, frame0 + 44, 256); }, {"frame 0", "part count (256)"}},
      {"parent after its record", [&](Bytes& b) { b[record0] = 1; }, {"frame 0 part 0", "parent"}},
      {"mesh slot >= N", [&](Bytes& b) { b[record0 + 12 + 1] = 1; }, {"part 1", "mesh slot", "(1)"}},
      {"marker kind 4", [&](Bytes& b) { b[record0 + 2] = 4; }, {"marker kind (4)"}},
      {"variable count 17", [](Bytes& b) { put32(b, 44, 17); }, {"variable count (17)"}},
      {"extension pair past the end", [&](Bytes& b) { put32(b, ext + 4, 1000000); }, {"extension", "past the end"}},
      {"extension table count past the pairs",
       [&](Bytes& b) { put32(b, ext + 12, uint32_t(b.size())); },
       {"extension table 2", "past the end"}},
  };
  for (const auto& c : cases) {
    Bytes bad = good;
    c.corrupt(bad);
    served().spr3(kSpr3FormatId, bad);
    const std::string text = crashOf([] { GLbitGet(kSpr3FormatId, 0, 7, 15); });
    EXPECT_NE(text.find("spr3 #00301000"), std::string::npos) << c.what << ": " << text;
    for (const std::string& w : c.words) EXPECT_NE(text.find(w), std::string::npos) << c.what << ": " << text;
  }
}

TEST_F(Spr3Format, SharedLevelsOfDetailResolveToOneRecordAndOtherKindsPassUnchanged) {
  served().obj3(kSpr3FormatId, tools::spr3SampleCrate(16).build());
  const CXobj3View v = GLspr3GetObj3(kSpr3FormatId);
  ASSERT_TRUE(v.valid());
  EXPECT_EQ(v.header().lodCount, 2u);
  // Both levels point at one stored record, so a change to that record would show in both. The
  // byte comparison below confirms that the sub-meshes read through either level are identical.
  EXPECT_EQ(v.lodOffset(0), v.lodOffset(1));
  const TXobj3Sub a = v.sub(0, 0), b = v.sub(1, 0);
  EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));
  EXPECT_TRUE(std::isinf(v.lod(0).switchSize));

  // Seven bytes could not hold a model, yet as kind 1/11 they load without complaint. The payload
  // starts 12 bytes past the pointer that GLbitGet returns.
  const Bytes garbage = {1, 2, 3, 4, 5, 6, 7};
  served().serve(kSpr3FormatId + 1, 1, 11, garbage);
  const auto* p = static_cast<const uint8_t*>(GLbitGet(kSpr3FormatId + 1, 0, 1, 11));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Bytes(p + 12, p + 12 + garbage.size()), garbage);
}

TEST_F(Spr3Format, AnEntryOfTheWrongKindIsFatal) {
  // The expected text names the wanted kind, so the failure has to come from the kind check and
  // not from reading the zero bytes as a header.
  served().serve(kSpr3FormatId, 1, 11, Bytes(600, 0));
  EXPECT_NE(crashOf([] { GLspr3GetSpr3(kSpr3FormatId); }).find("not 7/15"), std::string::npos);
}

TEST(Spr3Normals, TableCornersLengthsUniquenessAndChecksum) {
  const auto big = GLspr3tess4();
  const auto small = GLspr3tess2();
  // Splitting an icosahedron's faces in four n times gives 10 * 4^n + 2 corners: 2562 for n = 4
  // and 162 for n = 2. The small table is the start of the big one, so an index below 162 means
  // the same normal in both.
  ASSERT_EQ(big.size(), 2562u);
  ASSERT_EQ(small.size(), 162u);
  EXPECT_EQ(small.data(), big.data());
  const float y = 0.4472f, r = 0.8944f;
  EXPECT_NEAR(big[0].y, 1, 1e-6);
  EXPECT_NEAR(big[1].y, -1, 1e-6);
  // Entries 2 to 11 are the ten icosahedron corners between the poles, 36 degrees apart and
  // alternately above and below the equator. For k = 1 the entry is 3, with x = 0.8944 * sin 36 =
  // 0.5257 and z = 0.8944 * cos 36 = 0.7236, the values checked after the loop.
  for (int k = 0; k < 10; ++k) {
    const float a = float(k) * float(M_PI) / 5.0f;
    const CXvec3 want(r * std::sin(a), k % 2 ? -y : y, r * std::cos(a));
    EXPECT_LT((big[size_t(k) + 2] - want).length(), 2e-4f) << k;
  }
  EXPECT_NEAR(big[3].x, 0.5257f, 1e-4);
  EXPECT_NEAR(big[3].z, 0.7236f, 1e-4);
  for (const CXvec3& n : big) EXPECT_NEAR(n.length(), 1.0f, 1e-6f);
  std::vector<CXvec3> sorted(big.begin(), big.end());
  std::sort(sorted.begin(), sorted.end(), [](const CXvec3& a, const CXvec3& b) {
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
  });
  // Two unit vectors are at most 2 apart, or 4 when squared, so 10 lies above any pair and the
  // first comparison replaces it. All of the roughly 3.3 million pairs are compared, which rules
  // out duplicate entries.
  float nearest = 10;
  for (size_t i = 0; i < big.size(); ++i)
    for (size_t j = i + 1; j < big.size(); ++j) nearest = std::min(nearest, (big[i] - big[j]).length2());
  EXPECT_GT(nearest, 1e-4f);
  // Each level splits a face into four, so the count goes from 20 at level 0 to 20 * 256 = 5120 at
  // level 4.
  for (int level = 0; level <= 4; ++level) EXPECT_EQ(GLspr3tessFaces(level).size(), size_t(20) << (2 * level));
  // Stored meshes index the table: its order is pinned.
  const std::string_view bytes(reinterpret_cast<const char*>(big.data()), big.size_bytes());
  // The checksum covers the raw float bytes, so a different rounding in the table's calculation
  // changes it even when the tolerance checks above still pass.
  EXPECT_EQ(GLcrc32(bytes), 1148270221u);
}

TEST(Spr3Normals, NearestEntryLookup) {
  const auto big = GLspr3tess4();
  // Entries 161 and 162 lie on either side of the small table's end, and 2561 is the last entry.
  // The scaled lookup shows that the length of the direction does not matter.
  for (const int i : {0, 1, 7, 161, 162, 1000, 2561}) {
    EXPECT_EQ(GLspr3tessNearest(big[size_t(i)], 2562), i);
    EXPECT_EQ(GLspr3tessNearest(big[size_t(i)] * 3.0f, 2562), i);
  }
  // The second argument limits the search to the start of the table, so the direction of entry
  // 2000 must resolve to a neighbour below 162.
  EXPECT_LT(GLspr3tessNearest(big[2000], 162), 162);
}

TEST(Spr3Ops, BuilderOpWordsDecodeToTheirCodeAndValue) {
  // Plain ops have even codes and each axis adds 2: translate y is 0x02, scale y 0x0A, rotate z
  // 0x14. Variable ops have odd codes, twice the slot plus 1, so slot 5 gives 0x0B and slot 31
  // gives 0x3F.
  const struct {
    tools::Spr3Op op;
    uint32_t code;
  } cases[] = {{tools::spr3Translate(0, 12.5f), 0x00},   {tools::spr3Translate(1, -3.1f), 0x02},
               {tools::spr3Translate(2, 1e-3f), 0x04},   {tools::spr3Scale(1, 0.5f), 0x0A},
               {tools::spr3Rotate(0, 3.14159f), 0x10},   {tools::spr3Rotate(2, -0.7f), 0x14},
               {tools::spr3FaceCamera(), 0x16},          {tools::spr3Variable(5, 2.0f), 0x0B},
               {tools::spr3Variable(31, 1234.5f), 0x3F}, {tools::spr3Scale(2, 65536.0f), 0x0C}};
  // The tolerance below scales with the value, so its floor of 1e-37 is what leaves room for an op
  // whose value is 0, where the relative part vanishes.
  for (const auto& c : cases) {
    const uint32_t word = c.op.word();
    EXPECT_EQ(GLspr3OpCode(word), c.code);
    // The code takes the lowest 8 of 23 mantissa bits: a relative error below 2^-15.
    EXPECT_NEAR(GLspr3OpValue(word), c.op.value, std::max(std::fabs(c.op.value) * 0x1p-15f, 1e-37f)) << c.code;
  }
}

}  // namespace
