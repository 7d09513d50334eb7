// Installer removal steps: path guards, file patterns, folder trees and the installer's own file.
#include "setup/lib/setup_remove.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/environment.h"
#include "platform/install_roots.h"
#include "platform/process.h"
#include "setup/lib/setup_files.h"
#include "setup/lib/setup_format.h"
#include "setup/lib/setup_text.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

constexpr int kFolderFailure = 71;
constexpr int kFilesFailure = 72;

bool within(const fs::path& path, const fs::path& folder) {
  const auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return f == folder.end();
}

fs::path normal(const std::string& path) {
  fs::path p = fs::path(path).lexically_normal();
  if (p.has_filename() == false && p != p.root_path()) p = p.parent_path();
  return p;
}

// The folders the user's own files live in; P must not hold any of them.
std::vector<fs::path> protectedFolders() {
  std::vector<fs::path> folders;
  const auto add = [&](const std::optional<std::string>& folder) {
    if (folder && !folder->empty()) folders.push_back(normal(*folder));
  };
  const auto home = platform::environment().get("HOME");
  add(home);
  for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
    add(platform::environment().get(variable));
  if (home && !home->empty())
    for (const char* below : {"/.local/share", "/.config", "/.cache", "/.local/state", "/.local"}) add(*home + below);
  platform::InstallRoots& roots = platform::installRoots();
  for (const bool system : {false, true}) {
    add(roots.programsRoot(system));
    add(roots.settingsRoot(system));
    add(roots.menuRoot(system));
  }
  return folders;
}

bool isLink(const fs::path& path) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path, ec));
}

// The path a script text names inside P (relative texts start at P); nothing when it lies outside P or is
// reached through a link. finalLinkAllowed: the last component may itself be a link (it is unlinked, not
// followed).
std::optional<fs::path> insideInstallFolder(const Installer& installer, const std::string& text,
                                            bool finalLinkAllowed) {
  const std::string& folder = installer.variables.text('P');
  if (RefusedInstallFolder(folder) || text.empty()) return std::nullopt;
  const fs::path root = normal(folder);
  const std::string path = FileSystemPath(text);
  const fs::path target = normal(path.front() == '/' ? path : (root / path).string());
  if (!within(target, root)) return std::nullopt;
  fs::path walk = root;
  const fs::path relative = target.lexically_relative(root);
  for (auto it = relative.begin(); it != relative.end(); ++it) {
    if (*it == ".") continue;
    walk /= *it;
    const bool last = std::next(it) == relative.end();
    if (isLink(walk) && !(last && finalLinkAllowed)) return std::nullopt;
  }
  return target;
}

// Deletes a folder's files and subfolders depth first (links are removed, never followed), then the
// folder; false when anything stayed.
bool deleteTree(const fs::path& folder) {
  std::error_code ec;
  bool ok = true;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  if (ec) return false;
  for (const fs::directory_entry& entry : entries) {
    if (fs::is_directory(entry.symlink_status()))
      ok = deleteTree(entry.path()) && ok;
    else
      ok = ::unlink(entry.path().c_str()) == 0 && ok;
  }
  return ::rmdir(folder.c_str()) == 0 && ok;
}

std::string evaluateText(const Installer& installer, const std::string& expression) {
  std::string text;
  int32_t number = 0;
  EvalExpression(expression, installer.scope(), &text, number);
  return text;
}

}  // namespace

std::optional<std::string> RefusedInstallFolder(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return "not an absolute path";
  const fs::path p = normal(folder);
  if (p == p.root_path()) return "the root folder";
  for (const fs::path& kept : protectedFolders())
    if (within(kept, p)) return "holds " + kept.string();
  return std::nullopt;
}

void ReportRemovalFailure(Installer& installer, int slot, const std::string& path) {
  installer.variables.number('e') = 1;
  std::string& report = installer.variables.text('E');
  report += FormatString(installer.script.strings, slot, {std::string_view(path)});
  report.resize(Utf8CutLength(report, kVariableTextMax));
}

void DeleteFiles(Installer& installer, const ScriptLine& line) {
  const std::string pattern = evaluateText(installer, line.argument);
  const std::string path = FileSystemPath(pattern);
  const size_t slash = path.rfind('/');
  const std::string folderText = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const auto folder = insideInstallFolder(installer, folderText, false);
  bool ok = false;
  if (folder && !HasParentStep(path.substr(slash + 1))) {
    const std::vector<platform::FoundFile> found = FindWildcard((*folder / path.substr(slash + 1)).string());
    ok = !found.empty();
    for (const platform::FoundFile& file : found) ok = ::unlink(file.path.c_str()) == 0 && ok;
  }
  if (!ok)
    ReportRemovalFailure(installer, kFilesFailure, folder ? (*folder / path.substr(slash + 1)).string() : pattern);
}

void RemoveDir(Installer& installer, const ScriptLine& line) {
  const std::string text = evaluateText(installer, line.argument);
  const auto folder = insideInstallFolder(installer, text, false);
  if (!folder || ::rmdir(folder->c_str()) != 0)
    ReportRemovalFailure(installer, kFolderFailure, folder ? folder->string() : text);
}

void DeleteTree(Installer& installer, const ScriptLine& line) {
  const std::string text = evaluateText(installer, line.argument);
  const auto folder = insideInstallFolder(installer, text, false);
  if (!folder || !deleteTree(*folder)) ReportRemovalFailure(installer, kFilesFailure, folder ? folder->string() : text);
}

CommandOutcome SelfDelete(Installer&) {
  const std::string own = platform::process().ownPath();
  if (!own.empty()) {
    ::unlink(own.c_str());
    ::rmdir(fs::path(own).parent_path().c_str());
  }
  return CommandOutcome::End(0);
}

}  // namespace setup
