// bitmake's makers end to end: texts, levels, models, samples, fonts and colour pictures built from a manifest
// into a container and read back through the engine, and the errors each maker reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/xmem.h"
#include "data/xbit.h"
#include "data/xlanguage.h"
#include "level/xlev1_load.h"
#include "model/xspr3_anim.h"
#include "model/xspr3_format.h"
#include "platform/surface.h"
#include "render/xbuf.h"
#include "render/xdxhelp.h"
#include "render/xfont.h"
#include "render/xrender_entries.h"
#include "sound/xcompress_adpcm.h"
#include "support/crash_hook.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bitmake/bitmake_manifest.h"
#include "tools/lib/render/font_entries.h"
#include "tools/lib/render/render_testgen.h"
#include "tools/lib/render/tga.h"
#include "tools/lib/sound/sample_sources.h"

namespace {

using tools::Bytes;

// Each test writes small source files into a temporary folder and builds a manifest over them. The
// entries are then either inspected as built, or written to a container that the engine opens and
// reads with its own getters. Faulty manifests take a third path, where the build's exception text
// is searched for the expected words. The engine's memory is set up before each test and released
// after it, and a fatal error in the engine becomes an exception that fails the test. This helper
// joins four bytes, lowest first.
uint32_t u32At(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

class BitmakeMakers : public ::testing::Test {
 protected:
  void SetUp() override { GLmemInit(8 << 20); }
  void TearDown() override {
    // The container goes first, because its cached entries lie in the memory that GLmemExit
    // releases.
    GLbitExit();
    GLmemExit();
  }
  // The entries of a manifest over the files of the test folder.
  std::vector<tools::BitEntry> build(const std::string& manifest) {
    // The fixed stamp gives tests a known value to compare, and the name m is what error texts
    // show before the line number, as in m:2.
    tools::BuildOptions options;
    options.sourceDirs = {dir.path().string()};
    options.stamp = 1;
    return tools::buildEntries(tools::parseManifest(manifest, "m"), options, "m");
  }
  // Builds the manifest into "made.bit" and opens it.
  void serve(const std::string& manifest) {
    // The file is written through dir but opened by its bare name, which works because cwd has
    // made that folder the working directory.
    dir.write("made.bit", tools::writeReleaseBit(build(manifest)));
    GLbitFilePath("made.bit");
  }
  std::string errorOf(const std::string& manifest) {
    try {
      build(manifest);
    } catch (const std::exception& e) {
      return e.what();
    }
    // A build that succeeds gives an empty string, so a search for the expected error fails the
    // test.
    return "";
  }
  // The entry as the cache holds it: header and payload.
  static Bytes loaded(unsigned id, unsigned kind, unsigned cls) {
    // The bytes are copied, so a test may keep them across later lookups. A null entry becomes an
    // empty vector, which callers check before they index. Payload offsets in the tests are
    // written as 12 plus something because the entry header comes first.
    const auto* p = static_cast<const unsigned char*>(GLbitGet(id, 0, kind, cls));
    return p ? Bytes(p, p + GLmemLength(p)) : Bytes();
  }

  // Members are destroyed in reverse order: the crash hook is restored, the working directory is
  // left, and only then is the folder deleted.
  testsupport::TempDir dir;
  testsupport::ScopedWorkingDir cwd{dir.path()};
  testsupport::ThrowingCrashHook crash;
};

TEST_F(BitmakeMakers, ATextEntryReadsBackThroughTextGetInEachLanguage) {
  // Text 1 is given in languages 9 and 7, text 2 in language 12 only.
  dir.write("texts.txt",
            "1 9 Press any key\n1 7 Bitte eine Taste dr\xC3\xBC"
            "cken\n\n2 12 Volume \xE2\x80\x93 100 %\n");
  serve("0x30 - - - auto texts.txt text texts.txt\n");
  GLlanguageSet(7);
  // The UTF-8 pair C3 BC must come back as the single byte FC. The literal is split there because
  // the c that follows is a hex digit and would join the escape.
  EXPECT_STREQ(GLtextGet(0x30, 1),
               "Bitte eine Taste dr\xFC"
               "cken");
  // Language 7 is set but text 2 has no such version, so the lookup must fall back to the one in
  // language 12.
  EXPECT_STREQ(GLtextGet(0x30, 2), "Volume \x96 100 %");  // the en dash at its Windows-1252 place
  GLlanguageSet(9);
  EXPECT_STREQ(GLtextGet(0x30, 1), "Press any key");
  // The language is engine state that outlives this test, so it is put back.
  GLlanguageReset();

  dir.write("greek.txt", "1 9 fine\n2 9 \xCE\xA9 omega\n");
  dir.write("short.txt", "1 9 fine\n7\n");
  EXPECT_NE(errorOf("\n0x31 - - - auto - text greek.txt").find("m:2: "), std::string::npos);
  EXPECT_NE(errorOf("0x31 - - - auto - text greek.txt").find("greek.txt: line 2: a character outside Windows-1252"),
            std::string::npos);
  EXPECT_NE(errorOf("0x31 - - - auto - text short.txt").find("short.txt: line 2"), std::string::npos);
}

TEST_F(BitmakeMakers, ALevelLineMakesTheLevelItsEntitiesAndItsLightmaps) {
  // The two rooms share the wall at x = 8192, where the portal joins them, and the light hangs at
  // the centre of room a.
  dir.write("two.txt",
            "level 0x4000\n"
            "lightmaps 0xC0020000 texel=512\n"
            "material stone texture=0x10001\n"
            "room a box 0 0 0 8192 8192 4096 material=stone\n"
            "room b box 8192 0 0 16384 8192 4096 material=stone\n"
            "portal a b\n"
            "light 4096 4096 2048 range=6000\n"
            "entity start info_player_start\n"
            "  origin 32 64 96\n");
  const auto entries = build("0x4000 - - - auto lv\\two.txt level two.txt\n");
  // The level, its entities at level id + 0x100 and at least one lightmap. The assertion also
  // guards the indexing below, up to entries[2].
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[0].id, 0x4000u);
  EXPECT_EQ(entries[1].id, 0x4100u);
  for (const auto& e : entries) {
    EXPECT_EQ(e.name, "lv\\two.txt");
    EXPECT_EQ(e.stamp, 1u);
  }
  for (size_t i = 2; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].id & 0xFFFF0000u, 0xC8020000u) << "raw lightmaps at texture id + 0x08000000";
    // Bytes 1 and 2 of a stored entry are its kind and class, the same 1 and 11 that the lookup of
    // a lightmap passes further down.
    EXPECT_EQ(entries[i].stored[1], 1);
    EXPECT_EQ(entries[i].stored[2], 11);
  }

  serve("0x4000 - - - auto lv\\two.txt level two.txt\n");
  GLlev1Init();
  {
    TXlev1Loaded level;
    GLlev1Load(0x4000, 0x4100, level);  // validates both entries; fatal on a fault
    // One block for each room, and one info for the single entity.
    EXPECT_EQ(level.level.blocks().size(), 2u);
    EXPECT_EQ(level.infos.size(), 1u);
    GLlev1Unload(level);
  }
  EXPECT_FALSE(loaded(entries[2].id, 1, 11).empty());

  // The id on the manifest line must be among those the source makes. The source says 0x4000, so
  // 0x5000 is refused and the message lists what was made.
  EXPECT_NE(errorOf("0x5000 - - - auto - level two.txt").find("m:1: "), std::string::npos);
  EXPECT_NE(errorOf("0x5000 - - - auto - level two.txt").find("is none of the entries made: 00004000 00004100"),
            std::string::npos);
  // The level line already makes 0x4100 for its entities, so a second line with that id collides.
  EXPECT_NE(errorOf("0x4000 - - - auto - level two.txt\n0x4100 - - - auto - raw two.txt").find("00004100 made twice"),
            std::string::npos);
  dir.write("bad.txt", "level 0x4000\nroom a pyramid\n");
  EXPECT_NE(errorOf("0x4000 - - - auto - level bad.txt").find("bad.txt: "), std::string::npos);
}

TEST_F(BitmakeMakers, AModelLineMakesEveryMeshAndFigureAndTheyPassValidation) {
  dir.write("models.txt",
            "mesh 0x70001 block\n"
            "  material m\n"
            "lod inf\n"
            "  box -8 -16 -8 8 0 8\n"
            "figure 0x70100 stand\n"
            "  rate 10\n"
            "  uses block\n"
            "  part body - mesh=0\n"
            "  sequence idle length=1\n"
            "    key body ry 0 0\n"
            "    key body ry 1 90\n");
  // The line carries the figure's id although the mesh comes first in the source: one line brings
  // in both entries, and its id may be either of them.
  serve("0x70100 - - - auto models.txt model models.txt\n");
  GLspr3Init();
  const Bytes mesh = loaded(0x70001, 9, 17), figure = loaded(0x70100, 7, 15);
  ASSERT_FALSE(mesh.empty());
  ASSERT_FALSE(figure.empty());
  // Byte 1 of the header is the kind, which must agree with the kind asked for in the lookup.
  EXPECT_EQ(mesh[1], 9);
  EXPECT_EQ(figure[1], 7);

  EXPECT_NE(errorOf("0x70002 - - - auto - model models.txt").find("is none of the entries made: 00070001 00070100"),
            std::string::npos);
  dir.write("bad.txt", "mesh 0x1 a\nlod inf\n  box 0 0 0 1 1\n");
  EXPECT_NE(errorOf("1 - - - auto - model bad.txt").find("bad.txt: line 3: 'box' needs 6 values"), std::string::npos);
}

// Rightmost set column + 1 and lowest set row + 1 of a 4x8 glyph.
std::pair<int, int> inkExtent(const unsigned char rows[8]) {
  // Column 0 is the top bit of a row, so a first row of 0x60 sets columns 1 and 2 and gives right
  // 3 and bottom 1. A blank glyph leaves both at 0.
  int right = 0, bottom = 0;
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 4; ++col)
      if (rows[row] & (0x80 >> col)) right = std::max(right, col + 1), bottom = std::max(bottom, row + 1);
  return {right, bottom};
}

TEST_F(BitmakeMakers, AMeshFontLineMakesAGlyphModelPerCharacter) {
  // The first line relies on the defaults, one unit for a pixel and for the depth. The second
  // scales both, and the third divides by per, so a glyph three pixels wide measures 3, 9 and 0.6.
  serve(
      "0x71 - - - auto - meshfont 4x8\n"
      "0x72 - - - auto - meshfont 4x8 pixel=3 depth=2\n"
      "0x73 - - - auto - meshfont 4x8 pixel=1 per=5 depth=1 colour=0xFFF0A0\n");
  GLspr3Init();
  const Bytes mesh = loaded(0x71, 9, 17);
  ASSERT_FALSE(mesh.empty()) << "passes validation";
  for (const char c : {'A', 'y', '1', '~'}) {
    const int glyph = CXfont::conv(static_cast<unsigned char>(c));
    // The glyph table is indexed by character code and the glyph numbers start at the space: A is
    // glyph 33, found at 33 + 32 = 65.
    const auto [right, bottom] = inkExtent(GLfont4x8Glyphs[glyph + 32]);
    CXvec3 min, max;
    // The glyph number is also the number of the sub-object in the model.
    GLspr3GetObjSize(0x71, glyph, min, max);
    EXPECT_FLOAT_EQ(max.x, float(right)) << c;
    EXPECT_FLOAT_EQ(max.y, float(bottom)) << c;
    EXPECT_FLOAT_EQ(max.z, 1) << c;
    GLspr3GetObjSize(0x72, glyph, min, max);
    EXPECT_FLOAT_EQ(max.x, float(3 * right)) << c;
    EXPECT_FLOAT_EQ(max.z, 2) << c;
    GLspr3GetObjSize(0x73, glyph, min, max);
    EXPECT_FLOAT_EQ(max.x, float(right) / 5) << c << ": a fifth of a unit a pixel";
    EXPECT_FLOAT_EQ(max.y, float(bottom) / 5) << c;
    EXPECT_FLOAT_EQ(max.z, 0.2f) << c;
  }
  CXvec3 min, max;
  GLspr3GetObjSize(0x71, CXfont::conv(' '), min, max);
  EXPECT_FLOAT_EQ(max.x, 0) << "the space has no ink";
  GLspr3GetObjSize(0x71, kFontGlyphs - 1, min, max);
  EXPECT_GT(max.x, 0) << "every glyph is a sub-object";

  // The numeric cases sit just outside their limits, such as depth 65 against 64 and a colour one
  // above 0xFFFFFF.
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"1 - - - 0 - meshfont 8x8", "meshfont: the source is 4x8"},
      {"1 - - - 0 - meshfont 4x8 pixel=0", "meshfont: pixel and depth 1-64"},
      {"1 - - - 0 - meshfont 4x8 depth=65", "meshfont: pixel and depth 1-64"},
      {"1 - - - 0 - meshfont 4x8 size=2", "unknown option 'size'"},
      {"1 - - - 0 - meshfont 4x8 per=0", "meshfont: per 1-1000"},
      {"1 - - - 0 - meshfont 4x8 colour=0x1000000", "meshfont: colour is 0xRRGGBB"},
  };
  for (const auto& c : cases) EXPECT_NE(errorOf(c.line).find(c.error), std::string::npos) << c.line;
}

// Signal-to-noise ratio of decoded samples against the source, in dB.
double snr(const std::vector<int16_t>& source, const std::vector<short>& decoded) {
  // The decoded samples must be at least as many as the source's, since the source's length drives
  // the loop.
  double signal = 0, noise = 0;
  for (size_t i = 0; i < source.size(); ++i) {
    signal += double(source[i]) * source[i];
    noise += (double(source[i]) - decoded[i]) * (double(source[i]) - decoded[i]);
  }
  // The noise is held at 1 or more, so a perfect decode does not divide by zero. A result of 20 dB
  // means the noise has a hundredth of the signal's energy.
  return 10 * std::log10(signal / std::max(noise, 1.0));
}

TEST_F(BitmakeMakers, ToneAndNoiseSamplesNeedNoWavFile) {
  serve(
      "0x40 - - - auto - sample tone rate=22050 hz=1000 ms=40 format=1\n"
      "0x41 - - - auto - sample noise rate=11025 ms=20 seed=5\n"
      "0x42 - - - auto - sample tone rate=8000 hz=1000 ms=50\n");
  const Bytes adpcm = loaded(0x40, 2, 9);
  // The sample payload begins with 7 bytes: the rate in two, the format in one and the sample
  // count in four. The sound data follows.
  ASSERT_GE(adpcm.size(), 12u + 7);
  const unsigned char* p = adpcm.data() + 12;
  EXPECT_EQ(p[0] | p[1] << 8, 22050);
  EXPECT_EQ(p[2], 1) << "ADPCM";
  const uint32_t count = u32At(p + 3);
  // 22050 samples a second for 40 ms make 882.
  ASSERT_EQ(count, 882u);
  // ADPCM packs two samples into a byte, so 882 samples take 441 bytes.
  ASSERT_EQ(adpcm.size(), 12u + 7 + count / 2);
  std::vector<short> decoded(count);
  GLcompressADPCM4to16bitMono(p + 7, int(count / 2), decoded.data());
  // ADPCM loses detail, so the decoded tone is held to a noise limit and not to equal samples.
  EXPECT_GT(snr(tools::toneSamples(22050, 1000, 40), decoded), 20.0);

  const Bytes noise = loaded(0x41, 2, 9), pcm = loaded(0x42, 2, 9);
  // 11025 x 20 / 1000 is 220.5, and the half sample is dropped.
  ASSERT_EQ(noise.size(), 12u + 7 + 220);
  EXPECT_EQ(noise[12 + 2], 0) << "8-bit PCM without format=1";
  // The same seed must give the same noise, so the bytes can be compared exactly. The 8000 is
  // absent from the manifest line, so the maker's default has to equal it.
  const auto expected = tools::toPcm8(tools::noiseSamples(11025, 20, 8000, 5));
  EXPECT_EQ(std::memcmp(noise.data() + 19, expected.data(), expected.size()), 0);
  // 8000 samples a second for 50 ms make 400, at one byte each.
  EXPECT_EQ(pcm.size(), 12u + 7 + 400);

  // A tone at exactly half the rate is already refused, as 4000 at 8000 shows. A word that is
  // neither tone nor noise is taken as a file name, hence the not found for hum.
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"1 - - - 0 - sample tone rate=8000 hz=4000", "tone: hz must lie between 1 and half the rate"},
      {"1 - - - 0 - sample tone format=2", "tone: format must be 0 (8-bit PCM) or 1 (ADPCM)"},
      {"1 - - - 0 - sample noise ms=0", "noise: ms must be 1-60000"},
      {"1 - - - 0 - sample noise rate=x", "option rate=x is not a number"},
      {"1 - - - 0 - sample hum", "m:1: hum: not found"},
  };
  for (const auto& c : cases) EXPECT_NE(errorOf(c.line).find(c.error), std::string::npos) << c.line;
}

// The 2D code reads its entries through GLbitGet: the fonts from the built container, the colour table the
// image font names from a served stored entry.
class FontReadBack : public BitmakeMakers {
 protected:
  // The base set-up runs first because the served entry needs the engine's memory.
  void SetUp() override {
    BitmakeMakers::SetUp();
    platform::setDisplayFormat(platform::PixelFormat::rgb565());
    served.emplace();
    // Number 3 ties this table to the palette=3 of the image font and to the 3 passed to each
    // CXfont.
    served->serve(GLdxhelpPaletteId(3), tools::buildColourTable(tools::testPalette()));
  }
  void TearDown() override {
    // The served entry is dropped before the base closes the container and the memory. A plain
    // member would live on past both, which is why it is optional.
    served.reset();
    BitmakeMakers::TearDown();
  }
  std::optional<tools::StoredTestEntries> served;
};

TEST_F(FontReadBack, FontsFromAGlyphSourceAndTheScaled4x8Glyphs) {
  // 'I' (glyph 41) three wide with a dot at its top left, 'A' (glyph 33) two wide; two rows each.
  dir.write("small.glyphs", "# test glyphs\nglyph 41 3\n1..\n.2.\nglyph 33 2\n11\n11\n");
  serve(
      "0x50 - - - auto - font small.glyphs height=2\n"
      "0x51 - - - auto - font 4x8 kind=8 scale=2 palette=3 flags=1\n"
      "0x52 - - - auto - font small.glyphs height=2 ink=2\n");
  CXfont small(0x50, 3), big(0x51, 3);
  EXPECT_EQ(small.lineHeight(), 2);
  EXPECT_EQ(small.width("I"), 3);
  EXPECT_EQ(small.width("A"), 2);
  // Eight rows at scale 2 give 16.
  EXPECT_EQ(big.lineHeight(), 16);
  EXPECT_EQ(big.width("I"), 6) << "the 4x8 glyphs are 3 wide, doubled";

  // One byte a pixel and 16 bytes a row, so the second row starts at px[16].
  std::vector<unsigned char> px(16 * 2, 0);
  CXbuf buf(16, 2, px.data(), 16);
  buf.lock();
  small.color(7, 1);
  small.color(9, 2);
  small.puts(buf, CXpoint{0, 0}, "I");
  EXPECT_EQ(Bytes(px.begin(), px.begin() + 4), (Bytes{7, 0, 0, 0}));
  EXPECT_EQ(Bytes(px.begin() + 16, px.begin() + 20), (Bytes{0, 9, 0, 0}));
  // ink=N puts every set pixel of a glyph source in slot N.
  CXfont inked(0x52, 3);
  inked.color(9, 2);
  // Clearing the pixels makes sure the next check sees only the second drawing.
  std::fill(px.begin(), px.end(), 0);
  inked.puts(buf, CXpoint{0, 0}, "I");
  EXPECT_EQ(Bytes(px.begin(), px.begin() + 4), (Bytes{9, 0, 0, 0}));
  EXPECT_EQ(Bytes(px.begin() + 16, px.begin() + 20), (Bytes{0, 9, 0, 0}));

  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"1 - - - 0 - font small.glyphs", "small.glyphs: a glyph source needs height=1-255"},
      {"1 - - - 0 - font small.glyphs height=1 kind=4", "kind must be 1 or 8"},
      {"1 - - - 0 - font 4x8 scale=9", "4x8: scale must be 1-8"},
      {"1 - - - 0 - font missing.glyphs height=8", "missing.glyphs: not found"},
      {"1 - - - 0 - font small.glyphs height=2 ink=256", "small.glyphs: ink must be 1-255"},
  };
  for (const auto& c : cases) EXPECT_NE(errorOf(c.line).find(c.error), std::string::npos) << c.line;
  dir.write("bad.glyphs", "glyph 200 3\n");
  EXPECT_NE(errorOf("1 - - - 0 - font bad.glyphs height=1").find("bad.glyphs: line 1"), std::string::npos);
}

TEST_F(BitmakeMakers, ColourPicturesBecomeColourIndicesWithMagentaTransparent) {
  // Palette: index i = (i, 2i, 255 - i); a 3 x 1 picture of magenta, index 10's colour and a near miss of 20's.
  std::string ppm = "P3 256 1 255\n";
  // Green wraps at 256, so index 200 has green 144. No entry is pure magenta.
  for (int i = 0; i < 256; ++i)
    ppm += std::to_string(i) + " " + std::to_string(2 * i % 256) + " " + std::to_string(255 - i) + "\n";
  dir.write("pal.ppm", ppm);
  // The second pixel is exactly entry 10. The third is one step of green away from entry 21, which
  // is 21 42 234, and so takes index 21.
  dir.write("pic.ppm", "P3 3 1 255\n255 0 255  10 20 245  21 41 234\n");
  // The same three pixels as 0xAARRGGBB, so both file types must give the same indices.
  ASSERT_TRUE(tools::writeTgaFile((dir.path() / "pic.tga").string(), 3, 1, {0xFFFF00FF, 0xFF0A14F5, 0xFF1529EA}));
  serve(
      "0x60 - - 255 auto - image pic.ppm,pal.ppm\n"
      "0x61 - - 255 auto - image pic.tga,pal.ppm\n"
      "0x62 - - 255 auto - texture pic.tga,pal.ppm\n");
  for (const unsigned id : {0x60u, 0x61u}) {
    const Bytes image = loaded(id, 0, 2);
    // The 12 header bytes and 24 bytes of image data before the pixels put the three indices at
    // offset 36. Magenta comes out as index 0.
    ASSERT_EQ(image.size(), 12u + 24 + 3) << id;
    EXPECT_EQ(Bytes(image.begin() + 36, image.end()), (Bytes{0, 10, 21})) << id;
  }
  const Bytes texture = loaded(0x62, 4, 12);
  ASSERT_GE(texture.size(), 3u);
  EXPECT_EQ(Bytes(texture.end() - 3, texture.end()), (Bytes{0, 10, 21}));

  // Without a second file there is no palette to match the colours against.
  EXPECT_NE(errorOf("1 - - - 0 - image pic.tga").find("pic.tga: a true-colour picture needs a palette PPM"),
            std::string::npos);
  dir.write("cut.tga", "\0\0\2");
  EXPECT_NE(errorOf("1 - - - 0 - image cut.tga,pal.ppm").find("cut.tga: "), std::string::npos);
}

TEST_F(BitmakeMakers, TexturesTakeDirectColourAlphaPairsAndHigherResolutionVariants) {
  // The first pixel has alpha 80, red FF, green 80 and blue 40. The channels differ, so a swapped
  // order would show in the texels.
  ASSERT_TRUE(tools::writeTgaFile((dir.path() / "argb.tga").string(), 2, 1, {0x80FF8040u, 0xFF102030u}));
  dir.write("idx.pgm", "P2 2 1 255\n5 6\n");
  dir.write("a.pgm", "P2 2 1 255\n200 7\n");
  dir.write("rgb.ppm", "P3 2 1 255\n16 32 48 64 80 96\n");
  dir.write("big.pgm", "P2 4 4 255\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n");
  serve(
      "0x70 - - 255 auto - texture argb.tga format=4444\n"
      "0x71 - - 255 auto - texture argb.tga format=8888\n"
      "0x72 - - 255 auto - texture argb.tga format=565\n"
      "0x73 - - 255 auto - texture argb.tga format=1555\n"
      "0x74 - - 255 auto - texture idx.pgm,a.pgm format=alpha\n"
      "0x75 - - 255 auto - texture rgb.ppm,a.pgm format=8888\n"
      "0x80 - - 255 auto - texture big.pgm variants=2\n");
  struct Case {
    unsigned id;
    uint32_t flag;
    Bytes texels;
  };
  // Texels are stored low byte first. The first pixel in 4444 is 8, F, 8, 4, that is 0x8F84,
  // stored as 84 8F. In 565 it is 31, 32, 8, that is 0xFC08. In 1555 its alpha of 80 becomes a set
  // top bit, giving 0xFE08. The alpha format stores pairs of index and alpha, here 5 with 200 and
  // 6 with 7.
  const Case cases[] = {
      {0x70, 0x40000, {0x84, 0x8F, 0x23, 0xF1}},
      {0x71, 0x80000, {0x40, 0x80, 0xFF, 0x80, 0x30, 0x20, 0x10, 0xFF}},
      {0x72, 0x10000, {0x08, 0xFC, 0x06, 0x11}},
      {0x73, 0x20000, {0x08, 0xFE, 0x86, 0x88}},
      {0x74, 0x2, {5, 200, 6, 7}},
      {0x75, 0x80000, {0x30, 0x20, 0x10, 200, 0x60, 0x50, 0x40, 7}},
  };
  for (const Case& c : cases) {
    const Bytes t = loaded(c.id, 4, 12);
    ASSERT_GE(t.size(), 12u + 14 + c.texels.size()) << c.id;
    // The mask covers every format flag in the table, so the test also fails when a second one is
    // set beside the expected flag.
    EXPECT_EQ(u32At(&t[12 + 6]) & 0xF0002, c.flag) << c.id;
    EXPECT_EQ(Bytes(t.end() - std::ptrdiff_t(c.texels.size()), t.end()), c.texels) << c.id;
  }
  // With variants=2 the 4 x 4 source is halved twice for the plain id, giving side 1. Each step of
  // 0x2000000 in the id doubles the side, to 2 and then to the full 4.
  const struct { unsigned id, side; } variants[] = {{0x80, 1}, {0x80 + 0x2000000, 2}, {0x80 + 0x4000000, 4}};
  for (const auto& v : variants) {
    const Bytes t = loaded(v.id, 4, 12);
    ASSERT_GE(t.size(), 14u) << std::hex << v.id;
    EXPECT_EQ(t[12], v.side) << std::hex << v.id;
  }
  EXPECT_NE(errorOf("1 - - - 0 - texture idx.pgm format=99").find("format must be"), std::string::npos);
}

}  // namespace
