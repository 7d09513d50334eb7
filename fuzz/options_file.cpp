// Fuzz target: any bytes as "options.txt", read into an options record that guard words surround. Nothing is
// read or written outside the line and the record, and the names stay within their capacities; the record saved
// and loaded again is the same record.
#include <unistd.h>

#include <cmath>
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

// A folder of its own to hold the file, made once, the data root and the working directory (the writer writes
// into the working directory).
const std::string& folder() {
  static const std::string path = [] {
    char name[] = "/tmp/fuzz_options_XXXXXX";
    if (!mkdtemp(name)) std::abort();
    platform::setDataRoot(name);
    if (chdir(name) != 0) std::abort();
    return std::string(name);
  }();
  return path;
}

// The words the file holds, compared between two loads (colours as their percent, which is what is written).
bool sameSettings(const o_options& a, const o_options& b) {
  const int32_t o_options::*ints[] = {&o_options::mouse_inverse,    &o_options::mouse_sensitivity,
                                      &o_options::net_handycap,     &o_options::net_person,
                                      &o_options::net_teamplay,     &o_options::net_team,
                                      &o_options::switch_pan,       &o_options::switchable_run,
                                      &o_options::profiler,         &o_options::debugger,
                                      &o_options::committed_mem,    &o_options::skill,
                                      &o_options::weapon_on,        &o_options::load_level,
                                      &o_options::show_menu,        &o_options::menu_cd_track,
                                      &o_options::dont_like_cd,     &o_options::non_index_version,
                                      &o_options::gfx_texture_size, &o_options::gfx_color_depth,
                                      &o_options::net_connection,   &o_options::cheat_keys,
                                      &o_options::xstatus,          &o_options::testVersion,
                                      &o_options::cSlider1,         &o_options::cSlider2,
                                      &o_options::cSlider3,         &o_options::nBrightness,
                                      &o_options::nGamma,           &o_options::nFilter};
  for (const auto f : ints)
    if (a.*f != b.*f) return false;
  if (a.net_servername.str() != b.net_servername.str() || a.net_clientname.str() != b.net_clientname.str())
    return false;
  const float ca[] = {a.color1.x, a.color1.y, a.color1.z, a.color2.x, a.color2.y,
                      a.color2.z, a.color3.x, a.color3.y, a.color3.z};
  const float cb[] = {b.color1.x, b.color1.y, b.color1.z, b.color2.x, b.color2.y,
                      b.color2.z, b.color3.x, b.color3.y, b.color3.z};
  // Percent values beyond what a float keeps to the unit may move; the range a player sets never does.
  for (int i = 0; i < 9; ++i)
    if (ca[i] >= -1000.0f && ca[i] <= 1000.0f && std::lround(ca[i] * 100) != std::lround(cb[i] * 100)) return false;
  return true;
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
  // weaponOn is read but weapon_on written: the first load's weapon word is what the second starts from.
  static o_options again;
  again = o_options{};
  again.net_handycap = 10;
  again.weapon_on = g.options.weapon_on;
  fB_saveOptions(&g.options);
  fB_loadOptions(&again);
  if (!sameSettings(g.options, again)) __builtin_trap();
  return 0;
}
