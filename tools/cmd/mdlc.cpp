// mdlc: compiles a model description into a BIT container of model entries.
#include <iostream>

#include "tools/lib/model/spr3_info.h"
#include "tools/lib/text/command_line.h"

int main(int argc, char** argv) {
  return tools::guardReads("mdlc", {argv + 1, argv + argc}, std::cerr, [&] {
    return tools::mdlcMain({argv + 1, argv + argc}, std::cout, std::cerr);
  });
}
