// lvlinfo: loads a compiled level (a BIT container, or plain level and entity files) with the engine's own
// validation, lists its tables and, with --check, the builder invariants.
#include <iostream>

#include "tools/lib/level/lev1_cli.h"
#include "tools/lib/text/command_line.h"

int main(int argc, char** argv) {
  return tools::guardReads("lvlinfo", {argv + 1, argv + argc}, std::cerr, [&] {
    return tools::lvlinfoMain({argv + 1, argv + argc}, std::cout, std::cerr);
  });
}
