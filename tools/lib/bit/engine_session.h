// Engine sessions for command-line tools: the memory cache and BIT module for one run, and fatal engine
// errors turned into exceptions so a tool can report them and exit.
#pragma once

#include <stdexcept>

namespace tools {

// A fatal engine error (the D_crash text) caught by a tool.
struct FatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Points D_crash at a function that throws FatalError for the lifetime of the object.
class ThrowOnFatal {
 public:
  ThrowOnFatal();
  ~ThrowOnFatal();
  ThrowOnFatal(const ThrowOnFatal&) = delete;
  ThrowOnFatal& operator=(const ThrowOnFatal&) = delete;

 private:
  void (*previous_)(const char*, ...);
};

// The memory cache and the BIT module for one run of a tool; shut down on every way out.
class EngineSession {
 public:
  explicit EngineSession(unsigned cacheBytes = 32u << 20);
  ~EngineSession();
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;
};

}  // namespace tools
