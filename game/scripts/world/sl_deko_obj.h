// `deko_obj`: a decoration model of the level that can be pushed (by players and other decorations) and, with
// hit points, destroyed.
#pragma once

#include "game/scripts/root/sl_root.h"
#include "script/xsl_kit.h"

struct o_deko_obj : o_base {
  int32_t lebenspunkte;  // hit points; kDekoIndestructible: cannot die
  int32_t geschoben;     // pushed this frame
  int32_t schiebbar;     // may be pushed
  int32_t animiert;      // the model's animation runs
  float phase;           // the animation's start, 0..1
};
static_assert(sizeof(o_deko_obj) == 55 * 4 && offsetof(o_deko_obj, lebenspunkte) == 50 * 4);

inline constexpr int32_t kDekoIndestructible = -666;
inline constexpr int kDekoDeathModel = int(0xA000FC82u);
// The class besides players and decorations whose touch pushes a decoration.
inline constexpr uint32_t kDekoPusherClass = 0xE1E30E0Au;

// The level's "aktiv": the model's animation runs (30 frames a second, over its frames 1 to 30, wrapping) from the
// start frame "position" gave.
void GLdekoAnimate(o_deko_obj* self, int active);
// The toucher's horizontal velocity (words 42 and 44 of a body), read as the motion pass writes it.
CXvec3 GLdekoVelocity(const o_base* body);
void GLdekoSetVelocity(o_base* body, const CXvec3& v);

void SLregisterDecoration();
