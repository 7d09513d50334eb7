// Installer manifest: the files the copy put in place, by name relative to the install folder, kept beside
// the product's uninstall record. Uninstalling removes these names and nothing else, so the player's own
// files and what the game wrote into the install folder stay.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "setup/lib/setup_inf.h"

namespace setup {

struct InstallManifest {
  std::string folder;           // the install folder, as NormalFolder gives it
  std::set<std::string> names;  // relative to folder, '/' between folders
};

// An absolute folder path without "." and ".." steps and without a trailing slash (the root stays "/").
std::string NormalFolder(const std::string& folder);

// Where the manifest of the product is kept: in its store folder, which the uninstall's cr removes.
std::string ManifestPath(const StringTable& strings, bool system);

// A manifest's text; nothing when it is damaged. Names that are absolute or step out of the folder are left
// out.
std::optional<InstallManifest> ParseManifest(std::string_view text);
// The manifest at path; nothing when it is missing or damaged.
std::optional<InstallManifest> ReadManifest(const std::string& path);
// Writes it whole through a temporary file, so a crash leaves the old one or the new one; false on failure.
bool WriteManifest(const std::string& path, const InstallManifest& manifest);

// Adds the placed files (full paths) that lie inside folder to the manifest at path; a manifest of another
// folder is replaced. False when it cannot be written.
bool RecordInstalledFiles(const std::string& path, const std::string& folder, const std::vector<std::string>& placed);

}  // namespace setup
