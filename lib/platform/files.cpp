// File-name layer: case-insensitive resolution and wildcard search over the real file system.
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;
namespace {

// Maps game paths onto real files by splitting them at both kinds of slash and matching each part
// against the entries of the folder reached so far. Searches for a relative path go through the
// working directory, the settings folder and the data root in turn, while a path for creating a
// file starts from the working directory alone. The two configured folders are shared state read
// at each lookup, so they must be set before the lookups that depend on them.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool equalNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool lessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return lower(x) < lower(y); });
}

std::string join(const std::string& dir, const std::string& name) {
  // An empty dir means the working directory; adding a slash would turn the name into an absolute
  // path.
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The entry of dir whose name equals part: the exact name first, else one that differs only in case.
std::optional<std::string> findEntry(const std::string& dir, const std::string& part) {
  // Directory iteration does not list these two, so they are passed through unsearched.
  if (part == "." || part == "..") return part;
  std::error_code ec;
  const fs::path exact = fs::path(dir.empty() ? "." : dir) / part;
  if (fs::exists(exact, ec)) return part;
  std::optional<std::string> best;
  for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The smallest name in byte order wins, as iteration order is unspecified: with "DATA" and
    // "Data" present, "data" finds "DATA".
    if (equalNoCase(name, part) && (!best || name < *best)) best = name;
  }
  return best;
}

std::string& dataRootFolder() {
  static std::string root;
  return root;
}

std::string& configFolderName() {
  static std::string folder;
  return folder;
}

// The folders a relative game path is looked for in, in order: the working directory (empty), the player's
// settings folder, the data root.
std::vector<std::string> lookupBases() {
  std::vector<std::string> bases{std::string()};
  // Unset folders are left out, since an empty base would search the working directory again.
  if (!configFolderName().empty()) bases.push_back(configFolderName());
  if (!dataRootFolder().empty()) bases.push_back(dataRootFolder());
  return bases;
}

// Resolves the folders of a split path below base (the working directory when empty); nothing when one does
// not exist.
std::optional<std::string> resolveFolders(const GamePath& path, size_t count, const std::string& base = {}) {
  // An absolute path ignores base. The base itself is used as given, without a search for its
  // case.
  std::string dir = path.absolute ? "/" : base;
  for (size_t i = 0; i < count; ++i) {
    const auto entry = findEntry(dir, path.parts[i]);
    if (!entry) return std::nullopt;
    dir = join(dir, *entry);
  }
  return dir;
}

}  // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The star first stands for nothing; its place and the name position are kept for a retry.
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      // On a mismatch the last star takes one more character and the pattern resumes behind it.
      // For "*.txt" and "a.b.txt" the first '.' matches, 'b' fails against 't', and the star grows
      // until it covers "a.b".
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so a leftover such as the '?' of "ab?" against "ab" means no match.
  return p == pattern.size();
}

GamePath splitGamePath(std::string_view gamePath) {
  GamePath out;
  out.absolute = !gamePath.empty() && (gamePath.front() == '/' || gamePath.front() == '\\');
  std::string part;
  for (const char c : gamePath) {
    if (c == '/' || c == '\\') {
      // Empty parts are dropped, so "a//b/" splits into "a" and "b".
      if (!part.empty()) out.parts.push_back(std::move(part));
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) out.parts.push_back(std::move(part));
  return out;
}

void setDataRoot(std::string folder) { dataRootFolder() = std::move(folder); }

const std::string& dataRoot() { return dataRootFolder(); }

void setConfigFolder(std::string folder) { configFolderName() = std::move(folder); }

const std::string& configFolder() { return configFolderName(); }

std::string configPathFor(std::string_view name) {
  return configFolderName().empty() ? std::string(name) : join(configFolderName(), std::string(name));
}

std::vector<FoundFile> findFiles(std::string_view pattern) {
  const GamePath path = splitGamePath(pattern);
  std::vector<FoundFile> found;
  if (path.parts.empty()) return found;
  const std::string& mask = path.parts.back();
  // The working directory first, then the settings folder and the data root for the names it lacks.
  const std::vector<std::string> bases = path.absolute ? std::vector<std::string>{std::string()} : lookupBases();
  for (const std::string& base : bases) {
    // The last part is the mask, so only the folders before it are resolved; a base that lacks
    // them is skipped.
    const auto dir = resolveFolders(path, path.parts.size() - 1, base);
    if (!dir) continue;
    std::error_code ec;
    for (fs::directory_iterator it(dir->empty() ? "." : *dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      // Uses its own error code, so an entry whose type cannot be read is skipped without ending
      // the loop through ec.
      if (!it->is_regular_file(typeError)) continue;
      const std::string name = it->path().filename().string();
      if (!wildcardMatch(mask, name)) continue;
      // Names are compared with case here: "A.txt" in one base does not hide "a.txt" in another.
      const bool seen = std::any_of(found.begin(), found.end(), [&](const FoundFile& f) { return f.name == name; });
      if (!seen) found.push_back({join(*dir, name), name});
    }
  }
  std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) {
    // Names that differ only in case fall back to byte order, which leaves no ties for std::sort
    // to order arbitrarily.
    return lessNoCase(a.name, b.name) || (!lessNoCase(b.name, a.name) && a.name < b.name);
  });
  return found;
}

std::optional<std::string> resolveExisting(std::string_view gamePath) {
  const GamePath path = splitGamePath(gamePath);
  if (path.parts.empty()) return path.absolute ? std::optional<std::string>("/") : std::nullopt;
  if (path.absolute) return resolveFolders(path, path.parts.size());
  // The whole path must resolve within one base; a folder found in one is not combined with a file
  // in another.
  for (const std::string& base : lookupBases())
    if (auto found = resolveFolders(path, path.parts.size(), base)) return found;
  return std::nullopt;
}

std::string resolveForCreate(std::string_view gamePath) {
  const GamePath path = splitGamePath(gamePath);
  std::string dir = path.absolute ? "/" : "";
  bool exists = true;
  for (size_t i = 0; i < path.parts.size(); ++i) {
    const std::string& part = path.parts[i];
    // Below a missing part nothing can exist, so the rest is kept as written: "Save/New/a.dat"
    // becomes "save/New/a.dat" when only "save" exists.
    const auto entry = exists ? findEntry(dir, part) : std::nullopt;
    exists = entry.has_value();
    dir = join(dir, entry ? *entry : part);
  }
  return dir;
}

}  // namespace platform
