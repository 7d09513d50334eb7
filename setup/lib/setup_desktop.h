// Installer menu entries: m writes a desktop entry below the menu root (the link text's folders and its
// last component as the entry's name), cm removes it and the folders it leaves empty.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/lib/setup_run.h"

namespace setup {

struct DesktopEntry {
  std::string name;                  // shown in the menu
  std::vector<std::string> command;  // the program and its arguments
  std::string workFolder;            // empty: none
  std::string icon;                  // an absolute picture path; empty: none
};

// The entry's file text (Type=Application, Name, Exec, Path, Icon, Terminal=false, Categories=Game;).
std::string DesktopEntryText(const DesktopEntry& entry);
// The Exec value of a command: arguments quoted by the desktop-entry rules, '%' doubled, then escaped as
// every string value is.
std::string DesktopExecValue(const std::vector<std::string>& command);
// The command an Exec value stands for (the inverse of DesktopExecValue); nothing when it is malformed.
std::optional<std::vector<std::string>> ParseDesktopExecValue(std::string_view value);
// An entry's file name from a link text's last component: characters other than ASCII letters, digits, '-',
// '_' and '.' become '-'.
std::string MenuEntryFileName(std::string_view component);

// What an m line asks for: the entry's file below the menu root and its contents. A link text holding ".."
// or "." is an invalid line.
struct MenuEntryPlan {
  std::string file;
  DesktopEntry entry;
};
MenuEntryPlan PlanMenuEntry(const Installer& installer, const ScriptLine& line);

// m<link>=<target>,<arguments>,<work folder>,<icon file>,<icon index>
void CreateMenuEntry(Installer& installer, const ScriptLine& line);
// cm<link>
void RemoveMenuEntry(Installer& installer, const ScriptLine& line);

}  // namespace setup
