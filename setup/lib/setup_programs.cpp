// Installer program runs: starting a program and waiting for it, or replacing the installer by it.
#include "setup/lib/setup_programs.h"

#include <cstdlib>

#include "debug/lib/libmain.h"
#include "platform/process.h"
#include "setup/lib/setup_files.h"
#include "setup/lib/setup_store.h"
#include "setup/lib/setup_text.h"

namespace setup {

// The first comma outside quotes splits the argument into two expressions, so a quoted comma stays
// inside the program part. Without such a comma the whole argument names the program and the
// arguments stay empty.
ProgramRun ParseProgramRun(std::string_view argument, const ExpressionScope& scope) {
  const size_t comma = FindOutsideQuotes(argument, ',');
  std::string program;
  ProgramRun run;
  int32_t number = 0;
  EvalExpression(argument.substr(0, comma), scope, &program, number);
  if (comma != std::string_view::npos) EvalExpression(argument.substr(comma + 1), scope, &run.arguments, number);
  run.argv = SplitArguments(run.arguments);
  // The program's path goes in front after the split, so blanks in it never break it into several
  // arguments. It also means argv has at least one entry, which ExecuteProgram relies on when it
  // takes front().
  run.argv.insert(run.argv.begin(), FileSystemPath(program));
  return run;
}

CommandOutcome ExecuteProgram(Installer& installer, const ScriptLine& line) {
  const bool replace = !line.argument.empty() && line.argument[0] == 'X';
  const ProgramRun run =
      ParseProgramRun(std::string_view(line.argument).substr(line.argument.empty() ? 0 : 1), installer.scope());
  const std::string& program = run.argv.front();
  if (replace) {
    // Recorded before exec, because a successful exec replaces this process and nothing after it
    // would run. X without a program still records the product, then ends the run.
    RegisterUninstall(installer.variables, installer.script.strings, installer.system);
    if (program.empty()) return CommandOutcome::End(0);
    // The headless backend answers true in place of replacing the process.
    if (platform::process().exec(program, run.argv)) return CommandOutcome::End(0);
    D_crash("Can't execute %s %s", program.c_str(), run.arguments.c_str());
    std::abort();
  }
  if (installer.ui) installer.ui->setBackgroundVisible(false);
  if (platform::process().spawnAndWait(program, run.argv) < 0)
    D_crash("Can't spawn %s %s", program.c_str(), run.arguments.c_str());
  if (installer.ui) installer.ui->setBackgroundVisible(true);
  return CommandOutcome::Next();
}

}  // namespace setup
