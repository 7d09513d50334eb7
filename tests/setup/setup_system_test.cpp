// Installer commands that touch the system outside the copy: menu entries, the product's store, program
// runs and the removal steps, in a temporary folder holding the install roots.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/xregistry.h"
#include "platform/environment.h"
#include "platform/install_roots.h"
#include "platform/process.h"
#include "setup/lib/setup_desktop.h"
#include "setup/lib/setup_programs.h"
#include "setup/lib/setup_remove.h"
#include "setup/lib/setup_store.h"
#include "setup_fixture.h"
#include "support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using setup::Installer;
using setuptest::codeLine;
using setuptest::fatalOf;
using testsupport::readFile;

std::string valueFile(const fs::path& path) {
  const std::string bytes = readFile(path);
  return bytes.size() < 8 ? "(none)" : bytes.substr(8);
}

// An installer over install roots in a temporary folder; P below the programs root.
class SetupSystem : public ::testing::Test {
 protected:
  SetupSystem() : roots(dir.path().string()), scopedRoots(platform::installRootsSeam(), roots) {
    installer.script = setuptest::parse("s2:en=\"Quelm\"\r\ns7:en=\"Ormadyne\"\r\n");
    setup::InitDefaultPaths(installer.script.strings, dir.file("cd"), false, installer.variables);
    fs::create_directories(*roots.programsRoot(false));
    fs::create_directories(*roots.menuRoot(false));
    fs::create_directories(*roots.settingsRoot(false));
    process.ownFile = P() + "/setup";
  }
  std::string P() const { return installer.variables.text('P'); }
  std::string menu(const std::string& relative) const { return dir.file("user/menu/" + relative); }
  fs::path store() const { return dir.file("user/config/Ormadyne/Quelm"); }
  void run(void (*command)(Installer&, const setup::ScriptLine&), const std::string& text) {
    command(installer, codeLine(text));
  }

  testsupport::TempDir dir;
  platform::FolderInstallRoots roots;
  platform::ScopedBackend<platform::InstallRoots> scopedRoots;
  platform::RecordingProcess process;
  platform::ScopedBackend<platform::Process> scopedProcess{platform::processSeam(), process};
  setup::HeadlessWizardUi ui;
  Installer installer;
};

TEST_F(SetupSystem, MenuEntryPassesTheValidatorAndKeepsItsArguments) {
  installer.variables.text('A') = "\"a b\" 50% $HOME \xC3\xA4";
  run(setup::CreateMenuEntry, "mM+\"\\Quelm Spiel\"=P+\"\\quelm\",\"x\"+A+\"\",P,P+\"\\quelm.svg\",0");
  const std::string file = menu("Ormadyne/Quelm/Quelm-Spiel.desktop");
  const std::string text = readFile(file);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.find("Name=Quelm Spiel\n"), std::string::npos);
  EXPECT_NE(text.find("Path=" + P() + "\n"), std::string::npos);
  EXPECT_NE(text.find("Icon=" + P() + "/quelm.svg\n"), std::string::npos);
  const size_t exec = text.find("Exec=") + 5;
  const auto command = setup::ParseDesktopExecValue(text.substr(exec, text.find('\n', exec) - exec));
  ASSERT_TRUE(command);
  EXPECT_EQ(*command, (std::vector<std::string>{P() + "/quelm", "xa b", "50%", "$HOME", "\xC3\xA4"}));
  if (std::system("command -v desktop-file-validate >/dev/null") == 0) {
    EXPECT_EQ(std::system(("desktop-file-validate '" + file + "'").c_str()), 0) << text;
  }
}

TEST_F(SetupSystem, ExecValuesParseBackToTheirCommand) {
  const std::vector<std::vector<std::string>> commands = {
      {"/opt/quelm/quelm"},
      {"/opt/my games/quelm", "--level", "a b", ""},
      {"/x", "100%", "say \"hi\"", "$HOME", "back\\slash", "`tick`", "tab\there", "\xC3\xBC"}};
  for (const auto& command : commands) {
    const std::string value = setup::DesktopExecValue(command);
    EXPECT_EQ(setup::ParseDesktopExecValue(value), command) << value;
  }
}

TEST_F(SetupSystem, MenuEntryRemovalTakesEmptiedFoldersOnly) {
  run(setup::CreateMenuEntry, "mM+\"\\Quelm\"=P+\"\\quelm\"");
  run(setup::CreateMenuEntry, "mM+\"\\Uninstall\"=P+\"\\setup\",\"-u\"");
  run(setup::CreateMenuEntry, "m\"\\Other\\Tool\"=\"/bin/true\"");
  run(setup::RemoveMenuEntry, "cmM+\"\\Quelm\"");
  EXPECT_TRUE(fs::exists(menu("Ormadyne/Quelm/Uninstall.desktop")));
  run(setup::RemoveMenuEntry, "cmM+\"\\Uninstall\"");
  EXPECT_FALSE(fs::exists(menu("Ormadyne")));
  EXPECT_TRUE(fs::exists(menu("Other/Tool.desktop")));
  run(setup::RemoveMenuEntry, "cm\"\\Other\\Tool\"");
  EXPECT_TRUE(fs::is_empty(menu("")));
  EXPECT_EQ(installer.variables.number('e'), 0);
  run(setup::RemoveMenuEntry, "cm\"\\Other\\Tool\"");
  EXPECT_EQ(installer.variables.text('E'), "Could not remove menu entry \\Other\\Tool\n");
  EXPECT_TRUE(fs::exists(menu("")));
}

TEST_F(SetupSystem, MenuEntriesOutsideTheMenuOrUnwritableAreFatal) {
  EXPECT_EQ(fatalOf([&] { run(setup::CreateMenuEntry, "m\"\\..\\evil\"=\"/bin/sh\""); }),
            "SETUP.INF invalid: cm\"\\..\\evil\"=\"/bin/sh\"");
  installer.variables.text('M') = "\\a\\..\\..\\b";
  EXPECT_EQ(fatalOf([&] { run(setup::RemoveMenuEntry, "cmM"); }), "SETUP.INF invalid: ccmM");
  dir.write("user/menu/Blocked", "a file where a folder should be");
  EXPECT_EQ(fatalOf([&] { run(setup::CreateMenuEntry, "m\"\\Blocked\\Quelm\"=\"/bin/true\""); }),
            "Can't create menu entry for 'Quelm'");
}

TEST_F(SetupSystem, StoreValuesWithAndWithoutKey) {
  run([](Installer& i,
         const setup::ScriptLine& l) { setup::WriteUserRegValue(l.argument, i.scope(), i.script.strings, i.system); },
      "r\"Folder\"=P");
  run([](Installer& i,
         const setup::ScriptLine& l) { setup::WriteUserRegValue(l.argument, i.scope(), i.script.strings, i.system); },
      "r\"Game\\Level\"=7");
  EXPECT_EQ(valueFile(store() / "Folder.regdat"), P() + '\0');
  EXPECT_EQ(valueFile(store() / "Game.regdir/Level.regdat"), std::string("7\0", 2));
  EXPECT_EQ(
      fatalOf([&] { setup::WriteUserRegValue("\"A\\B\\C\"=1", installer.scope(), installer.script.strings, false); }),
      "Can't create registry key 'Software\\Ormadyne\\Quelm\\A\\B'");
}

TEST_F(SetupSystem, UninstallRecordAndItsRemovalSpareOtherProducts) {
  setup::RegisterUninstall(installer.variables, installer.script.strings, false);
  const fs::path record = store() / "Uninstall.regdir";
  EXPECT_EQ(valueFile(record / "DisplayName.regdat"), std::string("Quelm\0", 6));
  EXPECT_EQ(valueFile(record / "UninstallString.regdat"), "\"" + P() + "/setup\" -u" + '\0');
  EXPECT_EQ(valueFile(record / "stringM.regdat"), std::string("\\Ormadyne\\Quelm\0", 16));
  EXPECT_EQ(valueFile(record / "stringP.regdat"), P() + '\0');
  dir.write("user/config/Ormadyne/Other/Version.regdat", "x");
  setup::RemoveRegistryEntries(installer.script.strings, false);
  EXPECT_FALSE(fs::exists(store()));
  EXPECT_TRUE(fs::exists(dir.file("user/config/Ormadyne/Other/Version.regdat")));
  fs::remove_all(dir.file("user/config/Ormadyne/Other"));
  setup::RegisterUninstall(installer.variables, installer.script.strings, false);
  setup::RemoveRegistryEntries(installer.script.strings, false);
  EXPECT_TRUE(fs::is_empty(dir.file("user/config")));
}

TEST_F(SetupSystem, ProgramRunsSplitTheirArgumentsAndHideTheBackground) {
  installer.ui = &ui;
  ui.backgroundVisible = true;
  bool hiddenDuringRun = false;
  struct Watch : platform::Process {
    platform::RecordingProcess& inner;
    setup::HeadlessWizardUi& ui;
    bool& hidden;
    Watch(platform::RecordingProcess& p, setup::HeadlessWizardUi& u, bool& h) : inner(p), ui(u), hidden(h) {}
    bool exec(const std::string& p, const std::vector<std::string>& a) override { return inner.exec(p, a); }
    int spawnAndWait(const std::string& p, const std::vector<std::string>& a) override {
      hidden = !ui.backgroundVisible;
      return inner.spawnAndWait(p, a);
    }
    std::string ownPath() override { return inner.ownPath(); }
    bool runningAsRoot() override { return false; }
  } watch(process, ui, hiddenDuringRun);
  const platform::ScopedBackend<platform::Process> scoped(platform::processSeam(), watch);
  installer.variables.text('A') = "\"b c\" d";
  EXPECT_EQ(setup::ExecuteProgram(installer, codeLine("xP+\"\\tool\",\"-a \"+A")).kind,
            setup::CommandOutcome::Kind::next);
  ASSERT_EQ(process.calls.size(), 1u);
  EXPECT_EQ(process.calls[0].arguments, (std::vector<std::string>{P() + "/tool", "-a", "b c", "d"}));
  EXPECT_TRUE(hiddenDuringRun);
  EXPECT_TRUE(ui.backgroundVisible);
  process.spawnExitCode = -1;
  EXPECT_EQ(fatalOf([&] { setup::ExecuteProgram(installer, codeLine("x\"/none\",\"q\"")); }), "Can't spawn /none q");
}

TEST_F(SetupSystem, ReplacingTheInstallerRegistersFirst) {
  EXPECT_EQ(setup::ExecuteProgram(installer, codeLine("X")).value, 0);
  EXPECT_TRUE(process.calls.empty());
  EXPECT_TRUE(fs::exists(store() / "Uninstall.regdir/stringP.regdat"));
  setup::ExecuteProgram(installer, codeLine("XP+\"\\quelm\""));
  ASSERT_EQ(process.calls.size(), 1u);
  EXPECT_EQ(process.calls[0].kind, "exec");
  process.execReplaces = false;
  EXPECT_EQ(fatalOf([&] { setup::ExecuteProgram(installer, codeLine("X\"/none\"")); }), "Can't execute /none ");
}

// An installed tree below P with a subfolder and a link to a folder outside.
class SetupRemoval : public SetupSystem {
 protected:
  SetupRemoval() {
    dir.write("outside/keep.txt", "keep");
    for (const char* f : {"quelm", "a.txt", "b.txt", "sub/deep/c.dat", "sub/d.dat"}) dir.write(rel(f), "x");
    fs::create_directory_symlink(dir.file("outside"), P() + "/link");
  }
  std::string rel(const std::string& f) const {
    return fs::path(P()).lexically_relative(dir.path()).string() + "/" + f;
  }
  std::string E() const { return installer.variables.text('E'); }
};

TEST_F(SetupRemoval, RelativePatternsStartAtTheInstallFolder) {
  const testsupport::ScopedWorkingDir cwd(dir.path());
  dir.write("a.txt", "not installed");
  run(setup::DeleteFiles, "cd\"*.txt\"");
  EXPECT_FALSE(fs::exists(P() + "/a.txt"));
  EXPECT_FALSE(fs::exists(P() + "/b.txt"));
  EXPECT_TRUE(fs::exists(dir.file("a.txt")));
  run(setup::DeleteFiles, "cd\"sub\\*.*\"");
  EXPECT_FALSE(fs::exists(P() + "/sub/d.dat"));
  EXPECT_EQ(installer.variables.number('e'), 0);
  run(setup::DeleteFiles, "cd\"*.none\"");
  EXPECT_EQ(E(), "Could not remove all files from " + P() + "/*.none\n");
  EXPECT_EQ(installer.variables.number('e'), 1);
}

TEST_F(SetupRemoval, TreesGoDepthFirstAndFoldersOnlyWhenEmpty) {
  run(setup::RemoveDir, "cuP+\"\\sub\"");
  EXPECT_EQ(E(), "Could not remove directory " + P() + "/sub\n");
  run(setup::DeleteTree, "ctP+\"\\sub\"");
  EXPECT_FALSE(fs::exists(P() + "/sub"));
  run(setup::DeleteTree, "ctP");
  EXPECT_FALSE(fs::exists(P()));
  EXPECT_EQ(readFile(dir.file("outside/keep.txt")), "keep");
  EXPECT_EQ(E(), "Could not remove directory " + P() + "/sub\n");
}

// Makes a file undeletable for the test's lifetime: an immutable file as root, else a read-only folder.
class Undeletable {
 public:
  explicit Undeletable(const std::string& file) : file_(file) {
    if (::geteuid() == 0)
      made_ = std::system(("chattr +i '" + file_ + "' 2>/dev/null").c_str()) == 0;
    else
      made_ = ::chmod(fs::path(file_).parent_path().c_str(), 0555) == 0;
  }
  ~Undeletable() {
    if (::geteuid() == 0)
      std::system(("chattr -i '" + file_ + "' 2>/dev/null").c_str());
    else
      ::chmod(fs::path(file_).parent_path().c_str(), 0755);
  }
  bool made() const { return made_; }

 private:
  std::string file_;
  bool made_ = false;
};

TEST_F(SetupRemoval, AFileThatStaysKeepsItsFoldersWithOneLine) {
  const Undeletable stays(P() + "/sub/deep/c.dat");
  if (!stays.made()) GTEST_SKIP() << "no way to make a file undeletable here";
  run(setup::DeleteTree, "ctP+\"\\sub\"");
  EXPECT_TRUE(fs::exists(P() + "/sub/deep/c.dat"));
  EXPECT_FALSE(fs::exists(P() + "/sub/d.dat"));
  EXPECT_EQ(E(), "Could not remove all files from " + P() + "/sub\n");
}

TEST_F(SetupRemoval, NothingOutsideTheInstallFolderIsTouched) {
  const std::string home = dir.file("home");
  fs::create_directories(home);
  platform::FakeEnvironment env;
  env.set("HOME", home);
  const platform::ScopedBackend<platform::Environment> scopedEnv(platform::environmentSeam(), env);
  struct Case {
    std::string command;
    std::string where;  // P for the case
  } const cases[] = {
      {"ct\"/\"", P()},
      {"ctP+\"\\..\"", P()},
      {"ctP+\"\\link\"", P()},
      {"cdP+\"\\link\\*.*\"", P()},
      {"cd\"..\\*.*\"", P()},
      {"ctP", "/"},
      {"ctP", home},
      {"cdP+\"\\*.*\"", dir.file("user/programs")},
      {"ctP", dir.file("user")},
  };
  for (const Case& c : cases) {
    installer.variables.text('P') = c.where;
    installer.variables.text('E').clear();
    run(c.command[1] == 't' ? setup::DeleteTree : setup::DeleteFiles, c.command);
    EXPECT_NE(E(), "") << c.command << " in " << c.where;
    EXPECT_EQ(readFile(dir.file("outside/keep.txt")), "keep") << c.command;
    EXPECT_TRUE(fs::exists(dir.file("user/programs/Quelm/quelm"))) << c.command;
  }
}

TEST_F(SetupRemoval, SelfDeleteRemovesTheProgramAndItsEmptyFolder) {
  fs::remove_all(P());
  dir.write(rel("setup"), "program");
  EXPECT_EQ(setup::SelfDelete(installer).value, 0);
  EXPECT_FALSE(fs::exists(P()));
  EXPECT_EQ(setup::SelfDelete(installer).kind, setup::CommandOutcome::Kind::end);
}

}  // namespace
