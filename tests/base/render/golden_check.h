// Golden images of the render tests: the running driver's Dump compared pixel by pixel with
// tests/base/render/golden/<name>.tga. UPDATE_GOLDENS=1 rewrites them; a mismatch leaves the actual image and a
// diff in the build folder. Run inside a temporary working folder (the dump is written there).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "render/xrender.h"
#include "tools/lib/render/tga.h"

namespace rendertest {

// From the source root, not __FILE__: compiler caches may make __FILE__ relative to the build folder, which the
// tests leave for a temporary working folder.
inline std::filesystem::path goldenDir() {
  return std::filesystem::path(QUELM_SOURCE_DIR) / "tests" / "base" / "render" / "golden";
}
inline std::filesystem::path goldenOutputDir() { return std::filesystem::path(QUELM_TEST_BINARY_DIR) / "golden-out"; }

inline void checkGolden(const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path actual = fs::current_path() / "dump001.tga";
  fs::remove(actual);
  GLrenderFunc.Dump();
  const fs::path golden = goldenDir() / (name + ".tga");
  if (std::getenv("UPDATE_GOLDENS")) {
    fs::create_directories(goldenDir());
    fs::copy_file(actual, golden, fs::copy_options::overwrite_existing);
    return;
  }
  tools::TgaImage want, got;
  std::string err;
  ASSERT_TRUE(tools::readTgaFile(actual.string(), got, err)) << err;
  ASSERT_TRUE(tools::readTgaFile(golden.string(), want, err)) << err << " (UPDATE_GOLDENS=1 writes it)";
  std::vector<uint32_t> diff;
  const size_t bad = tools::compareImages(got, want, diff);
  if (bad) {
    fs::create_directories(goldenOutputDir());
    fs::copy_file(actual, goldenOutputDir() / (name + "-actual.tga"), fs::copy_options::overwrite_existing);
    tools::writeTgaFile((goldenOutputDir() / (name + "-diff.tga")).string(), got.width, got.height, diff);
  }
  EXPECT_EQ(bad, 0u) << "pixels differ from " << golden << "; see " << goldenOutputDir();
}

}  // namespace rendertest
