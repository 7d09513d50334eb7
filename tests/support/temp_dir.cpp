// Test support: temporary folders and file helpers.
#include "support/temp_dir.h"

#include <fstream>
#include <random>
#include <sstream>

namespace testsupport {
namespace fs = std::filesystem;

// Gives a test a folder of its own with a random name, file helpers that work below it, and a
// guard that switches the working directory. A guard declared after its folder is destroyed first,
// so the process has left the folder before it is deleted.
TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    path_ = fs::temp_directory_path() / ("quelm-test-" + std::to_string(rd()));
    // False means the name is already taken, so another is drawn.
    if (fs::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw from the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string TempDir::file(std::string_view relative) const { return (path_ / relative).string(); }

void TempDir::write(std::string_view relative, std::string_view bytes) const {
  const fs::path target = path_ / relative;
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

void TempDir::write(std::string_view relative, const std::vector<unsigned char>& bytes) const {
  write(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

ScopedWorkingDir::ScopedWorkingDir(const fs::path& dir) : previous_(fs::current_path()) { fs::current_path(dir); }

ScopedWorkingDir::~ScopedWorkingDir() { fs::current_path(previous_); }

}  // namespace testsupport
