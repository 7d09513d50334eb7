// Dynamic-library layer: loads optional libraries by path and looks up plain C symbols.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/seam.h"

namespace platform {

class Library {
 public:
  virtual ~Library() = default;
  // The address of an exported symbol, or null.
  virtual void* symbol(const char* name) = 0;
};

class LibraryLoader {
 public:
  virtual ~LibraryLoader() = default;
  // Null when the library does not exist or cannot be loaded.
  virtual std::unique_ptr<Library> open(const std::string& path) = 0;
};

// Real: dlopen/dlsym.
class DlLibraryLoader final : public LibraryLoader {
 public:
  std::unique_ptr<Library> open(const std::string& path) override;
};

// Headless: libraries are tables of symbols registered by the test under a path.
class InProcessLibraryLoader final : public LibraryLoader {
 public:
  using Symbols = std::map<std::string, void*>;
  void add(const std::string& path, Symbols symbols) { libraries_[path] = std::move(symbols); }
  void remove(const std::string& path) { libraries_.erase(path); }
  std::unique_ptr<Library> open(const std::string& path) override;

 private:
  std::map<std::string, Symbols> libraries_;
};

Seam<LibraryLoader>& libraryLoaderSeam();
inline LibraryLoader& libraryLoader() { return libraryLoaderSeam().get(); }

// The folder that holds the running program, with a trailing '/'.
std::string programDirectory();
// The running program's full path (empty when unknown).
std::string programPath();

}  // namespace platform
