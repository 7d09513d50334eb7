// Fuzz target: any bytes as "options.txt", read into an options record that guard words surround. Nothing is
// read or written outside the line and the record, and the names stay within their capacities.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "game/scripts/menu/sl_options.h"

namespace {

struct Guarded {
  uint32_t before[16];
  o_options options;
  uint32_t after[16];
};

// A folder of its own to hold the file, entered once.
void enterFolder() {
  static bool entered = false;
  if (entered) return;
  char name[] = "/tmp/fuzz_options_XXXXXX";
  if (!mkdtemp(name) || chdir(name) != 0) std::abort();
  entered = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  enterFolder();
  std::FILE* f = std::fopen("options.txt", "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  static Guarded g;
  g = Guarded{};
  for (uint32_t& w : g.before) w = 0xDEADBEEFu;
  for (uint32_t& w : g.after) w = 0xDEADBEEFu;
  fB_loadOptions(&g.options);
  for (const uint32_t w : g.before)
    if (w != 0xDEADBEEFu) __builtin_trap();
  for (const uint32_t w : g.after)
    if (w != 0xDEADBEEFu) __builtin_trap();
  if (g.options.net_clientname.length > 32 || g.options.net_servername.length > 32) __builtin_trap();
  if (g.options.net_handycap < 1 || g.options.net_handycap > 10) __builtin_trap();
  return 0;
}
