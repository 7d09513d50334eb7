// ADPCM codec: hand-worked steps, stream packing, saturation, 8-bit output and a tone round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "sound/xcompress_adpcm.h"

namespace {

struct Step {
  int sample;
  unsigned code;
  int predicted;
  int index;
};

// Worked by hand from the quantiser: step 7 at index 0, delta = step/8 + the chosen fractions of step.
TEST(AdpcmCodec, EncoderAndDecoderFollowAHandWorkedSequence) {
  const Step steps[] = {
      {1000, 7, 11, 8},     // step 7: 4|2|1, delta 0+7+3+1
      {1000, 7, 41, 16},    // step 16: delta 2+16+8+4
      {-100, 15, -22, 24},  // step 34: sign, diff 141: delta 4+34+17+8
      {0, 1, 5, 23},        // step 73: diff 22 only passes step/4: delta 9+18
  };
  TXadpcmState enc, dec;
  for (const Step& s : steps) {
    EXPECT_EQ(GLcompressADPCMEncodeStep(enc, s.sample), s.code) << s.sample;
    EXPECT_EQ(enc.predicted, s.predicted);
    EXPECT_EQ(enc.index, s.index);
    EXPECT_EQ(GLcompressADPCMDecodeStep(dec, s.code), s.predicted);
    EXPECT_EQ(dec.index, s.index);
  }
  const short in[] = {1000, 1000, -100, 0};
  unsigned char out[2] = {};
  ASSERT_EQ(GLcompressADPCM16to4bitMono(in, 4, out), 2);
  EXPECT_EQ(out[0], 0x77);  // earlier sample in the low nibble
  EXPECT_EQ(out[1], 0x1F);
  short back[4] = {};
  GLcompressADPCM4to16bitMono(out, 2, back);
  EXPECT_EQ(std::vector<short>(back, back + 4), (std::vector<short>{11, 41, -22, 5}));
}

TEST(AdpcmCodec, AnOddCountGetsALeadingZeroSample) {
  const short in[] = {1000, 1000, -100};
  unsigned char out[3] = {0, 0, 0xAA};
  ASSERT_EQ(GLcompressADPCM16to4bitMono(in, 3, out), 2);
  EXPECT_EQ(out[2], 0xAA) << "wrote past (n + 1) / 2 bytes";
  TXadpcmState state;
  EXPECT_EQ(out[0] & 15u, GLcompressADPCMEncodeStep(state, 0));
  EXPECT_EQ(unsigned(out[0] >> 4), GLcompressADPCMEncodeStep(state, 1000));
  short back[4] = {-1, -1, -1, -1};
  GLcompressADPCM4to16bitMono(out, 2, back);
  EXPECT_EQ(back[0], 0);
  EXPECT_NE(back[3], -1);
  const signed char in8[] = {4, 4, 0};
  EXPECT_EQ(GLcompressADPCM8to4bitMono(in8, 3, out), 2);
  EXPECT_EQ(GLcompressADPCM8to4bitMono(in8, 0, out), 0);
}

TEST(AdpcmCodec, EightBitInputEncodesAsItsValueTimes256) {
  std::vector<signed char> in8;
  std::vector<short> in16;
  for (int i = 0; i < 64; ++i) {
    in8.push_back(static_cast<signed char>((i * 37) % 256 - 128));
    in16.push_back(static_cast<short>(in8.back() * 256));
  }
  std::vector<unsigned char> a(32), b(32);
  GLcompressADPCM8to4bitMono(in8.data(), 64, a.data());
  GLcompressADPCM16to4bitMono(in16.data(), 64, b.data());
  EXPECT_EQ(a, b);
}

TEST(AdpcmCodec, RepeatedMaximumCodesSaturateAtTheSampleRange) {
  for (const auto& [byte, limit] : {std::pair{0x77, 32767}, std::pair{0xFF, -32768}}) {
    const std::vector<unsigned char> codes(100, static_cast<unsigned char>(byte));
    std::vector<short> out(200);
    GLcompressADPCM4to16bitMono(codes.data(), 100, out.data());
    EXPECT_EQ(out.back(), limit);
  }
}

TEST(AdpcmCodec, EightBitOutputIsSixteenBitOver256TowardZero) {
  std::vector<unsigned char> codes;
  for (int i = 0; i < 200; ++i) codes.push_back(static_cast<unsigned char>((i * 97 + 13) & 0xFF));
  std::vector<short> wide(400);
  std::vector<signed char> narrow(400);
  GLcompressADPCM4to16bitMono(codes.data(), 200, wide.data());
  GLcompressADPCM4to8bitMono(codes.data(), 200, narrow.data());
  bool sawNegativeRemainder = false;
  for (int i = 0; i < 400; ++i) {
    EXPECT_EQ(narrow[i], wide[i] / 256) << i;
    sawNegativeRemainder |= wide[i] < 0 && wide[i] % 256 != 0;
  }
  EXPECT_TRUE(sawNegativeRemainder) << "fixture must hold negatives that are not multiples of 256";
}

TEST(AdpcmCodec, EveryBufferRestartsFromZeroState) {
  const unsigned char codes[] = {0x77, 0x77, 0x77};
  short first[6], second[6];
  GLcompressADPCM4to16bitMono(codes, 3, first);
  GLcompressADPCM4to16bitMono(codes, 3, second);
  EXPECT_EQ(std::vector<short>(first, first + 6), std::vector<short>(second, second + 6));
  EXPECT_EQ(first[0], 11);
  unsigned char enc1[2], enc2[2];
  const short in[] = {5000, -5000, 5000, -5000};
  GLcompressADPCM16to4bitMono(in, 4, enc1);
  GLcompressADPCM16to4bitMono(in, 4, enc2);
  EXPECT_EQ(enc1[0], enc2[0]);
  EXPECT_EQ(enc1[1], enc2[1]);
}

double snrDb(const std::vector<short>& ref, const short* got) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < ref.size(); ++i) {
    signal += double(ref[i]) * ref[i];
    noise += double(ref[i] - got[i]) * (ref[i] - got[i]);
  }
  return 10 * std::log10(signal / noise);
}

TEST(AdpcmCodec, AToneRoundTripsAbove20DbSnr) {
  const int rate = 22050, n = rate / 2;
  for (int count : {n, n + 1}) {
    std::vector<short> tone(count);
    for (int i = 0; i < count; ++i) tone[i] = static_cast<short>(16000 * std::sin(2 * M_PI * 1000 * i / rate));
    std::vector<unsigned char> codes((count + 1) / 2);
    ASSERT_EQ(GLcompressADPCM16to4bitMono(tone.data(), count, codes.data()), (count + 1) / 2);
    std::vector<short> back(codes.size() * 2);
    GLcompressADPCM4to16bitMono(codes.data(), int(codes.size()), back.data());
    // An odd count decodes one leading sample more: the input lines up with the last `count` samples.
    const short* aligned = back.data() + (back.size() - count);
    EXPECT_GT(snrDb(tone, aligned), 20.0) << count;
  }
}

// The stream decoder runs on tables; it must give exactly what the step gives, saturated stretches included.
TEST(AdpcmCodec, StreamDecoderMatchesTheStepOnRandomCodes) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    std::vector<unsigned char> codes(4096);
    for (auto& c : codes) c = static_cast<unsigned char>(random());
    // Long runs of the largest codes drive the value and the index into both clamps.
    for (size_t i = 1000; i < 1400; ++i) codes[i] = seed == 2 ? 0xFF : 0x77;
    std::vector<short> wide(codes.size() * 2);
    std::vector<signed char> narrow(codes.size() * 2);
    GLcompressADPCM4to16bitMono(codes.data(), int(codes.size()), wide.data());
    GLcompressADPCM4to8bitMono(codes.data(), int(codes.size()), narrow.data());
    TXadpcmState state;
    for (size_t i = 0; i < codes.size(); ++i) {
      for (const unsigned k : {0u, 1u}) {
        const int want = GLcompressADPCMDecodeStep(state, k ? codes[i] >> 4 : codes[i] & 15u);
        ASSERT_EQ(wide[2 * i + k], want) << "seed " << seed << " sample " << 2 * i + k;
        ASSERT_EQ(narrow[2 * i + k], want / 256) << "seed " << seed << " sample " << 2 * i + k;
      }
    }
  }
}

// Both 16-bit decoders, each called by itself, against the one-step decoder: random codes, runs that saturate at
// either end, and runs that swing from one bound to the other (the largest changes, both halves saturating).
TEST(AdpcmCodec, PlainAndSaturatingDecodersMatchTheStepOnRandomAndSaturatingCodes) {
  using Decoder = void (*)(const unsigned char*, int, short*);
  const std::pair<const char*, Decoder> decoders[] = {{"plain", GLcompressADPCM4to16bitMonoPlain},
                                                      {"saturating", GLcompressADPCM4to16bitMonoSaturating}};
  for (const unsigned seed : {4u, 5u, 6u, 7u}) {
    std::mt19937 random(seed);
    std::vector<unsigned char> codes(8192);
    for (auto& c : codes) c = static_cast<unsigned char>(random());
    for (size_t i = 2000; i < 2300; ++i) codes[i] = 0x77;                     // up to the top
    for (size_t i = 2300; i < 2600; ++i) codes[i] = 0xFF;                     // down to the bottom
    for (size_t i = 2600; i < 3000; ++i) codes[i] = i % 8 < 4 ? 0x77 : 0xFF;  // swings at the largest step
    for (size_t i = 5000; i < 5600; ++i) codes[i] = static_cast<unsigned char>(random() % 2 ? 0x7F : 0xF7);
    std::vector<short> want(codes.size() * 2);
    TXadpcmState state;
    for (size_t i = 0; i < codes.size(); ++i)
      for (const unsigned k : {0u, 1u})
        want[2 * i + k] = short(GLcompressADPCMDecodeStep(state, k ? codes[i] >> 4 : codes[i] & 15u));
    for (const auto& [name, decode] : decoders) {
      std::vector<short> got(want.size());
      decode(codes.data(), int(codes.size()), got.data());
      for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << name << " seed " << seed << " sample " << i;
    }
  }
}

}  // namespace
