// Native functions of the language groups: the random generator, math and vector tables, string hashing,
// objects by handle, text files, the conversions, options, texts, the date and grey colours.
#include <cmath>
#include <fstream>

#include "core/xoptions.h"
#include "core/xrandom.h"
#include "data/xlanguage.h"
#include "natives/xsl_natives.h"
#include "support/temp_dir.h"
#include "world_fixture.h"

namespace {

// Gives the natives the plain TXslString& they take, whatever the capacity C of the string. The
// reference points into s, so a native that writes its result changes the caller's string.
template <int C>
TXslString& sl(SLstr<C>& s) {
  return *s.s();
}

// ---------------------------------------------------------------- random and math

TEST(NativeRandom, SeededSequenceIsFixedAndFifteenBits) {
  // The expected values belong to seed 1 alone; another seed, or a draw made in between, would
  // shift the list.
  GLrandomSeed(1);
  std::vector<int> first;
  for (int i = 0; i < 6; ++i) first.push_back(GLrandom());
  EXPECT_EQ(first, (std::vector<int>{41, 18467, 6334, 26500, 19169, 15724}));
  GLrandomSeed(1);
  EXPECT_EQ(GLrandom(), 41) << "seeding starts the one sequence again";
  int highest = 0;
  for (int i = 0; i < 100000; ++i) highest = std::max(highest, GLrandom());
  // Equality checks two things at once: no draw goes above kRandomMax, and the top value is really
  // reached. The fixed seed makes the 100000 draws the same on every run.
  EXPECT_EQ(highest, kRandomMax);
}

TEST(NativeRandom, RandomStaysInRangeAndZeroGivesZero) {
  GLrandomSeed(99);
  // 40000 is more than a single fifteen-bit draw can give, so the bounds are also checked for a
  // range wider than the generator's.
  for (const int n : {1, 2, 7, 100, 32767, 40000}) {
    for (int i = 0; i < 2000; ++i) {
      const int r = fB_random(n);
      ASSERT_GE(r, 0);
      ASSERT_LT(r, n);
    }
  }
  // An empty range has no valid result; 0 is the agreed answer.
  EXPECT_EQ(fB_random(0), 0);
  EXPECT_EQ(fB_random(1), 0);
}

TEST(NativeMath, DegreesInAndOut) {
  struct Case {
    float (*fn)(float);
    float arg, want;
  };
  const Case cases[] = {
      {fB_sin, 0, 0},     {fB_sin, 90, 1},   {fB_sin, 30, 0.5f}, {fB_sin, -90, -1},   {fB_cos, 0, 1},
      {fB_cos, 60, 0.5f}, {fB_cos, 180, -1}, {fB_asin, 1, 90},   {fB_asin, 0.5f, 30}, {fB_asin, -1, -90},
      {fB_acos, 1, 0},    {fB_acos, 0, 90},  {fB_acos, -1, 180},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.fn(c.arg), c.want, 1e-4f) << c.arg;
  EXPECT_FLOAT_EQ(fC_fpow(2, 10), 1024);
}

// ---------------------------------------------------------------- vectors

TEST(NativeVectors, VecAngleOverTheOctants) {
  struct Case {
    float x, y, want;
  };
  const Case cases[] = {
      {1, 0, 0},       {1, 1, 45},      {0, 1, 90},      {-1, 0, 180},     {0, -1, 270},     {2, 1, 22.5f},
      {1, 2, 67.5f},   {-1, 2, 112.5f}, {-2, 1, 157.5f}, {-2, -1, 202.5f}, {-1, -2, 247.5f}, {1, -2, 292.5f},
      {2, -1, 337.5f}, {-1, 1, 135},    {-1, -1, 225},   {1, -1, 315},     {0, 0, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(fC_vecangle(c.x, c.y), c.want, 1e-4f) << c.x << "," << c.y;
  // Both points lie on an axis, where the linear angle and the true one agree.
  EXPECT_NEAR(fC_vecangle2(0, 1), 90, 1e-4f);
  EXPECT_NEAR(fC_vecangle2(-1, 0), 180, 1e-4f);
}

// Rotation of v about an axis by the right-hand rule, by Rodrigues' formula.
r_vector reference(r_vector v, r_vector axis, float degrees) {
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  const double d = axis.x * v.x + axis.y * v.y + axis.z * v.z;
  const double cx = axis.y * v.z - axis.z * v.y, cy = axis.z * v.x - axis.x * v.z, cz = axis.x * v.y - axis.y * v.x;
  return {float(v.x * c + cx * s + axis.x * d * (1 - c)), float(v.y * c + cy * s + axis.y * d * (1 - c)),
          float(v.z * c + cz * s + axis.z * d * (1 - c))};
}

TEST(NativeVectors, RotationsMatchAReferenceRotation) {
  struct Case {
    void (*rot)(r_vector&, float);
    r_vector axis;
  };
  // Each turns the right-hand way about its axis.
  const Case cases[] = {{fC_vecrotx, {1, 0, 0}}, {fC_vecroty, {0, 1, 0}}, {fC_vecrotz, {0, 0, 1}}};
  for (const Case& c : cases) {
    for (const float degrees : {0.0f, 30.0f, 90.0f, -135.0f, 270.0f}) {
      r_vector v{1.5f, -2.0f, 0.5f};
      // Taken before the call, because the rotation overwrites v in place.
      const r_vector want = reference(v, c.axis, degrees);
      c.rot(v, degrees);
      EXPECT_NEAR(v.x, want.x, 1e-4f) << degrees;
      EXPECT_NEAR(v.y, want.y, 1e-4f) << degrees;
      EXPECT_NEAR(v.z, want.z, 1e-4f) << degrees;
    }
  }
  r_vector v{3, 4, 12};
  // 9 + 16 + 144 = 169, whose root is 13.
  EXPECT_FLOAT_EQ(fB_veclen(v), 13);
}

// ---------------------------------------------------------------- strings and conversions

TEST(NativeStrings, CalcCrc32RegistersItsText) {
  toys::ensureRegistered();
  SLstr<40> s;
  s = "a text hashed by a script";
  // Scripts have only signed ints, so the CRC comes back as an int and is cast to compare its
  // bits.
  const uint32_t crc = uint32_t(fB_calccrc32(sl(s)));
  EXPECT_EQ(crc, GLcrc32("a text hashed by a script"));
  // The reverse lookup knows only names whose CRC was asked for, so a hit shows that the native
  // registered the text and did not merely hash it.
  ASSERT_NE(GLslIdGetFromCRC32(crc), nullptr);
  EXPECT_STREQ(GLslIdGetFromCRC32(crc), "a text hashed by a script");
}

TEST(NativeConversions, EngineTextIsCutToCapacityOrEmptied) {
  SLstr<4> small;
  // A cut text still counts as success: 1 is returned and the first four characters are kept. A
  // null text returns 0 and empties the string, so no old content is left behind.
  EXPECT_EQ(SL_textback(sl(small), "longer text"), 1);
  EXPECT_EQ(small.str(), "long");
  EXPECT_EQ(SL_textback(sl(small), nullptr), 0);
  EXPECT_EQ(small.length, 0);
  SLstr<254> big;
  big = std::string(254, 'x');
  // The string is filled to its full capacity, so this shows that the C copy has room for all 254
  // characters and the closing zero.
  EXPECT_EQ(std::strlen(TXslCText(sl(big)).text), 254u);
  EXPECT_EQ(SL_flag(true), 1);
  EXPECT_FLOAT_EQ(90 * kSlDegToRad, float(M_PI / 2));
}

TEST(NativeOptions, OptionsByScriptName) {
  GLoptionsReset();
  SLstr<16> name;
  name = "difficulty";
  // Before GLoptionsDefine the name is unknown, and reading it gives kOptionUndefined rather than
  // 0, which could be a real value.
  EXPECT_EQ(fB_optionsget(sl(name)), kOptionUndefined);
  GLoptionsDefine("difficulty");
  fC_optionsset(sl(name), 3);
  EXPECT_EQ(fB_optionsget(sl(name)), 3);
  EXPECT_EQ(GLoptionsGet("difficulty"), 3);
  // Options are global, so the definition is removed again for the tests that follow.
  GLoptionsReset();
}

TEST(NativeLanguage, SetAndGetTheLanguage) {
  EXPECT_EQ(fB_setlanguage(7), 1);
  EXPECT_EQ(fA_getlanguage(), 7);
  EXPECT_EQ(fB_setlanguage(3), 0) << "a language without texts of its own";
  GLlanguageReset();
}

// Knows the single pair entry 7, key 2, and answers null for every other one. Its text is longer
// than ten characters, so the caller has to cut it.
const char* fakeText(uint32_t entry, int key) {
  return entry == 7 && key == 2 ? "Hallo Welt, ein langer Text" : nullptr;
}

TEST(NativeTexts, TextGetCutsAndEmpties) {
  GLslSetTextSource(&fakeText);
  SLstr<10> out;
  // "Hallo Welt" is exactly the ten characters that fit. The next call finds no text and must
  // empty out, which still holds this one.
  EXPECT_EQ(fD_textget(sl(out), 7, 2), 1);
  EXPECT_EQ(out.str(), "Hallo Welt");
  EXPECT_EQ(fD_textget(sl(out), 7, 3), 0);
  EXPECT_EQ(out.length, 0);
  // The source is global and would otherwise keep answering in later tests.
  GLslSetTextSource(nullptr);
}

TEST(NativeMisc, DateFromTheInjectedClockAndGrey) {
  // tm counts years from 1900 and months from 0, so month 1 is February, while r_date counts
  // months from 1 and reports 2. Noon keeps the local date well away from midnight, and the leap
  // day checks that the date passes through unchanged.
  GLslSetDateClock([]() -> std::time_t {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 1;
    t.tm_mday = 29;
    t.tm_hour = 12;
    return mktime(&t);
  });
  r_date d{};
  EXPECT_EQ(fB_getcurrentdate(d), 2024);
  EXPECT_EQ(d.day, 29);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.year, 2024);
  GLslSetDateClock(nullptr);
  r_vector c{1, 2, 3};
  fC_setgray(c, 0.25f);
  EXPECT_EQ(c.x, 0.25f);
  EXPECT_EQ(c.y, 0.25f);
  EXPECT_EQ(c.z, 0.25f);
}

TEST(NativeDebugger, StubsAnswerNothing) {
  SLstr<8> s;
  s = "abc";
  EXPECT_EQ(fA_debugbrowsecount(), 0);
  EXPECT_EQ(fB_profilefind(sl(s)), -1);
  fC_profilevalue(0, sl(s));
  // The string held "abc", so a length of 0 shows that the native clears its output.
  EXPECT_EQ(s.length, 0);
}

// ---------------------------------------------------------------- objects

using NativeObjects = SlWorld;

TEST_F(NativeObjects, EnumKillFlagsPriorityAndClassTests) {
  o_toyA* a = toys::makeA("a");
  o_toyB* b = toys::makeB("b");
  // Enumeration follows priority: toyA has 1 and toyB has 3. An index past the end or below 0
  // gives the null handle.
  EXPECT_EQ(fB_objectenum(0), SL_handle(a));
  EXPECT_EQ(fB_objectenum(1), SL_handle(b));
  EXPECT_EQ(fB_objectenum(2), 0u);
  EXPECT_EQ(fB_objectenum(-1), 0u);
  // The class test accepts a base class: a toyB is also a toyA, but not the other way round.
  EXPECT_EQ(fC_objectis(SL_handle(b), GLcrc32("toyA")), 1);
  EXPECT_EQ(fC_objectis(SL_handle(a), GLcrc32("toyB")), 0);
  EXPECT_EQ(fB_objectpriority(SL_handle(b)), 3);
  fC_objectflagset(SL_handle(a), 1);
  EXPECT_EQ(fB_objectflagget(SL_handle(a)), 1);
  // The handle is taken while the object lives; afterwards it serves as the dead handle, which
  // must not resolve to anything.
  const uint32_t hb = SL_handle(b);
  fB_objectkill(hb);
  EXPECT_EQ(GLslcppObjectCount(), 1);
  // A dead or null handle: class tests say no, kill does nothing, the rest end with "SL_ptr==NULL".
  EXPECT_EQ(fC_objectis(hb, GLcrc32("toyA")), 0);
  EXPECT_EQ(fC_objectis(0, GLcrc32("toyA")), 0);
  fB_objectkill(hb);
  fB_objectkill(0);
  EXPECT_EQ(GLslcppObjectCount(), 1);
  r_objectstate st{};
  for (const uint32_t h : {0u, hb}) {
    // The inner catch checks the message and throws again, so that EXPECT_THROW still sees the
    // exception and its type.
    EXPECT_THROW(
        try { fB_objectflagget(h); } catch (const testsupport::CrashError& e) {
          EXPECT_STREQ(e.what(), "SL_ptr==NULL");
          throw;
        },
        testsupport::CrashError);
    EXPECT_THROW(fC_objectflagset(h, 1), testsupport::CrashError);
    EXPECT_THROW(fB_objectpriority(h), testsupport::CrashError);
    EXPECT_THROW(fC_objectstateget(h, st), testsupport::CrashError);
    EXPECT_THROW(fC_objectstateset(h, st), testsupport::CrashError);
  }
}

TEST_F(NativeObjects, StateRecordRoundTripAndForeignIndexIgnored) {
  o_toyA* a = toys::makeA("a");
  o_toyD* d = toys::makeD("d");
  // The first step starts the clock with a frame time of 0; the second, 500 ms later, brings the
  // state time to 0.5.
  GLslcppStepObjects(1000, 1, 1);
  GLslcppStepObjects(1500, 1, 1);
  r_objectstate saved{};
  fC_objectstateget(SL_handle(a), saved);
  EXPECT_EQ(saved.state, a->state);
  EXPECT_FLOAT_EQ(saved.time, 0.5f);
  EXPECT_EQ(saved.crc, GLcrc32("run"));
  SL_stateset(a, GLcrc32("rest"));
  ASSERT_EQ(a->stateCrc, GLcrc32("rest"));
  // Puts index, time and name back together; SL_stateset had moved the object to "rest".
  fC_objectstateset(SL_handle(a), saved);
  EXPECT_EQ(a->state, saved.state);
  EXPECT_FLOAT_EQ(a->stateTime, 0.5f);
  EXPECT_EQ(a->stateCrc, GLcrc32("run"));
  // Drops the entries made so far, so the next check sees one step only. That step logs "a"
  // without "enter:a": restoring a state does not run its entry again.
  takeLog();
  GLslcppStepObjects(2000, 1, 1);
  EXPECT_EQ(takeLog(), Log{"a"});
  // An index of another class's state, or no state at all, changes nothing.
  r_objectstate foreign{};
  SL_stateset(d, GLcrc32("run"));
  fC_objectstateget(SL_handle(d), foreign);
  // A state index belongs to one class. The index from d, the index 0 and one out of range must
  // each leave state and name of a untouched.
  for (const uint32_t index : {foreign.state, 0u, 999999u}) {
    r_objectstate r{index, 9.0f, GLcrc32("x")};
    fC_objectstateset(SL_handle(a), r);
    EXPECT_EQ(a->state, saved.state);
    EXPECT_EQ(a->stateCrc, GLcrc32("run"));
  }
}

// ---------------------------------------------------------------- text files

class NativeTextFiles : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so files a test left open are closed while their
  // directory still exists.
  void TearDown() override { GLslTextFilesCloseAll(); }
  testsupport::TempDir temp_;
  // Must stay below temp_, whose path it needs when it is built. Members are destroyed in reverse
  // order, so it goes first.
  testsupport::ScopedWorkingDir cwd_{temp_.path()};
};

// Mode 0 reads, 1 writes a new file and 2 appends; the result is 0 when the file can't be opened.
int openFile(const char* path, int mode) {
  SLstr<64> p;
  p = path;
  return fC_textfileopen(sl(p), mode);
}
int writeText(int h, const char* text) {
  SLstr<254> s;
  s = text;
  return fC_textfilewrite(h, sl(s));
}
// "<end>" stands for a failed read, so the end of the file can't be mistaken for an empty string.
template <int C>
std::string readLine(int h, SLstr<C>& s) {
  return fC_textfileread(h, sl(s)) ? s.str() : "<end>";
}

TEST_F(NativeTextFiles, WriteAppendAndReadBackLines) {
  std::filesystem::create_directory(temp_.path() / "Saves");
  // Backslashes and letter case are resolved against what is on disk: "saves" finds the existing
  // "Saves", while the new file keeps the spelling given here. The later opens use other spellings
  // and must reach the same file.
  int h = openFile("saves\\Notes.TXT", 1);
  ASSERT_NE(h, 0);
  EXPECT_EQ(writeText(h, "first\nsecond line is long\n"), 1);
  fB_textfileclose(h);
  h = openFile("SAVES\\notes.txt", 2);
  ASSERT_NE(h, 0);
  writeText(h, "third");
  fB_textfileclose(h);
  ASSERT_TRUE(std::filesystem::exists(temp_.path() / "Saves" / "Notes.TXT"));
  h = openFile("Saves\\NOTES.txt", 0);
  ASSERT_NE(h, 0);
  SLstr<10> s;
  EXPECT_EQ(readLine(h, s), "first\n");
  // Ten characters fit, so the 20 of this line, newline included, take exactly two reads. Only the
  // second ends in a newline, which is how a caller knows that the line is complete.
  EXPECT_EQ(readLine(h, s), "second lin") << "a long line continues on the next read";
  EXPECT_EQ(readLine(h, s), "e is long\n");
  EXPECT_EQ(readLine(h, s), "third");
  EXPECT_EQ(readLine(h, s), "<end>");
  fB_textfileclose(h);
}

TEST_F(NativeTextFiles, CrLfReadsAsLf) {
  // Binary mode keeps the bytes as written on every platform. Only the pair CR LF becomes LF; the
  // CR inside the last line stands alone and stays.
  std::ofstream(temp_.path() / "dos.txt", std::ios::binary) << "one\r\ntwo\r\n\r\nlone\rcr";
  const int h = openFile("DOS.TXT", 0);
  ASSERT_NE(h, 0);
  SLstr<20> s;
  EXPECT_EQ(readLine(h, s), "one\n");
  EXPECT_EQ(readLine(h, s), "two\n");
  EXPECT_EQ(readLine(h, s), "\n");
  EXPECT_EQ(readLine(h, s), "lone\rcr");
}

TEST_F(NativeTextFiles, UnknownOrClosedHandlesReadNothingAndWriteNothing) {
  EXPECT_EQ(openFile("missing.txt", 0), 0);
  const int h = openFile("x.txt", 1);
  ASSERT_NE(h, 0);
  fB_textfileclose(h);
  SLstr<10> s;
  // The old content must not survive a failed read, or a script could take it for a line of the
  // file.
  s = "kept";
  for (const int bad : {h, 0, -1, 99}) {
    EXPECT_EQ(fC_textfileread(bad, sl(s)), 0);
    EXPECT_EQ(s.length, 0);
    EXPECT_EQ(writeText(bad, "nothing"), 0);
    fB_textfileclose(bad);
  }
  // Mode 1 left an empty file, so a size of 0 shows that the write through the closed handle never
  // reached it.
  EXPECT_EQ(std::filesystem::file_size(temp_.path() / "x.txt"), 0u);
}

}  // namespace
