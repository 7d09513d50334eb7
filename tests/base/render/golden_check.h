// Golden image check: compares a dumped TGA with tests/base/render/golden/<name>.tga pixel by pixel. UPDATE_GOLDENS=1
// rewrites the golden; a mismatch leaves the actual image and a diff in the build folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "render/xrender.h"
#include "tools/lib/render/tga.h"
#include "quelm_paths.h"

namespace rendertest {

inline void expectGolden(const std::filesystem::path& actual, const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path goldenDir = fs::path(QUELM_SOURCE_DIR) / "tests/base/render/golden";
  const fs::path outputDir = fs::path(QUELM_TEST_BINARY_DIR) / "golden-out";
  const fs::path golden = goldenDir / (name + ".tga");
  if (std::getenv("UPDATE_GOLDENS")) {
    fs::create_directories(goldenDir);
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
    fs::create_directories(outputDir);
    fs::copy_file(actual, outputDir / (name + "-actual.tga"), fs::copy_options::overwrite_existing);
    tools::writeTgaFile((outputDir / (name + "-diff.tga")).string(), got.width, got.height, diff);
  }
  EXPECT_EQ(bad, 0u) << "pixels differ from " << golden << "; see " << outputDir;
}

// The running driver's Dump (written to the working folder, a temporary one in the tests) against the golden.
inline void checkGolden(const std::string& name) {
  const std::filesystem::path actual = std::filesystem::current_path() / "dump001.tga";
  std::filesystem::remove(actual);
  GLrenderFunc.Dump();
  expectGolden(actual, name);
}

}  // namespace rendertest
