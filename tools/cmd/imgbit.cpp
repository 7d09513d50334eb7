// imgbit: a picture (TGA, PPM with its palette, or PGM of colour indices) as a kind-0 image or a texture in a
// one-entry BIT container; magenta is index 0. The image and texture makers of bitmake do the work.
#include <iostream>
#include <string>
#include <vector>

#include "tools/lib/bitmake/bitmake_single.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string maker = "image";
  if (!args.empty() && args[0] == "--texture") {
    maker = "texture";
    args.erase(args.begin());
  }
  const int code = tools::runSingleMaker("imgbit", maker, args, std::cerr);
  if (code == 2)
    std::cerr << "usage: imgbit [--texture] ID PICTURE[,PALETTE.ppm] OUT.bit [class=2|3|4] [levels=N] [flags=N]\n"
                 "  see docs/modding.md\n"
                 "  PICTURE: a TGA (colour-mapped: its indices; true colour: nearest PALETTE colour), a PPM (with\n"
                 "  PALETTE) or a PGM of colour indices; magenta (255, 0, 255) becomes index 0\n";
  return code;
}
