// preloadlist: lists what the engine's preload walk loads from one entry id.
#include <cstdlib>
#include <iostream>

#include "core/xprofile_stat.h"
#include "platform/environment.h"
#include "tools/lib/level/preload_list.h"
#include "tools/lib/text/command_line.h"

int run(int argc, char** argv) {
  if (GLprofileStatStart(platform::environment(), ".")) std::atexit(_GLprofileStatExit);
  return tools::preloadlistMain({argv + 1, argv + argc}, std::cout, std::cerr);
}

int main(int argc, char** argv) {
  return tools::guardReads("preloadlist", {argv + 1, argv + argc}, std::cerr, [&] { return run(argc, argv); });
}
