// Installer wizard pages: the d command (a page from its layout, filled from the script's text and button
// tables, run until a listed push button ends it), the abort question, the page set-ups of the destination,
// library check (its choice shown only while a library is missing), disk-space and menu-folder pages, and the lr
// command's copy dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "setup/lib/setup_run.h"

namespace setup {

// The tables of a d line: d<dialog>:<control>=<text>,...:<control>=<target>,...
struct DialogLine {
  struct Entry {
    int control = 0;
    int32_t value = 0;  // texts: a string slot (0 hides); buttons: a label or, negative, leave
    char variable = 0;  // texts: 'A'..'Z'; buttons: 'a'..'z'; 0: value holds
  };
  int dialog = 0;
  std::vector<Entry> texts;
  std::vector<Entry> buttons;
};

inline constexpr size_t kMaxTextEntries = 1350;
inline constexpr size_t kMaxButtonEntries = 100;

// Reads a d line's argument; too many entries or a negative text value is an invalid line.
DialogLine ParseDialogLine(const ScriptLine& line);

// d: shows the page and returns where the script goes on (a label, or the end of the run).
CommandOutcome RunScriptDialog(Installer& installer, const ScriptLine& line);

// The abort question: true when the run is to end (always while uninstalling, without asking).
bool ConfirmAbort(Installer& installer);

// lr: copies the lists in the copy dialog; the end of the run when the user cancelled.
CommandOutcome CopyFileLists(Installer& installer, const ScriptLine& line);

// The version the game's libraries give: the required one when every library of string 34 loads, else 0
// (a log line names each missing one).
int ProbeLibraryVersion(const StringTable& strings, int required);

// The menu folder M as the player reads and types it: "Ormadyne/Quelm" for M = \Ormadyne\Quelm, and back
// (either slash separates; empty parts are dropped).
std::string MenuFolderShown(const std::string& menu);
std::string MenuFolderFromShown(const std::string& shown);

// The folder items of the menu-folder page: the menu root (string 10), the existing folders along menu
// (a path below the menu root, '\' between parts) and the folders inside the last of them.
struct MenuFolderItem {
  ListItem item;
  std::string path;  // below the menu root, beginning with '\'
};
std::vector<MenuFolderItem> MenuFolderItems(const StringTable& strings, const std::string& menuRoot,
                                            const std::string& menu);

}  // namespace setup
