// Stand-ins for the menus issue (subsystem 10: briefing, status screens, end sequence), which replaces this file:
// the briefing is ready at once, the end is done at once.
#include "debug/lib/libmain.h"
#include "game/scripts/stubs/stubs.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/sl_func/sl_func.h"
#include "natives/xsl_natives.h"

namespace {

void logStub(const char* name) { D_safelog("stub: %s\n", name); }

struct o_status : o_loadsaveobject {};
struct o_profile_viewer : o_loadsaveobject {};

o_speech2* fA_speech2__666init(o_speech2* self) {
  logStub("speech2");
  return self;
}

o_screen_goal* fD_screen_goal__666init(o_screen_goal* self, TXslString& text, int x, int y) {
  logStub("screen_goal");
  self->text = &text;
  self->x = x, self->y = y;
  return self;
}
void s1_screen_goal_start(o_screen_goal* self) { fE_fontputs(3, self->x, self->y, *self->text.s()); }

o_countdown* fE_countdown__666init(o_countdown* self, int seconds, int value1, float value2, int value3) {
  logStub("countdown");
  self->seconds = seconds, self->value1 = value1, self->value2 = value2, self->value3 = value3;
  return self;
}

o_screen_goal_cursor* fD_screen_goal_cursor__666init(o_screen_goal_cursor* self, TXslString& text, float x, float y) {
  logStub("screen_goal_cursor");
  self->text = &text;
  self->x = x, self->y = y;
  return self;
}
void s1_screen_goal_cursor_start(o_screen_goal_cursor* self) {
  fE_fontputs(3, int(self->x), int(self->y), *self->text.s());
}

o_m_brief* fD_m_brief__666init(o_m_brief* self, int level, float x, float y) {
  logStub("m_brief");
  self->level = level, self->x = x, self->y = y;
  self->ready = 1;
  return self;
}
int fB_m_brief_isReady(o_m_brief* self) { return self->ready; }
void fB_m_brief_close(o_m_brief* self) { self->closeRequested = 1; }
void s1_m_brief_start(o_m_brief* self) {
  if (self->closeRequested) self->closed = 1;
}
int fB_m_brief_isClosed(o_m_brief* self) { return self->closed; }

o_ende_anim* fA_ende_anim__666init(o_ende_anim* self) {
  logStub("ende_anim");
  self->done = 1;
  return self;
}
int fB_ende_anim_isDone(o_ende_anim* self) { return self->done; }

o_status* fA_status__666init(o_status* self) {
  logStub("status");
  return self;
}
o_profile_viewer* fA_profile_viewer__666init(o_profile_viewer* self) {
  logStub("profile_viewer");
  return self;
}

}  // namespace

void SLregisterMenuStubs() {
  SLclass<o_speech2>("speech2", 1).init<&fA_speech2__666init>().add();
  SLclass<o_screen_goal>("screen_goal", 9)
      .init<&fD_screen_goal__666init>()
      .state<nullptr, &s1_screen_goal_start>("start")
      .fields(&o_screen_goal::text)
      .add();
  SLclass<o_countdown>("countdown", 9).init<&fE_countdown__666init>().add();
  SLclass<o_screen_goal_cursor>("screen_goal_cursor", 9)
      .init<&fD_screen_goal_cursor__666init>()
      .state<nullptr, &s1_screen_goal_cursor_start>("start")
      .fields(&o_screen_goal_cursor::text)
      .add();
  SLclass<o_m_brief>("m_brief", 1)
      .init<&fD_m_brief__666init>()
      .state<nullptr, &s1_m_brief_start>("start")
      .method<&fB_m_brief_isReady>(slot_m_brief_isReady)
      .method<&fB_m_brief_close>(slot_m_brief_close)
      .method<&fB_m_brief_isClosed>(slot_m_brief_isClosed)
      .add();
  SLclass<o_ende_anim>("ende_anim", 1)
      .init<&fA_ende_anim__666init>()
      .method<&fB_ende_anim_isDone>(slot_ende_anim_isDone)
      .add();
  SLclass<o_status>("status", 1).init<&fA_status__666init>().add();
  SLclass<o_profile_viewer>("profile_viewer", 1).init<&fA_profile_viewer__666init>().add();
}
