// The options branch of the 3D menu. Value pages rewrite their lines every step from the options object, and
// change the mixer, the engine options and the render driver at once; the options object writes the file.
#include "game/scripts/menu/sl_options_pages.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "core/xoptions.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "natives/xsl_natives.h"
#include "platform/text_1252.h"
#include "render/xrender.h"
#include "sound/xmixer.h"

namespace sl_options_pages {
namespace {

// One menu line in both languages. The texts are UTF-8 literals; whoever copies one into a page
// must convert it to code page 1252 first, as languageText does.
struct TXoptLine {
  const char* german;
  const char* english;
};

// Every value page reaches its settings through this check: a missing object, or one that is not
// an "options", ends in SL_exit instead of being cast. The result is a reference into the shared
// object, so a page that writes through it changes the settings directly and keeps no copy.
o_options& opts(o_menu_parent3d* self) {
  TXslObject* o = self->options;
  if (!o || !GLslcppObjectIsA(o, "options")) SL_exit();
  return *static_cast<o_options*>(o);
}

// A line-list page from texts, title first at 4.0, line n at 3 - n.
template <size_t N>
void fillLines(o_menu_parent3d* self, const TXoptLine (&lines)[N], int firstLine, int lastLine) {
  self->firstLine = firstLine;
  self->lastLine = lastLine;
  r_cmText3d r{};
  for (size_t n = 0; n < N; ++n)
    GLmenuSetLine(r, int(n), lines[n].german, lines[n].english, n == 0 ? 2 : 0, n == 0 ? 4.0f : 3.0f - float(n));
  SL_call(self, slot_menu_parent3d_createMenuText3d, r);
}

// A text in the page's language, converted and upper-cased.
template <class S>
void languageText(S& out, const char* german, const char* english) {
  // Conversion comes first: "Ü" is two bytes in UTF-8 and one in code page 1252, and the
  // upper-casing runs over the converted string. Language 1 picks the German text, any other value
  // the English one.
  out = platform::utf8ToWindows1252(GLmenuLanguage() == 1 ? german : english);
  fB_strupper(out.s());
}

// Replaces the text of one existing line. A number outside the page or a line without a text
// object is ignored, so the per-step updates need not know how many lines a page has.
void setLineText(o_menu_parent3d* self, int line, const std::string& text) {
  if (line < 0 || line >= kMenuLines) return;
  if (o_menuText3d* l = self->menuTexts[line]) l->text = text;
}

TXslObject* worldObject() { return fA_getworldobject(); }

// ---------------------------------------------------------------- options and customize pages

constexpr TXoptLine kOptionsLines[] = {
    {"- OPTIONEN -", "- OPTIONS -"},    {"GRAFIK", "GRAPHICS"},    {"GAMMA KORREKTUR", "GAMMA CONTROLS"},
    {"MUSIK & SOUND", "MUSIC & SOUND"}, {"STEUERUNG", "CONTROLS"}, {"ZURÜCK", "BACK"}};
constexpr TXoptLine kCustomizeLines[] = {{"- TASTENKONFIGURATION  -", "- CUSTOMIZE KEYS -"},
                                         {"BEWEGUNG", "MOVEMENT"},
                                         {"BEDIENUNG", "INTERACTION"},
                                         {"WAFFEN", "WEAPONS"},
                                         {"DROHNE", "DROHNE"},
                                         {"ZURÜCK", "BACK"}};

o_optionsMenu3d* fB_optionsMenu3d__666init(o_optionsMenu3d* self, int firstActive) {
  GLmenuParentInit(self, firstActive);
  fillLines(self, kOptionsLines, 1, 5);
  return self;
}
o_optionsCSMenu3d* fA_optionsCSMenu3d__666init(o_optionsCSMenu3d* self) {
  GLmenuParentInit(self, 1);
  fillLines(self, kCustomizeLines, 1, 5);
  return self;
}

// ---------------------------------------------------------------- graphics

constexpr TXoptLine kGraphicsLines[] = {{"- GRAFIK -", "- GRAPHICS -"},
                                        {"TEXTUR GRÖßE  ", "TEXTURE SIZE  "},
                                        {"FARBTIEFE      ", "COLOR DEPTH    "},
                                        {"ZURÜCK", "BACK"}};
// Indexed by gfx_texture_size. The entries are padded to six characters so that the line keeps its
// length while the value cycles.
constexpr const char* kBitTexts[] = {"32 BIT", "16 BIT", " 8 BIT"};

o_optionsVMenu3d* fB_optionsVMenu3d__666init(o_optionsVMenu3d* self, int firstActive) {
  GLmenuParentInit(self, firstActive);
  self->world = worldObject();
  for (int i = 0; i < 3; ++i)
    languageText(self->labels[i], kGraphicsLines[i + 1].german, kGraphicsLines[i + 1].english);
  constexpr TXoptLine kLevels[] = {{"NIEDRIG", "  LOW"}, {"MITTEL", "MIDDLE"}, {"  HOCH", " HIGH"}};
  for (int i = 0; i < 3; ++i) languageText(self->levels[i], kLevels[i].german, kLevels[i].english);
  fillLines(self, kGraphicsLines, 1, 3);
  return self;
}

void fB_optionsVMenu3d_do_it_always(o_optionsVMenu3d* self) {
  const o_options& o = opts(self);
  // The bit texts stand on the texture-size line, the level words on the depth line.
  const int size = o.gfx_texture_size, depth = o.gfx_color_depth;
  // An index outside 0 to 2 shows the label alone, so an odd value from the options object never
  // reads past the tables.
  setLineText(self, 1, self->labels[0].str() + (size >= 0 && size <= 2 ? kBitTexts[size] : ""));
  setLineText(self, 2, self->labels[1].str() + (depth >= 0 && depth <= 2 ? self->levels[depth].str() : ""));
}

// Cycles a three-way choice 0, 1, 2, 0 and hands the new value to the engine option of that name.
// A value outside the range, such as -1 or 7, restarts at 0. The line's text follows with the next
// do_it_always.
void stepChoice(int32_t& value, const char* option) {
  value = value + 1 > 2 || value < 0 ? 0 : value + 1;
  GLoptionsSet(option, value);
}
void fB_optionsVMenu3d_change_aufloesung(o_optionsVMenu3d* self) {
  stepChoice(opts(self).gfx_texture_size, "render_tex_size");
}
void fB_optionsVMenu3d_change_farbtiefe(o_optionsVMenu3d* self) {
  stepChoice(opts(self).gfx_color_depth, "render_tex_bits");
}

// ---------------------------------------------------------------- music and sound

constexpr TXoptLine kSoundLines[] = {{"MUSIK & SOUND", "MUSIC & SOUND"},
                                     {"CD VOL..................", "CD VOL.................."},
                                     {"FX VOL..................", "FX VOL.................."},
                                     {"VOL GESAMT........", "VOLUME............"},
                                     {"CD ABSPIELEN....", "PLAY CD........."},
                                     {"RESET", "RESET"},
                                     {"ZURÜCK", "BACK"}};
// Without a sound device the page says so; its one line leads back.
constexpr TXoptLine kNoSoundLines[] = {{"MUSIK & SOUND", "MUSIC & SOUND"},
                                       {"KEIN SOUND:", "NO SOUND:"},
                                       {"KEIN AUDIOGERÄT", "NO AUDIO DEVICE"},
                                       {" ", " "},
                                       {" ", " "},
                                       {"ZURÜCK", "BACK"}};
constexpr int kSoundBack = 6;
// Line 1..3: the level and the mixer control it drives.
constexpr int kSoundControl[] = {2, 1, 0};

bool soundMissing(o_optionsSMenu3d* self) { return opts(self).noSound != 0; }

o_optionsSMenu3d* fA_optionsSMenu3d__666init(o_optionsSMenu3d* self) {
  GLmenuParentInit(self, 1);
  self->world = worldObject();
  for (int i = 0; i < 4; ++i) languageText(self->labels[i], kSoundLines[i + 1].german, kSoundLines[i + 1].english);
  languageText(self->onText, ".AN", ".ON");
  languageText(self->offText, "AUS", "OFF");
  if (!soundMissing(self)) {
    fillLines(self, kSoundLines, 1, kSoundBack);
    return self;
  }
  const int back = int(std::size(kNoSoundLines)) - 1;
  fillLines(self, kNoSoundLines, back, back);
  for (int line = 1; line < back; ++line)
    if (o_menuText3d* l = self->menuTexts[line]) l->kind = 3;
  self->activePoint = back;
  SL_call(self, slot_menu_parent3d_posCursorAfterKey);
  SL_call(self, slot_menu_parent3d_setActivePoint);
  return self;
}

void fB_optionsSMenu3d_do_it_always(o_optionsSMenu3d* self) {
  // Without a sound device the lines hold the message; writing volumes into them would erase it.
  if (soundMissing(self)) return;
  const o_options& o = opts(self);
  for (int i = 0; i < 3; ++i) setLineText(self, i + 1, self->labels[i].str() + std::to_string(o.volumeStep[i]));
  setLineText(self, 4, self->labels[3].str() + (o.cdMusicOn == 1 ? self->onText.str() : self->offText.str()));
}

void soundStep(o_optionsSMenu3d* self, int by) {
  if (soundMissing(self)) return;
  o_options& o = opts(self);
  const int line = self->activePoint;
  if (line >= 1 && line <= 3) {
    int32_t& level = o.volumeStep[line - 1];
    const int max = o.volumeStepMax[line - 1];
    level += by;
    // The volume wraps at both ends: with a maximum of 20, one step up from 20 gives 0 and one
    // step down from 0 gives 20. The stored level is corrected before the mixer gets it.
    if (level < 0) level = max;
    if (level > max) level = 0;
    GLoptionsMixerLevel(kSoundControl[line - 1], level);
  }
  if (line == 4) {
    // The slot takes no argument, so the new state has to be in the options object before the
    // call.
    o.cdMusicOn = o.cdMusicOn ? 0 : 1;
    SL_call(&o, slot_options_set_cd_play);
  }
}
void fB_optionsSMenu3d_left(o_optionsSMenu3d* self) { soundStep(self, -1); }
void fB_optionsSMenu3d_right(o_optionsSMenu3d* self) { soundStep(self, 1); }

void fB_optionsSMenu3d_choosed(o_optionsSMenu3d* self) {
  // Choosing a line drops any pending increase or decrease request, whether or not there is sound.
  self->wantIncrease = self->wantDecrease = 0;
  if (soundMissing(self)) {
    if (self->activePoint == self->lastLine) self->result = kSoundBack;
    return;
  }
  if (self->activePoint == kSoundBack) self->result = kSoundBack;
  if (self->activePoint != 5) return;
  o_options& o = opts(self);
  constexpr int kReset[] = {13, 15, 18};
  for (int i = 0; i < 3; ++i) {
    o.volumeStep[i] = kReset[i];
    GLoptionsMixerLevel(kSoundControl[i], kReset[i]);
  }
}

// ---------------------------------------------------------------- gamma

o_optionsGCMenu3d* fB_optionsGCMenu3d__666init(o_optionsGCMenu3d* self, int firstActive) {
  GLmenuParentInit(self, firstActive);
  self->world = worldObject();
  // A driver without this function counts as having neither control. Bit 0 offers brightness, bit
  // 1 gamma; the filter line is there in either case.
  const unsigned driver = GLrenderFunc.hasGammaControl ? GLrenderFunc.hasGammaControl() : 0;
  self->abilities = int32_t((driver & 3u) | 0x80u);
  struct Line {
    const char* german;
    const char* english;
    int item;
  };
  // At most five entries get used: both controls give brightness, gamma, filter, reset and back;
  // neither gives filter, two lines of notice, reset and back; one control gives four.
  Line lines[7]{};
  int n = 0;
  if (self->abilities & 1) lines[n++] = {"HELLIGKEIT", "BRIGHTNESS", kGammaBrightness};
  if (self->abilities & 2) lines[n++] = {"GAMMA", "GAMMA", kGammaGamma};
  lines[n++] = {"FILTER....", "FILTER....", kGammaFilter};
  if ((self->abilities & 3) == 0) {
    lines[n++] = {"WEITERES WIRD VON DER", "OTHER'S NOT", 0};
    lines[n++] = {"KARTE NICHT UNTERSTÜTZT", "SUPPORTED", 0};
  }
  // RESET and BACK must stay the last two entries in this order, since check_function finds them
  // by counting from lastLine.
  lines[n++] = {"RESET", "DEFAULTS", 0};
  lines[n++] = {"ZURÜCK", "BACK", 0};
  self->firstLine = 1;
  self->lastLine = n;
  r_cmText3d r{};
  GLmenuSetLine(r, 0, "- GAMMA KORREKTUR -", "- GAMMA CONTROLS -", 2, 4.0f);
  // Entry i becomes line i + 1, below the title. Its item and label are stored under i, so every
  // later lookup subtracts one from the line number.
  for (int i = 0; i < n; ++i) {
    GLmenuSetLine(r, i + 1, lines[i].german, lines[i].english, 0, 2.0f - float(i));
    if (i < 5) {
      self->items[i] = lines[i].item;
      languageText(self->labels[i], lines[i].german, lines[i].english);
    }
  }
  self->settingsPresent = 1;
  SL_call(self, slot_menu_parent3d_createMenuText3d, r);
  return self;
}

void fB_optionsGCMenu3d_do_it_always(o_optionsGCMenu3d* self) {
  const o_options& o = opts(self);
  for (int i = 0; i < 5; ++i) {
    // The settings are shown on smaller scales than they are stored: brightness 0 to 5000 as 0 to
    // 50, gamma 0 to 250 as 0 to 50, filter 0 to 9 as 0 to 90. The divisions drop the remainder,
    // so a brightness of 750 reads 7.
    const std::string label = self->labels[i].str() + "......";
    if (self->items[i] == kGammaBrightness) setLineText(self, i + 1, label + std::to_string(o.nBrightness / 100));
    if (self->items[i] == kGammaGamma) setLineText(self, i + 1, label + "......" + std::to_string(o.nGamma / 5));
    if (self->items[i] == kGammaFilter) setLineText(self, i + 1, label + std::to_string(o.nFilter * 10));
  }
}

// Going past an end lands exactly on the other end and carries no remainder: brightness 4950 plus
// 100 becomes 0, not 50, and gamma 1 minus 5 becomes 250.
void wrapStep(int32_t& value, int by, int max) {
  value += by;
  if (value < 0) value = max;
  if (value > max) value = 0;
}
// Changes the setting on a line by step units and tells the driver at once. The line is checked
// before it indexes items[]; notice lines, RESET and BACK carry item 0 and have no setting to
// change.
void fD_optionsGCMenu3d_inc_dec(o_optionsGCMenu3d* self, int line, int step) {
  if (line < 1 || line > 5) return;
  o_options& o = opts(self);
  switch (self->items[line - 1]) {
    case kGammaBrightness:
      wrapStep(o.nBrightness, step * 100, 5000);
      // The driver takes brightness and gamma together, so a change to either sends both. If the
      // driver lacks the function, the option still changes and is shown.
      if (GLrenderFunc.setGamma) GLrenderFunc.setGamma(o.nBrightness, o.nGamma);
      return;
    case kGammaGamma:
      wrapStep(o.nGamma, step * 5, 250);
      if (GLrenderFunc.setGamma) GLrenderFunc.setGamma(o.nBrightness, o.nGamma);
      return;
    case kGammaFilter:
      wrapStep(o.nFilter, step, 9);
      if (GLrenderFunc.globalFilter) GLrenderFunc.globalFilter(o.nFilter);
      return;
    default:
      return;
  }
}
void fB_optionsGCMenu3d_left(o_optionsGCMenu3d* self) {
  SL_call(self, slot_optionsGCMenu3d_inc_dec, int(self->activePoint), -1);
}
void fB_optionsGCMenu3d_right(o_optionsGCMenu3d* self) {
  SL_call(self, slot_optionsGCMenu3d_inc_dec, int(self->activePoint), 1);
}
// The driver hears of the defaults with the next change.
void fB_optionsGCMenu3d_reset_defaults(o_optionsGCMenu3d* self) {
  o_options& o = opts(self);
  // On the page these read as 7, 0 and 90. Gamma 1 is off the grid of five, so stepping up from it
  // gives 6, 11 and so on.
  o.nBrightness = 750;
  o.nGamma = 1;
  o.nFilter = 9;
}
// Judges the chosen line by its distance from the end, which holds for four and five lines alike.
// With five, result 5 returns 2 for leaving and result 4 restores the defaults; everything except
// BACK returns 0.
int fB_optionsGCMenu3d_check_function(o_optionsGCMenu3d* self) {
  if (self->result == self->lastLine) return 2;
  if (self->result == self->lastLine - 1) SL_call(self, slot_optionsGCMenu3d_reset_defaults);
  return 0;
}

}  // namespace
}  // namespace sl_options_pages

// Looks up the options object itself, so it needs no page. Without that object or a sound device
// it does nothing, while the caller's stored level stays changed.
void GLoptionsMixerLevel(int control, int level) {
  const o_options* o = GLoptionsObject();
  if (!o || o->noSound) return;
  // One menu step is five mixer units, so level 13 sends 65. Negative levels are raised to 0
  // first, as the conversion to unsigned would turn them into huge volumes.
  GLmixerSet(control, unsigned(std::max(0, level) * 5));
}

// Each page derives from menu_parent3d and binds its functions to slots. The sound and gamma pages
// bind left and right to the same two slots, so a caller can send the keys without knowing which
// page is open.
void SLregisterOptionsPages() {
  using namespace sl_options_pages;
  SLclass<o_optionsMenu3d, o_menu_parent3d>("optionsMenu3d", 1)
      .init<&fB_optionsMenu3d__666init>()
      .slots(kMenuParentSlots)
      .add();
  SLclass<o_optionsCSMenu3d, o_menu_parent3d>("optionsCSMenu3d", 1)
      .init<&fA_optionsCSMenu3d__666init>()
      .slots(kMenuParentSlots)
      .add();
  SLclass<o_optionsVMenu3d, o_menu_parent3d>("optionsVMenu3d", 1)
      .init<&fB_optionsVMenu3d__666init>()
      .method<&fB_optionsVMenu3d_do_it_always>(slot_menu_parent3d_do_it_always)
      .method<&fB_optionsVMenu3d_change_aufloesung>(slot_optionsVMenu3d_change_aufloesung)
      .method<&fB_optionsVMenu3d_change_farbtiefe>(slot_optionsVMenu3d_change_farbtiefe)
      .fields(&o_optionsVMenu3d::world, &o_optionsVMenu3d::labels, &o_optionsVMenu3d::levels)
      .slots(16)
      .add();
  SLclass<o_optionsSMenu3d, o_menu_parent3d>("optionsSMenu3d", 1)
      .init<&fA_optionsSMenu3d__666init>()
      .method<&fB_optionsSMenu3d_do_it_always>(slot_menu_parent3d_do_it_always)
      .method<&fB_optionsSMenu3d_choosed>(slot_menu_parent3d_choosed)
      .method<&fB_optionsSMenu3d_left>(slot_optionsPage_left)
      .method<&fB_optionsSMenu3d_right>(slot_optionsPage_right)
      .fields(&o_optionsSMenu3d::world, &o_optionsSMenu3d::labels, &o_optionsSMenu3d::onText,
              &o_optionsSMenu3d::offText)
      .slots(16)
      .add();
  SLclass<o_optionsGCMenu3d, o_menu_parent3d>("optionsGCMenu3d", 1)
      .init<&fB_optionsGCMenu3d__666init>()
      .method<&fB_optionsGCMenu3d_do_it_always>(slot_menu_parent3d_do_it_always)
      .method<&fB_optionsGCMenu3d_left>(slot_optionsPage_left)
      .method<&fB_optionsGCMenu3d_right>(slot_optionsPage_right)
      .method<&fB_optionsGCMenu3d_check_function>(slot_optionsPage_check_function)
      .method<&fD_optionsGCMenu3d_inc_dec>(slot_optionsGCMenu3d_inc_dec)
      .method<&fB_optionsGCMenu3d_reset_defaults>(slot_optionsGCMenu3d_reset_defaults)
      .fields(&o_optionsGCMenu3d::world, &o_optionsGCMenu3d::labels)
      .slots(19)
      .add();
}
