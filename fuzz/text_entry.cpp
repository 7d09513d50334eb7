// Fuzz target: the text-entry reader over arbitrary payloads, every key asked in several languages.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "data/xlanguage.h"
#include "debug/lib/libmain.h"
#include "tools/lib/bit/engine_session.h"

namespace {

void quietLog(const char*, ...) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tools::ThrowOnFatal throwOnFatal;  // for the whole run
  D_safelog = quietLog;
  for (const unsigned lang : {0u, 7u, 9u, 12u}) {
    GLlanguageSet(lang);
    for (const int key : {0, 1, 2, 0xFFFF}) {
      try {
        const char* text = GLtextFind(data, size, 1, key);
        // A text found lies inside the payload and ends there.
        if (text) {
          const auto* p = reinterpret_cast<const uint8_t*>(text);
          if (p < data || p >= data + size || !std::memchr(p, 0, size_t(data + size - p))) __builtin_trap();
        }
      } catch (const tools::FatalError&) {
        return 0;
      }
    }
  }
  return 0;
}
