// Lens flares and particles through the recording driver: the pixel test against a depth image, the line test off
// screen, restored pixels and pixel depths; particle batches, order, culling, edge cuts, strides and blend states.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "cd_level_support.h"
#include "core/xmem.h"
#include "level/xlev1_draw.h"
#include "level/xlev1_flare.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"
#include "support/log_capture.h"
#include "tools/lib/level/lev1_fixtures.h"

namespace {

// Camera angles are in radians, unlike the entities' degrees. A quarter turn of this sign about y
// looks along +x, the direction in which the rooms of the three-room level follow each other.
constexpr float kFlareLookX = -std::numbers::pi_v<float> / 2;

class Lev1Flare : public ::testing::Test {
 protected:
  // Brings the renderer up on the recording driver with a given frame format. The format is set
  // after the reset, which would otherwise discard it, and before the device is initialised with
  // it. Tests call TearDown and then start again to change the format.
  void start(const platform::PixelFormat& format) {
    GLrenderRecReset();
    GLrenderRec().format = format;
    GLrenderRecRegister();
    GLrenderInit(0u);
    ASSERT_TRUE(GLrenderInit(nullptr, GLrenderFind("REC"), 2, 0));
  }
  void SetUp() override { start(platform::PixelFormat::rgb565()); }
  void TearDown() override {
    GLrenderExit();
    GLrenderRecUnregister();
    GLrenderRecReset();
  }
  void look(const CXvec3& eye, const CXvec3& angles) {
    eye_ = eye;
    // The view is 64 by 48 pixels with the near plane at 1 and the far plane at 10000. The
    // particle cases rely on this near plane.
    GLvectorCameraSetup(camera_, eye, angles, {0, 0, 64, 48}, 1, 10000);
    transform_.init(CXmat4::_I, &camera_);
  }
  // Draws the level, then its flares against a depth image of the given depth everywhere.
  int flares(cdtest::Level& level, float depth) {
    // The level draw fills infos with the blocks it reached and returns their number, and the
    // flare pass takes that list. The array length and the limit passed to the draw must stay
    // equal.
    std::vector<TXlev1BlockInfo> infos(16);
    const int n = GLlev1Draw(level.loaded, transform_, eye_, nullptr, 0, infos.data(), 16, 0);
    // Overwrites the depth after the level is drawn, so the chosen value decides the pixel test
    // and not the scene. Clearing the calls next keeps the level's own draws out of the counts.
    GLrenderRec().depth.assign(size_t(GLrenderRec().width) * GLrenderRec().height, depth);
    GLrenderRec().calls.clear();
    return GLlev1DrawLensflares(level.loaded, infos.data(), n);
  }
  static size_t count(const std::string& prefix) { return GLrenderRec().callsNamed(prefix).size(); }

  CXvec3 eye_{0, 0, 0};
  CXmatCamera camera_;
  CXmatTransform3 transform_;
};

TEST_F(Lev1Flare, PixelTestAgainstTheDrawnDepth) {
  cdtest::Level level(tools::lev1ThreeInARow());
  look({40, -64, 128}, {0, kFlareLookX, 0});
  struct Case {
    const char* name;
    float depth;
    int visible;
  } cases[] = {{"behind drawn geometry", 0.0f, 0}, {"in front of it", 1.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(flares(level, c.depth), c.visible);
    EXPECT_EQ(count("Draw 1 1"), 1u);  // the test point
    EXPECT_EQ(count("StateTexture 00020001"), size_t(c.visible));
    if (c.visible) {
      EXPECT_EQ(count("StateAlphaBlend 2 2"), 1u);
      EXPECT_EQ(count("StateTexAddress 1"), 1u);
    }
  }
}

TEST_F(Lev1Flare, SavedPixelIsRestoredForEveryDepth) {
  for (const auto& format : {platform::PixelFormat::rgb565(), platform::PixelFormat::rgb32()}) {
    SCOPED_TRACE(format.bits);
    // SetUp has already started the renderer, so it is shut down before each format. The level is
    // declared after the restart and goes out of scope before the next one.
    TearDown();
    start(format);
    cdtest::Level level(tools::lev1ThreeInARow());
    look({40, -64, 128}, {0, kFlareLookX, 0});
    GLrenderRec().back->fill(nullptr, 0x1234);
    EXPECT_EQ(flares(level, 1.0f), 1);
    unsigned char* px = nullptr;
    unsigned pitch = 0;
    auto& back = *GLrenderRec().back;
    ASSERT_EQ(back.lock(px, pitch), platform::SurfaceResult::ok);
    for (int y = 0; y < back.height(); ++y)
      for (int x = 0; x < back.width(); ++x) {
        uint32_t v = 0;
        // Copies just the bytes of one pixel into a zeroed word, so 16 and 32 bit frames compare
        // against the same number. Rows are stepped by pitch, which may be larger than width times
        // pixel size.
        std::memcpy(&v, px + size_t(y) * pitch + size_t(x) * size_t(format.bytes()), size_t(format.bytes()));
        ASSERT_EQ(v, 0x1234u) << x << "," << y;
      }
    back.unlock();
  }
}

TEST_F(Lev1Flare, EightBitFramesTakeTheLineThroughTheLevelOnScreen) {
  TearDown();
  start(platform::PixelFormat::indexed8());
  cdtest::Level level(tools::lev1ThreeInARow());
  look({40, -64, 128}, {0, kFlareLookX, 0});
  // Whatever the depth image says: an 8-bit frame cannot hold the probe, so the clear line decides.
  EXPECT_EQ(flares(level, 0.0f), 1);
  EXPECT_EQ(count("Draw 1 1"), 0u);
}

TEST_F(Lev1Flare, OffScreenFlaresUseTheLineThroughTheLevel) {
  cdtest::Level level(tools::lev1ThreeInARow());
  // 1.1 radians is about 63 degrees, less than a quarter turn. What lay straight ahead leaves the
  // view sideways but keeps a positive depth.
  const float turned = kFlareLookX + 1.1f;  // the flare lies outside the view, in front of the eye
  struct Case {
    const char* name;
    CXvec3 eye;
    int visible;
  } cases[] = {{"clear line through the portal", {40, -64, 128}, 1}, {"line blocked by the wall", {40, -64, 20}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look(c.eye, {0, turned, 0});
    // The flare's room, as a frame that reached it would list it.
    TXlev1BlockInfo room{};
    room.block = 1;
    room.transform = transform_;
    GLrenderRec().calls.clear();
    EXPECT_EQ(GLlev1DrawLensflares(level.loaded, &room, 1), c.visible);
    EXPECT_EQ(count("Draw 1 1"), 0u);
    EXPECT_EQ(count("Draw 6"), 0u);  // a visible flare off screen is clipped away
  }
}

TEST(Lev1FlareSize, NearSizeUpToOneBlendToTenFarSizeShrinksBeyond) {
  const TXlev1Flare f{.vertex = 0, .texture = 0, .size1 = 4, .size10 = 1};
  // The size is size1 up to z 1, goes linearly to size10 at z 10, and is size10 * 10 / z beyond.
  // Halfway, at 5.5, it is (4 + 1) / 2 = 2.5; at 20 it is 1 * 10 / 20 = 0.5.
  const struct { float z, size; } cases[] = {{0.2f, 4}, {1, 4}, {5.5f, 2.5f}, {10, 1}, {20, 0.5f}, {40, 0.25f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(GLlev1FlareSize(f, c.z), c.size) << "z " << c.z;
}

// ---- particles

class Particles : public Lev1Flare {
 protected:
  void SetUp() override {
    Lev1Flare::SetUp();
    look({0, 0, 0}, {0, 0, 0});
    // No level draw runs in these tests, so the matrices that the particle draw reads are computed
    // here, after look has set the camera.
    transform_.update(CXmatTransform3::kO2C | CXmatTransform3::kO2V);
  }
  std::vector<std::string> draws() const { return GLrenderRec().callsNamed("Draw 4"); }
};

TEST_F(Particles, SeventySixParticlesMakeTwoBatchesLastFirst) {
  std::vector<float> p;
  // The depths rise from 20 to 95 in steps of 1, so a particle can be told from its depth. The x
  // values cycle through -2 to 2 and stay inside the view.
  for (int i = 0; i < 76; ++i) p.insert(p.end(), {float(i % 5) - 2.0f, 0, 20.0f + float(i)});
  GLparticleDraw(0x00040001u, 0.5f, 0xFF804020u, 0, transform_, 76, p.data(), 3);
  const auto d = draws();
  ASSERT_EQ(d.size(), 2u);
  // A square takes 6 vertices and a batch holds 75 squares, which makes 450. The 76th particle is
  // left for a second batch of 6.
  EXPECT_EQ(d[0].rfind("Draw 4 450 ", 0), 0u);
  EXPECT_EQ(d[1].rfind("Draw 4 6 ", 0), 0u);
  // The first square drawn is the last particle: the farthest, so its depth is the largest 1/w the smallest.
  float sx, sy, sz, rhw;
  ASSERT_EQ(std::sscanf(d[0].c_str() + d[0].find('('), "(%f,%f,%f,%f", &sx, &sy, &sz, &rhw), 4);
  EXPECT_NEAR(1.0f / rhw, 95.0f, 1e-3f);
  EXPECT_NE(d[0].find("ff804020"), std::string::npos);
}

TEST_F(Particles, SquaresOutsideAreSkippedAndEdgeCutsMoveTheTexture) {
  struct Case {
    const char* name;
    CXvec3 pos;
    size_t draws;
    float u0;
  } cases[] = {{"wholly left of the view", {-30, 0, 10}, 0, 0},
               {"behind the near plane", {0, 0, 0.5f}, 0, 0},
               {"centred", {0, 0, 10}, 1, 0},
               {"half over the left edge", {-10, 0, 10}, 1, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLrenderRec().calls.clear();
    const float p[3] = {c.pos.x, c.pos.y, c.pos.z};
    // One less than 0xFFFFFFFF, because that value tells the draw to take a colour from each
    // particle, and these particles carry positions only.
    GLparticleDraw(0x00040001u, 1.0f, 0xFFFFFFFFu - 1, 0, transform_, 1, p, 3);
    const auto d = draws();
    ASSERT_EQ(d.size(), c.draws);
    if (d.empty()) continue;
    float f[8];
    unsigned col, specular;
    // The colour and the specular value sit between rhw and the texture coordinates, hence the gap
    // from f[3] to f[6]. The return value of 8 proves that each field was read.
    ASSERT_EQ(std::sscanf(d[0].c_str() + d[0].find('('), "(%f,%f,%f,%f,%x,%x,%f,%f", &f[0], &f[1], &f[2], &f[3], &col,
                          &specular, &f[6], &f[7]),
              8);
    EXPECT_NEAR(f[6], c.u0, 1e-4f);
    EXPECT_GE(f[0], 0.0f);
  }
}

TEST_F(Particles, PerParticleColourAndSizeFollowTheStride) {
  // x, y, z, colour, size, one spare float.
  std::vector<float> p(12, 0.0f);
  const uint32_t colours[2] = {0x11223344u, 0x55667788u};
  for (int i = 0; i < 2; ++i) {
    p[size_t(6 * i + 2)] = 10;
    // The colour is stored as raw bits in a float slot. Assigning the integer would convert its
    // value and lose the bit pattern.
    std::memcpy(&p[size_t(6 * i + 3)], &colours[i], 4);
    p[size_t(6 * i + 4)] = 0.5f * float(i + 1);
  }
  // Size -1 and colour 0xFFFFFFFF select the values stored with each particle: the colour at float
  // 3 and the size at float 4 of its record.
  GLparticleDraw(0x00040001u, -1, 0xFFFFFFFFu, 0, transform_, 2, p.data(), 6);
  const auto d = draws();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_NE(d[0].find("55667788"), std::string::npos);
  EXPECT_NE(d[0].find("11223344"), std::string::npos);

  testsupport::LogCapture log;
  GLrenderRec().calls.clear();
  // Four floats have room for the position and a colour but not for the size at index 4, so the
  // draw is refused with a log line and does not read into the next particle.
  GLparticleDraw(0x00040001u, -1, 0xFFFFFFFFu, 0, transform_, 2, p.data(), 4);
  EXPECT_TRUE(draws().empty());
  EXPECT_TRUE(log.contains("stride"));
}

TEST_F(Particles, FlagsChooseTheBlendState) {
  struct Case {
    unsigned flags;
    const char* blend;
    const char* zWrite;
  } cases[] = {{0, "StateAlphaBlend 2 1", "StateZWrite 1"},
               {kParticleInverseAlpha, "StateAlphaBlend 2 1", "StateZWrite 1"},
               {kParticleForceBlend, "StateAlphaBlend 5 2", "StateZWrite 0"},
               {kParticleForceBlend | kParticleInverseAlpha, "StateAlphaBlend 5 6", "StateZWrite 0"}};
  const float p[3] = {0, 0, 10};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    GLrenderRec().calls.clear();
    GLparticleDraw(0x00040001u, 1, 0xFF000000u, c.flags, transform_, 1, p, 3);
    EXPECT_EQ(count(c.blend), 1u);
    EXPECT_EQ(count(c.zWrite), 1u);
    EXPECT_EQ(count("StateTexture 00040001 0"), 1u);
  }
}

// The texture's own flags, read from its cached entry, make the particles translucent like the force flag.
TEST_F(Particles, CachedTextureFlagsChooseTranslucency) {
  constexpr unsigned kTexture = 0x00040002u;
  struct Case {
    uint32_t textureFlags;
    const char* blend;
  } cases[] = {{0, "StateAlphaBlend 2 1"},
               {0x2, "StateAlphaBlend 5 2"},
               {0x40000, "StateAlphaBlend 5 2"},
               {0x80000, "StateAlphaBlend 5 2"},
               {0x1, "StateAlphaBlend 2 1"}};
  const float p[3] = {0, 0, 10};
  // The fixture does not start the memory cache, so this test opens one and closes it at the end.
  GLmemInit(1 << 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textureFlags);
    // A texture entry: its header length in byte 0, the flags 6 bytes past the header.
    auto* e = static_cast<uint8_t*>(GLmemAlloc(14, kTexture, 0));
    ASSERT_NE(e, nullptr);
    std::memset(e, 0, 14);
    e[0] = 4;
    // The flags sit at 4 + 6 = 10, the header length from byte 0 plus 6, and end the 14 byte
    // entry. The entry is freed after each case so that the next one can allocate the same id.
    std::memcpy(e + 10, &c.textureFlags, 4);
    GLrenderRec().calls.clear();
    GLparticleDraw(kTexture, 1, 0xFF000000u, 0, transform_, 1, p, 3);
    EXPECT_EQ(count(c.blend), 1u);
    GLmemFree(e);
  }
  GLmemExit();
}

}  // namespace
