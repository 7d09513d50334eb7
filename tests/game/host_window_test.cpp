// Game host window side: the key queue's entries and limits, window events turned into queue entries and
// activation, and the scripted --input reader.
#include <gtest/gtest.h>

#include "game/host/Gamemain.h"
#include "game/host/Gamemain_input.h"
#include "game/host/Gamemain_window.h"
#include "game/natives/sl_func.h"
#include "platform/input.h"

namespace {

// The queue is shared by the whole process, so it is emptied before each test; an entry left by an
// earlier one would be read first.
class KeyQueue : public ::testing::Test {
 protected:
  void SetUp() override { GLsyskbdFlush(); }
};

// The inner pair holds the two parameters of a window message. In read, a closing 0 means that the
// queue has run empty.
struct QueueCase {
  const char* name;
  std::vector<std::pair<EXhostMessage, std::pair<uint32_t, uint32_t>>> messages;
  std::vector<int> read;
};

// KeyQueue is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class KeyQueueEntries : public KeyQueue, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(KeyQueueEntries, ReadBackInOrder) {
  for (const auto& [message, params] : GetParam().messages) GLhostWndProc(message, params.first, params.second);
  std::vector<int> read;
  // The number of reads comes from the expected list, so a case that wants to show the queue is
  // empty afterwards ends its list with an extra 0.
  for (size_t i = 0; i < GetParam().read.size(); ++i) read.push_back(fA_syskbdgetch());
  EXPECT_EQ(read, GetParam().read);
}

// A key press is stored as its code plus 256 and a character as it is, so the two can't be
// confused: 0x41 gives 321, 'a' gives 97. A character of 0 is replaced by bits 16 to 23 of the
// second parameter plus 256: 0x00390000 gives 0x39 + 256 = 313. Of a key code only the low byte
// counts, so 0x1234 is stored as 0x34 + 256 = 308.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyQueueEntries,
    ::testing::Values(
        QueueCase{"KeyThenCharacter",
                  {{EXhostMessage::keyDown, {0x41, 0}}, {EXhostMessage::character, {'a', 0}}},
                  {0x41 + 256, 'a', 0}},
        QueueCase{"CharacterZeroTakesTheScanField", {{EXhostMessage::character, {0, 0x00390000}}}, {0x39 + 256}},
        QueueCase{"KeyDownKeepsOnlyTheLowByte", {{EXhostMessage::keyDown, {0x1234, 0}}}, {0x34 + 256}},
        QueueCase{"EmptyGivesZero", {}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyQueue, TheSixtyFifthEntryIsDropped) {
  // Sends 32 to 96. The queue holds 64 entries, and when it is full the new one is lost, not the
  // oldest: 32 to 95 come back and 96 is missing.
  for (int i = 0; i < 65; ++i) GLhostWndProc(EXhostMessage::character, uint32_t(32 + i), 0);
  EXPECT_EQ(fA_syskbdpressed(), 64);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(fA_syskbdgetch(), 32 + i);
  // Reading the empty queue gives 0 and leaves the count at 0, as the next line checks.
  EXPECT_EQ(fA_syskbdgetch(), 0);
  EXPECT_EQ(fA_syskbdpressed(), 0);
}

TEST_F(KeyQueue, FlushEmptiesIt) {
  GLhostWndProc(EXhostMessage::character, 'x', 0);
  // This is the function offered to scripts; the fixture empties the queue through GLsyskbdFlush
  // instead.
  fA_syskbdflush();
  EXPECT_EQ(fA_syskbdpressed(), 0);
}

// The key is the platform's key code, not a window system code; GLhostWindowEvent does the
// translation.
platform::PumpEvent keyDown(uint8_t key) {
  platform::PumpEvent e;
  e.type = platform::PumpEvent::Type::keyDown;
  e.key = key;
  return e;
}

// The text is taken as single bytes in Windows-1252, so one byte is one character in the queue.
platform::PumpEvent text(std::string t) {
  platform::PumpEvent e;
  e.type = platform::PumpEvent::Type::text;
  e.text = std::move(t);
  return e;
}

TEST_F(KeyQueue, PumpEventsGiveVirtualKeysCharactersAndControlCharactersInOrder) {
  // A, Backspace, Enter, Esc, Tab, then typed "ä" (Windows-1252 0xE4), then a key without a code.
  for (const uint8_t key : {30, 14, 28, 1, 15}) GLhostWindowEvent(keyDown(key));
  GLhostWindowEvent(text("\xE4"));
  GLhostWindowEvent(keyDown(0));
  // Backspace, Enter, Esc and Tab leave two entries each, the key plus 256 and then the control
  // character: Enter gives 269 and 13. The A key leaves only its key entry, because its character
  // would arrive as a text event. Key 0 has no code and adds nothing, so the last 0 is the empty
  // queue.
  const std::vector<int> expected{'A' + 256, 8 + 256, 8, 13 + 256, 13, 27 + 256, 27, 9 + 256, 9, 0xE4, 0};
  std::vector<int> read;
  for (size_t i = 0; i < expected.size(); ++i) read.push_back(fA_syskbdgetch());
  EXPECT_EQ(read, expected);
}

struct VirtualKeyCase {
  uint8_t key;
  uint8_t vk;
};

class VirtualKeys : public ::testing::TestWithParam<VirtualKeyCase> {};

TEST_P(VirtualKeys, KeyCodesMapToTheWindowSystemCodes) {
  // Cast to int so that a failure prints numbers; 8-bit values would be printed as characters.
  EXPECT_EQ(int(platform::virtualKeyOfKey(GetParam().key)), int(GetParam().vk)) << int(GetParam().key);
}

// Samples from the table, ends of runs included: keys 2 to 11 are the digits '1' to '0', so 0
// comes after 9. Key 156 gives 0x0D, the code that key 28 gives as well. Keys 84 and 255 have no
// window system code and give 0.
INSTANTIATE_TEST_SUITE_P(Table, VirtualKeys,
                         ::testing::Values(VirtualKeyCase{1, 0x1B}, VirtualKeyCase{2, '1'}, VirtualKeyCase{11, '0'},
                                           VirtualKeyCase{16, 'Q'}, VirtualKeyCase{50, 'M'}, VirtualKeyCase{57, 0x20},
                                           VirtualKeyCase{59, 0x70}, VirtualKeyCase{88, 0x7B},
                                           VirtualKeyCase{156, 0x0D}, VirtualKeyCase{200, 0x26},
                                           VirtualKeyCase{201, 0x21}, VirtualKeyCase{209, 0x22},
                                           VirtualKeyCase{221, 0x5D}, VirtualKeyCase{84, 0}, VirtualKeyCase{255, 0}));

// ---------------------------------------------------------------- --input reader

TEST(HostInputFile, ReadsEventsByFrame) {
  std::vector<TXhostInputEvent> events;
  std::string error;
  ASSERT_TRUE(
      GLhostReadInput("# start\n\n3 key 1\r\n5 text hello world\n7 focus 0\n8 focus 1\n9 quit\n", events, error))
      << error;
  using Type = platform::PumpEvent::Type;
  // Five event lines make six events, because "key" stands for a press and a release in one line.
  // The comment and the blank line add none, and the carriage return after "3 key 1" isn't taken
  // as an extra word.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].frame, 3);
  EXPECT_EQ(events[0].event.type, Type::keyDown);
  EXPECT_EQ(events[1].event.type, Type::keyUp);
  // Text runs to the end of the line, spaces included, whereas the other events are split into
  // words.
  EXPECT_EQ(events[2].event.text, "hello world");
  EXPECT_FALSE(events[3].event.active);
  EXPECT_TRUE(events[4].event.active);
  EXPECT_EQ(events[5].event.type, Type::quit);
}

TEST(HostInputFile, ReadsKeyboardAndMouseLinesForTheScriptedDevices) {
  std::vector<TXhostInputEvent> events;
  std::string error;
  // "down" and "up" make one event each, so key 200 stays held from frame 2 to frame 6. The two
  // events of frame 3 keep the order of their lines.
  ASSERT_TRUE(GLhostReadInput("2 down 200\n3 mouse -40 12\n3 button 1 down\n5 button 1 up\n6 up 200\n", events, error))
      << error;
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].target, EXhostInputTarget::key);
  // The meaning of code depends on the target: here a key, for mouseButton the number of the
  // button.
  EXPECT_EQ(events[0].code, 200);
  EXPECT_TRUE(events[0].down);
  EXPECT_EQ(events[1].target, EXhostInputTarget::mouseMove);
  EXPECT_EQ(events[1].dx, -40);
  EXPECT_EQ(events[1].dy, 12);
  EXPECT_EQ(events[2].target, EXhostInputTarget::mouseButton);
  EXPECT_EQ(events[2].code, 1);
  EXPECT_TRUE(events[2].down);
  EXPECT_FALSE(events[3].down);
  EXPECT_EQ(events[4].frame, 6);
  EXPECT_FALSE(events[4].down);
}

TEST(HostInputFile, ReadsPadLinesForTheScriptedPad) {
  std::vector<TXhostInputEvent> events;
  std::string error;
  ASSERT_TRUE(GLhostReadInput("2 pad lefty -0.75\n3 pad righttrigger 1\n4 pad button 9 down\n5 pad button 9 up\n",
                              events, error))
      << error;
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].target, EXhostInputTarget::padAxis);
  // For a pad axis, code is the platform's axis number and position the deflection; for a pad
  // button, code is the button and down its state.
  EXPECT_EQ(events[0].code, int(platform::kPadLeftY));
  EXPECT_FLOAT_EQ(events[0].position, -0.75f);
  EXPECT_EQ(events[1].code, int(platform::kPadRightTrigger));
  EXPECT_FLOAT_EQ(events[1].position, 1.0f);
  EXPECT_EQ(events[2].target, EXhostInputTarget::padButton);
  EXPECT_EQ(events[2].code, 9);
  EXPECT_TRUE(events[2].down);
  EXPECT_FALSE(events[3].down);
}

struct BadInputCase {
  const char* text;
  const char* error;
};

class HostInputFileErrors : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(HostInputFileErrors, NameTheLineAndKeepNothing) {
  // Starts with one entry, so the final check shows that a failed read empties the list and
  // doesn't merely add nothing.
  std::vector<TXhostInputEvent> events{TXhostInputEvent{}};
  std::string error;
  EXPECT_FALSE(GLhostReadInput(GetParam().text, events, error));
  EXPECT_EQ(error, GetParam().error);
  EXPECT_TRUE(events.empty());
}

// Many cases sit just outside a limit: key codes run from 1 to 255, so 0 and 256 are refused, and
// a mouse movement of 100001 is one too far. 999999999999 doesn't fit into 32 bits. Since nan
// compares false with both ends of -1..1, a test for being outside that range would let it
// through. In "1 quit\n2 key 256" the first line is good, yet its event is dropped too.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostInputFileErrors,
    ::testing::Values(
        BadInputCase{"x key 1\n", "line 1: bad frame number"}, BadInputCase{"-1 quit\n", "line 1: bad frame number"},
        BadInputCase{"1 quit\n2 key 256\n", "line 2: bad key code"}, BadInputCase{"1 key 0\n", "line 1: bad key code"},
        BadInputCase{"1 text\n", "line 1: text without characters"},
        BadInputCase{"1 focus 2\n", "line 1: focus takes 0 or 1"}, BadInputCase{"1 jump\n", "line 1: unknown event"},
        BadInputCase{"1 quit now\n", "line 1: extra words"},
        BadInputCase{"999999999999 quit\n", "line 1: bad frame number"},
        BadInputCase{"1 down 256\n", "line 1: bad key code"}, BadInputCase{"1 up\n", "line 1: bad key code"},
        BadInputCase{"1 down 3 4\n", "line 1: extra words"},
        BadInputCase{"1 mouse 5\n", "line 1: mouse takes two movements of -100000..100000"},
        BadInputCase{"1 mouse 100001 0\n", "line 1: mouse takes two movements of -100000..100000"},
        BadInputCase{"1 button 4 down\n", "line 1: bad mouse button"},
        BadInputCase{"1 button 0 held\n", "line 1: button takes down or up"},
        BadInputCase{"1 button 0\n", "line 1: button takes down or up"},
        BadInputCase{"1 pad wheel 0.5\n", "line 1: unknown pad axis"},
        BadInputCase{"1 pad leftx 1.5\n", "line 1: pad axis takes a position of -1..1"},
        BadInputCase{"1 pad leftx nan\n", "line 1: pad axis takes a position of -1..1"},
        BadInputCase{"1 pad button 15 down\n", "line 1: bad pad button"},
        BadInputCase{"1 pad button 2 pressed\n", "line 1: pad button takes down or up"},
        BadInputCase{"1 pad leftx 0 1\n", "line 1: extra words"}));

// ---------------------------------------------------------------- command line

TEST(HostCommandLine, OptionsAndTheGameLine) {
  TXhostOptions o;
  std::string error;
  // A value may follow its option after "=" or as the next argument. Words that belong to no
  // option are joined with single spaces into the game line.
  ASSERT_TRUE(GLhostParseArgs({"--window=800x600", "--step", "33", "--frames", "60", "--log", "lwo", "*"}, o, error));
  EXPECT_FALSE(o.gamepad) << "the options' device unless asked";
  // Parses into the same options again: what the new arguments don't mention stays, so the checks
  // below still find the values of the first call.
  ASSERT_TRUE(GLhostParseArgs({"--gamepad"}, o, error));
  EXPECT_TRUE(o.gamepad);
  EXPECT_TRUE(o.window);
  EXPECT_EQ(o.windowWidth, 800u);
  EXPECT_EQ(o.windowHeight, 600u);
  EXPECT_EQ(o.step, 33);
  EXPECT_EQ(o.frames, 60);
  EXPECT_TRUE(o.log);
  EXPECT_EQ(o.gameLine, "lwo *");
  EXPECT_FALSE(o.hold);
  // --hold is accepted only together with --window and --frames; the error cases below refuse it
  // alone and with --headless.
  ASSERT_TRUE(GLhostParseArgs({"--window", "--frames", "60", "--hold"}, o, error)) << error;
  EXPECT_TRUE(o.hold) << "the last frame stays on the screen";
}

// The prefix may be 0x or 0X, and digits without one are decimal: 12288 is 0x3000.
TEST(HostCommandLine, LevelIdsAreReadAsTheReadmeWritesThem) {
  for (const auto& [text, id] : {std::pair{"0x3000", 0x3000}, std::pair{"0X10", 0x10}, std::pair{"12288", 12288}}) {
    // Fresh options for each text, so a level read earlier can't satisfy the check.
    TXhostOptions o;
    std::string error;
    ASSERT_TRUE(GLhostParseArgs({"--level", text}, o, error)) << text << ": " << error;
    EXPECT_EQ(o.level, id) << text;
  }
  TXhostOptions o;
  std::string error;
  ASSERT_TRUE(GLhostParseArgs({"-h"}, o, error));
  EXPECT_TRUE(o.help);
  EXPECT_EQ(o.gameLine, "");
}

TEST(HostCommandLine, FramesWaitForTheRetraceOnlyWhenAPlayerPlays) {
  // The default and a plain window wait for the retrace. A timed demo, a run with a fixed number
  // of frames and step, and a run without a window don't.
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{}, true},
      {{"--window", "--driver", "KRZ"}, true},
      {{"--timedemo", "20"}, false},
      {{"--frames", "60", "--step", "33"}, false},
      {{"--headless"}, false},
  };
  for (const auto& [args, vsync] : cases) {
    TXhostOptions o;
    std::string error;
    ASSERT_TRUE(GLhostParseArgs(args, o, error)) << error;
    // The first case has no arguments, so args[0] may only be read after the test for empty.
    EXPECT_EQ(GLhostVsync(o), vsync) << (args.empty() ? "" : args[0]);
  }
}

// Each parameter is a whole command line, since some errors only arise from options in
// combination.
class HostCommandLineErrors : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(HostCommandLineErrors, AreRefused) {
  TXhostOptions o;
  std::string error;
  EXPECT_FALSE(GLhostParseArgs(GetParam(), o, error));
  // Checks only that there is a message, so its wording may change without touching this test.
  EXPECT_FALSE(error.empty());
}

// Covers values that are missing, empty, negative, outside the known choices or only partly
// numeric: "0x" has no digits and "0x3000g" has a letter left over. 0xFFFFFFFF is above the
// largest signed 32-bit number.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostCommandLineErrors,
    ::testing::Values(std::vector<std::string>{"--nonsense"}, std::vector<std::string>{"--frames"},
                      std::vector<std::string>{"--frames", "-3"}, std::vector<std::string>{"--window=12"},
                      std::vector<std::string>{"--driver", "REC"}, std::vector<std::string>{"--mode", "0x480"},
                      std::vector<std::string>{"--level", "0x"}, std::vector<std::string>{"--level", "0x3000g"},
                      std::vector<std::string>{"--level", "0xFFFFFFFF"}, std::vector<std::string>{"--hold"},
                      std::vector<std::string>{"--headless", "--frames", "9", "--hold"},
                      std::vector<std::string>{"--until"}, std::vector<std::string>{"--until", ""}));

}  // namespace
