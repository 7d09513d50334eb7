// Sound occlusion: how much the walls between listener and source damp a sound, for the sound module.
#pragma once

#include "math/xvector.h"

// Without a level 0; else 2 x (the fractions of the segment spent inside each solid of the level and of its
// moving entities, solids of materials with flag 4 left out) x its length. Only the main thread queries the
// level: called from any other thread it gives 0.
float ambDamp(CXvec3& listener, CXvec3& source);
// Makes the calling thread the one ambDamp answers (the host's start-up; static start-up by default).
void GLgameSetMainThread();
