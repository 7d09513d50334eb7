// Fuzz target: any bytes as a save slot's info ("s3.info") and image ("s3") through the load page's checks. The
// first byte gives the info's length, the bytes after it the info, the rest the image. Never fatal; a slot is
// accepted only when its info holds the check value and a level the containers have and its image is sound.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/xregistry.h"
#include "debug/lib/libmain.h"
#include "game/scripts/menu/sl_menu3d.h"
#include "platform/settings_root.h"
#include "script/xsl_cpp.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"

namespace {

void quietLog(const char*, ...) {}

constexpr int kCheckValue = 9;
constexpr uint32_t kLevel = 16;

// A settings store of its own and level 16 served from memory, made once.
void prepare() {
  static const bool ready = [] {
    // The store in a folder of its own (never the working directory), removed at the end.
    static char name[] = "/tmp/fuzz_menu_slot_XXXXXX";
    if (!mkdtemp(name)) std::abort();
    std::atexit([] { std::filesystem::remove_all(name); });
    static platform::FolderSettingsRoots roots(name);
    platform::settingsRootsSeam().install(&roots);
    GLregistryInit("QuelmMenuSlotFuzz", 1, true);
    GLslcppInit();
    tools::Lev1Builder b;
    b.addMaterial({.name = "stone", .texture = 0x00010001});
    b.addRoom({.name = "room", .planes = tools::lev1BoxPlanes({0, -64, 0}, {64, 0, 64}), .material = "stone"});
    static tools::Lev1TestEntries level(kLevel, b.build());
    return true;
  }();
  (void)ready;
}

int32_t le32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void put(const char* key, const char* name, const uint8_t* data, size_t size) {
  if (size == 0)
    GLregistryDelete(key, name);
  else
    GLregistryWrite(key, name, data, unsigned(size), 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  D_safelog = quietLog;
  prepare();
  const size_t infoSize = size ? std::min(size_t(data[0]), size - 1) : 0;
  const uint8_t* info = size ? data + 1 : data;
  const uint8_t* image = info + infoSize;
  const size_t imageSize = size ? size - 1 - infoSize : 0;
  put("Config", "s3.info", info, infoSize);
  put("Interpreter", "s3", image, imageSize);
  int level = -1;
  const TXmenuSlotFault fault = GLmenuCheckSlot("s3", kCheckValue, level);
  if (fault != TXmenuSlotFault::none) return 0;
  // Accepted: both parts must really be sound.
  if (infoSize != 8 || le32(info) != kCheckValue || le32(info + 4) != level || !GLmenuLevelPresent(level))
    __builtin_trap();
  // The image and, after it, its checksum.
  if (imageSize % 4 != 0 || imageSize < 8) __builtin_trap();
  std::vector<uint32_t> words(imageSize / 4);
  std::memcpy(words.data(), image, imageSize);
  if (GLslcppImageCrc(words.data(), words.size() - 1) != words.back()) __builtin_trap();
  words.pop_back();
  TXslImageLayout layout;
  if (!GLslcppImageCheck(nullptr, words.data(), words.size(), layout)) __builtin_trap();
  return 0;
}
