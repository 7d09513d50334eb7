// Fuzz target: a cut-scene entry through the validation pass; an entry that passes has every frame decoded into
// its object records, its id list read and its preload walk run, none of which may read outside the entry.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "cutscene/xcut1.h"
#include "cutscene/xcut1_format.h"
#include "debug/lib/libmain.h"
#include "level/xpreload.h"

namespace {

bool validated = false;
struct Rejected {};

void onCrash(const char*, ...) {
  // A fault found after validation accepted the entry is a hole in the validation.
  if (validated) __builtin_trap();
  throw Rejected{};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint32_t> words((size + 3) / 4);
  if (size) std::memcpy(words.data(), data, size);
  const std::span<const uint8_t> payload(reinterpret_cast<const uint8_t*>(words.data()), size);
  D_crash = onCrash;
  validated = false;
  try {
    GLcut1Validate(0xC000, payload);
  } catch (const Rejected&) {
    return 0;
  }
  validated = true;
  const CXcut1View view(payload);
  const TXcut1Header h = view.header();
  std::vector<TXcut1Object> objects;
  for (uint32_t n = 0; n < h.objects; ++n) objects.push_back(view.record(n));
  uint64_t events = 0;
  for (uint32_t f = 0; f < h.frames; ++f) {
    for (TXcut1Object& o : objects) std::memset(o.flag, 0, sizeof o.flag);
    view.applyFrame(f, objects, [&events](uint32_t) { ++events; });
  }
  uint64_t sum = events;
  for (uint32_t i = 0; i < view.idCount(); ++i) sum += view.id(i);
  GLpreloadClear();
  GLcut1PreloadWalk(0xC000, payload.data(), unsigned(payload.size()));
  sum += unsigned(GLpreloadCount());
  validated = false;
  return sum == 1 ? 1 : 0;
}
