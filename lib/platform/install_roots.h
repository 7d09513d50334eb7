// Installer roots: where a product's files, its settings store and its menu entries go, for the user
// (XDG folders) or for the whole system (run as root); headless: folders inside a test's folder.
#pragma once

#include <optional>
#include <string>

#include "platform/seam.h"

namespace platform {

class InstallRoots {
 public:
  virtual ~InstallRoots() = default;
  // The folder that holds installed products ("Program Files").
  virtual std::optional<std::string> programsRoot(bool system) = 0;
  // The folder that holds the makers' settings stores.
  virtual std::optional<std::string> settingsRoot(bool system) = 0;
  // The folder that holds the menu entries.
  virtual std::optional<std::string> menuRoot(bool system) = 0;
};

// Real: "${XDG_DATA_HOME:-$HOME/.local/share}", "${XDG_CONFIG_HOME:-$HOME/.config}" and
// "${XDG_DATA_HOME:-$HOME/.local/share}/applications" for the user; "/opt", "/etc/xdg" and
// "/usr/local/share/applications" for the system. A variable that is empty or not absolute counts as unset.
class XdgInstallRoots final : public InstallRoots {
 public:
  std::optional<std::string> programsRoot(bool system) override;
  std::optional<std::string> settingsRoot(bool system) override;
  std::optional<std::string> menuRoot(bool system) override;
};

// Headless: "user/..." and "system/..." folders below a folder the test names.
class FolderInstallRoots final : public InstallRoots {
 public:
  explicit FolderInstallRoots(std::string folder) : folder_(std::move(folder)) {}
  std::optional<std::string> programsRoot(bool system) override;
  std::optional<std::string> settingsRoot(bool system) override;
  std::optional<std::string> menuRoot(bool system) override;

 private:
  std::string under(bool system, const char* name) const;
  std::string folder_;
};

Seam<InstallRoots>& installRootsSeam();
inline InstallRoots& installRoots() { return installRootsSeam().get(); }

}  // namespace platform
