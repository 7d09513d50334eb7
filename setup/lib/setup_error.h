// Installer fatal errors: every unrecoverable error of the installer ends here.
#pragma once

#include <string>

namespace setup {

// Formats "<where>: <what>" and hands it to the crash hook, which ends the program (exit code 250).
[[noreturn]] void SetupError(const std::string& where, const std::string& what);

}  // namespace setup
