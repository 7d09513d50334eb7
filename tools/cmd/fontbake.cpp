// fontbake: a bitmap font from a text glyph source, or the 4x8 glyphs scaled, in a one-entry BIT container.
// The font maker of bitmake does the work.
#include <iostream>
#include <string>
#include <vector>

#include "tools/lib/bitmake/bitmake_single.h"

int main(int argc, char** argv) {
  const int code = tools::runSingleMaker("fontbake", "font", {argv + 1, argv + argc}, std::cerr);
  if (code == 2)
    std::cerr << "usage: fontbake ID GLYPHS|4x8 OUT.bit [kind=1|8] [height=N] [scale=N] [ink=N] [fixed=N]\n"
                 "                [palette=N] [flags=N]\n"
                 "  see docs/modding.md\n"
                 "  GLYPHS: per glyph a line \"glyph <0..137> <width>\", then height rows of '.' and slots '1'..'9';\n"
                 "  4x8: the debug glyphs scaled by scale= in slot ink=; kind=8 makes an image font\n";
  return code;
}
