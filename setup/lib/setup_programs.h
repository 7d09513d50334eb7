// Installer program runs: x runs a program and waits with the background hidden; X records the product for
// uninstalling and then becomes the program (or ends when none is named).
#pragma once

#include "setup/lib/setup_run.h"

namespace setup {

// x<program>,<arguments> and X<program>,<arguments> (the argument starts with the letter). The arguments
// are split at blanks, double quotes grouping; no shell is involved.
CommandOutcome ExecuteProgram(Installer& installer, const ScriptLine& line);

}  // namespace setup
