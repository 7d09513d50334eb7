// The options object: defaults, the "options.txt" reader and writer, the line reader, the CD music player on
// the CD-audio layer, and the mixer levels given back at exit.
#include "game/scripts/menu/sl_options.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "core/xcrc32.h"
#include "core/xoptions.h"
#include "core/xrandom.h"
#include "data/xlanguage.h"
#include "debug/lib/libmain.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "platform/files.h"
#include "platform/settings_root.h"
#include "render/xrender.h"
#include "sound/xcd.h"
#include "sound/xmixer.h"
#include "sound/xsound_a3d.h"

namespace {

constexpr int kOptionsPriority = 1;
// Characters of a value read as a number.
constexpr size_t kNumberChars = 10;

// The number a value stands for: an optional sign and digits in its first 10 characters, within int; else 0.
int numberOf(std::string_view value) {
  value = value.substr(0, std::min(value.size(), kNumberChars));
  if (value.empty()) return 0;
  const char* first = value.data();
  const char* last = value.data() + value.size();
  if (*first == '+') ++first;
  if (first == last || *first == '+') return 0;
  int number = 0;
  const auto r = std::from_chars(first, last, number);
  if (r.ec != std::errc() || r.ptr != last) return 0;
  return number;
}

void copyInto(TXslString& s, std::string_view text) {
  const size_t n = std::min<size_t>(text.size(), s.capacity);
  std::memcpy(s.text(), text.data(), n);
  s.length = uint8_t(n);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A name from the file: up to its first control byte, cut to the name's capacity, without trailing blanks, so that
// the name the file gives is the name it is written back as.
void storeName(TXslString& name, const TXslString& text) {
  std::string_view value(text.text(), text.length);
  const auto control = std::find_if(value.begin(), value.end(), [](char c) { return uint8_t(c) < 0x20; });
  value = value.substr(0, std::min<size_t>(size_t(control - value.begin()), name.capacity));
  while (!value.empty() && isBlank(value.back())) value.remove_suffix(1);
  copyInto(name, value);
}

// The world object when object 1 is one.
TXslObject* worldObject() {
  TXslObject* o = GLslcppEnumObject(1);
  return o && GLslcppObjectIsA(o, "world") ? o : nullptr;
}

// The world's developer status switch (word 18).
void setWorldXstatus(int value) {
  if (TXslObject* w = worldObject()) reinterpret_cast<int32_t*>(w)[18] = value;
}

// Applies one key and its number and text to the options; unknown keys are ignored.
void applyKey(o_options* o, std::string_view key, int number, const TXslString& text) {
  struct IntKey {
    const char* name;
    int32_t o_options::*field;
  };
  static constexpr IntKey kInts[] = {
      {"nBrightness", &o_options::nBrightness},
      {"nGamma", &o_options::nGamma},
      {"nFilter", &o_options::nFilter},
      {"show_menu", &o_options::show_menu},
      {"skill", &o_options::skill},
      {"profiler", &o_options::profiler},
      {"debugger", &o_options::debugger},
      {"committed_mem", &o_options::committed_mem},
      {"testVersion", &o_options::testVersion},
      {"switchable_run", &o_options::switchable_run},
      {"load_level", &o_options::load_level},
      {"menu_cd_track", &o_options::menu_cd_track},
      {"switch_pan", &o_options::switch_pan},
      {"dont_like_cd", &o_options::dont_like_cd},
      // The game writes weapon_on; files of older versions hold weaponOn. Both count.
      {"weapon_on", &o_options::weapon_on},
      {"weaponOn", &o_options::weapon_on},
      {"non_index_version", &o_options::non_index_version},
      {"mouse_inverse", &o_options::mouse_inverse},
      {"mouse_sensitivity", &o_options::mouse_sensitivity},
      {"cheat_keys", &o_options::cheat_keys},
      {"xstatus", &o_options::xstatus},
      {"net_connection", &o_options::net_connection},
      {"net_handycap", &o_options::net_handycap},
      {"net_teamplay", &o_options::net_teamplay},
      {"net_team", &o_options::net_team},
      {"net_person", &o_options::net_person},
      {"cSlider1", &o_options::cSlider1},
      {"cSlider2", &o_options::cSlider2},
      {"cSlider3", &o_options::cSlider3},
  };
  for (const IntKey& k : kInts) {
    if (key != k.name) continue;
    o->*k.field = number;
    if (k.field == &o_options::xstatus) setWorldXstatus(number);
    return;
  }
  if (key == "gfx_texture_size" || key == "gfx_color_depth") {
    // Only a bad choice is taken from the file: the engine's value stands otherwise.
    int32_t& field = key == "gfx_texture_size" ? o->gfx_texture_size : o->gfx_color_depth;
    if (number > 2) field = 0;
    return;
  }
  if (key == "net_servername") return storeName(*o->net_servername.s(), text);
  if (key == "net_clientname") return storeName(*o->net_clientname.s(), text);
  if (key.size() == 8 && key.substr(0, 5) == "color" && key[5] >= '1' && key[5] <= '3' && key[6] == '.') {
    r_vector& c = key[5] == '1' ? o->color1 : key[5] == '2' ? o->color2 : o->color3;
    const float value = float(number) * 0.01f;
    if (key[7] == 'r') c.x = value;
    if (key[7] == 'g') c.y = value;
    if (key[7] == 'b') c.z = value;
  }
}

// ---------------------------------------------------------------- the object

o_options* fA_options__666init(o_options* self) {
  self->world = worldObject();
  self->saveCheckValue = 9;
  self->noSound = GLsoundAvailable() ? 0 : 1;
  fA_resetOptions();
  fB_loadOptions(self);
  // The screen shows the file's brightness and gamma from the start, as the gamma page does. The filter goes to
  // the driver with the first change on the page or after a load (the driver starts on its own level).
  if (GLrenderFunc.setGamma) GLrenderFunc.setGamma(self->nBrightness, self->nGamma);
  // The host's --level N stands over the file for this run; the file keeps its own.
  self->storedLoadLevel = self->load_level;
  if (const int level = GLoptionsGet("load_level"); level != kOptionUndefined) self->load_level = level;
  // A level named on the command line, and the camera flight, skip the menu for this run only.
  if (GLoptionsGet("load_level") != kOptionUndefined || GLoptionsGet("flythrough") == 1)
    GLoptionsSetMenuForThisRun(*self, 0);
  SL_call(self, slot_options_check_cd_possibility);
  // The sound page shows the music switch as it is: on whenever the world may play a disc.
  self->cdMusicOn = self->cdMissing == 0 && self->dont_like_cd == 0 ? 1 : 0;
  return self;
}

void fB_options__666exit(o_options* self) {
  fB_saveOptions(self);
  if (self->noSound == 0)
    for (int i = 0; i < 3; ++i) GLmixerSet(i, unsigned(std::max(0, self->mixerDefault[i])));
  self->world = nullptr;
}

// A usable disc has more than three tracks (the first is data); the lengths of up to 40 music tracks are kept.
void fB_options_check_cd_possibility(o_options* self) {
  self->cdMissing = 1;
  if (!GLcdInit() && !GLcdReinit()) return;
  self->cdTrackCount = GLcdTracks() - 1;
  if (self->cdTrackCount <= 2) return;
  self->cdTrackCount = std::min(self->cdTrackCount, kOptionsCdTracks - 1);
  for (int i = 0; i <= self->cdTrackCount; ++i) self->cdTrackLength[i] = GLcdLength(i + 1) / 1000;
  self->cdTrack = -1;
  self->cdMissing = 0;
  self->cdTimeLeft = 0;
}

int fB_options_cdPlaying(o_options* self) { return self->cdTimeLeft >= 0 || self->cdMissing ? 1 : 0; }

void fB_options_set_cd_play(o_options* self) {
  if (self->cdMusicOn == 0) {
    GLcdStop();
    SL_stateset(self, GLcrc32("noCD"));
    return;
  }
  SL_call(self, slot_options_check_cd_possibility);
  if (self->cdMissing) {
    SL_stateset(self, GLcrc32("noCD"));
    return;
  }
  SL_call(self, slot_options_playCDTrack, self->cdTrack);
  SL_stateset(self, GLcrc32("start"));
}

// Plays CD track t + 1 for as long as the table's entry t + 1 says. The track comes from options.txt among
// others, so one outside the table plays nothing.
void fC_options_playCDTrack(o_options* self, int track) {
  if (self->dont_like_cd || self->cdMissing) return;
  if (track < -1 || track >= kOptionsCdTracks - 1) {
    D_safelog("options: CD-Titel %d liegt ausserhalb der Titelliste\n", track);
    return;
  }
  self->cdTrack = track + 1;
  GLcdStop();
  GLcdPlay(self->cdTrack);
  self->cdTimeLeft = float(self->cdTrackLength[self->cdTrack]);
}

int fC_options_sindZuSendendePlayerDatenGleichDenLetzten(o_options* self, int slot) {
  return GLoptionsSentPlayerDataSame(self, SL_index(slot, 8));
}

void s1_options_start(o_options* self) {
  if (self->cdMissing) {
    SL_stateset(self, GLcrc32("noCD"));
    SL_exit();
  }
  self->cdTimeLeft -= SL_curdeltatime;
}
void s1_options_noCD(o_options*) {}

// The 13 values a network player's data send compares (position, angles, animation time and sequence, the
// upper body's angles and animation time, the held weapon's animation time) and the weapon's change flag.
bool currentPlayerData(o_options* o, int slot, float (&now)[13], int& weaponChanging) {
  TXslObject* world = o->world;
  if (!world || !GLslcppObjectIsA(world, "world")) return false;
  TXslObject* level = static_cast<o_world*>(world)->levelObject;
  if (!level || !GLslcppObjectIsA(level, "levelNetwork")) return false;
  TXslObject* p = static_cast<o_levelNetwork*>(level)->slots[slot];
  if (!p || !GLslcppObjectIsA(p, "player_beine")) return false;
  const auto* player = static_cast<const o_player_beine*>(p);
  const auto timeOf = [](const o_base* b) { return std::bit_cast<float>(b->w18[0]); };
  const CXvec3& at = player->position;
  const CXvec3& angles = player->angles;
  now[0] = at.x, now[1] = at.y, now[2] = at.z;
  now[3] = angles.x, now[4] = angles.y, now[5] = angles.z;
  now[6] = timeOf(player);
  now[7] = float(player->w18[1]);
  if (TXslObject* up = player->oben; up && GLslcppObjectIsA(up, "base")) {
    const auto* upper = static_cast<const o_base*>(up);
    now[8] = upper->angles.x, now[9] = upper->angles.y, now[10] = upper->angles.z;
    now[11] = timeOf(upper);
  }
  weaponChanging = 0;
  if (TXslObject* w = player->waffe; w && GLslcppObjectIsA(w, "quelmWeapon")) {
    const auto* weapon = static_cast<const o_quelmWeapon*>(w);
    now[12] = timeOf(weapon);
    weaponChanging = weapon->angezeigte_waffe >= 0 ? 1 : 0;
  }
  return true;
}

// ---------------------------------------------------------------- the file

// One line: the key, blanks up to the width, the value.
void writeLine(std::string& out, std::string_view key, std::string_view value, size_t width = 20) {
  out += key;
  if (key.size() < width) out.append(width - key.size(), ' ');
  out += value;
  out += '\n';
}
void writeLine(std::string& out, std::string_view key, int value, size_t width = 20) {
  writeLine(out, key, std::to_string(value), width);
}
// Colours in percent, rounded: 0.70 read back as 69 would sink with every save.
int percentOf(float c) {
  if (!std::isfinite(c)) return 0;
  return int(std::clamp(std::round(double(c) * 100.0), -2147483647.0, 2147483647.0));
}

}  // namespace

std::string GLoptionsFileText(const o_options& o) {
  std::string out;
  writeLine(out, "mouse_inverse", o.mouse_inverse, 19);
  writeLine(out, "mouse_sensitivity", o.mouse_sensitivity, 19);
  // A run that skips the menu writes the switch the file gave.
  const std::pair<const char*, int32_t o_options::*> first[] = {
      {"net_handycap", &o_options::net_handycap},
      {"net_person", &o_options::net_person},
      {"net_teamplay", &o_options::net_teamplay},
      {"net_team", &o_options::net_team},
      {"switch_pan", &o_options::switch_pan},
      {"switchable_run", &o_options::switchable_run},
      {"profiler", &o_options::profiler},
      {"debugger", &o_options::debugger},
      {"committed_mem", &o_options::committed_mem},
      {"skill", &o_options::skill},
      {"weapon_on", &o_options::weapon_on},
      {"load_level",
       GLoptionsGet("load_level") != kOptionUndefined ? &o_options::storedLoadLevel : &o_options::load_level},
      {"show_menu", o.menuSkipped ? &o_options::storedShowMenu : &o_options::show_menu},
      {"menu_cd_track", &o_options::menu_cd_track},
      {"dont_like_cd", &o_options::dont_like_cd},
      {"non_index_version", &o_options::non_index_version},
      {"gfx_texture_size", &o_options::gfx_texture_size},
      {"gfx_color_depth", &o_options::gfx_color_depth},
      {"net_connection", &o_options::net_connection},
  };
  for (const auto& [key, field] : first) writeLine(out, key, o.*field);
  writeLine(out, "net_servername", o.net_servername.str());
  writeLine(out, "net_clientname", o.net_clientname.str());
  writeLine(out, "cheat_keys", o.cheat_keys);
  writeLine(out, "xstatus", o.xstatus);
  writeLine(out, "testVersion", o.testVersion);
  const r_vector* colours[] = {&o.color1, &o.color2, &o.color3};
  for (int c = 0; c < 3; ++c) {
    const std::string key = "color" + std::to_string(c + 1);
    writeLine(out, key + ".r", percentOf(colours[c]->x));
    writeLine(out, key + ".g", percentOf(colours[c]->y));
    writeLine(out, key + ".b", percentOf(colours[c]->z));
  }
  writeLine(out, "cSlider1", o.cSlider1);
  writeLine(out, "cSlider2", o.cSlider2);
  writeLine(out, "cSlider3", o.cSlider3);
  writeLine(out, "nBrightness", o.nBrightness);
  writeLine(out, "nGamma", o.nGamma);
  writeLine(out, "nFilter", o.nFilter);
  return out;
}

void fB_saveOptions(o_options* o) {
  if (!o) return;
  // Through a temporary file: a failed write leaves the old settings whole.
  if (!platform::writeFileAtomically(platform::configPathFor("options.txt"), GLoptionsFileText(*o)))
    D_safelog("options: options.txt nicht geschrieben, die alte Datei bleibt\n");
}

void GLoptionsApplyDisplay(const o_options& o) {
  if (GLrenderFunc.setGamma) GLrenderFunc.setGamma(o.nBrightness, o.nGamma);
  if (GLrenderFunc.globalFilter) GLrenderFunc.globalFilter(o.nFilter);
}

void GLoptionsAfterWorldLoad(o_options& o) {
  // The image holds the options of its save time; the player's settings since then are in the file. The words
  // the file does not hold (the volumes among them) and the level being loaded stay as loaded.
  const int32_t level = o.load_level;
  fB_loadOptions(&o);
  o.load_level = level;
  if (o.noSound == 0)
    for (int i = 0; i < 3; ++i) GLmixerSet(2 - i, unsigned(std::max(0, o.volumeStep[i]) * 5));
  GLoptionsApplyDisplay(o);
}

void GLoptionsSetMenuForThisRun(o_options& o, int show) {
  if (o.menuSkipped == 0) {
    o.menuSkipped = 1;
    o.storedShowMenu = o.show_menu;
  }
  o.show_menu = show;
}

int GLoptionsSentPlayerDataSame(o_options* o, int slot) {
  float now[13]{};
  int weaponChanging = 0;
  if (!currentPlayerData(o, slot, now, weaponChanging)) return 0;
  r_sentPlayerData& last = o->lastSentPlayerData[slot];
  bool equal = weaponChanging == 0;
  for (int i = 0; i < 13 && equal; ++i) equal = now[i] == last.v[i];
  if (equal) return 1;
  std::memcpy(last.v, now, sizeof now);
  return 0;
}

int fE_getNextValues(TXslString& line, TXslString& key, int& number, TXslString& text) {
  const std::string_view l(line.text(), line.length);
  if (l.size() <= 1 || l[0] == ';') return 0;
  // The line end is LF or CR LF; a last line without one keeps every character.
  std::string_view body = l;
  if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
  number = 0;
  text.length = 0;
  size_t at = 0;
  while (at < body.size() && !isBlank(body[at])) ++at;
  copyInto(key, body.substr(0, at));
  while (at < body.size() && isBlank(body[at])) ++at;
  std::string_view value = body.substr(at);
  while (!value.empty() && isBlank(value.back())) value.remove_suffix(1);
  copyInto(text, value);
  number = numberOf(value);
  return 0;
}

void fA_resetOptions() {
  o_options* o = GLoptionsObject();
  if (!o) return;
  o->menu_cd_track = 0;
  // A driver without these choices leaves them at 0, the first choice.
  o->gfx_texture_size = std::max(0, GLoptionsGet("render_tex_size"));
  o->gfx_color_depth = std::max(0, GLoptionsGet("render_tex_bits"));
  // A driver without gamma control answers nothing: the neutral values stand.
  int brightness = 0, gamma = 1;
  if (GLrenderFunc.getGamma) GLrenderFunc.getGamma(brightness, gamma);
  o->nBrightness = brightness;
  o->nGamma = gamma;
  o->nFilter = 9;
  setWorldXstatus(0);
  o->net_handycap = 10;
  o->color1 = {0.5f, 0.5f, 0.5f};
  o->color2 = {0.6f, 0.6f, 0.6f};
  o->color3 = {0.4f, 0.4f, 0.4f};
  o->volumeStepMax[0] = o->volumeStepMax[1] = o->volumeStepMax[2] = 20;
  o->load_level = 1;
  o->weapon_on = 1;
  o->debugger = 0;
  o->skill = 1;
  // The menus speak German on a German system and English everywhere else.
  o->germanTexts = GLlanguageGet() == kLanguageGerman ? 1 : 0;
  o->profiler = 0;
  o->useMouseKeyboard = 1, o->useKeyboard = 0, o->useGamepad = 0, o->useJoystick = 0;
  o->mouse_sensitivity = 4;
  if (o->noSound == 0) {
    for (int i = 0; i < 3; ++i) o->mixerDefault[i] = int32_t(GLmixerGetDefault(i));
    o->volumeStep[0] = o->mixerDefault[2] / 5;
    o->volumeStep[1] = o->mixerDefault[1] / 5;
    o->volumeStep[2] = o->mixerDefault[0] / 5;
  }
}

void fB_loadOptions(o_options* o) {
  SLstr<11> name;
  name = "options.txt";
  const int file = fC_textfileopen(*name.s(), 0);
  if (!file) return;
  SLstr<254> line;
  SLstr<64> key;
  SLstr<254> text;
  int number = 0;
  while (fC_textfileread(file, *line.s())) {
    const std::string_view l(line.chars, line.length);
    if (l.size() <= 1 || l[0] == ';') continue;
    fE_getNextValues(*line.s(), *key.s(), number, *text.s());
    applyKey(o, std::string_view(key.chars, key.length), number, *text.s());
    if (o->net_handycap < 1 || o->net_handycap > 10) o->net_handycap = 10;
  }
  fB_textfileclose(file);
}

void GLoptionsEnsureClientName(o_options& options) {
  if (options.net_clientname.s()->length > 0) return;
  options.net_clientname = "SPIELER " + std::to_string(GLrandom() % 10);
}

o_options* GLoptionsObject() {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "options")) return static_cast<o_options*>(o);
  return nullptr;
}

void SLregisterOptions() {
  SLclass<o_options, void>("options", kOptionsPriority)
      .init<&fA_options__666init>()
      .exit<&fB_options__666exit>()
      .state<nullptr, &s1_options_start>("start")
      .method<&fB_options_check_cd_possibility>(slot_options_check_cd_possibility)
      .method<&fB_options_cdPlaying>(slot_options_cdPlaying)
      .method<&fB_options_set_cd_play>(slot_options_set_cd_play)
      .method<&fC_options_playCDTrack>(slot_options_playCDTrack)
      .method<&fC_options_sindZuSendendePlayerDatenGleichDenLetzten>(
          slot_options_sindZuSendendePlayerDatenGleichDenLetzten)
      .state<nullptr, &s1_options_noCD>("noCD")
      .fields(&o_options::saveGameName, &o_options::net_servername, &o_options::net_clientname, &o_options::world)
      .slots(10)
      .add();
  SL_addfunction<&fA_resetOptions>();
  SL_addfunction<&fB_loadOptions>();
  SL_addfunction<&fB_saveOptions>();
  SL_addfunction<&fE_getNextValues>();
}
