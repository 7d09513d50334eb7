// Model natives: each query against the direct call with the script transform, bad ids and counts (nothing
// done, 0, a log line), and the picture count, duration and boxes read from the entries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../model/spr3_fixture.h"
#include "core/xcrc32.h"
#include "math/xvector.h"
#include "model/xspr3_anim.h"
#include "model/xspr3_line.h"
#include "model/xspr3_material.h"
#include "natives/xsl_natives.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"
#include "tools/lib/model/spr3_builder.h"

namespace {

using tools::kSampleCrateId;
using tools::kSampleFigureId;

// Compares the model natives with the direct engine calls behind them. The natives take no
// transform but use the script's matrix, which SetUp moves and turns, and the direct calls are
// given that same matrix explicitly. The fixture serves a mesh (the crate), an animated model (the
// figure) and a plain data entry, kData, while kAbsent is never served, so a native can be refused
// for a missing entry or for one of the wrong kind. The preload test adds a recording render
// driver and reads back the calls it received.
constexpr uint32_t kData = 0x00302900;
constexpr uint32_t kAbsent = 0x00302901;

CXvec3 vec(const r_vector& v) { return {v.x, v.y, v.z}; }
// Allows a difference of 0.001 for each coordinate, as the two sides may round differently; the
// label tells which query failed.
void expectNear(const r_vector& a, const CXvec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

class ModelNatives : public spr3test::Spr3Test {
 protected:
  void SetUp() override {
    Spr3Test::SetUp();
    served().obj3(kSampleCrateId, tools::spr3SampleCrate().build());
    served().spr3(kSampleFigureId, tools::spr3SampleFigure().build());
    // This entry exists but is neither a mesh nor an animated model, so the natives must check its
    // kind and not only that it is there.
    served().serve(kData, 1, 11, tools::Bytes(16, 0));
    // The script places the model 100 units along x, turned a quarter about y.
    fA_vecmatinit();
    r_vector at{100, 0, 0};
    fB_vecmatmove(at);
    // The turn comes after the move so that the model turns about its own origin, which stays at
    // (100, 0, 0). In the other order the quarter turn would swing that point onto the z axis.
    fB_vecmatroty(90);
  }
  void TearDown() override {
    // The script matrix is global, so it is reset here or the placement would leak into later
    // tests.
    fA_vecmatinit();
    Spr3Test::TearDown();
  }
};

TEST_F(ModelNatives, QueriesMatchTheDirectCallsWithTheScriptTransform) {
  // The same matrix the natives use, so both sides of each comparison place the model alike.
  const CXmatTransform3& tm = GLslcppTransform();
  const uint32_t id = kSampleFigureId;

  r_vector mn{}, mx{};
  fE_spr3getsize(id, 0.3f, mn, mx);
  CXvec3 dmn, dmx;
  GLspr3GetSize(id, 0.3f, dmn, dmx);
  expectNear(mn, dmn, "size min");
  expectNear(mx, dmx, "size max");

  EXPECT_EQ(fD_spr3doescheckexist(id, 0.3f, 1), 1);
  EXPECT_EQ(fD_spr3doescheckexist(id, 0.3f, 7), 0);

  // Check point kind 1 key 1, and a key no marker has.
  const uint32_t keys[2] = {1, 7};
  // Filled with 9s, so the zero expected for the absent key must have been written by the native.
  r_vector out[2] = {{9, 9, 9}, {9, 9, 9}};
  fF_spr3calccheck(id, 0.3f, 2, keys, out);
  CXvec3 direct[2];
  GLspr3CalcCheck(id, 0.3f, tm, 2, keys, direct, 0, nullptr);
  expectNear(out[0], direct[0], "check point");
  expectNear(out[1], CXvec3(0, 0, 0), "absent check point");
  CXmatTransform3 identity;
  identity.init(CXmat4::_I, nullptr);
  CXvec3 unplaced[2];
  GLspr3CalcCheck(id, 0.3f, identity, 2, keys, unplaced, 0, nullptr);
  // Turning about y and moving keeps the distance to the model's origin, now at (100, 0, 0).
  const CXvec3 rel(out[0].x - 100, out[0].y, out[0].z);
  // For example, a point at (3, 0, 4) in the model is 5 from its origin and still 5 away after the
  // turn and the move. The direct call shares the matrix, so only this check against the unplaced
  // point tests the placement itself.
  EXPECT_NEAR(rel.length(), unplaced[0].length(), 1e-3f) << "placed by the script transform";
  // If the transform were ignored, both x values would be equal and the difference 0.
  EXPECT_GT(std::abs(out[0].x - unplaced[0].x), 1.0f) << "placed by the script transform";

  r_vector outVar[1] = {{9, 9, 9}};
  // A count of 0 with no variable array is valid and must give the same point as the plain call; a
  // count of 2 with no array is refused in the next test.
  fH_spr3calccheckvar(id, 0.3f, 1, keys, outVar, 0, nullptr);
  expectNear(outVar[0], direct[0], "check point with variables");

  r_vector move{};
  CXvec3 dmove;
  EXPECT_EQ(fG_spr3getmovevector(id, 0.0f, 0.5f, 0.0f, 1.0f, move),
            SL_flag(GLspr3GetMoveVector(id, 0.0f, 0.5f, 0.0f, 1.0f, dmove)));
  expectNear(move, dmove, "move vector");

  // A line through the placed body: the native and the direct call hit the same part at the same distance.
  r_vector start{100, -32, -200}, end{100, -32, 200};
  // The two distances start out different, so the comparison fails if neither call writes its
  // output.
  float distance = -1, ddistance = -2;
  const uint32_t hit = fF_spr3cdlinesprite(id, 0.3f, start, end, distance);
  EXPECT_NE(hit, kSpr3NoHit);
  EXPECT_EQ(hit, GLspr3CDlineSprite(id, 0.3f, tm, vec(start), vec(end), 0, nullptr, nullptr, &ddistance));
  EXPECT_FLOAT_EQ(distance, ddistance);
  EXPECT_EQ(fE_spr3cdlinespritemat(id, 0.3f, start, end),
            GLspr3CDlineSpriteMaterial(id, 0.3f, tm, vec(start), vec(end), 0, nullptr));
  r_vector farStart{-500, -32, -200}, farEnd{-500, -32, 200};
  EXPECT_EQ(fF_spr3cdlinesprite(id, 0.3f, farStart, farEnd, distance), kSpr3NoHit) << "the unplaced spot is empty";

  float s = 0, e = 0;
  uint32_t flags = 0;
  EXPECT_EQ(fF_spr3getsequence(id, GLslIdGetCRC32Fast("walk"), s, e, flags), 1);
  // The named sequence comes back as a start and an end time, here the second half of the figure's
  // one second.
  EXPECT_FLOAT_EQ(s, 0.5f);
  EXPECT_FLOAT_EQ(e, 1.0f);
  EXPECT_EQ(flags, 1u);
  EXPECT_EQ(fF_spr3getsequence(id, GLslIdGetCRC32Fast("jump"), s, e, flags), 0);

  EXPECT_EQ(fD_spr3countshots(id, 0.0f, 1.0f), 2);
  // The second half holds just one of the two shots, so the count follows the given time range.
  EXPECT_EQ(fD_spr3countshots(id, 0.5f, 1.0f), 1);
}

TEST_F(ModelNatives, BadIdsAndCountsDoNothingAndLog) {
  const r_vector untouched{7, 7, 7};
  const uint32_t keys[1] = {1};
  struct Case {
    const char* what;
    // Natives without a result have a wrapper that returns 0; for those the check rests on the
    // untouched vector and the log line.
    std::function<int(r_vector&)> call;  // the result; the vector is an output the call must leave alone
  };
  const Case cases[] = {
      {"size, absent id",
       [](r_vector& v) {
         fE_spr3getsize(kAbsent, 0, v, v);
         return 0;
       }},
      {"size, a mesh",
       [](r_vector& v) {
         fE_spr3getsize(kSampleCrateId, 0, v, v);
         return 0;
       }},
      {"size, a data entry",
       [](r_vector& v) {
         fE_spr3getsize(kData, 0, v, v);
         return 0;
       }},
      {"check exists, a mesh", [](r_vector&) { return fD_spr3doescheckexist(kSampleCrateId, 0, 1); }},
      {"calccheck, absent id",
       [&](r_vector& v) {
         fF_spr3calccheck(kAbsent, 0, 1, keys, &v);
         return 0;
       }},
      {"calccheck, count -1",
       [&](r_vector& v) {
         fF_spr3calccheck(kSampleFigureId, 0, -1, keys, &v);
         return 0;
       }},
      {"calccheck, count too big",
       [&](r_vector& v) {
         // One more than the largest count allowed. The call must refuse it before reading, since
         // keys and the output hold a single element each.
         fF_spr3calccheck(kSampleFigureId, 0, kSlMaxModelList + 1, keys, &v);
         return 0;
       }},
      {"calccheckvar, variable count -1",
       [&](r_vector& v) {
         fH_spr3calccheckvar(kSampleFigureId, 0, 1, keys, &v, -1, nullptr);
         return 0;
       }},
      {"calccheckvar, no variables for a count",
       [&](r_vector& v) {
         fH_spr3calccheckvar(kSampleFigureId, 0, 1, keys, &v, 2, nullptr);
         return 0;
       }},
      {"move vector, a mesh", [](r_vector& v) { return fG_spr3getmovevector(kSampleCrateId, 0, 0.5f, 0, 1, v); }},
      {"line, a data entry",
       [](r_vector& v) {
         // The sum is 0 only if the line reports no hit and also leaves the distance at 5, so one
         // number checks both.
         float d = 5;
         return int(fF_spr3cdlinesprite(kData, 0, v, v, d) != kSpr3NoHit) + int(d != 5);
       }},
      {"line material, absent id", [](r_vector& v) { return int(fE_spr3cdlinespritemat(kAbsent, 0, v, v)); }},
      {"sequence, a mesh",
       [](r_vector& v) {
         // The vector's x and y stand in for the start and end times and are checked by the loop;
         // the flags join the result in the same way as above.
         uint32_t f = 3;
         return fF_spr3getsequence(kSampleCrateId, 1, v.x, v.y, f) + int(f != 3);
       }},
      {"shots, absent id", [](r_vector&) { return fD_spr3countshots(kAbsent, 0, 1); }},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so the log line found afterwards belongs to this call.
    capture.clear();
    r_vector v = untouched;
    EXPECT_EQ(c.call(v), 0) << c.what;
    EXPECT_EQ(v.x, 7) << c.what;
    EXPECT_EQ(v.y, 7) << c.what;
    EXPECT_EQ(v.z, 7) << c.what;
    EXPECT_FALSE(log().empty()) << c.what << ": no log line";
  }
}

TEST_F(ModelNatives, PicturesDurationAndBoxesFromTheEntries) {
  EXPECT_EQ(fB_spr3getpics(kSampleFigureId), 5) << "four key frames and the closing one";
  EXPECT_FLOAT_EQ(fB_spr3getduration(kSampleFigureId), 1.0f);
  // A mesh has no pictures or duration either, so the crate gives 0 just like the data entry and
  // the absent id.
  for (const uint32_t id : {kSampleCrateId, kData, kAbsent}) {
    EXPECT_EQ(fB_spr3getpics(id), 0) << std::hex << id;
    EXPECT_EQ(fB_spr3getduration(id), 0.0f) << std::hex << id;
  }

  r_vector mn{}, mx{};
  CXvec3 hmn, hmx;
  // The box of an animated model is expected to equal its size at time 0.
  GLspr3GetSize(kSampleFigureId, 0, hmn, hmx);
  ASSERT_EQ(fD_spr3getboundingbox(kSampleFigureId, mn, mx), 1);
  expectNear(mn, hmn, "figure min");
  expectNear(mx, hmx, "figure max");
  EXPECT_LT(mn.y, mx.y);

  // The crate's box from its vertex set: the packed formats span it, the float format is boxed by its vertices.
  for (const uint32_t format : {16u, 10u, 32u}) {
    SCOPED_TRACE(format);
    // Serves the crate again under the same id in another vertex format; all three must give the
    // same box.
    served().obj3(kSampleCrateId, tools::spr3SampleCrate(format).build());
    ASSERT_EQ(fD_spr3getboundingbox(kSampleCrateId, mn, mx), 1);
    expectNear(mn, CXvec3(-32, -64, -32), "crate min");
    expectNear(mx, CXvec3(32, 0, 32), "crate max");
  }

  const r_vector untouched{7, 7, 7};
  // Both outputs are marked with 7s, which a refused call must leave in place.
  mn = mx = untouched;
  capture.clear();
  EXPECT_EQ(fD_spr3getboundingbox(kData, mn, mx), 0);
  EXPECT_EQ(mn.x, 7);
  EXPECT_EQ(mx.z, 7);
  EXPECT_FALSE(log().empty());
}

TEST_F(ModelNatives, MaterialDataByKeyOnAMeshAndThroughAnAnimatedModel) {
  const struct {
    const char* what;
    uint32_t id;
    uint32_t key;
    int result;
    uint32_t texture;
  } cases[] = {
      {"mesh", kSampleCrateId, GLcrc32("crate"), 1, 0x00200001},
      {"animated model, its mesh's material", kSampleFigureId, GLcrc32("crate"), 1, 0x00200001},
      {"absent key", kSampleCrateId, GLcrc32("glass"), 0, 0},
      {"no model", kData, GLcrc32("crate"), 0, 0},
      {"absent id", kAbsent, GLcrc32("crate"), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TXobj3MaterialExt r;
    // Fills the record with non-zero bytes, so any zero found after the call was written by it, on
    // failure too.
    std::memset(&r, 0x55, sizeof r);
    EXPECT_EQ(fD_spr3getmaterialdata(c.id, c.key, r), c.result);
    EXPECT_EQ(r.material.texture, c.texture);
    EXPECT_EQ(r.material.ext, uint32_t(c.result)) << "bit 0 set on success, the record zeroed first";
    EXPECT_EQ(r.vOffset, 0.0f);
    EXPECT_EQ(r.material.key, c.result ? c.key : 0u);
  }
}

// A mesh with an animated texture (pictures 0x80001200 .. 0x80001202 exist), an untextured and a plain material.
tools::Obj3Builder texturedMesh() {
  tools::Obj3Builder b;
  // This one material stands for three pictures, so preloading it must hand over all three and not
  // the number stored here.
  b.material(tools::obj3Material("anim", 0x80001203));
  b.material(tools::obj3Material("bare", 0));
  b.material(tools::obj3Material("plain", 0x00200007));
  b.textureSet({.key = 0, .packed = false});
  b.lod(std::numeric_limits<float>::infinity(), {tools::obj3Box(CXvec3(-1, -1, -1), CXvec3(1, 1, 1))});
  return b;
}

TEST_F(ModelNatives, PreloadHandsTheTexturesToTheDriver) {
  GLrenderRecReset();
  // The driver has to be registered before GLrenderFind can look it up by name.
  GLrenderRecRegister();
  GLrenderInit(0u);
  ASSERT_TRUE(GLrenderInit(nullptr, GLrenderFind("REC"), 2, 0));
  constexpr uint32_t kMesh = 0x00302a00;
  served().obj3(kMesh, texturedMesh().build());
  // The animation's pictures must exist as entries of their own for the preload to hand them over.
  for (uint32_t k = 0; k < 3; ++k) served().serve(0x80001200 + k, 1, 11, tools::Bytes(4, 0));
  const struct {
    uint32_t id;
    // The result counts the textures handed over. For the built mesh that is three pictures and
    // one plain texture, 4 in all, as the material with texture 0 adds none.
    int result;
    std::vector<std::string> textures;
  } cases[] = {
      {kMesh,
       4,
       {"StateTexture 80001200 0", "StateTexture 80001201 0", "StateTexture 80001202 0", "StateTexture 00200007 0"}},
      {kSampleCrateId, 1, {"StateTexture 00200001 0"}},
      {kSampleFigureId, 1, {"StateTexture 00200001 0"}},
      {kData, 0, {}},
      {kAbsent, 0, {}},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so the list holds only this preload's calls. The crate and the figure
    // both send 00200001, so a texture sent earlier is sent again.
    GLrenderRec().calls.clear();
    EXPECT_EQ(fB_spr3preload(c.id), c.result) << std::hex << c.id;
    EXPECT_EQ(GLrenderRec().callsNamed("StateTexture"), c.textures) << std::hex << c.id;
  }
  // The driver is closed before it is unregistered, the reverse of the order used to start it.
  GLrenderExit();
  GLrenderRecUnregister();
  GLrenderRecReset();
}

}  // namespace
