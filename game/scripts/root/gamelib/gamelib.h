// The script library: vector and angle helpers, numbers, Catmull-Rom interpolation, object searches, water depth,
// entity lookup by target name and the texts of trigger modes.
#pragma once

#include <cstdint>

#include "math/xvector.h"
#include "natives/xsl_natives.h"
#include "render/xrendertypes.h"

struct r_catmullromparam {
  float a, b, c, d;
};

void fC_vecadd(r_vector& a, r_vector& b);
void fC_vecsub(r_vector& a, r_vector& b);
void fC_vecscale(r_vector& a, float k);
float fC_vecscalar(r_vector& a, r_vector& b);
void fD_veccross(r_vector& a, r_vector& b, r_vector& out);
// Brings angle and target into 0 .. 360, then turns the angle towards the target the short way, at most step.
void fD_vecangleadjust(float& angle, float target, float step);

float fA_frandom();
int fB_abs(int v);
float fB_fabs(float v);
// Truncated towards zero.
int fB_round(float v);
float fC_fmin(float a, float b);
float fC_fmax(float a, float b);

void fF_catmullromsetup(float p0, float p1, float p2, float p3, r_catmullromparam& out);
// p1 at t = 0, p2 at t = 1.
float fC_catmullromcalc(r_catmullromparam& param, float t);

int fB_siggetdev(int code);

// The first object (in creation order) of the class or one derived from it, 0 when none.
uint32_t fB_getfirstobject(uint32_t classId);
// Objects whose box centre lies within radius of the centre, nearest first, at most n (clamped to the capacity).
int fE_objlistfindradius(r_vector& centre, float radius, std::span<uint32_t> refs, int n);

uint32_t fD_rendercolor(float r, float g, float b);
// A screen-space vertex: x, y, z, reciprocal w, colour, specular, u, v.
using r_renderpoint = D3DTLVERTEX;
// z = reciprocal w = 1, the colour, specular 0.
void fC_renderpointinit2d(r_renderpoint& point, uint32_t colour);
// The corners (x, y), (x + w, y), (x + w, y + h), (x, y + h) with u, v from (0, 0) to (1, 1).
void fG_renderpointinit2drect(r_renderpoint (&points)[4], float x, float y, float w, float h, uint32_t colour);
// The texture on a white rectangle, drawn as a fan of four points.
void fF_rendertexturerect(uint32_t texture, float x, float y, float w, float h);

// The input object code of object `object` of the device: (device + 1) << 24 plus the object's code (0 past the end).
uint32_t fC_sigmakenum(int device, int object);

// The free fraction of the level line from `from` along `delta` (1.0: nothing hit, or no level).
float fC_tracelinesimple(r_vector& from, r_vector& delta);

// Nothing to do: the game's entries are preloaded by the preload list.
void fA_preloadAllgBits();

// Depth of water below the point in steps of `step` (at most 3; 0 for a step <= 0 or no level).
void fD_checkWaterLevel(r_vector& position, float& depth, float step);
// The blood option of the world's options object; 0 without a world or options.
int fA_checkBlood();
// The content of the level block holding p when y lies at or below the water, else 1; 0 outside the level (or none).
int GLgameContentAt(const CXvec3& p, float y);
// The "origin" of the entity whose "targetname" is the name; (0, 0, 0) and 0 when none.
int fC_lev1targetname(TXslString& name, r_vector& out);

// The text of a trigger mode ("touch", "shot" ...; "?<n>" for an unknown one).
const char* GLgameTriggerModeText(int mode, char (&buffer)[16]);
void fC_trig2string(int mode, TXslString& out);
