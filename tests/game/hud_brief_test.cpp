// The briefing on a text entry built in code (typed lines one line height apart, each after the one before has
// finished, the close request and the closing span), a level without briefing text, the model by level, and the end
// animation eating the keys queued before it.
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "data/xlanguage.h"
#include "game/host/Gamemain_window.h"
#include "game/scripts/menu/sl_brief.h"
#include "game/scripts/menu/sl_goal_screens.h"
#include "game/scripts/menu/sl_hud_text.h"
#include "level_fx_fixture.h"
#include "tools/lib/text/text_entry.h"

namespace hud_brief_test {

// Drives the briefing and the end animation through frames of a tenth of a second and records when
// typed lines appear and finish. Texts come from briefText and drawing goes to functions that do
// nothing, both installed by the fixture before an object is made and taken out again in TearDown,
// so later tests do not see them. The last test drops briefText and lets the briefing read a built
// text entry instead.
constexpr int kBriefLevel = 16;

// Keys count from 1. Null marks the end of the text: key 4 gets it after three lines, and another
// entry gets it at once and so has no text.
const char* briefText(uint32_t entry, int key) {
  if (entry != uint32_t(kBriefLevel + kBriefTextBase)) return nullptr;
  static const char* const lines[] = {"Erste Zeile", "Zweite", "Dritte Zeile"};
  return key >= 1 && key <= 3 ? lines[key - 1] : nullptr;
}
void briefPuts(int, int, int, TXslString&) {}
void briefScale(float, float) {}
void briefSize(unsigned& w, unsigned& h) { w = 640, h = 480; }
// With this height of 8 the line step is 8 + 2 = 10, which puts the lines at y = 50, 60 and 70.
int briefHeight(int) { return 8; }
constexpr TXhudTextOut kBriefOut{&briefPuts, &briefScale, &briefSize, &briefHeight};

class Briefing : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    loadOneRoom({});
    served_->add(uint32_t(kBriefLevel + kBriefTextBase), 1, 1, {0});  // the entry is there; its texts come below
    GLslSetTextSource(&briefText);
    GLhudSetTextOut(&kBriefOut);
    GLsyskbdFlush();
  }
  void TearDown() override {
    GLslSetTextSource(nullptr);
    GLhudSetTextOut(nullptr);
    GLsyskbdFlush();
    LevelFx::TearDown();
  }
  // One 0.1 s frame: the logic and the view pass.
  void frame() {
    // Both clocks advance together, now_ in ms for the objects and seconds_ for the measurements
    // of the tests.
    now_ += 100;
    seconds_ += 0.1f;
    GLslcppStepObjects(now_, 1, 8);
  }
  float seconds_ = 0;
};

TEST_F(Briefing, TypesItsLinesOneAfterAnotherThenClosesOnRequest) {
  auto* b = static_cast<o_m_brief*>(SL_newByName<int, float, float>("m_brief", kBriefLevel + kBriefTextBase, 48, 50));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(uint32_t(b->model) == 0 || uint32_t(b->model) == 0xA000FD30u, true);
  EXPECT_EQ(objectsOf("camera").size(), 1u);
  EXPECT_EQ(objectsOf("menu_light_puls").size(), 1u);
  std::vector<float> started;   // when each line appeared
  std::vector<float> finished;  // when each line reached wait
  for (int i = 0; i < 200 && b->stateCrc != GLcrc32("warten"); ++i) {
    frame();
    const auto lines = objectsOf("screen_goal_cursor");
    if (lines.size() > started.size()) started.push_back(seconds_);
    // A line's finish is noted in the first frame that finds it in wait. started and finished thus
    // share indices, and started[k] minus finished[k - 1] is the pause between two lines, as seen
    // in steps of one frame.
    for (size_t k = finished.size(); k < lines.size(); ++k)
      if (lines[k]->stateCrc == GLcrc32("wait")) finished.push_back(seconds_);
    if (i == 5) {
      EXPECT_EQ(SL_call(b, slot_m_brief_isReady), 0) << "still opening";
    }
  }
  EXPECT_EQ(SL_call(b, slot_m_brief_isReady), 1);
  const auto lines = objectsOf("screen_goal_cursor");
  ASSERT_EQ(lines.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const auto* g = static_cast<o_screen_goal_cursor*>(lines[size_t(k)]);
    EXPECT_EQ(int(g->x), 48);
    EXPECT_EQ(int(g->y), 50 + 10 * k) << "one line height (font + 2) apart";
    EXPECT_EQ(g->autoClose, 0);
  }
  EXPECT_EQ(static_cast<o_screen_goal_cursor*>(lines[0])->text.str(), "ERSTE ZEILE");
  EXPECT_GE(started[0], 2.1667f - 1e-3f) << "after the opening span";
  ASSERT_EQ(finished.size(), 3u);
  for (int k = 1; k < 3; ++k) EXPECT_GE(started[size_t(k)] - finished[size_t(k - 1)], 0.2f - 1e-3f);

  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(b->stateCrc, GLcrc32("warten")) << "waits for the world";
  SL_call(b, slot_m_brief_close);
  const float asked = seconds_;
  while (!SL_call(b, slot_m_brief_isClosed) && seconds_ - asked < 10) frame();
  // The closing span takes 4.4 - 2.2667 = 2.1333 s and the state's entry 0.2 s; 0.15 allows for
  // measuring in steps of 0.1 s.
  EXPECT_NEAR(seconds_ - asked, 2.1333f + 0.2f, 0.15f) << "the stop state's entry, then 2.2667 .. 4.4";
  EXPECT_TRUE(objectsOf("screen_goal_cursor").empty()) << "its lines are gone";
  SL_die(b);
  EXPECT_TRUE(objectsOf("camera").empty());
  EXPECT_TRUE(objectsOf("menu_light_puls").empty());
}

TEST_F(Briefing, ALevelWithoutBriefingTextIsFinishedAtOnce) {
  // Level 3 is not the entry briefText answers for, so there is nothing to wait for: ready and
  // closed both hold before a single frame has run.
  TXslObject* b = SL_newByName<int, float, float>("m_brief", 3 + kBriefTextBase, 48, 50);
  EXPECT_EQ(SL_call(b, slot_m_brief_isReady), 1);
  EXPECT_EQ(SL_call(b, slot_m_brief_isClosed), 1);
  frame();
  EXPECT_TRUE(objectsOf("screen_goal_cursor").empty());
}

// Several pairs sit at the edges of the level ranges: 31 and 32, 68 and 69. Level 5, below the
// first range, gets the same model as 69.
TEST_F(Briefing, TheModelFollowsTheLevel) {
  const std::pair<int, uint32_t> cases[] = {{6, 0xA000FD30u},  {31, 0xA000FD30u}, {32, 0xA000FD31u}, {48, 0xA000FD32u},
                                            {64, 0xA000FD33u}, {68, 0xA000FD33u}, {69, 0xA000FD35u}, {5, 0xA000FD35u}};
  for (const auto& [level, model] : cases) EXPECT_EQ(GLbriefModel(level), model) << level;
}

// The three waits are 4, 2 and 3 s long. The first takes it to warte_kbd in spite of a and b, the
// second shows it is not done without a key, and the third lets it finish after c.
TEST_F(Briefing, TheEndAnimationEatsQueuedKeysAndEndsOnALaterOne) {
  GLhostWndProc(EXhostMessage::character, 'a', 0);
  GLhostWndProc(EXhostMessage::character, 'b', 0);
  auto* e = static_cast<o_ende_anim*>(SL_newByName("ende_anim"));
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_EQ(e->stateCrc, GLcrc32("warte_kbd")) << "the queued keys were eaten";
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(SL_call(e, slot_ende_anim_isDone), 0);
  GLhostWndProc(EXhostMessage::character, 'c', 0);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(SL_call(e, slot_ende_anim_isDone), 1);
}

// A text entry as the content tools make it (records after the entry's header): the briefing reads its lines from
// it in the current language, English where the language has none.
TEST_F(Briefing, TypesTheLinesOfARealTextEntry) {
  GLslSetTextSource(nullptr);
  constexpr int kLevel = 32;
  // Language 7 has just the first line, so the second falls back to language 9 and the result
  // mixes both.
  const std::vector<tools::TextRecord> records = {{1, 9, "First line"}, {2, 9, "Second"}, {1, 7, "Erste Zeile"}};
  served_->add(uint32_t(kLevel + kBriefTextBase), kBitKindData, kBitClassTexts, tools::buildTextEntry(records).value());
  GLlanguageSet(7);
  auto* b = static_cast<o_m_brief*>(SL_newByName<int, float, float>("m_brief", kLevel + kBriefTextBase, 48, 50));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SL_call(b, slot_m_brief_isClosed), 0) << "the entry has text";
  for (int i = 0; i < 200 && b->stateCrc != GLcrc32("warten"); ++i) frame();
  std::vector<std::string> lines;
  for (TXslObject* o : objectsOf("screen_goal_cursor"))
    lines.push_back(static_cast<o_screen_goal_cursor*>(o)->text.str());
  EXPECT_EQ(lines, (std::vector<std::string>{"ERSTE ZEILE", "SECOND"}));
  // The language is a global setting and would carry over to later tests.
  GLlanguageReset();
}

}  // namespace hud_brief_test
