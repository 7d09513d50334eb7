// Tools: options versus file names, and fatal engine errors turned into one line and exit code 1.
#include "tools/lib/text/command_line.h"

#include <filesystem>
#include <ios>
#include <system_error>

#include "tools/lib/bit/engine_session.h"

namespace tools {

// Sorts options from file names and turns exceptions from a tool's body into one line on err plus
// an exit code. runTool handles fatal engine errors and guardReads failed stream reads; other
// exceptions pass through both.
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

int guardReads(const char* tool, std::span<char* const> args, std::ostream& err, const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::ios_base::failure& e) {
    // The exception does not say which file failed, so the arguments are searched for a folder.
    for (const char* arg : args) {
      std::error_code ec;
      if (arg && !isOption(arg) && std::filesystem::is_directory(arg, ec)) {
        err << tool << ": " << arg << ": is a folder\n";
        return kExitBadInput;
      }
    }
    err << tool << ": read error (" << e.what() << ")\n";
    return kExitBadInput;
  }
}

}  // namespace tools
