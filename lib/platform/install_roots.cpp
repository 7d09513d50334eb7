// Installer roots: the XDG and folder backends.
#include "platform/install_roots.h"

#include "platform/environment.h"

namespace platform {
namespace {

// An XDG base folder: the variable when it holds an absolute path, else the fallback below $HOME.
std::optional<std::string> xdgFolder(const char* variable, const char* belowHome) {
  // A relative value such as "data" is passed over just like an empty one. With HOME set to
  // /home/u, the programs folder becomes /home/u/.local/share; without HOME there is no folder to
  // name and the result is empty.
  const auto value = environment().get(variable);
  if (value && !value->empty() && value->front() == '/') return *value;
  const auto home = environment().get("HOME");
  if (!home || home->empty()) return std::nullopt;
  return *home + "/" + belowHome;
}

}  // namespace

std::optional<std::string> XdgInstallRoots::programsRoot(bool system) {
  if (system) return std::string("/opt");
  return xdgFolder("XDG_DATA_HOME", ".local/share");
}

std::optional<std::string> XdgInstallRoots::settingsRoot(bool system) {
  if (system) return std::string("/etc/xdg");
  return xdgFolder("XDG_CONFIG_HOME", ".config");
}

std::optional<std::string> XdgInstallRoots::menuRoot(bool system) {
  if (system) return std::string("/usr/local/share/applications");
  const auto data = xdgFolder("XDG_DATA_HOME", ".local/share");
  // No data folder means no menu folder either; the caller must handle the empty result.
  if (!data) return std::nullopt;
  return *data + "/applications";
}

std::string FolderInstallRoots::under(bool system, const char* name) const {
  // With folder /tmp/t, the user's menu root is /tmp/t/user/menu. The path is only put together
  // here, not created.
  return folder_ + (system ? "/system/" : "/user/") + name;
}

std::optional<std::string> FolderInstallRoots::programsRoot(bool system) { return under(system, "programs"); }
std::optional<std::string> FolderInstallRoots::settingsRoot(bool system) { return under(system, "config"); }
std::optional<std::string> FolderInstallRoots::menuRoot(bool system) { return under(system, "menu"); }

Seam<InstallRoots>& installRootsSeam() {
  static XdgInstallRoots real;
  // The seam is built on the real backend, so that object has to be constructed first.
  static Seam<InstallRoots> seam(real);
  return seam;
}

}  // namespace platform
