// Network messages handed to script event objects: which object hears a type, the readers at and past the end
// of a message, replies built while reading, and a script exit inside the event method.
#include <cstring>

#include "game_fixture.h"
#include "natives/xsl_nat_netevent.h"

namespace {

using NetEvents = GameWorld;

// Taking ints lets a case mix numbers and character literals; each is narrowed to one byte, so a
// value must fit in 8 bits.
std::vector<uint8_t> message(std::initializer_list<int> bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The body returns 7 and a dispatch nobody hears returns 0, so the return value alone shows
// whether a handler ran. An object registered for type 255 serves as the default.
TEST_F(NetEvents, OwnHandlerElseDefaultElseNone) {
  std::vector<std::string> heard;
  gametest::eventBody() = [&](o_testevent* self, int from, int type) {
    // Written as object type, sender, message type. The sender arrives negated: dispatching from 2
    // with type 21 to the default is heard as "255<-2:21".
    heard.push_back(std::to_string(self->type) + "<-" + std::to_string(from) + ":" + std::to_string(type));
    return 7;
  };
  const uint8_t none[1] = {0};
  EXPECT_EQ(GLslNetEventDispatch(1, 20, 0, none), 0) << "no handler at all";
  auto* own = SL_new<o_testevent>(20, 0);
  EXPECT_EQ(GLslNetEventDispatch(1, 20, 0, none), 7);
  EXPECT_EQ(GLslNetEventDispatch(1, 21, 0, none), 0) << "no default yet";
  SL_new<o_testevent>(255, 0);
  EXPECT_EQ(GLslNetEventDispatch(2, 21, 0, none), 7);
  SL_die(own);
  EXPECT_EQ(GLslNetEventDispatch(3, 20, 0, none), 7) << "after unregistering, the default hears it";
  EXPECT_EQ(heard, (std::vector<std::string>{"20<-1:20", "255<-2:21", "255<-3:20"}));
}

TEST_F(NetEvents, ReadersStopAtTheEndOfTheMessage) {
  // Every field starts at -1, a value no case expects, so a reader that leaves its output
  // untouched shows up.
  struct Read {
    int fixed = -1, flag = -1, fixed2 = -1;
    std::string text, text2;
    int length = -1;
  } got;
  gametest::eventBody() = [&](o_testevent* self, int, int) {
    SLstr<16> s, s2;
    // The readers share one position in the message, so their order must match the byte layout:
    // four bytes low byte first (1, 2, 0, 0 is 0x201), one signed byte (0xFE is -2), text up to
    // its NUL, then four bytes again.
    fC_netevent_getfixed(self, got.fixed);
    fC_netevent_getflag(self, got.flag);
    got.length = fC_netevent_getstring(self, *s.s());
    got.text = s.str();
    fC_netevent_getfixed(self, got.fixed2);
    fC_netevent_getstring(self, *s2.s());
    got.text2 = s2.str();
    return 1;
  };
  SL_new<o_testevent>(30, 0);
  // With {5, 6} the first read needs four bytes and gets 0; the flag then reads 0 and not 5, so
  // the leftover bytes are not handed to the next reader.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int fixed, flag;
    std::string text;
    int length, fixed2;
  } cases[] = {
      {"whole message", message({1, 2, 0, 0, 0xFE, 'h', 'i', 0, 9, 0, 0, 0}), 0x201, -2, "hi", 2, 9},
      {"string without terminator", message({1, 0, 0, 0, 1, 'a', 'b', 'c'}), 1, 1, "abc", 3, 0},
      {"ends inside the first value", message({5, 6}), 0, 0, "", 0, 0},
      {"empty", {}, 0, 0, "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    got = Read{};
    EXPECT_EQ(GLslNetEventDispatch(1, 30, int(c.bytes.size()), c.bytes.data()), 1);
    EXPECT_EQ(got.fixed, c.fixed);
    EXPECT_EQ(got.flag, c.flag);
    EXPECT_EQ(got.text, c.text);
    EXPECT_EQ(got.length, c.length);
    EXPECT_EQ(got.fixed2, c.fixed2);
    EXPECT_EQ(got.text2, "");
  }
}

TEST_F(NetEvents, AReplyBuiltWhileReadingLeavesTheMessageAlone) {
  std::vector<int> values;
  gametest::eventBody() = [&](o_testevent* self, int, int) {
    int v = 0;
    // Takes bytes 0 to 3. The reply is then begun and filled before the second read, which must
    // still continue at byte 4 and give 22.
    fC_netevent_getfixed(self, v);
    values.push_back(v);
    fC_netsendbegin(-1, 40);
    fB_netsendfixed(1234);
    fB_netsendfixed(5678);
    fC_netevent_getfixed(self, v);
    values.push_back(v);
    return 1;
  };
  SL_new<o_testevent>(31, 0);
  const auto bytes = message({11, 0, 0, 0, 22, 0, 0, 0});
  GLslNetEventDispatch(1, 31, int(bytes.size()), bytes.data());
  EXPECT_EQ(values, (std::vector<int>{11, 22}));
}

TEST_F(NetEvents, ScriptExitInsideTheEventEndsOnlyThatMessage) {
  // The return type is spelled out because the body has no return statement, from which the lambda
  // would deduce void.
  gametest::eventBody() = [](o_testevent*, int, int) -> int { SL_exit(); };
  SL_new<o_testevent>(32, 0);
  const uint8_t none[1] = {0};
  EXPECT_EQ(GLslNetEventDispatch(1, 32, 0, none), 0);
  EXPECT_FALSE(GLslNetEventActive()) << "the dispatcher is not left marked as busy";
}

TEST_F(NetEvents, TypesBeyondTheTableAreRefused) {
  int calls = 0;
  gametest::eventBody() = [&](o_testevent*, int, int) { return ++calls; };
  SL_new<o_testevent>(300, 0);
  // Cut to a byte, -1 would be 255, the default's entry, and this object would then hear both
  // dispatches below; the count of 0 rules that out.
  SL_new<o_testevent>(-1, 0);
  const uint8_t none[1] = {0};
  EXPECT_EQ(GLslNetEventDispatch(1, 300, 0, none), 0);
  EXPECT_EQ(GLslNetEventDispatch(1, 300 & 0xFF, 0, none), 0) << "300 did not land in entry 44";
  EXPECT_EQ(calls, 0);
}

}  // namespace
