// The marker editor's keys and text entry, and the markers' floating texts.
#include "game/scripts/world/sl_markereditor.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/natives/sl_func.h"
#include "game/natives/sl_marker.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_camera.h"
#include "game/scripts/world/sl_dev_keys.h"
#include "game/scripts/world/sl_event_support.h"
#include "natives/xsl_natives.h"

namespace sl_markereditor {
namespace {

constexpr uint32_t kMarkerStill = 72;  // base flags: lies still, not solid
constexpr float kMarkerScale = 0.01f;
constexpr uint32_t kMarkerFont = 0x100A0000u;
constexpr float kMarkerTextScale = 0.1f;
constexpr float kMarkerTextSpacing = 0.1f;

// The editor is a developer aid: its keys and texts live only while the options allow the developer keys.
bool developerKeys() {
  const o_options* o = GLoptionsObject();
  return o && o->cheat_keys != 0;
}

std::string textOf(const r_marker& m) { return std::string(m.text, m.length); }
bool deleted(const r_marker& m) { return textOf(m) == kMarkerDeletedText; }

r_marker record(int index) {
  r_marker m{};
  m.capacity = kMarkerTextCapacity;
  fC_getmarker(index, m);
  return m;
}
void store(int index, r_marker& m) { fC_setmarker(index, m); }

o_player_beine* levelPlayer() {
  TXslObject* p = GLeventLevelSlot0();
  return p && GLslcppObjectIsA(p, "player_beine") ? static_cast<o_player_beine*>(p) : nullptr;
}

// The camera the developer looks through: the player's, else the first camera there is.
o_camera* viewCamera() {
  if (o_player_beine* p = levelPlayer())
    if (TXslObject* k = p->kamera.get(); k && GLslcppObjectIsA(k, "camera")) return static_cast<o_camera*>(k);
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "camera")) return static_cast<o_camera*>(o);
  return nullptr;
}

o_marker* selected(o_markereditor* self) {
  TXslObject* o = self->auswahl.get();
  return o && GLslcppObjectIsA(o, "marker") ? static_cast<o_marker*>(o) : nullptr;
}

o_marker* markerObject(int index) {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "marker") && static_cast<o_marker*>(o)->index == index) return static_cast<o_marker*>(o);
  return nullptr;
}

void select(o_markereditor* self, o_marker* m) {
  if (o_marker* old = selected(self)) old->eingabe = 0;
  self->auswahl = m;
}

o_marker* makeMarker(o_markereditor* self, int index) {
  return SL_new<o_marker, int, TXslObject*>(index, static_cast<TXslObject*>(self));
}

// ---------------------------------------------------------------- marker

o_marker* fC_marker__666init(o_marker* self, int index, TXslObject* editor) {
  const r_marker m = record(index);
  GLbaseInit(self, 0, m.position, 1);
  self->entry.min = self->entry.max = self->position;
  SL_call(self, slot_initAfterLoad);
  self->scale = {kMarkerScale, kMarkerScale, kMarkerScale};
  self->flags |= kMarkerStill;
  self->index = index;
  self->sichtbar = 1;
  self->editor = editor;
  return self;
}

// The yaw (degrees) that turns a text to face the view being drawn, so that it reads left to right from there: the
// view's forward axis (the third row of its world-to-camera matrix) taken about the vertical. Outside a view, the
// developer's camera's yaw (a camera turned by yaw sees the world turned by -yaw).
float facingYaw() {
  if (const CXmatCamera* view = GLslcppTransform().camera) {
    const float x = (*view)[CXmatCamera::kW2C + 8], z = (*view)[CXmatCamera::kW2C + 10];
    if (x != 0 || z != 0) return std::atan2(x, z) * kSlRadToDeg;
  }
  o_camera* cam = viewCamera();
  return cam ? -GLcameraAngles(cam).y : 0;
}

// One line of floating text whose top is centred on `at`, turned by yaw about the vertical.
void drawLine(const std::string& line, const CXvec3& at, float yaw) {
  SLstr<254> text;  // the longest script string
  text = line;
  const float width = fD_font3strwidth(kMarkerFont, *text.s(), kMarkerTextSpacing);
  fA_vecmatinit();
  r_vector place{at.x, at.y, at.z};
  fB_vecmatmove(place);
  fB_vecmatroty(yaw);
  fB_vecmatscale(kMarkerTextScale);
  r_vector centre{-width / 2, 0, 0};
  fB_vecmatmove(centre);
  fD_font3puts(kMarkerFont, *text.s(), kMarkerTextSpacing);
}

// Stepped in the view's drawing pass (step priority 8), where the script transform has the view.
void s1_marker_start(o_marker* self) {
  TXslObject* e = self->editor.get();
  if (!developerKeys() || !self->sichtbar || !e || !static_cast<o_markereditor*>(e)->zeigen) return;
  if (self->index < 0 || self->index >= fA_getnrmarker()) return;
  const r_marker m = record(self->index);
  if (deleted(m)) return;
  std::string text = textOf(m);
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (self->eingabe) text += '?';
  const float yaw = facingYaw();
  drawLine(text, self->position, yaw);
  // "MARKER <n>" one line lower: a marker made where the developer stands (its top at his eye) shows both lines
  // above the floor.
  const float line = fB_font3height(kMarkerFont) * kMarkerTextScale;
  drawLine("MARKER " + std::to_string(self->index + 1), self->position + CXvec3{0, line, 0}, yaw);
}

// ---------------------------------------------------------------- editor

o_markereditor* fA_markereditor__666init(o_markereditor* self) {
  self->zeigen = 1;
  return self;
}

void fB_markereditor_clearMarkerList(o_markereditor* self) {
  self->auswahl = nullptr;
  for (int i = GLslcppObjectCount() - 1; i >= 0; --i)
    if (TXslObject* o = GLslcppEnumObject(i); o && GLslcppObjectIsA(o, "marker")) SL_die(o);
}

void fB_markereditor_updateMarkerList(o_markereditor* self) {
  SL_call(self, slot_markereditor_clearMarkerList);
  for (int i = 0; i < fA_getnrmarker(); ++i) makeMarker(self, i);
  D_safelog("markereditor: level %i has %i markers\n", self->datei, fA_getnrmarker());
}

void save(o_markereditor* self) { fB_savemarker(uint32_t(self->datei)); }

void selectNearest(o_markereditor* self) {
  o_camera* cam = viewCamera();
  if (!cam) return;
  const CXvec3 at = GLcameraPosition(cam);
  int best = -1;
  float bestDistance = std::numeric_limits<float>::max();
  for (int i = 0; i < fA_getnrmarker(); ++i) {
    const r_marker m = record(i);
    if (deleted(m)) continue;
    const float dx = m.position.x - at.x, dy = m.position.y - at.y, dz = m.position.z - at.z;
    const float d = dx * dx + dy * dy + dz * dz;
    if (d < bestDistance) bestDistance = d, best = i;
  }
  select(self, best >= 0 ? markerObject(best) : nullptr);
}

void insertAtCamera(o_markereditor* self) {
  o_camera* cam = viewCamera();
  if (!cam) return;
  const CXvec3 p = GLcameraPosition(cam), a = GLcameraAngles(cam);
  r_marker m{};
  m.capacity = kMarkerTextCapacity;
  m.position = {p.x, p.y, p.z};
  m.angles = {a.x, a.y, a.z};
  const int index = fA_getnrmarker();
  store(index, m);
  select(self, makeMarker(self, index));
}

// The player stands so that its eye is at the marker, looking the marker's way.
void goTo(int index) {
  o_player_beine* p = levelPlayer();
  if (!p) return;
  const r_marker m = record(index);
  p->position = {m.position.x, m.position.y - p->augen.y, m.position.z};
  p->angles.y = 360 - m.angles.y;
}

void step(o_markereditor* self, int by) {
  const int count = fA_getnrmarker();
  if (count == 0) return;
  const o_marker* m = selected(self);
  int index = (m ? m->index : -1) + by;
  index = index < 0 ? 0 : (index >= count ? count - 1 : index);
  select(self, markerObject(index));
  goTo(index);
}

void s1_markereditor_start(o_markereditor* self) {
  if (!developerKeys()) return;
  if (o_marker* m = selected(self)) m->eingabe = !m->eingabe;
  if (GLdevScanPushed(kMarkerScanSpace)) selectNearest(self);
  if (GLdevScanPushed(kMarkerScanInsert)) insertAtCamera(self);
  if (GLdevScanPushed(kMarkerScanDelete))
    if (o_marker* m = selected(self)) {
      r_marker r = record(m->index);
      std::memcpy(r.text, kMarkerDeletedText, 3);
      r.length = 3;
      store(m->index, r);
      save(self);
    }
  if (GLdevScanPushed(kMarkerScanPgUp)) step(self, 1);
  if (GLdevScanPushed(kMarkerScanPgDn)) step(self, -1);
  if (GLdevScanPushed(kMarkerScanHome))
    if (o_marker* m = selected(self))
      if (o_camera* cam = viewCamera()) {
        r_marker r = record(m->index);
        const CXvec3 p = GLcameraPosition(cam), a = GLcameraAngles(cam);
        r.position = {p.x, p.y, p.z};
        r.angles = {a.x, a.y, a.z};
        store(m->index, r);
        m->position = p;
        m->entry.min = m->entry.max = p;
      }
  if (GLdevScanPushed(kMarkerScanEnd)) self->zeigen = !self->zeigen;
  if (GLdevScanPushed(kMarkerScanReturn) && selected(self)) SL_stateset(self, GLcrc32("editmarker"));
}

// Text entry: the host clears the game's keys (input mode 0), so typing moves nobody; the characters come from the
// key queue, whose old entries (the Return that opened the entry among them) are dropped first.
void s_markereditor_editmarker(o_markereditor* self) {
  fB_setinputmode(0);
  fA_syskbdflush();
  if (o_marker* m = selected(self)) m->eingabe = 1;
}

void leaveEntry(o_markereditor* self) {
  fB_setinputmode(1);
  SL_stateset(self, kSlStartCrc);
}

void s1_markereditor_editmarker(o_markereditor* self) {
  o_marker* m = selected(self);
  if (!m) return leaveEntry(self);
  m->eingabe = !m->eingabe;
  while (fA_syskbdpressed() > 0) {
    const int key = fA_syskbdgetch();
    r_marker r = record(m->index);
    if (key == kDevKeyBackspace) {
      if (r.length > 0) --r.length;
    } else if (key == kDevKeyReturn) {
      store(m->index, r);
      save(self);
      m->eingabe = 0;
      return leaveEntry(self);
    } else if (key >= 32 && key <= 254 && r.length < kMarkerTextCapacity) {
      r.text[r.length++] = char(key);
    } else {
      continue;  // key-downs without a character
    }
    store(m->index, r);
  }
}

// An editor that goes during an entry gives the game its keys back.
void fB_markereditor__666exit(o_markereditor* self) {
  if (self->stateCrc == GLcrc32("editmarker")) fB_setinputmode(1);
}

}  // namespace
}  // namespace sl_markereditor

void SLregisterMarkerEditor() {
  using namespace sl_markereditor;
  SLclass<o_marker, o_base>("marker", 8)
      .init<&fC_marker__666init>()
      .state<nullptr, &s1_marker_start>("start")
      .fields(&o_marker::editor)
      .add();
  SLclass<o_markereditor>("markereditor", 1)
      .init<&fA_markereditor__666init>()
      .exit<&fB_markereditor__666exit>()
      .method<&fB_markereditor_clearMarkerList>(slot_markereditor_clearMarkerList)
      .method<&fB_markereditor_updateMarkerList>(slot_markereditor_updateMarkerList)
      .state<nullptr, &s1_markereditor_start>("start")
      .state<&s_markereditor_editmarker, &s1_markereditor_editmarker>("editmarker")
      .fields(&o_markereditor::auswahl)
      .slots(kMarkerEditorSlots)
      .add();
}
