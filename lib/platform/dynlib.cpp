// Dynamic-library layer: the dlopen and in-process backends.
#include "platform/dynlib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace platform {
namespace {

// Opens optional libraries through two loaders whose library objects answer symbol lookups by
// name: one wraps a dlopen handle, the other a registered table of addresses. The seam starts with
// the dlopen loader. A dlopen library closes its handle when destroyed, so addresses obtained from
// it must not be used after that.
class DlLibrary final : public Library {
 public:
  explicit DlLibrary(void* handle) : handle_(handle) {}
  ~DlLibrary() override { dlclose(handle_); }
  void* symbol(const char* name) override { return dlsym(handle_, name); }

 private:
  void* handle_;
};

class TableLibrary final : public Library {
 public:
  explicit TableLibrary(InProcessLibraryLoader::Symbols symbols) : symbols_(std::move(symbols)) {}
  void* symbol(const char* name) override {
    const auto it = symbols_.find(name);
    return it == symbols_.end() ? nullptr : it->second;
  }

 private:
  InProcessLibraryLoader::Symbols symbols_;
};

}  // namespace

std::unique_ptr<Library> DlLibraryLoader::open(const std::string& path) {
  // RTLD_NOW resolves undefined symbols here, so an unmet dependency fails the open instead of a
  // later call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  return std::make_unique<DlLibrary>(handle);
}

std::unique_ptr<Library> InProcessLibraryLoader::open(const std::string& path) {
  const auto it = libraries_.find(path);
  if (it == libraries_.end()) return nullptr;
  // The table is copied, so an open library keeps its symbols after remove() or another add().
  return std::make_unique<TableLibrary>(it->second);
}

Seam<LibraryLoader>& libraryLoaderSeam() {
  static DlLibraryLoader real;
  static Seam<LibraryLoader> seam(real);
  return seam;
}

std::string programPath() {
  char buf[PATH_MAX];
  // readlink writes no terminator; the string's length comes from n.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n <= 0 ? std::string() : std::string(buf, size_t(n));
}

std::string programDirectory() {
  const std::string path = programPath();
  if (path.empty()) return "./";
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

}  // namespace platform
