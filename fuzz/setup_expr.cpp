// Fuzz target: one installer expression with preset variables, for its text and for its number only.
#include "setup/lib/setup_expr.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "debug/lib/libmain.h"
#include "tools/lib/bit/engine_session.h"

namespace {
// Evaluates the input as one expression twice, first for text and number, then for the number
// alone, and traps if the text exceeds its limit.
void quietLog(const char*, ...) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  D_safelog = quietLog;
  const tools::ThrowOnFatal fatal;
  setup::SetupVariables variables;
  variables.text('A') = std::string(setup::kVariableTextMax, 'a');
  variables.text('B') = "\xc3\xa4\\";
  variables.number('a') = INT32_MIN;
  // With a at INT32_MIN, a/b is the one quotient that does not fit in 32 bits.
  variables.number('b') = -1;
  variables.number('c') = INT32_MAX;
  const std::string expression(reinterpret_cast<const char*>(data), size);
  for (const bool wantText : {true, false}) {
    std::string text;
    int32_t number = 0;
    try {
      setup::EvalExpression(expression, {variables, "/nonexistent-quelm-fuzz"}, wantText ? &text : nullptr, number);
    } catch (const tools::FatalError&) {
    }
    // Declared outside the try block, the text is checked even after a fatal error.
    if (text.size() > setup::kVariableTextMax) __builtin_trap();
  }
  return 0;
}
