// Tools: one bitmake maker run from the command line into a one-entry container (imgbit, fontbake), so the
// commands and the content build share one pipeline.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// args: ID SOURCE[,SOURCE...] OUT.bit [key=value...]; the entry is named after the first source's file name
// and stamped now. Returns the exit code: 0, 1 on a maker error (the message on err), 2 on bad arguments.
int runSingleMaker(std::string_view program, const std::string& maker, const std::vector<std::string>& args,
                   std::ostream& err);

}  // namespace tools
