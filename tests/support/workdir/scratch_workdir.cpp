// Every test program runs in a scratch working directory of its own, removed at its end: game code writes files
// such as "options.txt" where it runs (the world's exit saves the options), and a test run by hand from the build
// folder must not replace the files the program tests read there.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "support/temp_dir.h"

namespace testsupport {
namespace {

class ScratchWorkingDir : public ::testing::Environment {
 public:
  void SetUp() override {
    // A death test's re-run child ends inside its test, past any TearDown: it keeps the parent's directory.
    if (!GTEST_FLAG_GET(internal_run_death_test).empty()) return;
    dir_ = std::make_unique<TempDir>();
    cwd_ = std::make_unique<ScopedWorkingDir>(dir_->path());
  }
  void TearDown() override {
    cwd_.reset();
    dir_.reset();
  }

 private:
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<ScopedWorkingDir> cwd_;
};

// Registered before main: GoogleTest owns the environment and runs it around every test of the program.
[[maybe_unused]] ::testing::Environment* const kScratchWorkingDir =
    ::testing::AddGlobalTestEnvironment(new ScratchWorkingDir);

}  // namespace
}  // namespace testsupport
