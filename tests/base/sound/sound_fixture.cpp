// Test fixture for the sound module: set-up, tear-down, the sample generator and log capture.
#include "sound_fixture.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/xmem.h"
#include "debug/lib/libmain.h"

namespace soundtest {
namespace {

// The fixture whose samples the generator serves.
std::map<unsigned, std::vector<uint8_t>>* served = nullptr;

// Makes a sample entry in the cache, as the container module would, from the payload of `samples`.
void* serveSample(TXbitPar* par) {
  if (!served || par->sub != 0) return nullptr;
  const auto it = served->find(par->id);
  if (it == served->end()) return nullptr;
  switch (par->mode) {
    case kBitModeExist:
      return par;
    case kBitModeType:
      if (par->pKind) *par->pKind = 2;
      if (par->pCls) *par->pCls = 9;
      return par;
    case kBitModeLoad: {
      const std::vector<uint8_t>& payload = it->second;
      auto* p = static_cast<uint8_t*>(GLmemAlloc(unsigned(12 + payload.size()), par->id, par->sub));
      const TXbitEntryHdr hdr{12, 2, 9, 255, 0, 1, {}};
      std::memcpy(p, &hdr, sizeof hdr);
      std::memcpy(p + 12, payload.data(), payload.size());
      return p;
    }
    default:
      return nullptr;
  }
}

}  // namespace

float SoundTest::dampValue = 0;

void SoundTest::SetUp() {
  dampValue = 0;
  GLsoundThreadEnable(false);
  GLmemInit(32 << 20);
  served = &samples;
  GLbitGenAdd(kGeneratorPriority, serveSample);
  ASSERT_TRUE(GLsoundInit(nullptr, &damp));
  // The start-up one-shot (256 silent samples) plays out and leaves the table.
  GLsoundStep();
  clock.advance(20);
  GLsoundStep();
  ASSERT_TRUE(GLsoundStats().oneShots.empty());
}

void SoundTest::TearDown() {
  GLsoundExit();
  GLbitExit();
  GLmemExit();
  served = nullptr;
  GLsoundSetAmbientHook(nullptr);
  GLsoundLockTimeout(10000);
  GLsoundThreadEnable(true);
}

void SoundTest::runThread(uint32_t ms) {
  for (uint32_t t = 0; t < ms; t += 50) {
    clock.advance(50);
    GLsoundThreadCycle(clock.milliseconds());
  }
}

}  // namespace soundtest
