// Level polygon splitting for scripts: each fragment of a split face becomes a temporary mesh in the memory
// cache, registered under a free id of the temporary range, and is handed to the script function the split names.
#pragma once

#include <cstdint>
#include <functional>

#include "math/xvector.h"
#include "model/xspr3_create.h"
#include "natives/xsl_natives.h"

// Temporary ids run from the first up to the last and wrap back to the first.
inline constexpr uint32_t kTempIdFirst = 0xEFFF0000u;
inline constexpr uint32_t kTempIdLast = 0xEFFFFFFFu;

// The script function a split calls once per fragment: (temporary id, fragment position, split start).
using TXsplitterFunc = void(uint32_t id, r_vector& position, r_vector& from);

// The id after the last one chosen (wrapping at the range's end) that `inUse` does not hold; 0 when every id of
// the range is in use (one cycle searched). The default asks the memory cache.
uint32_t GLgameNextTempId(const std::function<bool(uint32_t)>& inUse = {});
// Whether a temporary id is taken, as the splitter asks it: the memory cache unless set (null puts the cache back).
void GLgameSetTempIdInUse(bool (*inUse)(uint32_t id));
// The last id chosen (the search starts after it); the first of the range at start.
uint32_t& GLgameTempId();

// One fragment of a split: its mesh is registered under the next free temporary id (one more temporary item) and
// the remembered function is called with (id, position, the split's start). Without a free id: a log line, no
// mesh, no call.
void splitterCb(const CXvec3& position, TXobj3Create& mesh);

// Splits the level polygons of `solid` around `from` towards `to` (GLlev1GenPolySplitter with the flag, size and
// count), calling `function` (TXsplitterFunc, by id) once per fragment. Without a level or such a function:
// nothing, a log line.
void fH_createsplitter(int solid, r_vector& from, r_vector& to, int flag, float size, int count, uint32_t function);
