// Installer removal steps: path guards, file patterns, folder trees and the installer's own file. Every
// removal goes through folder handles opened from P downwards without following a link, so a link put in
// place of P or of a folder below it, before or during the run, cannot carry a removal out of P.
#include "setup/lib/setup_remove.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

#include "debug/lib/libmain.h"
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

// An open folder handle, closed with the object.
class Folder {
 public:
  explicit Folder(int fd = -1) : fd_(fd) {}
  ~Folder() {
    if (fd_ >= 0) ::close(fd_);
  }
  Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Folder& operator=(Folder&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  bool open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_;
};

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

Folder openBelow(const Folder& parent, const std::string& name) {
  return Folder(::openat(parent.fd(), name.c_str(), kFolderFlags));
}

// The names in a folder, without "." and "..".
std::vector<std::string> listNames(const Folder& folder) {
  std::vector<std::string> names;
  const int fd = ::dup(folder.fd());
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool sameNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
}

// The entry of the folder a script name means: the same name, else one that differs in letter case only.
// Looked up in the listing of the very folder that is then used, so the check and the use see one entry.
std::optional<std::string> entryNamed(const Folder& folder, const std::string& name) {
  const std::vector<std::string> names = listNames(folder);
  if (std::find(names.begin(), names.end(), name) != names.end()) return name;
  for (const std::string& n : names)
    if (sameNoCase(n, name)) return n;
  return std::nullopt;
}

bool isDirectoryEntry(const Folder& folder, const std::string& name) {
  struct stat st {};
  return ::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// A final ".*" also takes names without a dot, as "*.*" means every file.
bool maskMatches(const std::string& mask, const std::string& name) {
  if (platform::wildcardMatch(mask, name)) return true;
  return mask.size() >= 2 && mask.ends_with(".*") && name.find('.') == std::string::npos &&
         platform::wildcardMatch(std::string_view(mask).substr(0, mask.size() - 2), name);
}

// A folder reached from P, and its path below P as it is named on the disk ("" for P, else ending in '/').
struct Reached {
  Folder folder;
  std::string relative;
};

// What one removal works on: P's handle and the components of the path the script named below P.
struct Target {
  fs::path path;                   // the path in full, for messages
  std::vector<std::string> parts;  // below P
};

std::string evaluateText(const Installer& installer, const std::string& expression) {
  std::string text;
  int32_t number = 0;
  EvalExpression(expression, installer.scope(), &text, number);
  return text;
}

// The path a script text names inside P (relative texts start at P), split below P; nothing when it lies
// outside P.
std::optional<Target> targetInside(const Installer& installer, const std::string& text) {
  const std::string& folder = installer.variables.text('P');
  if (RefusedInstallFolder(folder) || text.empty()) return std::nullopt;
  const fs::path root = normal(folder);
  const std::string path = FileSystemPath(text);
  const fs::path target = normal(path.front() == '/' ? path : (root / path).string());
  if (!within(target, root)) return std::nullopt;
  Target t{target, {}};
  for (const fs::path& part : target.lexically_relative(root))
    if (part != "." && !part.empty()) t.parts.push_back(part.string());
  return t;
}

// P itself, refused when it is a link.
Folder openInstallFolder(const Installer& installer) {
  const std::string root = normal(installer.variables.text('P')).string();
  struct stat st {};
  if (::lstat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (S_ISLNK(st.st_mode)) D_safelog("setup: %s is a link; nothing is removed through it\n", root.c_str());
    return Folder();
  }
  return Folder(::open(root.c_str(), kFolderFlags));
}

// Walks from P through parts[0, count) without following a link.
std::optional<Reached> reach(const Installer& installer, const std::vector<std::string>& parts, size_t count) {
  Reached at{openInstallFolder(installer), ""};
  for (size_t i = 0; i < count && at.folder.open(); ++i) {
    const auto name = entryNamed(at.folder, parts[i]);
    if (!name) return std::nullopt;
    at.folder = openBelow(at.folder, *name);
    at.relative += *name + "/";
  }
  if (!at.folder.open()) return std::nullopt;
  return at;
}

// What a removal may take: everything it names, or (uninstalling) only the files the install placed.
struct Allowed {
  const InstallManifest* manifest = nullptr;  // null: everything
  bool nothing = false;                       // uninstalling without a manifest of P
  bool takes(const std::string& relative) const {
    return !nothing && (!manifest || manifest->names.count(relative) != 0);
  }
};

Allowed allowedRemovals(const Installer& installer) {
  if (!installer.uninstalling()) return {};
  const std::string folder = NormalFolder(installer.variables.text('P'));
  if (installer.manifest && installer.manifest->folder == folder) return {&*installer.manifest, false};
  D_safelog("setup: no record of the files installed in %s; nothing there is removed\n", folder.c_str());
  return {nullptr, true};
}

// Removes a folder's contents depth first (links are removed, never followed). Without a manifest all of
// it; with one only its names, and then the folders that this left empty. False when something that was
// to go stayed; removed tells whether anything went.
bool removeContents(const Folder& folder, const std::string& relative, const Allowed& allowed, bool& removed) {
  bool ok = true;
  for (const std::string& name : listNames(folder)) {
    if (isDirectoryEntry(folder, name)) {
      const Folder below = openBelow(folder, name);
      bool belowRemoved = false;
      if (below.open())
        ok = removeContents(below, relative + name + "/", allowed, belowRemoved) && ok;
      else if (!allowed.manifest)
        ok = false;
      removed = removed || belowRemoved;
      if (allowed.manifest && !belowRemoved) continue;  // a folder of the user's own
      if (::unlinkat(folder.fd(), name.c_str(), AT_REMOVEDIR) == 0)
        removed = true;
      else if (!allowed.manifest)
        ok = false;  // with a manifest, a folder that still holds the user's files stays
      continue;
    }
    if (!allowed.takes(relative + name)) continue;
    if (::unlinkat(folder.fd(), name.c_str(), 0) == 0)
      removed = true;
    else
      ok = false;
  }
  return ok;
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
  const std::string mask = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const auto target = targetInside(installer, folderText);
  const Allowed allowed = allowedRemovals(installer);
  bool ok = false;
  if (target && !HasParentStep(mask) && !allowed.nothing) {
    if (const auto at = reach(installer, target->parts, target->parts.size())) {
      ok = true;
      bool matched = false;
      for (const std::string& name : listNames(at->folder)) {
        if (isDirectoryEntry(at->folder, name) || !maskMatches(mask, name) || !allowed.takes(at->relative + name))
          continue;
        matched = true;
        ok = ::unlinkat(at->folder.fd(), name.c_str(), 0) == 0 && ok;
      }
      ok = ok && matched;
    }
  }
  if (!ok) ReportRemovalFailure(installer, kFilesFailure, target ? (target->path / mask).string() : pattern);
}

void RemoveDir(Installer& installer, const ScriptLine& line) {
  const std::string text = evaluateText(installer, line.argument);
  const auto target = targetInside(installer, text);
  bool ok = false;
  if (target && target->parts.empty()) {
    // P itself: rmdir never follows a link and takes only an empty folder.
    ok = openInstallFolder(installer).open() && ::rmdir(target->path.c_str()) == 0;
  } else if (target) {
    if (const auto at = reach(installer, target->parts, target->parts.size() - 1))
      if (const auto name = entryNamed(at->folder, target->parts.back()))
        ok = ::unlinkat(at->folder.fd(), name->c_str(), AT_REMOVEDIR) == 0;
  }
  if (!ok) ReportRemovalFailure(installer, kFolderFailure, target ? target->path.string() : text);
}

void DeleteTree(Installer& installer, const ScriptLine& line) {
  const std::string text = evaluateText(installer, line.argument);
  const auto target = targetInside(installer, text);
  const Allowed allowed = allowedRemovals(installer);
  bool ok = false;
  if (target && !allowed.nothing) {
    const size_t depth = target->parts.size();
    const auto parent = depth == 0 ? std::nullopt : reach(installer, target->parts, depth - 1);
    const auto name = parent ? entryNamed(parent->folder, target->parts.back()) : std::nullopt;
    const auto top =
        depth == 0 ? reach(installer, target->parts, 0)
        : name     ? std::optional<Reached>(Reached{openBelow(parent->folder, *name), parent->relative + *name + "/"})
                   : std::nullopt;
    if (top && top->folder.open()) {
      bool removed = false;
      ok = removeContents(top->folder, top->relative, allowed, removed);
      if (!allowed.manifest || removed) {
        const bool gone = depth == 0 ? ::rmdir(target->path.c_str()) == 0
                                     : ::unlinkat(parent->folder.fd(), name->c_str(), AT_REMOVEDIR) == 0;
        if (!allowed.manifest) ok = gone && ok;
      }
    }
  }
  if (!ok) ReportRemovalFailure(installer, kFilesFailure, target ? target->path.string() : text);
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
