// mdlinfo: validates the model entries of a BIT container by the engine's load pass and lists them.
#include <iostream>

#include "tools/lib/model/spr3_info.h"
#include "tools/lib/text/command_line.h"

int main(int argc, char** argv) {
  // A model the validation rejects is a fatal engine error: one line "mdlinfo: what", exit 1.
  return tools::guardReads("mdlinfo", {argv + 1, argv + argc}, std::cerr, [&] {
    return tools::runTool("mdlinfo", std::cerr, [&] {
      return tools::mdlinfoMain({argv + 1, argv + argc}, std::cout, std::cerr);
    });
  });
}
