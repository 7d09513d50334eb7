// Installer file lists: wildcards, destinations, the disk-space report and the stepped copy, on a generated
// source tree and fake mounts.
#include "setup/lib/setup_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/disks.h"
#include "setup_fixture.h"
#include "support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using setup::CopyJob;
using setup::FileLists;
using setuptest::codeLine;
using setuptest::fatalOf;
using testsupport::readFile;

// Takes file lists from wildcards to copied files, on real temporary files but with invented
// mounts. A test adds files to a list, sets the list's destination, and then asks for the space
// report or builds a CopyJob and steps it. The fixture swaps the disks backend for a table, so
// free space is whatever the test states. The temporary folder is declared first in the fixture
// because the source path and the mount table are built from it. This size makes a file of several
// chunks with a short last one.
constexpr size_t k200KiB = 200 * 1024;

// The letters repeat after 26 bytes, since 7 and 26 share no factor: a, h, o, v, c and so on. 64
// KiB is not a multiple of 26 (65536 leaves 16), so a copy with chunks swapped or repeated would
// differ from the source.
std::string pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char('a' + i * 7 % 26);
  return bytes;
}

// A source folder with an empty file, a one-byte file, a 200 KiB file, an executable without a dot and a
// subfolder; destinations below "disk", a fake mount of 100 MB free.
class SetupFiles : public ::testing::Test {
 protected:
  SetupFiles()
      : disks({{{dir.file("disk"), "/dev/sda1", "ext4", platform::MountKind::fixed}, 100 * 1024},
               {{dir.file("small"), "/dev/sdb1", "ext4", platform::MountKind::fixed}, 0}}),
        scopedDisks(platform::disksSeam(), disks) {
    dir.write("src/empty.dat", "");
    dir.write("src/one.txt", "1");
    dir.write("src/big.bin", pattern(k200KiB));
    dir.write("src/game", "#!/bin/sh\nexit 0\n");
    ::chmod(dir.file("src/game").c_str(), 0755);
    dir.write("src/data/level.bit", "LEVEL");
    fs::create_directories(dir.file("disk"));
    fs::create_directories(dir.file("small"));
    // disk/Quelm itself is not created here. The space check must therefore find the mount of a
    // path that does not exist yet, and the copy has to make the folder.
    variables.text('P') = dir.file("disk/Quelm");
  }
  setup::ExpressionScope scope() const { return {variables, source}; }
  // The text goes through the real parser first, so a fatal error seen by a caller may come from
  // parsing as well as from filling the list.
  void add(const std::string& text) { setup::AddFilesToList(lists, codeLine(text), scope()); }
  void destination(const std::string& text) { setup::SetListDestination(lists, codeLine(text), scope()); }
  std::vector<std::string> names(int n) const {
    std::vector<std::string> out;
    for (const auto& e : lists.list(n).entries) out.push_back(e.name);
    return out;
  }
  // Steps the job to its end; the number of steps.
  static int runToEnd(CopyJob& job) {
    // Counts the calls that did something; the closing call that returns false is not included.
    int steps = 0;
    while (job.step()) ++steps;
    return steps;
  }

  testsupport::TempDir dir;
  std::string source = dir.file("src");
  platform::TableDisks disks;
  platform::ScopedBackend<platform::Disks> scopedDisks;
  setup::SetupVariables variables;
  FileLists lists;
  setup::StringTable strings;
};

TEST_F(SetupFiles, WildcardsFillListsOnceEach) {
  add("l1\"*.*\"");
  // "*.*" also takes "game", which has no dot, but not the subfolder "data". The names come in
  // alphabetical order, which the step counts of the copy tests build on.
  EXPECT_EQ(names(1), (std::vector<std::string>{"big.bin", "empty.dat", "game", "one.txt"}));
  add("l1\"*.*\"");
  // The name is matched in any case and found to be in the list already, so four entries remain.
  add("l1\"ONE.TXT\"");
  EXPECT_EQ(names(1).size(), 4u);
  add("l2\"data\\*.bit\"");
  // The wildcard is written with a backslash, but the stored name uses a slash and keeps its
  // subfolder, which the copy recreates below the destination.
  EXPECT_EQ(names(2), (std::vector<std::string>{"data/level.bit"}));
  EXPECT_EQ(lists.list(1).entries[0].size, k200KiB);
  // Digits in the argument name the lists to clear and the "x" does no harm. An empty argument, as
  // used below, clears them all.
  setup::ClearFileLists(lists, "1x");
  EXPECT_TRUE(lists.list(1).entries.empty());
  EXPECT_FALSE(lists.list(2).entries.empty());
  setup::ClearFileLists(lists, "");
  EXPECT_TRUE(lists.list(2).entries.empty());
}

TEST_F(SetupFiles, BadWildcardsAndListDigitsAreFatal) {
  // The refused forms leave the source folder by "..", also after first going down into data,
  // start at the root, give a number variable for the wildcard, or name list 0.
  for (const char* text : {"l1\"../x/*.*\"", "l1\"data\\..\\..\\*\"", "l1\"/etc/*\"", "l1a", "l0\"*.*\""})
    EXPECT_EQ(fatalOf([&] { add(text); }), std::string("SETUP.INF invalid: c") + text);
  // A destination needs a list digit and a text: ldP has no digit, and ld1a gives a number.
  for (const char* text : {"ldP", "ld1a"})
    EXPECT_EQ(fatalOf([&] { destination(text); }), std::string("SETUP.INF invalid: c") + text);
  // The wildcard itself is valid here; matching no file is fatal on its own.
  EXPECT_EQ(fatalOf([&] { add("l1\"*.none\""); }), "AddFilesToList: File '" + source + "/*.none' not found");
}

TEST_F(SetupFiles, DiskSpaceLinesByFileSystem) {
  add("l1\"*.*\"");
  add("l2\"data\\*.*\"");
  destination("ld1P");
  destination("ld2P+\"\\data\"");
  std::string line;
  // Both lists lie on the mount of "disk": list 1 reports both, list 2 nothing.
  EXPECT_TRUE(setup::CheckDiskSpace(lists, 1, strings, line));
  // The need is added up file by file: 0, 1 and 200 KiB, the 17-byte script "game" and the 5 bytes
  // of data/level.bit. The report then rounds the total up to whole megabytes, hence the 1023.
  const uint64_t needed =
      setup::NeededKb(0) + setup::NeededKb(1) + setup::NeededKb(k200KiB) + setup::NeededKb(17) + setup::NeededKb(5);
  EXPECT_EQ(line, "\t" + dir.file("disk") + ": 5 files\n\t   " + std::to_string((needed + 1023) / 1024) +
                      "M needed (100M available)\n");
  EXPECT_TRUE(setup::CheckDiskSpace(lists, 2, strings, line));
  EXPECT_EQ(line, "");
  // List 3 has neither files nor a destination, which is fine and adds no line.
  EXPECT_TRUE(setup::CheckDiskSpace(lists, 3, strings, line));
  EXPECT_EQ(line, "");
}

TEST_F(SetupFiles, DiskSpaceAtTheLimits) {
  add("l1\"big.bin\"");
  const uint64_t needed = setup::NeededKb(k200KiB);
  EXPECT_EQ(needed, 208u);
  // The wording and the return value change at different points. With 208 KB needed, 10208 free is
  // plain and 10207 draws the mild warning, though the check still succeeds. At exactly 208 the
  // wording is the same but the check fails, and 207 brings the strong wording.
  struct Case {
    uint64_t freeKb;
    int slot;
    bool fine;
  } const cases[] = {
      {needed + 10000, 41, true}, {needed + 9999, 42, true}, {needed, 42, false}, {needed - 1, 43, false}};
  for (const Case& c : cases) {
    platform::TableDisks table({{{dir.file("disk"), "/dev/sda1", "ext4", platform::MountKind::fixed}, c.freeKb}});
    // Takes the place of the fixture's table for this pass, so that the same path lies on a mount
    // with the free space of the case.
    const platform::ScopedBackend<platform::Disks> scoped(platform::disksSeam(), table);
    destination("ld1P");
    std::string line;
    EXPECT_EQ(setup::CheckDiskSpace(lists, 1, strings, line), c.fine) << c.freeKb;
    EXPECT_NE(line.find(c.slot == 41   ? "available)\n"
                        : c.slot == 42 ? "might not"
                                       : "definitely"),
              std::string::npos)
        << line;
  }
}

TEST_F(SetupFiles, AListWithoutFilesReportsItsFileSystem) {
  // Nothing needed and nothing free is the same edge as free space equal to the need: the mild
  // warning together with a failed check.
  destination("ld1\"" + dir.file("small/x") + "\"");
  std::string line;
  EXPECT_FALSE(setup::CheckDiskSpace(lists, 1, strings, line));
  EXPECT_EQ(line, "\t" + dir.file("small") + ": 0 files\n\t   0M needed (0M available)\n\t\t- might not be enough!\n");
}

TEST_F(SetupFiles, CopyStepsThroughEveryFileKeepingModes) {
  add("l1\"*.*\"");
  add("l2\"data\\*.*\"");
  destination("ld1P");
  destination("ld2P");
  // The digits give the order as well as the choice: list 2 is copied before list 1, which is why
  // one.txt is the last path shown. An empty string, used in later tests, takes the lists without
  // naming them.
  CopyJob job(lists, "21", source, strings);
  EXPECT_EQ(job.totalFiles, 5u);
  EXPECT_EQ(job.totalBytes, k200KiB + 1 + 17 + 5);
  // data/level.bit: open + 1 chunk; big.bin: open + 4 chunks; empty.dat, game, one.txt: open (+1 chunk each
  // but the empty one); the last step finds no file.
  EXPECT_EQ(runToEnd(job), 2 + 5 + 1 + 2 + 2);
  EXPECT_EQ(job.filesDone, 5u);
  const fs::path target = dir.file("disk/Quelm");
  EXPECT_EQ(readFile(target / "big.bin"), pattern(k200KiB));
  EXPECT_EQ(readFile(target / "data/level.bit"), "LEVEL");
  EXPECT_TRUE(fs::exists(target / "empty.dat"));
  EXPECT_EQ(fs::status(target / "game").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  EXPECT_EQ(job.page().find(1022)->text, "100% percent (5 of 5 files)");
  EXPECT_EQ(job.page().find(1026)->text, (target / "one.txt").string());
}

TEST_F(SetupFiles, SetIdAndStickyBitsAreNotInstalled) {
  ASSERT_EQ(::chmod(dir.file("src/game").c_str(), 07755), 0);
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("src/game").c_str(), &st), 0);
  // Some file systems drop these bits on chmod. The copy would then have nothing to strip and the
  // test would prove nothing.
  if ((st.st_mode & 07000) == 0) GTEST_SKIP() << "the file system keeps no set-id bits";
  add("l1\"game\"");
  destination("ld1P");
  CopyJob job(lists, "", source, strings);
  runToEnd(job);
  ASSERT_EQ(::stat(dir.file("disk/Quelm/game").c_str(), &st), 0);
  // The mask covers the three special bits too; with 0777 a bit carried over would go unseen.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST_F(SetupFiles, APlantedTemporaryLinkIsNotWrittenThrough) {
  dir.write("victim", "precious");
  fs::create_directories(dir.file("disk/Quelm"));
  // The link sits at the temporary name the copy uses beside its target. Opening that name for
  // writing without removing the link first would overwrite the file it points to.
  fs::create_symlink(dir.file("victim"), dir.file("disk/Quelm/one.txt.setup-part"));
  add("l1\"one.txt\"");
  destination("ld1P");
  CopyJob job(lists, "", source, strings);
  runToEnd(job);
  EXPECT_EQ(readFile(dir.file("victim")), "precious");
  EXPECT_EQ(readFile(dir.file("disk/Quelm/one.txt")), "1");
  // symlink_status looks at the link itself; a plain exists() would follow it and report a
  // dangling link as absent.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("disk/Quelm/one.txt.setup-part"))));
  EXPECT_EQ(job.placed(), std::vector<std::string>{dir.file("disk/Quelm/one.txt")});
}

TEST_F(SetupFiles, ProgressOfABigFileOverFourChunks) {
  add("l1\"big.bin\"");
  destination("ld1P");
  CopyJob job(lists, "", source, strings);
  EXPECT_EQ(job.page().find(1021)->range, 3u);
  ASSERT_TRUE(job.step());  // opens
  std::vector<std::string> progress;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(job.step());
    progress.push_back(job.page().find(1022)->text);
  }
  // A chunk is 64 KiB, 32 percent of 200 KiB. Three chunks make 96, and the remaining 8 KiB bring
  // the last 4.
  EXPECT_EQ(progress, (std::vector<std::string>{"32% percent (1 of 1 files)", "64% percent (1 of 1 files)",
                                                "96% percent (1 of 1 files)", "100% percent (1 of 1 files)"}));
  EXPECT_FALSE(job.step());
}

TEST_F(SetupFiles, ASmallTotalShowsBytesAsPercent) {
  add("l1\"game\"");
  destination("ld1P");
  CopyJob job(lists, "", source, strings);
  job.step();
  job.step();
  // Opening and one chunk have copied all 17 bytes. With a total this small the figure is the byte
  // count and not a share.
  EXPECT_EQ(job.page().find(1022)->text, "17% percent (1 of 1 files)");
}

TEST_F(SetupFiles, CancelMidFileLeavesTheOldFileWhole) {
  add("l1\"big.bin\"");
  destination("ld1P");
  dir.write("disk/Quelm/big.bin", "old contents");
  CopyJob job(lists, "", source, strings);
  bool asked = false;
  job.confirmCancel = [&] {
    asked = true;
    return true;
  };
  // One step opens the file and two copy chunks, so 128 of 200 KiB are written when the cancel
  // comes.
  job.step();
  job.step();
  job.step();
  EXPECT_TRUE(job.requestCancel());
  EXPECT_TRUE(asked);
  EXPECT_FALSE(job.step());
  // The new data was going to a temporary name, so the old file has not been touched.
  EXPECT_EQ(readFile(dir.file("disk/Quelm/big.bin")), "old contents");
  // One entry is the old file alone: the half-written temporary file has been removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("disk/Quelm")), fs::directory_iterator()), 1);
}

TEST_F(SetupFiles, CancelRefusedGoesOn) {
  add("l1\"one.txt\"");
  destination("ld1P");
  CopyJob job(lists, "", source, strings);
  job.confirmCancel = [] { return false; };
  job.step();
  EXPECT_FALSE(job.requestCancel());
  // The file was already open, so a single chunk is left. A refused cancel must leave the position
  // of the job as it was.
  EXPECT_EQ(runToEnd(job), 1);
  EXPECT_EQ(readFile(dir.file("disk/Quelm/one.txt")), "1");
}

TEST_F(SetupFiles, InstallingIntoTheSourceFolderLeavesItIntact) {
  add("l1\"*.*\"");
  // Source and target are the same files here. Truncating a target before reading its source would
  // empty them, so the contents are compared afterwards, and the files still count as done.
  destination("ld1\"" + source + "\"");
  CopyJob job(lists, "", source, strings);
  runToEnd(job);
  EXPECT_EQ(job.filesDone, 4u);
  EXPECT_EQ(readFile(dir.file("src/big.bin")), pattern(k200KiB));
  EXPECT_EQ(readFile(dir.file("src/one.txt")), "1");
}

TEST_F(SetupFiles, MissingSourceAndUnwritableDestinationAreFatal) {
  add("l1\"one.txt\"");
  destination("ld1P");
  // Removed after it was listed, since adding a missing file would already be fatal; this way the
  // error comes from opening it during the copy.
  fs::remove(dir.file("src/one.txt"));
  {
    CopyJob job(lists, "", source, strings);
    EXPECT_EQ(fatalOf([&] { job.step(); }), "CopyTimerStep: Can't open '" + source + "/one.txt'");
  }
  dir.write("src/one.txt", "1");
  dir.write("disk/file", "");
  // The destination is a regular file, so no folder can be made there. It is set directly in the
  // list, past the script line.
  lists.list(1).destination = dir.file("disk/file");
  CopyJob job(lists, "", source, strings);
  EXPECT_EQ(fatalOf([&] { job.step(); }), "CopyTimerStep: Can't create '" + dir.file("disk/file/one.txt") + "'");
}

TEST_F(SetupFiles, CopyListsNeedDestinationsAndDigits) {
  add("l1\"one.txt\"");
  // Without digits the check covers the filled list 1, which has no destination yet. In lr20 it is
  // the 0 that is refused, because lr2 passes: list 2 is empty and needs no destination, and list
  // 1 is not asked for.
  EXPECT_EQ(fatalOf([&] { setup::CheckCopyLists(lists, codeLine("lr")); }), "SETUP.INF invalid: clr");
  EXPECT_EQ(fatalOf([&] { setup::CheckCopyLists(lists, codeLine("lr1")); }), "SETUP.INF invalid: clr1");
  EXPECT_EQ(fatalOf([&] { setup::CheckCopyLists(lists, codeLine("lr20")); }), "SETUP.INF invalid: clr20");
  EXPECT_EQ(fatalOf([&] { setup::CheckCopyLists(lists, codeLine("lr2")); }), "(no fatal error)");
}

}  // namespace
