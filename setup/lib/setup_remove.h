// Installer removal steps: cd (files), cu (a folder), ct (a folder tree) and cs (the installer itself).
// They act only inside the install folder P, never through a link out of it, and never when P is the root,
// the home folder, a base folder of the desktop or an ancestor of one. Failures do not stop the run: each
// adds a line to E and sets e.
#pragma once

#include <optional>
#include <string>

#include "setup/lib/setup_run.h"

namespace setup {

void DeleteFiles(Installer& installer, const ScriptLine& line);  // cd<pattern>
void RemoveDir(Installer& installer, const ScriptLine& line);    // cu<folder>
void DeleteTree(Installer& installer, const ScriptLine& line);   // ct<folder>
// cs: unlinks the running program when it is still there, removes its folder when empty, ends with 0.
CommandOutcome SelfDelete(Installer& installer);

// Why files may not be removed below folder; nothing when they may.
std::optional<std::string> RefusedInstallFolder(const std::string& folder);

// Adds a failure line (string slot formatted with the path) to E and sets e.
void ReportRemovalFailure(Installer& installer, int slot, const std::string& path);

}  // namespace setup
