// Cut-scene set-up: the after-load pass validates cut-scene entries in the memory cache and leaves others alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/xmem.h"
#include "cutscene/xcut1.h"
#include "support/crash_hook.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/cutscene/cut1_builder.h"

namespace {

// A cache item holding a 12-byte entry header of the given kind and class, then the payload.
void* cachedEntry(const std::vector<uint8_t>& payload, uint8_t kind, uint8_t cls) {
  auto* item = static_cast<uint8_t*>(GLmemAlloc(unsigned(12 + payload.size()), 0xC001, 0));
  std::memset(item, 0, 12);
  item[0] = 12, item[1] = kind, item[2] = cls;
  std::memcpy(item + 12, payload.data(), payload.size());
  return item;
}

std::string afterLoad(void* entry) {
  testsupport::ThrowingCrashHook hook;
  TXbitPar par{};
  par.mode = kBitModeAfterLoad;
  par.id = 0xC001;
  par.data = entry;
  try {
    EXPECT_EQ(modifyCut1(&par), nullptr);
  } catch (const testsupport::CrashError& e) {
    return e.what();
  }
  return "";
}

TEST(Cut1AfterLoad, ValidatesCutSceneEntriesOnly) {
  tools::EngineSession session{4u << 20};
  tools::Cut1Builder b(0x1000);
  const int o = b.addObject(kCut1Model);
  b.key(o, 0, 1.0, 5.0f);
  std::vector<uint8_t> payload = b.build();
  EXPECT_EQ(afterLoad(cachedEntry(payload, kCut1Kind, kCut1Class)), "");
  payload[16] = 201;  // N above 200
  EXPECT_NE(afterLoad(cachedEntry(payload, kCut1Kind, kCut1Class)).find("Cutscene 0xc001: object count N 201"),
            std::string::npos);
  EXPECT_EQ(afterLoad(cachedEntry(payload, 1, kCut1Class)), "");
}

TEST(Cut1AfterLoad, InitRegistersThePass) {
  GLcut1Init();
  EXPECT_TRUE(GLcut1Initialized());
  GLbitGenRemove(kCut1ValidatePriority);
}

}  // namespace
