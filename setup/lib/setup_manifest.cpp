// Installer manifest: reading, writing and adding the files a copy placed.
#include "setup/lib/setup_manifest.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/settings_root.h"
#include "setup/lib/setup_files.h"
#include "setup/lib/setup_store.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

// Keeps the list of installed files as plain text: this header line, the install folder, then one
// relative name per line. RecordInstalledFiles reads the old list, merges the newly placed files
// and writes the result back; the set drops duplicates and keeps the names sorted.
constexpr const char* kHeader = "quelm setup manifest 1";

// A line break inside a name would split it into two entries when read back, so such a name is
// refused.
bool acceptableName(const std::string& name) {
  return !name.empty() && name.front() != '/' && !HasParentStep(name) && name.find('\n') == std::string::npos;
}

}  // namespace

// Works on the text alone and does not look at the disk or follow links: "/a/./b/../c/" becomes
// "/a/c".
std::string NormalFolder(const std::string& folder) {
  std::string text = fs::path(folder).lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string ManifestPath(const StringTable& strings, bool system) {
  return ProductStoreFolder(strings, system) + "/Uninstall.files";
}

std::optional<InstallManifest> ReadManifest(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return ParseManifest(text.str());
}

std::optional<InstallManifest> ParseManifest(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return std::nullopt;
  InstallManifest manifest;
  if (!std::getline(in, line) || line.empty() || line.front() != '/') return std::nullopt;
  manifest.folder = NormalFolder(line);
  while (std::getline(in, line))
    if (acceptableName(line)) manifest.names.insert(line);
  return manifest;
}

bool WriteManifest(const std::string& path, const InstallManifest& manifest) {
  std::ostringstream out;
  out << kHeader << '\n' << manifest.folder << '\n';
  for (const std::string& name : manifest.names) out << name << '\n';
  // The error is not looked at here; without the folder the write below fails and reports it.
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  return platform::writeFileAtomically(path, out.str());
}

bool RecordInstalledFiles(const std::string& path, const std::string& folder, const std::vector<std::string>& placed) {
  const std::string root = NormalFolder(folder);
  InstallManifest manifest;
  // Only a list for the same folder is merged, since its names would mean other files under a new
  // root.
  if (auto old = ReadManifest(path); old && old->folder == root) manifest = std::move(*old);
  manifest.folder = root;
  for (const std::string& file : placed) {
    const fs::path relative = fs::path(NormalFolder(file)).lexically_relative(root);
    const std::string name = relative.string();
    if (acceptableName(name) && name != ".") manifest.names.insert(name);
  }
  return WriteManifest(path, manifest);
}

}  // namespace setup
