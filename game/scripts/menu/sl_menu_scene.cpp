// The scene behind the 3D menu: the box that turns and zooms between pages (its shield grows while it rests and
// shrinks while it moves), the menu camera and the three pulsing lights.
#include "game/scripts/menu/sl_menu_scene.h"

#include <algorithm>
#include <set>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "game/scripts/menu/sl_menu_page.h"
#include "natives/xsl_natives.h"

namespace sl_menu_scene {
namespace {

// Plays the menu box as a state machine, sizes the menu camera's view and pulses the lights. A
// resting box waits in start, turns boxRequest into one of seven time spans of its model, plays
// that span in the state of the same name and returns through created to start. The animation
// flags carry the choice from start to the states, and turnDone carries the end back to whoever
// asked. Box shield and lights share one helper that moves a value at a fixed rate. This table is
// read by animation number minus one, so its order must match flagOf and the template numbers.
constexpr TXmenuBoxAnim kAnims[] = {
    {"turn180_", 2.0f, 3.0f},
    {"turnH90_", 10.0f / 3.0f, 13.0f / 3.0f},
    {"turnHn90_", 14.0f / 3.0f, 17.0f / 3.0f},
    {"turnP90_", 6.0f, 7.0f},
    {"turnPn90_", 22.0f / 3.0f, 25.0f / 3.0f},
    {"zoomIn_", 1.0f / 3.0f, 5.0f / 3.0f},
    {"zoomOut_", 26.0f / 3.0f, 29.0f / 3.0f},
};
constexpr float kShieldSmall = 0.0001f;
constexpr float kShieldBig = 33.0f;
// Scale units per second: growing from 0.0001 to 33 takes about a third of a second.
constexpr float kShieldRate = 100.0f;

// Ends the running step as well as choosing the next state, so nothing after a call to it runs.
// The name is hashed and must match a registered state name exactly.
[[noreturn]] void go(TXslObject* self, const char* state) {
  SL_stateset(self, GLcrc32(state));
  SL_exit();
}

// Moves v toward target by rate per second of this step, stopping on it; true once there.
bool approach(float& v, float target, float rate) {
  // The step is clamped to the target in both directions, so the exact float comparison at the end
  // does become true.
  const float step = rate * SL_curdeltatime;
  if (v < target)
    v = v + step >= target ? target : v + step;
  else if (v > target)
    v = v - step <= target ? target : v - step;
  return v == target;
}

// The animation flag words in the order the idle state tests them.
int32_t* flagOf(o_menubox* b, int anim) {
  // This is the order of the animation numbers, not the order in which o_menubox declares the
  // words; zoomIn_ comes first there but is number 6 here.
  int32_t* const flags[] = {&b->turn180_,  &b->turnH90_, &b->turnHn90_, &b->turnP90_,
                            &b->turnPn90_, &b->zoomIn_,  &b->zoomOut_};
  return flags[SL_index(anim - 1, 7)];
}

// ---------------------------------------------------------------- shield

void setShieldScale(o_menubox* self, float target) {
  // The shield may be absent, as fB_createShield can fail; the box then runs on without one. Only
  // x and y are scaled, and y copies x so that the two cannot drift apart.
  auto* s = static_cast<o_base_nocam*>(self->shield.get());
  if (!s) return;
  approach(s->scale.x, target, kShieldRate);
  s->scale.y = s->scale.x;
}
void fB_menubox_smallShield(o_menubox* self) { setShieldScale(self, kShieldSmall); }
void fB_menubox_bigShield(o_menubox* self) { setShieldScale(self, kShieldBig); }

// ---------------------------------------------------------------- box

o_menubox* fA_menubox__666init(o_menubox* self) {
  // Slot 1 of the parent class is its init; it runs first so that the values below are set on top
  // of the parent's.
  reinterpret_cast<TXslObject* (*)(TXslObject*)>(GLslcppClass(SLclassIndex<o_basesprite>)->slots[1].fn)(self);
  self->model = GLmenuModel(kMenuBoxModel);
  self->position.z = 15.0f;
  self->scale = {5.0f, 5.0f, 5.0f};
  self->frameSounds = self->model != 0 ? 1 : 0;  // no frame sounds of a model that is not there
  return self;
}
void fB_menubox__666exit(o_menubox* self) {
  // The box owns its shield, so the shield is destroyed along with it.
  if (TXslObject* s = self->shield) SL_die(s);
  self->shield = nullptr;
}

// Returns 1 once the span is over and puts the time back to its start, so a caller that wants to
// rest on the last frame must set the time again. Time advances only when the model reports
// pictures. zoomIn_ runs from 1/3 to 5/3 and so lasts 4/3 seconds.
int fC_menubox_play_anim(o_menubox* self, float from, float to) {
  if (self->frameTime < from) self->frameTime = from;
  if (fB_spr3getpics(uint32_t(self->model)) != 0) self->frameTime += SL_curdeltatime;
  if (self->frameTime < to) return 0;
  self->frameTime = from;
  return 1;
}

// The animation a request asks for: a random turn never repeats the last one.
int chooseAnim(o_menubox* self) {
  // Numbers 1 to 5 are the turns. After a zoom lastAnim is 6 or 7, which no draw can equal, so any
  // turn may follow, even the one played before the zoom. A zoom request uses up a random number
  // too.
  int a = GLrandom();
  while (a % 5 + 1 == self->lastAnim) a = GLrandom();
  if (self->boxRequest == 3) return 7;
  if (self->boxRequest == 2) return 6;
  return a % 5 + 1;
}

// The resting state: it grows the shield and accepts a request. turnDone is cleared on acceptance,
// so a caller waiting on it cannot mistake the end of the previous animation for this one.
void s1_menubox_start(o_menubox* self) {
  if (!self->shield) fB_createShield(self->shield);
  fB_menubox_bigShield(self);
  if (self->boxRequest != 0) {
    self->turnDone = 0;
    const int anim = chooseAnim(self);
    // Cleared only after chooseAnim has read it; left set, the same request would start again
    // after the animation.
    self->boxRequest = 0;
    self->boxBusy = 1;
    self->lastAnim = anim;
    *flagOf(self, anim) = 1;
  }
  // Zooms are tested before turns, so a zoom wins if several flags are set. The other flags stay
  // set and are served on later returns to this state.
  for (int anim : {6, 7, 1, 2, 3, 4, 5})
    if (*flagOf(self, anim)) go(self, kAnims[anim - 1].state);
}
void s1_menubox_created(o_menubox* self) { go(self, "start"); }

// play_anim only raises a time that is too low, so the time must be set back here: a box resting
// at 29/3 after zoomOut_ would otherwise be past the end of turn180_, which is 3, and finish at
// once.
template <int Anim>
void s_menubox_anim(o_menubox* self) {
  self->frameTime = kAnims[Anim - 1].start;
}
template <int Anim>
void s1_menubox_anim(o_menubox* self) {
  const TXmenuBoxAnim& a = kAnims[Anim - 1];
  fB_menubox_smallShield(self);
  if (!fC_menubox_play_anim(self, a.start, a.end)) return;
  *flagOf(self, Anim) = 0;
  // The flag above and boxBusy are cleared before the state change, because go does not return; a
  // flag left set would replay the animation from start.
  self->boxBusy = 0;
  // play_anim has just rewound the time to the span's start; this puts the box on the last frame,
  // where it rests.
  self->frameTime = a.end;
  // The end of a zoom in is not reported: turnDone stays 0 until a turn or a zoom out ends.
  if (Anim != 6) self->turnDone = 1;
  go(self, "created");
}

// ---------------------------------------------------------------- camera

o_menu_camera* fF_menu_camera__666init(o_menu_camera* self, float z, float view1, float view2, float nearDistance,
                                       float farDistance) {
  reinterpret_cast<TXslObject* (*)(TXslObject*)>(GLslcppClass(SLclassIndex<o_camera>)->slots[1].fn)(self);
  reinterpret_cast<float*>(self)[12] = z;
  // The camera stands at z, so -z is its distance before the origin: -7 gives 7. view1 and view2
  // do not set the size, only the ratio of the two plane values; equal ones give a square plane.
  const float plane = GLmenuViewPlane(nearDistance, -z, fB_font3height(kMenuFont));
  self->w19 = plane;
  self->w20 = view1 > 0 ? plane * view2 / view1 : plane;
  self->w21 = nearDistance, self->w22 = farDistance;
  return self;
}

// ---------------------------------------------------------------- lights

void initLight(o_light* self, float z) {
  reinterpret_cast<TXslObject* (*)(TXslObject*)>(GLslcppClass(SLclassIndex<o_light>)->slots[1].fn)(self);
  GLmenuLightWord(self, 32) = 1.0f;
  GLmenuLightWord(self, 33) = 0.1f;
  GLmenuLightWord(self, 34) = 0.01f;
  GLmenuLightWord(self, 9) = z;
}
// A reference to one component of the first colour triple; the pulses change that component and
// leave the other two alone.
float& brightness(o_light* self) { return GLmenuLightWord(self, kMenuLightBrightness); }

o_menu_light_puls* fA_menu_light_puls__666init(o_menu_light_puls* self) {
  initLight(self, 10.0f);
  return self;
}
void s1_menu_light_puls_start(o_menu_light_puls* self) { go(self, "up"); }
// Rising from 0 to 2 at 0.5 a second takes 4 seconds, and so does the way down.
void s1_menu_light_puls_up(o_menu_light_puls* self) {
  if (approach(brightness(self), 2.0f, 0.5f)) go(self, "down");
}
void s1_menu_light_puls_down(o_menu_light_puls* self) {
  if (approach(brightness(self), 0.0f, 0.5f)) go(self, "up");
}

o_menu_light_puls_new* fA_menu_light_puls_new__666init(o_menu_light_puls_new* self) {
  initLight(self, -10.0f);
  return self;
}
void s1_menu_light_puls_new_start(o_menu_light_puls_new* self) {
  const bool there = approach(brightness(self), 1.0f, 0.5f);
  // The second colour follows at half brightness during this first rise only and then stays at
  // 0.5, since up and down do not write it. It is written before the state change, so the final
  // value is not lost.
  for (int k = 0; k < 3; ++k) GLmenuLightWord(self, kMenuLightSecondColour + k) = brightness(self) * 0.5f;
  if (there) go(self, "down");
}
void s1_menu_light_puls_new_down(o_menu_light_puls_new* self) {
  // From 1 down to 0.2 at a third per second takes 2.4 seconds. holdPulse is tested only while
  // falling, so a light that is rising finishes its rise before it can be held.
  if (approach(brightness(self), 0.2f, 1.0f / 3.0f)) go(self, "up");
  if (self->holdPulse) go(self, "test_");
}
void s1_menu_light_puls_new_up(o_menu_light_puls_new* self) {
  if (approach(brightness(self), 1.0f, 1.0f / 3.0f)) go(self, "down");
}
// An empty state without a way out: the brightness stays where the hold caught it.
void s1_menu_light_puls_new_test_(o_menu_light_puls_new*) {}

o_menu_light_charakter* fA_menu_light_charakter__666init(o_menu_light_charakter* self) {
  initLight(self, 0.0f);
  for (int k = 0; k < 3; ++k) GLmenuLightWord(self, kMenuLightSecondColour + k) = 1.0f;
  return self;
}

TXslObject* firstOf(const char* cls) {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, cls)) return o;
  return nullptr;
}

}  // namespace
}  // namespace sl_menu_scene

int32_t GLmenuModel(uint32_t id) {
  // The ids used here have their top bit set and are negative as int32_t, so callers must test the
  // result against 0 and not for being positive.
  if (GLbitGetType(id, 0, nullptr, nullptr)) return int32_t(id);
  static std::set<uint32_t> logged;
  if (logged.insert(id).second) D_safelog("menu: Modell #%08x fehlt\n", id);
  return 0;
}

const TXmenuBoxAnim& GLmenuBoxAnim(int number) {
  using namespace sl_menu_scene;
  return kAnims[SL_index(number - 1, 7)];
}

// Words are counted in floats from the start of the object; 36 is the size of the plain lights, so
// holdPulse at word 36 lies outside this range.
float& GLmenuLightWord(o_light* light, int word) { return reinterpret_cast<float*>(light)[SL_index(word, 36)]; }

float GLmenuViewPlane(float nearDistance, float eyeDistance, float lineHeight) {
  // Also keeps the division below from meeting a zero line height. A near distance of 1 gives a
  // width of 2, one of 0 or less gives 0.2.
  if (lineHeight <= 0 || nearDistance <= 0) return 2.0f * std::max(nearDistance, 0.1f);
  // One unit at the objects' depth spans what one line step of the page spans at the lines' depth.
  const float lineStep = lineHeight / kMenuLineSpread / (kMenuLineDepth + eyeDistance);
  // With near distance 1, eye distance 7 and a line height of 0.6 the line step is 1/19 and the
  // width 2 * 19 / 8 = 4.75. Taller lines make the plane narrower.
  return 2.0f * nearDistance / (lineStep * kMenuObjectDepth);
}

// The camera is not returned, which is why fA_removeMenuCamera has to look both objects up by
// class name.
TXslObject* fA_createMenuCamera() {
  SL_new<o_menu_camera>(-7.0f, 0.1f, 0.1f, 1.0f, 60.0f);
  return SL_new<o_menu_light_puls_new>();
}

// Removes at most one of each per call, and does nothing for one that is not found.
void fA_removeMenuCamera() {
  using namespace sl_menu_scene;
  if (TXslObject* c = firstOf("menu_camera")) SL_die(c);
  if (TXslObject* l = firstOf("menu_light_puls_new")) SL_die(l);
}

void fB_createShield(SLref<>& shield) {
  using namespace sl_menu_scene;
  auto* s = static_cast<o_base_nocam*>(SL_newByName("base_nocam"));
  // On failure the reference is left as it was, so the box's start state tries again on its next
  // step.
  if (!s) return;
  s->model = GLmenuModel(kMenuShieldModel);
  // Starts at the small size so that bigShield makes it grow into view.
  s->scale.x = s->scale.y = kShieldSmall;
  s->position.z = -25.0f;
  shield = s;
}

// The state names must equal the strings given to go, those in kAnims included, and each template
// number must be the place in kAnims plus one: turn180_ is 1, zoomIn_ is 6.
void SLregisterMenuScene() {
  using namespace sl_menu_scene;
  SLclass<o_menubox, o_basesprite>("menubox", 1)
      .init<&fA_menubox__666init>()
      .exit<&fB_menubox__666exit>()
      .state<nullptr, &s1_menubox_start>("start")
      .method<&fB_menubox_smallShield>(slot_menubox_smallShield)
      .method<&fB_menubox_bigShield>(slot_menubox_bigShield)
      .method<&fC_menubox_play_anim>(slot_menubox_play_anim)
      .state<nullptr, &s1_menubox_created>("created")
      .state<&s_menubox_anim<6>, &s1_menubox_anim<6>>("zoomIn_")
      .state<&s_menubox_anim<7>, &s1_menubox_anim<7>>("zoomOut_")
      .state<&s_menubox_anim<1>, &s1_menubox_anim<1>>("turn180_")
      .state<&s_menubox_anim<2>, &s1_menubox_anim<2>>("turnH90_")
      .state<&s_menubox_anim<3>, &s1_menubox_anim<3>>("turnHn90_")
      .state<&s_menubox_anim<4>, &s1_menubox_anim<4>>("turnP90_")
      .state<&s_menubox_anim<5>, &s1_menubox_anim<5>>("turnPn90_")
      .fields(&o_menubox::shield)
      .slots(17)
      .add();
  SLclass<o_menu_camera, o_camera>("menu_camera", 1).init<&fF_menu_camera__666init>().slots(5).add();
  SLclass<o_menu_light_puls, o_light>("menu_light_puls", 1)
      .init<&fA_menu_light_puls__666init>()
      .state<nullptr, &s1_menu_light_puls_start>("start")
      .state<nullptr, &s1_menu_light_puls_up>("up")
      .state<nullptr, &s1_menu_light_puls_down>("down")
      .slots(7)
      .add();
  SLclass<o_menu_light_puls_new, o_light>("menu_light_puls_new", 1)
      .init<&fA_menu_light_puls_new__666init>()
      .state<nullptr, &s1_menu_light_puls_new_start>("start")
      .state<nullptr, &s1_menu_light_puls_new_up>("up")
      .state<nullptr, &s1_menu_light_puls_new_down>("down")
      .state<nullptr, &s1_menu_light_puls_new_test_>("test_")
      .slots(8)
      .add();
  SLclass<o_menu_light_charakter, o_light>("menu_light_charakter", 1).init<&fA_menu_light_charakter__666init>().add();
  SL_addfunction<&fA_createMenuCamera>();
  SL_addfunction<&fA_removeMenuCamera>();
  SL_addfunction<&fB_createShield>();
}
