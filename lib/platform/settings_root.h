// Settings-store roots: where the store's application folders live (file mode, the user's config folder,
// or a test's temporary folder), and the crash-safe file writes the store makes there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/seam.h"

namespace platform {

class SettingsRoots {
 public:
  virtual ~SettingsRoots() = default;
  // The folder that holds the application folder in file mode (the working directory, which the host
  // makes the program's folder).
  virtual std::string fileRoot() = 0;
  // The folder that stands in for the registry, created when missing; nothing when it cannot be made.
  virtual std::optional<std::string> registryRoot() = 0;
};

// Real: "." for file mode; "$XDG_CONFIG_HOME/Ormadyne" (default "$HOME/.config/Ormadyne") for registry mode,
// the variables read through the environment layer.
class SystemSettingsRoots final : public SettingsRoots {
 public:
  std::string fileRoot() override;
  std::optional<std::string> registryRoot() override;
};

// Headless: both roots inside a folder the test names ("files" and "registry" below it).
class FolderSettingsRoots final : public SettingsRoots {
 public:
  explicit FolderSettingsRoots(std::string folder) : folder_(std::move(folder)) {}
  std::string fileRoot() override;
  std::optional<std::string> registryRoot() override;

 private:
  std::string folder_;
};

Seam<SettingsRoots>& settingsRootsSeam();
inline SettingsRoots& settingsRoots() { return settingsRootsSeam().get(); }

// Suffix of the temporary file a write goes through; never ".regdat", so a stray is never read as a value.
inline constexpr std::string_view kTempSuffix = ".regtmp";

// Writes bytes to a temporary file beside path, flushes it to the disk and renames it over path: after a
// crash either the old file or the new one is there, never a part. False when any step failed.
bool writeFileAtomically(const std::string& path, std::string_view bytes);

// Test fault: the next atomic writes stop after this many bytes, fail, and leave the half-written temporary
// file behind as a crash would. Nothing: writes work again.
void setAtomicWriteFault(std::optional<std::size_t> failAfterBytes);

}  // namespace platform
