// `func_dialog`: a spoken dialog of up to eight lines "NN L text" (sample number, speaker letter, subtitle): each
// line plays its sample as speech, shows the speaker's portrait and the subtitle in up to four rows, then waits.
#pragma once

#include <string>
#include <vector>

#include "game/scripts/world/sl_global_entity.h"

struct o_func_dialog : o_global_entity {
  SLvec<SLstr<254>> zeilen;
  SLvec<int32_t> zeilenSample;
  SLvec<int32_t> sprecher;  // speaker letters
  float dialogWert;         // read, not used
  float pause;              // seconds between lines; negative: none
  int32_t triggerZeile;     // the line at which the first target list fires, -1 once fired
  int32_t sampleBasis;
  int32_t zeile;
  int32_t dialogFlags;  // spawn flags; 0x40 plays again
  int32_t gespielt;
  int32_t laeuft;
  SLref<> ausloeser;
  SLarr<SLref<>, 4> untertitel;
};
static_assert(sizeof(o_func_dialog) == 61 * 4 && offsetof(o_func_dialog, ausloeser) == 56 * 4);

inline constexpr uint32_t kDialogBaseKey = 0x433A0873u;
inline constexpr uint32_t kDialogValueKey = 0x22DFEF55u;
inline constexpr uint32_t kDialogPauseKey = 0x2BA6F30Bu;
inline constexpr uint32_t kDialogTriggerLineKey = 0x79244A6Cu;
inline constexpr float kSubtitleX = 215.0f;
inline constexpr float kSubtitleRowY[4] = {412.0f, 427.0f, 442.0f, 457.0f};

// The hexadecimal sample base ("0x" optional); false (and 0) for any other text.
bool GLdialogParseHex(std::string_view text, int32_t& out);
// The subtitle rows of a line's text (one to four).
std::vector<std::string> GLdialogSubtitleRows(std::string_view text);
// The portrait of a speaker letter, 0 for none.
int GLdialogPortrait(int letter);

void SLregisterDialog();
