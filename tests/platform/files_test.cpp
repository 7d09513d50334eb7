// File-name layer: wildcards, case-insensitive resolution and search.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

using testsupport::TempDir;

// The pattern has to cover the whole name, so *.enemy does not match x.enemy.bak. A star may stand
// for nothing, a question mark is exactly one character, and ! is an ordinary character.
TEST(Wildcards, MatchLikeWindowsWithoutCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } const cases[] = {
      {"*.bit", "episode1.BIT", true}, {"!*.bit", "!prio.bit", true}, {"!*.bit", "prio.bit", false},
      {"?.txt", "a.txt", true},        {"?.txt", "ab.txt", false},     {"*", "", true},
      {"a*b*c", "aXXbYYc", true},      {"a*b*c", "aXXbYY", false},     {"*.enemy", "x.enemy.bak", false},
      {"sound.txt", "SOUND.TXT", true},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FindFiles, SearchesFoldersWithoutCaseAndKeepsTheRealNamesInNameOrder) {
  TempDir dir;
  dir.write("Bit/Zeta.BIT", "z");
  dir.write("Bit/alpha.bit", "a");
  dir.write("Bit/notes.txt", "n");
  // This makes sub.bit a folder; its name fits the pattern, but only files may be listed.
  dir.write("Bit/sub.bit/inner", "folder, not a file");
  const auto found = platform::findFiles(dir.path().string() + "\\bit\\*.bit");
  ASSERT_EQ(found.size(), 2u);
  // The order ignores case: by byte value Z (0x5A) would come before a (0x61).
  EXPECT_EQ(found[0].name, "alpha.bit");
  EXPECT_EQ(found[1].name, "Zeta.BIT");
  EXPECT_EQ(testsupport::readFile(found[1].path), "z");
}

// A folder that does not exist gives an empty list, the same as one with no match.
TEST(FindFiles, AMissingFolderFindsNothing) {
  TempDir dir;
  EXPECT_TRUE(platform::findFiles(dir.file("nope/*.bit")).empty());
}

TEST(ResolvePaths, FindExistingFilesInAnyCaseAndBuildPathsToCreate) {
  TempDir dir;
  dir.write("Data/Levels/Level1.Bit", "x");
  const std::string root = dir.path().string();
  EXPECT_EQ(platform::resolveExisting(root + "\\data\\LEVELS\\level1.bit"), root + "/Data/Levels/Level1.Bit");
  EXPECT_FALSE(platform::resolveExisting(root + "\\data\\missing.bit"));
  // Parts that exist take their spelling on disk, and the parts still to be created keep the one
  // given.
  EXPECT_EQ(platform::resolveForCreate(root + "\\DATA\\new.txt"), root + "/Data/new.txt");
  // When the file exists its real name is returned, so writing replaces it and does not create a
  // second file that differs only in case.
  EXPECT_EQ(platform::resolveForCreate(root + "\\data\\levels\\LEVEL1.BIT"), root + "/Data/Levels/Level1.Bit");
  EXPECT_EQ(platform::resolveForCreate(root + "\\Fresh\\new.txt"), root + "/Fresh/new.txt");
}

TEST(ResolvePaths, RelativePathsStartAtTheWorkingFolder) {
  TempDir dir;
  dir.write("Sound.TXT", "s");
  // Declared after dir, so the old working folder is back before the temporary one is deleted.
  testsupport::ScopedWorkingDir cwd(dir.path());
  EXPECT_EQ(platform::resolveExisting("sound.txt"), "Sound.TXT");
  EXPECT_EQ(platform::resolveExisting(".\\SOUND.txt"), "./Sound.TXT");
}

// The player's settings folder stands between the working folder and the program's data: the player's copy of a
// file the program ships is read over it, a file only the program has is still found, the working folder's own
// copy comes first, and the player's settings file is written into the settings folder, never beside the program.
TEST(ResolvePaths, ThePlayersSettingsFolderStandsOverTheProgramsData) {
  TempDir work, config, data;
  data.write("options.txt", "shipped");
  data.write("player_options.txt", "shipped");
  data.write("drohne_options.txt", "shipped");
  config.write("options.txt", "player's");
  config.write("player_options.txt", "player's");
  work.write("drohne_options.txt", "working folder's");
  testsupport::ScopedWorkingDir cwd(work.path());
  // Both folders are settings of the whole process, so the old values are kept and put back at the
  // end.
  const std::string previousRoot = platform::dataRoot();
  const std::string previousConfig = platform::configFolder();
  platform::setDataRoot(data.path().string());
  platform::setConfigFolder(config.path().string());
  struct Case {
    const char* name;
    std::string expected;
  } const cases[] = {
      {"options.txt", config.path().string() + "/options.txt"},
      {"PLAYER_OPTIONS.TXT", config.path().string() + "/player_options.txt"},
      {"drohne_options.txt", "drohne_options.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::resolveExisting(c.name), c.expected) << c.name;
  const auto listed = platform::findFiles("*options.txt");
  // Six files fit the pattern but they share three names, and each name is listed once from the
  // first folder that has it. In name order that is drohne_options.txt from the working folder,
  // then options.txt and player_options.txt from the settings folder.
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(testsupport::readFile(listed[0].path), "working folder's");
  EXPECT_EQ(testsupport::readFile(listed[1].path), "player's");
  EXPECT_EQ(testsupport::readFile(listed[2].path), "player's");
  EXPECT_EQ(platform::configPathFor("options.txt"), config.path().string() + "/options.txt");
  // An empty name switches the settings folder off, so reading falls through to the program's
  // data.
  platform::setConfigFolder({});
  EXPECT_EQ(platform::resolveExisting("options.txt"), data.path().string() + "/options.txt");
  EXPECT_EQ(platform::configPathFor("options.txt"), "options.txt") << "without a settings folder: the working one";
  platform::setDataRoot(previousRoot);
  platform::setConfigFolder(previousConfig);
}

}  // namespace
