// Installer menu entries: desktop entry texts, their places below the menu root, writing and removing.
#include "setup/lib/setup_desktop.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "debug/lib/libmain.h"
#include "platform/install_roots.h"
#include "platform/settings_root.h"
#include "setup/lib/setup_error.h"
#include "setup/lib/setup_files.h"
#include "setup/lib/setup_remove.h"
#include "setup/lib/setup_text.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

// Turns a menu line of the script into a desktop entry file and takes such a file away again.
// PlanMenuEntry evaluates the line's expressions and CreateMenuEntry writes the result;
// RemoveMenuEntry finds the file through the same menuPlace, so equal link texts lead to the same
// file. Exec values pass through two layers, quoteArgument and then escapeValue, and
// ParseDesktopExecValue undoes them in reverse order.
constexpr int kMenuFailure = 74;
// An argument holding one of these gets quoted, and the parser refuses them bare, apart from the
// space and the double quote, which it handles itself. '%' is absent because it is doubled with or
// without quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`=";

// The general escapes of a string value.
std::string escapeValue(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  // Only a leading space needs this, since readers of the format drop blanks after the equals
  // sign; a leading tab is already "\t".
  if (!out.empty() && out.front() == ' ') out.replace(0, 1, "\\s");
  return out;
}

// A lone backslash at the end or an unknown escape fails the whole value instead of passing
// through.
std::optional<std::string> unescapeValue(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i >= text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 's':
        out += ' ';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::string quoteArgument(std::string_view argument) {
  std::string out;
  // An empty argument must be quoted, or it would vanish between the spaces of the command line.
  const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
  if (quote) out += '"';
  for (const char c : argument) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    // A single '%' would start a field code, so "50%" is written as 50%% and needs no quotes.
    if (c == '%') out += '%';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

// root is kept beside file so that removal knows where to stop climbing.
struct MenuPlace {
  fs::path root;
  fs::path file;
  std::string name;  // the link text's last component
};

// Where a link text's entry lies; a component ".." (or ".") is an invalid line.
MenuPlace menuPlace(const Installer& installer, const ScriptLine& line, const std::string& linkText) {
  const auto root = platform::installRoots().menuRoot(installer.system);
  if (!root) SetupError("CreateMenuEntry", "no folder for menu entries");
  MenuPlace place{*root, *root, {}};
  const std::string path = FileSystemPath(linkText);
  std::vector<std::string_view> parts;
  // Empty components drop out, so "/Games//Demo" yields "Games" and "Demo"; a text with nothing
  // left is an invalid line.
  for (const std::string_view part : SplitOutsideQuotes(path, '/'))
    if (!part.empty()) parts.push_back(part);
  if (parts.empty()) InvalidLine(line);
  // ".." would lead the entry out of the menu root, below which removal expects to find it.
  for (const std::string_view part : parts)
    if (part == ".." || part == ".") InvalidLine(line);
  for (size_t i = 0; i + 1 < parts.size(); ++i) place.file /= std::string(parts[i]);
  place.name = std::string(parts.back());
  place.file /= MenuEntryFileName(place.name) + ".desktop";
  return place;
}

// A numeric result or an empty expression gives an empty text, which callers take as "not given".
std::string evaluateText(const Installer& installer, std::string_view expression) {
  std::string text;
  int32_t number = 0;
  EvalExpression(expression, installer.scope(), &text, number);
  return text;
}

}  // namespace

std::string DesktopExecValue(const std::vector<std::string>& command) {
  std::string line;
  for (const std::string& argument : command) {
    if (!line.empty()) line += ' ';
    line += quoteArgument(argument);
  }
  // Escaping comes after quoting, so one backslash in an argument is doubled twice and stands as
  // four in the file.
  return escapeValue(line);
}

std::optional<std::vector<std::string>> ParseDesktopExecValue(std::string_view value) {
  const auto line = unescapeValue(value);
  if (!line) return std::nullopt;
  std::vector<std::string> command;
  std::string current;
  // inArgument is separate from current being empty, so that "" yields an empty argument while a
  // run of spaces yields none. Quoted and bare pieces that touch join into one argument.
  bool inArgument = false, quoted = false;
  for (size_t i = 0; i < line->size(); ++i) {
    const char c = (*line)[i];
    if (c == '%') {
      // Only the doubled form is taken, inside quotes too; a field code such as %f makes the value
      // malformed.
      if (i + 1 >= line->size() || (*line)[i + 1] != '%') return std::nullopt;
      current += '%';
      ++i;
      inArgument = true;
    } else if (quoted && c == '\\') {
      if (++i >= line->size()) return std::nullopt;
      current += (*line)[i];
    } else if (c == '"') {
      quoted = !quoted;
      inArgument = true;
    } else if (c == ' ' && !quoted) {
      if (inArgument) command.push_back(std::move(current));
      current.clear();
      inArgument = false;
    } else {
      if (!quoted && kReserved.find(c) != std::string_view::npos) return std::nullopt;
      current += c;
      inArgument = true;
    }
  }
  if (quoted) return std::nullopt;
  if (inArgument) command.push_back(std::move(current));
  return command;
}

std::string MenuEntryFileName(std::string_view component) {
  std::string name;
  for (const char c : component) {
    const auto u = uint8_t(c);
    // Each character beyond ASCII gives one '-', from its lead byte: the two bytes of "ä" in "Käse
    // 1" lead to "K-se-1".
    if ((u & 0xC0) == 0x80) continue;  // the rest of a character already replaced
    const bool kept =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    name += kept ? c : '-';
  }
  return name;
}

std::string DesktopEntryText(const DesktopEntry& entry) {
  std::string text = "[Desktop Entry]\nType=Application\nName=" + escapeValue(entry.name) +
                     "\nExec=" + DesktopExecValue(entry.command) + "\n";
  if (!entry.workFolder.empty()) text += "Path=" + escapeValue(entry.workFolder) + "\n";
  if (!entry.icon.empty()) text += "Icon=" + escapeValue(entry.icon) + "\n";
  return text + "Terminal=false\nCategories=Game;\n";
}

MenuEntryPlan PlanMenuEntry(const Installer& installer, const ScriptLine& line) {
  const std::string_view argument = line.argument;
  // Without an equals sign the whole argument is the link text and the other parts are empty.
  const size_t equals = FindOutsideQuotes(argument, '=');
  const MenuPlace place = menuPlace(installer, line, evaluateText(installer, argument.substr(0, equals)));
  std::vector<std::string_view> parts;
  if (equals != std::string_view::npos) parts = SplitOutsideQuotes(argument.substr(equals + 1), ',');
  // Guarantees indices 0 to 3 for short lines and never drops parts; a fifth part, the icon index,
  // is not used.
  parts.resize(std::max<size_t>(parts.size(), 4));
  MenuEntryPlan plan{place.file.string(), {}};
  plan.entry.name = place.name;
  plan.entry.command = SplitArguments(evaluateText(installer, parts[1]));
  // The target goes in front of its arguments even when it is empty, so the first element is
  // always the program.
  plan.entry.command.insert(plan.entry.command.begin(), FileSystemPath(evaluateText(installer, parts[0])));
  plan.entry.workFolder = FileSystemPath(evaluateText(installer, parts[2]));
  const std::string icon = FileSystemPath(evaluateText(installer, parts[3]));
  // A relative icon path is resolved against the working folder; an empty one must stay empty so
  // that no Icon line is written.
  if (!icon.empty()) plan.entry.icon = fs::absolute(icon).lexically_normal().string();
  return plan;
}

void CreateMenuEntry(Installer& installer, const ScriptLine& line) {
  const MenuEntryPlan plan = PlanMenuEntry(installer, line);
  MakeDirectories(plan.file);
  if (!platform::writeFileAtomically(plan.file, DesktopEntryText(plan.entry))) {
    D_crash("Can't create menu entry for '%s'", plan.entry.name.c_str());
    std::abort();
  }
}

void RemoveMenuEntry(Installer& installer, const ScriptLine& line) {
  const std::string linkText = evaluateText(installer, line.argument);
  const MenuPlace place = menuPlace(installer, line, linkText);
  if (::unlink(place.file.c_str()) != 0) ReportRemovalFailure(installer, kMenuFailure, linkText);
  for (fs::path folder = place.file.parent_path();
       folder != place.root && folder.string().size() > place.root.string().size(); folder = folder.parent_path())
    if (::rmdir(folder.c_str()) != 0) break;
}

}  // namespace setup
