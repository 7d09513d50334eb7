// Animated objects at a given time: the current key frame, part matrices, marker positions, root motion, and the
// sequence, shot-mark and sound-frame tables. Animation is stepped: one key frame is current, nothing blends.
#pragma once

#include <cstdint>

#include "math/xvector.h"
#include "model/xspr3_format.h"

// t wrapped into [0, duration), in double precision.
float GLspr3WrapTime(float t, float duration);
// The key frame current at time t (wrapped); the last frame only closes the period and is never current.
uint32_t GLspr3CurrentFrame(const CXspr3View& v, float t);

// The matrix of one op word with its code and operand; false for the codes that are skipped. Axis-6 rotate gives
// true with special set (the caller turns the part to face the camera).
bool GLspr3OpMatrix(uint32_t code, float operand, CXmat4& m, bool& special);
// Splits an op word into its code (low byte) and its operand (the whole word as a float).
inline uint32_t GLspr3OpCode(uint32_t word) { return word & 0xFF; }
float GLspr3OpValue(uint32_t word);

// Part matrices of one frame: out[0] is base, out[i + 1] belongs to part record i (room for 256). parts, when not
// null, receives each part record's offset in the data. Returns the part count.
int GLspr3CalcMatrix(const CXspr3View& v, uint32_t frame, int varCount, const TXspr3Var* vars,
                     const CXmatTransform3& base, CXmatTransform3* out, int reserved, uint32_t* parts);

// m = root ops x ... x marker ops x m for the marker (kind, key) of the frame current at time; without such a
// marker the frame's last part record; a frame without part records leaves m unchanged.
void GLspr3GetMatrix(unsigned id, float time, CXmat4& m, int kind, int key);
// World positions of markers by lookup value ((kind - 1) << 8) | key; values not present give (0, 0, 0).
void GLspr3CalcCheck(unsigned id, float time, const CXmatTransform3& base, int n, const unsigned* keys, CXvec3* out,
                     int varCount, const TXspr3Var* vars);
bool GLspr3DoesCheckExist(unsigned id, float time, unsigned key);
void GLspr3GetSize(unsigned id, float time, CXvec3& min, CXvec3& max);
// Box of sub-object sub of a static mesh's first level of detail; out of range: zero box and a log line.
void GLspr3GetObjSize(unsigned id, int sub, CXvec3& min, CXvec3& max);
bool GLspr3GetMoveVector(unsigned id, float ta, float tb, float rangeStart, float rangeEnd, CXvec3& out);
bool GLspr3GetSequence(unsigned id, unsigned key, float& start, float& end, unsigned& flags);
int GLspr3CountShots(unsigned id, float t0, float t1);
unsigned GLspr3GetSound(unsigned id, float t0, float t1, float& value, unsigned& flags);
int GLspr3GetSound(unsigned id, float t0, float t1, TXspr3SoundFrame* out, int max);
