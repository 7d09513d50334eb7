// bitmake's readers and manifest: pictures, sounds and manifest lines, good and bad, and entries built from
// them the way the engine reads them.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/xmem.h"
#include "data/xbit.h"
#include "support/temp_dir.h"
#include "tools/lib/bitmake/bitmake_manifest.h"
#include "tools/lib/bitmake/bitmake_sources.h"

namespace {

using tools::Bytes;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Runs f and returns the message it throws, or "" when it does not throw.
template <class F>
std::string errorOf(F f) {
  // Callers search the result for a non-empty message, so the "" returned when nothing is thrown
  // makes them fail: find gives npos on it.
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(BitmakeSources, PicturesInTextAndBinaryForm) {
  // The samples come back as written, not scaled from the maximum of 9 up to 255, and the # line
  // is skipped. 3 x 2 pixels of one channel give six samples.
  const tools::Picture grey = tools::parsePicture(bytesOf("P2\n# c\n3 2\n9\n0 1 2\n3 4 9\n"), "g.pgm");
  EXPECT_EQ(grey.width, 3u);
  EXPECT_EQ(grey.channels, 1u);
  EXPECT_EQ(grey.samples, (Bytes{0, 1, 2, 3, 4, 9}));
  // One whitespace byte ends the header after 255; the rest is raw data, here 1 x 1 pixel x 3
  // channels = the three bytes abc.
  const tools::Picture rgb = tools::parsePicture(bytesOf("P6 1 1 255\nabc"), "c.ppm");
  EXPECT_EQ(rgb.channels, 3u);
  EXPECT_EQ(rgb.samples, bytesOf("abc"));

  struct Case {
    const char* file;
    const char* error;
  };
  // Each text breaks one rule. P2 2 2 needs four numbers and has three; P5 2 2 needs four bytes
  // and has two; 10 exceeds its own maximum of 9 although it would fit a byte.
  const Case cases[] = {
      {"P1 1 1\n0", "not a P2, P3, P5 or P6 file"},
      {"P2 2 2 255\n1 2 3", "number expected"},
      {"P2 0 2 255\n", "size outside 1-4096"},
      {"P2 1 1 1000\n5", "maximum value outside 1-255"},
      {"P2 1 1 9\n10", "sample above the maximum value"},
      {"P5 2 2 255\nab", "picture data cut short"},
  };
  for (const Case& c : cases)
    EXPECT_NE(errorOf([&] { tools::parsePicture(bytesOf(c.file), "x.pgm"); }).find(c.error), std::string::npos)
        << c.file;
}

TEST(BitmakeSources, SoundsRoundTripAndBadOnesAreNamed) {
  tools::Sound s;
  s.rate = 8000;
  s.bits = 16;
  s.samples = {0, 1000, -1000, 32767};
  const tools::Sound back = tools::parseWav(tools::makeWav(s), "t.wav");
  EXPECT_EQ(back.rate, 8000u);
  EXPECT_EQ(back.samples, s.samples);
  s.bits = 8;
  // WAV stores 8-bit samples unsigned while Sound holds them around zero, so both ends and the
  // middle of the range must survive the round trip.
  s.samples = {-128, 0, 127};
  EXPECT_EQ(tools::parseWav(tools::makeWav(s), "t.wav").samples, s.samples);

  Bytes stereo = tools::makeWav(s);
  // Byte 22 is the low byte of the channel count: 12 bytes of RIFF header, 8 of chunk header and 2
  // of format tag precede it.
  stereo[22] = 2;
  Bytes cut = tools::makeWav(s);
  // The three one-byte samples may be followed by a pad byte, so a cut of two is needed to be sure
  // that the data chunk declares more than is left.
  cut.resize(cut.size() - 2);
  EXPECT_NE(errorOf([&] { tools::parseWav(stereo, "s.wav"); }).find("s.wav: not mono"), std::string::npos);
  EXPECT_NE(errorOf([&] { tools::parseWav(cut, "c.wav"); }).find("chunk cut short"), std::string::npos);
  EXPECT_NE(errorOf([&] { tools::parseWav(bytesOf("RIFX"), "r.wav"); }).find("not a RIFF WAVE"), std::string::npos);
}

TEST(BitmakeManifest, LinesAndTheirFields) {
  const auto m = tools::parseManifest(
      "; comment line\n"
      "\n"
      "0x10 - - - auto a.txt raw a.txt\n"
      "$20 4 12 3 2 - texture w.pgm,x.pgm levels=2 flags=$10 ; trailing comment\n",
      "m");
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].id, 0x10u);
  // A "-" leaves the field unset, which differs from an explicit 0.
  EXPECT_FALSE(m[0].kind);
  EXPECT_EQ(m[0].method, tools::kMethodAuto);
  EXPECT_EQ(m[0].name, "a.txt");
  EXPECT_EQ(m[0].line, 3);
  EXPECT_EQ(m[1].id, 0x20u);
  EXPECT_EQ(m[1].kind, 4);
  EXPECT_EQ(m[1].colourIndex, 3);
  EXPECT_EQ(m[1].method, 2);
  EXPECT_TRUE(m[1].name.empty());
  EXPECT_EQ(m[1].sources, (std::vector<std::string>{"w.pgm", "x.pgm"}));
  // Option values stay text: $10 is not converted here, although the id $20 is.
  EXPECT_EQ(m[1].options.at("flags"), "$10");

  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"1 - - - auto n raw", "m:1: expected: id kind"},
      {"zz - - - auto n raw f", "m:1: bad id 'zz'"},
      {"1 300 - - auto n raw f", "m:1: bad kind '300'"},
      {"1 - - - 5 n raw f", "m:1: bad method '5'"},
      {"1 - - - 0 n paint f", "m:1: unknown maker 'paint'"},
      {"1 - - - 0 n raw f levels", "m:1: option 'levels' is not key=value"},
      {"1 - - - 0 n raw f\n1 - - - 0 n raw g", "m:2: id repeated"},
  };
  for (const Case& c : cases)
    EXPECT_NE(errorOf([&] { tools::parseManifest(c.line, "m"); }).find(c.error), std::string::npos) << c.line;
}

TEST(BitmakeManifest, EntriesReadBackAsTheirSources) {
  testsupport::TempDir dir;
  // 1500 + 4 = 1504 bytes, above the 1000 at which auto starts to pack. The differing tail shows
  // that unpacking reaches the very end.
  dir.write("a.txt", std::string(1500, 'a') + "tail");
  dir.write("small.txt", "small");
  dir.write("i.pgm", "P2 2 2 255\n1 2 3 4\n");
  const auto m = tools::parseManifest(
      "1 - - - auto - raw a.txt\n"
      "2 - - - auto - raw small.txt\n"
      "3 7 8 - 1 - raw small.txt\n"
      "4 - - 0 auto i.pgm image i.pgm\n",
      "m");
  tools::BuildOptions options;
  options.sourceDirs = {dir.path().string()};
  options.stamp = 77;
  const auto entries = tools::buildEntries(m, options, "m");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].stored[0], 2) << "auto packs what is larger than 1000 bytes";
  EXPECT_EQ(entries[1].stored[0], 0);
  // An explicit method overrides the size rule: these five bytes get method 1, where auto left the
  // same file at 0 in the entry before.
  EXPECT_EQ(entries[2].stored[0], 1);
  EXPECT_EQ(entries[2].stored[1], 7);
  EXPECT_EQ(entries[2].stored[2], 8);
  EXPECT_EQ(entries[3].stored[3], 0);
  EXPECT_EQ(entries[3].name, "i.pgm");
  EXPECT_EQ(entries[0].stamp, 77u);

  // Must precede GLbitMakeEntry, and GLmemExit must follow the last read through image and raw.
  GLmemInit(1 << 20);
  const auto* image =
      static_cast<const unsigned char*>(GLbitMakeEntry(4, 0, entries[3].stored.data(), entries[3].stored.size()));
  EXPECT_EQ(image[12], 2);  // width
  // The payload starts at byte 12; a picture has 24 more bytes before its samples, so the four lie
  // at 36 to 39.
  EXPECT_EQ(Bytes(image + 12 + 24, image + 12 + 28), (Bytes{1, 2, 3, 4}));
  const auto* raw =
      static_cast<const unsigned char*>(GLbitMakeEntry(1, 0, entries[0].stored.data(), entries[0].stored.size()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw) + 12, 1504), std::string(1500, 'a') + "tail");
  GLmemExit();

  EXPECT_NE(errorOf([&] {
              tools::buildEntries(tools::parseManifest("\n9 - - - 0 - raw none.txt", "m"), options, "m");
            }).find("m:2: none.txt: not found"),
            std::string::npos);
}

}  // namespace
