// regdump: lists a settings store's application folder: each key's values with type, size and first bytes.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/xregistry.h"
#include "tools/lib/text/command_line.h"

namespace {
namespace fs = std::filesystem;

// Walks a settings folder and prints the values found in it. Files with the value suffix directly
// in the root are printed without a key, and those in a subfolder with the key suffix are printed
// under that folder's name. Only this one level of keys is visited. Entries are sorted by path, so
// the output does not depend on the order the file system returns.
constexpr std::string_view kValueSuffix = ".regdat";
constexpr std::string_view kKeySuffix = ".regdir";

bool endsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A folder that cannot be read gives an empty list, and an error midway ends the list early;
// neither throws.
std::vector<fs::path> sortedEntries(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

void printValue(const std::string& key, const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string name = file.filename().string();
  // Cutting without a test relies on printFolder, which passes only names that end in the suffix.
  name.resize(name.size() - kValueSuffix.size());
  std::vector<unsigned char> data(bytes.size());
  // Goes in as the room in data and comes back as the length of the decoded value.
  unsigned size = unsigned(data.size());
  unsigned type = 0;
  if (!GLregistryDecode(bytes.data(), bytes.size(), file.c_str(), data.data(), &size, &type)) {
    std::printf("%s%s  damaged (%zu bytes)\n", key.c_str(), name.c_str(), bytes.size());
    return;
  }
  std::printf("%s%s  type %u  size %u ", key.c_str(), name.c_str(), type, size);
  for (unsigned i = 0; i < std::min(size, 16u); ++i) std::printf(" %02x", data[i]);
  std::printf("%s\n", size > 16 ? " ..." : "");
}

void printFolder(const std::string& key, const fs::path& folder) {
  for (const fs::path& entry : sortedEntries(folder)) {
    const std::string name = entry.filename().string();
    std::error_code ec;
    if (fs::is_regular_file(entry, ec) && endsWith(name, kValueSuffix)) printValue(key, entry);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || tools::isOption(argv[1])) {
    std::fprintf(stderr,
                 "usage: %s DIR (a store's application folder, such as ./Quelm)\n"
                 "  see docs/modding.md\n",
                 argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    std::fprintf(stderr, "%s: no such folder\n", argv[1]);
    return 1;
  }
  printFolder("", root);
  // The key's name replaces its suffix with a backslash: value Mode in folder Video.regdir prints
  // as Video\Mode.
  for (const fs::path& entry : sortedEntries(root)) {
    const std::string name = entry.filename().string();
    if (fs::is_directory(entry, ec) && endsWith(name, kKeySuffix))
      printFolder(name.substr(0, name.size() - kKeySuffix.size()) + "\\", entry);
  }
  return 0;
}
