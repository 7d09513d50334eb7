// The game's short screen texts: goal lines, subtitles and prompts (`screen_goal`), the unfolding line
// (`screen_goal2`), the typed line (`screen_goal_cursor`), the quick menu's goal list (`quickmenue_goal`) and the
// on-screen countdown (`countdown`). Each draws its text in the 640 x 480 text grid every step and dies on its own.
#pragma once

#include <string>

#include "game/scripts/root/sl_root.h"
#include "script/xsl_kit.h"

inline constexpr int kGoalTextChars = 254;

// The text screens' common record.
struct o_screen_goal : o_base_nocam {
  float x, y;           // in units of the text grid
  int32_t zeilenhoehe;  // the font's height + 2
  int32_t font;         // always 3
  SLstr<kGoalTextChars> text;
  int32_t autoClose;
};
static_assert(sizeof(o_screen_goal) == 89 * 4 && offsetof(o_screen_goal, x) == 20 * 4 &&
              offsetof(o_screen_goal, zeilenhoehe) == 22 * 4 && offsetof(o_screen_goal, font) == 23 * 4 &&
              offsetof(o_screen_goal, text) == 24 * 4 && offsetof(o_screen_goal, autoClose) == 88 * 4);

struct o_screen_goal2 : o_screen_goal {
  float skalierung;  // the vertical scale, 0 .. 1
};
static_assert(sizeof(o_screen_goal2) == 90 * 4 && offsetof(o_screen_goal2, skalierung) == 89 * 4);

struct o_screen_goal_cursor : o_screen_goal {
  int32_t angezeigt;  // characters shown so far (one more than shown while typing)
  int32_t cursor;     // index of the cursor glyph
};
static_assert(sizeof(o_screen_goal_cursor) == 91 * 4 && offsetof(o_screen_goal_cursor, angezeigt) == 89 * 4 &&
              offsetof(o_screen_goal_cursor, cursor) == 90 * 4);

struct o_countdown : o_screen_goal {
  int32_t sekunden;
};
static_assert(sizeof(o_countdown) == 90 * 4 && offsetof(o_countdown, sekunden) == 89 * 4);

// The quick menu's list of the level's goals: one `screen_goal` per active `func_goal`.
struct o_quickmenue_goal : o_base_nocam {
  float x, y;
  SLvec<SLref<>> zeilen;
};
static_assert(sizeof(o_quickmenue_goal) == 23 * 4 && offsetof(o_quickmenue_goal, zeilen) == 22 * 4);

inline constexpr uint32_t kTextScreenModel = 0xA000FC99u;
inline constexpr int kTextScreenFont = 3;
inline constexpr int kTextScreenPriority = 8;
// The quick menu's message lines are stepped in the 2D pass, where the font writes into the locked frame: text the
// font puts while the 3D scene is drawn never reaches the screen on either driver.
inline constexpr int kHudTextPriority = 9;
// Seconds a screen stays with auto-close: a goal line, a typed line.
inline constexpr float kGoalCloseSeconds = 6.0f, kGoalCursorCloseSeconds = 4.0f;
// The cursor glyphs of the game font, in turn.
inline constexpr char kGoalCursorGlyphs[4] = {'\xE4', '\xE0', '\xE5', '\xE7'};
// The goal list's boxes: a reached goal, an open one.
inline constexpr const char* kGoalReachedBox = "\xC6 ";
inline constexpr const char* kGoalOpenBox = "[ ";
// The countdown's place across, in the text grid: its middle less 20.
inline constexpr float kCountdownX = 300.0f;

// The text upper-cased as the game's code page does it (Windows-1252).
std::string GLgoalUpper(std::string_view text);
// Three digits of a count below 1000 ("007").
std::string GLcountdownDigits(int value);

// Makes a text screen of class `className` ("screen_goal", "screen_goal2", "screen_goal_cursor").
TXslObject* GLgoalScreenNew(const char* className, std::string_view text, float x, float y, bool autoClose);

void SLregisterGoalScreens();
