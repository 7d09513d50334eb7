// Installer settings store: opening the maker's store for the product without writing to it.
#include "setup/lib/setup_store.h"

#include <vector>

#include "core/xregistry.h"
#include "platform/install_roots.h"
#include "setup/lib/setup_error.h"

namespace setup {
namespace {

std::string storeRoot(const StringTable& strings, bool system) {
  const auto root = platform::installRoots().settingsRoot(system);
  if (!root) SetupError("ProductStore", "no folder for settings");
  return *root + "/" + strings.getString(7);
}

}  // namespace

ProductStore::ProductStore(const StringTable& strings, bool system)
    : roots_(storeRoot(strings, system)), scoped_(platform::settingsRootsSeam(), roots_) {
  GLregistryOpen(strings.getString(2).c_str(), false);
}

ProductStore::~ProductStore() { GLregistryExit(); }

std::optional<std::string> ProductStore::readText(const char* key, const char* value) const {
  std::vector<char> buffer(1000);
  unsigned size = unsigned(buffer.size());
  unsigned type = 0;
  if (!GLregistryRead(key, value, buffer.data(), &size, &type) || type != kRegistryText) return std::nullopt;
  std::string text(buffer.data(), size);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

}  // namespace setup
