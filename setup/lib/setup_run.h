// Installer main program: command line, start modes (install, autorun, uninstall), the interpreter loop
// with its own commands e, j and J, and the background's band geometry.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "setup/lib/setup_expr.h"
#include "setup/lib/setup_files.h"
#include "setup/lib/setup_inf.h"
#include "setup/lib/setup_manifest.h"
#include "setup/lib/setup_ui.h"

namespace setup {

// Everything one run of the installer works on.
struct Installer {
  SetupScript script;
  SetupVariables variables;
  std::string baseFolder;  // where setup.inf and the sources are
  bool system = false;     // installed for every user (as root)
  size_t counter = 0;      // index of the next line to run
  WizardUi* ui = nullptr;  // set while the script runs
  FileLists lists;
  std::optional<int> directXVersion;        // the installed version once probed (high byte major)
  std::optional<InstallManifest> manifest;  // uninstalling: the files the install placed, read at start

  bool uninstalling() const { return variables.number('u') != 0; }
  ExpressionScope scope() const { return {variables, baseFolder, &script.strings}; }
};

// What a command asks of the loop: go on, continue at a label, or end the run with an exit code.
struct CommandOutcome {
  enum class Kind { next, jump, end };
  Kind kind = Kind::next;
  int32_t value = 0;  // jump: the label; end: the exit code

  static CommandOutcome Next() { return {}; }
  static CommandOutcome JumpTo(int32_t label) { return {Kind::jump, label}; }
  static CommandOutcome End(int32_t exitCode) { return {Kind::end, exitCode}; }
};

using CommandHandler = std::function<CommandOutcome(Installer&, const ScriptLine&)>;
// Handlers by opcode; e, j and J are the loop's own and their entries are not used.
using HandlerTable = std::array<CommandHandler, kOpcodeCount>;

// The handlers of the commands built so far.
HandlerTable DefaultHandlers();

// Lines a script may run without showing a page, asking or copying; past it the run is caught in a loop
// (an unattended run would never end) and stops with a fatal error naming the line.
inline constexpr size_t kLinesWithoutUserMax = 1000000;

// Runs the program from its first line until a command ends the run, the user closes the installer (0) or
// the program runs off its end (fatal). trace: each executed line is written there.
int RunScript(Installer& installer, WizardUi& ui, const HandlerTable& handlers, std::FILE* trace = nullptr);

// The index of the first line with that label; fatal "Line %i unknown" when there is none.
size_t FindLabel(const ScriptProgram& program, int32_t label);

// The code line as written (without its comment), e.g. "c12:ea=a+1".
std::string ScriptLineText(const ScriptLine& line);

enum class StartMode { install, autorun, uninstall };

struct StartOptions {
  StartMode mode = StartMode::install;
  bool system = false;
  std::optional<std::string> source;  // folder of setup.inf and the sources
  bool trace = false;
  std::optional<std::string> answers;      // --unattended FILE: dialogs answered from the file
  std::optional<std::string> transcript;   // --transcript FILE: every dialog written there as shown
  std::optional<std::string> replay;       // --answers FILE: the wizard's windows answered from the file
  std::optional<std::string> screenshots;  // --screenshots DIR: the screen saved before each answer
};

inline constexpr const char* kSetupUsage =
    "usage: setup [--system] [--source DIR] [--trace] [--unattended ANSWERS]\n"
    "             [--answers ANSWERS] [--transcript FILE] [--screenshots DIR]\n"
    "             [-u | --autorun | /AUTORUN]\n";

// The options of a command line (without the program name); nothing when it is not understood.
std::optional<StartOptions> ParseSetupCommandLine(const std::vector<std::string>& arguments);

// Parses setup.inf, sets the default paths and does the mode's own steps (uninstall: the registered paths;
// autorun: start the installed program). An exit code when the run ends there.
std::optional<int> StartInstaller(const StartOptions& options, Installer& installer);

// Autorun: when the product is installed, starts its program (string 6) or, for "?...", ends with 0.
std::optional<int> LaunchInstalledProgram(Installer& installer);

// The whole program after process start: exit code 2 with the usage line for a bad command line.
int SetupMain(const std::vector<std::string>& arguments, WizardUi& ui, const HandlerTable& handlers);

struct BandPoint {
  int x = 0;
  int y = 0;
};
// The ends of diagonal line k (0 to 256) of the background in a width x height client area, in the order
// that joins two neighbouring lines into a quadrilateral; 1 point for the corners k = 0 and 256, else 2.
int GetBandPolygon(int width, int height, int k, BandPoint points[2]);

}  // namespace setup
