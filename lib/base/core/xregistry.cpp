// Settings store: one "<value>.regdat" file per value ({u32 size, u32 type, data}), keys as "<key>.regdir"
// folders, all under the application folder of the root the settings-root layer names.
#include "core/xregistry.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "debug/lib/libmain.h"
#include "platform/settings_root.h"

namespace {
namespace fs = std::filesystem;

// The store's state is an open flag, the application folder and one name buffer for enumeration.
// Opening sets the folder, and value and key paths are then built through keyFolder, so a closed
// store or a refused name ends a call before it touches the disk. A write hands a complete file
// image to the platform's atomic writer, and a read compares the stored size with the file length
// before it copies data out. Deleting a whole key is built from enumeration and single deletions.
constexpr std::string_view kValueSuffix = ".regdat";
constexpr std::string_view kKeySuffix = ".regdir";
// Two 32-bit fields, size then type, so a 4-byte number makes a 12-byte file.
constexpr size_t kValueHeader = 8;

bool storeOpen = false;
std::string appFolder;
char nameBuffer[kRegistryNameMax + 1];

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A name must stay one path part: no separators, and short enough for the enumeration buffer.
bool validName(const char* name, const char* what) {
  const size_t length = std::strlen(name);
  if (length > size_t(kRegistryNameMax) || std::strpbrk(name, "/\\")) {
    // The precision cuts an overlong name to 127 characters in the log.
    D_safelog("xregistry: %s \"%.*s\" refused\n", what, kRegistryNameMax, name);
    return false;
  }
  return true;
}

bool noKey(const char* key) { return !key || !*key; }

// The folder of a key (null or empty: the application level); nothing when the key name is refused.
std::optional<std::string> keyFolder(const char* key) {
  // GLregistryExit leaves appFolder empty, so without this test a key "a" would give "/a.regdir"
  // at the root of the file system.
  if (!storeOpen) return std::nullopt;
  if (noKey(key)) return appFolder;
  if (!validName(key, "key")) return std::nullopt;
  return appFolder + "/" + key + std::string(kKeySuffix);
}

std::optional<std::string> valuePath(const char* key, const char* value) {
  if (!value || !validName(value, "value")) return std::nullopt;
  auto folder = keyFolder(key);
  if (!folder) return std::nullopt;
  return *folder + "/" + value + std::string(kValueSuffix);
}

void putU32(std::string& out, uint32_t v) {
  // Low byte first whatever the host's byte order, matching getU32: 0x0102 is stored as 02 01 00
  // 00.
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

uint32_t getU32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The first bytes of a value file (at most limit) and its whole length; nothing when it is missing or unreadable.
struct ValueFile {
  std::vector<unsigned char> bytes;
  uint64_t length = 0;
};
std::optional<ValueFile> readValueFile(const std::string& path, uint64_t limit) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  ValueFile file;
  file.length = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  // A caller sees that the file was cut off when length is greater than bytes.size().
  file.bytes.resize(size_t(std::min(file.length, limit)));
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(file.bytes.data()), std::streamsize(file.bytes.size()))) return std::nullopt;
  return file;
}

// Value names of a folder in name order (byte-wise), without their suffix.
std::vector<std::string> valueNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing folder gives an empty list, and an error midway ends the walk with the names found
  // so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    const std::string name = it->path().filename().string();
    if (!it->is_regular_file(typeError) || !endsWith(name, kValueSuffix)) continue;
    const std::string stripped = name.substr(0, name.size() - kValueSuffix.size());
    // GLregistryEnum copies names into nameBuffer without a length check of its own, so longer
    // ones must be dropped here.
    if (stripped.size() <= size_t(kRegistryNameMax)) names.push_back(stripped);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Temporary files left by interrupted writes.
void removeStrays(const std::string& folder) {
  std::error_code ec;
  std::vector<fs::path> strays;
  // Paths are collected first, because removing entries during the walk could disturb the
  // iterator.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (endsWith(it->path().filename().string(), platform::kTempSuffix)) strays.push_back(it->path());
  for (const auto& stray : strays) fs::remove(stray, ec);
}

bool makeFolder(const std::string& folder) {
  std::error_code ec;
  // This creates one level only, so the parent must exist. A folder that is already there is fine,
  // as the answer comes from is_directory.
  fs::create_directory(folder, ec);
  return fs::is_directory(folder, ec);
}

}  // namespace

void GLregistryOpen(const char* application, bool useFiles) {
  // Closing first means that each early return below leaves the store closed, even if it was open
  // before.
  storeOpen = false;
  // "." and ".." contain no separator and pass validName, but would name the root itself or its
  // parent.
  if (!application || !*application || !validName(application, "application") || std::string_view(application) == "." ||
      std::string_view(application) == "..") {
    return;
  }
  platform::SettingsRoots& roots = platform::settingsRoots();
  const std::optional<std::string> root = useFiles ? roots.fileRoot() : roots.registryRoot();
  if (!root) {
    D_safelog("xregistry: no folder for the settings of %s\n", application);
    return;
  }
  appFolder = *root + "/" + application;
  storeOpen = true;
}

void GLregistryInit(const char* application, unsigned version, bool useFiles) {
  GLregistryOpen(application, useFiles);
  if (!storeOpen) return;
  const uint32_t v = version;
  // The result is ignored: the store stays open even when the version cannot be written.
  GLregistryWrite(nullptr, "Version", &v, sizeof v, kRegistryDword);
}

void GLregistryExit() {
  storeOpen = false;
  appFolder.clear();
}

bool GLregistryWrite(const char* key, const char* value, const void* data, unsigned size, unsigned type) {
  const auto path = valuePath(key, value);
  // Null data is accepted only with size 0, which writes a file of just the header.
  if (!path || (size && !data)) return false;
  // The application folder comes before the key folder, which lies inside it.
  if (!makeFolder(appFolder) || (!noKey(key) && !makeFolder(*keyFolder(key)))) return false;
  std::string bytes;
  bytes.reserve(kValueHeader + size);
  putU32(bytes, size);
  putU32(bytes, type);
  if (size) bytes.append(static_cast<const char*>(data), size);
  return platform::writeFileAtomically(*path, bytes);
}

bool GLregistryDecode(const unsigned char* file, size_t length, const char* source, void* buffer, unsigned* size,
                      unsigned* type) {
  // The length test comes first so that getU32 has four bytes to read. A stored size of 4 needs
  // exactly 12 bytes.
  if (length < kValueHeader || length != kValueHeader + getU32(file)) {
    D_safelog("xregistry: %s damaged (%zu bytes)\n", source, length);
    return false;
  }
  const uint32_t stored = getU32(file);
  // A null buffer with stored data works as a size query: the answer is false, *size gets the
  // needed size and *type is left alone.
  if (stored > *size || (stored && !buffer)) {
    *size = stored;
    return false;
  }
  if (stored) std::memcpy(buffer, file + kValueHeader, stored);
  *size = stored;
  if (type) *type = getU32(file + 4);
  return true;
}

bool GLregistryRead(const char* key, const char* value, void* buffer, unsigned* size, unsigned* type) {
  const auto path = valuePath(key, value);
  if (!path || !size) return false;
  // A value larger than the buffer is not read beyond its header.
  const auto file = readValueFile(*path, kValueHeader + *size);
  if (!file) return false;
  if (file->length == file->bytes.size())
    return GLregistryDecode(file->bytes.data(), file->bytes.size(), path->c_str(), buffer, size, type);
  // The file is longer than 8 + *size bytes here, so the header was read in full. With room for 4
  // and a 20-byte file, 12 bytes are read and the stored size 12 matches the length and is
  // reported.
  const uint32_t stored = getU32(file->bytes.data());
  if (file->length != kValueHeader + uint64_t(stored)) {
    D_safelog("xregistry: %s damaged (%llu bytes)\n", path->c_str(), static_cast<unsigned long long>(file->length));
    return false;
  }
  *size = stored;
  return false;
}

const char* GLregistryEnum(const char* key, int i) {
  const auto folder = keyFolder(key);
  if (!folder || i < 0) return nullptr;
  // The folder is read and sorted again on each call, so deleting a value shifts the indexes of
  // those after it.
  const std::vector<std::string> names = valueNames(*folder);
  if (size_t(i) >= names.size()) return nullptr;
  std::memcpy(nameBuffer, names[size_t(i)].c_str(), names[size_t(i)].size() + 1);
  return nameBuffer;
}

bool GLregistryDelete(const char* key, const char* value) {
  const auto path = valuePath(key, value);
  if (!path) return false;
  std::error_code ec;
  const bool deleted = fs::remove(*path, ec);
  if (!noKey(key)) fs::remove(*keyFolder(key), ec);  // only an empty folder goes
  return deleted;
}

void GLregistryDeleteAll(const char* key) {
  const auto folder = keyFolder(key);
  if (!folder) return;
  // Index 0 each time, since a deletion moves the next name to the front.
  while (const char* name = GLregistryEnum(key, 0)) {
    // The copy is needed because name points into the shared nameBuffer.
    const std::string value = name;
    // Stopping here prevents an endless loop, as the same name would come first again.
    if (!GLregistryDelete(key, value.c_str())) {
      D_safelog("xregistry: %s/%s cannot be deleted\n", folder->c_str(), value.c_str());
      return;
    }
  }
  // A stray file keeps the folder from being removed, so strays go first. With a null key, the
  // application folder stays while key folders remain in it.
  removeStrays(*folder);
  std::error_code ec;
  fs::remove(*folder, ec);
}
