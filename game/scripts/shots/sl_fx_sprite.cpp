// Effect sprites: the fx_sprite family. Each advances its picture time by its own rule and ends itself, except the
// loop, which its owner ends.
#include "game/scripts/shots/sl_fx_sprite.h"

#include "core/xcrc32.h"
#include "core/xrandom.h"

namespace sl_fx_sprite {
namespace {

// The set-up every member shares: the basesprite's (frame sounds on), then the scale on all axes.
void setUp(o_basesprite* self, int spriteId, const r_vector& position, float scale, float frameTime) {
  self->frameSounds = 1;
  self->model = spriteId;
  self->position = {position.x, position.y, position.z};
  self->scale = {scale, scale, scale};
  self->frameTime = frameTime;
}

[[noreturn]] void die(TXslObject* self) {
  SL_die(self);
  SL_exit();
}

// The model's animation ends before the next picture.
bool pastLastPicture(const o_basesprite* self) {
  return !(float(fB_spr3getpics(uint32_t(self->model))) * kFxPictureStep > self->frameTime);
}

void s1_fx_sprite_start(o_fx_sprite* self) {
  self->frameTime += kFxPictureStep;
  if (pastLastPicture(self)) die(self);
}

void s1_fx_sprite_loop_start(o_fx_sprite_loop* self) {
  self->frameTime += kFxPictureStep;
  if (pastLastPicture(self)) self->frameTime = 0;
}

o_fx_sprite_mult* multInit(o_fx_sprite_mult* self, int spriteId, r_vector& position, float scale, float startTime,
                           float endTime, float rate) {
  setUp(self, spriteId, position, scale, 0);
  self->startTime = startTime, self->endTime = endTime, self->rate = rate;
  return self;
}

void s_fx_sprite_mult_start(o_fx_sprite_mult* self) {
  // A load puts the sprite back at this entry with the time it had spent in the state: only a sprite that has
  // spent none starts at its start time (the body adds the first stretch), a loaded one goes on where it was.
  if (self->stateTime == 0) self->frameTime = self->startTime;
}
void s1_fx_sprite_mult_start(o_fx_sprite_mult* self) {
  self->frameTime += self->rate * SL_curdeltatime;
  if (self->frameTime >= self->endTime) die(self);
}

o_fx_sprite_blitz* fD_fx_sprite_blitz__666init(o_fx_sprite_blitz* self, int spriteId, r_vector& position, float scale) {
  setUp(self, spriteId, position, scale, 1.0f);
  return self;
}

// start -> loop at 4/3, loop -> ende_loop at 7/3, ends at 10/3.
void blitzStep(o_fx_sprite_blitz* self, float limit, const char* next) {
  self->frameTime += kFxPictureStep;
  if (self->frameTime < limit) return;
  if (!next) die(self);
  SL_stateset(self, GLcrc32(next));
  SL_exit();
}
void s1_fx_sprite_blitz_start(o_fx_sprite_blitz* self) { blitzStep(self, 4.0f / 3.0f, "loop"); }
void s1_fx_sprite_blitz_loop(o_fx_sprite_blitz* self) { blitzStep(self, 7.0f / 3.0f, "ende_loop"); }
void s1_fx_sprite_blitz_ende_loop(o_fx_sprite_blitz* self) { blitzStep(self, 10.0f / 3.0f, nullptr); }

o_fx_sprite_blitz_gluehen* fD_fx_sprite_blitz_gluehen__666init(o_fx_sprite_blitz_gluehen* self, int spriteId,
                                                               r_vector& position, float scale) {
  setUp(self, spriteId, position, scale, kFxPictureStep);
  return self;
}

void s1_fx_sprite_blitz_gluehen_start(o_fx_sprite_blitz_gluehen* self) {
  self->frameTime += kFxPictureStep;
  if (self->frameTime < 1.0f) return;
  r_vector at{self->position.x, self->position.y, self->position.z};
  const uint32_t texture = kFxScorchTexture + uint32_t(GLrandom() % 5);
  const float degrees = float(GLrandom() % 360);
  fH_lev1decaladd(at, texture, 0xFFFFFFFFu, kFxScorchSize, degrees, kFxScorchLifeMs, kFxScorchFade);
  die(self);
}

o_fx_sprite_loop* fD_fx_sprite_loop__666init(o_fx_sprite_loop* self, int spriteId, r_vector& position, float scale) {
  fD_fx_sprite__666init(self, spriteId, position, scale);
  return self;
}

}  // namespace
}  // namespace sl_fx_sprite

o_fx_sprite* fD_fx_sprite__666init(o_fx_sprite* self, int spriteId, r_vector& position, float scale) {
  using namespace sl_fx_sprite;
  setUp(self, spriteId, position, scale, 0);
  return self;
}

o_fx_sprite_mult* fG_fx_sprite_mult__666init(o_fx_sprite_mult* self, int spriteId, r_vector& position, float scale,
                                             float startTime, float endTime, float rate) {
  using namespace sl_fx_sprite;
  return multInit(self, spriteId, position, scale, startTime, endTime, rate);
}

void SLregisterFxSprites() {
  using namespace sl_fx_sprite;
  SLclass<o_fx_sprite, o_basesprite>("fx_sprite", 1)
      .init<&fD_fx_sprite__666init>()
      .state<nullptr, &s1_fx_sprite_start>("start")
      .slots(6)
      .add();
  SLclass<o_fx_sprite_loop, o_fx_sprite>("fx_sprite_loop", 1)
      .init<&fD_fx_sprite_loop__666init>()
      .state<nullptr, &s1_fx_sprite_loop_start>("start")
      .slots(6)
      .add();
  SLclass<o_fx_sprite_mult, o_basesprite>("fx_sprite_mult", 1)
      .init<&fG_fx_sprite_mult__666init>()
      .state<&s_fx_sprite_mult_start, &s1_fx_sprite_mult_start>("start")
      .slots(6)
      .add();
  SLclass<o_fx_sprite_blitz, o_basesprite>("fx_sprite_blitz", 1)
      .init<&fD_fx_sprite_blitz__666init>()
      .state<nullptr, &s1_fx_sprite_blitz_start>("start")
      .state<nullptr, &s1_fx_sprite_blitz_loop>("loop")
      .state<nullptr, &s1_fx_sprite_blitz_ende_loop>("ende_loop")
      .slots(8)
      .add();
  SLclass<o_fx_sprite_blitz_gluehen, o_basesprite>("fx_sprite_blitz_gluehen", 1)
      .init<&fD_fx_sprite_blitz_gluehen__666init>()
      .state<nullptr, &s1_fx_sprite_blitz_gluehen_start>("start")
      .slots(6)
      .add();
}
