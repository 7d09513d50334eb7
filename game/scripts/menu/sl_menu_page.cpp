// The 3D menu's page framework: `menu_parent3d` (a page's lines, its active line moved by keys and mouse, the
// chosen line as its result), `menuText3d` (one line that drifts toward the viewer while lit), `cursor3d` and
// the text entry of input fields.
#include "game/scripts/menu/sl_menu_page.h"

#include <algorithm>
#include <cstdlib>

#include "core/xcrc32.h"
#include "game/scripts/menu/sl_menu_scene.h"
#include "game/scripts/menu/sl_options.h"
#include "game/natives/sl_func.h"
#include "math/xvector.h"
#include "natives/xsl_natives.h"
#include "platform/text_1252.h"

namespace sl_menu_page {
namespace {

// Runs line-list menu pages as script objects. A page's start state polls the mouse and then the
// request words; a pending move switches to increase or decrease, which steps activePoint,
// relights the line and returns to start, while Escape chooses the last line. setActivePoint hands
// the choice on by writing the lines' kind, which each line object reads in its own states to pick
// its font and depth. GLmenuParentInit has to run before the lines are created, because creation
// uses the cursor and activePoint set there.
constexpr int kMouseX = 17, kMouseY = 18;
constexpr float kSpacing = 0.1f;

// SL_exit does not return, so nothing after a call to go runs in this step: drawing and the
// clearing of requests have to come before it.
[[noreturn]] void go(TXslObject* self, const char* state) {
  SL_stateset(self, GLcrc32(state));
  SL_exit();
}

// Moves v toward target by rate per second of this step, stopping on it; true once there.
bool approach(float& v, float target, float rate) {
  const float step = rate * SL_curdeltatime;
  if (v < target)
    v = v + step >= target ? target : v + step;
  else if (v > target)
    v = v - step <= target ? target : v - step;
  // The branches assign target itself rather than pass it, so this exact float comparison can
  // become true. From 12.3 to 12.0 at rate 1 takes 0.3 seconds.
  return v == target;
}

TXslObject* firstOf(const char* cls) {
  // The enumeration ends at the first null object; if no object matched by then, the result is
  // null.
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, cls)) return o;
  return nullptr;
}

// ---------------------------------------------------------------- menuText3d

float textWidth(o_menuText3d* self) { return fD_font3strwidth(kMenuFont, *self->text.s(), kSpacing); }

o_menuText3d* fD_menuText3d__666init(o_menuText3d* self, float lineY, float centreX, TXslString& text) {
  reinterpret_cast<TXslObject* (*)(TXslObject*)>(GLslcppClass(SLclassIndex<o_base_nocam>)->slots[1].fn)(self);
  self->text = &text;
  self->font = int32_t(kMenuFont);
  self->activeFont = int32_t(kMenuActiveFont);
  self->spacing = kSpacing;
  self->centreX = centreX;
  self->lineY = lineY;
  self->inactiveDepth = 12.3f;
  self->activeDepth = 12.0f;
  // Starts above the 0.6 that both targets hold, so a new line slides into place: the difference
  // of 0.6 at 8 per second lasts 0.075 seconds.
  self->spread = 1.2f;
  self->activeSpread = 0.6f;
  self->inactiveSpread = 0.6f;
  self->depth = 12.3f;
  // Measures the text, so it has to follow the assignment of text. ausgabe works x out again, with
  // centreX, before each draw.
  self->x = -textWidth(self) / 2;
  return self;
}
void fB_menuText3d_initAfterLoad(o_menuText3d*) {}

void fB_menuText3d_ausgabe(o_menuText3d* self) {
  approach(self->spread, self->kind != 0 ? self->activeSpread : self->inactiveSpread, 8.0f);
  // The width is taken in kMenuFont for lit lines too, so x does not shift when the font changes.
  self->x = self->centreX - textWidth(self) / 2;
  const float h = fB_font3height(kMenuFont);  // the taller of 'y' and 'A'
  // Dividing by spread moves the lines apart as it shrinks: lineY 3 gives -3.5 h at spread 1.2 and
  // -6 h once spread has settled at 0.6.
  self->y = -(self->lineY / self->spread + 1.0f) * h;
  fA_vecmatinit();
  r_vector scale{1.333f, 1.0f, 1.0f};
  fB_vecmatscalexyz(scale);
  r_vector at{self->x, self->y, self->depth};
  fB_vecmatmove(at);
  const bool lit = self->kind == 1 || self->kind == 2;
  fD_font3puts(uint32_t(lit ? self->activeFont : self->font), *self->text.s(), self->spacing);
}

// Entry state: brings the line to inactiveDepth, then hands over to _inactive. init gives depth
// and inactiveDepth the same 12.3, so unless one is changed in between, the first step already
// hands over.
void s1_menuText3d_start(o_menuText3d* self) {
  fB_menuText3d_ausgabe(self);
  if (self->kind == 3) self->activeDepth = 12.0f;
  // A title takes this step as well as the next one, so it closes in at 75 per second altogether.
  if (self->kind == 2) approach(self->depth, self->inactiveDepth, 50.0f);
  if (approach(self->depth, self->inactiveDepth, 25.0f)) go(self, "_inactive");
}
void s1_menuText3d__active(o_menuText3d* self) {
  fB_menuText3d_ausgabe(self);
  approach(self->depth, self->activeDepth, 1.0f);
  if (self->kind == 0) go(self, "_inactive");
}
void s1_menuText3d__inactive(o_menuText3d* self) {
  fB_menuText3d_ausgabe(self);
  approach(self->depth, self->inactiveDepth, 1.0f);
  // Kinds 2 and 3 count here too, so titles and fixed lines also move to activeDepth, and they
  // stay there because clearActives leaves their kind alone.
  if (self->kind != 0) go(self, "_active");
}

// ---------------------------------------------------------------- cursor3d

o_cursor3d* fA_cursor3d__666init(o_cursor3d* self) {
  reinterpret_cast<TXslObject* (*)(TXslObject*)>(GLslcppClass(SLclassIndex<o_base_nocam>)->slots[1].fn)(self);
  self->options = GLoptionsObject();
  self->scale = {5.0f, 5.0f, 5.0f};
  self->angles.z = 0;
  self->position.z = 8.0f;
  self->secondPicture = int32_t(0xA000B502u);
  self->notMoved = 1;
  self->cursorPicA = int32_t(0xA0002121u);
  self->cursorPicB = int32_t(0xA0002122u);
  return self;
}
void fB_cursor3d_initAfterLoad(o_cursor3d*) {}
void fD_cursor3d_moveCursor(o_cursor3d* self, float x, float y) {
  self->position.x = self->lastX = x;
  self->position.y = self->lastY = y;
  self->notMoved = 0;
}
// Swaps between the two cursor pictures once stateTime passes 0.1. With no mouse in use the model
// is 0 and the timer is left alone.
void s1_cursor3d_start(o_cursor3d* self) {
  if (!GLmenuMouseInUse()) {
    self->model = 0;
    return;
  }
  if (self->stateTime <= 0.1f) return;
  self->stateTime = 0;
  self->cursorPhase = 1 - self->cursorPhase;
  self->model = GLmenuModel(uint32_t(self->cursorPhase == 1 ? self->cursorPicA : self->cursorPicB));
}

// ---------------------------------------------------------------- menu_parent3d

o_menu_parent3d* fB_menu_parent3d__666init(o_menu_parent3d* self, int firstActive) {
  return GLmenuParentInit(self, firstActive);
}
// Empty hook that the start state and moveActive call first; a page class can put its per-step
// work in this slot.
void fB_menu_parent3d_do_it_always(o_menu_parent3d*) {}

void fC_menu_parent3d_createMenuText3d(o_menu_parent3d* self, r_cmText3d& r) {
  const int language = GLmenuLanguage();
  for (int n = 0; n < kMenuLines; ++n) {
    if (language != 0 && language != 1) break;
    SLstr<32>& text = language == 1 ? r.german[n] : r.english[n];
    if (text.s()->length == 0) continue;
    auto* line = SL_new<o_menuText3d, float, float, TXslString&>(r.lineY[n], 0.0f, *text.s());
    self->menuTexts[n] = line;
    // Set after creation because the line's init takes no kind.
    line->kind = r.kind[n];
  }
  // Both calls need the finished list: the first puts cursorY on activePoint, the second lights
  // that line.
  SL_call(self, slot_menu_parent3d_posCursorAfterKey);
  SL_call(self, slot_menu_parent3d_setActivePoint);
}

void fB_menu_parent3d_posCursorAfterKey(o_menu_parent3d* self) {
  if (self->cursor && self->cursorFixed == 0) self->cursorY = float(self->activePoint) + 0.45f;
}

void fB_menu_parent3d_posCursor(o_menu_parent3d* self) {
  if (!self->cursor || GLmenuKeyboardOnly()) return;
  self->cursorX = std::clamp(self->cursorX + fB_sigquery(kMouseX), self->cursorMinX, self->cursorMaxX);
  // Only vertical motion picks a line, so a still mouse does not undo a choice made by keys.
  if (const float dy = fB_sigquery(kMouseY); dy != 0) {
    self->cursorY = std::clamp(self->cursorY - dy, self->cursorMinY, self->cursorMaxY);
    self->activePoint = std::max(0, int(self->cursorY));
    SL_call(self, slot_menu_parent3d_setActivePoint);
  }
  // Runs without motion too, which is how a cursorY set by posCursorAfterKey reaches the cursor
  // object. The offset turns line units into the cursor's height: 3.45 becomes -0.05.
  SL_call(self->cursor, slot_cursor3d_moveCursor, self->cursorX, self->cursorY - 3.5f);
}

// Ends the page's lines and cursor, not the page object. The entries are nulled, so a second call
// finds nothing to end.
void fB_menu_parent3d_removeSelf(o_menu_parent3d* self) {
  for (int n = 0; n < kMenuLines; ++n) {
    TXslObject* line = self->menuTexts[n];
    if (!line) break;
    SL_die(line);
    self->menuTexts[n] = nullptr;
  }
  if (TXslObject* c = self->cursor) SL_die(c);
  self->cursor = nullptr;
}

void fB_menu_parent3d_clearActives(o_menu_parent3d* self) {
  for (int n = 1; n < kMenuLines; ++n) {
    o_menuText3d* line = self->menuTexts[n];
    if (!line) break;
    if (line->kind != 2 && line->kind != 3) line->kind = 0;
  }
}

void fB_menu_parent3d_setActivePoint(o_menu_parent3d* self) {
  // Clearing first keeps at most one line at kind 1. An index outside the list, a null entry, a
  // title or a fixed line then lights nothing.
  SL_call(self, slot_menu_parent3d_clearActives);
  const int n = self->activePoint;
  if (n < 0 || n >= kMenuLines) return;
  o_menuText3d* line = self->menuTexts[n];
  if (line && line->kind != 2 && line->kind != 3) line->kind = 1;
}

void fB_menu_parent3d_choosed(o_menu_parent3d* self) {
  self->wantIncrease = self->wantDecrease = 0;
  // On the title the old result stays, so choosing there has no effect.
  if (self->activePoint != 0) self->result = self->activePoint;
}

void s1_menu_parent3d_start(o_menu_parent3d* self) {
  SL_call(self, slot_menu_parent3d_do_it_always);
  SL_call(self, slot_menu_parent3d_posCursor);
  // Order matters because go does not return: an increase is served before a decrease, and Escape
  // only when no move is pending.
  if (self->wantIncrease) go(self, "increase");
  if (self->wantDecrease) go(self, "decrease");
  if (self->wantEscape) {
    // Escape acts as if the last line had been lit and chosen.
    self->activePoint = self->lastLine;
    SL_call(self, slot_menu_parent3d_setActivePoint);
    SL_call(self, slot_menu_parent3d_choosed);
  }
}

// Moves the active line by the steps asked since the last move (each press one line, round the list's ends); a
// step the page asked for itself is one line.
void moveActive(o_menu_parent3d* self, int direction) {
  SL_call(self, slot_menu_parent3d_do_it_always);
  SL_call(self, slot_menu_parent3d_clearActives);
  // Opposite requests cancel: 2 up and 1 down move one line. When they cancel out or none was
  // made, the state's own direction gives a single step.
  const int asked = self->wantIncrease - self->wantDecrease;
  const int by = asked != 0 ? asked : direction;
  for (int n = 0; n < std::abs(by); ++n) {
    self->activePoint += by > 0 ? 1 : -1;
    if (self->activePoint > self->lastLine) self->activePoint = self->firstLine;
    if (self->activePoint < self->firstLine) self->activePoint = self->lastLine;
  }
  SL_call(self, slot_menu_parent3d_posCursorAfterKey);
  SL_call(self, slot_menu_parent3d_setActivePoint);
  // Must precede go; otherwise start would find the requests still set and move again.
  self->wantIncrease = self->wantDecrease = 0;
  go(self, "start");
}
void s1_menu_parent3d_increase(o_menu_parent3d* self) { moveActive(self, 1); }
void s1_menu_parent3d_decrease(o_menu_parent3d* self) { moveActive(self, -1); }

// ---------------------------------------------------------------- text entry

constexpr unsigned char kLatinLetters[] = {192, 193, 196, 200, 201, 210, 211, 214, 217, 218, 220, 223, 224,
                                           225, 228, 232, 233, 236, 237, 242, 243, 246, 249, 250, 252};

}  // namespace
}  // namespace sl_menu_page

// Common part of a page's init. It sets neither firstLine nor lastLine and creates no lines; the
// page does that afterwards. menu is null if no menu3d object exists.
o_menu_parent3d* GLmenuParentInit(o_menu_parent3d* self, int firstActive) {
  using namespace sl_menu_page;
  self->activePoint = firstActive;
  self->textBuffer = "";
  self->options = GLoptionsObject();
  self->menu = firstOf("menu3d");
  self->cursor = SL_new<o_cursor3d>();
  self->cursorMinX = -8.0f, self->cursorMaxX = 8.0f;
  // In line units: less the 3.5 that posCursor takes off, the cursor's height runs from -6 to 6.
  self->cursorMinY = -2.5f, self->cursorMaxY = 9.5f;
  return self;
}

int GLmenuLanguage() {
  const o_options* o = GLoptionsObject();
  return o ? o->germanTexts : 0;
}

void GLmenuSetLine(r_cmText3d& r, int line, std::string_view german, std::string_view english, int kind, float y) {
  const int n = SL_index(line, kMenuLines);
  // Conversion comes before upper-casing, so that fB_strupper sees one byte per letter: Ü is two
  // bytes in UTF-8 but the single byte 220 here.
  r.german[n] = platform::utf8ToWindows1252(german);
  r.english[n] = platform::utf8ToWindows1252(english);
  fB_strupper(r.german[n].s());
  fB_strupper(r.english[n].s());
  r.kind[n] = kind;
  r.lineY[n] = y;
}

bool GLmenuKeyboardOnly() {
  const o_options* o = GLoptionsObject();
  return o && o->useKeyboard;
}
bool GLmenuMouseInUse() {
  const o_options* o = GLoptionsObject();
  // A joystick counts as well, so the cursor picture also shows for it. Without an options object
  // both flag functions return false.
  return o && (o->useMouseKeyboard || o->useJoystick);
}

int fC_translateKey(int c, int digitsOnly) {
  using namespace sl_menu_page;
  if (c >= '0' && c <= '9') return c;
  // Digits have already passed above, so this refuses everything else, blanks included.
  if (digitsOnly) return 0;
  if (c == ' ') return '_';
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return c;
  // The table is unsigned, so its letters compare as 192 to 252 with the int c; as signed char
  // they would be negative and not match.
  if (std::find(std::begin(kLatinLetters), std::end(kLatinLetters), c) != std::end(kLatinLetters)) return c;
  return 0;
}

// result is written only for Esc and Enter, so the caller has to reset it before it waits for a
// new answer.
void fE_getKey(TXslString& text, int& result, int maximum, int digitsOnly) {
  const int c = fA_syskbdgetch();
  if (c == 0) return;
  if (c == 8) {
    if (text.length > 0) --text.length;
    return;
  }
  if (c == 27) {
    result = 1;
    return;
  }
  if (c == 13) {
    result = 2;
    return;
  }
  const int passed = fC_translateKey(c, digitsOnly);
  // SL_exit leaves the caller's step as well, so its code after this call does not run for a
  // refused key.
  if (passed == 0) SL_exit();
  // Both limits apply, the field's own maximum and the string's capacity; at either one the
  // character is dropped.
  if (text.length < maximum && text.length < text.capacity) text.text()[text.length++] = char(passed);
  fB_strupper(&text);
}

// The state names must match the strings passed to go, which selects a state by the CRC of its
// name. The fields calls list the string and reference members, not the plain numbers.
void SLregisterMenuPage() {
  using namespace sl_menu_page;
  SLclass<o_menuText3d, o_base_nocam>("menuText3d", 8)
      .init<&fD_menuText3d__666init>()
      .state<nullptr, &s1_menuText3d_start>("start")
      .method<&fB_menuText3d_initAfterLoad>(slot_initAfterLoad)
      .method<&fB_menuText3d_ausgabe>(slot_menuText3d_ausgabe)
      .state<nullptr, &s1_menuText3d__active>("_active")
      .state<nullptr, &s1_menuText3d__inactive>("_inactive")
      .fields(&o_menuText3d::text)
      .slots(8)
      .add();
  SLclass<o_cursor3d, o_base_nocam>("cursor3d", 1)
      .init<&fA_cursor3d__666init>()
      .state<nullptr, &s1_cursor3d_start>("start")
      .method<&fB_cursor3d_initAfterLoad>(slot_initAfterLoad)
      .method<&fD_cursor3d_moveCursor>(slot_cursor3d_moveCursor)
      .fields(&o_cursor3d::options)
      .slots(6)
      .add();
  SLclass<o_menu_parent3d, void>("menu_parent3d", 1)
      .init<&fB_menu_parent3d__666init>()
      .state<nullptr, &s1_menu_parent3d_start>("start")
      .method<&fB_menu_parent3d_do_it_always>(slot_menu_parent3d_do_it_always)
      .method<&fC_menu_parent3d_createMenuText3d>(slot_menu_parent3d_createMenuText3d)
      .method<&fB_menu_parent3d_posCursorAfterKey>(slot_menu_parent3d_posCursorAfterKey)
      .method<&fB_menu_parent3d_posCursor>(slot_menu_parent3d_posCursor)
      .method<&fB_menu_parent3d_removeSelf>(slot_menu_parent3d_removeSelf)
      .method<&fB_menu_parent3d_clearActives>(slot_menu_parent3d_clearActives)
      .method<&fB_menu_parent3d_setActivePoint>(slot_menu_parent3d_setActivePoint)
      .method<&fB_menu_parent3d_choosed>(slot_menu_parent3d_choosed)
      .state<nullptr, &s1_menu_parent3d_increase>("increase")
      .state<nullptr, &s1_menu_parent3d_decrease>("decrease")
      .fields(&o_menu_parent3d::menuTexts, &o_menu_parent3d::textBuffer, &o_menu_parent3d::options,
              &o_menu_parent3d::cursor, &o_menu_parent3d::menu)
      .slots(kMenuParentSlots)
      .add();
  SL_addfunction<&fE_getKey>();
  SL_addfunction<&fC_translateKey>();
}
