// Installer fatal errors: every unrecoverable error of the installer ends here.
#pragma once

#include <string>

namespace setup {

struct ScriptLine;

// Formats "<where>: <what>" and hands it to the crash hook, which ends the program (exit code 250).
[[noreturn]] void SetupError(const std::string& where, const std::string& what);

// A command line the script should not hold: fatal ("SETUP.INF invalid", the line as written).
[[noreturn]] void InvalidLine(const ScriptLine& line);

}  // namespace setup
