// `func_dialog`: lines read from "text1".."text8", played one after another as speech with portraits and
// subtitles, the first target list fired at the chosen line, the mixer held at half while it talks.
#include "game/scripts/world/sl_event_dialog.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_event_support.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_sound_entities.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "natives/xsl_nat_entity.h"

namespace {

// Speaks a dialog as a small state machine. Loading fills three parallel arrays (subtitle, sample,
// speaker) that share one index. A start trigger sets zeile to 0 and enters "aktiv", which starts
// one line, advances zeile and goes to "warte"; "warte" returns to "aktiv", which polls until the
// last sample has ended. Past the last line "stop" clears the screen and gives the mixer back.
// laeuft records that the mixer is held, so both the normal end and an early removal go through
// release.
constexpr uint32_t kDialogRunsBit = 0x40;

o_levelTest* runningLevelTest() {
  TXslObject* l = GLrunningLevel();
  return l && GLslcppObjectIsA(l, "levelTest") ? static_cast<o_levelTest*>(l) : nullptr;
}
o_world* worldObject() {
  TXslObject* w = fA_getworldobject();
  return w && GLslcppObjectIsA(w, "world") ? static_cast<o_world*>(w) : nullptr;
}
void setOverlay(float value) {
  if (o_levelTest* l = runningLevelTest())
    for (float& v : l->dialogOverlay) v = value;
}

// Falls back when the property is absent or does not begin with a number; trailing text is
// ignored, so "2s" gives 2.
float floatProperty(int entity, uint32_t key, float fallback) {
  const char* text = GLslEntityProperty(entity, key);
  if (!text) return fallback;
  char* end = nullptr;
  const float v = std::strtof(text, &end);
  return end != text ? v : fallback;
}

// "NN L text": number, speaker letter, subtitle; shorter lines are not dialog lines.
void fC_func_dialog_convertString(o_func_dialog* self, TXslString& line) {
  const std::string text(line.text(), line.length);
  if (text.size() < 5) return;
  int number = 0;
  // Reads the first two characters only and does not skip blanks. The columns are fixed, so a
  // single digit needs its leading zero: "07 K Hallo" gives 7, letter K and "Hallo". Without
  // digits number stays 0.
  std::from_chars(text.data(), text.data() + 2, number);
  self->zeilen.push() = std::string_view(text).substr(5);  // never a null view, also for a line of five
  // With a base of 0x100, line number 07 becomes sample 0x107. The three pushes belong together,
  // as one index serves all three arrays.
  self->zeilenSample.push() = number + self->sampleBasis;
  self->sprecher.push() = static_cast<unsigned char>(text[3]);
}

void fC_func_dialog_convertHex(o_func_dialog* self, TXslString& text) {
  const std::string_view s(text.text(), text.length);
  if (!GLdialogParseHex(s, self->sampleBasis))
    D_safelog("func_dialog: Sample-Basis \"%.*s\" ist keine Hexzahl, 0 genommen\n", int(s.size()), s.data());
}

o_func_dialog* fC_func_dialog__666init(o_func_dialog* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  const int e = self->index;
  SLstr<32> base;
  // The base must be parsed before the lines, because each line adds it to its number while being
  // converted.
  if (fD_lev1entitystring(e, kDialogBaseKey, *base.s())) fC_func_dialog_convertHex(self, *base.s());
  // Missing or too short texts leave no gap: without "text2", "text3" becomes index 1. zeile and
  // triggerZeile count the lines kept, not the property numbers.
  for (int i = 1; i <= 8; ++i) {
    SLstr<254> line;
    if (fD_lev1entitystring(e, GLcrc32("text" + std::to_string(i)), *line.s()))
      fC_func_dialog_convertString(self, *line.s());
  }
  self->dialogWert = floatProperty(e, kDialogValueKey, 0);
  self->pause = floatProperty(e, kDialogPauseKey, 1.5f);
  int trigger = 0;
  fD_lev1entityfixed(e, kDialogTriggerLineKey, trigger);
  // The property counts from 1, zeile from 0: 3 becomes 2, while 0 and 1 both mean the first line.
  // A negative value matches no line, so nothing fires.
  self->triggerZeile = trigger > 0 ? trigger - 1 : trigger;
  self->dialogFlags = self->spawnflags;
  return self;
}

// Clears each reference after removing its row, so a later call does not remove the same row
// again.
void removeSubtitles(o_func_dialog* self) {
  for (int i = 0; i < 4; ++i) {
    if (TXslObject* row = self->untertitel[i]) SL_die(row);
    self->untertitel[i] = nullptr;
  }
}

void showSubtitles(o_func_dialog* self, std::string_view text) {
  removeSubtitles(self);
  const std::vector<std::string> rows = GLdialogSubtitleRows(text);
  for (size_t i = 0; i < rows.size() && i < 4; ++i) {
    SLstr<254> row;
    row = rows[i];
    self->untertitel[int(i)] =
        SL_newByName<TXslString&, float, float, int>("screen_goal", *row.s(), kSubtitleX, kSubtitleRowY[i], 0);
  }
}

// Leaves laeuft as it is; the caller has to clear it afterwards if the object lives on.
void release(o_func_dialog* self) {
  if (!self->laeuft) return;
  GLmixerRelease(self);
}

// Only the two starting modes begin the dialog, from its first line; the rest goes to the base
// class. Screen state and mixer hold are set up here even if "aktiv" then refuses to replay, so
// that path must also run through "stop" to undo them.
void fD_func_dialog_doTrigger(o_func_dialog* self, TXslObject* activator, int mode) {
  if (mode != kTrigDef && mode != kTrigOpen) return fD_global_entity_doTrigger(self, activator, mode);
  self->zeile = 0;
  SL_stateset(self, GLcrc32("aktiv"));
  setOverlay(255.0f);
  if (o_world* w = worldObject()) w->runningDialog = self;
  if (o_levelTest* l = runningLevelTest()) l->dialogActive = 1;
  self->laeuft = 1;
  GLmixerHold(self, false);
}

// Fires the first target list once at the chosen line.
void fireAtTriggerLine(o_func_dialog* self) {
  if (self->triggerZeile != self->zeile) return;
  // Marked as fired before the targets run: they may remove this dialog, so self must not be
  // touched after the call.
  self->triggerZeile = -1;
  fC_execTrigger(self->ausloeser, self->targets);
}

void s1_func_dialog_aktiv(o_func_dialog* self) {
  // A dialog that has finished once runs again only with flag 0x40; otherwise it goes straight to
  // the clean-up in "stop".
  if (self->gespielt && !(self->dialogFlags & kDialogRunsBit)) return SL_stateset(self, GLcrc32("stop"));
  const uint32_t handle = SL_handle(self);
  // zeile already points at the next line here, so zeile - 1 is the one being spoken; the test for
  // 0 keeps the index valid before the first line. The target list for the next line may therefore
  // fire while the previous sample is still playing.
  if (self->zeile != 0 && self->zeile <= self->zeilenSample.size() &&
      GLlevelFxSound().isPlaying(uint32_t(self->zeilenSample[self->zeile - 1]), 99)) {
    fireAtTriggerLine(self);
    return;
  }
  if (self->zeile >= self->zeilen.size()) return SL_stateset(self, GLcrc32("stop"));
  fireAtTriggerLine(self);
  // A fired target may have removed the dialog; the handle taken at the top reveals that before
  // self is used again.
  if (!SL_resolve(handle)) SL_exit();
  const int line = self->zeile;
  if (const int letter = self->sprecher[line]; letter != 0) {
    const o_levelTest* level = runningLevelTest();
    if (TXslObject* p = GLeventLevelPlayer())
      GLeventHooks().showPortrait(p, GLdialogPortrait(letter), (level ? level->levelTime : 0.0f) + 15.0f);
  }
  // Sample 0 means a silent line: its subtitle still appears and the pause alone times it.
  if (const int sample = self->zeilenSample[line]; sample != 0)
    if (o_levelTest* level = runningLevelTest()) SL_call(level, slot_levelTest_spiele_sprach_sample, sample, 1, 0.0f);
  showSubtitles(self, self->zeilen[line].str());
  self->zeile = line + 1;
  SL_stateset(self, GLcrc32("warte"));
}

void s_func_dialog_warte(o_func_dialog* self) { self->stateTime = 0; }
void s1_func_dialog_warte(o_func_dialog* self) {
  // The pause runs from the start of the line, not its end. With a pause of 1.5 and a sample of 4
  // seconds, "aktiv" is back after 1.5 and holds the next line until the sample ends. A negative
  // pause skips the wait.
  if (self->pause < 0 || self->stateTime > self->pause) SL_stateset(self, GLcrc32("aktiv"));
}

void s_func_dialog_stop(o_func_dialog* self) { self->stateTime = 0; }
void s1_func_dialog_stop(o_func_dialog* self) {
  // The last subtitle stays up for two more seconds before everything is taken down.
  if (self->stateTime <= 2.0f) return;
  removeSubtitles(self);
  if (TXslObject* p = GLeventLevelPlayer()) GLeventHooks().closeOverlay(p);
  setOverlay(0.0f);
  if (o_levelTest* l = runningLevelTest()) l->dialogActive = 0;
  if (o_world* w = worldObject()) w->lastDialogObject = self;
  // Must come before laeuft is cleared, since release does nothing once it is 0.
  release(self);
  self->laeuft = 0;
  self->gespielt = 1;
  SL_stateset(self, GLcrc32("nothing"));
}
void s1_func_dialog_nothing(o_func_dialog*) {}

// A dialog that goes midway (its level left) gives the mixer back and takes its rows with it.
void fB_func_dialog__666exit(o_func_dialog* self) {
  release(self);
  removeSubtitles(self);
}

}  // namespace

bool GLdialogParseHex(std::string_view text, int32_t& out) {
  out = 0;
  // The prefix is removed because from_chars does not accept "0x" in base 16. A bare "0x" keeps it
  // and fails below, as parsing stops at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  // More than eight digits cannot fit 32 bits. Eight digits from 80000000 upwards are accepted and
  // come out negative.
  if (text.empty() || text.size() > 8) return false;
  uint32_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
  // The whole text must be digits: "12G" fails, and out keeps the 0 set at the start.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = int32_t(v);
  return true;
}

std::vector<std::string> GLdialogSubtitleRows(std::string_view text) {
  std::vector<std::string> rows;
  // Makes at most three cuts; whatever remains becomes the last row, however long. A text of 40
  // with blanks at index 12 and 27 is cut after index 27, giving rows of 28 and 12 characters.
  while (rows.size() < 3 && text.size() >= 30) {
    size_t length = 10;  // no blank between the 11th and the 31st character
    // The search starts at the 31st character, or at the last one of a text of 30: never past its end.
    for (size_t k = std::min<size_t>(30, text.size() - 1); k >= 10; --k)
      if (text[k] == ' ') {
        length = k + 1;
        break;
      }
    rows.emplace_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  // A text used up exactly by the cuts adds no blank row, but an empty text still yields one empty
  // row.
  if (!text.empty() || rows.empty()) rows.emplace_back(text);
  return rows;
}

int GLdialogPortrait(int letter) {
  switch (letter) {
    case 'D':
    case 'd':
      return int(0x10001043u);
    case 'K':
    case 'k':
      return int(0x10001045u);
    case 'R':
    case 'r':
      return int(0x10001042u);
    case 'S':
    case 's':
      return int(0x10001044u);
    default:
      return 0;
  }
}

void SLregisterDialog() {
  // The four extra slots match the four states added here. The fields list names the members
  // holding strings, arrays or references; plain numbers are left out.
  SLclass<o_func_dialog, o_global_entity>("func_dialog", 1)
      .init<&fC_func_dialog__666init>()
      .exit<&fB_func_dialog__666exit>()
      .method<&fD_func_dialog_doTrigger>(slot_baseentity_doTrigger)
      .state<nullptr, &s1_func_dialog_aktiv>("aktiv")
      .state<&s_func_dialog_warte, &s1_func_dialog_warte>("warte")
      .state<&s_func_dialog_stop, &s1_func_dialog_stop>("stop")
      .state<nullptr, &s1_func_dialog_nothing>("nothing")
      .fields(&o_func_dialog::zeilen, &o_func_dialog::zeilenSample, &o_func_dialog::sprecher, &o_func_dialog::ausloeser,
              &o_func_dialog::untertitel)
      .slots(kGlobalEntitySlots + 4)
      .add();
}
