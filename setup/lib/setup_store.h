// Installer settings store: the product's record (key "Uninstall") and values in the maker's store, user
// or system (r, cr and the uninstall record).
#pragma once

#include <optional>
#include <string>

#include "platform/seam.h"
#include "platform/settings_root.h"
#include "setup/lib/setup_expr.h"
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
  // Writes a text value (type 1, with its terminating zero; key null: the product level); false on failure.
  bool writeText(const char* key, const char* value, const std::string& text);

 private:
  FixedSettingsRoots roots_;
  platform::ScopedBackend<platform::SettingsRoots> scoped_;
};

// The folder of the product's store (settings root / string 7 / string 2).
std::string ProductStoreFolder(const StringTable& strings, bool system);

// What an r line writes: a value under the product level (key empty) or one key below it.
struct StoreValue {
  std::string key;
  std::string name;
  std::string text;
};
// Reads an r line's argument; a key deeper than one level is fatal ("Can't create registry key '%s'"), an
// empty value name too ("Can't write registry value '%s'").
StoreValue ParseStoreValue(const std::string& argument, const ExpressionScope& scope, const StringTable& strings);

// r<key>=<value>: a text value in the product's store; the key text's last component names the value, a
// component before it a key; deeper keys are fatal ("Can't create registry key '%s'").
void WriteUserRegValue(const std::string& argument, const ExpressionScope& scope, const StringTable& strings,
                       bool system);

// The product's record for uninstalling: DisplayName, UninstallString ("<P>/setup" -u), stringM, stringP.
void RegisterUninstall(const SetupVariables& variables, const StringTable& strings, bool system);

// cr: removes the product's store with its record, and the maker's folder when that is left empty.
void RemoveRegistryEntries(const StringTable& strings, bool system);

inline constexpr const char* kUninstallKey = "Uninstall";
inline constexpr unsigned kRegistryText = 1;

}  // namespace setup
