// Settings store: round trips, buffer sizes, keys and deletion, name order, refused names, crash safety,
// damaged value files and the two roots.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/xregistry.h"
#include "debug/lib/libmain.h"
#include "platform/environment.h"
#include "platform/settings_root.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using testsupport::readFile;

// Checks the settings store through its calls and through the files it leaves on disk. Values are
// .regdat files, keys are .regdir folders, and each value file starts with its size and type. The
// Registry fixture opens a store in a temporary folder; the RegistryMode tests open it themselves
// after setting the environment that decides the root. Helpers build test bytes and expected
// headers and list the tree, so tests can compare exact file contents and notice stray files.
std::vector<unsigned char> pattern(size_t size, unsigned seed) {
  std::vector<unsigned char> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>((i * 131 + seed) >> 3);
  return bytes;
}

// Lowest byte first whatever the host's byte order: 3 gives 03 00 00 00. Expected file headers are
// built from it.
std::string le32(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
  return out;
}

// Sorted because directory iteration has no fixed order; two listings can then be compared
// directly.
std::vector<std::string> listTree(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) out.push_back(fs::relative(entry.path(), root));
  std::sort(out.begin(), out.end());
  return out;
}

// The members are built in declaration order before SetUp runs: the folder, the roots that point
// into it, then the scope that installs them. GLregistryInit therefore already sees the temporary
// root, and GLregistryExit in TearDown still does, as members are destroyed after it. Moving the
// declarations would break this.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override { GLregistryInit("Quelm", 1, true); }
  void TearDown() override {
    // The fault outlasts the call that set it, and a failed ASSERT leaves a test early, so it is
    // cleared here for the tests that follow.
    platform::setAtomicWriteFault(std::nullopt);
    GLregistryExit();
  }
  fs::path app() const { return temp.path() / "files" / "Quelm"; }

  testsupport::TempDir temp;
  platform::FolderSettingsRoots roots{temp.path().string()};
  platform::ScopedBackend<platform::SettingsRoots> scoped{platform::settingsRootsSeam(), roots};
};

TEST_F(Registry, ValuesComeBackWithBytesTypeAndSize) {
  const char* keys[] = {nullptr, "Interpreter"};
  const unsigned types[] = {1, 3, 4};
  const size_t sizes[] = {0, 4, 300 * 1024};
  unsigned seed = 0;
  for (const char* key : keys)
    for (const unsigned type : types)
      for (const size_t size : sizes) {
        SCOPED_TRACE(std::string(key ? key : "(none)") + " type " + std::to_string(type) + " size " +
                     std::to_string(size));
        // Every round writes the same value name, so a new seed varies the pattern and helps
        // expose data left from an earlier round. For size 0 the data pointer may be null.
        const auto data = pattern(size, ++seed);
        ASSERT_TRUE(GLregistryWrite(key, "Data", data.data(), unsigned(size), type));
        // Sixteen spare bytes of 0xEE: the check of buffer[size] notices a read that writes past
        // the value's end, even for size 0.
        std::vector<unsigned char> buffer(size + 16, 0xEE);
        unsigned got = unsigned(buffer.size());
        unsigned gotType = 0;
        ASSERT_TRUE(GLregistryRead(key, "Data", buffer.data(), &got, &gotType));
        EXPECT_EQ(got, size);
        EXPECT_EQ(gotType, type);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
        EXPECT_EQ(buffer[size], 0xEE);
      }
}

TEST_F(Registry, ValueFilesHoldSizeTypeAndDataAndInitWritesTheVersion) {
  // Size 4, type 4, then the version number 1 that SetUp passed to GLregistryInit.
  EXPECT_EQ(readFile(app() / "Version.regdat"), le32(4) + le32(4) + le32(1));
  ASSERT_TRUE(GLregistryWrite("Config", "Name", "abc", 3, 3));
  EXPECT_EQ(readFile(app() / "Config.regdir" / "Name.regdat"), le32(3) + le32(3) + "abc");
}

TEST_F(Registry, ASmallBufferGivesFalseTheNeededSizeAndStaysUntouched) {
  const auto data = pattern(16, 7);
  ASSERT_TRUE(GLregistryWrite(nullptr, "Config", data.data(), 16, 3));
  unsigned char buffer[8];
  std::memset(buffer, 0xAA, sizeof buffer);
  unsigned size = sizeof buffer, type = 99;
  EXPECT_FALSE(GLregistryRead(nullptr, "Config", buffer, &size, &type));
  // The size goes both ways: 8 bytes offered on the way in, 16 needed on the way out, so a caller
  // can retry with a larger buffer. The type stays at 99.
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(type, 99u);
  for (const unsigned char b : buffer) EXPECT_EQ(b, 0xAA);
}

TEST_F(Registry, ANewKeyMakesItsFolderAndDeleteAllRemovesIt) {
  ASSERT_FALSE(fs::exists(app() / "Interpreter.regdir"));
  const uint32_t one = 1;
  ASSERT_TRUE(GLregistryWrite("Interpreter", "slot1", &one, 4, 4));
  ASSERT_TRUE(GLregistryWrite("Interpreter", "slot2", &one, 4, 4));
  EXPECT_TRUE(fs::is_directory(app() / "Interpreter.regdir"));
  GLregistryDeleteAll("Interpreter");
  EXPECT_FALSE(fs::exists(app() / "Interpreter.regdir"));
  EXPECT_EQ(GLregistryEnum("Interpreter", 0), nullptr);
}

TEST_F(Registry, DeleteAllWithoutKeyEmptiesTheApplicationLevelOnly) {
  ASSERT_TRUE(GLregistryWrite(nullptr, "Config", "c", 1, 3));
  ASSERT_TRUE(GLregistryWrite("Interpreter", "slot", "s", 1, 3));
  GLregistryDeleteAll(nullptr);
  // Not even Version, which GLregistryInit wrote, is left at this level, while the value under the
  // key survives.
  EXPECT_EQ(GLregistryEnum(nullptr, 0), nullptr);
  EXPECT_STREQ(GLregistryEnum("Interpreter", 0), "slot");
}

TEST_F(Registry, DeleteAnswersWhetherAValueWasDeleted) {
  EXPECT_FALSE(GLregistryDelete("Interpreter", "missing"));
  ASSERT_TRUE(GLregistryWrite("Interpreter", "slot", "x", 1, 3));
  EXPECT_TRUE(GLregistryDelete("Interpreter", "slot"));
  EXPECT_FALSE(fs::exists(app() / "Interpreter.regdir"));  // its last value went
  EXPECT_FALSE(GLregistryDelete("Interpreter", "slot"));
  unsigned size = 4;
  char buffer[4];
  EXPECT_FALSE(GLregistryRead("Interpreter", "slot", buffer, &size, nullptr));
}

TEST_F(Registry, EnumerationIsInNameOrderAndSkipsForeignFiles) {
  for (const char* name : {"b", "a", "Z10", "C"}) ASSERT_TRUE(GLregistryWrite("Keys", name, "1", 1, 3));
  // Three entries enumeration must pass over: a wrong suffix, a leftover temporary file of a
  // write, and a folder named like a value.
  temp.write("files/Quelm/Keys.regdir/notes.txt", "x");
  temp.write("files/Quelm/Keys.regdir/b.regdat.77-0.regtmp", "partial");
  fs::create_directory(app() / "Keys.regdir" / "sub.regdat");
  std::vector<std::string> names;
  // Each name is copied before the next call, so the list does not depend on how long the returned
  // pointer stays valid.
  for (int i = 0; const char* name = GLregistryEnum("Keys", i); ++i) names.push_back(name);
  // Order is by byte value, so capitals come before small letters.
  EXPECT_EQ(names, (std::vector<std::string>{"C", "Z10", "a", "b"}));
  EXPECT_EQ(GLregistryEnum("Keys", 4), nullptr);
  EXPECT_EQ(GLregistryEnum("Keys", -1), nullptr);
  EXPECT_STREQ(GLregistryEnum(nullptr, 0), "Version");
}

TEST_F(Registry, NamesThatCouldLeaveTheRootAreRefused) {
  const std::string longName(200, 'n');
  const char* bad[] = {"../x", "a/b", "..\\x", longName.c_str()};
  // Lists the whole temporary folder and not just app(): "../x" would land beside the
  // application's folder, where a narrower listing would miss it.
  const auto before = listTree(temp.path());
  for (const char* name : bad) {
    SCOPED_TRACE(name);
    // A fresh capture per name, so the "refused" message must come from this name and not an
    // earlier one.
    testsupport::LogCapture log;
    unsigned size = 4;
    char buffer[4];
    EXPECT_FALSE(GLregistryWrite(nullptr, name, "v", 1, 3));
    EXPECT_FALSE(GLregistryWrite(name, "value", "v", 1, 3));
    EXPECT_FALSE(GLregistryRead(name, "value", buffer, &size, nullptr));
    EXPECT_FALSE(GLregistryRead(nullptr, name, buffer, &size, nullptr));
    EXPECT_EQ(GLregistryEnum(name, 0), nullptr);
    EXPECT_FALSE(GLregistryDelete(name, "value"));
    GLregistryDeleteAll(name);
    EXPECT_TRUE(log.contains("refused"));
  }
  EXPECT_EQ(listTree(temp.path()), before);
  // ".." is a plain name once it has its suffix.
  ASSERT_TRUE(GLregistryWrite("..", "..", "v", 1, 3));
  // ".." plus ".regdir" is "...regdir", an ordinary name that no longer points to the parent
  // folder.
  EXPECT_TRUE(fs::is_regular_file(app() / "...regdir" / "...regdat"));
  // A name of 127 bytes still fits the enumeration buffer.
  const std::string longest(kRegistryNameMax, 'k');
  ASSERT_TRUE(GLregistryWrite("Long", longest.c_str(), "v", 1, 3));
  EXPECT_EQ(GLregistryEnum("Long", 0), longest);
}

TEST_F(Registry, AWriteCutShortLeavesTheOldValueAndDeleteAllClearsTheStray) {
  ASSERT_TRUE(GLregistryWrite("Interpreter", "Config", "old", 3, 3));
  // Makes the following write fail part way. It is cleared right after, so that the later calls
  // run normally.
  platform::setAtomicWriteFault(5);
  EXPECT_FALSE(GLregistryWrite("Interpreter", "Config", "a much longer new value", 23, 3));
  platform::setAtomicWriteFault(std::nullopt);
  char buffer[32] = {};
  unsigned size = sizeof buffer;
  ASSERT_TRUE(GLregistryRead("Interpreter", "Config", buffer, &size, nullptr));
  EXPECT_EQ(std::string(buffer, size), "old");
  EXPECT_STREQ(GLregistryEnum("Interpreter", 0), "Config");
  EXPECT_EQ(GLregistryEnum("Interpreter", 1), nullptr);
  // The value and the stray temporary file, which enumeration hid above. DeleteAll must remove
  // both, or the folder could not go.
  EXPECT_EQ(std::distance(fs::directory_iterator(app() / "Interpreter.regdir"), fs::directory_iterator()), 2);
  GLregistryDeleteAll("Interpreter");
  EXPECT_FALSE(fs::exists(app() / "Interpreter.regdir"));
}

TEST_F(Registry, DamagedValueFilesReadFalse) {
  // The size in the header must match the bytes that follow exactly. A size of 0xFFFFFFFF also
  // tests the arithmetic: adding the 8 header bytes in 32 bits would wrap to 7, less than the 11
  // bytes of the file. In the last case 5 would fit the buffer, but 100 bytes follow.
  const std::string cases[] = {
      "",                                         // empty
      std::string("\x04\x00\x00", 3),             // shorter than the header
      le32(10) + le32(3) + "short",               // cut off
      le32(2) + le32(3) + "too long",             // trailing bytes
      le32(0xFFFFFFFF) + le32(3) + "big",         // size beyond the file
      le32(5) + le32(3) + std::string(100, 'x'),  // longer than the buffer and than its size says
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    temp.write("files/Quelm/Broken.regdat", bytes);
    char buffer[64];
    std::memset(buffer, 0x55, sizeof buffer);
    unsigned size = sizeof buffer;
    EXPECT_FALSE(GLregistryRead(nullptr, "Broken", buffer, &size, nullptr));
    EXPECT_EQ(buffer[0], 0x55);
    // Unlike a buffer that is too small, a damaged file reports no needed size: the caller's 64
    // stays.
    EXPECT_EQ(size, sizeof buffer);
  }
}

TEST(RegistryClosed, EveryCallFailsBeforeInit) {
  // Closes the store whatever ran earlier in the same process, so the test does not depend on
  // order.
  GLregistryExit();
  unsigned size = 4;
  char buffer[4];
  EXPECT_FALSE(GLregistryWrite(nullptr, "x", "v", 1, 3));
  EXPECT_FALSE(GLregistryRead(nullptr, "Version", buffer, &size, nullptr));
  EXPECT_EQ(GLregistryEnum(nullptr, 0), nullptr);
  EXPECT_FALSE(GLregistryDelete(nullptr, "Version"));
}

// Uses the real rules for finding the root but feeds them a fake environment, so the paths end up
// in the temporary folder. There is no SetUp: each test must set its variables before calling
// GLregistryInit, which is when the root is chosen and the version file written.
class RegistryMode : public ::testing::Test {
 protected:
  void TearDown() override { GLregistryExit(); }
  testsupport::TempDir temp;
  platform::FakeEnvironment env;
  platform::ScopedBackend<platform::Environment> scopedEnv{platform::environmentSeam(), env};
  platform::SystemSettingsRoots roots;
  platform::ScopedBackend<platform::SettingsRoots> scopedRoots{platform::settingsRootsSeam(), roots};
};

TEST_F(RegistryMode, WritesUnderXdgConfigHome) {
  env.set("XDG_CONFIG_HOME", temp.file("xdg"));
  // Set as well, to show that XDG_CONFIG_HOME wins; nothing may appear under it.
  env.set("HOME", temp.file("home"));
  GLregistryInit("Quelm", 3, false);
  EXPECT_EQ(readFile(temp.path() / "xdg" / "Ormadyne" / "Quelm" / "Version.regdat"), le32(4) + le32(4) + le32(3));
  ASSERT_TRUE(GLregistryWrite("renderInit", "driver", "d", 1, 3));
  EXPECT_TRUE(fs::exists(temp.path() / "xdg" / "Ormadyne" / "Quelm" / "renderInit.regdir" / "driver.regdat"));
  EXPECT_FALSE(fs::exists(temp.path() / "home"));
}

TEST_F(RegistryMode, FallsBackToHomeConfig) {
  // A relative path here is ignored, as the XDG base directory rules demand, so .config under HOME
  // is used.
  env.set("XDG_CONFIG_HOME", "relative/ignored");
  env.set("HOME", temp.file("home"));
  GLregistryInit("Quelm", 1, false);
  EXPECT_TRUE(fs::exists(temp.path() / "home" / ".config" / "Ormadyne" / "Quelm" / "Version.regdat"));
}

TEST_F(RegistryMode, StaysClosedWhenItsFolderCannotBeMade) {
  // A plain file where a parent folder is needed makes creating the store's folder fail.
  // GLregistryInit reports nothing here; the failure shows in the calls after it, which behave as
  // they do before any init.
  temp.write("blocker", "a file where the folder should go");
  env.set("XDG_CONFIG_HOME", temp.file("blocker"));
  GLregistryInit("Quelm", 1, false);
  unsigned size = 4;
  uint32_t version = 0;
  EXPECT_FALSE(GLregistryRead(nullptr, "Version", &version, &size, nullptr));
  EXPECT_FALSE(GLregistryWrite(nullptr, "x", "v", 1, 3));
  EXPECT_EQ(GLregistryEnum(nullptr, 0), nullptr);
}

}  // namespace
