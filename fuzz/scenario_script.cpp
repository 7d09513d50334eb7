// Fuzz target: the scenario reader on any text. Every refusal is a ScriptError naming the file; what it accepts
// stays within its bounds (frames, pawns, names, the frames of actions and prints; a print names an object unless
// it prints the sounds).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scenario_run_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  scenario::Script s;
  try {
    s = scenario::parseScript(text, "fuzz.scn");
  } catch (const scenario::ScriptError& e) {
    if (std::string_view(e.what()).rfind("fuzz.scn", 0) != 0) __builtin_trap();
    return 0;
  }
  if (s.level.empty() || s.frames < 1 || s.frames > scenario::kMaxFrames) __builtin_trap();
  if (s.pawns.size() > size_t(scenario::kMaxPawns)) __builtin_trap();
  for (const scenario::Action& a : s.actions)
    if (a.frame < 0 || a.frame >= s.frames || a.target.size() > scenario::kMaxNameBytes) __builtin_trap();
  for (const scenario::Print& p : s.prints)
    if (p.frame < 0 || p.frame >= s.frames || (p.name.empty() != (p.field == scenario::Field::sounds)))
      __builtin_trap();
  return 0;
}
