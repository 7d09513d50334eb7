// Display colours for a buffer.
#include "render/xbuf_color.h"

// Converts the colour directly unless pixels are palettised single bytes, which need a scan of the
// surface's 256 palette entries; without a surface the result is 0.
unsigned GLbufColorRGB(const CXbuf& buf, unsigned r, unsigned g, unsigned b) {
  if (!buf.color.palettised() || buf.color.bpp > 1) return buf.color.convert(r, g, b, 255);
  if (!buf.surface) return 0;
  const auto& palette = buf.surface->palette();
  unsigned best = 0;
  long bestDistance = -1;
  for (unsigned i = 0; i < 256; ++i) {
    // Both sides become signed because an unsigned difference would wrap: entry red 10 against 200
    // gives -190, squared 36100.
    const long dr = long((palette[i] >> 16) & 0xFF) - long(r);
    const long dg = long((palette[i] >> 8) & 0xFF) - long(g);
    const long db = long(palette[i] & 0xFF) - long(b);
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}
