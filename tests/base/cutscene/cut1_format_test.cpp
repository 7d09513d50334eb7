// Cut-scene entries: the update word decoder, builder scenes replayed through the view to the builder's values,
// and corrupt entries rejected by the validation pass with a message naming the faulty field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cutscene/xcut1_format.h"
#include "support/crash_hook.h"
#include "tools/lib/cutscene/cut1_builder.h"
#include "tools/lib/cutscene/cut1_info.h"

namespace {

// Tests the cut-scene format at three levels: single update words, whole scenes, and payloads with
// one damaged field. walkScene describes one scene through the builder, and replay validates the
// built payload, copies its records and applies each frame's stream to them in order. The tests
// then compare that decoded state with what the builder itself computes for the same moment. The
// corruption cases start from the same scene and overwrite words at offsets that layoutOf reads
// from the good payload.
constexpr uint32_t kId = 0x00C0FFEE;
constexpr uint32_t kFormatLevel = 0x1000;

// The hook has to exist before fn runs, so that a crash arrives here as an exception. An empty
// result means fn ran to its end.
std::string cutCrashOf(const std::function<void()>& fn) {
  testsupport::ThrowingCrashHook hook;
  try {
    fn();
  } catch (const testsupport::CrashError& e) {
    return e.what();
  }
  return "";
}

uint32_t bitsOf(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Every frame's state after its stream, and the objects whose sound event fired in each frame.
struct Replay {
  std::vector<std::vector<TXcut1Object>> frames;
  std::vector<std::vector<uint32_t>> events;
};

Replay replay(const std::vector<uint8_t>& payload) {
  // Validation comes first, because the view below takes its offsets from the payload itself.
  GLcut1Validate(kId, payload);
  const CXcut1View view(payload);
  const TXcut1Header h = view.header();
  std::vector<TXcut1Object> state;
  // Streams hold only changes, so the state starts as a copy of the records and is carried from
  // frame to frame.
  for (uint32_t n = 0; n < h.objects; ++n) state.push_back(view.record(n));
  Replay r;
  for (uint32_t f = 0; f < h.frames; ++f) {
    // A flag describes one frame. Clearing them first makes a channel without a word in this frame
    // read as 0 instead of keeping an older flag.
    for (TXcut1Object& o : state) std::memset(o.flag, 0, sizeof o.flag);
    std::vector<uint32_t> fired;
    view.applyFrame(f, state, [&](uint32_t object) { fired.push_back(object); });
    r.frames.push_back(state);
    r.events.push_back(fired);
  }
  return r;
}

// Total update words of a frame.
uint32_t wordsIn(const CXcut1View& view, uint32_t frame) {
  const TXcut1FrameEntry e = view.frame(frame);
  uint32_t words = 0, at = e.stream;
  for (uint32_t g = 0; g < e.groups; ++g) {
    // A group is one word with its update count K in bits 8 to 15, followed by K update words.
    // With K = 3 the next group starts 4 + 12 = 16 bytes on.
    const uint32_t k = (view.word(at) >> 8) & 0xFF;
    words += k;
    at += 4 + 4 * k;
  }
  return words;
}

TEST(Cut1Decoder, WordsMapToChannelValueAndFlag) {
  using K = TXcut1WordKind;
  // The low 6 bits pick the channel. In the float cases bit 6 clears the flag, and the low 7 bits
  // are cut from the value: 0x3F800025 is channel 37 with 0x3F800000. In the integer cases the
  // upper 16 bits carry the value, as the low half, the high half (bit 6) or a sign-extended whole
  // (bit 7); with both bits set, bit 6 wins.
  struct Case {
    const char* name;
    uint32_t word;
    K kind;
    int channel;
    uint32_t value;
    bool flag;
  } cases[] = {
      {"float, interpolated", bitsOf(2.5f) | 3, K::kFloat, 3, bitsOf(2.5f), true},
      {"float, jumping", bitsOf(-1.0f) | 0x40 | 7, K::kFloat, 7, bitsOf(-1.0f), false},
      {"float drops its low 7 bits", 0x3F800025, K::kFloat, 37, 0x3F800000, true},
      {"low half", 0xFFFE0000u | 50, K::kLow, 50, 0xFFFE, false},
      {"low half sign-extended to the whole", 0xFFFF0000u | 0x80 | 52, K::kWhole, 52, 0xFFFFFFFFu, false},
      {"positive whole", 0x00070000u | 0x80 | 55, K::kWhole, 55, 7, false},
      {"high half", 0x12340000u | 0x40 | 48, K::kHigh, 48, 0x1234, false},
      {"high half, bit 7 too", 0x80000000u | 0xC0 | 62, K::kHigh, 62, 0x8000, false},
      {"event", 63, K::kEvent, 63, 0, false},
      {"event with bit 6", 63 | 0x40, K::kSilentEvent, 63, 0, false},
      {"event with bit 7", 63 | 0x80, K::kSilentEvent, 63, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TXcut1Word d = GLcut1DecodeWord(c.word);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.channel, c.channel);
    EXPECT_EQ(d.value, c.value);
    EXPECT_EQ(d.flag, c.flag);
  }
}

TEST(Cut1Decoder, HalvesCombineIntoOneIntegerChannel) {
  TXcut1Object o{};
  o.setInteger(48, 0x11112222);
  // A half word must keep the other 16 bits, or a 32-bit change sent as two words would lose its
  // first half.
  EXPECT_FALSE(GLcut1ApplyWord(o, 0xABCD0000u | 48));
  EXPECT_EQ(o.channel[48], 0x1111ABCDu);
  EXPECT_FALSE(GLcut1ApplyWord(o, 0x55550000u | 0x40 | 48));
  EXPECT_EQ(o.channel[48], 0x5555ABCDu);
  EXPECT_FALSE(GLcut1ApplyWord(o, 0xFFFF0000u | 0x80 | 48));
  EXPECT_EQ(o.integer(48), -1);
  EXPECT_TRUE(GLcut1ApplyWord(o, 63));
}

// Shared by most tests below, which rely on the camera being object 0 and the figure object 1. No
// frame count is set; the last key at 1.0 s leads to the 31 frames the replay test expects.
tools::Cut1Builder walkScene() {
  tools::Cut1Builder b(kFormatLevel);
  const int camera = b.addObject(7);
  b.setInteger(camera, kCut1CameraA, camera);
  b.key(camera, 0, 0.0, 0.0f).key(camera, 0, 1.0, 30.0f);  // moves 30 units in a second
  b.key(camera, 7, 0.5, 90.0f, true);                      // turns at once at half a second
  b.set(camera, 13, 0.5f).set(camera, 14, 800.0f);         // never changes
  const int figure = b.addObject(kCut1Model);
  b.setInteger(figure, kCut1Id, 0x7001);
  // 0x7001 stands in the figure's record and 0x7002 only in a stream, a difference the id list
  // test depends on.
  b.integerKey(figure, kCut1Id, 0.4, 0x7002).integerKey(figure, kCut1Shown, 0.8, 0);
  // This value does not fit a sign-extended 16-bit word, so the change from 0 needs both a low and
  // a high half.
  b.integerKey(figure, 56, 0.2, 0x12345678);
  b.sound(figure, 0.5).sound(figure, 0.9);
  return b;
}

TEST(Cut1Builder, ReplayGivesTheBuildersValuesToTheDroppedBits) {
  const tools::Cut1Builder b = walkScene();
  const Replay r = replay(b.build());
  ASSERT_EQ(r.frames.size(), 31u);
  for (uint32_t f = 0; f < r.frames.size(); ++f) {
    SCOPED_TRACE(f);
    // Applying frame f leaves the state reached at the start of frame f + 1: frame 0 is compared
    // at 1/30 s, and frame 30 at 31/30 s, past the last key.
    const double t = (f + 1) / 30.0;
    for (int object = 0; object < 2; ++object)
      for (int c = 0; c < kCut1Channels; ++c) {
        // Float words give their low 7 bits to the channel number and the jump bit, so the
        // builder's value is quantized before the exact comparison. Integers come through whole.
        if (c < kCut1FloatChannels)
          EXPECT_EQ(r.frames[f][object].channel[c], tools::cut1Quantize(b.valueAt(object, c, t))) << c;
        else
          EXPECT_EQ(r.frames[f][object].integer(c), b.integerAt(object, c, t)) << c;
      }
  }
  EXPECT_EQ(r.frames[30][1].integer(56), 0x12345678);
  EXPECT_FALSE(r.frames[30][1].shown());
}

TEST(Cut1Builder, StreamsHoldOnlyChangesAndMarkJumps) {
  const std::vector<uint8_t> payload = walkScene().build();
  const CXcut1View view(payload);
  const Replay r = replay(payload);
  // Frame k holds the values for time k + 1: the move runs through frame 29, the last frame changes nothing.
  EXPECT_EQ(wordsIn(view, 29), 1u);
  EXPECT_EQ(wordsIn(view, 30), 0u);
  for (uint32_t f = 0; f < 30; ++f) EXPECT_EQ(r.frames[f][0].flag[0], 1) << f;
  // The jump at 0.5 s is 15/30, so frame 14 is the first whose result holds 90 and frame 13 still
  // ends at 0.
  EXPECT_EQ(r.frames[14][0].flag[7], 0);
  EXPECT_EQ(r.frames[14][0].value(7), 90.0f);
  EXPECT_EQ(r.frames[13][0].value(7), 0.0f);
  EXPECT_EQ(r.frames[20][0].flag[7], 0);  // unchanged after the jump: no word, no flag
}

TEST(Cut1Info, AtGivesTheBuildersValuesToTheDroppedBits) {
  const tools::Cut1Builder b = walkScene();
  const std::vector<uint8_t> payload = b.build();
  // 0.01 s and 0.5 + 1/60 s lie between frame boundaries, the latter at 15.5 frames, so the moving
  // channel has to be interpolated there.
  for (double t : {0.0, 0.01, 0.25, 0.5 + 1 / 60.0, 0.99}) {
    SCOPED_TRACE(t);
    std::ostringstream out;
    tools::cut1DescribeAt(payload, t, out);
    std::istringstream in(out.str());
    std::string label;
    for (int object = 0; object < 2; ++object) {
      in >> label >> label;
      for (int c = 0; c < kCut1FloatChannels; ++c) {
        double v = 0;
        in >> v;
        const double want = b.valueAt(object, c, t);
        // Dropping 7 of a float's 23 mantissa bits costs less than 2^-16 of the value, about
        // 1.5e-5, which the factor 2e-5 covers. The 1e-6 leaves some room when the wanted value is
        // 0.
        EXPECT_NEAR(v, want, std::abs(want) * 2e-5 + 1e-6) << object << " c" << c;
      }
      // The integer channels are read and dropped, which brings the input to the next object's
      // labels.
      for (int c = kCut1FloatChannels; c < kCut1Channels; ++c) in >> label;
    }
  }
}

TEST(Cut1Builder, EventsFireOnceInTheirFrame) {
  const Replay r = replay(walkScene().build());
  std::vector<uint32_t> firing;
  for (uint32_t f = 0; f < r.events.size(); ++f)
    for (uint32_t object : r.events[f]) {
      EXPECT_EQ(object, 1u);
      firing.push_back(f);
    }
  // An event fires in the frame that starts at its time: 0.5 * 30 = 15 and 0.9 * 30 = 27. A key's
  // value shows one frame earlier, in the result of the frame that leads up to it.
  EXPECT_EQ(firing, (std::vector<uint32_t>{15, 27}));
}

TEST(Cut1Builder, IdListHoldsTheModelsAndSamplesTheStreamsSwitchTo) {
  tools::Cut1Builder b = walkScene();
  b.preload(0x9000);
  const std::vector<uint8_t> payload = b.build();
  const CXcut1View view(payload);
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < view.idCount(); ++i) ids.push_back(view.id(i));
  EXPECT_EQ(ids, (std::vector<uint32_t>{0x7002, 0x9000}));
}

TEST(Cut1Builder, EmptySceneHasNoFrames) {
  tools::Cut1Builder b(kFormatLevel);
  b.addObject(kCut1Model);
  b.frames(0);
  const std::vector<uint8_t> payload = b.build();
  EXPECT_EQ(cutCrashOf([&] { GLcut1Validate(kId, payload); }), "");
  EXPECT_EQ(CXcut1View(payload).header().frames, 0u);
}

// Offsets into the walk scene's payload, for corrupting it.
struct Layout {
  TXcut1Header h;
  uint32_t firstGroup;  // the first group word of the first frame with updates
};

// firstGroup stays 0 if no frame has updates. The walk scene's camera moves from the start, so
// there it is a real offset.
Layout layoutOf(const std::vector<uint8_t>& p) {
  const CXcut1View view(p);
  Layout l{view.header(), 0};
  for (uint32_t f = 0; f < l.h.frames; ++f)
    if (view.frame(f).groups) {
      l.firstGroup = view.frame(f).stream;
      break;
    }
  return l;
}

// The offset is in bytes and is not checked here; the caller must leave 4 bytes of room after it.
void poke(std::vector<uint8_t>& p, uint64_t at, uint32_t w) { std::memcpy(p.data() + at, &w, 4); }

TEST(Cut1Validation, CorruptEntriesAreFatalNamingTheField) {
  const std::vector<uint8_t> good = walkScene().build();
  const Layout l = layoutOf(good);
  // Its low 7 bits are zero, so as a stream word it reads as an interpolated update of channel 0.
  const uint32_t nan = 0x7FC00000u;
  // The pokes by plain number hit the header: frame table offset at byte 12, N at 16, record
  // offset at 20, id list offset at 24. A frame entry keeps its stream offset in its second word,
  // and a record's channels start 4 bytes in. In a group word the low byte steps the object index,
  // so a step of 2 leaves a scene whose objects are 0 and 1.
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> corrupt;
    const char* message;
  } cases[] = {
      {"frame table offset past the end", [](auto& p) { poke(p, 12, uint32_t(p.size()) + 4); }, "frame table offset"},
      {"record offset past the end", [](auto& p) { poke(p, 20, uint32_t(p.size())); }, "record offset"},
      {"N = 201", [](auto& p) { poke(p, 16, 201); }, "object count N 201"},
      {"index step to N", [&](auto& p) { poke(p, l.firstGroup, (1u << 8) | 2); }, "object index 2"},
      {"K past the payload", [&](auto& p) { poke(p, l.firstGroup, 255u << 8); }, "update count K 255"},
      {"stream offset past the end", [&](auto& p) { poke(p, l.h.frameTable + 4, uint32_t(p.size()) + 8); },
       "stream offset"},
      {"NaN channel in a record", [&](auto& p) { poke(p, l.h.records + 4 + 4 * 3, nan); }, "channel 3 is not a finite"},
      {"NaN channel in a stream", [&](auto& p) { poke(p, l.firstGroup + 4, nan); }, "is not a finite number"},
      {"id list past the end", [](auto& p) { poke(p, 24, uint32_t(p.size()) - 2); }, "id list offset"},
      {"id list count past the end", [&](auto& p) { poke(p, l.h.idList, 1000); }, "id list count 1000"},
      {"truncated header", [](auto& p) { p.resize(20); }, "header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages a fresh copy, so the message can only come from its own fault.
    std::vector<uint8_t> p = good;
    c.corrupt(p);
    const std::string message = cutCrashOf([&] { GLcut1Validate(kId, p); });
    EXPECT_NE(message.find("Cutscene 0xc0ffee"), std::string::npos) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(Cut1Validation, BuilderScenesPass) {
  // The counterpart to the corrupt cases: the scene they start from has to pass undamaged, or
  // their messages would prove nothing.
  EXPECT_EQ(cutCrashOf([] { GLcut1Validate(kId, walkScene().build()); }), "");
}

}  // namespace
