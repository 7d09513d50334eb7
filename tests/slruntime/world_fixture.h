// Test fixture: the runtime with the toy classes, a throwing fatal-error hook, a clean world per test.
#pragma once

#include <gtest/gtest.h>

#include "support/crash_hook.h"
#include "toy_classes.h"

class SlWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    toys::ensureRegistered();
    clear();
  }
  void TearDown() override {
    toys::stepActions().clear();
    toys::exitActions().clear();
    GLslcppDestroyAllObjects();
    EXPECT_EQ(GLslcppObjectCount(), 0);
    EXPECT_TRUE(GLslcppVectors().empty()) << "vectors left registered";
  }
  static void clear() {
    toys::runLog().clear();
    toys::stepActions().clear();
    toys::exitActions().clear();
  }
  static std::vector<std::string> takeLog() {
    std::vector<std::string> log;
    log.swap(toys::runLog());
    return log;
  }

  testsupport::ThrowingCrashHook crashHook_;
};

using Log = std::vector<std::string>;
