// Fuzz target: any bytes as "drohne_options.txt", read into a drone record that guard words surround. Nothing is
// read or written outside the line and the record.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/drone/sl_drohne_options.h"
#include "natives/xsl_natives.h"
#include "platform/files.h"

namespace {

constexpr int kDroneWords = int(sizeof(o_drohne_defs) / 4);

struct Guarded {
  uint32_t before[16];
  uint32_t record[kDroneWords];
  uint32_t after[16];
};

// A folder of its own to hold the file, made once, read as the data root and removed at the end (each run left one
// behind in /tmp).
const std::string& folder() {
  static const std::string path = [] {
    static char name[] = "/tmp/fuzz_drone_options_XXXXXX";
    if (!mkdtemp(name)) std::abort();
    std::atexit([] { std::filesystem::remove_all(name); });
    platform::setDataRoot(name);
    return std::string(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen((folder() + "/drohne_options.txt").c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  static Guarded g;
  std::memset(&g, 0, sizeof g);
  for (uint32_t& w : g.before) w = 0xDEADBEEFu;
  for (uint32_t& w : g.after) w = 0xDEADBEEFu;
  auto& drone = *reinterpret_cast<o_drohne_defs*>(g.record);
  GLdroneDefaults(drone);
  SLstr<20> name;
  name = "drohne_options.txt";
  const int file = fC_textfileopen(*name.s(), 0);
  if (!file) std::abort();
  GLdroneOptionsRead(drone, file);
  fB_textfileclose(file);
  for (const uint32_t w : g.before)
    if (w != 0xDEADBEEFu) __builtin_trap();
  for (const uint32_t w : g.after)
    if (w != 0xDEADBEEFu) __builtin_trap();
  if (drone.suchradius != 25 && !(drone.suchradius > 200)) __builtin_trap();
  return 0;
}
