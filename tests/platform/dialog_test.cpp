// Dialog layer, scripted backend: what a script step does to an open dialog, how a run ends, and the
// dialog-unit scale.
#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

DialogControl make(ControlKind kind, int id, std::string text = "") {
  DialogControl c;
  c.kind = kind, c.id = id, c.text = std::move(text);
  return c;
}

// Two radios, a check box, an up-down 0..5, OK (default) and Cancel.
DialogTemplate sample() {
  DialogTemplate t;
  t.caption = "Sample";
  t.controls = {make(ControlKind::text, -1, "label"),  make(ControlKind::radio, 10, "a"),
                make(ControlKind::radio, 11, "b"),     make(ControlKind::check, 20, "c"),
                make(ControlKind::upDown, 30),         make(ControlKind::defaultButton, 1, "O&k"),
                make(ControlKind::button, 2, "Cancel")};
  return t;
}

// Ticks the clicked radio only, toggles the box, disables radio b once the box is ticked, ends on OK and
// Cancel, and logs every event it got.
struct SampleHandler {
  std::vector<std::string>* log;
  void operator()(DialogState& s, const DialogEvent& e) const {
    switch (e.kind) {
      case DialogEventKind::open:
        log->push_back("open");
        s.setRange(30, 0, 5);
        s.check(10, true);
        return;
      case DialogEventKind::click:
        log->push_back("click " + std::to_string(e.id));
        if (e.id == 10 || e.id == 11) s.check(10, e.id == 10), s.check(11, e.id == 11);
        if (e.id == 20) s.check(20, !s.checked(20)), s.enable(11, !s.checked(20));
        if (e.id == 1) s.end(7);
        if (e.id == 2) s.end(2);
        return;
      case DialogEventKind::scroll:
        log->push_back("scroll " + std::to_string(e.position));
        return;
      case DialogEventKind::close:
        log->push_back("close");
        return;
    }
  }
};

TEST(DialogText, MnemonicMarksTakeTheToolkitsForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"&Next", "_Next"}, {"Save && quit", "Save & quit"}, {"snake_case", "snake__case"}, {"end&", "end_"}, {"", ""}};
  for (const auto& [given, shown] : cases) EXPECT_EQ(platform::toolkitMnemonic(given), shown) << given;
}

TEST(ScriptedDialog, StepsReachTheHandlerOnlyWhenAUserCouldMakeThem) {
  std::vector<std::string> log;
  ScriptedDialogs dialogs({dialogClick(20), dialogClick(11), dialogClick(99), dialogClick(-1), dialogScroll(30, 3),
                           dialogScroll(30, 3), dialogScroll(30, 9), dialogScroll(30, -4), dialogClick(2)});
  EXPECT_EQ(dialogs.run(sample(), SampleHandler{&log}), 2);
  // Radio b was disabled by the box; id 99 and the unaddressed label do not exist; the second scroll to 3 moved
  // nothing; 9 and -4 are kept in the range.
  EXPECT_EQ(log, (std::vector<std::string>{"open", "click 20", "scroll 3", "scroll 5", "scroll 0", "click 2"}));
  const DialogRecord& r = dialogs.records().at(0);
  ASSERT_EQ(r.snapshots.size(), 10u) << "the opening and one per step";
  EXPECT_FALSE(r.snapshots[2].controls[2].checked) << "a disabled radio cannot be clicked";
  EXPECT_EQ(r.snapshots[5].controls[4].position, 3);
  EXPECT_EQ(r.result, 2);
}

TEST(ScriptedDialog, RunningOutOfScriptPressesTheDefaultButton) {
  std::vector<std::string> log;
  ScriptedDialogs dialogs({dialogClick(11)});
  EXPECT_EQ(dialogs.run(sample(), SampleHandler{&log}), 7);
  EXPECT_EQ(log.back(), "click 1");
  EXPECT_EQ(dialogs.records().at(0).snapshots.size(), 2u) << "the press after the script records nothing";
}

TEST(ScriptedDialog, CloseEndsWithMinusOneAndStepsAfterTheEndAreNotReplayed) {
  std::vector<std::string> log;
  ScriptedDialogs dialogs({dialogClose(), dialogClick(1)});
  EXPECT_EQ(dialogs.run(sample(), SampleHandler{&log}), -1);
  EXPECT_EQ(log, (std::vector<std::string>{"open", "close"}));
}

TEST(ScriptedDialog, AHandlerThatNeverEndsIsClosedAfterTheScript) {
  DialogTemplate t = sample();
  t.controls.pop_back();
  t.controls.pop_back();
  ScriptedDialogs dialogs;
  EXPECT_EQ(dialogs.run(t, [](DialogState&, const DialogEvent&) {}), -1);
}

TEST(DialogState, TheFirstEndCountsAndUnknownIdsAreIgnored) {
  DialogState s(sample());
  s.check(-1, true);
  s.enable(99, false);
  EXPECT_FALSE(s.checked(-1));
  EXPECT_FALSE(s.enabled(99));
  s.setRange(30, 4, 2);
  s.setPosition(30, 1);
  EXPECT_EQ(s.position(30), 2) << "a reversed range is put in order";
  s.end(3);
  s.end(4);
  EXPECT_EQ(s.result(), 3);
}

TEST(DialogUnits, EightPointUnitsAreOneAndAHalfByOneAndFiveEighthsPixels) {
  const struct {
    int units, points, x, y;
  } cases[] = {{260, 8, 390, 423}, {10, 8, 15, 16}, {79, 8, 119, 128}, {248, 10, 465, 504}, {0, 8, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(dialogUnitsToPixelsX(c.units, c.points), c.x) << c.units << "@" << c.points;
    EXPECT_EQ(dialogUnitsToPixelsY(c.units, c.points), c.y) << c.units << "@" << c.points;
  }
}

}  // namespace
