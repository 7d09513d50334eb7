// Input natives: the assign forms against the sources they set, signal values and keys through the scripted
// keyboard, device enumeration and configuration.
#include "base/xsl_kit.h"
#include "base/xsl_natives.h"
#include "input_support.h"

namespace {

using namespace inputtest;

// Sets up signals through the natives and reads them back, moves time and the scripted keyboard
// forward to see key and signal values change, and lists and configures the devices. A key event
// counts only after an update at a later time, so the tests press or release first, then call
// updateAt, then ask.
class InputNatives : public InputTest {};

TEST_F(InputNatives, AssignFormsSetTheirSourcesWithMinusOneForWhatTheyLack) {
  struct Case {
    const char* what;
    void (*assign)();
    uint32_t s1, s2, s3;
  };
  // All cases reuse signal 5, so a form must also clear what it lacks: assign2 has to replace the
  // third source 0x100002A, left by assign1f, with kInputNone.
  const Case cases[] = {
      {"assign1", [] { fC_sigassign1(5, 0x1000010); }, 0x1000010, kInputNone, kInputNone},
      {"assign1f", [] { fD_sigassign1f(5, 0x1000011, 0x100002A); }, 0x1000011, kInputNone, 0x100002A},
      {"assign2", [] { fD_sigassign2(5, 0x1000012, 0x2000004); }, 0x1000012, 0x2000004, kInputNone},
      {"assign2f", [] { fE_sigassign2f(5, 0x1000013, 0x1000014, 0x100001D); }, 0x1000013, 0x1000014, 0x100001D},
  };
  for (const Case& c : cases) {
    c.assign();
    uint32_t a = 0, b = 0, d = 0;
    fE_sigget(5, a, b, d);
    EXPECT_EQ(a, c.s1) << c.what;
    EXPECT_EQ(b, c.s2) << c.what;
    EXPECT_EQ(d, c.s3) << c.what;
  }
}

TEST_F(InputNatives, SignalValuesAndKeys) {
  SLstr<16> name;
  name = "jump";
  fD_sigdef(7, *name.s(), kInputHeld);
  fC_sigassign1(7, key(platform::kKeyA));
  fC_sigactive(7, 1);
  keyboard->press(platform::kKeyA, t0 + 5);
  updateAt(10);
  EXPECT_EQ(fB_sigquery(7), 1.0f);
  // Signal numbers just outside the range, below and above, answer 0 like a signal at rest.
  EXPECT_EQ(fB_sigquery(-1), 0.0f);
  EXPECT_EQ(fB_sigquery(kInputSignals), 0.0f);
  EXPECT_EQ(fB_keydown(key(platform::kKeyA)), 1);
  EXPECT_EQ(fB_keypushed(key(platform::kKeyA)), 1);
  EXPECT_EQ(fB_keydown(key(platform::kKeyRight)), 0);
  EXPECT_EQ(fB_keydown(platform::kKeyA), 0) << "a code without the key base is no key";
  EXPECT_EQ(fB_keydown(mouse(0)), 0);
  keyboard->release(platform::kKeyA, t0 + 15);
  updateAt(20);
  updateAt(30);
  EXPECT_EQ(fB_sigquery(7), 0.0f);
  EXPECT_EQ(fB_keydown(key(platform::kKeyA)), 0);
  fC_sigactive(7, 0);
  fA_sigclear();
}

TEST_F(InputNatives, DevicesAndTheirConfiguration) {
  SLstr<64> name;
  uint32_t type = 99;
  std::vector<std::string> names;
  // Runs until the native answers 0, one index past the last device.
  for (int i = 0; fD_inputdevenum(i, *name.s(), type); ++i) {
    unsigned direct = 0;
    ASSERT_NE(GLinputDevEnum(i, direct), nullptr);
    EXPECT_EQ(type, direct);
    names.push_back(name.str());
  }
  EXPECT_EQ(names.size(), 3u);
  // The call that ended the loop failed, and it must also have emptied the name and set the type
  // to 0.
  EXPECT_EQ(name.length, 0);
  EXPECT_EQ(type, 0u);
  fF_inputdevsetcfg(2, 0.5f, 1.5f, 0.25f, 2);
  // The two sets start different, so values left unwritten cannot match.
  float a = 0, b = 0, c = 0, d = 0, da = 1, db = 1, dc = 1, dd = 1;
  fF_inputdevgetcfg(2, a, b, c, d);
  GLinputDevGetConfig(2, da, db, dc, dd);
  EXPECT_EQ(a, da);
  EXPECT_EQ(b, db);
  EXPECT_EQ(c, dc);
  EXPECT_EQ(d, dd);
}

}  // namespace
