// File-name layer: Windows-style game paths (backslashes, any case, wildcards) mapped onto the real file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FoundFile {
  std::string path;  // the real path, to open
  std::string name;  // the file's own name in its real case
};

// True when name matches the pattern: '*' any run, '?' one character, letters compared without case.
bool wildcardMatch(std::string_view pattern, std::string_view name);

// The folder a relative game path falls back to when the working directory lacks it (the program's data);
// empty: none.
void setDataRoot(std::string folder);
const std::string& dataRoot();

// The player's settings folder (options, the settings store), when it is not the working directory: a relative
// game path the working directory lacks is looked for there before the data root. Empty: none.
void setConfigFolder(std::string folder);
const std::string& configFolder();
// Where the player's settings file of that name is written: in the settings folder, else the working directory.
std::string configPathFor(std::string_view name);

// Files (not folders) matching a pattern whose last part may hold wildcards; folders in front of it are
// found without regard to case; a relative pattern lists the working directory and the data root, a name in
// both once (the working directory's). Sorted by name without case, so every machine sees the same order.
std::vector<FoundFile> findFiles(std::string_view pattern);

// The existing file or folder a game path names (each part found without regard to case; a relative path the
// working directory lacks is looked for below the data root), or nothing.
std::optional<std::string> resolveExisting(std::string_view gamePath);

// The path to create a file under: the folders resolved as above (kept as written where they do not exist),
// the file name as written unless a file of that name exists in another case.
std::string resolveForCreate(std::string_view gamePath);

// Splits a game path at '\' and '/', keeping whether it started at the root.
struct GamePath {
  bool absolute = false;
  std::vector<std::string> parts;
};
GamePath splitGamePath(std::string_view gamePath);

}  // namespace platform
