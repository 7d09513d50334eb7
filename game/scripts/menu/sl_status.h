// The developer status log (`status`): lines the game's developer messages leave while the option `xstatus` is
// on, kept by channel filters, drawn on the screen, marked and hidden by two keys and saved to
// "xstatus_log.txt". The network status screens derive from it.
#pragma once

#include <string>
#include <vector>

#include "game/scripts/root/sl_root.h"
#include "script/xsl_kit.h"

inline constexpr int kStatusFilters = 8;
inline constexpr int kStatusMaxLines = 200;
inline constexpr int kStatusLineChars = 254;

struct o_status : o_base_nocam {
  SLvec<SLstr<kStatusLineChars>> zeilen;
  int32_t zeichenhoehe;   // the font's height
  float zeilenabstand;    // line spacing factor, 1.0
  int32_t bereichshoehe;  // the drawn area's height in pixels, 220
  float textX, textY;
  SLarr<SLstr<2>, kStatusFilters> filterText;  // first letters of each channel
  SLarr<int32_t, kStatusFilters> filterAn;
  int32_t markierungen;  // marker lines typed so far
  int32_t versteckt;
  int32_t speichern;  // a save is due
};
static_assert(sizeof(o_status) == 45 * 4 && offsetof(o_status, zeilen) == 20 * 4 &&
              offsetof(o_status, zeichenhoehe) == 21 * 4 && offsetof(o_status, textX) == 24 * 4 &&
              offsetof(o_status, filterText) == 26 * 4 && offsetof(o_status, filterAn) == 34 * 4 &&
              offsetof(o_status, markierungen) == 42 * 4 && offsetof(o_status, versteckt) == 43 * 4 &&
              offsetof(o_status, speichern) == 44 * 4);

inline constexpr SLslot<void()> slot_status_saveStatusLogToFile{5};
inline constexpr SLslot<int(TXslString&)> slot_status_isTextAllowed{6};
inline constexpr SLslot<void(TXslString&)> slot_status_type{7};
inline constexpr SLslot<void(TXslString&)> slot_status_append{8};
inline constexpr int kStatusSlots = 9;

inline constexpr const char* kStatusLogFile = "xstatus_log.txt";
// Input signals: a marker line, hide or show.
inline constexpr int kStatusMarkerSignal = 54, kStatusHideSignal = 55;
inline constexpr float kStatusMovedX = 100.0f, kStatusMovedY = 250.0f;

// 1 while the world's xstatus switch is on.
int fA_isXStatusAllowed();
// When allowed: the text as a new line (or added to the last one) of the world's status log, made if missing.
void fB_xstatus(TXslString& text);
void fB_xstatusappend(TXslString& text);
// Moves the status log to (100, 250).
void fA_statusobjekt_verschieben();

// The status log's construction and frame step, for the classes derived from it.
o_status* GLstatusInit(o_status* self);
void GLstatusStep(o_status* self);

// The lines held, oldest first.
std::vector<std::string> GLstatusLines(const o_status* status);

void SLregisterStatus();
