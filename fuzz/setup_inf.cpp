// Fuzz target: the installer's setup.inf reader, then every code line's argument as an expression with
// preset variables. Fatal errors are the reader's answer to bad input and are caught.
#include "setup/lib/setup_inf.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "debug/lib/libmain.h"
#include "setup/lib/setup_expr.h"
#include "tools/lib/bit/engine_session.h"

namespace {
void quietLog(const char*, ...) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  D_safelog = quietLog;
  const tools::ThrowOnFatal fatal;
  setup::SetupScript script;
  try {
    setup::ParseSetupInfBytes(std::string(reinterpret_cast<const char*>(data), size), script, setup::kLanguageGerman);
  } catch (const tools::FatalError&) {
    return 0;
  }
  setup::SetupVariables variables;
  variables.text('A') = std::string(setup::kVariableTextMax, 'a');
  variables.number('a') = INT32_MIN;
  variables.number('b') = -1;
  for (const setup::ScriptLine& line : script.program) {
    std::string text;
    int32_t number = 0;
    try {
      setup::EvalExpression(line.argument, {variables, "/nonexistent-quelm-fuzz"}, &text, number);
    } catch (const tools::FatalError&) {
    }
    if (text.size() > setup::kVariableTextMax) __builtin_trap();
  }
  return 0;
}
