// Run-time changes to a loaded level: texture coordinates moved by a matrix, a room border moved (spreading through
// portals), a mirror destroyed, a block's material swapped. They change the level in place until it is loaded again.
#pragma once

#include <cstdint>

#include "level/xlev1_format.h"
#include "level/xlev1_load.h"
#include "math/xvector.h"

// Index of the material with this key, the last one winning; -1 when no material has it.
int GLlev1MaterialByKey(const CXlev1View& level, uint32_t key);
// Texture coordinates of the block's polygons whose plane has a material of this key become
// (m00 u + m01 v + m02, m10 u + m11 v + m12), each texture vertex once.
void GLlev1MoveTexture(const CXlev1View& level, int block, uint32_t key, const CXmat3& m);
// Moves the block's bounding plane facing `direction` by `offset`, the wall polygons on it (key not 0: those of that
// material or without one) and, through the portals on it, the facing border of each neighbour. Every block touched
// is listed as moved so that block lookups test it.
void GLlev1MoveRoomBorder(TXlev1Loaded& level, int block, const CXvec3& direction, const CXvec3& offset, uint32_t key);
// Turns the mirror in front of the solid's face into its replacement material (left alone without one).
void GLlev1DestroyMirror(const CXlev1View& level, int solid, int face);
// Planes of the block's polygons with the material of key1 get the material of key2; entity copies made from the
// block follow.
void GLlev1BlockSetMaterial(TXlev1Loaded& level, int block, uint32_t key1, uint32_t key2);
