// The developer status log: typed and appended lines that pass every enabled channel filter, at most 200, the
// marker and hide keys, drawing the newest lines that fit its area, and the log file.
#include "game/scripts/menu/sl_status.h"

#include <cstdio>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/scripts/menu/sl_goal_screens.h"
#include "game/scripts/menu/sl_hud_text.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"

namespace {

// Keeps a developer log of short lines and draws its newest ones on the screen. Text enters
// through the global fB_xstatus and fB_xstatusappend, which do nothing unless the world allows it,
// and make the world's log object on first use. The log then checks the text against its filters
// and stores it. Its "start" state handles a requested save, trims the oldest lines, reads the
// keys and draws, in that order.
constexpr const char* kFilterLetters[kStatusFilters] = {"d_", "dk", "pu", "po", "tt", "ne", "en", "tr"};
constexpr int kStatusFont = 3;

o_world* theWorld() {
  TXslObject* w = fA_getworldobject();
  return w && GLslcppObjectIsA(w, "world") ? static_cast<o_world*>(w) : nullptr;
}

// A view into the stored line, not a copy: use it before the log changes.
std::string_view lineOf(const SLstr<kStatusLineChars>& s) { return {s.chars, s.length}; }

// Cuts the text to the line size first; the rest is lost, not wrapped. No filter is checked here,
// so callers do that themselves.
void addLine(o_status* self, std::string_view text) {
  self->zeilen.push() = GLgoalUpper(text.substr(0, kStatusLineChars));
}

o_status* fA_status__666init(o_status* self) {
  self->scale = {1, 1, 1};
  self->zeichenhoehe = GLhudTextOut().fontHeight(kStatusFont);
  self->zeilenabstand = 1.0f;
  self->bereichshoehe = 220;
  self->textX = 10.0f, self->textY = 20.0f;
  for (int i = 0; i < kStatusFilters; ++i) {
    self->filterText[i] = kFilterLetters[i];
    self->filterAn[i] = i == 1;  // "dk" alone at start
  }
  // Only the first log enters itself in the world; a further one leaves the existing entry alone.
  if (o_world* w = theWorld(); w && !w->statusObject.get()) w->statusObject = self;
  return self;
}

// Mode "w" replaces the former file, so it holds just the lines kept at this moment. A failed open
// is reported and changes nothing.
void fB_status_saveStatusLogToFile(o_status* self) {
  std::FILE* f = std::fopen(kStatusLogFile, "w");
  if (!f) {
    D_safelog("status: %s nicht geschrieben\n", kStatusLogFile);
    return;
  }
  for (int i = 0; i < self->zeilen.size(); ++i) {
    const std::string_view line = lineOf(self->zeilen[i]);
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
  }
  std::fclose(f);
}

// Each enabled filter must equal the text's first two characters. With "dk" alone, "dkload"
// passes, "DKload" and "puload" don't. With no filter on everything passes; two different ones
// together refuse every text.
int fC_status_isTextAllowed(o_status* self, TXslString& text) {
  const std::string_view t(text.text(), text.length);
  for (int i = 0; i < kStatusFilters; ++i) {
    if (!self->filterAn[i]) continue;
    const std::string letters = self->filterText[i].str();
    if (t.substr(0, 2) != letters) return 0;
  }
  return 1;
}

void fC_status_type(o_status* self, TXslString& text) {
  if (!SL_call(self, slot_status_isTextAllowed, text)) return;
  addLine(self, SL_strview(&text));
}

// The added text needs the channel letters as well, since it is filtered by itself; they are
// dropped on joining, so "dkabc" followed by "dkdef" gains only "def". With no line yet it becomes
// a full line, letters included.
void fC_status_append(o_status* self, TXslString& text) {
  if (!SL_call(self, slot_status_isTextAllowed, text)) return;
  if (self->zeilen.size() == 0) return addLine(self, SL_strview(&text));
  SLstr<kStatusLineChars>& last = self->zeilen[self->zeilen.size() - 1];
  // The min keeps substr within range for texts shorter than two characters, which add nothing.
  const std::string rest = SL_strview(&text).substr(std::min<size_t>(2, text.length));
  last = (last.str() + GLgoalUpper(rest)).substr(0, kStatusLineChars);
}

void draw(o_status* self) {
  // At least 1, so a font height of 0 can't divide by zero.
  const int height = std::max<int>(1, self->zeichenhoehe);
  const int fit = self->bereichshoehe / height;
  const int count = self->zeilen.size();
  GLhudGridScale();
  // Starts at the oldest line that still fits: an area of 220 with height 10 fits 22, so of 50
  // lines it draws 28 to 49, the newest at the bottom. With fewer lines than fit it starts at 0.
  for (int line = 0, i = std::max(0, count - fit); i < count; ++i, ++line) {
    const float y = self->textY + float(self->zeichenhoehe) * float(line) * self->zeilenabstand;
    GLhudTextOut().puts(kStatusFont, int(self->textX), int(y), *self->zeilen[i].s());
  }
}

void s1_status_start(o_status* self) {
  if (self->speichern) {
    // Cleared first, so one request writes one file. Saving comes before trimming, so lines over
    // the limit still reach the file.
    self->speichern = 0;
    SL_call(self, slot_status_saveStatusLogToFile);
  }
  // Lines added since the last step may exceed the limit; index 0 is the oldest, so three too many
  // means removing it three times.
  if (const int over = self->zeilen.size() - kStatusMaxLines; over > 0)
    for (int i = 0; i < over; ++i) self->zeilen.remove(0);
  if (fB_sigquery(kStatusHideSignal) != 0) self->versteckt = !self->versteckt;
  // A hidden log still saves and trims, but ignores the marker key and draws nothing.
  if (self->versteckt) return;
  const o_world* w = theWorld();
  if (fB_sigquery(kStatusMarkerSignal) != 0 && w && w->levelObject.get()) {
    ++self->markierungen;
    // Only a levelTest has the time read here; other levels are marked with 0.00.
    const float time = GLslcppObjectIsA(w->levelObject, "levelTest")
                           ? static_cast<const o_levelTest*>(w->levelObject.get())->levelTime
                           : 0.0f;
    char marker[64];
    std::snprintf(marker, sizeof marker, "------[%d] [%.2f]", int(self->markierungen), double(time));
    // Goes straight to addLine, because a marker such as "------[3] [12.50]" would fail the "dk"
    // filter.
    addLine(self, marker);
  }
  draw(self);
}

o_status* statusOf(const o_world* w) {
  TXslObject* s = w ? w->statusObject.get() : nullptr;
  return s && GLslcppObjectIsA(s, "status") ? static_cast<o_status*>(s) : nullptr;
}

// The world's status log, made when it has none.
o_status* worldStatus() {
  o_world* w = theWorld();
  if (!w) return nullptr;
  if (o_status* s = statusOf(w)) return s;
  w->statusObject = SL_newByName("status");
  // Looked up again instead of returning the new object directly, so a failed creation or a wrong
  // class gives null.
  return statusOf(w);
}

}  // namespace

// Opens the init and the step, which are local to this file, to callers outside it.
o_status* GLstatusInit(o_status* self) { return fA_status__666init(self); }
void GLstatusStep(o_status* self) { s1_status_start(self); }

int fA_isXStatusAllowed() {
  const o_world* w = theWorld();
  return w && w->xstatusOn ? 1 : 0;
}

// The permission is asked before worldStatus, so no log object is made while the log is off.
void fB_xstatus(TXslString& text) {
  if (!fA_isXStatusAllowed()) return;
  if (o_status* s = worldStatus()) SL_call(s, slot_status_type, text);
}

void fB_xstatusappend(TXslString& text) {
  if (!fA_isXStatusAllowed()) return;
  if (o_status* s = worldStatus()) SL_call(s, slot_status_append, text);
}

// Moves the first log found and stops; without one nothing happens.
void fA_statusobjekt_verschieben() {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) {
    if (!GLslcppObjectIsA(o, "status")) continue;
    auto* s = static_cast<o_status*>(o);
    s->textX = kStatusMovedX, s->textY = kStatusMovedY;
    return;
  }
}

// Returns copies, oldest first, which stay valid when the log changes; a null log gives an empty
// list.
std::vector<std::string> GLstatusLines(const o_status* status) {
  std::vector<std::string> lines;
  if (!status) return lines;
  for (int i = 0; i < status->zeilen.size(); ++i) lines.push_back(status->zeilen[i].str());
  return lines;
}

// The early return also skips the global functions below, so they are added once, together with
// the class.
void SLregisterStatus() {
  if (GLslcppClassFind(GLcrc32("status"))) return;
  SLclass<o_status, o_base_nocam>("status", kTextScreenPriority)
      .init<&fA_status__666init>()
      .method<&fB_status_saveStatusLogToFile>(slot_status_saveStatusLogToFile)
      .method<&fC_status_isTextAllowed>(slot_status_isTextAllowed)
      .method<&fC_status_type>(slot_status_type)
      .method<&fC_status_append>(slot_status_append)
      .state<nullptr, &s1_status_start>("start")
      .fields(&o_status::zeilen, &o_status::filterText)
      .add();
  SL_addfunction<&fA_isXStatusAllowed>();
  SL_addfunction<&fB_xstatus>();
  SL_addfunction<&fB_xstatusappend>();
  SL_addfunction<&fA_statusobjekt_verschieben>();
}
