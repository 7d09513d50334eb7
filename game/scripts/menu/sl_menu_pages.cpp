// The 3D menu's pages outside options and network play. The line lists differ only in their texts and bounds,
// so one table gives them; the quit question is a page of its own with yes and no side by side.
#include "game/scripts/menu/sl_menu_pages.h"

#include <algorithm>
#include <string>

#include "core/xcrc32.h"
#include "game/scripts/menu/sl_options.h"
#include "natives/xsl_natives.h"
#include "platform/text_1252.h"

namespace sl_menu_pages {
namespace {

// Builds the line-list pages from constant tables and runs the quit question as a separate object.
// A page's init calls GLmenuParentInit, then fillPage copies its table into a record from which
// the base class creates the line objects; input and lighting stay with the base class. The quit
// page keeps five lines of its own and repeats the base's cycle of start, increase and decrease
// states, but moves sideways between yes and no. Its answer is left in result, chosenNo and
// chosen.
constexpr int kMouseX = 17, kMouseY = 18;

// Ends the step through SL_exit, so callers must finish their changes before the call.
[[noreturn]] void go(TXslObject* self, const char* state) {
  SL_stateset(self, GLcrc32(state));
  SL_exit();
}

struct TXpageLine {
  const char* german;
  const char* english;
};
// Entries that a table leaves out are null and end the list. lastLine is in each table the index
// of its last entry, the quit or back line, which is what Escape chooses; adding a line means
// raising it too.
struct TXpageText {
  TXpageLine lines[8];  // title first; a null German text ends the list
  int firstLine, lastLine;
};

// Page texts, title first.
const TXpageText kMain{{{"- HAUPTMENÜ -", "- M A I N -"},
                        {"EIN SPIELER", "SINGLE PLAYER"},
                        {"NETZWERKSPIEL", "MULTIPLAYER"},
                        {"OPTIONEN", "OPTIONS"},
                        {"ENDE", "QUIT"}},
                       1,
                       4};
// Fills all eight entries, so no null ends it; the n < 8 test in fillPage does.
const TXpageText kSingle{{{"- EIN SPIELER -", "- SINGLE PLAYER -"},
                          {"NEUES SPIEL", "NEW GAME"},
                          {"EPISODE 1", "EPISODE 1"},
                          {"EPISODE 2", "EPISODE 2"},
                          {"EPISODE 3", "EPISODE 3"},
                          {"EPISODE 4", "EPISODE 4"},
                          {"SPIEL LADEN", "LOAD GAME"},
                          {"ZURÜCK", "BACK"}},
                         1,
                         7};
// firstLine is 0 here, so the keys also stop on the title, where nothing is lit and choosing
// leaves result unchanged.
const TXpageText kLevelSelect{{{"- LEVELAUSWAHL -", "- SELECT LEVEL -"},
                               {"LEVEL 1", "LEVEL 1"},
                               {"LEVEL 2", "LEVEL 2"},
                               {"LEVEL 3", "LEVEL 3"},
                               {"LEVEL 4", "LEVEL 4"},
                               {"ZURÜCK", "BACK"}},
                              0,
                              5};
// The chosen line number becomes result, so slots 1 to 5 give 1 to 5 and back gives 6.
const TXpageText kLoad{{{"- SPIEL LADEN -", "- LOAD MENU -"},
                        {"SLOT 1", "SLOT 1"},
                        {"SLOT 2", "SLOT 2"},
                        {"SLOT 3", "SLOT 3"},
                        {"SLOT 4", "SLOT 4"},
                        {"SLOT 5", "SLOT 5"},
                        {"ZURÜCK", "BACK"}},
                       1,
                       6};
const TXpageText kSave{{{"- SPIEL SPEICHERN -", "- SAVE GAME -"},
                        {"SLOT 1", "SLOT 1"},
                        {"SLOT 2", "SLOT 2"},
                        {"SLOT 3", "SLOT 3"},
                        {"SLOT 4", "SLOT 4"},
                        {"SLOT 5", "SLOT 5"},
                        {"ZURÜCK", "BACK"}},
                       1,
                       6};
const TXpageText kIngame{{{"- SPIEL MENÜ -", "- GAME MENU -"},
                          {"OPTIONEN", "OPTIONS"},
                          {"SPIEL LADEN", "LOAD GAME"},
                          {"SPIEL SPEICHERN", "SAVE GAME"},
                          {"SPIEL VERLASSEN", "ABORT GAME"},
                          {"LEVEL NEUSTARTEN", "RESTART"},
                          {"ZURÜCK ZUM SPIEL", "BACK TO GAME"}},
                         1,
                         6};
// The same texts have other numbers here than in kIngame: ABORT GAME is 2 instead of 4 and BACK TO
// GAME 3 instead of 6. A reader of result has to know which page it came from.
const TXpageText kIngameNet{{{"- SPIEL MENÜ -", "- GAME MENU -"},
                             {"OPTIONEN", "OPTIONS"},
                             {"SPIEL VERLASSEN", "ABORT GAME"},
                             {"ZURÜCK ZUM SPIEL", "BACK TO GAME"}},
                            1,
                            3};

// Bounds, texts and lines of a line-list page: title at 4.0, line n at 3 - n.
void fillPage(o_menu_parent3d* self, const TXpageText& t) {
  // The bounds limit only the key moves; how many lines are created depends on the texts alone.
  self->firstLine = t.firstLine;
  self->lastLine = t.lastLine;
  // Zeroed, so the lines past the table's end have length 0 and createMenuText3d skips them.
  r_cmText3d r{};
  for (int n = 0; n < 8 && t.lines[n].german; ++n)
    GLmenuSetLine(r, n, t.lines[n].german, t.lines[n].english, n == 0 ? 2 : 0, n == 0 ? 4.0f : 3.0f - float(n));
  // Also places the cursor and lights activePoint, so GLmenuParentInit must have run before.
  SL_call(self, slot_menu_parent3d_createMenuText3d, r);
}

// For pages whose creator picks the line lit at first. The table is a template argument, so each
// page gets an init function of its own without a table parameter.
template <class C, const TXpageText& Text>
C* initWithFirstLine(C* self, int firstActive) {
  GLmenuParentInit(self, firstActive);
  fillPage(self, Text);
  return self;
}
template <class C, const TXpageText& Text>
C* initOnFirstLine(C* self) {
  GLmenuParentInit(self, 1);
  fillPage(self, Text);
  return self;
}
o_onePlayerLoadMenu* fB_onePlayerLoadMenu__666init(o_onePlayerLoadMenu* self, int) {
  return initOnFirstLine<o_onePlayerLoadMenu, kLoad>(self);
}
o_singlePlayerLevelSelectMenu3d* fB_singlePlayerLevelSelectMenu3d__666init(o_singlePlayerLevelSelectMenu3d* self,
                                                                           int episode) {
  // Only stored: the page shows the same level texts for each episode.
  self->episode = episode;
  return initOnFirstLine<o_singlePlayerLevelSelectMenu3d, kLevelSelect>(self);
}

// A page registers just its init; its states and methods come from menu_parent3d, whose slot count
// it has to share.
template <class C, auto Init>
void registerPage(const char* name) {
  SLclass<C, o_menu_parent3d>(name, 1).template init<Init>().slots(kMenuParentSlots).add();
}

// ---------------------------------------------------------------- exitResume3d

o_menuText3d* lineOf(o_exitResume3d* self, int n) {
  // Turns a line number from 1 to 5 into an index: kExitYes, 4, is lines[3]. Other numbers give
  // null, which the callers skip.
  return n >= 1 && n <= 5 ? static_cast<o_menuText3d*>(self->lines[n - 1].get()) : nullptr;
}

// Left asks for a decrease because yes, 4, stands left of no, 5.
void fB_exitResume3d_left(o_exitResume3d* self) { self->wantDecrease = 1; }
void fB_exitResume3d_right(o_exitResume3d* self) { self->wantIncrease = 1; }
void fB_exitResume3d_posCursorAfterKey(o_exitResume3d* self) {
  // The signs agree with posCursor, which reads a cursorX above 0 as no, so a small mouse move
  // after a key press keeps the choice.
  self->cursorX = self->activePoint == kExitYes ? -2.5f : 2.5f;
}
void fB_exitResume3d_posCursor(o_exitResume3d* self) {
  if (!self->cursor || GLmenuKeyboardOnly()) return;
  // Without this test a still mouse would set the choice anew from cursorX in every step.
  if (const float dx = fB_sigquery(kMouseX); dx != 0) {
    self->cursorX = std::clamp(self->cursorX + dx, self->cursorMinX, self->cursorMaxX);
    self->activePoint = self->cursorX > 0 ? kExitNo : kExitYes;
    SL_call(self, slot_exitResume3d_setActivePoint);
  }
  // Up and down only move the picture; the choice depends on cursorX alone. cursorY is already the
  // cursor's height, so no 3.5 is taken off as on the line lists.
  if (const float dy = fB_sigquery(kMouseY); dy != 0)
    self->cursorY = std::clamp(self->cursorY - dy, self->cursorMinY, self->cursorMaxY);
  SL_call(self->cursor, slot_cursor3d_moveCursor, self->cursorX, self->cursorY);
}
// Visits all five entries and skips null ones, so a gap does not stop it. The page object itself
// is not ended.
void fB_exitResume3d_removeSelf(o_exitResume3d* self) {
  for (int n = 0; n < 5; ++n) {
    if (TXslObject* l = self->lines[n]) SL_die(l);
    self->lines[n] = nullptr;
  }
  if (TXslObject* c = self->cursor) SL_die(c);
  self->cursor = nullptr;
}
void fB_exitResume3d_clearActives(o_exitResume3d* self) {
  for (int n = 3; n <= 5; ++n)
    if (o_menuText3d* l = lineOf(self, n)) l->kind = 0;
}
void fB_exitResume3d_setActivePoint(o_exitResume3d* self) {
  SL_call(self, slot_exitResume3d_clearActives);
  if (o_menuText3d* l = lineOf(self, self->activePoint)) l->kind = 1;
}
void fB_exitResume3d_choosed(o_exitResume3d* self) {
  // Set for either answer; result then marks yes and chosenNo marks no.
  self->chosen = 1;
  if (self->activePoint == kExitYes) self->result = 1;
  if (self->activePoint == kExitNo) self->chosenNo = 1;
}

// Language 1 gives German and any other value English, so the question appears even where a line
// list would create no lines.
o_menuText3d* makeLine(float y, float x, const char* german, const char* english) {
  SLstr<40> text;
  text = platform::utf8ToWindows1252(GLmenuLanguage() == 1 ? german : english);
  // Height comes before centre, in the order of the line's init.
  return SL_new<o_menuText3d, float, float, TXslString&>(y, x, *text.s());
}

// Repeats the steps of GLmenuParentInit for itself, since this page is not a menu_parent3d.
o_exitResume3d* fA_exitResume3d__666init(o_exitResume3d* self) {
  self->activePoint = kExitYes;
  self->options = GLoptionsObject();
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "menu3d")) {
      self->menu = o;
      break;
    }
  self->cursorMinX = -8.0f, self->cursorMaxX = 8.0f;
  self->cursorMinY = -6.0f, self->cursorMaxY = 6.0f;
  self->cursor = SL_new<o_cursor3d>();
  self->lines[0] = makeLine(3.0f, 0.0f, "WOLLEN SIE WIRKLICH", "DO YOU REALLY WANT");
  self->lines[1] = makeLine(1.0f, 0.0f, "BEENDEN ?", "TO QUIT ?");
  self->lines[2] = makeLine(1.0f, 0.0f, "", "");
  // Yes and no share one height and are centred 2 to the left and 2 to the right.
  self->lines[3] = makeLine(-1.0f, -2.0f, "JA", "YES ");
  self->lines[4] = makeLine(-1.0f, 2.0f, "NEIN", "NO");
  // These two come last because lighting needs the lines created above.
  SL_call(self, slot_exitResume3d_posCursorAfterKey);
  SL_call(self, slot_exitResume3d_setActivePoint);
  return self;
}

void s1_exitResume3d_start(o_exitResume3d* self) {
  SL_call(self, slot_exitResume3d_posCursor);
  if (self->wantIncrease) go(self, "increase");
  if (self->wantDecrease) go(self, "decrease");
  if (self->wantEscape) {
    // Escape answers no, so it cannot quit.
    self->activePoint = kExitNo;
    SL_call(self, slot_exitResume3d_setActivePoint);
    SL_call(self, slot_exitResume3d_choosed);
  }
}
void moveChoice(o_exitResume3d* self, int by) {
  SL_call(self, slot_exitResume3d_clearActives);
  // Stops at the ends instead of wrapping: left on yes gives 3, clamped back to 4. It moves one
  // place however many presses were counted.
  self->activePoint = std::clamp(self->activePoint + by, kExitYes, kExitNo);
  SL_call(self, slot_exitResume3d_posCursorAfterKey);
  SL_call(self, slot_exitResume3d_setActivePoint);
  // Cleared before go, or start would enter the same move again.
  self->wantIncrease = self->wantDecrease = 0;
  go(self, "start");
}
void s1_exitResume3d_increase(o_exitResume3d* self) { moveChoice(self, 1); }
void s1_exitResume3d_decrease(o_exitResume3d* self) { moveChoice(self, -1); }

}  // namespace
}  // namespace sl_menu_pages

// The line lists inherit from menu_parent3d and need only their init. exitResume3d has no parent
// class, so its states and methods are all listed here.
void SLregisterMenuPages() {
  using namespace sl_menu_pages;
  registerPage<o_mainMenu3d, &initWithFirstLine<o_mainMenu3d, kMain>>("mainMenu3d");
  registerPage<o_singlePlayerMenu3d, &initWithFirstLine<o_singlePlayerMenu3d, kSingle>>("singlePlayerMenu3d");
  registerPage<o_singlePlayerLevelSelectMenu3d, &fB_singlePlayerLevelSelectMenu3d__666init>(
      "singlePlayerLevelSelectMenu3d");
  registerPage<o_onePlayerLoadMenu, &fB_onePlayerLoadMenu__666init>("onePlayerLoadMenu");
  registerPage<o_onePlayerSaveMenu, &initOnFirstLine<o_onePlayerSaveMenu, kSave>>("onePlayerSaveMenu");
  registerPage<o_mainMenuIngame3d, &initWithFirstLine<o_mainMenuIngame3d, kIngame>>("mainMenuIngame3d");
  registerPage<o_mainMenuIngameNet3d, &initWithFirstLine<o_mainMenuIngameNet3d, kIngameNet>>("mainMenuIngameNet3d");
  SLclass<o_exitResume3d, void>("exitResume3d", 1)
      .init<&fA_exitResume3d__666init>()
      .state<nullptr, &s1_exitResume3d_start>("start")
      .method<&fB_exitResume3d_left>(slot_exitResume3d_left)
      .method<&fB_exitResume3d_right>(slot_exitResume3d_right)
      .method<&fB_exitResume3d_posCursorAfterKey>(slot_exitResume3d_posCursorAfterKey)
      .method<&fB_exitResume3d_posCursor>(slot_exitResume3d_posCursor)
      .method<&fB_exitResume3d_removeSelf>(slot_exitResume3d_removeSelf)
      .method<&fB_exitResume3d_clearActives>(slot_exitResume3d_clearActives)
      .method<&fB_exitResume3d_setActivePoint>(slot_exitResume3d_setActivePoint)
      .method<&fB_exitResume3d_choosed>(slot_exitResume3d_choosed)
      .state<nullptr, &s1_exitResume3d_increase>("increase")
      .state<nullptr, &s1_exitResume3d_decrease>("decrease")
      .fields(&o_exitResume3d::lines, &o_exitResume3d::options, &o_exitResume3d::cursor, &o_exitResume3d::menu,
              &o_exitResume3d::textBuffer)
      .slots(14)
      .add();
}
