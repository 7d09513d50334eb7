// Lens flares and particles: camera-facing textured squares drawn after the geometry. Flares are level points that
// glow when seen (a one-pixel depth test on screen, a line test off screen); particles are the game's arrays of
// positions, optionally with colour and size.
#pragma once

#include <cstdint>

#include "level/xlev1_load.h"
#include "math/xvector.h"

struct TXlev1BlockInfo;

// Particle flags.
inline constexpr unsigned kParticleInverseAlpha = 0x1;  // blend with inverse source alpha (else additive)
inline constexpr unsigned kParticleForceBlend = 0x2;
// Texture flag bits that make a texture translucent.
inline constexpr uint32_t kTextureTranslucent = 0xC0002u;
// Vertices drawn per call at most (75 squares).
inline constexpr int kParticleBatch = 450;

// Size of a flare at view depth z: the near size up to 1, between the sizes up to 10, the far size x 10 / z beyond.
float GLlev1FlareSize(const TXlev1Flare& f, float z);
// Flares of the rooms among the visible blocks; returns how many were drawn.
int GLlev1DrawLensflares(const TXlev1Loaded& loaded, const TXlev1BlockInfo* blocks, int count);

// Draws `count` particles `stride` floats apart: x, y, z, then a colour word when colour is 0xFFFFFFFF, then a size
// when size is negative. A stride shorter than that record draws nothing (logged).
void GLparticleDraw(unsigned textureId, float size, unsigned colour, unsigned flags, const CXmatTransform3& placement,
                    int count, const float* particles, int stride);
