// Fuzz target: the installer's setup.inf reader, then every code line's argument as an expression with
// preset variables, and the arguments of pages, file lists, menu entries, store values and program runs as
// their commands read them (nothing is written). Fatal errors are the answer to bad input and are caught.
#include "setup/lib/setup_inf.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "debug/lib/libmain.h"
#include "platform/install_roots.h"
#include "setup/lib/setup_desktop.h"
#include "setup/lib/setup_expr.h"
#include "setup/lib/setup_files.h"
#include "setup/lib/setup_pages.h"
#include "setup/lib/setup_programs.h"
#include "setup/lib/setup_store.h"
#include "tools/lib/bit/engine_session.h"

namespace {
void quietLog(const char*, ...) {}

constexpr const char* kNowhere = "/nonexistent-quelm-fuzz";

// Reads a line's argument the way its command does, without acting on it.
void readArgument(setup::Installer& installer, const setup::ScriptLine& line) {
  using setup::Opcode;
  switch (line.opcode) {
    case Opcode::dialog:
      setup::ParseDialogLine(line);
      break;
    case Opcode::listAdd:
      setup::AddFilesToList(installer.lists, line, installer.scope());
      break;
    case Opcode::listFolder:
      setup::SetListDestination(installer.lists, line, installer.scope());
      break;
    case Opcode::listCopy:
      setup::CheckCopyLists(installer.lists, line);
      break;
    case Opcode::menuEntry: {
      const setup::MenuEntryPlan plan = setup::PlanMenuEntry(installer, line);
      if (plan.file.find("/../") != std::string::npos) __builtin_trap();
      break;
    }
    case Opcode::registryValue:
      setup::ParseStoreValue(line.argument, installer.scope(), installer.script.strings);
      break;
    case Opcode::execute:
      setup::ParseProgramRun(std::string_view(line.argument).substr(line.argument.empty() ? 0 : 1), installer.scope());
      break;
    default:
      break;
  }
}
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
  platform::FolderInstallRoots roots(kNowhere);
  const platform::ScopedBackend<platform::InstallRoots> scopedRoots(platform::installRootsSeam(), roots);
  setup::Installer installer;
  installer.script = script;
  installer.baseFolder = kNowhere;
  installer.variables = variables;
  for (const setup::ScriptLine& line : script.program) {
    try {
      readArgument(installer, line);
    } catch (const tools::FatalError&) {
    }
    std::string text;
    int32_t number = 0;
    try {
      setup::EvalExpression(line.argument, {variables, kNowhere}, &text, number);
    } catch (const tools::FatalError&) {
    }
    if (text.size() > setup::kVariableTextMax) __builtin_trap();
  }
  return 0;
}
