// The developer status log: the xstatus switch, the channel filters, 200 lines, upper case, appending, the marker
// and hide keys, the log file and the move to (100, 250).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/menu/sl_hud_text.h"
#include "game/scripts/menu/sl_status.h"
#include "input/xinput.h"
#include "level_fx_fixture.h"
#include "natives/xsl_nat_hooks.h"

namespace hud_status_test {

using Strings = std::vector<std::string>;

// The list lives in a function-local static because the text output table holds plain function
// pointers, which cannot reach a fixture member. SetUp and frame() clear it, so after a frame it
// holds that frame's draws.
Strings& statusDrawn() {
  static Strings d;
  return d;
}
// Notes a drawn line as "x,y text", such as "10,20 DK 8", so one comparison checks place and
// wording. The explicit length copies exactly the string's own bytes.
void statusPuts(int, int x, int y, TXslString& text) {
  statusDrawn().push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::string(text.text(), text.length));
}
void statusScale(float, float) {}
void statusSize(unsigned& w, unsigned& h) { w = 640, h = 480; }
// The fixed height of 10 pixels is what makes the line count and the y positions in the drawing
// test predictable.
int statusHeight(int) { return 10; }
constexpr TXhudTextOut kStatusRecording{&statusPuts, &statusScale, &statusSize, &statusHeight};

void say(const std::string& text) { fB_xstatus(*SL_strtemp(text.data(), text.size())); }
void sayMore(const std::string& text) { fB_xstatusappend(*SL_strtemp(text.data(), text.size())); }

class StatusLog : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    GLhudSetTextOut(&kStatusRecording);
    statusDrawn().clear();
    world_->xstatusOn = 1;
  }
  // The key signals and the text output are global and would carry over into the next test, so
  // they are reset before the base fixture goes.
  void TearDown() override {
    GLinputGet()[kStatusMarkerSignal] = 0;
    GLinputGet()[kStatusHideSignal] = 0;
    GLhudSetTextOut(nullptr);
    LevelFx::TearDown();
  }
  // Checks the class before the cast. Null tells a test that no log exists, so tests that need one
  // call say() or sayMore() first.
  o_status* status() {
    TXslObject* s = world_->statusObject;
    return s && GLslcppObjectIsA(s, "status") ? static_cast<o_status*>(s) : nullptr;
  }
  // Plays one frame for the status object alone, not for the whole level: the clock moves on 100
  // ms and the step sees whatever key signals are set at that moment. Without a log the result is
  // empty.
  Strings frame() {
    statusDrawn().clear();
    now_ += 100;
    if (o_status* s = status()) GLslcppStepObject(s, now_);
    return statusDrawn();
  }
};

TEST_F(StatusLog, WithXstatusOffNothingIsMadeOrLogged) {
  world_->xstatusOn = 0;
  EXPECT_EQ(fA_isXStatusAllowed(), 0);
  say("dk eins");
  EXPECT_EQ(status(), nullptr);
  EXPECT_TRUE(objectsOf("status").empty());
}

TEST_F(StatusLog, TheFirstLineMakesTheLogAndOnlyTheDkChannelPassesAtStart) {
  EXPECT_EQ(fA_isXStatusAllowed(), 1);
  say("dk eins");
  ASSERT_NE(status(), nullptr);
  say("pu zwei");
  say("d_ drei");
  // In Latin-1, \xE4 is a small a-umlaut and \xC4 its capital, so this line shows that
  // upper-casing reaches beyond ASCII.
  say("dk vier \xE4");
  EXPECT_EQ(GLstatusLines(status()), (Strings{"DK EINS", "DK VIER \xC4"}));
  EXPECT_EQ(objectsOf("status").size(), 1u) << "one log for all lines";
}

TEST_F(StatusLog, ATextPassesOnlyWhenItMatchesEveryEnabledFilter) {
  say("dk");
  o_status* s = status();
  ASSERT_NE(s, nullptr);
  struct Case {
    std::vector<int> on;
    const char* text;
    int allowed;
  };
  // With no filter on, any text passes. With filters 1 and 2 both on, a line would have to begin
  // with "dk" and "pu" at once, so both lines fail. The "D_" row shows that the match respects
  // case.
  const Case cases[] = {
      {{}, "xy anything", 1}, {{1}, "dk line", 1},    {{1}, "dx line", 0},      {{2}, "pu line", 1},
      {{1, 2}, "dk line", 0}, {{1, 2}, "pu line", 0}, {{5}, "ne net start", 1}, {{7}, "t", 0},
      {{0}, "d_ debug", 1},   {{0}, "D_ upper", 0},
  };
  for (const Case& c : cases) {
    // The "dk" filter is on from the start and would join each case, so all filters are cleared
    // before the wanted ones are set.
    for (int i = 0; i < kStatusFilters; ++i) s->filterAn[i] = 0;
    for (int i : c.on) s->filterAn[i] = 1;
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SL_call(s, slot_status_isTextAllowed, *SL_strtemp(c.text, std::strlen(c.text))), c.allowed);
  }
}

TEST_F(StatusLog, TwoHundredAndOneLinesKeepTheLastTwoHundred) {
  // Numbers 0 to 200 make 201 lines; the oldest, "DK 0", has to fall out.
  for (int i = 0; i < 201; ++i) say("dk " + std::to_string(i));
  frame();
  const Strings lines = GLstatusLines(status());
  ASSERT_EQ(lines.size(), 200u);
  EXPECT_EQ(lines.front(), "DK 1");
  EXPECT_EQ(lines.back(), "DK 200");
}

TEST_F(StatusLog, AppendAddsTheTextWithoutItsFirstTwoLettersToTheLastLine) {
  sayMore("dkerst");
  EXPECT_EQ(GLstatusLines(status()), Strings{"DKERST"}) << "an empty log takes it as a line";
  // The "dk" is cut off and the rest, with its leading space, joins the line. The cut letters
  // still choose the channel, which is why the "pu" text below is dropped.
  sayMore("dk und mehr");
  sayMore("pu nicht");
  EXPECT_EQ(GLstatusLines(status()), Strings{"DKERST UND MEHR"});
}

TEST_F(StatusLog, TheNewestLinesThatFitAreDrawnTheMarkerKeyTypesAndTheHideKeyHides) {
  for (int i = 0; i < 30; ++i) say("dk " + std::to_string(i));
  Strings drawn = frame();
  ASSERT_EQ(drawn.size(), 22u) << "220 pixels of 10-pixel lines";
  EXPECT_EQ(drawn.front(), "10,20 DK 8");
  EXPECT_EQ(drawn.back(), "10,230 DK 29");
  clock_->levelTime = 12.5f;
  // The signal is held for a single frame, which gives one marker line with its running number and
  // the level time to two decimals.
  GLinputGet()[kStatusMarkerSignal] = 1;
  frame();
  GLinputGet()[kStatusMarkerSignal] = 0;
  EXPECT_EQ(GLstatusLines(status()).back(), "------[1] [12.50]");
  // The key works as a switch on being pressed: the press hides the log, the release changes
  // nothing, and the next press shows it again.
  GLinputGet()[kStatusHideSignal] = 1;
  EXPECT_TRUE(frame().empty()) << "hidden";
  GLinputGet()[kStatusHideSignal] = 0;
  EXPECT_TRUE(frame().empty()) << "stays hidden";
  GLinputGet()[kStatusHideSignal] = 1;
  EXPECT_FALSE(frame().empty()) << "shown again";
}

TEST_F(StatusLog, ASaveRequestWritesTheLogFileAndTheMoveGoesTo100And250) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "hud_status_test";
  std::filesystem::create_directories(dir);
  const std::filesystem::path old = std::filesystem::current_path();
  // The log file is looked for in the working directory, so the test moves to one of its own. It
  // must move back before removing it, as some systems refuse to delete a current directory.
  std::filesystem::current_path(dir);
  std::filesystem::remove(kStatusLogFile);
  say("dk eins");
  say("dk zwei");
  // The field is a request: the next step writes the lines and sets it back to 0.
  status()->speichern = 1;
  frame();
  std::ifstream in(kStatusLogFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "DK EINS\nDK ZWEI\n");
  EXPECT_EQ(status()->speichern, 0);
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);

  fA_statusobjekt_verschieben();
  EXPECT_EQ(frame().front(), "100,250 DK EINS");
}

Strings& gameLog() {
  static Strings lines;
  return lines;
}
// Stands in the hook table in place of the game's log writer and keeps only the debug channel, so
// other messages cannot upset the count.
void recordGameLog(uint32_t channel, const char* text) {
  if (channel == GLcrc32("debug")) gameLog().push_back(text);
}

// An enemy's developer lines: always in the game log's debug channel; with xstatus on also in the status log,
// starting "en" so that the filter "en" lets them through, a level-1 text added to the last line.
TEST_F(StatusLog, AnEnemysLinesReachTheStatusLogUnderEnAndTheGameLogAlways) {
  SLregisterBaseenemy();
  // The hook table is global, so the whole of it is copied here and put back at the end.
  const TXslHooks saved = GLslHooks();
  GLslHooks().writeLog = &recordGameLog;
  // The pass with xstatus off has to come first: it expects no status object, and the second pass
  // makes one.
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "xstatus 1" : "xstatus 0");
    gameLog().clear();
    world_->xstatusOn = on ? 1 : 0;
    if (on) {
      say("dk open");  // the log exists; only the enemies' channel passes from here on
      o_status* s = status();
      ASSERT_NE(s, nullptr);
      for (int i = 0; i < kStatusFilters; ++i) s->filterAn[i] = 0;
      s->filterText[kStatusFilters - 1] = std::string_view("en");
      s->filterAn[kStatusFilters - 1] = 1;
    }
    r_vector at{10, -1, 10};
    auto* e = static_cast<o_baseenemy*>(SL_newByName<r_vector&, int>("baseenemy", at, 0));
    ASSERT_NE(e, nullptr);
    // One goodie gives dropStuff something to report.
    e->goodies.push() = 1;
    SL_call(e, slot_baseenemy_dropStuff);
    ASSERT_EQ(gameLog().size(), 1u) << "the game log has it";
    EXPECT_EQ(gameLog()[0].rfind("dropStuff: goodie 1", 0), 0u) << gameLog()[0];
    SL_call(e, slot_baseenemy_debug, 1, *SL_strtemp("more", 4));
    if (on) {
      const Strings lines = GLstatusLines(status());
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[0], "DK OPEN");
      EXPECT_EQ(lines[1].rfind("EN DROPSTUFF: GOODIE 1", 0), 0u) << lines[1];
      EXPECT_EQ(lines[1].substr(lines[1].size() - 5), " MORE") << "the level-1 text added to it";
    } else {
      EXPECT_EQ(status(), nullptr) << "no status object";
      EXPECT_TRUE(objectsOf("status").empty());
    }
    // The enemy is removed so that the second pass starts with a new one.
    SL_die(e);
  }
  GLslHooks() = saved;
}

}  // namespace hud_status_test
