// Fuzz target: any bytes as "options.txt", read into an options record that guard words surround. Nothing is
// read or written outside the line and the record, and the names stay within their capacities.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/scripts/menu/sl_options.h"
#include "platform/files.h"

namespace {

struct Guarded {
  uint32_t before[16];
  o_options options;
  uint32_t after[16];
};

// A folder of its own to hold the file, made once and read as the data root (the working directory stays).
const std::string& folder() {
  static const std::string path = [] {
    char name[] = "/tmp/fuzz_options_XXXXXX";
    if (!mkdtemp(name)) std::abort();
    platform::setDataRoot(name);
    return std::string(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen((folder() + "/options.txt").c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  static Guarded g;
  g = Guarded{};
  for (uint32_t& w : g.before) w = 0xDEADBEEFu;
  for (uint32_t& w : g.after) w = 0xDEADBEEFu;
  g.options.net_handycap = 10;  // the default: the reader keeps it within 1..10
  fB_loadOptions(&g.options);
  for (const uint32_t w : g.before)
    if (w != 0xDEADBEEFu) __builtin_trap();
  for (const uint32_t w : g.after)
    if (w != 0xDEADBEEFu) __builtin_trap();
  if (g.options.net_clientname.length > 32 || g.options.net_servername.length > 32) __builtin_trap();
  if (g.options.net_handycap < 1 || g.options.net_handycap > 10) __builtin_trap();
  return 0;
}
