// Installer program runs: x runs a program and waits with the background hidden; X records the product for
// uninstalling and then becomes the program (or ends when none is named).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "setup/lib/setup_run.h"

namespace setup {

// The program and its argument vector (the program first) of an x or X line's argument without its letter;
// the argument text as written, for messages.
struct ProgramRun {
  std::vector<std::string> argv;
  std::string arguments;
};
ProgramRun ParseProgramRun(std::string_view argument, const ExpressionScope& scope);

// x<program>,<arguments> and X<program>,<arguments> (the argument starts with the letter). The arguments
// are split at blanks, double quotes grouping; no shell is involved.
CommandOutcome ExecuteProgram(Installer& installer, const ScriptLine& line);

}  // namespace setup
