// The character page: the person cycles on a click, a click on a colour row moves that slider's knob under the
// cursor and paints the preview, and the name is typed as on the create page. The page's removal takes its
// text table, light, sliders and preview with it, so no visit leaves anything behind.
#include "game/scripts/menu/sl_mp_charakter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "core/xrandom.h"
#include "game/scripts/menu/sl_keyconfig.h"
#include "game/scripts/menu/sl_menu_scene.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/net/sl_netevents.h"
#include "game/scripts/player/sl_player_remote.h"
#include "game/natives/sl_func.h"
#include "platform/text_1252.h"

namespace sl_mp_charakter {
namespace {

// Lets the player choose a person, three colours and a name, and shows them on a turning figure.
// The options object holds the chosen values: a click changes it, and the applying functions then
// carry person and colours from there to the two preview parts. The page makes the table, sliders,
// preview and light in its init and destroys them in removeSelf. Sliders and preview parts also
// keep a reference to the page and end themselves once it is empty. The body drives the upper
// body, and a bar drives its knob, so each pair is linked when it is made.
constexpr int kSigSelect = 14;
constexpr int kTableX = 150;
// A full turn takes 9 seconds, and the 20 frames of the walk last two thirds of a second.
constexpr float kTurnDegreesPerSecond = 40.0f, kFramesPerSecond = 30.0f;
constexpr float kFirstFrame = 80.0f, kFrameCount = 20.0f;
// The person figures' frames lie 1/30 s apart on their timeline: frames 80 .. 99 are the walk on the spot.
constexpr float kFigureFramesPerSecond = 30.0f;
// The upper body stands on the body's hips: the hips' height and the upper body's mount above them, figure units.
constexpr float kUpperMountHeight = 0.95f + 0.16f;
// Units per second: the whole travel from -1.5 to 1.5 takes 0.3 seconds.
constexpr float kKnobSpeed = 10.0f;
// The sliders stand behind the cursor's plane, each on the height of its colour's table row.
constexpr float kSliderDepth = 10.0f;
// Where a material's ambient and diffuse triples begin in its light words, and the mark of a record in use.
constexpr int kPreviewAmbient = 3, kPreviewDiffuse = 6;
constexpr uint32_t kPreviewRecordDrawn = 0x400000;

// The shown name starts with a blank because it is appended directly to the row's label.
struct TXperson {
  const char* shownAs;
  uint32_t body, upper;
};
// The place in this table is the number stored in net_person, so a new order would change which
// person a stored number means.
constexpr TXperson kPersons[] = {{" QUELM", 0xA000CC01u, 0xA000CC00u},
                                 {" QUELM GIRL", 0xA000CB81u, 0xA000CB80u},
                                 {" HUNTER", 0xA000CB01u, 0xA000CB00u}};

// Null when the page has no options or the object is of another class, so each caller has to cope
// without them.
o_options* charOptions(o_menu_parent3d* self) {
  TXslObject* o = self->options;
  return o && GLslcppObjectIsA(o, "options") ? static_cast<o_options*>(o) : nullptr;
}

void baseNocamInit(TXslObject* self) {
  reinterpret_cast<TXslObject* (*)(TXslObject*)>(GLslcppClass(SLclassIndex<o_base_nocam>)->slots[1].fn)(self);
}
void previewPartInit(o_mpPreviewPart* self) {
  reinterpret_cast<TXslObject* (*)(TXslObject*)>(GLslcppClass(SLclassIndex<o_base_nocam_material>)->slots[1].fn)(self);
}

// ---------------------------------------------------------------- slider

o_anzeige_cursor* fB_anzeige_cursor__666init(o_anzeige_cursor* self, TXslObject* page) {
  baseNocamInit(self);
  self->page = page;
  self->model = GLmenuModel(0xA0002333u);
  self->scale = {2.0f, 2.0f, 2.0f};
  return self;
}
// Only sets the goal; the knob's own start state moves it there.
void fC_anzeige_cursor_wert_updaten(o_anzeige_cursor* self, float value) { self->target = value; }
void s1_anzeige_cursor_start(o_anzeige_cursor* self) {
  if (!self->page) {
    SL_die(self);
    SL_exit();
  }
  float& x = self->position.x;
  // min and max stop the knob on the target instead of swinging past it. With steps of 0.17 a knob
  // going from 0 to 0.4 stands at 0.17, 0.34 and then 0.4.
  const float step = kKnobSpeed * SL_curdeltatime;
  x = x < self->target ? std::min(self->target, x + step) : std::max(self->target, x - step);
}

o_anzeige_balken* fD_anzeige_balken__666init(o_anzeige_balken* self, TXslObject* page, int row, float value) {
  baseNocamInit(self);
  self->page = page;
  self->model = GLmenuModel(0xA0002332u);
  self->scale = {2.0f, 2.0f, 2.0f};
  // Something farther away must lie farther from the axis to appear at the same height, so the
  // offset is multiplied by 10 / 8 = 1.25 to bring the slider level with a cursor at depth 8.
  self->position.y = (GLkeyRowCursorY(row) - 3.5f) * kSliderDepth / kMenuObjectDepth;
  self->position.z = kSliderDepth;
  auto* knob = SL_new<o_anzeige_cursor, TXslObject*>(page);
  // The whole position is copied first and x set afterwards, or the copy would overwrite it.
  // Position and target start equal, so the knob does not slide when the page opens.
  knob->position = self->position;
  knob->position.x = knob->target = value;
  self->knob = knob;
  return self;
}
void fC_anzeige_balken_wert_updaten(o_anzeige_balken* self, float value) {
  if (o_anzeige_cursor* k = self->knob) SL_call(k, slot_anzeige_wert_updaten, value);
}
// Takes the knob along when the page is gone; the knob watches the page as well, so either may
// notice first.
void s1_anzeige_balken_start(o_anzeige_balken* self) {
  if (self->page) return;
  if (TXslObject* k = self->knob) SL_die(k);
  SL_die(self);
  SL_exit();
}
// Fills slot_initAfterLoad for the knob and the bar with an empty body, so a call to that slot
// leaves them as init set them up.
void fB_mpModel_initAfterLoad(o_mpDecor*) {}
void fB_previewPart_initAfterLoad(o_mpPreviewPart*) {}

// ---------------------------------------------------------------- preview

// The time into its figure a camera-relative model is drawn at.
void setDrawnTime(o_base_nocam* o, float t) { o->w8 = std::bit_cast<int32_t>(t); }

o_multiCharakterOben* fC_multiCharakterOben__666init(o_multiCharakterOben* self, TXslObject* page, int person) {
  previewPartInit(self);
  self->page = page;
  self->person = person;
  self->model = GLmenuModel(GLmpPersonUpper(person));
  self->scale = {2.5f, 2.5f, 2.5f};
  // Parked far to the side until the body's first step puts it on the hips, so it is not seen
  // apart from the body.
  self->position.x = -1000.0f;
  return self;
}
// A template because each part declares its own colours array, which their common base lacks. The
// key is checked before it is used as an index.
template <class P>
void setcolor(P* self, int key, r_vector& colour) {
  if (key < 1 || key > 3) return;
  // Kept so that changeModel can paint the same colours onto another model.
  self->colours[key - 1] = colour;
  GLmpPaintColour(self->materials, self->model, key, colour);
}
// A part that changes its model takes its colour records afresh from the new one (each person's figure has its own
// textures and flags under the same names).
template <class P>
void changeModel(P* self, uint32_t model) {
  const int32_t m = GLmenuModel(model);
  // The body's step calls this for the upper body each time, so an unchanged model must leave the
  // records alone.
  if (m == self->model) return;
  self->model = m;
  // GLmpPaintColour copies from the model only when it finds no record of that name, so the old
  // records must go and the new model must already be set before repainting.
  self->materials.clear();
  for (int key = 1; key <= 3; ++key) GLmpPaintColour(self->materials, self->model, key, self->colours[key - 1]);
}
void s1_multiCharakterOben_start(o_multiCharakterOben* self) {
  if (self->page) return;
  SL_die(self);
  SL_exit();
}

o_multiCharakter* fC_multiCharakter__666init(o_multiCharakter* self, TXslObject* page, int person) {
  previewPartInit(self);
  self->page = page;
  self->person = person;
  self->model = GLmenuModel(GLmpPersonBody(person));
  self->scale = {2.5f, 2.5f, 2.5f};
  self->position = {6.0f, 2.0f, 10.0f};
  self->angles.y = 175.0f;
  // The walk starts at its first frame. The link to the upper body is set by the page after both
  // parts exist.
  self->frame = kFirstFrame;
  return self;
}
void s1_multiCharakter_start(o_multiCharakter* self) {
  if (!self->page) {
    SL_die(self);
    SL_exit();
  }
  self->angles.y = std::fmod(self->angles.y + kTurnDegreesPerSecond * SL_curdeltatime, 360.0f);
  self->frame += kFramesPerSecond * SL_curdeltatime;
  // Wraps and keeps the remainder: frame 100.3 becomes 80.3, so the walk does not stutter at the
  // seam.
  if (self->frame >= kFirstFrame + kFrameCount)
    self->frame = kFirstFrame + std::fmod(self->frame - kFirstFrame, kFrameCount);
  // Frame 80 gives 2.67 seconds. setDrawnTime stores the float's bits in an integer word, where a
  // plain conversion would cut it to 2.
  const float time = self->frame / kFigureFramesPerSecond;
  setDrawnTime(self, time);
  // Model, angle, position and time are all written from the body's values in the same step, so
  // the halves cannot drift apart.
  if (o_multiCharakterOben* u = self->upper) {
    changeModel(u, GLmpPersonUpper(u->person));
    u->angles = self->angles;
    // Camera-relative models have no merged objects, so the upper body is placed on the hips by hand.
    u->position = self->position;
    // Smaller y is higher here: 1.11 * 2.5 = 2.775 is taken off. The body's position was copied
    // just before, so the offset does not add up from step to step.
    u->position.y -= kUpperMountHeight * self->scale.y;
    setDrawnTime(u, time);
  }
}

// ---------------------------------------------------------------- page

void cursorMark(float& phase, int32_t& markShown) {
  // The phase passes 1 after half a second, so the mark is shown and hidden for about half a
  // second each.
  phase += 2.0f * SL_curdeltatime;
  if (phase <= 1.0f) return;
  phase = 0;
  markShown = markShown ? 0 : 1;
}

void applyColours(o_multiCharakterMenu3d* self) {
  const o_options* o = charOptions(self);
  if (!o) return;
  // Copied because the options are read as const, while the setcolor slot takes a reference that
  // is not.
  r_vector colours[] = {o->color1, o->color2, o->color3};
  for (int i = 0; i < 3; ++i) {
    if (o_multiCharakter* b = self->body) SL_call(b, slot_multiCharakter_setcolor, i + 1, colours[i]);
    if (o_multiCharakterOben* u = self->upperBody) SL_call(u, slot_multiCharakter_setcolor, i + 1, colours[i]);
  }
}
void applyPerson(o_multiCharakterMenu3d* self) {
  const o_options* o = charOptions(self);
  // Without options person 0 is shown; a stored number out of range counts as 0 too.
  const int person = GLmpPerson(o ? o->net_person : 0);
  if (o_multiCharakter* b = self->body) {
    b->person = person;
    // Both parts store the person before the model changes, as the body's step chooses the upper
    // model again from the upper part's own number.
    changeModel(b, GLmpPersonBody(person));
  }
  if (o_multiCharakterOben* u = self->upperBody) {
    u->person = person;
    changeModel(u, GLmpPersonUpper(person));
  }
  applyColours(self);
}

void setRow(o_multiCharakterMenu3d* self, int row, const std::string& text) {
  if (o_custom_text* t = self->table) {
    SLstr<64> s;
    s = text;
    SL_call(t, slot_custom_text_updateText0, row, *s.s());
  }
}

o_multiCharakterMenu3d* fB_multiCharakterMenu3d__666init(o_multiCharakterMenu3d* self, int firstActive) {
  GLmenuParentInit(self, firstActive);
  fA_syskbdflush();
  o_options* o = charOptions(self);
  if (o) {
    // Runs before the name is copied, so the page starts from the name this call leaves in the
    // options.
    GLoptionsEnsureClientName(*o);
    self->name = o->net_clientname.str();
  }
  // Changes only the page's copy; do_it_always writes it back to the options.
  fB_strupper(self->name.s());
  const int person = GLmpPerson(o ? o->net_person : 0);
  self->upperBody = SL_new<o_multiCharakterOben, TXslObject*, int>(self, person);
  self->body = SL_new<o_multiCharakter, TXslObject*, int>(self, person);
  // The upper body has to exist before this link, through which the body's step places it.
  self->body->upper = self->upperBody.get();

  self->table = SL_new<o_custom_text>();
  // The order must match the kMpRow constants: person 0, colours 1 to 3, name 4, back 5. Clicks
  // and text updates address the rows by these numbers.
  constexpr const char* kRows[][2] = {{"PERSON  :", "PERSON  :"}, {"FARBE 1", "COLOR 1"},       {"FARBE 2", "COLOR 2"},
                                      {"FARBE 3", "COLOR 3"},     {"NAME :    ", "NAME :    "}, {"ZURÜCK", "BACK"}};
  SLstr<8> none;
  for (int row = 0; row < 6; ++row) {
    SLstr<32> text;
    // The umlaut is UTF-8 in the source, and the table is given Windows-1252 text.
    text = platform::utf8ToWindows1252(GLmenuLanguage() == 1 ? kRows[row][0] : kRows[row][1]);
    SL_call(self->table.get(), slot_custom_text_insertText, GLmenuTableRowY(row), kTableX, 0, 0, 0, *text.s(),
            *none.s(), *none.s(), *none.s());
  }
  const int32_t sliders[] = {o ? o->cSlider1 : 0, o ? o->cSlider2 : 0, o ? o->cSlider3 : 0};
  for (int i = 0; i < 3; ++i)
    self->bars[i] =
        SL_new<o_anzeige_balken, TXslObject*, int, float>(self, kMpRowColour1 + i, float(sliders[i]) * 0.01f);
  // Has to follow the creation of both parts, whose init functions set no colours themselves.
  applyColours(self);
  // Found by the name under which sl_menu_scene registers it, so that registration must have run.
  self->light = SL_newByName("menu_light_charakter");
  self->colourBase = {0.1f, 0.1f, 0.1f};
  self->firstLine = 1;
  self->lastLine = kMpRowBack;
  r_cmText3d r{};
  GLmenuSetLine(r, 0, "- CHARAKTER -", "- CHARAKTER -", 2, 4.0f);
  SL_call(self, slot_menu_parent3d_createMenuText3d, r);
  return self;
}

// Accepts an empty reference, and empties the reference after destroying, so removing the page
// twice does no harm to these members.
template <class T>
void destroy(SLref<T>& r) {
  if (T* o = r) SL_die(o);
  r = nullptr;
}

// Destroys what the page made but not the page object itself. The menu lines are taken to lie
// without gaps from 0, as the loop stops at the first empty one.
void fB_multiCharakterMenu3d_removeSelf(o_multiCharakterMenu3d* self) {
  for (int n = 0; n < kMenuLines; ++n) {
    TXslObject* line = self->menuTexts[n];
    if (!line) break;
    SL_die(line);
    self->menuTexts[n] = nullptr;
  }
  destroy(self->cursor);
  destroy(self->table);
  destroy(self->light);
  destroy(self->body);
  destroy(self->upperBody);
  for (int i = 0; i < 3; ++i)
    if (o_anzeige_balken* b = self->bars[i]) {
      // The knob goes before the bar, because the page reaches it only through the bar.
      if (TXslObject* k = b->knob) SL_die(k);
      SL_die(b);
      self->bars[i] = nullptr;
    }
}

int fB_multiCharakterMenu3d_nummer_der_defzeile_ermitteln(o_multiCharakterMenu3d* self) {
  // Example: cursorY 1.6 gives 1.1 * 2.02 = 2.22, so row 2. Negative values are sorted out before
  // the conversion, since int(-0.4) would be 0 and hit the person row. There is no upper limit;
  // the click handler ignores rows it does not know.
  const float row = (self->cursorY - 0.5f) * 2.02f;
  return row < 0 ? -1 : int(row);
}

void fC_multiCharakterMenu3d_defzeile_angeklickt(o_multiCharakterMenu3d* self, int row) {
  o_options* o = charOptions(self);
  if (!o) return;
  if (row == kMpRowPerson) {
    // Cycles 0, 1, 2 and back to 0. The stored number is normalised first, so a stray 7 counts as
    // 0 and becomes 1.
    o->net_person = GLmpPerson(o->net_person) + 1 > 2 ? 0 : GLmpPerson(o->net_person) + 1;
    applyPerson(self);
    return;
  }
  if (row >= 1 && row <= 3) {
    // 1.25 is slider depth 10 over cursor depth 8, so the knob comes to stand under the cursor:
    // cursorX 0.4 gives 0.5. From 1.2 outwards the value stays at the end of the bar.
    const float value = std::clamp(self->cursorX * 1.25f, -1.5f, 1.5f);
    int32_t* sliders[] = {&o->cSlider1, &o->cSlider2, &o->cSlider3};
    r_vector* colours[] = {&o->color1, &o->color2, &o->color3};
    *sliders[row - 1] = int32_t(self->cursorX * 100.0f);
    *colours[row - 1] = GLmpSliderColour(value + 1.5f, 3.0f);
    if (o_anzeige_balken* b = self->bars[row - 1]) SL_call(b, slot_anzeige_wert_updaten, value);
    // Reads the options again, so it must come after the new colour has been stored there.
    applyColours(self);
    return;
  }
  // The name row, -1 and rows past the last change nothing.
  if (row == kMpRowBack) self->result = kMpRowBack;
}

// A mouse click takes the row under the cursor; Enter and Escape the active line.
void fB_multiCharakterMenu3d_choosed(o_multiCharakterMenu3d* self) {
  self->wantIncrease = self->wantDecrease = 0;
  // Without a cursor object the active line counts, even for a click.
  const int row = self->cursor && fB_sigquery(kSigSelect) != 0
                      ? SL_call(self, slot_multiCharakterMenu3d_nummer_der_defzeile_ermitteln)
                      : int(self->activePoint);
  SL_call(self, slot_multiCharakterMenu3d_defzeile_angeklickt, row);
}

void fB_multiCharakterMenu3d_do_it_always(o_multiCharakterMenu3d* self) {
  cursorMark(self->blinkPhase, self->markShown);
  if (o_custom_text* t = self->table) SL_call(t, slot_custom_text_aktuelleZeileSetzen, int(self->activePoint));
  const o_options* o = charOptions(self);
  // Written on each call, so a change of person shows up without the click handler touching the
  // table.
  setRow(self, kMpRowPerson, std::string("PERSON  :") + kPersons[GLmpPerson(o ? o->net_person : 0)].shownAs);
  int result = self->keyResult;
  // Edits the page's name in place. It runs before the row and the options are written, so both
  // get the key typed in this step.
  fE_getKey(*self->name.s(), result, kMpClientNameMax, 0);
  self->keyResult = result;
  // The mark is added to the shown text only and never becomes part of the name.
  setRow(self, kMpRowName, "NAME :    " + self->name.str() + (self->markShown ? " I" : " "));
  // The name is stored on each call, so it needs no confirming and leaving the page does not lose
  // it.
  if (o_options* w = charOptions(self)) w->net_clientname = self->name.str();
}
// Registered for left and right, so those two do nothing on this page.
void fB_multiCharakterMenu3d_nothing(o_multiCharakterMenu3d*) {}

}  // namespace
}  // namespace sl_mp_charakter

int GLmpPerson(int stored) { return stored >= 0 && stored <= 2 ? stored : 0; }
uint32_t GLmpPersonBody(int person) {
  using namespace sl_mp_charakter;
  return kPersons[GLmpPerson(person)].body;
}
uint32_t GLmpPersonUpper(int person) {
  using namespace sl_mp_charakter;
  return kPersons[GLmpPerson(person)].upper;
}

// The record pointer points into the vector and holds only until the next push. That is why a new
// record is pushed first and the pointer taken from it.
void GLmpPaintColour(SLvec<TXobj3MaterialExt>& materials, int model, int key, const r_vector& colour) {
  using namespace sl_mp_charakter;
  if (key < 1 || key > 3) return;
  const uint32_t name = kNetColourMaterials[size_t(key - 1)];
  TXobj3MaterialExt* record = nullptr;
  for (int i = 0; i < materials.size(); ++i)
    if (materials[i].material.key == name) record = &materials[i];
  if (!record) {
    record = &materials.push();
    *record = {};
    // Without a model there is nothing to copy, and the record stays zeroed apart from what is set
    // below.
    if (model != 0) fD_spr3getmaterialdata(uint32_t(model), name, *record);
    // Name and flag are set after the copy, which would otherwise overwrite them.
    record->material.key = name;
    record->material.flags |= kPreviewRecordDrawn;
  }
  // Going through the packed integer rounds the preview to 8 bits a channel. A packed 0xFF8000
  // gives 1.0, 0.502 and 0.
  const int rgb = GLnetPackedColour(colour);
  const float channels[3] = {float((rgb >> 16) & 0xFF) / 255, float((rgb >> 8) & 0xFF) / 255, float(rgb & 0xFF) / 255};
  for (int k = 0; k < 3; ++k)
    record->material.light[kPreviewAmbient + k] = record->material.light[kPreviewDiffuse + k] = channels[k];
}

r_vector GLmpSliderColour(float value, float range) {
  // Example: value 1.75 of range 3 gives s = 3.5, so sector 3 with e = 0.5 * 0.4 = 0.2. The colour
  // is 0, 0.2, 0.4, and 0.1, 0.3, 0.5 after the lift at the end.
  const float s = value / range * 6.0f;
  const int sector = int(s);
  const float e = (s - float(sector)) * 0.4f;
  r_vector c;
  switch (sector) {
    case 0:
      c = {0.4f, 0.0f, e};
      break;
    case 1:
      c = {e, 0.0f, 0.4f};
      break;
    case 2:
    case 3:
      c = {0.0f, e, 0.4f};
      break;
    case 4:
      c = {e, 0.4f, 0.0f};
      break;
    // Takes sector 5, the greys, and also the very end of the range: value equal to range gives
    // sector 6 with e = 0, the darkest grey.
    default:
      c = {e, e, e};
      break;
  }
  // Lifts each channel by the same amount, so over the slider's range the channels lie between 0.1
  // and 0.5.
  return {c.x + 0.1f, c.y + 0.1f, c.z + 0.1f};
}

void SLregisterMpCharakter() {
  using namespace sl_mp_charakter;
  // Knob and bar put different functions into the same slot: a value sent to the bar is passed on,
  // one sent to the knob sets its target.
  SLclass<o_anzeige_cursor, o_base_nocam>("anzeige_cursor", 1)
      .init<&fB_anzeige_cursor__666init>()
      .state<nullptr, &s1_anzeige_cursor_start>("start")
      .method<&fB_mpModel_initAfterLoad>(slot_initAfterLoad)
      .method<&fC_anzeige_cursor_wert_updaten>(slot_anzeige_wert_updaten)
      .fields(&o_anzeige_cursor::page)
      .slots(6)
      .add();
  SLclass<o_anzeige_balken, o_base_nocam>("anzeige_balken", 1)
      .init<&fD_anzeige_balken__666init>()
      .state<nullptr, &s1_anzeige_balken_start>("start")
      .method<&fB_mpModel_initAfterLoad>(slot_initAfterLoad)
      .method<&fC_anzeige_balken_wert_updaten>(slot_anzeige_wert_updaten)
      .fields(&o_anzeige_balken::page, &o_anzeige_balken::knob)
      .slots(6)
      .add();
  SLclass<o_multiCharakterOben, o_base_nocam_material>("multiCharakterOben", 1)
      .init<&fC_multiCharakterOben__666init>()
      .state<nullptr, &s1_multiCharakterOben_start>("start")
      .method<&fB_previewPart_initAfterLoad>(slot_initAfterLoad)
      .method<&setcolor<o_multiCharakterOben>>(slot_multiCharakter_setcolor)
      .fields(&o_multiCharakterOben::page)
      .slots(11)
      .add();
  SLclass<o_multiCharakter, o_base_nocam_material>("multiCharakter", 1)
      .init<&fC_multiCharakter__666init>()
      .state<nullptr, &s1_multiCharakter_start>("start")
      .method<&fB_previewPart_initAfterLoad>(slot_initAfterLoad)
      .method<&setcolor<o_multiCharakter>>(slot_multiCharakter_setcolor)
      .fields(&o_multiCharakter::page, &o_multiCharakter::upper)
      .slots(11)
      .add();
  // The page registers no state of its own; its work hangs on the slots it fills for
  // menu_parent3d, besides the two for row lookup and row click.
  SLclass<o_multiCharakterMenu3d, o_menu_parent3d>("multiCharakterMenu3d", 1)
      .init<&fB_multiCharakterMenu3d__666init>()
      .method<&fB_multiCharakterMenu3d_do_it_always>(slot_menu_parent3d_do_it_always)
      .method<&fB_multiCharakterMenu3d_removeSelf>(slot_menu_parent3d_removeSelf)
      .method<&fB_multiCharakterMenu3d_choosed>(slot_menu_parent3d_choosed)
      .method<&fB_multiCharakterMenu3d_nothing>(slot_multiPage_left)
      .method<&fB_multiCharakterMenu3d_nothing>(slot_multiPage_right)
      .method<&fC_multiCharakterMenu3d_defzeile_angeklickt>(slot_multiCharakterMenu3d_defzeile_angeklickt)
      .method<&fB_multiCharakterMenu3d_nummer_der_defzeile_ermitteln>(
          slot_multiCharakterMenu3d_nummer_der_defzeile_ermitteln)
      .fields(&o_multiCharakterMenu3d::table, &o_multiCharakterMenu3d::body, &o_multiCharakterMenu3d::upperBody,
              &o_multiCharakterMenu3d::bars, &o_multiCharakterMenu3d::light, &o_multiCharakterMenu3d::name)
      .slots(18)
      .add();
}
