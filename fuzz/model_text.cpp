// Fuzz target: the model text reader on any text (meshes, figures, sequences placed with at= or given by '#' key,
// comments). Bad text must end in a Spr3TextError; every model it does write must pass the engine's load checks.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "debug/lib/libmain.h"
#include "model/xspr3_format.h"
#include "tools/lib/model/spr3_text.h"

namespace {

// Longer texts only grow the time spent sampling frames.
constexpr size_t kMaxText = 8192;

void onCrash(const char*, ...) { __builtin_trap(); }
void quiet(const char*, ...) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxText) return 0;
  D_crash = onCrash;
  D_safelog = quiet;
  std::vector<tools::ModelEntry> models;
  try {
    models = tools::spr3ParseDescription(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const tools::Spr3TextError&) {
    return 0;
  }
  for (const tools::ModelEntry& m : models) {
    if (m.figure)
      GLspr3Validate(m.id, m.data);
    else
      GLobj3Validate(m.id, m.data);
  }
  return 0;
}
