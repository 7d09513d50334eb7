// Debug console on the recording driver's front surface (8-bit with a palette, 565, 32-bit): the cell table, what
// it draws and puts back, the locks it takes, golden images, and line input from SDL events under the dummy video
// driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/xprofile_bar.h"
#include "core/xprofile_stat.h"
#include "golden_check.h"
#include "platform/events.h"
#include "platform/events_sdl.h"
#include "render/xconsole.h"
#include "render/xprofile_view.h"
#include "render/xscrdump.h"
#include "render_fixture.h"
#include "support/temp_dir.h"
#include "tools/lib/render/font_entries.h"

namespace {

namespace fs = std::filesystem;

struct Format {
  const char* name;
  platform::PixelFormat format;
};
const Format kFormats[] = {
    {"8-bit", platform::PixelFormat::indexed8()},
    {"565", platform::PixelFormat::rgb565()},
    {"32-bit", platform::PixelFormat::rgb32()},
};

// Builds the recording driver anew for each test, because driver, renderer and console are global.
// TearDown undoes it in reverse: the console goes first, while the front surface it draws on still
// exists.
class Console : public ::testing::Test, public rendertest::EntryFixture {
 protected:
  void SetUp() override {
    GLrenderRecReset();
    GLrenderRecRegister();
    GLrenderInit(0u);
  }
  void TearDown() override {
    GLconsoleExit();
    GLrenderExit();
    GLrenderRecUnregister();
    GLrenderRecReset();
  }

  // The recording driver in a format, 320 x 200, its front surface filled with a pattern; the console on it.
  void start(const platform::PixelFormat& format, unsigned width = 320, unsigned height = 200) {
    GLconsoleExit();
    GLrenderExit();
    // Set before the window is made, since the front surface gets its format then.
    GLrenderRec().format = format;
    ASSERT_TRUE(GLrenderInitWindow(nullptr, GLrenderFind("REC"), width, height, 0));
    const tools::Bytes rgb = tools::testPalette();
    // Packs each colour as 0xRRGGBB, so index i takes bytes 3 * i to 3 * i + 2 of the table.
    for (size_t i = 0; i < 256; ++i)
      front().palette()[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    // Read first merely to get the right size, then overwritten. The i / 640 term adds one more
    // step every 640 bytes, a row of 320 16-bit pixels, which helps rows to differ when the
    // picture is shifted.
    pattern = pixels();
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<unsigned char>(i * 7 + i / 640);
    setPixels(pattern);
    GLconsoleInit(GLrenderFunc.GetFrontBuffer());
  }
  platform::Surface& front() { return *GLrenderRec().front; }
  // Copies whole rows by pitch, so any bytes after the visible pixels are included. It locks and
  // unlocks the front surface itself, which matters to tests that count unlocks.
  std::vector<unsigned char> pixels() {
    unsigned char* p = nullptr;
    unsigned pitch = 0;
    front().lock(p, pitch);
    std::vector<unsigned char> out(p, p + size_t(pitch) * size_t(front().height()));
    front().unlock();
    return out;
  }
  // Expects as many bytes as pixels() returned for the current surface; nothing here checks the
  // length.
  void setPixels(const std::vector<unsigned char>& bytes) {
    unsigned char* p = nullptr;
    unsigned pitch = 0;
    front().lock(p, pitch);
    std::copy(bytes.begin(), bytes.end(), p);
    front().unlock();
  }
  // Bytes of the pixel rows y0 .. y1 - 1.
  std::vector<unsigned char> rows(int y0, int y1) {
    const auto all = pixels();
    const size_t pitch = all.size() / size_t(front().height());
    return {all.begin() + std::ptrdiff_t(pitch * size_t(y0)), all.begin() + std::ptrdiff_t(pitch * size_t(y1))};
  }
  std::vector<unsigned char> patternRows(int y0, int y1) const {
    // The pitch is worked out for a height of 200, so this fits the default size of start() and no
    // other.
    const size_t pitch = pattern.size() / 200;
    return {pattern.begin() + std::ptrdiff_t(pitch * size_t(y0)), pattern.begin() + std::ptrdiff_t(pitch * size_t(y1))};
  }
  fs::path dump() {
    // The dump lands in the working directory under a numbered name. Each test has its own empty
    // directory and dumps once, so the number is 001.
    GLrenderFunc.Dump();
    return fs::current_path() / "dump001.tga";
  }

  std::vector<unsigned char> pattern;
  // Declared before cwd, which takes its path. Members are destroyed in reverse order, so the
  // working directory is left before the temporary one goes.
  testsupport::TempDir dir;
  testsupport::ScopedWorkingDir cwd{dir.path()};
};

TEST_F(Console, CellsFollowTheCursorRules) {
  struct Case {
    const char* what;
    std::function<void()> write;
    int column, row;  // a cell that must hold ch
    char ch;
    int cursorColumn, cursorRow;
  } const cases[] = {
      {"the 81st character starts the next row", [] { GLconsolePuts(std::string(81, 'x').c_str(), 15, 0); }, 0, 1, 'x',
       1, 1},
      {"writing past row 23 scrolls and stays on row 23",
       [] {
         // The newline on row 23 scrolls, so A moves up to row 22 and B is written on row 23.
         GLconsoleGoto(0, 23);
         GLconsolePuts("A\nB", 15, 0);
       },
       0, 22, 'A', 1, 23},
      {"tab moves to the next multiple of 8", [] { GLconsolePuts("ab\tc", 15, 0); }, 8, 0, 'c', 9, 0},
      {"tab from a multiple of 8 moves a whole stop", [] { GLconsolePuts("12345678\tc", 15, 0); }, 16, 0, 'c', 17, 0},
      {"carriage return goes back to column 0", [] { GLconsolePuts("abc\rX", 15, 0); }, 0, 0, 'X', 1, 0},
      {"newline starts the next row", [] { GLconsolePuts("ab\ncd", 15, 0); }, 1, 1, 'd', 2, 1},
      {"a negative position counts as 0",
       [] {
         GLconsoleGoto(-5, -2);
         GLconsolePuts("z", 15, 0);
       },
       0, 0, 'z', 1, 0},
      {"a row far below scrolls once onto row 23",
       [] {
         // Row 90 is 67 rows too low but costs one scroll, not 67.
         GLconsoleGoto(3, 90);
         GLconsolePuts("q", 15, 0);
       },
       3, 23, 'q', 4, 23},
  };
  for (const Case& c : cases) {
    // Without a surface just the cell table and the cursor are in use. Each case starts from a
    // blank table with the cursor at (0, 0).
    GLconsoleInit(nullptr);
    c.write();
    EXPECT_EQ(GLconsoleChar(c.column, c.row), c.ch) << c.what;
    EXPECT_EQ(GLconsoleColumn(), c.cursorColumn) << c.what;
    EXPECT_EQ(GLconsoleRow(), c.cursorRow) << c.what;
  }
  GLconsoleInit(nullptr);
  GLconsoleGoto(0, 23);
  GLconsolePuts("A\nB", 4, 2);
  // The cell's colour byte holds the first colour argument in its upper half and the second in its
  // lower half, so 4 and 2 give 0x42.
  EXPECT_EQ(GLconsoleColour(0, 23), 0x42);
  EXPECT_EQ(GLconsoleColour(5, 23), 0) << "the row scrolled in is blank in colour 0";
  EXPECT_EQ(GLconsoleChar(0, 0), ' ');
  EXPECT_EQ(GLconsoleColour(0, 22), 0x42);
}

TEST_F(Console, ScrollingMovesThePixelsUpAndClearsTheBottomRow) {
  start(platform::PixelFormat::rgb565());
  GLconsoleView();
  GLconsoleGoto(0, 1);
  GLconsolePuts("Scrolled", 14, 1);
  // Text rows are 8 pixels high, so this is text row 1 with the word on it. After the scroll the
  // same bytes must stand in pixel rows 0 to 7.
  const auto second = rows(8, 16);
  GLconsoleGoto(0, 24);
  GLconsolePuts(" ", 0, 0);  // scrolls; the cell already holds a black blank
  EXPECT_EQ(rows(0, 8), second);
  // Pixel rows 184 to 191 are text row 23, the one cleared by the scroll. The console ends at row
  // 192, and the 8 rows below must keep the pattern.
  for (const unsigned char b : rows(184, 192)) ASSERT_EQ(b, 0);
  EXPECT_EQ(rows(192, 200), patternRows(192, 200));
}

TEST_F(Console, RewritingACellUnchangedDrawsAndLocksNothing) {
  start(platform::PixelFormat::rgb565());
  GLconsoleView();
  GLconsolePuts("same", 10, 3);
  const auto before = pixels();
  // Taken after pixels(), whose own unlock would otherwise be counted as one of the console's.
  const int unlocks = GLrenderRec().frontUnlocks;
  GLconsoleGoto(0, 0);
  GLconsolePuts("same", 10, 3);
  EXPECT_EQ(GLrenderRec().frontUnlocks, unlocks);
  EXPECT_EQ(pixels(), before);
  // The pixels() call just above unlocked the surface too, so the count is set back before the
  // next console call is measured.
  GLrenderRec().frontUnlocks = unlocks;
  GLconsolePuts("!", 10, 3);
  EXPECT_EQ(GLrenderRec().frontUnlocks, unlocks + 1) << "one call, one lock, shown at its unlock";
}

TEST_F(Console, TheAreaUnderTheConsoleComesBackInEveryFormat) {
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    start(f.format);
    GLconsoleView();
    EXPECT_NE(rows(0, 192), patternRows(0, 192));
    GLconsolePrintf("%s %d\n", "line", 1);
    // Forces a scroll while the console is shown. Scrolling moves screen pixels, so what lies
    // underneath cannot be recovered from the screen and must come from a copy taken earlier.
    GLconsoleGoto(0, 30);
    GLconsolePuts("scrolled", 2, 5);
    GLconsoleCls();
    EXPECT_EQ(rows(192, 200), patternRows(192, 200)) << "clearing keeps to the console's rows";
    GLconsolePuts("after", 1, 14);
    GLconsoleHide();
    // After text, a scroll and two kinds of clearing, each byte must be as before, also beside and
    // below the text.
    EXPECT_EQ(pixels(), pattern);
    EXPECT_FALSE(GLconsoleShown());
  }
}

TEST_F(Console, DrawingClipsToASmallerSurface) {
  // 48 lines hold 6 of the console's 24 text rows, so much of what follows falls outside the
  // surface, including the cell at column 70.
  start(platform::PixelFormat::rgb565(), 64, 48);
  GLconsoleView();
  GLconsolePuts(std::string(200, '#').c_str(), 15, 0);
  GLconsoleGoto(70, 40);
  GLconsolePuts("end", 15, 0);
  GLconsoleCls();
  GLconsoleHide();
  // The whole surface is compared, since patternRows() assumes 200 rows.
  const auto now = pixels();
  EXPECT_TRUE(std::equal(now.begin(), now.end(), pattern.begin()));
}

TEST_F(Console, PrintfCutsItsTextAt2000Characters) {
  GLconsoleInit(nullptr);
  GLconsolePrintf("%s", std::string(2100, 'y').c_str());
  // 2000 characters from (0, 0): 25 rows of 80, scrolled once.
  EXPECT_EQ(GLconsoleRow(), 23);
  // The cursor waits at column 80 after a full row and moves on with the next character. The uncut
  // 2100 characters would have ended at column 20.
  EXPECT_EQ(GLconsoleColumn(), 80);
}

// All 16 colours as glyph and background colour, rows 0..15.
void colourChart() {
  // Each colour pair takes 4 cells, so a row fills 64 of the 80 columns and never wraps.
  for (int a = 0; a < 16; ++a) {
    GLconsoleGoto(0, a);
    for (int b = 0; b < 16; ++b) {
      char text[6];
      std::snprintf(text, sizeof text, "%X%X# ", a, b);
      GLconsolePuts(text, a, b);
    }
  }
}

TEST_F(Console, GoldenColourChart16Bit) {
  start(platform::PixelFormat::rgb565());
  GLconsoleView();
  colourChart();
  rendertest::expectGolden(dump(), "console16");
}

TEST_F(Console, GoldenColourChart8BitUsesTheNearestPaletteIndices) {
  start(platform::PixelFormat::indexed8());
  GLconsoleView();
  colourChart();
  rendertest::expectGolden(dump(), "console8");
}

TEST_F(Console, GoldenProfileBarView) {
  start(platform::PixelFormat::rgb565(), 160, 60);
  CXprofileBar a("zz last", 0, 1, 0, nullptr), b("Alpha", 0, 1, 0, nullptr);
  GLprofileStatReset();  // no counter feeds a bar
  // The bars form one global list, which may hold bars from elsewhere in the program. Their values
  // are zeroed so that they do not depend on what ran before.
  for (CXprofileBar* bar = GLprofileBarFirst(); bar; bar = GLprofileBarNext(bar)) bar->value = 0;
  for (int i = 0; i < 5; ++i) {
    a.value = 2.5f;
    // One bar stays at 2.5 and the other climbs from 0 to 4, so the five steps give one level and
    // one rising history.
    b.value = float(i);
    GLprofileBarStep();
  }
  std::unique_ptr<CXbuf> front = std::make_unique<CXbuf>(GLrenderFunc.GetFrontBuffer());
  // start() left its pattern on the surface, and this clears it so that the golden image shows the
  // bars alone.
  front->fill(0);
  front->lock();
  GLprofileBarViewAll(*front);
  front->unlock();
  rendertest::expectGolden(dump(), "profilebars");
}

// ---------------------------------------------------------------- line input

class KeySpy final : public platform::InputEventSink {
 public:
  bool inputEvent(const platform::PumpEvent& e) override {
    if (e.type == platform::PumpEvent::Type::keyDown || e.type == platform::PumpEvent::Type::keyUp) ++keys;
    return false;
  }
  int keys = 0;
};

class ConsoleInput : public Console {
 protected:
  static void SetUpTestSuite() {
    // The driver has to be chosen before SDL_Init reads the variable. With the dummy driver the
    // tests need no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }
  void SetUp() override {
    Console::SetUp();
    previous = platform::setInputEventSink(&spy);
  }
  void TearDown() override {
    platform::setInputEventSink(previous);
    // Quit requests and SDL events outlive a test. One left over would end or fill the line of the
    // next test, so both are cleared here.
    platform::takeQuitRequest();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Console::TearDown();
  }

  // An SDL text event holds 32 bytes with the NUL, so longer text is cut to 31 bytes and has to be
  // sent in pieces.
  static void text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    SDL_PushEvent(&e);
  }
  // Queues a press and its release. Just the scancode is filled in, so the console must recognise
  // keys by that and not by the key symbol.
  static void key(SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = scancode;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  static void quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  }

  KeySpy spy;
  platform::InputEventSink* previous = nullptr;
  // Declared before events, which installs it as the event source and keeps a reference to it.
  platform::SdlEventSource source;
  platform::ScopedBackend<platform::EventSource> events{platform::eventSourceSeam(), source};
};

TEST_F(ConsoleInput, LinesFromTextAndKeys) {
  struct Case {
    const char* what;
    std::function<void()> type;
    int length;
    bool accepted;
    std::string line;
  } const cases[] = {
      {"backspace removes the last character",
       [] {
         text("ab");
         key(SDL_SCANCODE_BACKSPACE);
         text("c");
         key(SDL_SCANCODE_RETURN);
       },
       32, true, "ac"},
      {"keypad enter accepts too",
       [] {
         text("k");
         key(SDL_SCANCODE_KP_ENTER);
       },
       32, true, "k"},
      {"escape cancels and keeps the text",
       [] {
         text("xy");
         key(SDL_SCANCODE_ESCAPE);
       },
       32, false, "xy"},
      {"length 4 keeps 3 characters and the NUL",
       [] {
         text("abcdef");
         key(SDL_SCANCODE_RETURN);
       },
       4, true, "abc"},
      {"Windows-1252 arrives as its byte, other characters are dropped",
       [] {
         // The first two bytes are U+00E4, which Windows-1252 has as 0xE4; the next two are
         // U+03A9, which it lacks. The literal is split because the b would otherwise be read as
         // another hex digit.
         text(
             "\xC3\xA4\xCE\xA9"
             "b");
         key(SDL_SCANCODE_RETURN);
       },
       32, true,
       "\xE4"
       "b"},
      {"backspace on an empty line does nothing",
       [] {
         key(SDL_SCANCODE_BACKSPACE);
         text("z");
         key(SDL_SCANCODE_RETURN);
       },
       32, true, "z"},
  };
  start(platform::PixelFormat::rgb565());
  for (const Case& c : cases) {
    // The events are queued before the console reads them, and each case ends with a key that
    // finishes the line, so the call returns without waiting for more.
    c.type();
    char buffer[64];
    // Filled with a visible character, so the NUL that ends the string below must have been
    // written by GLconsoleInput.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GLconsoleInput(nullptr, "> ", buffer, c.length), c.accepted) << c.what;
    EXPECT_EQ(std::string(buffer), c.line) << c.what;
    EXPECT_FALSE(platform::quitRequested()) << c.what;
  }
  EXPECT_EQ(spy.keys, 0) << "no key reaches the input layer";
  EXPECT_FALSE(GLconsoleShown()) << "a hidden console is hidden again";
  EXPECT_EQ(pixels(), pattern);
}

TEST_F(ConsoleInput, ALongLineShowsItsEnd) {
  start(platform::PixelFormat::rgb565());
  std::string typed;
  for (int i = 0; i < 90; ++i) typed += char('a' + i % 26);
  for (size_t at = 0; at < typed.size(); at += 30) text(typed.substr(at, 30).c_str());  // SDL holds 31 a event
  key(SDL_SCANCODE_RETURN);
  char buffer[128];
  ASSERT_TRUE(GLconsoleInput(nullptr, "> ", buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer), typed);
  // Accepting the line moved the cursor to the next row, so the text stands one row above it.
  const int row = GLconsoleRow() - 1;
  EXPECT_EQ(GLconsoleChar(79, row), '_');
  EXPECT_EQ(GLconsoleChar(78, row), static_cast<unsigned char>(typed.back()));
  // The row shows the last 79 characters and the cursor mark: typed[11] to typed[89] in columns 0
  // to 78 and the underscore in column 79. The prompt has been pushed out of view.
  EXPECT_EQ(GLconsoleChar(0, row), static_cast<unsigned char>(typed[typed.size() - 79]));
}

TEST_F(ConsoleInput, WhatComesAfterTheLineIsLeftForTheHost) {
  start(platform::PixelFormat::rgb565());
  text("ab");
  key(SDL_SCANCODE_RETURN);
  text("rest");
  key(SDL_SCANCODE_A);
  char buffer[16];
  ASSERT_TRUE(GLconsoleInput(nullptr, "> ", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "ab");
  // Reading stops at the return key, so text queued after it is still there for the next reader.
  EXPECT_EQ(platform::takeTextInput(), "rest");
  // Two events are the press and release of A; those of the return key are not among them.
  EXPECT_EQ(spy.keys, 2) << "the key after the line goes to the input layer";
}

TEST_F(ConsoleInput, AQuitEndsTheLineAndStaysPending) {
  start(platform::PixelFormat::rgb565());
  text("abc");
  quit();
  char buffer[16];
  EXPECT_FALSE(GLconsoleInput(nullptr, "> ", buffer, sizeof buffer));
  // The console ends its line on the quit but does not use the request up, so the program's main
  // loop can still see it. TearDown takes it away before the next test.
  EXPECT_TRUE(platform::quitRequested());
  EXPECT_STREQ(buffer, "abc");
}

}  // namespace
