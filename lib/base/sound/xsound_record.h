// Sound: a recorder told of every one-shot asked for, whether or not sound is running (tests and developer tools
// follow what the game plays on a machine without audio).
#pragma once

#include "math/xvector.h"

// `position` is null for a 2D one-shot.
using TXsoundPlayRecorder = void (*)(unsigned id, const CXvec3* position);
// Null stops the recording.
void GLsoundSetPlayRecorder(TXsoundPlayRecorder recorder);
