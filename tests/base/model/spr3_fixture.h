// Shared set-up of the model tests: the BIT test fixture with the model validation registered, models served
// from memory, and helpers to read a fatal error's text.
#pragma once

#include <functional>
#include <string>

#include "../data/bit_fixture.h"
#include "model/xspr3_format.h"
#include "tools/lib/model/spr3_fixtures.h"
#include "tools/lib/model/spr3_testgen.h"

namespace spr3test {

class Spr3Test : public bittest::BitTest {
 protected:
  void SetUp() override {
    bittest::BitTest::SetUp();
    GLspr3Init();
    entries.emplace();
  }
  void TearDown() override {
    entries.reset();
    bittest::BitTest::TearDown();
  }
  tools::Spr3TestEntries& served() { return *entries; }

  std::optional<tools::Spr3TestEntries> entries;
};

// The fatal error text fn ends with, or "" when it returns.
inline std::string crashOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const testsupport::CrashError& e) {
    return e.what();
  }
  return "";
}

inline void put32(tools::Bytes& b, uint64_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
inline void putF(tools::Bytes& b, uint64_t at, float v) { std::memcpy(b.data() + at, &v, 4); }
inline void put16(tools::Bytes& b, uint64_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

}  // namespace spr3test
