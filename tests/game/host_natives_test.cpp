// Host services over the host state: id names, the input capture, input mode and level drawing switches.
#include <gtest/gtest.h>

#include "core/xsl_id.h"
#include "game/natives/sl_func.h"
#include "natives/xsl_natives.h"
#include "support/HostHarness.h"

namespace {

// Calls the natives directly and reads their effect from out-parameters, a string buffer or the
// host state. The name cases share one parameterized test, in which id 0 is swapped for an id
// registered at run time. In the capture test a check also asks for a capture, the next pass
// performs it, and checks read that result until a pass goes by without a request.
struct NameCase {
  const char* name;
  uint32_t id;
  int capacity;
  std::string expected;
};

class HostIdNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(HostIdNames, RegisteredNameOrNumberCutToCapacity) {
  const uint32_t registered = GLslIdGetCRC32(GLslIdAdd("doorsound"));
  // Covers the 2 bytes before the text plus the largest capacity of 255, so the byte after the
  // text can be inspected in each case. With capacity 4 the text fills bytes 2 to 5 and byte 6
  // must stay 0.
  std::vector<char> bytes(260, 0);
  auto* s = reinterpret_cast<TXslString*>(bytes.data());
  s->capacity = uint8_t(GetParam().capacity);
  fC_crc32text(GetParam().id ? GetParam().id : registered, *s);
  EXPECT_EQ(SL_strview(s), GetParam().expected) << GetParam().name;
  EXPECT_EQ(bytes[size_t(2 + GetParam().capacity)], 0) << "nothing written past the capacity";
}

INSTANTIATE_TEST_SUITE_P(Cases, HostIdNames,
                         ::testing::Values(NameCase{"Unknown", 0x1234, 40, "#00001234"},
                                           NameCase{"UnknownCut", 0x1234, 4, "#000"},
                                           NameCase{"Registered", 0, 40, "doorsound"},  // id 0: the registered name's
                                           NameCase{"RegisteredCut", 0, 3, "doo"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostInputCapture, TwoChecksInAFrameSeeThePreviousFramesCapture) {
  testsupport::HostHarness h;
  h.passes(2);
  int device = -1, object = -1;
  EXPECT_EQ(fC_inputcheck(device, object), 0) << "no capture yet";
  EXPECT_EQ(device, -1);
  h.pressKey(30);
  h.pass();
  EXPECT_TRUE(h.host().bGotInputCheck);
  EXPECT_FALSE(h.host().bInputCheck) << "the request is used up";
  const int first = fC_inputcheck(device, object);
  int device2 = -1, object2 = -1;
  const int second = fC_inputcheck(device2, object2);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, first);
  EXPECT_EQ(device2, device);
  EXPECT_EQ(object2, object);
  // The two checks above asked again, so this pass still captures; the one after it has no request
  // left.
  h.pass();
  h.pass();
  EXPECT_FALSE(h.host().bGotInputCheck) << "a frame without a request performs no capture";
}

TEST(HostSwitches, InputModeAndLevelDrawing) {
  testsupport::HostHarness h;
  fB_setinputmode(0);
  EXPECT_FALSE(h.host().bDoInput);
  fB_setinputmode(5);
  EXPECT_TRUE(h.host().bDoInput);
  fB_leveldraw(0);
  EXPECT_FALSE(h.host().bDrawLevel);
  f_leveldraw(1);
  EXPECT_TRUE(h.host().bDrawLevel);
  EXPECT_EQ(fD_debugobjectdata(), 0);
}

}  // namespace
