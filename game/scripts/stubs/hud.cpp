// Stand-ins for the HUD issue (subsystem 10), which replaces this file: the player's screen overlay
// `screen_quelm` and quick menu `quickmenu` draw nothing; they keep and log ("stub: ...") what the game asks of
// them, so the player's damage flash, zoom filter, in-game menu switch and text lines can be checked now.
#include <algorithm>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/scripts/stubs/stubs.h"

namespace {

// Longest text kept for one line; addLine cuts off the rest.
constexpr int kQuickmenuLineChars = 32;

// Creates the weapon view along with the overlay and hands it the same player. The new object is
// not kept here, so the overlay has no reference through which to remove it later.
o_screen_quelm* fB_screen_quelm__666init(o_screen_quelm* self, TXslObject* player) {
  self->spieler = player;
  SL_newByName("screen_weapon", player);  // the held weapon in front of the view
  return self;
}
void fC_screen_quelm_set_imIngameMenu(o_screen_quelm* self, int on) {
  D_safelog("stub: screen_quelm in menu %d\n", on);
  self->imIngameMenu = on;
}
// A new flash replaces the old amount instead of adding to it, while the counter goes on: amounts
// 10 and then 5 leave flash at 5 and flashes raised by 2.
void fC_screen_quelm_do_damage_flash(o_screen_quelm* self, float amount) {
  D_safelog("stub: screen_quelm flash %g\n", double(amount));
  self->flash = amount;
  ++self->flashes;
}
void fC_screen_quelm_gruenfilterEinAus(o_screen_quelm* self, int on) {
  D_safelog("stub: screen_quelm green filter %d\n", on);
  self->gruenfilter = on;
}
void fB_screen_quelm_positionen_anpassen(o_screen_quelm*) {}
void s1_screen_quelm_start(o_screen_quelm* self) {
  // The overlay does not outlive its player: once the reference yields nothing, it removes itself.
  // One created with a null player goes the same way.
  if (!self->spieler.get()) SL_die(self);
}

o_quickmenu* fA_quickmenu__666init(o_quickmenu* self) { return self; }
void fB_quickmenu_hide(o_quickmenu* self) {
  D_safelog("stub: quickmenu hide\n");
  self->hidden = 1;
}
void fB_quickmenu_show(o_quickmenu* self) {
  D_safelog("stub: quickmenu show\n");
  self->hidden = 0;
}
void fC_quickmenu_showGotGoodie(o_quickmenu* self, int model) {
  D_safelog("stub: quickmenu got goodie %08x\n", unsigned(model));
  self->gotGoodieModel = model;
}

// More lines than the menu keeps drop the oldest.
void addLine(o_quickmenu* self, const std::string& line) {
  // When the list is full, each line moves down one index, which overwrites text[0]. Copying
  // upwards from index 1 matters, since every entry is read before it is overwritten.
  if (self->zeilen >= kQuickmenuLines) {
    for (int i = 1; i < kQuickmenuLines; ++i) self->text[i - 1] = self->text[i];
    // Points the count at the freed last entry, so the write below lands inside the array and the
    // increment brings the count back to kQuickmenuLines.
    self->zeilen = kQuickmenuLines - 1;
  }
  // A line of 40 characters keeps its first 32; a shorter or empty one is stored whole.
  self->text[self->zeilen] = std::string_view(line).substr(0, kQuickmenuLineChars);
  ++self->zeilen;
}

// Logs the full text, since the cut happens only in addLine, and then remembers who sent it. The
// sender belongs to the latest call of this method, not to each stored line.
void fD_quickmenu_textMeldungHinzufuegen(o_quickmenu* self, TXslString& text, TXslObject* sender) {
  const std::string line = SL_strview(&text);
  D_safelog("stub: quickmenu text \"%s\"\n", line.c_str());
  addLine(self, line);
  self->absender = sender;
}
// Shares the line list with the text messages but leaves absender alone, so after an info line it
// still names the sender of the last text message.
void fC_quickmenu_infoMeldungDarstellen(o_quickmenu* self, TXslString& text) {
  const std::string line = SL_strview(&text);
  D_safelog("stub: quickmenu info \"%s\"\n", line.c_str());
  addLine(self, line);
}

void fB_quickmenu_klickSoundAbspielen(o_quickmenu* self) {
  D_safelog("stub: quickmenu click\n");
  ++self->klicks;
}

}  // namespace

// Returns copies, oldest line first, so the result stays valid when the menu changes or dies. A
// null menu gives an empty list.
std::vector<std::string> GLquickmenuLines(const o_quickmenu* menu) {
  std::vector<std::string> lines;
  if (!menu) return lines;
  // The upper bound keeps the reads inside the text array even if zeilen holds more than addLine
  // would ever leave in it.
  for (int i = 0; i < std::min(int(menu->zeilen), kQuickmenuLines); ++i) lines.push_back(menu->text[i].str());
  return lines;
}

void SLregisterHudStubs() {
  // This one name decides for both classes: if screen_quelm is already known, quickmenu is not
  // registered here either. A second call therefore adds nothing.
  if (GLslcppClassFind(GLcrc32("screen_quelm"))) return;
  SLclass<o_screen_quelm>("screen_quelm", 3)
      .init<&fB_screen_quelm__666init>()
      .method<&fC_screen_quelm_set_imIngameMenu>(slot_screen_quelm_set_imIngameMenu)
      .method<&fC_screen_quelm_do_damage_flash>(slot_screen_quelm_do_damage_flash)
      .method<&fC_screen_quelm_gruenfilterEinAus>(slot_screen_quelm_gruenfilterEinAus)
      .method<&fB_screen_quelm_positionen_anpassen>(slot_screen_quelm_positionen_anpassen)
      .state<nullptr, &s1_screen_quelm_start>("start")
      .fields(&o_screen_quelm::spieler)
      .add();
  SLclass<o_quickmenu>("quickmenu", 3)
      .init<&fA_quickmenu__666init>()
      .method<&fB_quickmenu_hide>(slot_quickmenu_hide)
      .method<&fB_quickmenu_show>(slot_quickmenu_show)
      .method<&fC_quickmenu_showGotGoodie>(slot_quickmenu_showGotGoodie)
      .method<&fD_quickmenu_textMeldungHinzufuegen>(slot_quickmenu_textMeldungHinzufuegen)
      .method<&fC_quickmenu_infoMeldungDarstellen>(slot_quickmenu_infoMeldungDarstellen)
      .method<&fB_quickmenu_klickSoundAbspielen>(slot_quickmenu_klickSoundAbspielen)
      .fields(&o_quickmenu::text, &o_quickmenu::absender, &o_quickmenu::spieler)
      .add();
}
