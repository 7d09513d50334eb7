// Language choice from the locale, the built-in strings and the text-entry lookup with its checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/xmem.h"
#include "data/xbit.h"
#include "data/xlanguage.h"
#include "platform/environment.h"
#include "platform/text_1252.h"
#include "platform/user_language.h"
#include "support/crash_hook.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/bit_writer.h"
#include "tools/lib/text/text_entry.h"

namespace {
using testsupport::CrashError;

// Checks how the current language is chosen and how it steers two lookups: the built-in string
// table and the keyed texts of a text entry. The language is process-wide state, so the fixture
// resets it around each test, and the first read after a reset takes it from the fake environment.
// Payloads come from the tool's builder and are searched directly at first; a derived fixture then
// serves such payloads from a container file through the cache. Fatal errors arrive as CrashError
// exceptions, which the tests catch to compare the message.
class Language : public ::testing::Test {
 protected:
  void SetUp() override { GLlanguageReset(); }
  void TearDown() override { GLlanguageReset(); }
  platform::FakeEnvironment env;
  // Declared after env, which it is constructed with: members are destroyed in reverse order, so
  // this scope ends while the fake still exists.
  platform::ScopedBackend<platform::Environment> scoped{platform::environmentSeam(), env};
  testsupport::ThrowingCrashHook hook;
};

// The variables are tried in the order LC_ALL, LC_MESSAGES, LANG, and the first one that is set
// and not empty decides: POSIX in LC_ALL gives 9 although LANG holds de_DE. Country, encoding and
// modifier do not matter, so fr_CA gives 12 and nl_BE@euro gives 19.
TEST_F(Language, FirstUseTakesTheLocaleVariables) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    unsigned id;
  } const cases[] = {
      {"fr_CA", nullptr, "de_DE.UTF-8", 12},  // LC_ALL wins over LANG
      {nullptr, nullptr, "de_DE.UTF-8", 7},
      {"", "nl_BE@euro", "en_GB", 19},  // an empty variable is skipped
      {nullptr, nullptr, "es_ES", 10},
      {nullptr, nullptr, "it_IT.ISO-8859-1", 16},
      {nullptr, nullptr, "C", 9},
      {"POSIX", nullptr, "de_DE", 9},
      {nullptr, nullptr, "C.UTF-8", 9},
      {nullptr, nullptr, "xx_YY", 9},
      {nullptr, nullptr, nullptr, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcMessages ? c.lcMessages : "-") + " " +
                 (c.lang ? c.lang : "-"));
    // Each pass sets or unsets all three variables, since a value left by the previous case would
    // still take part in the choice.
    for (const auto& [name, value] : {std::pair{"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}})
      value ? env.set(name, value) : env.unset(name);
    // Drops the language found in the previous pass, so that the next GLlanguageGet reads the
    // variables again.
    GLlanguageReset();
    EXPECT_EQ(GLlanguageGet(), c.id);
  }
}

// A false result does not mean that the call had no effect: the id becomes current either way, so
// a caller must not read false as "language unchanged".
TEST_F(Language, SetAcceptsTheFourLanguagesOfTheTable) {
  for (const unsigned id : {9u, 7u, 12u, 19u}) {
    EXPECT_TRUE(GLlanguageSet(id));
    EXPECT_EQ(GLlanguageGet(), id);
  }
  EXPECT_FALSE(GLlanguageSet(10));
  EXPECT_EQ(GLlanguageGet(), 10u);  // kept, though the built-in strings turn English
}

// Falls back at two levels: language 10 has no strings and gets English throughout, while 12 and
// 19 lack single rows and get English just there. The expected literals are UTF-8, unlike entry
// texts, which come back in whatever bytes were stored.
TEST_F(Language, BuiltInStringsFollowTheLanguageAndFallBackToEnglish) {
  struct Case {
    unsigned lang;
    const char* error;        // block 0 row 0
    const char* drivers;      // block 1 row 5: English only for French and Dutch
    const char* resolutions;  // block 1 row 6: the same
    const char* warning;      // block 2 row 1
  } const cases[] = {
      {9, "Error!", "The following drivers are available:", "Available screen resolutions:", "Warning!"},
      {7, "Fehler!", "Die folgenden Treiber sind verfügbar:", "Verfügbare Bildschirmauflösungen:", "Warnung!"},
      {12, "Erreur!", "The following drivers are available:", "Available screen resolutions:", "Attention"},
      {19, "Fout!", "The following drivers are available:", "Available screen resolutions:", "Waarschuwing!"},
      {10, "Error!", "The following drivers are available:", "Available screen resolutions:", "Warning!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    GLlanguageSet(c.lang);
    EXPECT_STREQ(GLlanguageString(GLlanguageCode(0, 0)), c.error);
    EXPECT_STREQ(GLlanguageString(GLlanguageCode(1, 5)), c.drivers);
    EXPECT_STREQ(GLlanguageString(GLlanguageCode(1, 6)), c.resolutions);
    EXPECT_STREQ(GLlanguageString(GLlanguageCode(2, 1)), c.warning);
  }
  // Row 3 of the same block does have a French text, so the English answers for rows 5 and 6 come
  // from a fallback per row, not per block.
  GLlanguageSet(12);
  EXPECT_STREQ(GLlanguageString(GLlanguageCode(1, 3)), "Aucun rendu n'a trouvè");
}

// Covers a row just past the end of a block, a block that does not exist, a very large row and a
// negative code. The answer is an empty string and not null, so callers can print it without a
// check.
TEST_F(Language, CodesOutsideTheTableGiveAnEmptyString) {
  GLlanguageSet(7);
  for (const int code : {GLlanguageCode(0, 3), GLlanguageCode(2, 10), GLlanguageCode(3, 0), GLlanguageCode(1, 11),
                         GLlanguageCode(0, 0x7FFF), -1}) {
    SCOPED_TRACE(code);
    const char* text = GLlanguageString(code);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
  }
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A refused build is
// recorded as a failure, and the test goes on with an empty payload.
std::vector<unsigned char> entry(const std::vector<tools::TextRecord>& records) {
  auto payload = tools::buildTextEntry(records);
  EXPECT_TRUE(payload);
  return payload.value_or(std::vector<unsigned char>{});
}

// Key 1 with language 12 has no French record and falls to the English "key"; key 2 exists in
// French alone, so every language gets "clé". Language 0 does not go to English first: it gets the
// German record although an English one exists.
TEST_F(Language, TextsFollowTheLanguageThenEnglishThenAny) {
  const auto payload = entry({{1, 7, "Schlüssel"}, {1, 9, "key"}, {2, 12, "clé"}});
  struct Case {
    unsigned lang;
    const char* key1;
  } const cases[] = {{7, "Schlüssel"}, {9, "key"}, {12, "key"}, {10, "key"}, {0, "Schlüssel"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    GLlanguageSet(c.lang);
    EXPECT_STREQ(GLtextFindChecked(payload.data(), payload.size(), 0x1234, 1), c.key1);
    EXPECT_STREQ(GLtextFindChecked(payload.data(), payload.size(), 0x1234, 2), "clé");
  }
}

TEST_F(Language, TextsAreReturnedAsStoredInWindows1252) {
  const auto converted = platform::utf8ToWindows1252Strict("Grüße €");
  ASSERT_TRUE(converted);
  // The escape \x65 stands for the letter e: written plainly after \xDF it would be read as a
  // further hex digit of that escape.
  EXPECT_EQ(*converted, "Gr\xFC\xDF\x65 \x80");
  EXPECT_FALSE(platform::utf8ToWindows1252Strict("Ω"));
  const auto payload = entry({{5, 7, *converted}});
  GLlanguageSet(7);
  EXPECT_STREQ(GLtextFind(payload.data(), payload.size(), 1, 5), "Gr\xFC\xDF\x65 \x80");
}

TEST_F(Language, AMissingKeyIsFatal) {
  const auto payload = entry({{1, 9, "key"}});
  // The unchecked search reports a missing key as null; the checked one turns the same case into a
  // fatal error that names the id in hex without a prefix, then the key.
  EXPECT_EQ(GLtextFind(payload.data(), payload.size(), 0xFFFE0001, 3), nullptr);
  try {
    GLtextFindChecked(payload.data(), payload.size(), 0xFFFE0001, 3);
    FAIL() << "no fatal error";
  } catch (const CrashError& e) {
    EXPECT_STREQ(e.what(), "text fffe0001/3");
  }
}

// An entry starts with a two-byte count, followed by six-byte records whose last two bytes are the
// offset of the text. Each case breaks one part of that layout.
TEST_F(Language, DamagedTextEntriesAreFatal) {
  const auto good = entry({{1, 9, "one"}, {2, 9, "two"}});
  auto countPast = good;
  countPast[0] = 200;
  auto offsetOutside = good;
  // Skips the count (2), the first record (6) and the key and language of the second (4) to reach
  // its offset. The new value is the payload size, the first position outside.
  offsetOutside[2 + 6 + 4] = static_cast<unsigned char>(good.size());
  const std::vector<unsigned char> noNul(good.begin(), good.end() - 1);
  const std::vector<unsigned char> tooShort = {1};
  struct Case {
    const char* what;
    std::vector<unsigned char> payload;
  } const cases[] = {{"count past the payload", countPast},
                     {"offset outside", offsetOutside},
                     {"no NUL", noNul},
                     {"shorter than the count", tooShort}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // Asks for key 1, whose own record and text are intact in the offset and NUL cases. The
      // error still comes, so the whole entry is checked and not just the record that is wanted.
      GLtextFind(c.payload.data(), c.payload.size(), 0x42, 1);
      ADD_FAILURE() << "no fatal error";
    } catch (const CrashError& e) {
      EXPECT_STREQ(e.what(), "text 42 damaged");
    }
  }
}

// Text entries served from a container through the cache.
class TextEntries : public Language {
 protected:
  static constexpr unsigned kTextId = 0x5001;
  void SetUp() override {
    Language::SetUp();
    GLmemInit(1024 * 1024);
  }
  // Undoes SetUp in reverse: the containers are closed while the heap still exists, and the
  // language is reset last.
  void TearDown() override {
    GLbitExit();
    GLmemExit();
    Language::TearDown();
  }
  // A container "texts.bit" holding the payloads as text entries (kind 1, class 5), opened.
  void serve(const std::vector<std::pair<unsigned, std::vector<unsigned char>>>& entries) {
    std::vector<tools::BitEntry> stored;
    for (const auto& [id, payload] : entries)
      stored.push_back({id, 0, tools::makeStoredEntry(0, 1, 5, 255, {}, payload), {}});
    dir.write("texts.bit", tools::writeReleaseBit(stored));
    GLbitFilePath("texts.bit");
  }
  testsupport::TempDir dir;
  // Lets GLbitFilePath find texts.bit by its bare name. It needs the path of dir and so must stay
  // declared after it.
  testsupport::ScopedWorkingDir cwd{dir.path()};
};

TEST_F(TextEntries, TextsComeFromTheContainerByLanguage) {
  serve({{kTextId, entry({{1, 7, "Schl\xFCssel"}, {1, 9, "key"}, {2, 12, "cl\xE9"}})}});
  struct Case {
    unsigned lang;
    const char* key1;
  } const cases[] = {{7, "Schl\xFCssel"}, {9, "key"}, {12, "key"}, {10, "key"}, {0, "Schl\xFCssel"}};
  // The language changes between passes while the entry stays the same, so the text must be chosen
  // at each call and not once when the entry is loaded.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    GLlanguageSet(c.lang);
    EXPECT_STREQ(GLtextGet(kTextId, 1), c.key1);
    EXPECT_STREQ(GLtextGet(kTextId, 2), "cl\xE9");
    EXPECT_STREQ(GLtextGetUnsafe(kTextId, 2), "cl\xE9");
  }
}

TEST_F(TextEntries, AMissingKeyIsFatalOnlyInTheCheckedCall) {
  serve({{kTextId, entry({{1, 9, "key"}})}});
  EXPECT_EQ(GLtextGetUnsafe(kTextId, 3), nullptr);
  try {
    GLtextGet(kTextId, 3);
    FAIL() << "no fatal error";
  } catch (const CrashError& e) {
    EXPECT_STREQ(e.what(), "text 5001/3");
  }
}

// The unchecked call tolerates a missing key but not a damaged entry. An empty payload counts as
// damaged too, since it cannot even hold the count.
TEST_F(TextEntries, DamagedOrEmptyEntriesAreFatal) {
  auto countPast = entry({{1, 9, "one"}});
  countPast[0] = 200;
  serve({{0x10, countPast}, {0x11, {}}});
  struct Case {
    unsigned id;
    const char* message;
  } const cases[] = {{0x10, "text 10 damaged"}, {0x11, "text 11 damaged"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      GLtextGetUnsafe(c.id, 1);
      ADD_FAILURE() << "no fatal error";
    } catch (const CrashError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// Offsets are 16 bits wide and count from the start of the entry. Two records take 2 + 2 * 6 = 14
// bytes, and the first text 65521 with its NUL, so the second starts at 65535, the last value that
// fits. A third record moves it to 65541, and the build is refused.
TEST(TextEntryBuilder, RefusesTextsPastTheReachOfItsOffsets) {
  std::vector<tools::TextRecord> records;
  records.push_back({1, 9, std::string(0xFFF0, 'a')});
  records.push_back({2, 9, "fits"});
  EXPECT_TRUE(tools::buildTextEntry(records));
  records.push_back({3, 9, "one too far"});
  EXPECT_FALSE(tools::buildTextEntry(records));
}

TEST(TextEntrySource, LinesBecomeRecordsInWindows1252) {
  std::string error;
  // The CR before a line end is dropped, the empty line makes no record, and the double space
  // inside the last text is kept.
  const auto records = tools::parseTextLines("1 7 Grüße aus Köln\r\n\n1 9 Greetings\n2 12 Café  crème\n", error);
  ASSERT_TRUE(records) << error;
  ASSERT_EQ(records->size(), 3u);
  EXPECT_EQ((*records)[0].key, 1);
  EXPECT_EQ((*records)[0].language, 7);
  EXPECT_EQ((*records)[0].text, "Gr\xFC\xDF\x65 aus K\xF6ln");
  EXPECT_EQ((*records)[2].text, "Caf\xE9  cr\xE8me");
  // Packed, the entry answers per language.
  const auto payload = tools::buildTextEntry(*records);
  ASSERT_TRUE(payload);
  GLlanguageSet(12);
  EXPECT_STREQ(GLtextFind(payload->data(), payload->size(), 7, 1), "Greetings");
  EXPECT_STREQ(GLtextFind(payload->data(), payload->size(), 7, 2), "Caf\xE9  cr\xE8me");
  // This test has no fixture to reset the language, so it must do so itself before others run.
  GLlanguageReset();
}

// One bad line refuses the whole source, even after good ones. Empty lines count towards the
// number reported, a key must fit 16 bits (70000 does not), and a line without text is an error.
TEST(TextEntrySource, BadLinesAreNamed) {
  struct Case {
    const char* source;
    const char* error;
  } const cases[] = {
      {"1 9 ok\n1 9 Ωmega\n", "line 2: a character outside Windows-1252"},
      {"1 9 ok\n\n1 x text\n", "line 3: expected \"key language text\""},
      {"70000 9 too big\n", "line 1: expected \"key language text\""},
      {"1 9\n", "line 1: expected \"key language text\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(tools::parseTextLines(c.source, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
