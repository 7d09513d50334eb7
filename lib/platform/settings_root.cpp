// Settings-store roots and crash-safe writes: the system and folder backends, write-then-rename on POSIX.
#include "platform/settings_root.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/environment.h"
#include "platform/files.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

std::optional<std::size_t> writeFault;

bool makeFolder(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return fs::is_directory(path, ec);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

// The rename is durable only once the folder's own entry list is on the disk.
void syncFolder(const std::string& path) {
  const std::string folder = fs::path(path).parent_path().string();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Unique per process and write, so two writers never share a temporary file.
std::string tempPathFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + std::string(kTempSuffix);
}

}  // namespace

// The player's settings folder where the game keeps one apart from its working directory.
std::string SystemSettingsRoots::fileRoot() { return configFolder().empty() ? "." : configFolder(); }

std::optional<std::string> SystemSettingsRoots::registryRoot() {
  auto base = environment().get("XDG_CONFIG_HOME");
  if (!base || base->empty() || base->front() != '/') {
    const auto home = environment().get("HOME");
    if (!home || home->empty()) return std::nullopt;
    base = *home + "/.config";
  }
  const std::string root = *base + "/Ormadyne";
  if (!makeFolder(root)) return std::nullopt;
  return root;
}

std::string FolderSettingsRoots::fileRoot() {
  const std::string root = folder_ + "/files";
  makeFolder(root);
  return root;
}

std::optional<std::string> FolderSettingsRoots::registryRoot() {
  const std::string root = folder_ + "/registry";
  if (!makeFolder(root)) return std::nullopt;
  return root;
}

Seam<SettingsRoots>& settingsRootsSeam() {
  static SystemSettingsRoots real;
  static Seam<SettingsRoots> seam(real);
  return seam;
}

void setAtomicWriteFault(std::optional<std::size_t> failAfterBytes) { writeFault = failAfterBytes; }

bool writeFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string temp = tempPathFor(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (writeFault && *writeFault < bytes.size()) {
    writeAll(fd, bytes.substr(0, *writeFault));
    ::close(fd);
    return false;  // the crash a test stands for: the temporary file stays as it is
  }
  const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  syncFolder(path);
  return true;
}

}  // namespace platform
