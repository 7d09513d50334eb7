// Test support: whether a missing audio device fails a test instead of skipping it. CI sets
// QUELM_REQUIRE_AUDIO=1, so a machine whose OpenAL cannot open fails there instead of passing untested.
#pragma once

#include <cstdlib>
#include <cstring>

namespace testsupport {

inline bool audioRequired() {
  const char* v = std::getenv("QUELM_REQUIRE_AUDIO");
  return v && *v && std::strcmp(v, "0") != 0;
}

}  // namespace testsupport
