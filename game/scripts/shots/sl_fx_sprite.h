// Effect sprites: short-lived animated pictures in the world (flashes, glows, blood sprays, looping fire) that
// only decide how their picture time advances and when they end; the host draws them.
#pragma once

#include "game/scripts/root/sl_root.h"

struct o_fx_sprite : o_basesprite {};
struct o_fx_sprite_loop : o_fx_sprite {};
struct o_fx_sprite_blitz : o_basesprite {};
struct o_fx_sprite_blitz_gluehen : o_basesprite {};
// Plays the stretch startTime .. endTime of the model's animation at `rate` times real time.
struct o_fx_sprite_mult : o_basesprite {
  float startTime;
  float endTime;
  float rate;
};
static_assert(sizeof(o_fx_sprite) == 23 * 4 && sizeof(o_fx_sprite_loop) == 23 * 4 &&
              sizeof(o_fx_sprite_blitz) == 23 * 4 && sizeof(o_fx_sprite_blitz_gluehen) == 23 * 4);
static_assert(sizeof(o_fx_sprite_mult) == 26 * 4 && offsetof(o_fx_sprite_mult, startTime) == 23 * 4 &&
              offsetof(o_fx_sprite_mult, rate) == 25 * 4);

// One picture a logic step, whatever the frame rate (the float sum is the one the sprites have always made).
inline constexpr float kFxPictureStep = 1.0f / 30.0f;

// The afterglow's scorch mark: one of five textures from here, its size, life and fade.
inline constexpr uint32_t kFxScorchTexture = 0x10051046;
inline constexpr float kFxScorchSize = 0.4f;
inline constexpr int kFxScorchLifeMs = 100000;
inline constexpr float kFxScorchFade = 0.0002f;

o_fx_sprite* fD_fx_sprite__666init(o_fx_sprite* self, int spriteId, r_vector& position, float scale);
o_fx_sprite_mult* fG_fx_sprite_mult__666init(o_fx_sprite_mult* self, int spriteId, r_vector& position, float scale,
                                             float startTime, float endTime, float rate);

void SLregisterFxSprites();
