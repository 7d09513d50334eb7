// Test support: a fatal-error hook that throws, so fatal paths can be tested in the test process.
#pragma once

#include <stdexcept>
#include <string>

namespace testsupport {

// Thrown by the test hook in place of ending the process.
class CrashError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Points D_crash at a function that formats the message and throws CrashError; restores on destruction.
class ThrowingCrashHook {
 public:
  ThrowingCrashHook();
  ~ThrowingCrashHook();
  ThrowingCrashHook(const ThrowingCrashHook&) = delete;
  ThrowingCrashHook& operator=(const ThrowingCrashHook&) = delete;

 private:
  void (*previous_)(const char*, ...);
};

}  // namespace testsupport
