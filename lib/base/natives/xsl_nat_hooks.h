// Calls from the natives into services that are set up per level or shown by the host: ambient sources and the
// log window. Each is a replaceable function; tests install recorders.
#pragma once

#include <cstdint>

#include "math/xvector.h"

struct TXslHooks {
  // Ambient sources over the level box (cell parameter n), their end, and the sources themselves.
  void (*ambientInit)(const CXvec3& min, const CXvec3& max, int n);
  void (*ambientExit)();
  int (*ambientAdd)(uint32_t id, const CXvec3& pos, bool loop, float minDistance, float maxDistance, int vol);
  void (*ambientPos)(int handle, const CXvec3& pos, const CXvec3& vel);
  void (*ambientSample)(int handle, uint32_t id, bool now);
  void (*ambientRemove)(int handle);
  // One line of a named log channel (the channel is the CRC-32 of its name).
  void (*writeLog)(uint32_t channel, const char* text);
};

// The hooks in use; the defaults reach the ambient sound services and the engine log.
TXslHooks& GLslHooks();
// Puts the defaults back.
void GLslHooksReset();
// The hooks that do nothing: an add gives -1.
TXslHooks GLslHooksEmpty();
