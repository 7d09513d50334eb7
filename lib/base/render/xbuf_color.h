// Display colours for a buffer: an RGB colour as a pixel value of the buffer's format, or on a palettised
// surface the index of the nearest palette entry.
#pragma once

#include "render/xbuf.h"

// Palettised: the index whose entry has the smallest sum of squared differences (the first on ties); else the
// colour converted to the buffer's format with alpha 255.
unsigned GLbufColorRGB(const CXbuf& buf, unsigned r, unsigned g, unsigned b);
