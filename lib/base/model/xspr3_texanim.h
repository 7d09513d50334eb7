// Texture animation: material texture ids that switch among consecutively numbered textures, globally (256 slots
// stepped once a frame) or per animated object (16 groups whose phases belong to the drawn instance).
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/xspr3_format.h"

// A global slot; the script natives copy its five words.
struct TXspr3GlobalTexAnim {
  float phase;
  float speed;     // frames per time unit
  uint32_t first;  // first frame offset that exists
  uint32_t count;  // frames; 0 = the slot is not in use
  uint32_t flags;  // bit 0: the phase runs forwards
};
static_assert(sizeof(TXspr3GlobalTexAnim) == 20);

// A per-object group, as stored in TXspr3::texAnim.
struct TXspr3TexAnimGroup {
  float start, end;
  float speed;
  uint32_t count;  // frames; 0 = the group's ids stay unanimated
  uint32_t limit;  // cycles, 0 = none
  uint32_t flags;  // bit 0: forwards; bit 1: no round-up when leaving the window
};
static_assert(sizeof(TXspr3TexAnimGroup) == 24 && sizeof(TXspr3::texAnim[0]) == 24);

inline constexpr int kSpr3GlobalTexAnimSlots = 256;
inline constexpr int kSpr3TexAnimGroups = 16;
inline constexpr uint32_t kSpr3TexAnimForwards = 0x1;
inline constexpr uint32_t kSpr3TexAnimNoRoundUp = 0x2;
inline constexpr uint32_t kSpr3GlobalTexAnimIds = 0x80000000u;

extern TXspr3GlobalTexAnim GLspr3GlobalTexAnim[kSpr3GlobalTexAnimSlots];

// Advances every used global slot by dt x speed (backwards without the forwards flag).
void GLspr3GlobalTexAnimStep(float dt);
// Sets the phase of every used global slot.
void GLspr3GlobalTexAnimOfs(unsigned value);
// Group g of an animated object's header.
TXspr3TexAnimGroup GLspr3TexAnimGroup(const TXspr3& object, int g);
// Advances the 16 per-instance phases of an animated object from time t0 to t1.
void GLspr3TexAnimStep(const TXspr3& object, float t0, float t1, float* phases);
// The same by BIT id; nothing for an object without texture animation.
void GLspr3TexAnimStep(unsigned id, float t0, float t1, float* phases);
// The texture to draw for a material texture id: a global slot id by its slot's phase (the slot set up on first
// use from the ids that exist), an id of the object's group range by the instance's phases (object may be null),
// any other id as it is.
uint32_t GLspr3TexAnimFrame(uint32_t texture, const TXspr3* object, const float* phases);
