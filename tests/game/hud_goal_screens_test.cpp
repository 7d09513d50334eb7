// Goal lines, the unfolding and typed lines, the countdown and the quick menu's goal list, read from a recording
// text output at a 0.1 s step.
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/menu/sl_goal_screens.h"
#include "game/scripts/menu/sl_hud_text.h"
#include "game/scripts/world/sl_basetrigger.h"
#include "game/scripts/world/sl_event_entities.h"
#include "level_fx_fixture.h"

namespace hud_goal_screens_test {

using Strings = std::vector<std::string>;

// The recorder functions are plain function pointers without a context argument, so the lines they
// take go into this one list, which recPuts fills and the fixture clears and reads.
Strings& drawn() {
  static Strings d;
  return d;
}
// The screen size recSize reports. A case may change it, and SetUp puts 640 x 480 back.
unsigned gScreenW = 640, gScreenH = 480;
float gScaleY = 1.0f;

// Writes one entry as "font x,y text", such as "3 10,20 BLEIBT". The length comes from the string
// object, not from a terminator.
void recPuts(int font, int x, int y, TXslString& text) {
  drawn().push_back(std::to_string(font) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                    std::string(text.text(), text.length));
}
void recScale(float, float y) { gScaleY = y; }
void recSize(unsigned& w, unsigned& h) { w = gScreenW, h = gScreenH; }
// With a font height of 8 the goal lines are expected 10 apart: the goal list below has rows at y
// 264 and 274.
int recHeight(int) { return 8; }
constexpr TXhudTextOut kRecording{&recPuts, &recScale, &recSize, &recHeight};

class GoalScreens : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    GLhudSetTextOut(&kRecording);
    drawn().clear();
    gScreenW = 640, gScreenH = 480;
  }
  void TearDown() override {
    // The recording table is taken out before the base fixture tears the level down.
    GLhudSetTextOut(nullptr);
    LevelFx::TearDown();
  }
  // One 0.1 s frame of the view pass, where the text screens step; returns what it drew.
  Strings frame() {
    // Cleared first, so the result holds this frame's lines alone. It is returned as a copy, which
    // the next frame does not change.
    drawn().clear();
    now_ += 100;
    GLslcppStepObjects(now_, kTextScreenPriority, kTextScreenPriority);
    return drawn();
  }
  // Frames until the object dies (at most `limit` frames); the count of frames it lived through.
  int framesUntilGone(TXslObject* o, int limit) {
    // The handle is taken while the object lives. Once it may have died, the pointer must not be
    // used and only the handle is asked.
    const uint32_t handle = SL_handle(o);
    for (int n = 1; n <= limit; ++n) {
      frame();
      if (!SL_resolve(handle)) return n;
    }
    // Still alive after `limit` frames: -1 fails the callers' comparisons with a lifetime.
    return -1;
  }
  static bool alive(uint32_t handle) { return SL_resolve(handle) != nullptr; }
};

TEST_F(GoalScreens, AGoalLineIsUpperCasedAndWithAutoCloseDiesAfterSixSecondsWithoutItStays) {
  TXslObject* closing = GLgoalScreenNew("screen_goal", "Rette die Geiseln", 68, 362, true);
  TXslObject* staying = GLgoalScreenNew("screen_goal", "bleibt", 10, 20, false);
  EXPECT_EQ(frame(), (Strings{"3 68,362 RETTE DIE GEISELN", "3 10,20 BLEIBT"}));
  EXPECT_EQ(static_cast<o_screen_goal*>(closing)->zeilenhoehe, 10);
  // One frame has already run above, so the count starts with the second. The tolerance accepts 59
  // to 63 further frames.
  const int lived = framesUntilGone(closing, 100);
  EXPECT_NEAR(lived * 0.1, 6.1, 0.25) << "dies once more than 6 s have passed";
  EXPECT_TRUE(alive(SL_handle(staying)));
}

TEST_F(GoalScreens, UpperCaseFollowsTheGamesCodePage) {
  // E4, F6, FC and E9 lose 0x20, but FF becomes 9F and 9A becomes 8A. DF has no capital in this
  // code page and F7 is the division sign, so both stay.
  EXPECT_EQ(GLgoalUpper("abc \xE4\xF6\xFC \xE9 \xDF \xF7 \xFF \x9A"), "ABC \xC4\xD6\xDC \xC9 \xDF \xF7 \x9F \x8A");
}

TEST_F(GoalScreens, TheUnfoldingLineGrowsAHundredthAStepThenWaits) {
  auto* g = static_cast<o_screen_goal2*>(GLgoalScreenNew("screen_goal2", "ziel", 0, 100, true));
  frame();
  EXPECT_NEAR(g->skalierung, 0.01f, 1e-6f);
  EXPECT_NEAR(gScaleY, 0.01f, 1e-6f) << "the text is squeezed to the scale";
  // With the step above this makes 99, a scale of about 0.99 and still the start state. The
  // hundredth step reaches 1 and changes to wait.
  for (int i = 0; i < 98; ++i) frame();
  EXPECT_EQ(g->stateCrc, kSlStartCrc);
  frame();
  EXPECT_EQ(g->stateCrc, GLcrc32("wait"));
  EXPECT_FLOAT_EQ(g->skalierung, 1.0f);
  EXPECT_EQ(frame(), Strings{"3 0,100 ZIEL"});
  EXPECT_FLOAT_EQ(gScaleY, 1.0f);
}

TEST_F(GoalScreens, TheTypedLineShowsOneMoreCharacterAStepWithTheCyclingCursor) {
  struct Case {
    const char* text;
    Strings frames;
  };
  // The cursor runs through E4, E0, E5 and E7 and then starts over, so the fifth letter of "abcde"
  // has E4 again. One more frame shows the text without a cursor, which makes three frames for
  // "AB". An empty text still shows the cursor once.
  const Case cases[] = {
      {"AB", {"3 5,7 A\xE4", "3 5,7 AB\xE0", "3 5,7 AB"}},
      {"abcde", {"3 5,7 A\xE4", "3 5,7 AB\xE0", "3 5,7 ABC\xE5", "3 5,7 ABCD\xE7", "3 5,7 ABCDE\xE4", "3 5,7 ABCDE"}},
      {"", {"3 5,7 \xE4", "3 5,7 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto* g = GLgoalScreenNew("screen_goal_cursor", c.text, 5, 7, true);
    Strings seen;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      const Strings f = frame();
      seen.insert(seen.end(), f.begin(), f.end());
    }
    EXPECT_EQ(seen, c.frames);
    EXPECT_EQ(g->stateCrc, GLcrc32("wait"));
    // The line has to be gone before the next case, whose frames would otherwise hold its text
    // too.
    const int lived = framesUntilGone(g, 100);
    EXPECT_NEAR(lived * 0.1, 4.1, 0.25) << "dies once more than 4 s have passed in wait";
  }
}

TEST_F(GoalScreens, ATypedLineWithoutAutoCloseStays) {
  TXslObject* g = GLgoalScreenNew("screen_goal_cursor", "X", 0, 0, false);
  for (int i = 0; i < 100; ++i) frame();
  EXPECT_TRUE(alive(SL_handle(g)));
}

TEST_F(GoalScreens, TheCountdownShowsThreeDigitsAndDiesBelowZero) {
  TXslObject* five = SL_newByName<int, int, float, int>("countdown", 5, 0, 10.0f, 1);
  EXPECT_EQ(frame(), Strings{"3 300,10 005"});
  EXPECT_EQ(frame(), Strings{"3 300,10 004"});
  // Two frames have run already, so the object is gone in the 63rd.
  EXPECT_EQ(framesUntilGone(five, 100), 61) << "below 0 once more than 6 s have passed; the next step destroys it";

  TXslObject* zero = SL_newByName<int, int, float, int>("countdown", 0, 0, 10.0f, 0);
  Strings shown;
  for (int i = 0; i < 10; ++i) {
    const Strings f = frame();
    shown.insert(shown.end(), f.begin(), f.end());
  }
  EXPECT_EQ(shown, Strings(10, "3 300,10 000")) << "000 for one second, also without auto-close";
  // After the ten frames with 000, one step takes the count below zero and the next destroys the
  // object.
  EXPECT_EQ(framesUntilGone(zero, 10), 2);
}

TEST_F(GoalScreens, TheCountdownStandsInTheMiddleOfTheTextGridOnAnyScreen) {
  for (unsigned width : {640u, 1920u}) {
    SCOPED_TRACE(width);
    gScreenW = width, gScreenH = width * 3 / 4;
    SL_newByName<int, int, float, int>("countdown", 7, 0, 10.0f, 1);
    EXPECT_EQ(frame(), Strings{"3 300,10 007"}) << "x 300 in the grid the text is scaled from";
    // Without this the second width's frame would also draw the first countdown.
    GLslcppDestroyAllObjects();
  }
  EXPECT_EQ(GLcountdownDigits(1234), "999") << "three digits hold counts below 1000";
}

TEST_F(GoalScreens, TheGoalListShowsTheActiveGoalsWithTheirBoxes) {
  loadOneRoom({trigEntity("func_goal", {{"name", "a"}, {"text", "Finde den Schluessel"}}),
               trigEntity("func_goal", {{"name", "b"}, {"text", "Rette die Geiseln"}}),
               trigEntity("func_goal", {{"name", "c"}, {"text", "Flieh"}})});
  // The list makes its lines as it is created: they are looked for here, and after the triggers
  // below, without stepping the list itself first.
  TXslObject* none = SL_newByName<float, float>("quickmenue_goal", 68.0f, 264.0f);
  EXPECT_TRUE(objectsOf("screen_goal").empty()) << "no active goal, no line";
  SL_die(none);
  // "a" is opened directly and "b" is locked first, which gives them different boxes. "c" is not
  // triggered and so gets no line.
  trigger("a", kTrigOpen);
  trigger("b", kTrigLock);
  trigger("b", kTrigOpen);
  TXslObject* list = SL_newByName<float, float>("quickmenue_goal", 68.0f, 264.0f);
  EXPECT_EQ(frame(), (Strings{"3 68,264 [ FINDE DEN SCHLUESSEL", "3 68,274 \xC6 RETTE DIE GEISELN"}));
  SL_die(list);
  EXPECT_TRUE(objectsOf("screen_goal").empty()) << "its lines go with it";
}

}  // namespace hud_goal_screens_test
