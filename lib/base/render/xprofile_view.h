// Profile bar view: the list of bars with their averages, drawn with the 4x8 font.
#pragma once

#include "render/xbuf.h"

// One line per bar, sorted by name (case ignored) on a copy of the list: the name padded to the longest and the
// mean of its last five values, white on black from (10, 10), 8 pixels a line. The buffer must be locked.
void GLprofileBarViewAll(CXbuf& buf);
