// Installer command table: the handler of every command by opcode.
#include "setup/lib/setup_desktop.h"
#include "setup/lib/setup_error.h"
#include "setup/lib/setup_files.h"
#include "setup/lib/setup_pages.h"
#include "setup/lib/setup_programs.h"
#include "setup/lib/setup_remove.h"
#include "setup/lib/setup_run.h"
#include "setup/lib/setup_store.h"

namespace setup {
namespace {

using Command = void (*)(Installer&, const ScriptLine&);

// A command that never steers the loop.
template <Command command>
CommandOutcome plain(Installer& installer, const ScriptLine& line) {
  // A command that fails fatally does not come back here, so reaching the return means the script
  // goes on with the following line.
  command(installer, line);
  return CommandOutcome::Next();
}

void clearLists(Installer& installer, const ScriptLine& line) { ClearFileLists(installer.lists, line.argument); }
void addFiles(Installer& installer, const ScriptLine& line) {
  AddFilesToList(installer.lists, line, installer.scope());
}
void setDestination(Installer& installer, const ScriptLine& line) {
  SetListDestination(installer.lists, line, installer.scope());
}
void writeValue(Installer& installer, const ScriptLine& line) {
  WriteUserRegValue(line.argument, installer.scope(), installer.script.strings, installer.system);
}
// cr belongs to uninstalling: the store goes with the product.
void removeStore(Installer& installer, const ScriptLine& line) {
  // InvalidLine does not return, so outside an uninstall the registry entries stay untouched.
  if (!installer.uninstalling()) InvalidLine(line);
  RemoveRegistryEntries(installer.script.strings, installer.system);
}
// Drops the line, because SelfDelete works from the installer alone, and passes on its outcome,
// which plain would replace with Next.
CommandOutcome selfDelete(Installer& installer, const ScriptLine&) { return SelfDelete(installer); }

}  // namespace

// Builds the table that leads from an opcode to its handler. Functions that return an outcome of
// their own go in directly, while those returning nothing are wrapped in plain to get the same
// signature. The opcodes assign, jump and nothing get no entry here, so code that uses the table
// must deal with them itself. A new opcode with a handler needs its own row.
HandlerTable DefaultHandlers() {
  HandlerTable table;
  table[size_t(Opcode::dialog)] = RunScriptDialog;
  table[size_t(Opcode::listClear)] = plain<clearLists>;
  table[size_t(Opcode::listAdd)] = plain<addFiles>;
  table[size_t(Opcode::listFolder)] = plain<setDestination>;
  table[size_t(Opcode::listCopy)] = CopyFileLists;
  table[size_t(Opcode::menuEntry)] = plain<CreateMenuEntry>;
  table[size_t(Opcode::registryValue)] = plain<writeValue>;
  table[size_t(Opcode::execute)] = ExecuteProgram;
  table[size_t(Opcode::deleteFiles)] = plain<DeleteFiles>;
  table[size_t(Opcode::removeFolder)] = plain<RemoveDir>;
  table[size_t(Opcode::deleteTree)] = plain<DeleteTree>;
  table[size_t(Opcode::removeRegistry)] = plain<removeStore>;
  table[size_t(Opcode::removeMenu)] = plain<RemoveMenuEntry>;
  table[size_t(Opcode::selfDelete)] = selfDelete;
  return table;
}

}  // namespace setup
