// Editor-tool simulation: the definition grammar, entries made by a converter library built beside the tests,
// AutoCreates, nested fetches, the library choice, source-name resolution and the batch builder.
#include <cstring>
#include <string>

#include "bit_fixture.h"
#include "data/xbitfile.h"
#include "data/xqv7r_interface.h"
#include "data/xqv7r_sim.h"
#include "platform/dynlib.h"
#include "platform/notifier.h"

namespace {

using bittest::BitTest;
using testsupport::CrashError;

// Runs the editor simulation from small definition and source files and reads its results through
// the ordinary entry calls. A definition file assigns id ranges to containers and names converter
// lines; GLqv7rSimInit reads it and collects the ids, after which a GLbitGet for such an id is
// answered by a converter from a library. GLqv7rSimWriteRaw writes the same entries to container
// files, which tests read back for comparison. Simulation, interfaces and file stamp are
// process-wide, so TearDown clears them before the base fixture closes down.
class Qv7rSim : public BitTest {
 protected:
  platform::RecordingNotifier notices;
  // Routes the warnings into notices, where tests can read them. It refers to that object and must
  // therefore be declared after it.
  platform::ScopedBackend<platform::Notifier> notifier{platform::notifierSeam(), notices};

  // The simulation ends before the converter interfaces it calls are released. This also clears up
  // after a test in which GLqv7rSimInit ended in a fatal error, and it takes back a fixed file
  // stamp that would otherwise carry over into later tests.
  void TearDown() override {
    GLqv7rSimExit();
    GLqv7rExitInterfaces();
    GLbitFileSetStamp(std::nullopt);
    BitTest::TearDown();
  }
  void text(const std::string& relative, const std::string& content) const { dir.write(relative, content); }
  // The payload of an entry as text (the converter ends it with a 0 byte).
  static std::string payload(unsigned id) {
    const auto* p = static_cast<const char*>(GLbitGet(id, 0, kBitAny, kBitAny));
    // The text begins 12 bytes into the item. A missing entry becomes "(null)", so it shows up as
    // a failed comparison and not as a crash.
    return p ? std::string(p + 12) : "(null)";
  }
  // Takes the whole item by its length in the heap, so the bytes before the text and after a 0
  // byte are compared as well, which payload() leaves out.
  static std::string bytesOf(unsigned id) {
    const void* p = GLbitGet(id, 0, kBitAny, kBitAny);
    return p ? std::string(static_cast<const char*>(p), GLmemLength(p)) : "(null)";
  }
  std::vector<std::string> noticeTexts() const {
    std::vector<std::string> out;
    for (const auto& n : notices.notices()) out.push_back(n.caption + ": " + n.text);
    return out;
  }
};

// Numbers are hex without a prefix, a single one is a range of itself, and both ends belong to the
// range. A semicolon ends the list, and so does a word that is not a number: "a x 10" gives just
// 0xA, and the 10 is lost.
TEST(Qv7rRange, HexIdsAndPairs) {
  struct Case {
    const char* text;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
  };
  const Case cases[] = {
      {"100 - 1ff 300", {{0x100, 0x1FF}, {0x300, 0x300}}},
      {"\t5-7\t9 ; rest", {{5, 7}, {9, 9}}},
      {"a x 10", {{0xA, 0xA}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    TXqv7rRange r;
    r.define(c.text);
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (const auto& e : r.ranges) got.emplace_back(e.lo, e.hi);
    EXPECT_EQ(got, c.ranges) << c.text;
  }
  TXqv7rRange r;
  r.define("100 - 1ff 300");
  EXPECT_TRUE(r.in(0x1FF));
  EXPECT_FALSE(r.in(0x200));
  EXPECT_TRUE(r.in(0x300));
}

// Ids and numbers follow different rules. An id such as 100 is always hex, while a number after
// the source is decimal unless it has a hex letter or a $: 1f is 31, 10 stays ten and $20 is 32.
// The converter name is matched without regard to case.
TEST_F(Qv7rSim, DefinitionGrammar) {
  text("src.txt", "100 hello\n101 world\n");
  text("lev1bits.txt",
       "; a comment line\n"
       "  #a.bit 100 - 1ff 300   ; a block\n"
       "#b.bit 400-4ff\n"
       "TEXT src.txt\n"
       "text src.txt 1f 10 $20 a=1 b=x=y\n");
  GLqv7rSimInit("lev1bits.txt", nullptr, false);
  ASSERT_EQ(GLqv7rSimBlocks().size(), 2u);
  EXPECT_EQ(GLqv7rSimBlocks()[0].file, "a.bit");
  // Two converter lines name the same source, yet each id is listed once.
  EXPECT_EQ(GLqv7rSimBlocks()[0].ids, (std::vector<uint32_t>{0x100, 0x101}));
  // No id of the source falls into 400-4ff; a block without ids is allowed.
  EXPECT_TRUE(GLqv7rSimBlocks()[1].ids.empty());
  ASSERT_EQ(GLqv7rSimEntries().size(), 2u);
  const TXqv7rSimEntry& e = GLqv7rSimEntries()[0];
  EXPECT_STREQ(GLqv7rSimString(e.converter), "TEXT");
  EXPECT_STREQ(GLqv7rSimString(e.source), "src.txt");
  EXPECT_EQ(GLqv7rSimNumbers(e), (std::vector<uint32_t>{0x1F, 10, 0x20}));
  EXPECT_EQ(payload(0x100), "d:[a=1][b=x=y]hello{31}{10}{32}") << "parameters in order, then the numbers";
  EXPECT_EQ(payload(0x101), "d:[a=1][b=x=y]world{31}{10}{32}");
}

// The line "102 @100" makes the converter fetch entry 0x100 while it is still converting 0x102.
// The inner result "d:hello{5}" therefore stands inside the outer one, which adds its own {5}.
TEST_F(Qv7rSim, ASimulatedEntryEqualsTheSameEntryReadFromAContainer) {
  text("src.txt", "100 hello\n102 @100\n");
  text("lev1bits.txt", "#a.bit 100-1ff\nTEXT src.txt 5\n");
  GLqv7rSimInit("lev1bits.txt", nullptr, false);
  // Must be read before the simulation ends, as it is the reference for the container's bytes.
  const std::string simulated = bytesOf(0x100);
  EXPECT_EQ(payload(0x102), "d:got:d:hello{5}{5}") << "the nested fetch is served by the next instance";
  GLbitFileSetStamp(GLbitFileStamp(2000, 1, 1, 0, 0, 0));
  EXPECT_EQ(GLqv7rSimWriteRaw(false, nullptr, false), nullptr);
  GLqv7rSimExit();
  // Drops the cached items. Without this GLbitGet could answer with the simulated item, and the
  // comparison would prove nothing about a.bit.
  GLmemFlush();
  GLbitFilePath("a.bit");
  EXPECT_EQ(bytesOf(0x100), simulated);
  EXPECT_STREQ(GLbitSeek(0x100), "src.txt");
}

// Numbers are given in the order of discovery, source by source: both requests of src.txt come
// first, so auto3.txt, asked for inside auto.txt, gets E0000002 and not E0000001. A "?" line
// serves whatever id the AutoCreate was given, and that id reaches the converter as its number:
// 3758096384 is E0000000 in decimal.
TEST_F(Qv7rSim, AutoCreatesAreNumberedFromE0000000) {
  text("src.txt", "100 hello\n* TEXT*auto.txt*k=v\n* TEXT*auto2.txt\n");
  text("auto.txt", "? automatic\n* TEXT*auto3.txt\n");
  text("auto2.txt", "? second\n");
  text("auto3.txt", "? made by an AutoCreate\n");
  text("lev1bits.txt", "#a.bit 100-1ff\n#auto.bit E0000000-E00000FF\nTEXT src.txt 1\n");
  GLqv7rSimInit("lev1bits.txt", nullptr, false);
  ASSERT_EQ(GLqv7rSimAutocreates().size(), 3u);
  EXPECT_EQ(GLqv7rSimAutocreates()[2].text, "TEXT*auto3.txt");
  EXPECT_EQ(payload(0xE0000000), "d:[k=v]automatic{3758096384}");
  EXPECT_EQ(payload(0xE0000001), "d:second{3758096385}");
  EXPECT_EQ(payload(0xE0000002), "d:made by an AutoCreate{3758096386}");
  EXPECT_EQ(GLqv7rSimBlocks()[1].ids.size(), 3u);
}

// An id without a block has no container to go to, so GLqv7rSimInit stops instead of dropping it.
// AutoCreates need a block for their own range as well; 100-1ff does not cover E0000000.
TEST_F(Qv7rSim, IdsOutsideEveryBlockAreFatal) {
  text("src.txt", "900 lost\n");
  text("lev1bits.txt", "#a.bit 100-1ff\nTEXT src.txt 1\n");
  try {
    GLqv7rSimInit("lev1bits.txt", nullptr, false);
    FAIL() << "no fatal error";
  } catch (const CrashError& e) {
    EXPECT_STREQ(e.what(), "keine Bit-Datei für Bit#00000900 definiert");
  }
  // The fatal error left the first simulation half set up; it has to be ended before a new one
  // starts.
  GLqv7rSimExit();
  text("src.txt", "* TEXT*auto.txt\n");
  text("auto.txt", "? automatic\n");
  try {
    GLqv7rSimInit("lev1bits.txt", nullptr, false);
    FAIL() << "no fatal error";
  } catch (const CrashError& e) {
    EXPECT_STREQ(e.what(), "keine Bit-Datei für AutoCreate-Bit#e0000000 definiert");
  }
}

// An unknown converter is a warning and costs only its line. The search also reports a library
// that is absent, qv7rlwoo.so, but not qv7rtext.so, which is there.
TEST_F(Qv7rSim, AMissingConverterWarnsAndDropsTheLine) {
  text("src.txt", "100 hello\n");
  text("lev1bits.txt", "#a.bit 100-1ff\nNOPE src.txt 1\n");
  GLqv7rSimInit("lev1bits.txt", nullptr, false);
  EXPECT_TRUE(GLqv7rSimEntries().empty());
  const auto texts = noticeTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Warnung: Editor-Konverter NOPE nicht gefunden"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Warnung: Editor-DLL qv7rlwoo.so nicht gefunden"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "Warnung: Editor-DLL qv7rtext.so nicht gefunden"), texts.end());
}

TEST_F(Qv7rSim, AMissingDefinitionFileLeavesTheSimulationEmpty) {
  GLqv7rSimInit("lev1bits.txt", nullptr, false);
  EXPECT_TRUE(GLqv7rSimEntries().empty());
  EXPECT_FALSE(GLbitExist(0x100, 0));
  EXPECT_TRUE(notices.notices().empty()) << "no library is looked for without a definition";
}

TEST_F(Qv7rSim, AnInterfaceIsFetchedAgainAfterItsLibraryIsReloaded) {
  text("src.txt", "100 hello\n101 again\n");
  text("lev1bits.txt", "#a.bit 100-1ff\nTEXT src.txt 1\n");
  GLqv7rSimInit("lev1bits.txt", nullptr, false);
  EXPECT_EQ(payload(0x100), "d:hello{1}");
  // Releases the libraries while the simulation goes on, so an interface pointer kept from the
  // first fetch must not be used again.
  GLqv7rExitInterfaces();
  // Asks for another id on purpose: 0x100 is already in the cache and would be answered without a
  // converter.
  EXPECT_EQ(payload(0x101), "d:again{1}");
}

// In-process converter libraries: only their versions matter here.
uint64_t version1() { return 1; }
uint64_t version5() { return 5; }
uint64_t version7() { return 7; }
const TXqv7rInterface kNone = {};
// Offers one blank interface and then null, which ends the list, so a search by name runs to the
// end and finds nothing.
const TXqv7rInterface* noInterface(int index) { return index == 0 ? &kNone : nullptr; }

// Versions 5 and 1 keep the plain library, 5 and 7 take the debug one, and the force flag takes it
// whatever the versions are. If neither library reports a version, the plain one stays.
TEST_F(Qv7rSim, TheDebugLibraryIsTakenWhenNewerOrForced) {
  struct Case {
    void* plainVersion;
    void* debugVersion;
    bool force;
    const char* kept;
  };
  const Case cases[] = {
      {reinterpret_cast<void*>(version5), reinterpret_cast<void*>(version1), false, "qv7rlwoo"},
      {reinterpret_cast<void*>(version5), reinterpret_cast<void*>(version1), true, "qv7rlwoo-d"},
      {reinterpret_cast<void*>(version5), reinterpret_cast<void*>(version7), false, "qv7rlwoo-d"},
      {nullptr, nullptr, false, "qv7rlwoo"},
  };
  for (const Case& c : cases) {
    platform::InProcessLibraryLoader loader;
    const std::string dir = platform::programDirectory();
    platform::InProcessLibraryLoader::Symbols plain = {{"GetInterfacePtr", reinterpret_cast<void*>(noInterface)}};
    // Copied before a version is added, so the two libraries can differ in that one symbol.
    platform::InProcessLibraryLoader::Symbols debug = plain;
    if (c.plainVersion) plain["GetFileVersion"] = c.plainVersion;
    if (c.debugVersion) debug["GetFileVersion"] = c.debugVersion;
    loader.add(dir + "qv7rlwoo.so", plain);
    loader.add(dir + "qv7rlwoo-d.so", debug);
    platform::ScopedBackend<platform::LibraryLoader> scoped(platform::libraryLoaderSeam(), loader);
    // Must be set before the next call, which loads the libraries and makes the choice.
    GLqv7rForceDebugDll = c.force;
    EXPECT_EQ(GLqv7rGetInterface("x"), nullptr);
    ASSERT_FALSE(GLqv7rInterfaceList().empty());
    EXPECT_EQ(GLqv7rInterfaceList()[0].base, c.kept);
    // Forces the next pass to choose again, and releases the libraries before the loader of this
    // pass is destroyed.
    GLqv7rExitInterfaces();
  }
  // The flag is global and would otherwise change the choice in later tests.
  GLqv7rForceDebugDll = false;
}

// Equality is tried first: "textures\wall.tga" also ends with the stored "wall.tga", yet gives 5
// and not 3. With the drive in front nothing is equal, both stored names match as endings, and the
// smaller id wins.
TEST_F(Qv7rSim, SourceNamesResolveInModes0Then2Then1AndAreRemembered) {
  write("names.bit", tools::writeReleaseBit({bittest::dataEntry(5, "5", 0, "textures\\wall.tga"),
                                             bittest::dataEntry(3, "3", 0, "wall.tga"),
                                             bittest::dataEntry(9, "9", 0, "c:\\x\\floor.tga")}));
  GLbitFilePath("names.bit");
  struct Case {
    const char* name;
    unsigned id;
  };
  const Case cases[] = {
      {"textures\\wall.tga", 5},      // equal
      {"d:\\textures\\wall.tga", 3},  // the name ends with stored ones: the smallest id
      {"loor.tga", 9},                // a stored name ends with it
  };
  for (const Case& c : cases) {
    unsigned id = 0;
    EXPECT_TRUE(GLqv7rSimSeekEntry(c.name, id)) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
  }
  unsigned id = 0;
  EXPECT_FALSE(GLqv7rSimSeekEntry("ceiling.tga", id));
  // With the container gone, the next answer can come only from the remembered names. It is found
  // in capitals, so case does not matter there.
  GLbitFileRemove(0);
  EXPECT_TRUE(GLqv7rSimSeekEntry("LOOR.TGA", id)) << "answers are remembered";
  EXPECT_EQ(id, 9u);
}

// The source line "400 =wall.tga" is turned into the id stored under that name, which is why
// names.bit must be open before the simulation is used.
TEST_F(Qv7rSim, TheBatchBuildWritesDevelopmentContainers) {
  text("src.txt", "100 hello\n101 BIG\n400 =wall.tga\n");
  text("lev1bits.txt", "#a.bit 100-1ff\n#b.bit 400\nTEXT src.txt 1\n");
  write("names.bit", tools::writeReleaseBit({bittest::dataEntry(7, "7", 0, "wall.tga")}));
  GLbitFilePath("names.bit");
  GLqv7rSimInit("lev1bits.txt", nullptr, false);
  const std::string small = bytesOf(0x100), big = bytesOf(0x101);
  EXPECT_EQ(payload(0x400), "d:id:00000007{1}");
  // Static because a lambda passed as a plain function pointer cannot capture a local, and cleared
  // because static contents outlive one run of the test.
  static std::vector<int> progress;
  progress.clear();
  // The flag may be changed during the build but must come back as the caller had it, so both
  // values are tried.
  for (const bool noError : {false, true}) {
    GLbitNoError = noError;
    EXPECT_EQ(GLqv7rSimWriteRaw(
                  true, [](int p, const char*) { progress.push_back(p); }, true),
              nullptr);
    EXPECT_EQ(GLbitNoError, noError);
  }
  EXPECT_NE(log().find("00000100 TEXT src.txt\n00000101 TEXT src.txt\n"), std::string::npos) << log();
  // Three entries in each of two builds.
  EXPECT_EQ(progress.size(), 6u);
  {
    // These readers live in their own block, so they are gone before a.bit is opened again below.
    CXbitFile a("a.bit", 1, 1, 1);
    ASSERT_EQ(a.err(), kBitFileOk);
    EXPECT_EQ((*a.read(0x100))[0], 0) << "small entries stay stored";
    EXPECT_EQ((*a.read(0x101))[0], 2) << "entries over 1000 bytes are packed";
    EXPECT_LT(a.entry(0x101)->size, 1000u);
    EXPECT_STREQ(a.name(0x101), "src.txt");
    CXbitFile b("b.bit", 1, 1, 1);
    EXPECT_NE(b.entry(0x400), nullptr);
  }
  GLqv7rSimExit();
  GLmemFlush();
  GLbitFilePath("a.bit");
  EXPECT_EQ(bytesOf(0x100), small);
  // The packed entry must come back unpacked, byte for byte as the converter made it.
  EXPECT_EQ(bytesOf(0x101), big);
}

// The folder "missing" does not exist. The failure is returned as a message rather than raised as
// a fatal error, and GLbitNoError is restored on this path too.
TEST_F(Qv7rSim, TheBatchBuildReportsAContainerItCannotWrite) {
  text("src.txt", "100 hello\n");
  text("lev1bits.txt", "#missing/a.bit 100-1ff\nTEXT src.txt 1\n");
  GLqv7rSimInit("lev1bits.txt", nullptr, false);
  EXPECT_STREQ(GLqv7rSimWriteRaw(false, nullptr, false), "Kann Datei nicht erstellen");
  EXPECT_FALSE(GLbitNoError);
}

TEST_F(Qv7rSim, AConverterThatMakesNoEntryGivesNull) {
  text("src.txt", "100 NULL\n101 SHORT\n");
  text("lev1bits.txt", "#a.bit 100-1ff\nTEXT src.txt 1\n");
  GLqv7rSimInit("lev1bits.txt", nullptr, false);
  // Makes a failed fetch return null, so the test can go on to the log.
  GLbitNoError = true;
  EXPECT_EQ(GLbitGet(0x100, 0, 1, 11), nullptr);
  EXPECT_EQ(GLbitGet(0x101, 0, 1, 11), nullptr);
  EXPECT_NE(log().find("made no entry for #00000100"), std::string::npos);
  EXPECT_NE(log().find("made no entry for #00000101"), std::string::npos);
}

// The single info line at the end covers all the calls: the type request converts once, while the
// existence check and the request for sub 1 do not convert at all. The converted data is not kept,
// so GLmemFind finds nothing after the type request.
TEST_F(Qv7rSim, TypeRequestsAndOtherSubsLeaveNoItem) {
  text("src.txt", "100 hello\n");
  text("lev1bits.txt", "#a.bit 100-1ff\nTEXT src.txt 1\n");
  static std::vector<std::string> info;
  info.clear();
  GLqv7rSimInit(
      "lev1bits.txt", [](int, const char* t) { info.emplace_back(t); }, false);
  unsigned kind = 0, cls = 0;
  EXPECT_TRUE(GLbitGetType(0x100, 0, &kind, &cls));
  EXPECT_EQ(kind, 1u);
  EXPECT_EQ(cls, 11u);
  EXPECT_EQ(GLmemFind(0x100, 0), nullptr);
  EXPECT_TRUE(GLbitExist(0x100, 0));
  GLbitNoError = true;
  EXPECT_EQ(GLbitGet(0x100, 1, 1, 11), nullptr);
  EXPECT_EQ(info, (std::vector<std::string>{"converting hello"})) << "the info callback reaches the host";
}

}  // namespace
