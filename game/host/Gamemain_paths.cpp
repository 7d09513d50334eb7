// Game host paths: data root, home, and the working directory.
#include "game/host/Gamemain_paths.h"

#include <unistd.h>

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

std::string GLhostHome(const std::string& dataRoot, const TXhostOptions& options) {
  if (!options.home.empty()) return fs::absolute(options.home).lexically_normal().string();
  if (::access(dataRoot.c_str(), W_OK) == 0) return dataRoot;
  platform::Environment& env = platform::environment();
  const auto xdg = env.get("XDG_DATA_HOME");
  if (xdg && !xdg->empty()) return (fs::path(*xdg) / "quelm").string();
  const auto home = env.get("HOME");
  return (fs::path(home ? *home : ".") / ".local" / "share" / "quelm").string();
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
  return true;
}
