// The options object: the player's choices read from and written to "options.txt", developer switches,
// run-time values of the menus and the network game, and the CD music player.
#pragma once

#include <string>

#include "natives/xsl_natives.h"
#include "script/xsl_kit.h"

// One network player's values last sent: position, angles, animation position and sequence, upper body angles
// and animation position, held weapon's animation position.
struct r_sentPlayerData {
  float v[13];
};

inline constexpr int kOptionsCdTracks = 40;

struct o_options : TXslObject {
  int32_t nBrightness;
  int32_t nGamma;
  int32_t nFilter;
  int32_t show_menu;
  int32_t mixerDefault[3];
  int32_t skill;
  int32_t noSound;  // no sound device: queued sounds and the mixer stay silent
  int32_t profiler;
  int32_t debugger;
  int32_t committed_mem;
  int32_t germanTexts;
  int32_t cdTrack;
  int32_t cdMissing;
  float cdTimeLeft;
  int32_t testVersion;
  int32_t switchable_run;
  int32_t load_level;
  SLstr<254> saveGameName;
  int32_t useMouseKeyboard, useKeyboard, useGamepad, useJoystick;
  int32_t volumeStep[3];
  int32_t volumeStepMax[3];
  int32_t menu_cd_track;
  int32_t switch_pan;
  int32_t dont_like_cd;
  int32_t cdMusicOn;
  int32_t cdTrackCount;
  SLarr<int32_t, kOptionsCdTracks> cdTrackLength;
  int32_t saveCheckValue;
  int32_t weapon_on;
  int32_t storedLoadLevel;  // the level the file gave, written back while the host's --level stands over it
  int32_t reserved148[6];   // kept free: the reduced-gore switch stands at word 154, where its readers look
  int32_t non_index_version;
  int32_t mouse_inverse;
  int32_t mouse_sensitivity;
  int32_t cheat_keys;
  int32_t xstatus;
  int32_t gfx_texture_size;
  int32_t gfx_color_depth;
  int32_t netArena;
  int32_t net_connection;
  SLstr<32> net_servername;
  SLstr<32> net_clientname;
  int32_t netGame;
  int32_t netClient;
  int32_t netChosenSession;
  int32_t netClientStartResult;  // 0 not started, 1 connected, 2 failed
  r_vector netStartPosition;
  r_vector netStartAngles;
  float netStartFlags;
  int32_t netOwnSlot;
  int32_t netServerPlayerId;
  int32_t net_handycap;
  int32_t net_teamplay;
  int32_t net_team;
  int32_t netFragLimit;
  int32_t net_person;
  r_vector color1, color2, color3;
  int32_t cSlider1, cSlider2, cSlider3;
  SLref<> world;
  SLarr<r_sentPlayerData, 8> lastSentPlayerData;
  int32_t menuSkipped;     // 1: this run skips the menu (--level, --flythrough), the file keeps its own switch
  int32_t storedShowMenu;  // the switch the file gave, written back while menuSkipped
};
static_assert(sizeof(o_options) == 318 * 4);
static_assert(offsetof(o_options, nBrightness) == 7 * 4 && offsetof(o_options, load_level) == 25 * 4 &&
              offsetof(o_options, saveGameName) == 26 * 4 && offsetof(o_options, useMouseKeyboard) == 90 * 4 &&
              offsetof(o_options, cdTrackLength) == 105 * 4 && offsetof(o_options, weapon_on) == 146 * 4 &&
              offsetof(o_options, non_index_version) == 154 * 4 && offsetof(o_options, net_servername) == 163 * 4 &&
              offsetof(o_options, net_clientname) == 172 * 4 && offsetof(o_options, netGame) == 181 * 4 &&
              offsetof(o_options, net_handycap) == 194 * 4 && offsetof(o_options, color1) == 199 * 4 &&
              offsetof(o_options, world) == 211 * 4 && offsetof(o_options, lastSentPlayerData) == 212 * 4 &&
              offsetof(o_options, menuSkipped) == 316 * 4);

inline constexpr SLslot<void()> slot_options_check_cd_possibility{4};
inline constexpr SLslot<int()> slot_options_cdPlaying{5};
inline constexpr SLslot<void()> slot_options_set_cd_play{6};
inline constexpr SLslot<void(int)> slot_options_playCDTrack{7};
inline constexpr SLslot<int(int)> slot_options_sindZuSendendePlayerDatenGleichDenLetzten{8};

// The line reader of the game's text files: key, number and text of one line (line end included). A line of
// one character or less, or one starting with ';', changes nothing. The key runs to the first blank; the value
// follows the blanks and ends before the line end (LF or CR LF; a last line without one keeps all its
// characters). The number is the value when its first 10 characters are an optional sign and digits that fit
// an int, else 0; a key alone reads 0. The text is the value, cut to its capacity. Returns 0.
int fE_getNextValues(TXslString& line, TXslString& key, int& number, TXslString& text);
// Defaults of the first options object.
void fA_resetOptions();
// Reads "options.txt" (working directory, then the data root) into the options; no file: the defaults stand.
void fB_loadOptions(o_options* options);
// Writes "options.txt" into the working directory (through a temporary file: a failed write keeps the old one
// and logs a line).
void fB_saveOptions(o_options* options);
// The file's text: 41 keys in their order, one a line, LF line ends.
std::string GLoptionsFileText(const o_options& options);
// Sends brightness, gamma and filter to the render driver.
void GLoptionsApplyDisplay(const o_options& options);
// After a world load: the file's settings again over the image's, the level kept; mixer, gamma and filter
// applied.
void GLoptionsAfterWorldLoad(o_options& options);
// 1 when the player in the slot still shows the values last sent (and its weapon is not changing); else the
// record takes them and 0. 0 without a level or a player in the slot.
int GLoptionsSentPlayerDataSame(o_options* options, int slot);
// Shows (1) or skips (0) the menu for the rest of this run; the file keeps the switch it gave.
void GLoptionsSetMenuForThisRun(o_options& options, int show);
// The first object that is-a options, or null.
o_options* GLoptionsObject();
// A player without a name gets one: "SPIELER n", n a random digit (the system's own word in every language). The
// character page and every start of a network game (menu or command line) call it, so no table row is empty.
void GLoptionsEnsureClientName(o_options& options);

void SLregisterOptions();
