// Installer settings store: reading the product's record without a trace, writing values and the record,
// and removing them.
#include "setup/lib/setup_store.h"

#include <filesystem>
#include <vector>

#include "core/xregistry.h"
#include "debug/lib/libmain.h"
#include "platform/install_roots.h"
#include "setup/lib/setup_error.h"
#include "setup/lib/setup_text.h"

namespace setup {
namespace {

// Keeps one product's uninstall record and values in a folder named by string 2, inside a folder
// named by string 7 under the user or system settings root. Reads and writes go through a
// ProductStore, which fixes the settings root to that folder and holds the registry open for its
// lifetime. The two writing functions create the outer folder before they open the store, because
// the store creates nothing itself. Removal works on the folders directly and opens no store.
// Without a settings root this function is fatal, so the code after it can rely on a path.
std::string storeRoot(const StringTable& strings, bool system) {
  const auto root = platform::installRoots().settingsRoot(system);
  if (!root) SetupError("ProductStore", "no folder for settings");
  return *root + "/" + strings.getString(7);
}

}  // namespace

// roots_ is declared before scoped_, so it exists when scoped_ takes it as the backend. The
// registry is opened last, with the fixed root already in place.
ProductStore::ProductStore(const StringTable& strings, bool system)
    : roots_(storeRoot(strings, system)), scoped_(platform::settingsRootsSeam(), roots_) {
  GLregistryOpen(strings.getString(2).c_str(), false);
}

// The body runs before the members are destroyed, so the registry closes while the fixed root is
// still installed.
ProductStore::~ProductStore() { GLregistryExit(); }

std::optional<std::string> ProductStore::readText(const char* key, const char* value) const {
  std::vector<char> buffer(1000);
  // size goes in as the buffer's capacity and afterwards serves as the length of what was read.
  unsigned size = unsigned(buffer.size());
  unsigned type = 0;
  if (!GLregistryRead(key, value, buffer.data(), &size, &type) || type != kRegistryText) return std::nullopt;
  std::string text(buffer.data(), size);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

std::string ProductStoreFolder(const StringTable& strings, bool system) {
  return storeRoot(strings, system) + "/" + strings.getString(2);
}

bool ProductStore::writeText(const char* key, const char* value, const std::string& text) {
  return GLregistryWrite(key, value, text.c_str(), unsigned(text.size() + 1), kRegistryText);
}

StoreValue ParseStoreValue(const std::string& argument, const ExpressionScope& scope, const StringTable& strings) {
  // Only an = outside quotes splits the argument. Without one the whole argument is the key
  // expression and the value expression is empty.
  const size_t equals = FindOutsideQuotes(argument, '=');
  const std::string_view keyExpression = std::string_view(argument).substr(0, equals);
  const std::string_view valueExpression =
      equals == std::string::npos ? std::string_view() : std::string_view(argument).substr(equals + 1);
  std::string keyText;
  StoreValue value;
  int32_t number = 0;
  EvalExpression(keyExpression, scope, &keyText, number);
  // A false result means the expression gave a number, which is stored as decimal text: 12 becomes
  // "12".
  if (!EvalExpression(valueExpression, scope, &value.text, number)) value.text = std::to_string(number);
  const size_t last = keyText.rfind('\\');
  // The last backslash divides key from name: "Run\Path" gives key "Run" and name "Path", while
  // "a\b\c" leaves the key "a\b", which is refused below. A leading backslash gives an empty key
  // and is refused too.
  value.name = last == std::string::npos ? keyText : keyText.substr(last + 1);
  if (last != std::string::npos) value.key = keyText.substr(0, last);
  const bool validKey = value.key.find('\\') == std::string::npos && value.key != "." && value.key != "..";
  if (!validKey || (last != std::string::npos && value.key.empty())) {
    const std::string path = "Software\\" + strings.getString(7) + "\\" + strings.getString(2) + "\\" + value.key;
    D_crash("Can't create registry key '%s'", path.c_str());
  }
  if (value.name.empty() || value.name == "." || value.name == "..")
    D_crash("Can't write registry value '%s'", value.name.c_str());
  return value;
}

void WriteUserRegValue(const std::string& argument, const ExpressionScope& scope, const StringTable& strings,
                       bool system) {
  const StoreValue value = ParseStoreValue(argument, scope, strings);
  // The argument is parsed first, so a bad one is fatal before any folder is created.
  std::filesystem::create_directories(storeRoot(strings, system));
  ProductStore store(strings, system);
  if (!store.writeText(value.key.empty() ? nullptr : value.key.c_str(), value.name.c_str(), value.text))
    D_crash("Can't write registry value '%s'", value.name.c_str());
}

void RegisterUninstall(const SetupVariables& variables, const StringTable& strings, bool system) {
  const std::string folder = variables.text('P');
  // The quotes around the program path keep a folder with blanks together as one argument: /opt/my
  // app gives "/opt/my app/setup" -u.
  const std::pair<const char*, std::string> values[] = {{"DisplayName", strings.getString(2)},
                                                        {"UninstallString", "\"" + folder + "/setup\" -u"},
                                                        {"stringM", variables.text('M')},
                                                        {"stringP", folder}};
  std::filesystem::create_directories(storeRoot(strings, system));
  ProductStore store(strings, system);
  for (const auto& [name, text] : values)
    if (!store.writeText(kUninstallKey, name, text)) D_crash("Can't write registry value '%s'", name);
}

void RemoveRegistryEntries(const StringTable& strings, bool system) {
  // The error code overloads do not throw, so a missing folder or a failed removal passes
  // silently.
  std::error_code ec;
  std::filesystem::remove_all(ProductStoreFolder(strings, system), ec);
  std::filesystem::remove(storeRoot(strings, system), ec);  // only when empty
}

}  // namespace setup
