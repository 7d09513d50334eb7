// Test support: a temporary folder removed at the end of the test, and small file helpers.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of a file below the folder, as a string.
  std::string file(std::string_view relative) const;
  // Writes a file below the folder, creating its folders.
  void write(std::string_view relative, std::string_view bytes) const;
  void write(std::string_view relative, const std::vector<unsigned char>& bytes) const;

 private:
  std::filesystem::path path_;
};

// Reads a whole file; empty when it does not exist.
std::string readFile(const std::filesystem::path& path);

// Runs the test body with the working directory set to a folder, restoring it afterwards.
class ScopedWorkingDir {
 public:
  explicit ScopedWorkingDir(const std::filesystem::path& dir);
  ~ScopedWorkingDir();

 private:
  std::filesystem::path previous_;
};

}  // namespace testsupport
