// Installer main program: start modes, the interpreter loop and its commands e, j and J.
#include "setup/lib/setup_run.h"

#include <cstdlib>
#include <filesystem>

#include "debug/lib/libmain.h"
#include "platform/process.h"
#include "setup/lib/setup_error.h"
#include "setup/lib/setup_store.h"

namespace setup {
namespace {

// e<V>=<expression>: evaluated into a temporary first, so the expression reads the variable's old value.
void assignVariable(Installer& installer, const ScriptLine& line) {
  // The first character is the variable and the second is skipped unchecked as the equals sign, so
  // the expression starts at index 2. An argument of one or two characters evaluates an empty
  // expression, and a name that is neither text nor number stores nothing.
  const std::string_view argument = line.argument;
  if (argument.empty()) return;
  const char name = argument[0];
  const std::string_view expression = argument.size() > 2 ? argument.substr(2) : std::string_view();
  const ExpressionScope scope = installer.scope();
  std::string text;
  int32_t number = 0;
  EvalExpression(expression, scope, SetupVariables::isTextName(name) ? &text : nullptr, number);
  if (SetupVariables::isTextName(name))
    installer.variables.text(name) = std::move(text);
  else if (SetupVariables::isNumberName(name))
    installer.variables.number(name) = number;
}

// j<expression>:<negative>,<zero>,<positive>: the targets were read when the line was parsed.
int32_t jumpTarget(const Installer& installer, const ScriptLine& line) {
  const std::string_view argument = line.argument;
  const ExpressionScope scope = installer.scope();
  int32_t number = 0;
  EvalExpression(argument.substr(0, argument.find(':')), scope, nullptr, number);
  // Only the sign of the result counts: with targets 10,20,30 a value of -5 gives 10, 0 gives 20
  // and 7 gives 30. The line must carry three targets.
  return line.targets[number < 0 ? 0 : number == 0 ? 1 : 2];
}

std::string toSlashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// The registered paths of an installed product; nothing when it has no record there.
struct Registration {
  std::optional<std::string> folder;  // "stringP"
  std::optional<std::string> menu;    // "stringM"
};
// The flag picks the per-user or the system store. Each field is read on its own, so a record may
// give a folder without a menu.
Registration readRegistration(const StringTable& strings, bool system) {
  const ProductStore store(strings, system);
  return {store.readText(kUninstallKey, "stringP"), store.readText(kUninstallKey, "stringM")};
}

// Uninstall mode: the per-user record, else (as root) the system one, whose mode the run then takes.
void takeRegisteredPaths(Installer& installer) {
  installer.variables.number('u') = 1;
  Registration registration = readRegistration(installer.script.strings, installer.system);
  // The system store is tried only when the user's own record has no folder, the run is not
  // already a system one and the process is root.
  if (!registration.folder && !installer.system && platform::process().runningAsRoot()) {
    Registration systemRecord = readRegistration(installer.script.strings, true);
    if (systemRecord.folder) {
      // The switch comes before the defaults are set again and before the manifest path is built,
      // since both depend on it. The defaults must also precede the two assignments below, which
      // put the registered P and M over them.
      installer.system = true;
      InitDefaultPaths(installer.script.strings, installer.baseFolder, true, installer.variables);
      registration = std::move(systemRecord);
    }
  }
  if (registration.folder) installer.variables.text('P') = *registration.folder;
  if (registration.menu) installer.variables.text('M') = *registration.menu;
  // Read now: the script's cr removes the store, the manifest with it, before the files go.
  installer.manifest = ReadManifest(ManifestPath(installer.script.strings, installer.system));
}

}  // namespace

void SetupError(const std::string& where, const std::string& what) {
  D_crash("%s: %s", where.c_str(), what.c_str());
  std::abort();
}

void InvalidLine(const ScriptLine& line) { SetupError("SETUP.INF invalid", ScriptLineText(line)); }

// Linear search from the top, so the first line wins if a label occurs twice. An unknown label
// ends the program, since the script has nowhere to go on.
size_t FindLabel(const ScriptProgram& program, int32_t label) {
  for (size_t i = 0; i < program.size(); ++i)
    if (program[i].label == label) return i;
  D_crash("Line %i unknown", label);
  std::abort();
}

// Rebuilds the line for messages and the trace. An execute line gets no command letters because
// its argument already starts with x or X: label 40 with argument "xsetup" gives "c40:xsetup", and
// label 0 is left out.
std::string ScriptLineText(const ScriptLine& line) {
  std::string text = "c";
  if (line.label != 0) text += std::to_string(line.label) + ":";
  if (line.opcode != Opcode::execute) text += CommandLetters(line.opcode);
  return text + line.argument;
}

// Assignments, jumps and empty lines are handled in the loop itself; every other opcode goes
// through the handler table, whose outcome says whether to go on, jump or end. Handlers reach the
// wizard through installer.ui, so ui must outlive its use there.
int RunScript(Installer& installer, WizardUi& ui, const HandlerTable& handlers, std::FILE* trace) {
  const ScriptProgram& program = installer.script.program;
  installer.counter = 0;
  installer.ui = &ui;
  size_t sinceUser = 0;  // lines run since the last page, question, copy or program run
  for (;;) {
    // Running past the last line is an error: a script has to finish through a handler that ends
    // the run, or by the window loop stopping.
    if (installer.counter >= program.size()) SetupError("WinMain", "unexpected exit");
    if (!ui.pump()) return 0;
    // The counter moves on before the line runs, so a jump simply overwrites it and any other line
    // falls through to the next. This is why the trace prints counter - 1.
    const ScriptLine& line = program[installer.counter++];
    const bool meetsUser =
        line.opcode == Opcode::dialog || line.opcode == Opcode::listCopy || line.opcode == Opcode::execute;
    // A loop of assignments and jumps alone would never let the user act, so lines are counted and
    // the count starts again at each page, copy or program run. Loops that show a page can
    // therefore repeat without limit.
    sinceUser = meetsUser ? 0 : sinceUser + 1;
    if (sinceUser > kLinesWithoutUserMax)
      SetupError("WinMain", "endless loop: " + std::to_string(sinceUser - 1) + " lines without a page, last at line " +
                                ScriptLineText(line));
    if (trace) std::fprintf(trace, "setup: line %zu: %s\n", installer.counter - 1, ScriptLineText(line).c_str());
    switch (line.opcode) {
      case Opcode::assign:
        assignVariable(installer, line);
        continue;
      case Opcode::jump:
        installer.counter = FindLabel(program, jumpTarget(installer, line));
        continue;
      case Opcode::nothing:
        continue;
      default:
        break;
    }
    // The table is indexed by the opcode's numeric value, so its order must follow the enum. An
    // empty entry stops the run with the command's letters in the message.
    const CommandHandler& handler = handlers[size_t(line.opcode)];
    if (!handler) SetupError("WinMain", "command '" + std::string(CommandLetters(line.opcode)) + "' not available");
    const CommandOutcome outcome = handler(installer, line);
    if (outcome.kind == CommandOutcome::Kind::end) return outcome.value;
    if (outcome.kind == CommandOutcome::Kind::jump) installer.counter = FindLabel(program, outcome.value);
  }
}

// Returns nothing for any argument it does not accept, which SetupMain answers with the usage
// text. An option whose value is missing or empty fails its own test and ends in the last branch,
// so a trailing "--source" is refused.
std::optional<StartOptions> ParseSetupCommandLine(const std::vector<std::string>& arguments) {
  StartOptions options;
  bool modeGiven = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    const auto setMode = [&](StartMode mode) {
      // Uninstall and autorun exclude each other, and giving the same mode twice is refused as
      // well.
      if (modeGiven) return false;
      options.mode = mode;
      modeGiven = true;
      return true;
    };
    if (a == "--system") {
      options.system = true;
    } else if (a == "--trace") {
      options.trace = true;
    } else if (a == "--source" && i + 1 < arguments.size() && !arguments[i + 1].empty()) {
      options.source = arguments[++i];
    } else if (a == "--unattended" && i + 1 < arguments.size() && !arguments[i + 1].empty()) {
      options.answers = arguments[++i];
    } else if (a == "--transcript" && i + 1 < arguments.size() && !arguments[i + 1].empty()) {
      options.transcript = arguments[++i];
    } else if (a == "--answers" && i + 1 < arguments.size() && !arguments[i + 1].empty()) {
      options.replay = arguments[++i];
    } else if (a == "--screenshots" && i + 1 < arguments.size() && !arguments[i + 1].empty()) {
      options.screenshots = arguments[++i];
    } else if (a == "-u") {
      if (!setMode(StartMode::uninstall)) return std::nullopt;
    } else if (a == "--autorun" || a == "/AUTORUN") {
      if (!setMode(StartMode::autorun)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // A transcript is accepted only together with an answers or replay file, checked after the loop
  // so the options may come in any order.
  if (options.transcript && !options.answers && !options.replay) return std::nullopt;
  return options;
}

// Nothing means the product has no registered folder, and the caller then goes on to the wizard. A
// value is the exit code for a start that is finished.
std::optional<int> LaunchInstalledProgram(Installer& installer) {
  const StringTable& strings = installer.script.strings;
  const auto folder = readRegistration(strings, installer.system).folder;
  if (!folder) return std::nullopt;
  const std::string& program = strings.getString(6);
  // A leading '?' in string 6 ends the start with 0 and launches nothing, though the product is
  // registered.
  if (program.starts_with("?")) return 0;
  const std::string path = toSlashes(*folder + "/" + program);
  // The headless backend answers true in place of replacing the process.
  if (platform::process().exec(path, {path})) return 0;
  D_crash("Can't execute '%s'. Reinstall program", path.c_str());
  std::abort();
}

// The order matters: the strings parsed first name the stores and default paths, and the
// registered paths then replace the defaults. A returned value ends the program before any window
// is set up; a leading '*' in string 6 makes autorun skip the launch and run the script.
std::optional<int> StartInstaller(const StartOptions& options, Installer& installer) {
  installer.system = options.system;
  ParseSetupInf(installer.baseFolder, installer.script);
  InitDefaultPaths(installer.script.strings, installer.baseFolder, installer.system, installer.variables);
  if (options.mode == StartMode::uninstall) takeRegisteredPaths(installer);
  if (options.mode == StartMode::autorun && !installer.script.strings.getString(6).starts_with("*"))
    return LaunchInstalledProgram(installer);
  return std::nullopt;
}

int SetupMain(const std::vector<std::string>& arguments, WizardUi& ui, const HandlerTable& handlers) {
  const auto options = ParseSetupCommandLine(arguments);
  if (!options) {
    std::fputs(kSetupUsage, stderr);
    return 2;
  }
  if (options->system && !platform::process().runningAsRoot()) {
    std::fputs("setup: --system installs for every user and needs root\n", stderr);
    return 2;
  }
  Installer installer;
  // Without --source the script is looked for in the folder of the running program.
  installer.baseFolder =
      options->source ? *options->source : std::filesystem::path(platform::process().ownPath()).parent_path().string();
  if (const auto exitCode = StartInstaller(*options, installer)) return *exitCode;
  const StringTable& strings = installer.script.strings;
  // Slots that hold no text become empty titles instead of being read.
  const auto text = [&](int n) { return strings.holdsText(n) ? strings.getString(n) : std::string(); };
  ui.setBackgroundTitles(text(2), text(3), text(4), installer.baseFolder);
  ui.setBackgroundVisible(true);
  return RunScript(installer, ui, handlers, options->trace ? stderr : nullptr);
}

// Gives the ends of the k-th of 257 diagonal cuts, k from 0 to 256, sweeping from the top right
// corner to the bottom left. At 640x480, k = 64 runs from (320,0) to (640,240), k = 128 from
// corner to corner and k = 192 from (0,240) to (320,480).
int GetBandPolygon(int width, int height, int k, BandPoint points[2]) {
  // 64-bit products keep the multiplication by k from overflowing for large sizes.
  const int64_t w = width, h = height;
  BandPoint a, b;
  if (k <= 128) {
    a = {int(w - w * k / 128), 0};
    b = {width, int(h * k / 128)};
  } else {
    const int64_t j = k - 128;
    a = {0, int(h * j / 128)};
    b = {int(w - w * j / 128), height};
  }
  // At both extremes the cut shrinks to a corner and a equals b, so one point is enough and
  // points[1] is left unset.
  if (k == 0 || k == 256) {
    points[0] = a;
    return 1;
  }
  // Odd cuts are given in reverse, so the points of k followed by those of k + 1 go round the band
  // between them without crossing: a, b, then the next b, a.
  points[0] = k % 2 == 0 ? a : b;
  points[1] = k % 2 == 0 ? b : a;
  return 2;
}

}  // namespace setup
