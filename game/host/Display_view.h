// Camera view drawing: one camera's view (lights, level, overlays, script objects, decals, particles, flares),
// the object placements of the record views, the model drawer's merge and particle callbacks and drop shadows.
#pragma once

#include <cstdint>
#include <vector>

#include "game/scripts/root/sl_root.h"
#include "level/xlev1_draw.h"
#include "model/xlight.h"

inline constexpr int kViewMaxLights = 50;
inline constexpr int kViewMaxRooms = 256;
inline constexpr int kObjectMaxLights = 4;
inline constexpr int kShadowFirstSlot = 5000;
inline constexpr int kShadowEndSlot = 5100;  // the end marker of the decal table
inline constexpr uint32_t kShadowTexture = 0x1000004B;
inline constexpr int kMaxParentChain = 32;
inline constexpr uint32_t kBaseHidden = 0x10;
inline constexpr uint32_t kBaseDrawCheck = 0x4000;
inline constexpr uint32_t kBaseDrawBound = 0x8000;
inline constexpr uint32_t kShotStretched = 0x10000;
inline constexpr uint32_t kNoLightModel = 0xA000FC9A;

// t.O2W = t.O2W x the object's placement (translation, Ry, Rx, Rz, scale); a particle with an owner gets the
// owner's full placement first. Parent chains stop at kMaxParentChain (logged once).
void getMatrix(CXmatTransform3& t, const tsl_basesprite* object);
void getMatrix(CXmatTransform3& t, const tsl_base_nocam* object);
void getMatrix(CXmatTransform3& t, const tsl_baseshot* object);
void getMatrix(CXmatTransform3& t, const tsl_particle* object);

// The transform being drawn with, and the current objects of the draw callbacks.
CXmatTransform3& GLviewCurrentTransform();
struct TXviewCurrent {
  tsl_base* base = nullptr;
  tsl_base_nocam* nocam = nullptr;
  tsl_baseshot* shot = nullptr;
  tsl_basesprite* sprite = nullptr;
};
TXviewCurrent& GLviewCurrent();

// Copies the current transform (matrix and camera) into t and clears its valid flags.
void EXT_initTransform(CXmatTransform3& t);

// Model drawer callbacks: merge points 0 and 1 draw the merged object; particle points call the current object's
// particle method (base slot 12, shot 11, sprite 5) under a guard.
void mergeCbBase(int index, const CXmatTransform3& t, int arg);
void mergeCbBaseCheck(int index, const CXmatTransform3& t);
void mergeCbNocam(int index, const CXmatTransform3& t, int arg);
int particleCbBase(int index, const CXmatTransform3& t, float value);
int particleCbShot(int index, const CXmatTransform3& t, float value);
int particleCbSprite(int index, const CXmatTransform3& t, float value);

// Lays a drop shadow in decal slot `slot` on the ground up to 3 units below position; returns the next free slot
// (unchanged when nothing was laid).
int addShadow(int slot, const CXvec3& position, float size, float lift);

// The script lights gathered for the view being drawn.
std::vector<TXlightSource*>& GLviewLights();
// Chooses at most 4 lights for an object at position and sets them (GLlightSet); returns how many.
int findLight(const CXvec3& position, const CXmatTransform3& view);
// The lights findLight chose last.
const std::vector<TXlightSource*>& GLviewChosenLights();

// Draws the view of one camera object into the viewport GLdisplayCamBase holds.
void drawCamView(uint32_t camera, bool isFirst, unsigned subTick);
// The room views of the last drawCamView (one with block -1 when no level was drawn).
const std::vector<TXlev1BlockInfo>& GLviewRooms();
