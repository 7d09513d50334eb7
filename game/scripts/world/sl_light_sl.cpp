// `light_sl`: pulses, flickers and the alarm pulse of one shared light colour, written through the level's
// comparison so that an unchanged colour never moves the entry's change stamp.
#include "game/scripts/world/sl_light_sl.h"

#include "core/xcrc32.h"
#include "game/scripts/root/sl_root.h"

namespace {

// Float steps drift (five steps of 0.2 from 1.0 leave a few millionths): closer than this counts as arrived.
constexpr float kArrived = 1e-5f;

// Moves `v` by `step` towards `target`; true (and `v` = target) on reaching or passing it, also from equal.
bool approach(float& v, float target, float step) {
  // The sign of the move follows from where `v` stands, so `step` must not be negative.
  if (v < target) {
    v += step;
    if (v >= target - kArrived) return v = target, true;
    return false;
  }
  // An equal value takes this branch too: it drops below the target, is snapped back and reports
  // arrival, which the pulses use to turn round on their first step.
  v -= step;
  if (v <= target + kArrived) return v = target, true;
  return false;
}

// A full swing between 0 and 1 takes half a second: a delta of 0.1 gives steps of 0.2, so five of
// them.
float pulseStep() { return SL_curdeltatime * 2.0f; }

// The pulses and the flicker work on `farbe` alone; the shared entry numbered `style` changes only
// through this call.
void writeColour(o_light_sl* self) {
  if (SL_call(self, slot_light_sl_ausreichendeVeraenderung) != 0) fC_lev1setlightcolor(self->style, self->farbe);
}

// The name must be spelled as in SLregisterLightSl, since only its checksum is passed on.
void enter(o_light_sl* self, const char* state) { SL_stateset(self, GLcrc32(state)); }

o_light_sl* fB_light_sl__666init(o_light_sl* self, TXslObject* loader) {
  // Black becomes entry 0 even without a loader, so the ten colours pushed by startFlicker land at
  // indices 1 to 10.
  self->flackerTabelle.push() = {0, 0, 0};
  if (!loader) return self;
  SL_call(loader, slot_level_getString, GLcrc32("name"), *self->name.s());
  SL_call(loader, slot_level_getFixed, GLcrc32("brightness"), self->brightness);
  SL_call(loader, slot_level_getFixed, GLcrc32("wait"), self->wait);
  SL_call(loader, slot_level_getFixed, GLcrc32("style"), self->style);
  return self;
}

// Answers 1 for any colour, so with this method in the slot writeColour goes ahead each time.
int fA_light_sl_ausreichendeVeraenderung(o_light_sl*) { return 1; }
// Only the alarm pulse reads `an`; the flip relies on it being 0 or 1.
void fA_light_sl_trigger(o_light_sl* self) { self->an = 1 - self->an; }

struct TXlightStyleState {
  int style;
  const char* state;
};
constexpr TXlightStyleState kStyleStates[] = {
    {1, "puls_weiss_schwarz"},     {2, "puls_schwarz_weiss"},         {3, "puls_schwarz_rot"},
    {4, "puls_schwarz_gruen"},     {5, "puls_schwarz_blau"},          {6, "puls_schwarz_gelb"},
    {20, "flacker_schwarz_weiss"}, {21, "flacker_schwarz_rot"},       {22, "flacker_schwarz_gruen"},
    {23, "flacker_schwarz_blau"},  {30, "alert_trigger_schwarz_rot"},
};

// Leaves "start" on its first step. Style 21 leads to "flacker_schwarz_rot", while a style missing
// from the table, such as 7, ends in "nothing".
void s1_light_sl_start(o_light_sl* self) {
  for (const TXlightStyleState& s : kStyleStates)
    if (s.style == self->style) return enter(self, s.state);
  enter(self, "nothing");
}

// ---- white pulses: every component towards `zielfarbe`, which flips when one arrives

void whitePulse(o_light_sl* self) {
  // One step serves all three components, which start equal, so they stay grey and arrive
  // together.
  const float step = pulseStep();
  const bool r = approach(self->farbe.x, self->zielfarbe.x, step);
  const bool g = approach(self->farbe.y, self->zielfarbe.y, step);
  const bool b = approach(self->farbe.z, self->zielfarbe.z, step);
  writeColour(self);
  // The flip works because each target component is either 0 or 1.
  if (r || g || b) self->zielfarbe = {1 - self->zielfarbe.x, 1 - self->zielfarbe.y, 1 - self->zielfarbe.z};
}
void startWhite(o_light_sl* self, float level) {
  self->farbe = {level, level, level};
  // From white this fades down at once. From black the value already equals the target, so the
  // first step only reports arrival and turns the target to 1, and the rise begins on the second.
  self->zielfarbe = {0, 0, 0};
  writeColour(self);
}
void s_light_sl_puls_weiss_schwarz(o_light_sl* self) { startWhite(self, 1); }
void s_light_sl_puls_schwarz_weiss(o_light_sl* self) { startWhite(self, 0); }
void s1_light_sl_white(o_light_sl* self) { whitePulse(self); }

// ---- coloured pulses: the style's components towards `richtung`

void colourPulse(o_light_sl* self, bool r, bool g, bool b) {
  // `richtung` is 0 or 1 here, the target shared by the chosen components; the others keep the 0
  // that startColour gave them.
  const float step = pulseStep(), target = float(self->richtung);
  bool arrived = false;
  // `|=` evaluates its right side even when `arrived` is already true, so yellow moves both red
  // and green in the same step.
  if (r) arrived |= approach(self->farbe.x, target, step);
  if (g) arrived |= approach(self->farbe.y, target, step);
  if (b) arrived |= approach(self->farbe.z, target, step);
  writeColour(self);
  if (arrived) self->richtung = 1 - self->richtung;
}
// The pulse begins at full colour with the target also full: the first step arrives without a
// visible change and flips `richtung` to 0, then the fade to black starts.
void startColour(o_light_sl* self, r_vector colour) {
  self->farbe = colour;
  self->richtung = 1;
  writeColour(self);
}
void s_light_sl_rot(o_light_sl* self) { startColour(self, {1, 0, 0}); }
void s_light_sl_gruen(o_light_sl* self) { startColour(self, {0, 1, 0}); }
void s_light_sl_blau(o_light_sl* self) { startColour(self, {0, 0, 1}); }
void s_light_sl_gelb(o_light_sl* self) { startColour(self, {1, 1, 0}); }
void s1_light_sl_rot(o_light_sl* self) { colourPulse(self, true, false, false); }
void s1_light_sl_gruen(o_light_sl* self) { colourPulse(self, false, true, false); }
void s1_light_sl_blau(o_light_sl* self) { colourPulse(self, false, false, true); }
void s1_light_sl_gelb(o_light_sl* self) { colourPulse(self, true, true, false); }

// ---- flicker: a table of eleven colours walked at the style's rate

constexpr float kFlickerLevels[10] = {0.5f, 0.25f, 0.5f, 0.4f, 0.2f, 0.7f, 0.25f, 0.8f, 0.1f, 0.0f};

// The flicker colour of table index 1..10 for a channel mask (1 the level, 0 the dim 0.1); index 10 is black.
r_vector flickerColour(int index, bool r, bool g, bool b) {
  // Must be handled apart, because the dim 0.1 would otherwise remain in the channels outside the
  // mask.
  if (index == 10) return {0, 0, 0};
  // `index` must be at least 1, as entry 0 is not made here.
  const float level = kFlickerLevels[index - 1];
  if (index == 9) return {0.1f, 0.1f, 0.1f};
  // Index 6 with only red chosen has level 0.7 and gives {0.7, 0.1, 0.1}.
  const auto pick = [level](bool on) { return on ? level : 0.1f; };
  return {pick(r), pick(g), pick(b)};
}

void startFlicker(o_light_sl* self, float tempo, bool r, bool g, bool b) {
  for (int i = 1; i <= 10; ++i) self->flackerTabelle.push() = flickerColour(i, r, g, b);
  // For the flicker `richtung` is no direction but the wrap limit, and must stay the last index of
  // the table.
  self->richtung = 10;
  self->flackerTempo = tempo;
  self->farbe = self->flackerTabelle[0];
  writeColour(self);
}
void s_light_sl_flacker_weiss(o_light_sl* self) { startFlicker(self, 12, true, true, true); }
void s_light_sl_flacker_rot(o_light_sl* self) { startFlicker(self, 13, true, false, false); }
void s_light_sl_flacker_gruen(o_light_sl* self) { startFlicker(self, 14, false, true, false); }
void s_light_sl_flacker_blau(o_light_sl* self) { startFlicker(self, 15, false, false, true); }

void s1_light_sl_flicker(o_light_sl* self) {
  // With tempo 12 and a delta of 0.05 the position grows by 0.6, so 0.6, 1.2 and 1.8 pick entries
  // 0, 1 and 1.
  self->flackerPos += self->flackerTempo * SL_curdeltatime;
  // Wrapping before the lookup keeps the index within 0 to 10; the overshoot is dropped, not
  // carried over.
  if (self->flackerPos > float(self->richtung)) self->flackerPos = 0;
  const int index = int(self->flackerPos);
  // On an exact whole position, as right after the wrap to 0, the previous colour stays for this
  // step.
  if (self->flackerPos == float(index)) return;
  self->farbe = self->flackerTabelle[index];
  writeColour(self);
}

// ---- the alarm pulse: red only, and only while switched on

void s_light_sl_alert(o_light_sl* self) {
  // Starts from the colour the entry already has, so green and blue keep the level's values while
  // only red pulses.
  fC_lev1getlightcolor(self->style, self->farbe);
  self->richtung = 0;
  writeColour(self);
}
void s1_light_sl_alert(o_light_sl* self) {
  // Switching off freezes the colour where it is; switching on again resumes from there in the
  // same direction.
  if (self->an == 0) return;
  const bool arrived = approach(self->farbe.x, float(self->richtung), pulseStep());
  writeColour(self);
  if (arrived) self->richtung = 1 - self->richtung;
}

// Writes no colour, so the entry keeps the one it had.
void s1_light_sl_nothing(o_light_sl*) {}

}  // namespace

void SLregisterLightSl() {
  // Each state pairs an entry function with a step function, nullptr where nothing needs
  // preparing. Both white pulses share one step, as do the four flickers, and differ only in what
  // their entry function sets up.
  SLclass<o_light_sl, void>("light_sl", kLightSlPriority)
      .init<&fB_light_sl__666init>()
      .method<&fA_light_sl_ausreichendeVeraenderung>(slot_light_sl_ausreichendeVeraenderung)
      .method<&fA_light_sl_trigger>(slot_light_sl_trigger)
      .state<nullptr, &s1_light_sl_start>("start")
      .state<&s_light_sl_puls_weiss_schwarz, &s1_light_sl_white>("puls_weiss_schwarz")
      .state<&s_light_sl_puls_schwarz_weiss, &s1_light_sl_white>("puls_schwarz_weiss")
      .state<&s_light_sl_rot, &s1_light_sl_rot>("puls_schwarz_rot")
      .state<&s_light_sl_gruen, &s1_light_sl_gruen>("puls_schwarz_gruen")
      .state<&s_light_sl_blau, &s1_light_sl_blau>("puls_schwarz_blau")
      .state<&s_light_sl_gelb, &s1_light_sl_gelb>("puls_schwarz_gelb")
      .state<&s_light_sl_flacker_weiss, &s1_light_sl_flicker>("flacker_schwarz_weiss")
      .state<&s_light_sl_flacker_rot, &s1_light_sl_flicker>("flacker_schwarz_rot")
      .state<&s_light_sl_flacker_gruen, &s1_light_sl_flicker>("flacker_schwarz_gruen")
      .state<&s_light_sl_flacker_blau, &s1_light_sl_flicker>("flacker_schwarz_blau")
      .state<&s_light_sl_alert, &s1_light_sl_alert>("alert_trigger_schwarz_rot")
      .state<nullptr, &s1_light_sl_nothing>("nothing")
      .fields(&o_light_sl::flackerTabelle, &o_light_sl::name)
      .slots(18)
      .add();
}
