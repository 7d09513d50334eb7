// Fuzz target: the world-image check and loader against the toy classes. A refused image leaves the world
// as it was; an accepted one saves again into an image the check accepts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "debug/lib/libmain.h"
#include "tests/slruntime/toy_classes.cpp"  // NOLINT: the toy classes are this target's script classes
#include "tests/slruntime/toy_world.h"

namespace {
void quietLog(const char*, ...) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  D_safelog = quietLog;
  static const bool built = (toys::buildWorld(), true);
  (void)built;
  std::vector<uint32_t> words(size / 4);
  if (!words.empty()) std::memcpy(words.data(), data, words.size() * 4);
  const int before = GLslcppObjectCount();
  if (!GLslcppLoad(nullptr, words.data(), size)) {
    if (GLslcppObjectCount() != before) __builtin_trap();
    return 0;
  }
  std::vector<uint32_t> again;
  TXslImageLayout layout;
  if (!GLslcppSave(again) || !GLslcppImageCheck(nullptr, again.data(), again.size(), layout)) __builtin_trap();
  GLslcppStepObjects(5000, 1, 8);
  if (GLslcppObjectCount() == 0) toys::buildWorld();
  return 0;
}
