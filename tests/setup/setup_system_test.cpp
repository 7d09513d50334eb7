// Installer commands that touch the system outside the copy: menu entries, the product's store, program
// runs and the removal steps, in a temporary folder holding the install roots.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "core/xregistry.h"
#include "platform/environment.h"
#include "platform/install_roots.h"
#include "platform/process.h"
#include "setup/lib/setup_desktop.h"
#include "setup/lib/setup_manifest.h"
#include "setup/lib/setup_pages.h"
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
  // Stored values start with 8 bytes the tests don't compare. A file of 8 bytes yields an empty
  // value, a shorter one "(none)", so the two can't be confused.
  const std::string bytes = readFile(path);
  return bytes.size() < 8 ? "(none)" : bytes.substr(8);
}

// An installer over install roots in a temporary folder; P below the programs root.
class SetupSystem : public ::testing::Test {
 protected:
  // Members are built in declaration order: the folder exists before the roots take its path, and
  // the roots are in force before the body asks for default paths.
  SetupSystem() : roots(dir.path().string()), scopedRoots(platform::installRootsSeam(), roots) {
    // The two strings become path parts: "Ormadyne" the outer folder and "Quelm" the inner one, in
    // the store as in the menu.
    installer.script = setuptest::parse("s2:en=\"Quelm\"\r\ns7:en=\"Ormadyne\"\r\n");
    setup::InitDefaultPaths(installer.script.strings, dir.file("cd"), false, installer.variables);
    fs::create_directories(*roots.programsRoot(false));
    fs::create_directories(*roots.menuRoot(false));
    fs::create_directories(*roots.settingsRoot(false));
    // Has to follow InitDefaultPaths, because P() reads the variable that call fills.
    process.ownFile = P() + "/setup";
  }
  std::string P() const { return installer.variables.text('P'); }
  std::string menu(const std::string& relative) const { return dir.file("user/menu/" + relative); }
  fs::path store() const { return dir.file("user/config/Ormadyne/Quelm"); }
  // Drops the command's outcome. Tests that need it call the command directly; the others look at
  // E, at e or at the fatal message.
  void run(void (*command)(Installer&, const setup::ScriptLine&), const std::string& text) {
    command(installer, codeLine(text));
  }

  // Declared first, so destroyed last: the scoped backends below are gone before the objects they
  // refer to, and the folder outlives them all.
  testsupport::TempDir dir;
  platform::FolderInstallRoots roots;
  platform::ScopedBackend<platform::InstallRoots> scopedRoots;
  platform::RecordingProcess process;
  platform::ScopedBackend<platform::Process> scopedProcess{platform::processSeam(), process};
  setup::HeadlessWizardUi ui;
  Installer installer;
};

TEST_F(SetupSystem, MenuEntryPassesTheValidatorAndKeepsItsArguments) {
  // Quotes inside A group words and then vanish: "x"+A reads x"a b" 50% $HOME ä, which splits into
  // "xa b", "50%", "$HOME" and "ä". The percent and dollar signs must survive the escaping of the
  // Exec line.
  installer.variables.text('A') = "\"a b\" 50% $HOME \xC3\xA4";
  run(setup::CreateMenuEntry, "mM+\"\\Quelm Spiel\"=P+\"\\quelm\",\"x\"+A+\"\",P,P+\"\\quelm.svg\",0");
  // The blank in the entry's name becomes a hyphen in the file name, while the Name line keeps it.
  const std::string file = menu("Ormadyne/Quelm/Quelm-Spiel.desktop");
  const std::string text = readFile(file);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.find("Name=Quelm Spiel\n"), std::string::npos);
  EXPECT_NE(text.find("Path=" + P() + "\n"), std::string::npos);
  EXPECT_NE(text.find("Icon=" + P() + "/quelm.svg\n"), std::string::npos);
  // Skips the five characters of "Exec=" and takes the rest of that line, so the parser sees the
  // value alone.
  const size_t exec = text.find("Exec=") + 5;
  const auto command = setup::ParseDesktopExecValue(text.substr(exec, text.find('\n', exec) - exec));
  ASSERT_TRUE(command);
  EXPECT_EQ(*command, (std::vector<std::string>{P() + "/quelm", "xa b", "50%", "$HOME", "\xC3\xA4"}));
  // The validator is optional: without it on the PATH this check is left out and the test rests on
  // the comparisons above.
  if (std::system("command -v desktop-file-validate >/dev/null") == 0) {
    EXPECT_EQ(std::system(("desktop-file-validate '" + file + "'").c_str()), 0) << text;
  }
}

// Checks writer and parser against each other instead of against fixed text. The commands cover
// what quoting can lose: an empty argument, blanks, percent signs, quotes, dollar signs,
// backslashes, backticks, a tab and UTF-8 bytes.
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
  // The Uninstall entry still lies in the same folder, so only the one file may go. Removing that
  // entry next empties Quelm and then Ormadyne, and both disappear.
  run(setup::RemoveMenuEntry, "cmM+\"\\Quelm\"");
  EXPECT_TRUE(fs::exists(menu("Ormadyne/Quelm/Uninstall.desktop")));
  run(setup::RemoveMenuEntry, "cmM+\"\\Uninstall\"");
  EXPECT_FALSE(fs::exists(menu("Ormadyne")));
  EXPECT_TRUE(fs::exists(menu("Other/Tool.desktop")));
  run(setup::RemoveMenuEntry, "cm\"\\Other\\Tool\"");
  // The climb through emptied folders stops at the menu root, which stays even with nothing in it.
  EXPECT_TRUE(fs::is_empty(menu("")));
  EXPECT_EQ(installer.variables.number('e'), 0);
  // A second removal finds no entry. That isn't fatal: a line is added to E and the menu root is
  // still left alone.
  run(setup::RemoveMenuEntry, "cm\"\\Other\\Tool\"");
  EXPECT_EQ(installer.variables.text('E'), "Could not remove menu entry \\Other\\Tool\n");
  EXPECT_TRUE(fs::exists(menu("")));
}

// The message puts a "c" before the command text, so "cmM" is reported as "ccmM". A path that
// leaves the menu is rejected as an invalid script, whereas a folder that can't be created gets a
// message with just the entry's last name part.
TEST_F(SetupSystem, MenuEntriesOutsideTheMenuOrUnwritableAreFatal) {
  EXPECT_EQ(fatalOf([&] { run(setup::CreateMenuEntry, "m\"\\..\\evil\"=\"/bin/sh\""); }),
            "SETUP.INF invalid: cm\"\\..\\evil\"=\"/bin/sh\"");
  // Goes down one folder and up two, which ends one level above the menu root before "b" is added.
  installer.variables.text('M') = "\\a\\..\\..\\b";
  EXPECT_EQ(fatalOf([&] { run(setup::RemoveMenuEntry, "cmM"); }), "SETUP.INF invalid: ccmM");
  dir.write("user/menu/Blocked", "a file where a folder should be");
  EXPECT_EQ(fatalOf([&] { run(setup::CreateMenuEntry, "m\"\\Blocked\\Quelm\"=\"/bin/true\""); }),
            "Can't create menu entry for 'Quelm'");
}

TEST_F(SetupSystem, StoreValuesWithAndWithoutKey) {
  // WriteUserRegValue takes other parameters than a command function. A lambda without captures
  // converts to the function pointer run() expects and passes the parts on.
  run([](Installer& i,
         const setup::ScriptLine& l) { setup::WriteUserRegValue(l.argument, i.scope(), i.script.strings, i.system); },
      "r\"Folder\"=P");
  run([](Installer& i,
         const setup::ScriptLine& l) { setup::WriteUserRegValue(l.argument, i.scope(), i.script.strings, i.system); },
      "r\"Game\\Level\"=7");
  EXPECT_EQ(valueFile(store() / "Folder.regdat"), P() + '\0');
  // A key before the backslash becomes a .regdir folder. The number 7 is stored as text with a
  // closing NUL; the explicit length 2 keeps that NUL in the expected string.
  EXPECT_EQ(valueFile(store() / "Game.regdir/Level.regdat"), std::string("7\0", 2));
  // One key level is accepted, two are not: for A\B\C the message names the key path up to B,
  // without the value name C.
  EXPECT_EQ(
      fatalOf([&] { setup::WriteUserRegValue("\"A\\B\\C\"=1", installer.scope(), installer.script.strings, false); }),
      "Can't create registry key 'Software\\Ormadyne\\Quelm\\A\\B'");
}

TEST_F(SetupSystem, UninstallRecordAndItsRemovalSpareOtherProducts) {
  setup::RegisterUninstall(installer.variables, installer.script.strings, false);
  const fs::path record = store() / "Uninstall.regdir";
  EXPECT_EQ(valueFile(record / "DisplayName.regdat"), std::string("Quelm\0", 6));
  // The program path is quoted within the value, so a blank in the install folder can't split it
  // from the -u argument.
  EXPECT_EQ(valueFile(record / "UninstallString.regdat"), "\"" + P() + "/setup\" -u" + '\0');
  EXPECT_EQ(valueFile(record / "stringM.regdat"), std::string("\\Ormadyne\\Quelm\0", 16));
  EXPECT_EQ(valueFile(record / "stringP.regdat"), P() + '\0');
  // A second product under the same outer folder. While it exists, removal may take only Quelm's
  // part; once it is gone, the next removal clears Ormadyne too and leaves the settings root
  // empty.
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
  // Wraps the recorder to sample the background at the moment the program would run. Checking
  // afterwards would not do, since the background is visible again by then.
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
  // Replaces the fixture's process backend until the end of the test; calls still reach the
  // recorder through the wrapper.
  const platform::ScopedBackend<platform::Process> scoped(platform::processSeam(), watch);
  installer.variables.text('A') = "\"b c\" d";
  EXPECT_EQ(setup::ExecuteProgram(installer, codeLine("xP+\"\\tool\",\"-a \"+A")).kind,
            setup::CommandOutcome::Kind::next);
  ASSERT_EQ(process.calls.size(), 1u);
  // The program path is argument 0. The text -a "b c" d follows as three arguments, the quotes
  // holding "b c" together.
  EXPECT_EQ(process.calls[0].arguments, (std::vector<std::string>{P() + "/tool", "-a", "b c", "d"}));
  EXPECT_TRUE(hiddenDuringRun);
  EXPECT_TRUE(ui.backgroundVisible);
  // An exit code of -1 means the program could not be started, which is fatal and not just a line
  // in E.
  process.spawnExitCode = -1;
  EXPECT_EQ(fatalOf([&] { setup::ExecuteProgram(installer, codeLine("x\"/none\",\"q\"")); }), "Can't spawn /none q");
}

// A successful exec never returns, so the uninstall record has to be written before it. X without
// a program shows the registration by itself: the record exists and no process call was made.
TEST_F(SetupSystem, ReplacingTheInstallerRegistersFirst) {
  EXPECT_EQ(setup::ExecuteProgram(installer, codeLine("X")).value, 0);
  EXPECT_TRUE(process.calls.empty());
  EXPECT_TRUE(fs::exists(store() / "Uninstall.regdir/stringP.regdat"));
  setup::ExecuteProgram(installer, codeLine("XP+\"\\quelm\""));
  ASSERT_EQ(process.calls.size(), 1u);
  EXPECT_EQ(process.calls[0].kind, "exec");
  // Lets exec come back as if it had failed. The message ends in a blank because the argument text
  // after the program is empty.
  process.execReplaces = false;
  EXPECT_EQ(fatalOf([&] { setup::ExecuteProgram(installer, codeLine("X\"/none\"")); }), "Can't execute /none ");
}

// An installed tree below P with a subfolder and a link to a folder outside.
class SetupRemoval : public SetupSystem {
 protected:
  SetupRemoval() {
    dir.write("outside/keep.txt", "keep");
    for (const char* f : {"quelm", "a.txt", "b.txt", "sub/deep/c.dat", "sub/d.dat"}) dir.write(rel(f), "x");
    // The link leads out of the install folder, so a removal that followed it would lose
    // outside/keep.txt.
    fs::create_directory_symlink(dir.file("outside"), P() + "/link");
  }
  // TempDir writes take paths relative to its folder, so P is turned into one: "a.txt" becomes
  // "user/programs/Quelm/a.txt". The conversion is purely lexical and works when P no longer
  // exists.
  std::string rel(const std::string& f) const {
    return fs::path(P()).lexically_relative(dir.path()).string() + "/" + f;
  }
  std::string E() const { return installer.variables.text('E'); }
};

TEST_F(SetupRemoval, RelativePatternsStartAtTheInstallFolder) {
  // Makes the temporary folder the working directory and puts an a.txt there. A pattern resolved
  // against the working directory instead of P would delete that file.
  const testsupport::ScopedWorkingDir cwd(dir.path());
  dir.write("a.txt", "not installed");
  run(setup::DeleteFiles, "cd\"*.txt\"");
  EXPECT_FALSE(fs::exists(P() + "/a.txt"));
  EXPECT_FALSE(fs::exists(P() + "/b.txt"));
  EXPECT_TRUE(fs::exists(dir.file("a.txt")));
  run(setup::DeleteFiles, "cd\"sub\\*.*\"");
  EXPECT_FALSE(fs::exists(P() + "/sub/d.dat"));
  EXPECT_EQ(installer.variables.number('e'), 0);
  // A pattern that matches nothing counts as a failure here: one line in E, and e goes from 0 to
  // 1.
  run(setup::DeleteFiles, "cd\"*.none\"");
  EXPECT_EQ(E(), "Could not remove all files from " + P() + "/*.none\n");
  EXPECT_EQ(installer.variables.number('e'), 1);
}

TEST_F(SetupRemoval, TreesGoDepthFirstAndFoldersOnlyWhenEmpty) {
  // RemoveDir refuses a folder with content and records it. That line is still the only one in E
  // at the end, which shows both tree deletions added none.
  run(setup::RemoveDir, "cuP+\"\\sub\"");
  EXPECT_EQ(E(), "Could not remove directory " + P() + "/sub\n");
  run(setup::DeleteTree, "ctP+\"\\sub\"");
  EXPECT_FALSE(fs::exists(P() + "/sub"));
  // The link in P is removed as an entry; the folder it leads to keeps its file.
  run(setup::DeleteTree, "ctP");
  EXPECT_FALSE(fs::exists(P()));
  EXPECT_EQ(readFile(dir.file("outside/keep.txt")), "keep");
  EXPECT_EQ(E(), "Could not remove directory " + P() + "/sub\n");
}

// Makes a file undeletable for the test's lifetime: an immutable file as root, else a read-only folder.
class Undeletable {
 public:
  explicit Undeletable(const std::string& file) : file_(file) {
    // Root ignores permission bits, so it needs the immutable attribute, which not every file
    // system supports. For other users, deleting a file takes write permission on its folder,
    // hence mode 0555 on the parent.
    if (::geteuid() == 0)
      made_ = std::system(("chattr +i '" + file_ + "' 2>/dev/null").c_str()) == 0;
    else
      made_ = ::chmod(fs::path(file_).parent_path().c_str(), 0555) == 0;
  }
  // Undoes the block by the same user check. The object is local to the test, so this runs before
  // the fixture's temporary folder is cleaned up.
  ~Undeletable() {
    if (::geteuid() == 0)
      std::system(("chattr -i '" + file_ + "' 2>/dev/null").c_str());
    else
      ::chmod(fs::path(file_).parent_path().c_str(), 0755);
  }
  bool made() const { return made_; }

 private:
  std::string file_;
  // Stays false when the block could not be set; the test then skips instead of failing.
  bool made_ = false;
};

TEST_F(SetupRemoval, AFileThatStaysKeepsItsFoldersWithOneLine) {
  const Undeletable stays(P() + "/sub/deep/c.dat");
  if (!stays.made()) GTEST_SKIP() << "no way to make a file undeletable here";
  // The deletion goes on past the stuck file: d.dat is gone. The folders sub and deep stay because
  // of c.dat, yet E gets a single line for the whole tree, not one per folder.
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
  // Pairs a command with the value P has while it runs, so both a path leading out of P and a P
  // that is itself no install folder are covered.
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
      // The link's name in other letters: the folder is looked up in the listing that is then used.
      {"cdP+\"\\LINK\\*.*\"", P()},
      {"ctP+\"\\Link\"", P()},
      {"cuP+\"\\LINK\"", P()},
  };
  for (const Case& c : cases) {
    // P and E are set afresh for each case; otherwise a message from an earlier case would satisfy
    // the check that this one reported something.
    installer.variables.text('P') = c.where;
    installer.variables.text('E').clear();
    // The second letter of the command picks the function: t for trees, u for a single folder,
    // otherwise files.
    run(c.command[1] == 't'   ? setup::DeleteTree
        : c.command[1] == 'u' ? setup::RemoveDir
                              : setup::DeleteFiles,
        c.command);
    EXPECT_NE(E(), "") << c.command << " in " << c.where;
    EXPECT_EQ(readFile(dir.file("outside/keep.txt")), "keep") << c.command;
    // Spelled out instead of using P(), since the case may have pointed P elsewhere.
    EXPECT_TRUE(fs::exists(dir.file("user/programs/Quelm/quelm"))) << c.command;
  }
}

// Uninstalling: the removal takes what the install placed (its manifest) and the folders that left empty,
// nothing else: not the player's files, not the game's saved games and settings in P, not a folder an edited
// record names, not what a link in place of P leads to.
class SetupUninstall : public SetupRemoval {
 protected:
  SetupUninstall() {
    // None of these names is in the manifest below. "sub/user.txt" shares a folder with installed
    // files, so sub must stay while sub/deep may go.
    for (const char* f : {"my-notes.txt", "Quelm/save1.sav", "sub/user.txt"}) dir.write(rel(f), "mine");
    installer.variables.number('u') = 1;
    installer.manifest =
        setup::InstallManifest{setup::NormalFolder(P()), {"quelm", "a.txt", "b.txt", "sub/deep/c.dat", "sub/d.dat"}};
    // Has the same name as a manifest entry: if P were pointed at Documents, matching by name
    // alone would delete it.
    dir.write("home/Documents/quelm", "a document named like a game file");
    dir.write("home/Documents/letter.txt", "dear");
  }
  // Lists folders as well as files. The iterator doesn't follow directory links by default, so
  // "link" shows up without its content; sorting is needed because directory order is unspecified.
  std::vector<std::string> filesBelow(const std::string& folder) const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      out.push_back(e.path().lexically_relative(folder).string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string documents() const { return dir.file("home/Documents"); }
};

TEST_F(SetupUninstall, OnlyTheInstalledFilesAndTheFoldersTheyLeftEmptyGo) {
  run(setup::DeleteTree, "ctP");
  EXPECT_EQ(filesBelow(P()),
            (std::vector<std::string>{"Quelm", "Quelm/save1.sav", "link", "my-notes.txt", "sub", "sub/user.txt"}));
  EXPECT_EQ(readFile(P() + "/my-notes.txt"), "mine");
  EXPECT_EQ(E(), "") << "the player's files staying is no failure";
  EXPECT_EQ(readFile(dir.file("outside/keep.txt")), "keep");

  // Without anything of the player's, P goes whole.
  for (const char* f : {"my-notes.txt", "Quelm", "sub", "link"}) fs::remove_all(P() + "/" + f);
  // Puts one manifest file back, so there is something to remove. The other manifest names are
  // already gone, and missing ones add no line to E.
  dir.write(rel("quelm"), "x");
  run(setup::DeleteTree, "ctP");
  EXPECT_FALSE(fs::exists(P()));
  EXPECT_EQ(E(), "");
}

TEST_F(SetupUninstall, FilePatternsTakeOnlyManifestEntries) {
  // my-notes.txt matches the pattern but not the manifest. It stays, and sparing it isn't reported
  // as a failure.
  run(setup::DeleteFiles, "cdP+\"\\*.txt\"");
  EXPECT_FALSE(fs::exists(P() + "/a.txt"));
  EXPECT_EQ(readFile(P() + "/my-notes.txt"), "mine");
  run(setup::DeleteFiles, "cd\"sub\\*.*\"");
  EXPECT_FALSE(fs::exists(P() + "/sub/d.dat"));
  EXPECT_EQ(readFile(P() + "/sub/user.txt"), "mine");
  EXPECT_EQ(E(), "");
}

TEST_F(SetupUninstall, AFolderWithoutAMatchingManifestLosesNothing) {
  const std::string installed = P();
  const auto manifest = installer.manifest;
  // The order matters: the link case renames the real install folder and nothing puts it back, so
  // it has to come last. The loop restores only the variable P and the manifest.
  struct Case {
    const char* what;
    std::function<void()> prepare;
  } const cases[] = {
      // The record edited to name another folder: the manifest is of P.
      {"record names Documents", [&] { installer.variables.text('P') = documents(); }},
      {"no manifest at all",
       [&] {
         installer.manifest.reset();
         installer.variables.text('P') = documents();
       }},
      // P replaced by a link to Documents after the install: refused for being a link.
      {"P is a link",
       [&] {
         const std::string p = P();
         fs::rename(p, p + ".moved");
         fs::create_directory_symlink(documents(), p);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    installer.variables.text('P') = installed;
    installer.manifest = manifest;
    c.prepare();
    // Covers the tree, a pattern, a plain name and the bare folder. "quelm" is the sharpest: it is
    // in the manifest and also exists in Documents.
    for (const char* command : {"ctP", "cdP+\"\\*.*\"", "cd\"quelm\"", "cuP"}) {
      installer.variables.text('E').clear();
      run(command[1] == 't' ? setup::DeleteTree : command[1] == 'u' ? setup::RemoveDir : setup::DeleteFiles, command);
      EXPECT_NE(E(), "") << command << ": said so";
    }
    EXPECT_EQ(filesBelow(documents()), (std::vector<std::string>{"letter.txt", "quelm"}));
  }
}

TEST_F(SetupUninstall, TheCopyRecordsWhatItPlacedForTheUninstall) {
  // Steps the copy job until it reports no more work, so the files are really copied without a
  // window.
  struct CopyingUi : setup::HeadlessWizardUi {
    bool runCopy(setup::CopyJob& job) override {
      while (job.step()) {
      }
      return true;
    }
  } copying;
  installer.ui = &copying;
  // The fixture sets up an uninstall; this test needs an installing run.
  installer.variables.number('u') = 0;
  installer.baseFolder = dir.file("medium");
  // Each file holds its own name, which gives the sizes listed below: 5 bytes for "quelm" and
  // "setup", 12 for "bit/demo.bit".
  for (const char* f : {"quelm", "setup", "bit/demo.bit"}) dir.write("medium/" + std::string(f), f);
  const std::string manifest = setup::ManifestPath(installer.script.strings, false);
  // A leftover manifest for a different folder. Its name "old" must not turn up in the new one.
  setup::WriteManifest(manifest, {"/elsewhere", {"old"}});
  installer.lists.list(1).entries = {{"quelm", 5}, {"setup", 5}, {"bit/demo.bit", 12}};
  installer.lists.list(1).destination = P();
  installer.lists.list(2).entries = {{"quelm", 5}};
  installer.lists.list(2).destination = dir.file("outside");  // outside P: not the uninstall's to remove
  EXPECT_EQ(setup::CopyFileLists(installer, codeLine("lr")).kind, setup::CommandOutcome::Kind::next);
  auto read = setup::ReadManifest(manifest);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->folder, setup::NormalFolder(P()));
  EXPECT_EQ(read->names, (std::set<std::string>{"bit/demo.bit", "quelm", "setup"}))
      << "a manifest of another folder is replaced";

  // A second copy into the same folder adds to it.
  installer.lists.list(1).entries = {{"setup", 5}};
  installer.lists.list(2).entries.clear();
  // Names are recorded relative to P, not to the list's destination, so this copy of setup is
  // added as "extra/setup" beside the earlier "setup".
  installer.lists.list(1).destination = P() + "/extra";
  setup::CopyFileLists(installer, codeLine("lr"));
  read = setup::ReadManifest(manifest);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->names, (std::set<std::string>{"bit/demo.bit", "extra/setup", "quelm", "setup"}));
}

// The expected layout is a header line, an absolute folder, then one name per line. A wrong header
// or a relative folder voids the whole manifest, while a bad name is dropped alone: absolute
// paths, paths with ".." that climb out and empty lines go, and "ok" remains.
TEST(SetupManifest, DamagedOrHostileManifestsAreReadSafely) {
  const testsupport::TempDir dir;
  struct Case {
    std::string bytes;
    std::optional<std::set<std::string>> names;
  } const cases[] = {
      {"quelm setup manifest 1\n/games/Quelm\nquelm\nbit/a.bit\n", std::set<std::string>{"bit/a.bit", "quelm"}},
      {"quelm setup manifest 1\n/games/Quelm\n/etc/passwd\n../x\nbit/../../y\n\nok\n", std::set<std::string>{"ok"}},
      {"quelm setup manifest 1\nrelative\nquelm\n", std::nullopt},
      {"something else\n/games/Quelm\nquelm\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    dir.write("m", c.bytes);
    const auto read = setup::ReadManifest(dir.file("m"));
    // Both sides must agree before the names are compared, so a manifest that was read always has
    // an expected set to dereference.
    ASSERT_EQ(read.has_value(), c.names.has_value()) << c.bytes;
    if (read) {
      EXPECT_EQ(read->names, *c.names) << c.bytes;
    }
  }
  EXPECT_FALSE(setup::ReadManifest(dir.file("none")));
}

TEST_F(SetupRemoval, SelfDeleteRemovesTheProgramAndItsEmptyFolder) {
  // Clears the tree so that the program is the only file and its folder is empty once it is
  // deleted.
  fs::remove_all(P());
  dir.write(rel("setup"), "program");
  EXPECT_EQ(setup::SelfDelete(installer).value, 0);
  EXPECT_FALSE(fs::exists(P()));
  // With the program already gone, the second call reports the end outcome instead of a value to
  // go on with.
  EXPECT_EQ(setup::SelfDelete(installer).kind, setup::CommandOutcome::Kind::end);
}

}  // namespace
