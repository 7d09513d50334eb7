// Installer main program: the interpreter loop with e, j and J, handlers, ends of a run, start modes and
// the background band geometry.
#include "setup/lib/setup_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/xregistry.h"
#include "platform/install_roots.h"
#include "platform/process.h"
#include "setup/lib/setup_store.h"
#include "setup_fixture.h"
#include "support/temp_dir.h"

namespace {
using setup::CommandOutcome;
using setup::Installer;
using setup::Opcode;
using setup::ScriptLine;
using setuptest::fatalOf;

// A loop run over a script, with handlers that record the lines they see.
struct LoopRun {
  // The handler table stays empty until a test fills it. The loop runs e, j and J itself; a
  // command without a handler is fatal.
  explicit LoopRun(const std::string& script) { installer.script = setuptest::parse(script); }
  int run() { return setup::RunScript(installer, ui, handlers); }

  Installer installer;
  setup::HeadlessWizardUi ui;
  setup::HandlerTable handlers;
  std::vector<std::string> seen;
};

// The handler keeps a reference to the run whose table it is put in, so a LoopRun must not be
// copied or moved once it has one. The outcome is held by value and returned for each line.
setup::CommandHandler recorder(LoopRun& run, CommandOutcome outcome = CommandOutcome::Next()) {
  return [&run, outcome](Installer&, const ScriptLine& line) {
    run.seen.push_back(line.argument);
    return outcome;
  };
}

TEST(SetupLoop, JumpTakesTheTargetOfTheSign) {
  for (const auto& [value, expected] : {std::pair{-7, "neg"}, {0, "zero"}, {12, "pos"}}) {
    // The three targets stand for below, equal to and above zero. With -7 the jump goes to label
    // 1, records "neg" and ends at the X below it, so a wrong branch or a fall into the next one
    // changes the list.
    LoopRun run("cea=" + std::to_string(value) +
                "\r\ncja:1,2,3\r\nc1:mneg\r\ncX\r\nc2:mzero\r\ncX\r\nc3:mpos\r\ncX\r\n");
    run.handlers[size_t(Opcode::menuEntry)] = recorder(run);
    run.handlers[size_t(Opcode::execute)] = recorder(run, CommandOutcome::End(7));
    EXPECT_EQ(run.run(), 7);
    EXPECT_EQ(run.seen, (std::vector<std::string>{expected, "X"})) << value;
  }
}

TEST(SetupLoop, AnEndlessLoopStopsWithItsLine) {
  LoopRun endless("c1:ea=a+1\r\ncj1:1,1,1\r\n");
  // The limit counts script lines, not turns.
  EXPECT_EQ(fatalOf([&] { endless.run(); }),
            "WinMain: endless loop: 1000000 lines without a page, last at line c1:ea=a+1");
  // Two lines make a turn, so a gets to about 500000 before the limit; the check leaves some room.
  EXPECT_GT(endless.installer.variables.number('a'), 400000);

  // A loop that shows a page now and then is the user's to end.
  LoopRun paged("c1:ea=a+1\r\ncd1\r\ncja-400000:1,2,2\r\nc2:X\r\n");
  paged.handlers[size_t(Opcode::dialog)] = [](Installer&, const ScriptLine&) { return CommandOutcome::Next(); };
  paged.handlers[size_t(Opcode::execute)] = recorder(paged, CommandOutcome::End(3));
  EXPECT_EQ(paged.run(), 3);
}

TEST(SetupLoop, JumpToLabelZeroLandsOnTheFirstUnlabelledLine) {
  // Lines without a label count as label 0. The jump therefore passes c6, though it comes next,
  // and lands on the first line that has none.
  LoopRun run("c5:ja:0,0,0\r\nc6:mskipped\r\ncmfirst\r\ncX\r\n");
  run.handlers[size_t(Opcode::menuEntry)] = recorder(run);
  run.handlers[size_t(Opcode::execute)] = recorder(run, CommandOutcome::End(0));
  run.run();
  EXPECT_EQ(run.seen, (std::vector<std::string>{"first", "X"}));
}

TEST(SetupLoop, AssignReadsTheOldValue) {
  // The right side is worked out before the variable changes: A becomes "x" + "y" and a becomes 1
  // + 5. The line for '?', which is no variable, must pass without stopping the run.
  LoopRun run("ceA=\"x\"+A\r\ncea=1+a\r\nceB=a\r\nceb=\"t\"\r\nce?=1\r\ncX\r\n");
  run.installer.variables.text('A') = "y";
  run.installer.variables.number('a') = 5;
  run.installer.variables.text('B') = "old";
  run.installer.variables.number('b') = 9;
  run.handlers[size_t(Opcode::execute)] = recorder(run, CommandOutcome::End(0));
  run.run();
  EXPECT_EQ(run.installer.variables.text('A'), "xy");
  EXPECT_EQ(run.installer.variables.number('a'), 6);
  // Text and number variables are separate by case, and a sum of the wrong kind clears its target:
  // B loses "old" and b loses 9.
  EXPECT_EQ(run.installer.variables.text('B'), "");  // a number sum leaves no text
  EXPECT_EQ(run.installer.variables.number('b'), 0);
}

TEST(SetupLoop, EndsOfARun) {
  struct Case {
    const char* script;
    const char* fatal;
  } const cases[] = {
      {"", "WinMain: unexpected exit"},
      {"cJ\r\ncm\\Demo\r\n", "WinMain: unexpected exit"},
      {"cja:1,2,99\r\n", "Line 2 unknown"},
      {"clr\r\n", "WinMain: command 'lr' not available"},
      {"c1:J\r\ncd1\r\n", "WinMain: command 'd' not available"},
  };
  for (const Case& c : cases) {
    // Running past the last line is fatal, also for an empty script, and J alone does not end a
    // run. In the third case a is 0, so the middle target, 2, is the one reported as unknown.
    LoopRun run(c.script);
    run.handlers[size_t(Opcode::menuEntry)] = recorder(run);
    EXPECT_EQ(fatalOf([&] { run.run(); }), c.fatal) << c.script;
  }
}

TEST(SetupLoop, HandlersSteerTheLoop) {
  // The first dialog jumps to 3, past "two". X then jumps back to 1, where the second dialog ends
  // the run.
  LoopRun run("c1:d100\r\nc2:mtwo\r\nc3:mthree\r\nc4:X\r\n");
  int dialogs = 0;
  run.handlers[size_t(Opcode::dialog)] = [&](Installer&, const ScriptLine&) {
    return ++dialogs == 1 ? CommandOutcome::JumpTo(3) : CommandOutcome::End(0);
  };
  run.handlers[size_t(Opcode::menuEntry)] = recorder(run);
  run.handlers[size_t(Opcode::execute)] = [](Installer&, const ScriptLine&) { return CommandOutcome::JumpTo(1); };
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.seen, (std::vector<std::string>{"three"}));
  EXPECT_EQ(dialogs, 2);
}

TEST(SetupLoop, ACloseRequestEndsAtTheNextCommand) {
  LoopRun run("c1:mone\r\ncmtwo\r\ncj1:1,1,1\r\n");
  run.handlers[size_t(Opcode::menuEntry)] = recorder(run);
  // The ui is pumped once before each command: the first pump lets "one" run, the second ends the
  // run before "two".
  run.ui.closeAtPump = 2;
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.seen, (std::vector<std::string>{"one"}));
}

TEST(SetupLoop, ACloseRequestInALoopEndsIt) {
  LoopRun run("c1:ea=a+1\r\ncj1:1,1,1\r\n");
  run.ui.closeAtPump = 50;
  EXPECT_EQ(run.run(), 0);
  // The close comes before command 50, so 49 have run. Every odd one is the assignment, which
  // makes 25.
  EXPECT_EQ(run.installer.variables.number('a'), 25);
}

TEST(SetupCommandLine, OptionsAndModes) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(setup::ParseSetupCommandLine(Args{})->mode, setup::StartMode::install);
  EXPECT_EQ(setup::ParseSetupCommandLine(Args{"/AUTORUN"})->mode, setup::StartMode::autorun);
  EXPECT_EQ(setup::ParseSetupCommandLine(Args{"--autorun"})->mode, setup::StartMode::autorun);
  // Options may come in any order, and --source takes the argument after it as its value.
  const auto full = setup::ParseSetupCommandLine(Args{"--system", "-u", "--source", "/cd", "--trace"});
  ASSERT_TRUE(full);
  EXPECT_EQ(full->mode, setup::StartMode::uninstall);
  EXPECT_TRUE(full->system);
  EXPECT_TRUE(full->trace);
  EXPECT_EQ(full->source, "/cd");
  // Refused are an unknown word, --source without a value, two modes at once, and /autorun in
  // lower case, as the slash form is matched exactly.
  for (const Args& bad : {Args{"x"}, Args{"--source"}, Args{"-u", "/AUTORUN"}, Args{"/autorun"}})
    EXPECT_FALSE(setup::ParseSetupCommandLine(bad)) << bad[0];
}

// Start modes on a test folder: the product's source folder, install roots and process.
class SetupModes : public ::testing::Test {
 protected:
  // SetupMain takes the script's folder from the path of its own program, so this must point into
  // cd.
  SetupModes() : roots(dir.path().string()) { process.ownFile = dir.file("cd/setup"); }

  // String 6 decides what autorun does. The script itself is a lone J, so running it reaches the
  // end and is fatal.
  void writeScript(const std::string& program) {
    dir.write("cd/setup.inf", "s2:en=\"Demo\"\r\ns7:en=\"Maker\"\r\ns6:en=\"" + program + "\"\r\ncJ\r\n");
  }
  // Writes the record an earlier install would have left, for the user or the whole system. It
  // parses cd/setup.inf for the product's names, so writeScript must come first.
  void registerProduct(bool system, const std::string& folder, const std::string& menu) {
    setup::SetupScript script;
    setup::ParseSetupInf(dir.file("cd"), script);
    // Not used by name below, but it selects the product's record that the registry writes go to,
    // so it has to live until they are done.
    const setup::ProductStore store(script.strings, system);
    std::filesystem::create_directories(*roots.settingsRoot(system) + "/Maker");
    // The stored text includes its closing zero, and size() counts it.
    const std::string p = folder + '\0', m = menu + '\0';
    ASSERT_TRUE(GLregistryWrite("Uninstall", "stringP", p.data(), unsigned(p.size()), setup::kRegistryText));
    ASSERT_TRUE(GLregistryWrite("Uninstall", "stringM", m.data(), unsigned(m.size()), setup::kRegistryText));
  }
  // An empty result means that the script should run next; a number is the exit code of a start
  // that is already finished.
  std::optional<int> start(setup::StartMode mode) {
    setup::StartOptions options;
    options.mode = mode;
    installer.baseFolder = dir.file("cd");
    return setup::StartInstaller(options, installer);
  }

  // The folder is made before the roots that use its path, and each backend before the scope that
  // installs it.
  testsupport::TempDir dir;
  platform::FolderInstallRoots roots;
  platform::ScopedBackend<platform::InstallRoots> scopedRoots{platform::installRootsSeam(), roots};
  platform::RecordingProcess process;
  platform::ScopedBackend<platform::Process> scopedProcess{platform::processSeam(), process};
  testsupport::ThrowingCrashHook hook;
  Installer installer;
};

TEST_F(SetupModes, UninstallTakesTheRegisteredPaths) {
  writeScript("*");
  EXPECT_FALSE(start(setup::StartMode::uninstall));
  EXPECT_EQ(installer.variables.number('u'), 1);
  // Without a record the default paths from the script's strings are used.
  EXPECT_EQ(installer.variables.text('P'), dir.file("user/programs/Demo"));
  EXPECT_EQ(installer.variables.text('M'), "\\Maker\\Demo");
  EXPECT_FALSE(std::filesystem::exists(dir.file("user/config/Maker/Demo")));  // reading made no record

  registerProduct(false, "/games/Demo", "\\Games\\Demo");
  Installer again;
  installer = std::move(again);
  EXPECT_FALSE(start(setup::StartMode::uninstall));
  EXPECT_EQ(installer.variables.text('P'), "/games/Demo");
  EXPECT_EQ(installer.variables.text('M'), "\\Games\\Demo");
  EXPECT_FALSE(installer.system);
}

TEST_F(SetupModes, UninstallAsRootFallsBackToTheSystemRecord) {
  writeScript("*");
  registerProduct(true, "/opt/Demo", "\\Maker\\Demo");
  process.asRoot = true;
  // Only the system record exists and the mode was not asked for by option: as root the start
  // finds it and sets system itself.
  EXPECT_FALSE(start(setup::StartMode::uninstall));
  EXPECT_TRUE(installer.system);
  EXPECT_EQ(installer.variables.text('P'), "/opt/Demo");
}

TEST_F(SetupModes, AutorunStartsTheInstalledProgram) {
  struct Case {
    const char* program;
    bool installed;
    std::optional<int> exitCode;
    size_t execs;
  } const cases[] = {
      {"*", true, std::nullopt, 0},  {"?", true, 0, 0},
      {"?", false, std::nullopt, 0}, {"bin\\\\demo", false, std::nullopt, 0},
      {"bin\\\\demo", true, 0, 1},
  };
  for (const Case& c : cases) {
    // Removes the script and any record of the case before, so "installed" depends on this case
    // alone.
    std::filesystem::remove_all(dir.path());
    writeScript(c.program);
    if (c.installed) registerProduct(false, "/games/Demo", "\\Demo");
    process.calls.clear();
    installer = Installer();
    EXPECT_EQ(start(setup::StartMode::autorun), c.exitCode) << c.program << c.installed;
    ASSERT_EQ(process.calls.size(), c.execs) << c.program;
    if (c.execs) {
      // The registered folder and string 6 are joined with the system's slashes; the doubled
      // backslash in the script stands for one. The program's path is also its first argument.
      EXPECT_EQ(process.calls[0].path, "/games/Demo/bin/demo");
      EXPECT_EQ(process.calls[0].arguments, (std::vector<std::string>{"/games/Demo/bin/demo"}));
    }
  }
  // Relies on what the last case left on disk: an installed product whose string 6 names a
  // program. With an exec that returns, the start must report an error.
  process.execReplaces = false;
  installer = Installer();
  EXPECT_EQ(fatalOf([&] { start(setup::StartMode::autorun); }),
            "Can't execute '/games/Demo/bin/demo'. Reinstall program");
}

TEST_F(SetupModes, MainRunsFromTheProgramFolder) {
  writeScript("*");
  setup::HeadlessWizardUi ui;
  EXPECT_EQ(fatalOf([&] { setup::SetupMain({}, ui, setup::DefaultHandlers()); }), "WinMain: unexpected exit");
  EXPECT_TRUE(ui.backgroundVisible);
  // --system without root ends with 2, the same code as a bad command line.
  EXPECT_EQ(setup::SetupMain({"--system"}, ui, setup::DefaultHandlers()), 2);
  EXPECT_EQ(setup::SetupMain({"-x"}, ui, setup::DefaultHandlers()), 2);
}

TEST(SetupBackground, BandEndsInDrawingOrder) {
  struct Case {
    int width, height, k, count;
    setup::BandPoint first, second;
  } const cases[] = {
      {640, 480, 0, 1, {640, 0}, {}},
      {640, 480, 1, 2, {640, 3}, {635, 0}},
      {640, 480, 2, 2, {630, 0}, {640, 7}},
      {640, 480, 127, 2, {640, 476}, {5, 0}},
      {640, 480, 128, 2, {0, 0}, {640, 480}},
      {640, 480, 129, 2, {635, 480}, {0, 3}},
      {640, 480, 255, 2, {5, 480}, {0, 476}},
      {640, 480, 256, 1, {0, 480}, {}},
      {7, 5, 0, 1, {7, 0}, {}},
      {7, 5, 1, 2, {7, 0}, {7, 0}},
      {7, 5, 2, 2, {7, 0}, {7, 0}},
      {7, 5, 127, 2, {7, 4}, {1, 0}},
      {7, 5, 128, 2, {0, 0}, {7, 5}},
      {7, 5, 129, 2, {7, 5}, {0, 0}},
      {7, 5, 255, 2, {1, 5}, {0, 4}},
      {7, 5, 256, 1, {0, 5}, {}},
  };
  // Up to k = 128 the ends move along the top and right edges, after that along the bottom and
  // left, with whole-number division. For 640 by 480 and k = 1, 640 / 128 = 5 gives x = 635 and
  // 480 / 128 = 3 gives y = 3. Even and odd k list the two ends in opposite order.
  for (const Case& c : cases) {
    // -1 is no result of the function for these sizes, so a second point that was not written can
    // be told apart.
    setup::BandPoint points[2] = {{-1, -1}, {-1, -1}};
    ASSERT_EQ(setup::GetBandPolygon(c.width, c.height, c.k, points), c.count) << c.width << " k " << c.k;
    EXPECT_EQ(points[0].x, c.first.x) << c.width << " k " << c.k;
    EXPECT_EQ(points[0].y, c.first.y) << c.width << " k " << c.k;
    if (c.count == 2) {
      EXPECT_EQ(points[1].x, c.second.x) << c.width << " k " << c.k;
      EXPECT_EQ(points[1].y, c.second.y) << c.width << " k " << c.k;
    } else {
      // With a count of 1, at both ends of the range, the second point must stay untouched.
      EXPECT_EQ(points[1].x, -1);
    }
  }
}

}  // namespace
