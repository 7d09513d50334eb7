// Installer wizard pages and folder browser, played from answers files and checked by their transcripts, in
// a temporary folder holding the install roots, fake mounts and a fake library loader.
#include "setup/lib/setup_pages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/disks.h"
#include "platform/dynlib.h"
#include "platform/install_roots.h"
#include "setup/lib/setup_answers.h"
#include "setup/lib/setup_author.h"
#include "setup/lib/setup_browse.h"
#include "setup_fixture.h"
#include "support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using platform::MountKind;
using setuptest::fatalOf;

// These strings go in front of the script of each run. Strings 2 and 7 feed the default paths, so
// P starts as user/programs/Quelm under the test folder; 60 to 63 are texts that the pages refer
// to by number.
constexpr const char* kStrings =
    "s2:en=\"Quelm\"\r\ns7:en=\"Ormadyne\"\r\ns60:en=\"Welcome\"\r\ns61:en=\"Really?\"\r\ns62:en=\"Title\"\r\n"
    "s63:en=\"Play now\"\r\n";

// Plays one script per run() call: the test then reads the transcript through shows(), the script
// variables through P() and var(), and the results on disk. A run starts with a new Installer, but
// the test folder and the library table carry over from one run to the next within a test.
class SetupPages : public ::testing::Test {
 protected:
  // Free space is in kilobytes: 50 * 1024 is listed as 50M. The order of the mounts matters
  // because the browser tests choose drives by index: 0 is the root, 1 user, 2 the floppy without
  // space, 3 the network mount.
  SetupPages()
      : roots(dir.path().string()),
        disks({{{"/", "/dev/sda1", "ext4", MountKind::fixed}, 50 * 1024},
               {{dir.file("user"), "/dev/sdb1", "ext4", MountKind::fixed}, 900 * 1024},
               {{dir.file("floppy"), "/dev/fd0", "vfat", MountKind::removable}, 0},
               {{dir.file("net"), "server:/export/games", "nfs4", MountKind::network}, 70 * 1024}}) {
    // user/programs exists but no Quelm folder in it, so the default install folder starts out
    // missing. The menu and browser tests expect just these folders in their lists, so a new one
    // here can change the expected rows and indexes.
    for (const char* f : {"user/programs", "user/menu/Ormadyne", "user/menu/Games", "floppy", "net/Spiele", "cd/data"})
      fs::create_directories(dir.file(f));
    dir.write("cd/game", "game");
    // These are the two libraries that string 34 names in run(), so the probe finds nothing
    // missing by default. Tests that need the choice on the library page remove one first.
    for (const char* lib : {"liba.so.1", "libb.so.2"}) libraries.add(lib, {});
  }

  // Runs a script (the strings above first) against answers; the exit code, with the transcript kept.
  int run(const std::string& code, const std::string& answers,
          const setup::HandlerTable& handlers = setup::DefaultHandlers()) {
    // Variables of an earlier run must not leak in: tests compare values such as 'a' being 0 after
    // a second run.
    installer = setup::Installer();
    installer.script = setuptest::parse(std::string(kStrings) + "s34:en=\"liba.so.1 libb.so.2\"\r\n" + code);
    installer.baseFolder = dir.file("cd");
    // The default paths are built from the parsed strings, so this has to follow the parse and
    // come before the script runs.
    setup::InitDefaultPaths(installer.script.strings, installer.baseFolder, false, installer.variables);
    installer.variables.number('u') = uninstalling;
    std::FILE* file = std::tmpfile();
    const auto keepTranscript = [&] {
      // After the flush the write position is the end of the file, so ftell gives the transcript's
      // length. The rewind is also what allows reading after writing on the same stream. Closing a
      // tmpfile deletes it.
      std::fflush(file);
      transcript.assign(size_t(std::ftell(file)), '\0');
      std::rewind(file);
      transcript.resize(std::fread(transcript.data(), 1, transcript.size(), file));
      std::fclose(file);
    };
    try {
      setup::ScriptedUi ui(setup::ParseAnswers(answers), file);
      const int exitCode = setup::RunScript(installer, ui, handlers);
      // Read while the ui still exists. It is true when the answers were used up; a run that
      // throws leaves the value of the run before.
      finished = ui.finished();
      keepTranscript();
      return exitCode;
    } catch (...) {
      // The transcript is kept on a fatal error too, so a test can check what was shown before the
      // throw.
      keepTranscript();
      throw;
    }
  }
  bool shows(const std::string& text) const { return transcript.find(text) != std::string::npos; }
  std::string P() const { return installer.variables.text('P'); }
  int32_t var(char c) const { return installer.variables.number(c); }

  // The folder comes first because the roots and the mount table are built from its path. Each
  // ScopedBackend follows the object it installs, so on destruction it goes before that object
  // does.
  testsupport::TempDir dir;
  platform::FolderInstallRoots roots;
  platform::ScopedBackend<platform::InstallRoots> scopedRoots{platform::installRootsSeam(), roots};
  platform::TableDisks disks;
  platform::ScopedBackend<platform::Disks> scopedDisks{platform::disksSeam(), disks};
  platform::InProcessLibraryLoader libraries;
  platform::ScopedBackend<platform::LibraryLoader> scopedLibraries{platform::libraryLoaderSeam(), libraries};
  setup::Installer installer;
  std::string transcript;
  bool finished = false;
  int uninstalling = 0;
};

// Tells how a page was left. A jump to 20 sets a to 20, then j0 takes its middle target, 9, where
// X ends the run. A page that ends the run itself leaves a at 0.
constexpr const char* kEnds = "c20:ea=20\r\ncj0:0,9,9\r\nc9:X\r\n";

TEST_F(SetupPages, WelcomePageTextsCaptionAndButtons) {
  // After the dialog number comes the table of texts, then the table of buttons with their target
  // lines. Entry 0 in the first table sets the caption, and the target -1 makes Cancel ask before
  // it ends the run.
  const std::string page = "c1:d100:101=60,0=1:5=20,2=-1\r\n";
  EXPECT_EQ(run(page + kEnds, "100 5\n"), 0);
  EXPECT_TRUE(
      shows("dialog 100 \"Setup\"\n  5 push \"Next >\"\n  2 push \"Cancel\"\n  100 picture\n"
            "  101 text \"Welcome\"\n"))
      << transcript;
  EXPECT_EQ(var('a'), 20);
  // Cancel asks; Continue keeps the page, Cancel then ends the run.
  EXPECT_EQ(run(page + kEnds, "100 2\n114 1\n100 2\n114 2\n"), 0);
  EXPECT_TRUE(finished);
  EXPECT_EQ(var('a'), 0);
  EXPECT_TRUE(shows("dialog 114 \"Setup\"\n  1 push \"Continue\"\n  2 push \"Cancel\"\n  1010 text \"Really?\"\n"))
      << transcript;
}

TEST_F(SetupPages, UninstallingLeavesWithoutAQuestion) {
  // run() copies this into the variable u, and with u at 1 the target -1 ends the run without
  // showing dialog 114.
  uninstalling = 1;
  EXPECT_EQ(run("c1:d190:190=60:2=-1\r\n" + std::string(kEnds), "190 2\n"), 0);
  EXPECT_FALSE(shows("dialog 114"));
  EXPECT_EQ(var('a'), 0);
}

TEST_F(SetupPages, HiddenControlsCaptionsVariablesAndPictures) {
  // The text table takes more than string numbers: T is replaced by the text variable of that
  // name, 0 hides control 191, and for the picture control 100 the 7 is the picture's number.
  run("ceT=\"from T\"\r\nc1:d191:0=62,190=T,191=0,100=7:5=20\r\n" + std::string(kEnds), "191 5\n");
  EXPECT_TRUE(shows("dialog 191 \"Title\"")) << transcript;
  EXPECT_TRUE(shows("  100 picture picture=7\n  190 text \"from T\"\n  191 check hidden\n")) << transcript;
}

TEST_F(SetupPages, CheckBoxesShowAndStoreTheirVariable) {
  for (const auto& [answer, stored] : {std::pair{"191 5", 1}, {"191 191=0 5", 0}}) {
    // a starts at 5, so a stored 1 shows that the check state was written and not the old value
    // kept. Any value but 0 shows the box checked, as the first answer leaves it alone.
    run("cea=5\r\nc1:d191:190=60,191=63:5=20,191=a\r\nc20:X\r\n", answer);
    EXPECT_EQ(shows("  191 check checked \"Play now\""), stored == 1) << transcript;  // as the user left it
    EXPECT_EQ(var('a'), stored) << answer;
  }
  // A check box never ends the page: pressing it waits for the next press.
  run("c1:d191:190=60,191=63:191=a,5=20\r\nc20:X\r\n", "191 191\n191 5\n");
  // Both answer lines were used, so pressing 191 did not jump, although the box stands in the
  // button table.
  EXPECT_TRUE(finished);
}

TEST_F(SetupPages, RadioGroupStoresItsCheckedIndex) {
  libraries.remove("liba.so.1");  // the library page shows its choice
  const std::string page = "c1:d130:130=63,132=8,133=9:130=r,5=20\r\nc20:X\r\n";
  // The entry 130=r binds the group to r through its first button. Checking 131 stores 1, its
  // offset from 130; the preset 7 makes the write visible.
  run("cer=7\r\n" + page, "130 131=1 5\n");
  EXPECT_EQ(var('r'), 1);
  run("cer=0\r\n" + page, "130 130=1 5\n");
  EXPECT_EQ(var('r'), 0);
  // None checked: the variable stays.
  run("cer=7\r\n" + page, "130 130=0 5\n");
  // Clearing 130 leaves the group without a checked button, so there is no index to store.
  EXPECT_EQ(var('r'), 7);
}

TEST_F(SetupPages, OnlyPushButtonsEndAPage) {
  libraries.remove("liba.so.1");  // the library page shows its choice
  // A radio button or group box in the button table never ends the page, and a group box stores nothing.
  run("ceg=4\r\nc1:d130:130=63,132=8,133=9:130=r,5=2\r\nc2:d120:120=60,1006=60:1006=g,5=21\r\nc20:J\r\n"
      "c21:X\r\n",
      "130 131=1 131\n130 5\n120 1006\n120 5\n");
  // All four answers were used: 131 and 1006 were pressed without leaving their pages, and each
  // following 5 moved on. r still took the radio choice, while g kept its preset 4.
  EXPECT_TRUE(finished);
  EXPECT_EQ(var('r'), 1);
  EXPECT_EQ(var('g'), 4);
}

TEST_F(SetupPages, RemovingTheStoreBelongsToUninstalling) {
  // u is 0 in this run, and the error carries the whole script line.
  EXPECT_EQ(fatalOf([&] { run("ccr\r\n", ""); }), "SETUP.INF invalid: ccr");
}

TEST_F(SetupPages, LibraryProbeAndVersionNumbers) {
  // The numbers for 132 and 133 are version parts and not strings: 8 and 9 appear as V8.9 in the
  // page's text.
  const std::string page = "c1:d130:132=8,133=9:5=20,4=1\r\nc20:X\r\n";
  run(page, "130 5\n");
  // x is 2 when both libraries load and 1 when one is missing. These match the radio buttons: 1 is
  // 130, 2 is 131.
  EXPECT_EQ(var('x'), 2);
  EXPECT_TRUE(shows("V8.9 but your system has V8.9 already installed")) << transcript;
  // Nothing missing: nothing to choose, the page goes on without installing.
  EXPECT_TRUE(shows("  130 radio hidden\n  131 radio hidden checked\n")) << transcript;
  // A hidden control can't be set from the answers, so a file written for a system with missing
  // libraries fails here instead of being ignored.
  EXPECT_EQ(fatalOf([&] { run(page, "130 131=1 5\n"); }), "answers: line 1: control 131 not available");
  libraries.remove("libb.so.2");
  // One missing library of the two is enough to offer the choice, with 130 checked in advance.
  run(page, "130 5\n");
  EXPECT_EQ(var('x'), 1);
  EXPECT_TRUE(shows("V8.9 but your system has no DirectX installed")) << transcript;
  EXPECT_TRUE(shows("  130 radio checked\n  131 radio\n")) << transcript;
}

TEST_F(SetupPages, LibraryPageKeepsChoicesAndPresets) {
  libraries.remove("liba.so.1");
  // Second visit: the user's choice stays and nothing is probed again.
  const std::string twice = "c1:d130:132=8,133=9:5=2,4=1\r\nc2:d130:132=8,133=9:5=20\r\nc20:X\r\n";
  // With liba.so.1 missing a fresh probe would give x = 1, so the 2 at the end can only be the
  // choice made on the first visit.
  run(twice, "130 131=1 5\n130 5\n");
  EXPECT_EQ(var('x'), 2);
  // A preset x is kept, and the text still tells what the probe found.
  run("cex=2\r\nc1:d130:132=8,133=9:5=20\r\nc20:X\r\n", "130 5\n");
  // The probe would give 1 here, so the script's own value wins over it.
  EXPECT_EQ(var('x'), 2);
  EXPECT_TRUE(shows("  131 radio checked")) << transcript;
  EXPECT_TRUE(shows("no DirectX installed")) << transcript;
}

// The shipped script's install to its end: the copy, the menu entries (the removal's under its English name),
// then the last page, whose start choice (checked at first) decides whether the game is run.
TEST_F(SetupPages, ShippedScriptEndsOnTheInstalledPageWithTheStartChoice) {
  std::FILE* source = std::fopen((std::string(QUELM_SOURCE_DIR) + "/content/setup/setup.inf.txt").c_str(), "rb");
  ASSERT_NE(source, nullptr);
  // Room for 65536 bytes; the string is then cut to what was read. The buffer has to grow with the
  // script, since a longer file would lose its end without an error.
  std::string utf8(1 << 16, '\0');
  utf8.resize(std::fread(utf8.data(), 1, utf8.size(), source));
  std::fclose(source);
  const setup::EncodedInf shipped = setup::EncodeSetupInf(utf8);
  ASSERT_EQ(shipped.error, "");
  // The copy reads its sources from the cd folder, so the files it expects must exist there before
  // the run.
  dir.write("cd/bit/demo.bit", "bit");
  dir.write("cd/music/track03.ogg", "ogg");
  std::vector<std::string> started;
  setup::HandlerTable handlers = setup::DefaultHandlers();
  // Replaces the handler for X, so the game is not started: the argument is recorded and the run
  // ends with 0.
  handlers[size_t(setup::Opcode::execute)] = [&](setup::Installer&, const setup::ScriptLine& line) {
    started.push_back(line.argument);
    return setup::CommandOutcome::End(0);
  };
  // One answer per page in the order the script shows them; 113 is the copy dialog. The last page
  // is left out because the two runs answer it differently.
  const std::string pages = "100 5\n110 6\n192 5\n120 5\n130 5\n140 5\n150 5\n190 5\n113 run\n";
  EXPECT_EQ(run(shipped.bytes, pages + "191 5\n", handlers), 0);
  EXPECT_TRUE(
      shows("dialog 191 \"\"\n  4 push hidden \"< Back\"\n  5 push \"Finish\"\n  2 push hidden \"Cancel\"\n"
            "  100 picture\n  190 text \"Quelm is installed."))
      << transcript;
  EXPECT_TRUE(shows("  191 check checked \"Start Quelm now\"\n")) << transcript;
  EXPECT_TRUE(fs::exists(dir.file("user/menu/Ormadyne/Quelm/Quelm.desktop")));
  EXPECT_TRUE(fs::exists(dir.file("user/menu/Ormadyne/Quelm/Uninstall-Quelm.desktop")));
  EXPECT_TRUE(fs::exists(fs::path(P()) / "music/track03.ogg"));
  // Installs again over the result of the first run, this time with the start box cleared.
  run(shipped.bytes, pages + "191 191=0 5\n", handlers);
  // The list gathers both runs. The checked box led to the X line with the program's path, the
  // cleared one to the bare X that only ends the run.
  EXPECT_EQ(started, (std::vector<std::string>{"XP+\"\\quelm\"", "X"}));
}

TEST_F(SetupPages, DiskSpacePage) {
  run("c1:d140::5=20\r\nc20:X\r\n", "140 5\n");
  EXPECT_TRUE(shows("  1019 rich \"Files to be copied:\\n\\n\"\n")) << transcript;
  EXPECT_TRUE(shows("  120 text \"Quelm will use the following disk space")) << transcript;
  // net/x does not exist, so the space is looked up on the mount above it: 70 * 1024 kilobytes
  // give 70M. The destination is listed even with no files to copy.
  run("cld1\"" + dir.file("net/x") + "\"\r\nc1:d140::5=20\r\nc20:X\r\n", "140 5\n");
  EXPECT_TRUE(shows("\\t" + dir.file("net") + ": 0 files\\n\\t   0M needed (70M available)\\n")) << transcript;
  // Too little space: Next is disabled.
  const std::string tight = "cl1\"game\"\r\ncld1\"" + dir.file("floppy") + "\"\r\nc1:d140::5=20,2=-1\r\nc20:X\r\n";
  EXPECT_EQ(fatalOf([&] { run(tight, "140 5\n"); }), "answers: line 1: control 5 not available on dialog 140");
  EXPECT_TRUE(shows("There is not enough space left to install Quelm:"));
  EXPECT_TRUE(shows("  5 push disabled")) << transcript;
}

TEST_F(SetupPages, MenuFolderPage) {
  const std::string page = "c1:d150:151=60:5=20\r\nc20:X\r\n";
  // Only Ormadyne exists in the menu folder, so the tree opens as far as that, while the edit
  // field still holds the full path.
  run("ceM=\"\\Ormadyne\\Quelm\\Deeper\"\r\n" + page, "150 5\n");
  EXPECT_TRUE(shows("  1014 list\n   *[Start menu]\n      [Ormadyne]\n")) << transcript;
  EXPECT_TRUE(shows("\"Ormadyne/Quelm/Deeper\"")) << "shown with the slashes of the system: " << transcript;
  EXPECT_EQ(installer.variables.text('M'), "\\Ormadyne\\Quelm\\Deeper");
  // What is typed is stored in the script's form: slashes become backslashes and a leading one is
  // added.
  run(page, "150 1007=\"My Games/Quelm\" 5\n");
  EXPECT_EQ(installer.variables.text('M'), "\\My Games\\Quelm");
  // The trailing backslash is dropped, so both ways of typing give the same M.
  run(page, "150 1007=\"\\My Games\\Quelm\\\" 5\n");
  EXPECT_EQ(installer.variables.text('M'), "\\My Games\\Quelm") << "backslashes typed are taken too";
  // Double click on "Games" (root, Ormadyne open, then Games and Ormadyne's siblings): M follows it.
  run("ceM=\"\\\"\r\n" + page, "150 pick=1 1007=\"\\Games\\Quelm\" 5\n");
  // The rows count from 0 with the start menu as the root, so pick=1 takes Games. Brackets mark
  // the open folders before and after the pick.
  EXPECT_TRUE(shows("   *[Start menu]\n      Games\n      Ormadyne\n")) << transcript;
  EXPECT_TRUE(shows("picked 1\n")) << transcript;
  EXPECT_TRUE(shows("    [Start menu]\n   *  [Games]\n")) << transcript;
  EXPECT_EQ(installer.variables.text('M'), "\\Games\\Quelm");
}

TEST_F(SetupPages, BadDialogLinesAreFatal) {
  // Builds 101 button entries, more than a dialog line accepts; the line is then refused as
  // invalid.
  std::string manyButtons = "cd190:190=60:";
  for (int i = 0; i < 101; ++i) manyButtons += "5=20,";
  struct Case {
    std::string line;
    std::string fatal;
  } const cases[] = {
      {"cd999:1=60:5=20", "RunScriptDialog: dialog 999 unknown"},
      {"cd113:1=60:5=20", "RunScriptDialog: dialog 113 unknown"},
      {"cd190:190=-3:5=20", "SETUP.INF invalid: cd190:190=-3:5=20"},
      {manyButtons, "SETUP.INF invalid: " + manyButtons},
      {"cd190:190=60:5=77", "line 77 unknown"},
      {"cd190:190=31:5=20", "(no fatal error)"},
      {"cd190:190=999:5=20", "getString: undefined string 999"},
  };
  // A line passes only if its dialog, strings and jump targets all exist. Dialog 113 is refused
  // here because d can't open it, though the copy command shows it. String 31 holds a format, yet
  // serves as a plain text without an error.
  for (const Case& c : cases) EXPECT_EQ(fatalOf([&] { run(c.line + "\r\nc20:X\r\n", "190 5\n"); }), c.fatal) << c.line;
}

TEST_F(SetupPages, FormatTextsOnlyTakeTheirValues) {
  libraries.remove("liba.so.1");
  // String 31 is filled with two numbers, so a %s in it is refused before any formatting takes
  // place.
  EXPECT_EQ(fatalOf([&] { run("s31:en=\"%s crash\"\r\nc1:d130:132=8:5=20\r\nc20:X\r\n", "130 5\n"); }),
            "getString: string 31: bad format");
  // Without an entry for 133 the second number is 0, which gives 8.0, and %% comes out as one
  // percent sign.
  EXPECT_EQ(run("s31:en=\"need %i.%i, 100%%\"\r\nc1:d130:132=8:5=20\r\nc20:X\r\n", "130 5\n"), 0);
  EXPECT_TRUE(shows("\"need 8.0, 100%\"")) << transcript;
}

TEST_F(SetupPages, AnswersMustFitThePages) {
  const std::string page = "c1:d190:190=60:5=20\r\nc20:X\r\n";
  EXPECT_EQ(fatalOf([&] { run(page, "100 5\n"); }), "answers: line 1: answers dialog 100 but dialog 190 is shown");
  EXPECT_EQ(fatalOf([&] { run(page, ""); }), "answers: no answer left for dialog 190");
  EXPECT_EQ(fatalOf([&] { run(page, "190 4=1 5\n"); }), "answers: line 1: control 4 takes no setting");
  EXPECT_EQ(run(page, "# comment\n\n* default\n"), 0);
  EXPECT_TRUE(shows("pressed 5"));
  // 5 is the default button but the page lists only 2. Since 5 leads nowhere, the wildcard answer
  // stops with an error instead of pressing it again and again.
  EXPECT_EQ(fatalOf([&] { run("c1:d190:190=60:2=20\r\nc20:X\r\n", "* default\n"); }),
            "answers: the default button does not end dialog 190");
}

// A "close" answer is the close request of the background window: the next command ends the run with 0,
// here inside a loop that would not end otherwise.
TEST_F(SetupPages, ACloseAnswerEndsTheRunAtTheNextCommand) {
  // The jump on the constant 1 goes to label 2 for every sign, so nothing in the script leaves the
  // loop.
  const std::string pageThenLoop = "c1:d190:190=60:5=2\r\nc2:ea=a+1\r\ncj1:2,2,2\r\n";
  EXPECT_EQ(run(pageThenLoop, "190 5\nclose\n"), 0);
  EXPECT_TRUE(finished);
  EXPECT_EQ(var('a'), 0) << "the loop ran after the close request";
  EXPECT_EQ(fatalOf([&] { run(pageThenLoop, "190 5\nclose now\n"); }), "answers: line 2: close takes nothing after it");
  EXPECT_EQ(run(pageThenLoop, "close\n190 5\n"), 0) << "a close first ends before the page";
  // The answer for dialog 190 is still waiting, which shows that the page never opened.
  EXPECT_FALSE(finished);
}

// The browser on its own: fake mounts around the test folder.
class SetupBrowser : public SetupPages {
 protected:
  setup::BrowseState browser(const std::string& path) { return setup::BrowseState(installer.script.strings, path); }
  // Flattens a list for comparison: one '>' per level of depth, the label, then the detail after a
  // space if there is one. The control must exist on the page, as the result of find is used
  // unchecked.
  std::vector<std::string> labels(setup::BrowseState& b, int control) {
    std::vector<std::string> out;
    for (const auto& item : b.page().find(control)->items)
      out.push_back(std::string(size_t(item.depth), '>') + item.label + (item.detail.empty() ? "" : " " + item.detail));
    return out;
  }
};

TEST_F(SetupBrowser, DrivesShowFreeSpaceOrTheirSource) {
  setup::BrowseState b = browser(dir.file("user/programs/Quelm"));
  // Fixed drives show their free space, the network mount its source, and the floppy nothing but
  // its path.
  EXPECT_EQ(labels(b, setup::kDriveList),
            (std::vector<std::string>{"/ 50M", dir.file("user") + " 900M", dir.file("floppy"),
                                      dir.file("net") + " server:/export/games"}));
  EXPECT_EQ(b.page().find(setup::kDriveList)->selection, 0);
}

TEST_F(SetupBrowser, FolderListsFollowThePath) {
  setup::BrowseState b = browser(dir.file("user/programs/Quelm/bin"));
  const std::vector<std::string> items = labels(b, setup::kFolderList);
  ASSERT_GE(items.size(), 3u);
  // Quelm and bin don't exist, so the list stops at programs, the deepest folder found. Each row
  // is one level below the one before, so the last has size - 1 marks.
  EXPECT_EQ(items.back(), std::string(items.size() - 1, '>') + "programs");
  EXPECT_EQ(b.path(), dir.file("user/programs/Quelm/bin"));
  b.pickFolder(int(items.size()) - 1);
  EXPECT_EQ(b.path(), dir.file("user/programs"));
  EXPECT_EQ(b.page().find(setup::kFolderList)->selection, int(items.size()) - 1);
  // An empty edit shows the working folder.
  const testsupport::ScopedWorkingDir cwd(dir.file("cd"));
  b.setPath("");
  b.fillFolderList(0);
  EXPECT_EQ(b.path(), dir.file("cd"));
  // data is the only folder inside cd and comes last, one level below it.
  EXPECT_EQ(labels(b, setup::kFolderList).back(), std::string(labels(b, setup::kFolderList).size() - 1, '>') + "data");
}

TEST_F(SetupBrowser, DrivesMoveThePathUnlessFullOrNotReady) {
  setup::BrowseState b = browser(dir.file("user/programs/Quelm"));
  b.selectDrive(3);
  // Only the last part of the path, Quelm, moves to the new drive; programs is left behind.
  EXPECT_EQ(b.path(), dir.file("net/Quelm"));
  EXPECT_EQ(b.page().find(setup::kDriveList)->selection, 3);
  b.selectDrive(2);  // the empty floppy: the path stays, the choice goes back
  EXPECT_EQ(b.path(), dir.file("net/Quelm"));
  EXPECT_EQ(b.page().find(setup::kDriveList)->selection, 3);
}

TEST_F(SetupBrowser, OkAcceptsTheInstallFolderFoldersOrAnAgreedNewOne) {
  // 1004 opens the browser, dialog 990, and 1 is its OK. After "no" the browser stays open and
  // needs its own Cancel; after "yes" it closes and P takes the new path.
  run("c1:d120:120=60:5=20\r\nc20:X\r\n",
      "120 1004\n990 1007=/nowhere/at/all 1\nask no\n990 2\n"
      "120 1004\n990 1007=/nowhere/at/all 1\nask yes\n"
      "120 5\n");
  EXPECT_EQ(P(), "/nowhere/at/all");
  EXPECT_TRUE(shows("ask \"Question\" \"Folder\\n\\n'/nowhere/at/all'\\n\\nnot found. Should it be created?\" -> no"));
  EXPECT_TRUE(shows("  1005 text \"/nowhere/at/all\"")) << transcript;
  // The install folder itself passes unchecked, though it does not exist.
  const std::string folder = P();
  // The new run has put P back to its default. No "ask" answer is given, so a question here would
  // stop the run with an error.
  run("c1:d120:120=60:5=20\r\nc20:X\r\n", "120 1004\n990 1\n120 5\n");
  EXPECT_FALSE(shows("ask "));
  EXPECT_EQ(P(), dir.file("user/programs/Quelm"));
  // An existing folder is taken without a question, even on a drive with no free space.
  run("c1:d120:120=60:5=20\r\nc20:X\r\n", "120 1004\n990 1007=" + dir.file("floppy") + " 1\n120 5\n");
  EXPECT_EQ(P(), dir.file("floppy"));
}

TEST_F(SetupPages, CopyDialogRunsAndCancels) {
  const std::string script = "cl1\"game\"\r\ncld1P\r\nc1:lr\r\nc20:X\r\n";
  EXPECT_EQ(run(script, "113 run\n"), 0);
  EXPECT_TRUE(fs::exists(P() + "/game"));
  EXPECT_TRUE(shows("copied 1 files in 2 steps"));
  // A new Installer does not clean the disk. Without these two calls the checks after the
  // cancelled run would find the files of the first one.
  fs::remove_all(P());
  fs::remove_all(dir.file("user/config"));
  // Cancels the copy at step 1, then confirms in dialog 114 that the run should end.
  EXPECT_EQ(run(script, "113 cancel 1\n114 2\n"), 0);
  EXPECT_FALSE(fs::exists(P() + "/game"));
  EXPECT_FALSE(fs::exists(dir.file("user/config/Ormadyne")));  // X never ran
}

}  // namespace
