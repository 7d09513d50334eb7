// Installer settings store: the product's record (key "Uninstall") in the maker's store, user or system.
#pragma once

#include <optional>
#include <string>

#include "platform/seam.h"
#include "platform/settings_root.h"
#include "setup/lib/setup_inf.h"

namespace setup {

// Settings roots fixed to one folder; nothing is created, so reading never leaves a trace.
class FixedSettingsRoots final : public platform::SettingsRoots {
 public:
  explicit FixedSettingsRoots(std::string root) : root_(std::move(root)) {}
  std::string fileRoot() override { return root_; }
  std::optional<std::string> registryRoot() override { return root_; }

 private:
  std::string root_;
};

// The store of application string 2 under the settings root + string 7, open while the object lives.
class ProductStore {
 public:
  ProductStore(const StringTable& strings, bool system);
  ~ProductStore();
  ProductStore(const ProductStore&) = delete;
  ProductStore& operator=(const ProductStore&) = delete;

  // A text value (type 1, its terminating zero dropped); nothing when it is missing or of another type.
  std::optional<std::string> readText(const char* key, const char* value) const;

 private:
  FixedSettingsRoots roots_;
  platform::ScopedBackend<platform::SettingsRoots> scoped_;
};

inline constexpr const char* kUninstallKey = "Uninstall";
inline constexpr unsigned kRegistryText = 1;

}  // namespace setup
