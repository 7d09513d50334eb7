// Goal lines, subtitles, typed lines, the quick menu's goal list and the countdown: small camera-relative objects
// stepped in the view pass that draw one text in the 640 x 480 text grid and die on their own.
#include "game/scripts/menu/sl_goal_screens.h"

#include <algorithm>
#include <cmath>

#include "core/xcrc32.h"
#include "game/scripts/menu/sl_hud_text.h"
#include "game/scripts/menu/sl_menu_scene.h"
#include "game/scripts/world/sl_event_entities.h"

namespace sl_goal_screens {
namespace {

// Switches the state and leaves the step through SL_exit, so nothing after a call runs. Each step
// must therefore draw before it calls this if the text is still to show in that step.
[[noreturn]] void goTo(TXslObject* self, const char* state) {
  SL_stateset(self, GLcrc32(state));
  SL_exit();
}

void draw(const o_screen_goal* self, std::string_view shown, float heightFactor = 1.0f) {
  // The scale is the font module's one setting: set it for each text, as an unfolding line squeezes it.
  GLhudGridScale(heightFactor);
  GLhudTextOut().puts(self->font, int(self->x), int(self->y), *SL_strtemp(shown.data(), shown.size()));
}
// A view into the object's own buffer, not a copy: it goes stale as soon as text is assigned
// again.
std::string_view textOf(const o_screen_goal* self) { return {self->text.chars, self->text.length}; }

// Shared start of the text screens. The text is cut to 254 characters before upper-casing, which
// swaps byte for byte and so keeps the length.
void initScreen(o_screen_goal* self, std::string_view text, float x, float y, int autoClose) {
  self->scale = {1, 1, 1};
  self->position = {0, 0, 0};
  self->model = GLmenuModel(kTextScreenModel);
  self->x = x, self->y = y;
  self->font = kTextScreenFont;
  self->zeilenhoehe = GLhudTextOut().fontHeight(kTextScreenFont) + 2;
  self->text = GLgoalUpper(text.substr(0, kGoalTextChars));
  self->autoClose = autoClose;
  GLhudGridScale();
}

// ---- screen_goal

o_screen_goal* fE_screen_goal__666init(o_screen_goal* self, TXslString& text, float x, float y, int autoClose) {
  initScreen(self, SL_strview(&text), x, y, autoClose);
  return self;
}
// Draws first, then tests the clock, so the line still shows in the step that ends it. With
// autoClose 0 it stays until something else kills it, as the quick menu's list does with its
// lines.
void s1_screen_goal_start(o_screen_goal* self) {
  draw(self, textOf(self));
  if (self->autoClose && self->stateTime > kGoalCloseSeconds) goTo(self, "death");
}

// The other text screens' death states call this too, which works because their records derive
// from o_screen_goal.
void s_screen_goal_death(o_screen_goal* self) {
  SL_die(self);
  SL_exit();
}
void s1_screen_goal_death(o_screen_goal*) {}

// ---- screen_goal2

o_screen_goal2* fE_screen_goal2__666init(o_screen_goal2* self, TXslString& text, float x, float y, int autoClose) {
  initScreen(self, SL_strview(&text), x, y, autoClose);
  self->skalierung = 0;
  return self;
}
// Unfolds by 0.01 a step, so it takes 100 steps however long a step lasts.
void s1_screen_goal2_start(o_screen_goal2* self) {
  self->skalierung = std::min(1.0f, self->skalierung + 0.01f);
  // A hundred float additions of 0.01 end just below 1; snapping spares an extra step at a scale
  // that is not quite full.
  if (self->skalierung > 0.9999f) self->skalierung = 1.0f;
  draw(self, textOf(self), self->skalierung);
  if (self->skalierung >= 1.0f) goTo(self, "wait");
}
void s1_screen_goal2_wait(o_screen_goal2* self) {
  draw(self, textOf(self));
  if (self->autoClose && self->stateTime > kGoalCloseSeconds) goTo(self, "death");
}
void s_screen_goal2_death(o_screen_goal2* self) { s_screen_goal_death(self); }
void s1_screen_goal2_death(o_screen_goal2*) {}

// ---- screen_goal_cursor

o_screen_goal_cursor* fE_screen_goal_cursor__666init(o_screen_goal_cursor* self, TXslString& text, float x, float y,
                                                     int autoClose) {
  initScreen(self, SL_strview(&text), x, y, autoClose);
  self->angezeigt = 0;
  self->cursor = 0;
  return self;
}
// One more character each step with the next cursor glyph behind it; an empty text shows the glyph alone once.
void s1_screen_goal_cursor_start(o_screen_goal_cursor* self) {
  const std::string_view text = textOf(self);
  const int next = self->angezeigt + 1;
  // For "AB" the steps show "A" and "AB", each with a glyph behind, then the plain text as the
  // state changes. The floor of 1 gives an empty text its single glyph step.
  if (next > std::max<int>(int(text.size()), 1)) {
    draw(self, text);
    goTo(self, "wait");
  }
  std::string shown(text.substr(0, size_t(std::min<int>(next, int(text.size())))));
  // The glyph codes lie in the range GLgoalUpper shifts (0xE4 would become 0xC4), so the glyph
  // joins the local copy at drawing time and is never stored in text.
  shown += kGoalCursorGlyphs[std::clamp(int(self->cursor), 0, 3)];
  draw(self, shown);
  self->cursor = (self->cursor + 1) % 4;
  self->angezeigt = next;
  // Holds the state's clock down while typing, so a long text does not use up the seconds the wait
  // state counts.
  self->stateTime = 0;
}
void s1_screen_goal_cursor_wait(o_screen_goal_cursor* self) {
  draw(self, textOf(self));
  if (self->autoClose && self->stateTime > kGoalCursorCloseSeconds) goTo(self, "death");
}
void s_screen_goal_cursor_death(o_screen_goal_cursor* self) { s_screen_goal_death(self); }
void s1_screen_goal_cursor_death(o_screen_goal_cursor*) {}

// ---- countdown

o_countdown* fE_countdown__666init(o_countdown* self, int seconds, int /*ignored*/, float y, int autoClose) {
  // autoClose is kept for the record: the countdown always ends at zero.
  initScreen(self, "", kCountdownX, y, autoClose);
  self->sekunden = std::clamp(seconds, 0, 999);
  return self;
}
void s1_countdown_start(o_countdown* self) {
  // Truncation goes toward zero, so 000 stays for almost two seconds: from 5, a clock of 4.5 gives
  // 0, 5.5 gives -0.5 and still 0, and 6 gives -1, which ends it.
  const float left = std::trunc(float(self->sekunden) - self->stateTime);
  if (left < 0) goTo(self, "death");
  self->text = GLcountdownDigits(int(left));
  draw(self, textOf(self));
}
void s_countdown_death(o_countdown* self) { s_screen_goal_death(self); }
void s1_countdown_death(o_countdown*) {}

// ---- quickmenue_goal

o_quickmenue_goal* fD_quickmenue_goal__666init(o_quickmenue_goal* self, float x, float y) {
  self->scale = {1, 1, 1};
  self->x = x, self->y = y;
  const int lineHeight = GLhudTextOut().fontHeight(kTextScreenFont) + 2;
  int line = 0;
  // The list is built once, here: a goal reached later keeps its open box until a new list is
  // made. Lines are counted apart from objects, so skipped ones leave no gap.
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) {
    if (!GLslcppObjectIsA(o, "func_goal")) continue;
    const auto* goal = static_cast<const o_func_goal*>(o);
    if (!goal->bereit) continue;
    const std::string text = std::string(goal->erreicht ? kGoalReachedBox : kGoalOpenBox) + goal->text.str();
    // Made without auto-close, so the lines live until the list's exit handler kills them through
    // zeilen.
    TXslObject* screen = GLgoalScreenNew("screen_goal", text, x, y + float(lineHeight * line), false);
    self->zeilen.push() = screen;
    ++line;
  }
  return self;
}
// Takes the lines down with the list; a reference that reads null is passed over.
void fB_quickmenue_goal__666exit(o_quickmenue_goal* self) {
  for (int i = 0; i < self->zeilen.size(); ++i)
    if (TXslObject* line = self->zeilen[i]) SL_die(line);
  self->zeilen.clear();
}

}  // namespace
}  // namespace sl_goal_screens

// Letters move down by 0x20 (0xE4 to 0xC4), three in the 0x9x block by 0x10, and 0xFF goes to
// 0x9F. The division sign 0xF7 has no capital and stays. The unsigned copy matters: with a signed
// char, codes from 0x80 up would compare as negative.
std::string GLgoalUpper(std::string_view text) {
  std::string upper(text);
  for (char& ch : upper) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
      ch = char(c - 0x20);
    else if (c == 0x9A || c == 0x9C || c == 0x9E)
      ch = char(c - 0x10);
    else if (c == 0xFF)
      ch = char(0x9F);
  }
  return upper;
}

// 75 gives 0, 7 and 5, so "075"; values outside 0 to 999 are clamped to keep three digits.
std::string GLcountdownDigits(int value) {
  const int v = std::clamp(value, 0, 999);
  return {char('0' + v / 100), char('0' + v / 10 % 10), char('0' + v % 10)};
}

// The class's init must take text, x, y and autoClose in this order; countdown takes its seconds
// first and does not fit.
TXslObject* GLgoalScreenNew(const char* className, std::string_view text, float x, float y, bool autoClose) {
  SLstr<kGoalTextChars> s;
  s = text.substr(0, kGoalTextChars);
  return SL_newByName<TXslString&, float, float, int>(className, *s.s(), x, y, autoClose ? 1 : 0);
}

void SLregisterGoalScreens() {
  using namespace sl_goal_screens;
  // screen_goal stands for all five classes: once it is registered, a repeated call adds nothing.
  if (GLslcppClassFind(GLcrc32("screen_goal"))) return;
  SLclass<o_screen_goal, o_base_nocam>("screen_goal", kTextScreenPriority)
      .init<&fE_screen_goal__666init>()
      .state<nullptr, &s1_screen_goal_start>("start")
      .state<&s_screen_goal_death, &s1_screen_goal_death>("death")
      .fields(&o_screen_goal::text)
      .add();
  SLclass<o_screen_goal2, o_base_nocam>("screen_goal2", kTextScreenPriority)
      .init<&fE_screen_goal2__666init>()
      .state<nullptr, &s1_screen_goal2_start>("start")
      .state<nullptr, &s1_screen_goal2_wait>("wait")
      .state<&s_screen_goal2_death, &s1_screen_goal2_death>("death")
      .fields(&o_screen_goal2::text)
      .add();
  SLclass<o_screen_goal_cursor, o_base_nocam>("screen_goal_cursor", kTextScreenPriority)
      .init<&fE_screen_goal_cursor__666init>()
      .state<nullptr, &s1_screen_goal_cursor_start>("start")
      .state<nullptr, &s1_screen_goal_cursor_wait>("wait")
      .state<&s_screen_goal_cursor_death, &s1_screen_goal_cursor_death>("death")
      .fields(&o_screen_goal_cursor::text)
      .add();
  SLclass<o_countdown, o_base_nocam>("countdown", kTextScreenPriority)
      .init<&fE_countdown__666init>()
      .state<nullptr, &s1_countdown_start>("start")
      .state<&s_countdown_death, &s1_countdown_death>("death")
      .fields(&o_countdown::text)
      .add();
  // Has no states and draws nothing itself; the screen_goal objects it makes do the drawing.
  SLclass<o_quickmenue_goal, o_base_nocam>("quickmenue_goal", 1)
      .init<&fD_quickmenue_goal__666init>()
      .exit<&fB_quickmenue_goal__666exit>()
      .fields(&o_quickmenue_goal::zeilen)
      .add();
}
