// The briefing and the end animation: each has its own camera and pulsing light and plays its model's opening
// span; the briefing then types its text entry's lines as typed screen lines, waits for the world's close request,
// removes the lines and plays the closing span; the end animation waits for a new key or fire instead.
#include "game/scripts/menu/sl_brief.h"

#include <algorithm>
#include <bit>

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "game/scripts/menu/sl_goal_screens.h"
#include "game/scripts/menu/sl_hud_text.h"
#include "game/scripts/menu/sl_menu_scene.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"

namespace {

[[noreturn]] void goTo(TXslObject* self, const char* state) {
  SL_stateset(self, GLcrc32(state));
  SL_exit();
}

float animTime(const o_base_nocam* self) { return std::bit_cast<float>(self->w8); }

// The model's time from at least `from` on by the frame time, clamped at `to` (1 then). The time runs also when
// the model is missing, so the flow is the same without the data.
int playAnim(o_base_nocam* self, float from, float to) {
  float t = std::max(animTime(self), from);
  t += SL_curdeltatime;
  const bool done = t >= to;
  self->w8 = std::bit_cast<int32_t>(std::min(t, to));
  return done ? 1 : 0;
}

void makeScene(o_base_nocam* self, SLref<>& camera, SLref<>& light, uint32_t model) {
  self->scale = {10, 10, 10};
  self->position = {0, 0, 37};
  self->model = GLmenuModel(model);
  if (auto* c = static_cast<o_camera*>(SL_newByName("camera"))) {
    reinterpret_cast<float*>(c)[12] = -7.0f;
    c->w19 = 0.1f, c->w20 = 0.1f, c->w21 = 0.3f, c->w22 = 500.0f;
    camera = c;
  }
  if (auto* l = static_cast<o_light*>(SL_newByName("menu_light_puls"))) {
    for (int k = 0; k < 3; ++k) GLmenuLightWord(l, kMenuLightBrightness + k) = 0.5f;
    light = l;
  }
}
void removeScene(SLref<>& camera, SLref<>& light) {
  if (TXslObject* c = camera) SL_die(c);
  if (TXslObject* l = light) SL_die(l);
  camera = nullptr, light = nullptr;
}

// Text key n of the briefing entry into the line buffer; false when there is none.
bool briefLine(o_m_brief* self, int key) {
  return fD_textget(*self->zeilenText.s(), uint32_t(self->textId), key) != 0 && self->zeilenText.length > 0;
}

// ---- m_brief

o_m_brief* fD_m_brief__666init(o_m_brief* self, int textId, float x, float y) {
  self->textId = textId;
  self->x = x, self->y = y;
  makeScene(self, self->kamera, self->licht, GLbriefModel(textId - kBriefTextBase));
  self->zeilenIndex = 1;
  // A level without briefing text has no briefing: finished at once (asking for a missing entry is fatal).
  if (!GLbitGetType(uint32_t(textId), 0, nullptr, nullptr) || !briefLine(self, 1)) self->fertig = 1;
  SL_stateset(self, GLcrc32(self->fertig ? "stop" : "aktiv"));
  return self;
}
void fB_m_brief__666exit(o_m_brief* self) {
  SL_call(self, slot_m_brief_kill_text);
  removeScene(self->kamera, self->licht);
}

int fE_m_brief_play_anim(o_m_brief* self, float from, float to, int) { return playAnim(self, from, to); }
void fB_m_brief_kill_text(o_m_brief* self) {
  for (int i = 0; i < self->zeilen.size(); ++i)
    if (TXslObject* line = self->zeilen[i]) SL_die(line);
  self->zeilen.clear();
}
int fB_m_brief_isReady(o_m_brief* self) {
  return self->fertig || (self->stateCrc != GLcrc32("aktiv") && self->stateCrc != kSlStartCrc);
}
void fB_m_brief_close(o_m_brief* self) { self->schliessen = 1; }
int fB_m_brief_isClosed(o_m_brief* self) { return self->fertig; }

void s1_m_brief_start(o_m_brief* self) { goTo(self, "aktiv"); }
void s1_m_brief_aktiv(o_m_brief* self) {
  if (SL_call(self, slot_m_brief_play_anim, 0.0f, kBriefOpenEnd, self->model)) goTo(self, "schrifft");
}
void s1_m_brief_schrifft(o_m_brief* self) {
  if (const int n = self->zeilen.size(); n > 0) {
    TXslObject* last = self->zeilen[n - 1];
    if (last && (last->stateCrc != GLcrc32("wait") || last->stateTime < kBriefLinePause)) return;
  }
  if (!briefLine(self, self->zeilenIndex)) goTo(self, "warten");
  const int lineHeight = GLhudTextOut().fontHeight(kTextScreenFont) + 2;
  const float y = self->y + float(lineHeight * self->zeilenAnzahl);
  self->zeilen.push() = GLgoalScreenNew("screen_goal_cursor", self->zeilenText.str(), self->x, y, false);
  ++self->zeilenAnzahl;
  ++self->zeilenIndex;
}
void s1_m_brief_warten(o_m_brief* self) {
  if (self->schliessen) goTo(self, "stop");
}
void s_m_brief_stop(o_m_brief* self) { SL_call(self, slot_m_brief_kill_text); }
void s1_m_brief_stop(o_m_brief* self) {
  if (self->fertig) return;
  if (SL_call(self, slot_m_brief_play_anim, kBriefCloseStart, kBriefCloseEnd, self->model)) self->fertig = 1;
}

// ---- ende_anim

bool fireHeld() { return fB_sigquery(kWorldFireSignal) != 0; }

o_ende_anim* fA_ende_anim__666init(o_ende_anim* self) {
  makeScene(self, self->kamera, self->licht, kEndAnimModel);
  return self;
}
void fB_ende_anim__666exit(o_ende_anim* self) { removeScene(self->kamera, self->licht); }

int fE_ende_anim_play_anim(o_ende_anim* self, float from, float to, int) { return playAnim(self, from, to); }
int fB_ende_anim_isDone(o_ende_anim* self) { return self->fertig; }

void s1_ende_anim_start(o_ende_anim* self) { goTo(self, "aktiv"); }
void s1_ende_anim_aktiv(o_ende_anim* self) {
  if (SL_call(self, slot_ende_anim_play_anim, 0.0f, kBriefOpenEnd, self->model)) goTo(self, "warte_kbd2");
}
// Keys pressed before the end came are eaten, one a step, and fire must be let go.
void s1_ende_anim_warte_kbd2(o_ende_anim* self) {
  if (fA_syskbdgetch() != 0 || fireHeld()) return;
  goTo(self, "warte_kbd");
}
void s1_ende_anim_warte_kbd(o_ende_anim* self) {
  if (fA_syskbdgetch() != 0 || fireHeld()) goTo(self, "stop");
}
void s1_ende_anim_stop(o_ende_anim* self) {
  if (self->fertig) return;
  if (SL_call(self, slot_ende_anim_play_anim, kBriefCloseStart, kBriefCloseEnd, self->model)) self->fertig = 1;
}

}  // namespace

uint32_t GLbriefModel(int level) {
  if (level >= 6 && level <= 31) return 0xA000FD30u;
  if (level >= 32 && level <= 47) return 0xA000FD31u;
  if (level >= 48 && level <= 63) return 0xA000FD32u;
  if (level >= 64 && level <= 68) return 0xA000FD33u;
  return 0xA000FD35u;
}

void SLregisterBrief() {
  if (GLslcppClassFind(GLcrc32("m_brief"))) return;
  SLclass<o_m_brief, o_base_nocam>("m_brief", 1)
      .init<&fD_m_brief__666init>()
      .exit<&fB_m_brief__666exit>()
      .method<&fE_m_brief_play_anim>(slot_m_brief_play_anim)
      .method<&fB_m_brief_kill_text>(slot_m_brief_kill_text)
      .method<&fB_m_brief_isReady>(slot_m_brief_isReady)
      .method<&fB_m_brief_close>(slot_m_brief_close)
      .method<&fB_m_brief_isClosed>(slot_m_brief_isClosed)
      .state<nullptr, &s1_m_brief_start>("start")
      .state<nullptr, &s1_m_brief_aktiv>("aktiv")
      .state<nullptr, &s1_m_brief_schrifft>("schrifft")
      .state<nullptr, &s1_m_brief_warten>("warten")
      .state<&s_m_brief_stop, &s1_m_brief_stop>("stop")
      .fields(&o_m_brief::kamera, &o_m_brief::licht, &o_m_brief::zeilen, &o_m_brief::zeilenText)
      .add();
  SLclass<o_ende_anim, o_base_nocam>("ende_anim", 1)
      .init<&fA_ende_anim__666init>()
      .exit<&fB_ende_anim__666exit>()
      .method<&fE_ende_anim_play_anim>(slot_ende_anim_play_anim)
      .method<&fB_ende_anim_isDone>(slot_ende_anim_isDone)
      .state<nullptr, &s1_ende_anim_start>("start")
      .state<nullptr, &s1_ende_anim_aktiv>("aktiv")
      .state<nullptr, &s1_ende_anim_warte_kbd2>("warte_kbd2")
      .state<nullptr, &s1_ende_anim_warte_kbd>("warte_kbd")
      .state<nullptr, &s1_ende_anim_stop>("stop")
      .fields(&o_ende_anim::kamera, &o_ende_anim::licht)
      .add();
}
