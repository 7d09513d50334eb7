// Shared set-up of the BIT container tests: a temporary working folder, a fresh cache, the manual clock,
// the throwing fatal-error hook and a captured log.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "platform/clock.h"
#include "support/crash_hook.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/bit_writer.h"

namespace bittest {

inline tools::Bytes bytesOf(const std::string& s) { return tools::Bytes(s.begin(), s.end()); }

// A data entry (kind 1 class 11) whose payload is the text.
inline tools::BitEntry dataEntry(uint32_t id, const std::string& text, uint32_t stamp, std::string name = {}) {
  return {id, stamp, tools::makeStoredEntry(0, 1, 11, 255, {}, bytesOf(text)), std::move(name)};
}

// The payload of an entry with a header, as text.
inline std::string payloadText(const void* entry) {
  const auto* p = static_cast<const unsigned char*>(entry);
  return std::string(reinterpret_cast<const char*>(p + 12), GLmemLength(entry) - 12);
}

class BitTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  testsupport::ScopedWorkingDir cwd{dir.path()};
  platform::ManualClock clock{1000};
  platform::ScopedBackend<platform::Clock> scoped{platform::clockSeam(), clock};
  testsupport::ThrowingCrashHook crash;
  testsupport::LogCapture capture;

  void SetUp() override { GLmemInit(4 * 1024 * 1024); }
  void TearDown() override {
    GLbitExit();
    GLmemExit();
  }

  void write(const std::string& relative, const tools::Bytes& bytes) const { dir.write(relative, bytes); }
  std::string log() const { return capture.text(); }
};

}  // namespace bittest
