// The 3D menu's parts in the running host at a fixed 33 ms step (the game on a served level, no controller): page
// lines moved by request words and the scripted mouse, the quit question, the text entry on the window key
// queue, the line motion and drawing with recording font metrics, and the box's animations with a seeded random
// sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/host/Gamemain.h"
#include "game/scripts/menu/sl_menu_page.h"
#include "game/scripts/menu/sl_menu_pages.h"
#include "game/scripts/menu/sl_menu_scene.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "math/xvector.h"
#include "natives/xsl_natives.h"
#include "quelm_paths.h"
#include "support/HostHarness.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_text.h"

namespace menupages {

TXhostOptions fixedStep() {
  TXhostOptions o;
  std::string error;
  EXPECT_TRUE(GLhostParseArgs({"--headless", "--step", "33"}, o, error)) << error;
  return o;
}

// Recording font metrics: every text 4 wide, 'y' 1.0 and 'A' 0.8 high; the last drawing's transform and font.
struct Drawn {
  uint32_t font = 0;
  CXvec3 origin;
  float scaleX = 0;
  std::string text;
};
Drawn gDrawn;
float recWidth(uint32_t, const char*, float) { return 4.0f; }
// The two heights differ so that a drawing which measures the taller letter can be told from one
// which measures the capital: 1.0 against 0.8.
float recHeight(uint32_t, char c) { return c == 'y' ? 1.0f : 0.8f; }
float recPuts(uint32_t id, const CXmatTransform3& t, const char* text, float) {
  gDrawn = {id, t.O2W.translation(), t.O2W.m[0], text};
  return 4.0f;
}
const TXslFont3Backend kRecording{&recWidth, &recHeight, &recPuts};

// The game running on level 16, no menu.
class Parts {
 public:
  // The options file, the box models and the font backend are in place before the first pass. The
  // option words are set last, once the level runs, so that nothing read at start-up replaces
  // them.
  Parts() : h(fixedStep()), level_(16, room()) {
    h.advanceMs = 33;
    h.dir().write("options.txt", "testVersion 1\nshow_menu 0\nload_level 16\n");
    std::ifstream in(std::filesystem::path(QUELM_SOURCE_DIR) / "content/menu/box.txt", std::ios::binary);
    std::stringstream box;
    box << in.rdbuf();
    for (const tools::ModelEntry& m : tools::spr3ParseDescription(box.str()))
      level_.add(m.id, uint8_t(m.figure ? kSpr3Kind : kObj3Kind), uint8_t(m.figure ? kSpr3Class : kObj3Class), m.data);
    GLslcppSetFont3Backend(&kRecording);
    // 200 passes of 33 ms give the level 6.6 s of game time to start. The check after the loop
    // does not stop the test, it only reports that the world never reached its game state.
    for (int i = 0; i < 200 && !inGame(); ++i) h.pass();
    EXPECT_TRUE(inGame());
    options()->germanTexts = 0;
    options()->useKeyboard = 0;
    options()->useMouseKeyboard = 1;
  }
  ~Parts() { GLslcppSetFont3Backend(nullptr); }

  // Static, because the constructor calls it while the object's members are still being made. It
  // gives one stone box 256 by 128 by 256 with its floor at y 0, since up is negative y.
  static tools::Lev1Output room() {
    tools::Lev1Builder b;
    b.addMaterial({.name = "stone", .texture = 0x00010001});
    b.addRoom({.name = "room", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "stone"});
    return b.build();
  }
  bool inGame() {
    const auto* w = static_cast<o_world*>(fA_getworldobject());
    return w && w->stateCrc == GLcrc32("game");
  }
  o_options* options() { return GLoptionsObject(); }
  void run(int n) {
    for (int i = 0; i < n; ++i) h.pass();
  }

  testsupport::HostHarness h;

 private:
  tools::Lev1TestEntries level_;
};

// A request word set, then two passes (the page's start state and the move state).
void request(o_menuPage* p, int32_t o_menuPage::*word, Parts& parts) {
  p->*word = 1;
  parts.run(2);
}

TEST(MenuPageLines, DownAndUpWrapAtTheirBounds) {
  Parts parts;
  const struct {
    const char* page;
    int firstLine, lastLine;
  } cases[] = {{"mainMenu3d", 1, 4}, {"singlePlayerLevelSelectMenu3d", 0, 5}};
  for (const auto& c : cases) {
    auto* p = static_cast<o_menu_parent3d*>(SL_newByName(c.page, 1));
    ASSERT_NE(p, nullptr) << c.page;
    EXPECT_EQ(p->firstLine, c.firstLine) << c.page;
    EXPECT_EQ(p->lastLine, c.lastLine) << c.page;
    p->activePoint = c.lastLine;
    request(p, &o_menuPage::wantIncrease, parts);
    EXPECT_EQ(p->activePoint, c.firstLine) << c.page << ": Down at the last line";
    request(p, &o_menuPage::wantDecrease, parts);
    EXPECT_EQ(p->activePoint, c.lastLine) << c.page << ": Up at the first line";
    EXPECT_EQ(p->wantIncrease + p->wantDecrease, 0) << c.page;
    SL_call(p, slot_menu_parent3d_removeSelf);
    SL_die(p);
  }
}

TEST(MenuPageLines, TheLevelChoicesTitleIsReachableAndEnterThereGivesNothing) {
  Parts parts;
  auto* p = static_cast<o_menu_parent3d*>(SL_newByName("singlePlayerLevelSelectMenu3d", 2));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(static_cast<o_singlePlayerLevelSelectMenu3d*>(p)->episode, 2);
  request(p, &o_menuPage::wantDecrease, parts);
  EXPECT_EQ(p->activePoint, 0);
  SL_call(p, slot_menu_parent3d_choosed);
  EXPECT_EQ(p->result, 0);
  for (int n = 1; n <= 5; ++n) EXPECT_NE(p->menuTexts[n]->kind, 1) << "nothing lit on the title";
}

TEST(MenuPageLines, EscapeChoosesTheLastLine) {
  Parts parts;
  for (const char* page : {"mainMenu3d", "singlePlayerMenu3d", "mainMenuIngame3d", "mainMenuIngameNet3d"}) {
    auto* p = static_cast<o_menu_parent3d*>(SL_newByName(page, 1));
    request(p, &o_menuPage::wantEscape, parts);
    EXPECT_EQ(p->result, p->lastLine) << page;
    EXPECT_EQ(p->menuTexts[p->lastLine]->kind, 1) << page;
    SL_call(p, slot_menu_parent3d_removeSelf);
    SL_die(p);
  }
}

TEST(MenuPageLines, TheLanguageWordPicksTheTexts) {
  Parts parts;
  // The texts are Latin-1 bytes: \xDC is the capital U with dots, and the space behind it ends the
  // hex escape. Language 2 is a number that has no texts.
  const struct {
    int language;
    const char* title;
    const char* first;  // null: no lines at all
  } cases[] = {{0, "- M A I N -", "SINGLE PLAYER"}, {1, "- HAUPTMEN\xDC -", "EIN SPIELER"}, {2, nullptr, nullptr}};
  for (const auto& c : cases) {
    // Set before the page is made, because the texts are chosen at creation: the checks below read
    // them without a single pass in between.
    parts.options()->germanTexts = c.language;
    auto* p = static_cast<o_menu_parent3d*>(SL_newByName("mainMenu3d", 1));
    if (!c.first) {
      for (int n = 0; n < kMenuLines; ++n) EXPECT_EQ(p->menuTexts[n].get(), nullptr) << n;
    } else {
      EXPECT_EQ(p->menuTexts[0]->text.str(), c.title);
      EXPECT_EQ(p->menuTexts[0]->kind, 2);
      EXPECT_EQ(p->menuTexts[1]->text.str(), c.first);
      EXPECT_FLOAT_EQ(p->menuTexts[0]->lineY, 4.0f);
      EXPECT_FLOAT_EQ(p->menuTexts[4]->lineY, -1.0f);
    }
    SL_call(p, slot_menu_parent3d_removeSelf);
    SL_die(p);
  }
}

TEST(MenuPageMouse, KeyboardOnlyHidesTheCursorAndIgnoresTheMouse) {
  Parts parts;
  parts.options()->useKeyboard = 1;
  parts.options()->useMouseKeyboard = 0;
  auto* p = static_cast<o_menu_parent3d*>(SL_newByName("mainMenu3d", 1));
  parts.run(5);
  parts.h.moveMouse(0, 5000);
  parts.run(2);
  EXPECT_EQ(p->activePoint, 1);
  EXPECT_EQ(p->cursor->model, 0);
}

TEST(MenuPageMouse, TheMouseNeverGivesANegativeLine) {
  Parts parts;
  auto* p = static_cast<o_menu_parent3d*>(SL_newByName("mainMenu3d", 1));
  parts.run(5);
  // Far past each bound, a few moves at a time (the signal is the move scaled by the mouse's sensitivity).
  for (const int dy : {100000, -100000, 100000}) {
    for (int i = 0; i < 60; ++i) {
      parts.h.moveMouse(0, dy);
      parts.run(1);
      EXPECT_GE(p->activePoint, 0) << dy;
    }
    EXPECT_TRUE(p->cursorY == -2.5f || p->cursorY == 9.5f) << dy << ": at a bound, " << p->cursorY;
    // The point is the whole part of cursorY with negative values held at 0: -2.5 gives 0, not -2,
    // and 9.5 gives 9. The bounds are the cursor's own and not the page's, whose last line is 4.
    EXPECT_EQ(p->activePoint, p->cursorY < 0 ? 0 : 9) << dy;
  }
  EXPECT_NE(p->cursor->model, 0) << "the mouse in use shows the cursor";
}

TEST(MenuTextEntry, TypedCharactersEditTheText) {
  Parts parts;
  const struct {
    const char* before;
    const char* typed;
    int digitsOnly;
    const char* after;
    int result;
  } cases[] = {
      {"", "a", 0, "A", 0},       {"AB", " ", 0, "AB_", 0},
      {"", "\xE4", 0, "\xC4", 0},                                                               // 228 to 196
      {"", "\xDF", 0, "\xDF", 0},                                                               // 223 kept
      {"AB", "-", 0, "AB", 0},                                                                  // refused
      {"12", "a", 1, "12", 0},                                                                  // digits only
      {"12", "7", 1, "127", 0},   {"ABCDEFGHIJKLMNOPQRST", "u", 0, "ABCDEFGHIJKLMNOPQRST", 0},  // 20 is the most
      {"", "\b", 0, "", 0},                                                                     // Backspace on empty
      {"AB", "\b", 0, "A", 0},    {"AB", "\x1B", 0, "AB", 1},                                   // Esc
      {"AB", "\r", 0, "AB", 2},                                                                 // Enter
  };
  for (const auto& c : cases) {
    // Characters left unread by the case before would otherwise be taken first.
    fA_syskbdflush();
    parts.h.events().pushText(c.typed);
    parts.run(1);
    SLstr<32> text;
    text = c.before;
    int result = 0;
    bool finished = false;
    // fE_getKey may end the calling step without returning. SL_guarded catches that here and
    // finished then stays false, which is how the test tells a refused character from one that
    // changed nothing, like Backspace on an empty text.
    SL_guarded([&] {
      fE_getKey(*text.s(), result, 20, c.digitsOnly);
      finished = true;
    });
    const bool ended = !finished;  // a refused character ends the caller's step
    // The cast keeps bytes above 127 positive where char is signed, so the message says 228 and
    // not -28 for \xE4.
    EXPECT_EQ(text.str(), c.after) << "typed " << int(static_cast<unsigned char>(c.typed[0]));
    EXPECT_EQ(result, c.result) << "typed " << int(static_cast<unsigned char>(c.typed[0]));
    EXPECT_EQ(ended, std::string(c.typed) == "-" || (c.digitsOnly && c.typed[0] == 'a')) << c.typed;
  }
}

TEST(MenuTextLine, DepthAndSpreadMoveAtTheirRates) {
  Parts parts;
  fA_createMenuCamera();  // lines are stepped in the camera's view
  SLstr<8> text;
  text = "LINE";
  auto* line = SL_new<o_menuText3d, float, float, TXslString&>(1.0f, 0.0f, *text.s());
  EXPECT_FLOAT_EQ(line->depth, 12.3f);
  EXPECT_FLOAT_EQ(line->spread, 1.2f);
  parts.run(1);
  EXPECT_EQ(line->stateCrc, GLcrc32("_inactive"));
  // At 0.264 a pass the spread goes 1.2, 0.936, 0.672 and then 0.6. The value before is read anew
  // each time, so it does not matter whether the first pass already moved it; four passes reach
  // the stop either way.
  for (int i = 0; i < 4; ++i) {
    const float before = line->spread;
    parts.run(1);
    EXPECT_FLOAT_EQ(line->spread, std::max(0.6f, before - 8.0f * 0.033f)) << "8 a second, stopping on 0.6";
  }
  line->kind = 1;
  parts.run(1);
  EXPECT_EQ(line->stateCrc, GLcrc32("_active"));
  parts.run(10);  // 0.33 s
  EXPECT_FLOAT_EQ(line->depth, 12.0f);
  line->kind = 0;
  parts.run(2);
  EXPECT_EQ(line->stateCrc, GLcrc32("_inactive"));
  EXPECT_GT(line->depth, 12.0f);
}

TEST(MenuTextLine, DrawingPlacesTheLineByWidthHeightAndSpread) {
  Parts parts;
  SLstr<8> text;
  text = "LINE";
  auto* line = SL_new<o_menuText3d, float, float, TXslString&>(2.0f, 1.0f, *text.s());
  line->spread = 0.6f;
  line->kind = 1;
  SL_call(line, slot_menuText3d_ausgabe);
  // The offset 1.0 less half the recorded width of 4 gives -1.
  EXPECT_FLOAT_EQ(line->x, 1.0f - 2.0f);
  // 2.0 / 0.6 + 1.0 is 4.333; times the height 1.0 and negated it is -4.333. Measured by 'A' it
  // would be -3.467.
  EXPECT_FLOAT_EQ(line->y, -(2.0f / 0.6f + 1.0f) * 1.0f) << "'y' taller than 'A'";
  EXPECT_EQ(gDrawn.font, kMenuActiveFont);
  EXPECT_EQ(gDrawn.text, "LINE");
  EXPECT_NEAR(gDrawn.scaleX, 1.333f, 1e-5f);
  EXPECT_NEAR(gDrawn.origin.x, 1.333f * line->x, 1e-5f);
  EXPECT_NEAR(gDrawn.origin.y, line->y, 1e-5f);
  EXPECT_NEAR(gDrawn.origin.z, line->depth, 1e-5f);
  line->kind = 0;
  SL_call(line, slot_menuText3d_ausgabe);
  EXPECT_EQ(gDrawn.font, kMenuFont);
}

TEST(MenuQuitQuestion, YesAndNoMoveAndStop) {
  Parts parts;
  auto* q = static_cast<o_exitResume3d*>(SL_newByName("exitResume3d"));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->activePoint, kExitYes);
  // Each word comes twice on purpose: the second Down on No and the second Up on Yes have to stay
  // put, since this question does not wrap like the pages.
  const struct {
    int32_t o_menuPage::*word;
    int expected;
  } moves[] = {{&o_menuPage::wantIncrease, kExitNo},
               {&o_menuPage::wantIncrease, kExitNo},
               {&o_menuPage::wantDecrease, kExitYes},
               {&o_menuPage::wantDecrease, kExitYes}};
  for (const auto& m : moves) {
    request(q, m.word, parts);
    EXPECT_EQ(q->activePoint, m.expected);
  }
  SL_call(q, slot_exitResume3d_right);
  parts.run(2);
  EXPECT_EQ(q->activePoint, kExitNo) << "right";
  SL_call(q, slot_exitResume3d_left);
  parts.run(2);
  EXPECT_EQ(q->activePoint, kExitYes) << "left";
  // The loop ends as soon as No is reached, so the mouse's exact sensitivity does not matter as
  // long as 30 moves of 100 suffice.
  for (int i = 0; i < 30 && q->activePoint != kExitNo; ++i) {
    parts.h.moveMouse(100, 0);
    parts.run(1);
  }
  EXPECT_EQ(q->activePoint, kExitNo) << "the mouse to the right";
  EXPECT_GT(q->cursorX, 0.0f);
  SL_call(q, slot_exitResume3d_posCursorAfterKey);
  // Back on Yes first, so that a no can only come from Escape and not from the line that was
  // active.
  q->activePoint = kExitYes;
  request(q, &o_menuPage::wantEscape, parts);
  EXPECT_EQ(q->chosen, 1);
  EXPECT_EQ(q->chosenNo, 1) << "Escape says no";
  EXPECT_EQ(q->result, 0);
}

TEST(MenuBox, ARandomTurnNeverRepeatsTheLastAnimation) {
  Parts parts;
  // A seed whose first three draws all name the same turn.
  uint32_t seed = 1;
  int repeated = 0;
  for (;; ++seed) {
    // The three draws happen in the order a, b, c, because each declarator is finished before the
    // next starts. About one seed in 25 gives three equal turns, so the search is short.
    GLrandomSeed(seed);
    const int a = GLrandom() % 5 + 1, b = GLrandom() % 5 + 1, c = GLrandom() % 5 + 1;
    if (a == b && b == c) {
      repeated = a;
      break;
    }
  }
  auto* box = static_cast<o_menubox*>(SL_newByName("menubox"));
  ASSERT_NE(box, nullptr);
  box->lastAnim = repeated;
  box->boxRequest = 1;
  // Seeded again directly before the pass, because making the box may have drawn numbers. A box
  // that took its first draw as it came would now repeat lastAnim.
  GLrandomSeed(seed);
  parts.run(1);
  EXPECT_NE(box->lastAnim, repeated);
  EXPECT_GE(box->lastAnim, 1);
  EXPECT_LE(box->lastAnim, 5);
  EXPECT_EQ(box->boxBusy, 1);
  EXPECT_EQ(box->boxRequest, 0);
}

TEST(MenuBox, ZoomRequestsTakeTheirAnimations) {
  Parts parts;
  for (const auto& [request, anim] : {std::pair{2, 6}, std::pair{3, 7}}) {
    auto* box = static_cast<o_menubox*>(SL_newByName("menubox"));
    box->boxRequest = request;
    // One pass chooses the animation and the next enters its state, so frameTime can be at most
    // two steps of 0.033 s past the start; 0.07 leaves room for that.
    parts.run(2);
    EXPECT_EQ(box->lastAnim, anim);
    EXPECT_EQ(box->stateCrc, GLcrc32(GLmenuBoxAnim(anim).state));
    EXPECT_GE(box->frameTime, GLmenuBoxAnim(anim).start);
    EXPECT_LT(box->frameTime, GLmenuBoxAnim(anim).start + 0.07f);
    SL_die(box);
  }
}

TEST(MenuBox, ATurnLastsItsFramesAndOnlyTurnsAndZoomOutSayDone) {
  Parts parts;
  auto* box = static_cast<o_menubox*>(SL_newByName("menubox"));
  for (int request : {2, 1, 3}) {
    box->boxRequest = request;
    parts.run(1);
    const TXmenuBoxAnim& a = GLmenuBoxAnim(box->lastAnim);
    int steps = 1;
    box->boxRequest = 1;  // asked for during the animation: waits
    // 200 passes are 6.6 s, so an animation that never ends fails the checks below instead of
    // hanging the test.
    while (box->boxBusy && steps < 200) {
      EXPECT_EQ(box->turnDone, 0) << a.state;
      parts.run(1);
      ++steps;
    }
    EXPECT_NEAR(steps * 0.033, a.end - a.start, 0.067) << a.state << ": within the two steps of choice and entry";
    EXPECT_FLOAT_EQ(box->frameTime, a.end) << a.state << ": rests turned";
    EXPECT_EQ(box->turnDone, request == 2 ? 0 : 1) << a.state;
    EXPECT_EQ(box->boxRequest, 1) << a.state << ": the request waited";
    // Withdrawn before the next pass, or the waiting turn would start and take the place of the
    // next request in the list.
    box->boxRequest = 0;
    parts.run(2);
  }
}

TEST(MenuBox, WithoutPicturesAnAnimationNeverEnds) {
  Parts parts;
  auto* box = static_cast<o_menubox*>(SL_newByName("menubox"));
  box->model = 0x00050400;  // the cube mesh alone: a model without pictures
  box->frameSounds = 0;
  box->boxRequest = 1;
  // 100 passes are 3.3 s. The end of an animation depends on the model's pictures, so the box
  // stays busy, and code that waits for turnDone would wait for ever.
  parts.run(100);
  EXPECT_EQ(box->boxBusy, 1);
  EXPECT_EQ(box->turnDone, 0);
}

}  // namespace menupages
