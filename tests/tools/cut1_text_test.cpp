// Cut-scene descriptions: a description read into a scene whose stored objects, streams and interpolated
// channels are what its lines say, and bad lines refused naming their line.
#include "tools/lib/cutscene/cut1_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cutscene/xcut1_format.h"
#include "support/crash_hook.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/bit_writer.h"
#include "tools/lib/bitmake/bitmake_manifest.h"
#include "tools/lib/cutscene/cut1_info.h"

namespace {

// Parses one sample description into a stored cut scene and checks it at three levels: the raw
// records through the format's view, the interpolated channels through the text that cutinfo
// prints, and a container built by bitmake's cutscene line and read back by cutinfo's main. This
// scene feeds all three, so the expected numbers in the tests are worked out from its lines, and a
// changed line here changes them. Objects are numbered in the order given: cam 0, man 1, box 2,
// step 3, lamp 4. Separate tests feed faulty descriptions and compare the error text.
constexpr const char* kScene =
    "# a camera, a figure with a child in its hand, a sound and a light layer\n"
    "cutscene 0x3000\n"
    "preload 0x9000\n"
    "object cam camera\n"
    "  set camera1 cam\n"
    "  set camera2 -1\n"
    "  set near 1\n"
    "  set far 500\n"
    "  set x 10\n"
    "  key x 1 20\n"
    "  key ry 0.5 90 jump\n"
    "object man model\n"
    "  model 0x50100\n"
    "  set z 4   # the figure starts at z 4\n"
    "  key z 2 64\n"
    "  key shown 1.5 0\n"
    "object box 0 parent=man part=4\n"
    "  model 0x50001\n"
    "  set sx 0.5\n"
    "object step sound\n"
    "  model 0x60001\n"
    "  sound 0.5\n"
    "object lamp layer\n"
    "  set layer 5\n"
    "  set 17 2.5\n"
    "  key x 1 1\n";

// The channels cutinfo --at prints for each object at a time.
std::vector<std::vector<double>> channelsAt(const std::vector<uint8_t>& payload, double seconds) {
  // Reads the printed text back rather than calling the interpolation directly. Each object starts
  // with two words, such as "object" and "0:", which the loop header reads into the same string,
  // and then come kCut1Channels numbers. The loop ends when no further label can be read.
  std::ostringstream out;
  tools::cut1DescribeAt(payload, seconds, out);
  std::istringstream in(out.str());
  std::vector<std::vector<double>> objects;
  for (std::string label; in >> label >> label;) {
    objects.emplace_back(kCut1Channels);
    for (double& v : objects.back()) in >> v;
  }
  return objects;
}

TEST(Cut1Description, ObjectsStartAsTheirLinesSay) {
  const std::vector<uint8_t> payload = tools::cut1ParseDescription(kScene).build();
  testsupport::ThrowingCrashHook hook;
  GLcut1Validate(1, payload);
  const CXcut1View view(payload);
  ASSERT_EQ(view.header().objects, 5u);
  EXPECT_EQ(view.header().level, 0x3000u);
  // Keys are given in seconds and stored on frames, 30 to the second: the last key, z at 2 s,
  // falls on frame 60, and the count is one more, 61.
  EXPECT_EQ(view.header().frames, 61u) << "the frame after the last key, at 2 s";

  struct Case {
    uint32_t object;
    int channel;
    int32_t integer;
  };
  // Names become object numbers: "camera1 cam" stores 0 and "parent=man" stores 1, while an object
  // without a parent holds -1. Man has no "set shown" line, only a key at 1.5 s, so its 1 at the
  // start is the default.
  const Case cases[] = {{0, kCut1CameraA, 0},  {0, kCut1CameraB, -1}, {0, kCut1Parent, -1},     {1, kCut1Id, 0x50100},
                        {1, kCut1Shown, 1},    {2, kCut1Parent, 1},   {2, kCut1PartKey, 4},     {2, kCut1Id, 0x50001},
                        {3, kCut1Id, 0x60001}, {4, kCut1Layer, 5},    {4, kCut1EntityIndex, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(view.record(c.object).integer(c.channel), c.integer) << "object " << c.object << " c" << c.channel;
  // Box is declared with the number 0 instead of a type name, and must come out as the same type
  // as man, which says "model".
  const uint32_t types[] = {1, kCut1Model, kCut1Model, 3, kCut1LayerValue};
  for (uint32_t n = 0; n < 5; ++n) EXPECT_EQ(view.record(n).type, types[n]) << n;
  EXPECT_EQ(view.record(0).value(kCut1Far), 500.0f);
  EXPECT_EQ(view.record(2).value(kCut1ScaleX), 0.5f);
  EXPECT_EQ(view.record(2).value(kCut1ScaleX + 1), 1.0f) << "unset scales stay 1";
  EXPECT_EQ(view.record(4).value(17), 2.5f);

  // The id list holds the sound's entry and the preload line's. The ids of the two model objects
  // stay in their records and are not repeated here.
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < view.idCount(); ++i) ids.push_back(view.id(i));
  EXPECT_EQ(ids, (std::vector<uint32_t>{0x60001, 0x9000}));
}

TEST(Cut1Description, ChannelsAtATimeFollowTheKeys) {
  const std::vector<uint8_t> payload = tools::cut1ParseDescription(kScene).build();
  struct Case {
    double seconds;
    uint32_t object;
    int channel;
    double value;
  };
  // A key runs linearly from the previous value, with the "set" value standing at time 0. Camera x
  // goes from 10 to 20 in 1 s, so 0.5 s gives 15; man's z goes from 4 to 64 in 2 s, so 1 s gives
  // 34. A jump key keeps the old value until its own time, and shown switches the same way without
  // the word. Lamp's x has no "set" and starts from 0, and its channel 17 has no key and stays at
  // 2.5.
  const Case cases[] = {
      {0, 0, 0, 10},
      {0.5, 0, 0, 15},
      {1, 0, 0, 20},
      {1.9, 0, 0, 20},  // linear, then held
      {0.45, 0, kCut1RotY, 0},
      {0.5, 0, kCut1RotY, 90},  // a jump
      {0, 1, 2, 4},
      {1, 1, 2, 34},
      {1.4, 1, kCut1Shown, 1},
      {1.5, 1, kCut1Shown, 0},
      {0.25, 4, 0, 0.25},
      {0.5, 4, 17, 2.5},
  };
  for (const Case& c : cases) {
    const auto objects = channelsAt(payload, c.seconds);
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_NEAR(objects[c.object][c.channel], c.value, 1e-3)
        << "object " << c.object << " c" << c.channel << " at " << c.seconds;
  }
}

TEST(Cut1Description, BadLinesAreRefusedNamingTheLine) {
  // Each error is a part of the message, not the whole of it. The first case carries no line
  // number, because the fault is a line that is absent from the whole text.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"object a model\n", "no cutscene line"},
      {"cutscene 0x3000\nset x 1\n", "line 2: no object before this line"},
      {"cutscene 0x3000\nobject a model\nobject a camera\n", "line 3: object 'a' given twice"},
      {"cutscene 0x3000\nobject a model parent=b\n", "line 2: no earlier object 'b'"},
      {"cutscene 0x3000\nobject a cube\n", "line 2: not an object type: 'cube'"},
      {"cutscene 0x3000\nobject a model\nset w 1\n", "line 3: not a channel: 'w'"},
      {"cutscene 0x3000\nobject a model\nset 63 1\n", "line 3: not a channel: '63'"},
      {"cutscene 0x3000\nobject a model\nset x nan\n", "line 3: not a number: 'nan'"},
      {"cutscene 0x3000\nobject a model\nset parent b\n", "line 3: not an integer or object: 'b'"},
      {"cutscene 0x3000\nobject a model\nkey x -1 1\n", "line 3: not a time of 0-300 seconds: '-1'"},
      {"cutscene 0x3000\nobject a model\nkey x 301 1\n", "line 3: not a time of 0-300 seconds"},
      {"cutscene 0x3000\nobject a model\nkey x 1 1 hop\n", "line 3: unexpected 'hop'"},
      {"cutscene 0x3000\nobject a model\nsound\n", "line 3: 'sound' needs 1 values"},
      {"cutscene 0x3000\nframes 9001\n", "line 2: frames must be 0-9000"},
      {"cutscene 0x3000\ncutscene 0x3000\n", "line 2: a second cutscene line"},
      {"cutscene 3000g\n", "line 1: not a hexadecimal number: '3000g'"},
      {"cutscene 0x3000\nmove a\n", "line 2: unknown item 'move'"},
  };
  for (const auto& c : cases) {
    // Stays empty when nothing is thrown, and then the search below fails too, so a description
    // wrongly accepted is reported with its text.
    std::string error;
    try {
      tools::cut1ParseDescription(c.text);
    } catch (const tools::Cut1TextError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave '" << error << "'";
  }
}

TEST(Cut1Description, TheTwoHundredAndFirstObjectIsRefused) {
  std::string text = "cutscene 0x3000\n";
  for (int i = 0; i < kCut1MaxObjects; ++i) text += "object o" + std::to_string(i) + " model\n";
  EXPECT_EQ(tools::cut1ParseDescription(text).build().size() > 0, true);
  std::string error;
  try {
    tools::cut1ParseDescription(text + "object last model\n");
  } catch (const tools::Cut1TextError& e) {
    error = e.what();
  }
  EXPECT_EQ(error, "line 202: more than 200 objects");
}

// bitmake's cutscene line, then cutinfo on the container: the entry is a cut scene whose channels are the
// description's; a line with a bad description names the file and its line.
TEST(CutsceneMaker, ACutsceneLineMakesAnEntryCutinfoReadsFromTheContainer) {
  testsupport::TempDir dir;
  dir.write("scene.txt", kScene);
  dir.write("bad.txt", "cutscene 0x3000\nobject a model\nkey x 1\n");
  tools::BuildOptions options;
  options.sourceDirs = {dir.path().string()};
  const auto build = [&](const std::string& manifest) {
    return tools::buildEntries(tools::parseManifest(manifest, "m"), options, "m");
  };
  // A cut scene whose object count is past 200, stored as it is.
  std::vector<uint8_t> corrupt = tools::cut1ParseDescription(kScene).build();
  // This byte is the low end of the object count. The scene has 5 objects, so the higher bytes are
  // zero already and the count becomes 201, one past the limit.
  corrupt[16] = 201;
  dir.write("corrupt.bin", corrupt);
  // The second entry stores the description's text with no kind or class given, so cutinfo must
  // turn it away by its type. The third is given a cut scene's kind and class, so it passes that
  // check and is refused only for its object count.
  const auto entries = build(
      "0x70001 - - - auto - cutscene scene.txt\n0x70002 - - - 0 - raw scene.txt\n"
      "0x70004 11 19 - 0 - raw corrupt.bin\n");
  ASSERT_EQ(entries.size(), 3u);
  // Bytes 1 and 2 of a stored entry are its kind and class; the manifest line says only "auto", so
  // the maker supplied them.
  EXPECT_EQ(entries[0].stored[1], kCut1Kind);
  EXPECT_EQ(entries[0].stored[2], kCut1Class);
  tools::writeFile(dir.file("scene.bit"), tools::writeReleaseBit(entries));

  const auto run = [&](const std::vector<std::string>& args, std::string& out, std::string& err) {
    std::ostringstream o, e;
    const int code = tools::cutinfoMain(args, o, e);
    out = o.str(), err = e.str();
    return code;
  };
  std::string out, err;
  ASSERT_EQ(run({"--at", "0.5", "0x70001", dir.file("scene.bit")}, out, err), 0) << err;
  // Compares the first object's line with the one made straight from the description, which shows
  // that storing the entry in a container and loading it again changed no channel of that object.
  EXPECT_EQ(out.substr(0, out.find('\n')), [] {
    std::ostringstream at;
    tools::cut1DescribeAt(tools::cut1ParseDescription(kScene).build(), 0.5, at);
    return at.str().substr(0, at.str().find('\n'));
  }());
  EXPECT_EQ(out.substr(0, 13), "object 0: 15 ");
  ASSERT_EQ(run({"0x70001", dir.file("scene.bit")}, out, err), 0) << err;
  EXPECT_EQ(out.substr(0, out.find('\n')), "level #00003000, frames 61, objects 5, ids 2");

  const struct {
    // An entry that is absent, of another type or broken ends with code 1; arguments that cannot
    // be understood, such as an id that is no number or a time before 0, end with code 2.
    std::vector<std::string> args;
    int code;
    const char* error;
  } refusals[] = {
      {{"0x70003", dir.file("scene.bit")}, 1, "cutinfo: no entry 0x70003"},
      {{"0x70002", dir.file("scene.bit")}, 1, "cutinfo: entry 0x70002 is kind 1 class 11, not a cut scene"},
      {{"0x70004", dir.file("scene.bit")}, 1, "cutinfo: Cutscene 0x70004: object count N 201"},
      {{"scene", dir.file("scene.bit")}, 2, "usage: cutinfo"},
      {{"--at", "-1", "0x70001", dir.file("scene.bit")}, 2, "usage: cutinfo"},
  };
  for (const auto& r : refusals) {
    EXPECT_EQ(run(r.args, out, err), r.code) << r.args[0];
    EXPECT_NE(err.find(r.error), std::string::npos) << err;
  }

  // The error has to point into the description, at the third line of bad.txt, and not at the
  // manifest line that named it.
  std::string error;
  try {
    build("0x70001 - - - auto - cutscene bad.txt\n");
  } catch (const std::exception& e) {
    error = e.what();
  }
  EXPECT_NE(error.find("bad.txt: line 3: 'key' needs 3 values"), std::string::npos) << error;
}

}  // namespace
