// The character page of the multiplayer menu: the person, three colours chosen on sliders and the player's
// name, with a turning preview of the person; and the slider and preview models it makes.
#pragma once

#include "game/scripts/menu/sl_menu_page.h"
#include "game/scripts/menu/sl_mp_pages.h"
#include "game/scripts/root/sl_root.h"
#include "natives/xsl_natives.h"

struct o_custom_text;

// The colour slider's knob moves toward its target; the bar passes values to it.
struct o_anzeige_cursor : o_mpDecor {
  float target;
};
struct o_anzeige_balken : o_mpDecor {
  SLref<o_anzeige_cursor> knob;
};
inline constexpr SLslot<void(float)> slot_anzeige_wert_updaten{5};

// The preview of the person: the body turns and loops its frames, the upper body follows it. Both parts wear
// the chosen colours in their own material records, as a network player's figure does.
struct o_mpPreviewPart : o_base_nocam_material {
  SLref<> page;
};
struct o_multiCharakterOben : o_mpPreviewPart {
  int32_t person;
  SLarr<r_vector, 3> colours;
};
struct o_multiCharakter : o_mpPreviewPart {
  SLref<o_multiCharakterOben> upper;
  int32_t person;
  float frame;  // 80..99, 30 a second
  SLarr<r_vector, 3> colours;
};
// (colour 1..3, colour): stores it and paints the part's material for it; after the slots of base_nocam_material.
inline constexpr SLslot<void(int, r_vector&)> slot_multiCharakter_setcolor{10};

inline constexpr int kMpClientNameMax = 16;
struct o_multiCharakterMenu3d : o_menu_parent3d {
  SLref<o_custom_text> table;
  SLref<o_multiCharakter> body;
  SLref<o_multiCharakterOben> upperBody;
  SLarr<SLref<o_anzeige_balken>, 3> bars;
  SLref<> light;
  SLstr<32> name;
  float blinkPhase;
  int32_t markShown;
  int32_t keyResult;
  r_vector colourBase;
};
// Rows of the text table: the person, the three colours, the name, back.
inline constexpr int kMpRowPerson = 0, kMpRowColour1 = 1, kMpRowName = 4, kMpRowBack = 5;
inline constexpr SLslot<void(int)> slot_multiCharakterMenu3d_defzeile_angeklickt{16};
inline constexpr SLslot<int()> slot_multiCharakterMenu3d_nummer_der_defzeile_ermitteln{17};

// Person n's body and upper-body models; a stored person above 2 counts as 0.
int GLmpPerson(int stored);
uint32_t GLmpPersonBody(int person);
uint32_t GLmpPersonUpper(int person);
// Paints colour 1..3 into a figure's material records as a network player's figure wears it: the record of the
// colour's named material (copied from the model when there is none yet) takes the packed colour as its ambient
// and diffuse light.
void GLmpPaintColour(SLvec<TXobj3MaterialExt>& materials, int model, int key, const r_vector& colour);
// The colour of a slider value over its range: six sectors of hue, a grey in the last, 0.1 added to each.
r_vector GLmpSliderColour(float value, float range);

void SLregisterMpCharakter();
