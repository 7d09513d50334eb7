// Editor-tool converter libraries: version choice between "<base>.so" and "<base>-d.so", the interface list,
// and loading on first use through the dynamic-library layer.
#include "data/xqv7r_interface.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>

#include "platform/dynlib.h"
#include "platform/notifier.h"

// Finds converter interfaces by name in a fixed set of libraries and hands them to the caller. The
// first GLqv7rGetInterface opens the libraries once to note base name, index and interface name,
// then closes them; a library is opened again and kept when one of its interfaces is asked for.
// The list therefore holds copied strings and indexes, not pointers into a library. Releasing just
// lowers a use count; GLqv7rExitInterfaces is what closes the kept libraries.
bool GLqv7rForceDebugDll = false;

namespace xqv7r_interface {
namespace {

std::vector<TXmvDllList> interfaces;
std::map<std::string, std::unique_ptr<platform::Library>> libraries;  // by kept base name
bool listed = false;

bool equalNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && !b[i];
}

std::string pathOf(const std::string& base) { return platform::programDirectory() + base + ".so"; }

uint64_t versionOf(platform::Library* library) {
  if (!library) return 0;
  const auto fn = reinterpret_cast<TXqv7rGetFileVersionFn>(library->symbol("GetFileVersion"));
  return fn ? fn() : 0;
}

TXqv7rGetInterfacePtrFn entryOf(platform::Library& library) {
  return reinterpret_cast<TXqv7rGetInterfacePtrFn>(library.symbol("GetInterfacePtr"));
}

// Chooses and opens one library, lists its interfaces, and closes it again until it is used.
void listLibrary(const std::string& base) {
  std::unique_ptr<platform::Library> debug = platform::libraryLoader().open(pathOf(base + "-d"));
  std::unique_ptr<platform::Library> plain = platform::libraryLoader().open(pathOf(base));
  // Strictly greater: with equal versions the plain library is kept, and a library without
  // GetFileVersion counts as 0. Both stay open until the function returns, since versionOf calls
  // into them.
  const bool useDebug = debug && (GLqv7rForceDebugDll || versionOf(debug.get()) > versionOf(plain.get()));
  const std::string kept = useDebug ? base + "-d" : base;
  platform::Library* library = useDebug ? debug.get() : plain.get();
  if (!library) {
    char text[256];
    std::snprintf(text, sizeof text, "Editor-DLL %s.so nicht gefunden", kept.c_str());
    platform::notifier().show(text, "Warnung", platform::NoticeIcon::warning);
    return;
  }
  const TXqv7rGetInterfacePtrFn entry = entryOf(*library);
  for (int i = 0; entry; ++i) {
    const TXqv7rInterface* itf = entry(i);
    if (!itf) break;
    interfaces.push_back({kept, i, itf->name ? itf->name : "", false, 0});
  }
}

void listAll() {
  if (listed) return;
  // Set before the search, so a missing library is reported once and not on each lookup.
  listed = true;
  for (const char* base : kQv7rLibraries) listLibrary(base);
}

}  // namespace
}  // namespace xqv7r_interface

const TXqv7rInterface* GLqv7rGetInterface(const char* name) {
  using namespace xqv7r_interface;
  if (!name) return nullptr;
  listAll();
  // With equal names the library earlier in kQv7rLibraries wins.
  const auto it = std::find_if(interfaces.begin(), interfaces.end(),
                               [name](const TXmvDllList& d) { return equalNoCase(d.name, name); });
  if (it == interfaces.end()) return nullptr;
  // A failed open leaves an empty slot, so the next call tries again.
  auto& library = libraries[it->base];
  if (!library) library = platform::libraryLoader().open(pathOf(it->base));
  if (!library) return nullptr;
  const TXqv7rGetInterfacePtrFn entry = entryOf(*library);
  const TXqv7rInterface* itf = entry ? entry(it->index) : nullptr;
  if (!itf) return nullptr;
  // Interfaces from the same library become loaded together, but only the requested one gains a
  // use.
  for (TXmvDllList& d : interfaces)
    if (d.base == it->base) d.loaded = true;
  ++it->useCount;
  return itf;
}

void GLqv7rReleaseInterface(const char* name) {
  using namespace xqv7r_interface;
  if (!name) return;
  for (TXmvDllList& d : interfaces)
    if (equalNoCase(d.name, name) && d.useCount > 0) {
      --d.useCount;
      return;
    }
}

void GLqv7rFlushInterfaces() {}

void GLqv7rExitInterfaces() {
  using namespace xqv7r_interface;
  // Pointers handed out by GLqv7rGetInterface end here, whatever their use counts.
  libraries.clear();
  interfaces.clear();
  listed = false;
}

const std::vector<TXmvDllList>& GLqv7rInterfaceList() {
  using namespace xqv7r_interface;
  // Does not search by itself: the list is empty until GLqv7rGetInterface has run.
  return interfaces;
}
