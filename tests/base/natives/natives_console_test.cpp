// Console natives: each against the console call it stands for (cells and cursor compared), and line input read
// through the queued event pump into an SL string.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "natives/xsl_natives.h"
#include "platform/events.h"
#include "platform/input_keys.h"
#include "render/xconsole.h"
#include "script/xsl_kit.h"

namespace {

// The cells and the cursor as one text.
std::string consoleState() {
  std::string out;
  for (int r = 0; r < kConsoleRows; ++r)
    for (int c = 0; c < kConsoleColumns; ++c) {
      out += char(GLconsoleChar(c, r));
      out += char(GLconsoleColour(c, r));
    }
  // The cursor follows the cells, so a call that writes the right cells but leaves the cursor
  // elsewhere still compares unequal.
  return out + std::to_string(GLconsoleColumn()) + "," + std::to_string(GLconsoleRow());
}

class ConsoleNatives : public ::testing::Test {
 protected:
  void SetUp() override { GLconsoleInit(nullptr); }
  void TearDown() override {
    GLconsoleExit();
    // The last input call of the line test leaves a quit request behind; it is taken here so that
    // the next test does not start with it.
    platform::takeQuitRequest();
  }
  SLstr<40> text_;
  // Every call overwrites the same text_, so the reference is good for one native call: two uses
  // in one argument list would both name the later text.
  TXslString& text(const char* t) {
    text_ = t;
    return *text_.s();
  }
};

TEST_F(ConsoleNatives, EachNativeDoesWhatItsConsoleCallDoes) {
  struct Case {
    const char* what;
    std::function<void()> native, direct;
  };
  const Case cases[] = {
      {"puts", [this] { fD_consoleputs(text("Hallo\tWelt"), 3, 12); }, [] { GLconsolePuts("Hallo\tWelt", 3, 12); }},
      {"goto", [] { fC_consolegoto(7, 9); }, [] { GLconsoleGoto(7, 9); }},
      {"cls", [] { fA_consolecls(); }, [] { GLconsoleCls(); }},
  };
  for (const Case& c : cases) {
    // Both runs start from a new console with "before" at 1, 2, so cls has something to clear and
    // goto has a cursor to move.
    GLconsoleInit(nullptr);
    GLconsolePuts("before", 1, 2);
    c.native();
    const std::string byNative = consoleState();
    GLconsoleInit(nullptr);
    GLconsolePuts("before", 1, 2);
    c.direct();
    EXPECT_EQ(byNative, consoleState()) << c.what;
  }
}

TEST_F(ConsoleNatives, InputGivesTheLineCutToTheStringOrNothing) {
  platform::QueuedEventSource source;
  platform::ScopedBackend<platform::EventSource> scoped(platform::eventSourceSeam(), source);
  SLstr<40> out;
  out = "old";
  source.pushText("hello");
  source.pushKey(28);  // Return
  EXPECT_EQ(fC_consoleinput(text("? "), *out.s()), 1);
  EXPECT_EQ(out.str(), "hello");

  // The string holds 3 characters: "abcdef" comes back as "abc", and the result is still 1, so
  // cutting does not count as failure.
  SLstr<3> shortOut;
  source.pushText("abcdef");
  source.pushKey(28);
  EXPECT_EQ(fC_consoleinput(text("? "), *shortOut.s()), 1);
  EXPECT_EQ(shortOut.str(), "abc") << "as many characters as the string holds";

  // Escape gives 0 and must leave the string as it was, not empty it or store the typed part.
  out = "kept";
  source.pushText("typed");
  source.pushKey(platform::kKeyEscape);
  EXPECT_EQ(fC_consoleinput(text("? "), *out.s()), 0);
  EXPECT_EQ(out.str(), "kept");

  EXPECT_EQ(fC_consoleinput(text("? "), *out.s()), 0) << "nothing queued: the headless pump asks to quit";
  EXPECT_TRUE(platform::quitRequested());
}

}  // namespace
