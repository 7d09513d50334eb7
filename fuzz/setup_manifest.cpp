// Fuzz target: the installer's manifest of installed files, which the uninstall reads from the user's store.
// No name it accepts may be absolute or step out of the install folder.
#include "setup/lib/setup_manifest.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto manifest = setup::ParseManifest(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!manifest) return 0;
  if (manifest->folder.empty() || manifest->folder.front() != '/') __builtin_trap();
  for (const std::string& name : manifest->names) {
    if (name.empty() || name.front() == '/' || name == ".." || name.starts_with("../") ||
        name.find("/../") != std::string::npos || name.ends_with("/.."))
      __builtin_trap();
  }
  return 0;
}
