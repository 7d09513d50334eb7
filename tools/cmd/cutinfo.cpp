// cutinfo: a cut-scene payload (a file, or an entry of containers) through the engine's validation; its header,
// objects, each frame's updates and events, or with --at the channels at a time.
#include <iostream>

#include "tools/lib/cutscene/cut1_info.h"
#include "tools/lib/text/command_line.h"

int main(int argc, char** argv) {
  return tools::guardReads("cutinfo", {argv + 1, argv + argc}, std::cerr, [&] {
    return tools::cutinfoMain({argv + 1, argv + argc}, std::cout, std::cerr);
  });
}
