// Game host paths: data root, home, and the working directory.
#include "game/host/Gamemain_paths.h"

#include <filesystem>
#include <system_error>

#include "platform/environment.h"
#include "platform/files.h"

namespace fs = std::filesystem;

std::string GLhostDataRoot(const std::string& programPath, const TXhostOptions& options) {
  if (!options.dataRoot.empty()) return fs::absolute(options.dataRoot).lexically_normal().string();
  std::error_code ec;
  fs::path program = fs::canonical("/proc/self/exe", ec);
  if (ec) program = fs::absolute(programPath);
  return program.parent_path().string();
}

namespace {

// $VARIABLE/quelm, or ~/FALLBACK/quelm where the variable is unset, empty or relative (as XDG asks).
std::string xdgFolder(const char* variable, const char* fallback) {
  platform::Environment& env = platform::environment();
  const auto xdg = env.get(variable);
  if (xdg && !xdg->empty() && xdg->front() == '/') return (fs::path(*xdg) / "quelm").string();
  const auto home = env.get("HOME");
  return (fs::path(home && !home->empty() ? *home : ".") / fallback / "quelm").string();
}

}  // namespace

// The player's files never go among the installed ones, even where the program's folder is writable (a per-user
// install): saves and level statistics under $XDG_DATA_HOME/quelm, the working directory.
std::string GLhostHome(const std::string&, const TXhostOptions& options) {
  if (!options.home.empty()) return fs::absolute(options.home).lexically_normal().string();
  return xdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string GLhostConfigFolder(const TXhostOptions& options) {
  return options.home.empty() ? xdgFolder("XDG_CONFIG_HOME", ".config") : std::string();
}

bool GLhostEnterHome(const std::string& programPath, const TXhostOptions& options, std::string& error) {
  const std::string root = GLhostDataRoot(programPath, options);
  if (!options.dataRoot.empty() && !fs::is_directory(root)) {
    error = "no data folder " + options.dataRoot + (fs::exists(root) ? " (not a folder)" : "");
    return false;
  }
  const std::string home = GLhostHome(root, options);
  std::error_code ec;
  fs::create_directories(home, ec);
  fs::current_path(home, ec);
  if (ec) {
    error = "cannot work in " + home + ": " + ec.message();
    return false;
  }
  platform::setDataRoot(root == fs::current_path().string() ? std::string() : root);
  // Options and the settings store: the player's settings folder (with --home, the home holds them).
  const std::string config = GLhostConfigFolder(options);
  if (!config.empty()) {
    fs::create_directories(config, ec);
    if (ec) {
      error = "cannot keep settings in " + config + ": " + ec.message();
      return false;
    }
  }
  platform::setConfigFolder(config);
  return true;
}
