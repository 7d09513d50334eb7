// preloadlist: the engine's preload walk from one entry id over BIT containers, on the recording driver.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// preloadlist [--tex-bits N] CONTAINER... ID: one line per listed entry: index, id, kind, source name, and
// whether it was handed to the driver. A level id is loaded first, so its lightmaps can be made.
int preloadlistMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tools
