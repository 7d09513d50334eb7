// Tools: options versus file names, and fatal engine errors turned into one line and exit code 1.
#include "tools/lib/text/command_line.h"

#include "tools/lib/bit/engine_session.h"

namespace tools {

bool isOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

int runTool(const char* tool, std::ostream& err, const std::function<int()>& body) {
  const ThrowOnFatal hook;
  try {
    return body();
  } catch (const FatalError& e) {
    err << tool << ": " << e.what() << "\n";
    return kExitBadInput;
  }
}

}  // namespace tools
