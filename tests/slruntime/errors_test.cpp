// Run-time errors of script code: the message builders and the index and null checks.
#include "core/xmem.h"
#include "data/xbit.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/bit_writer.h"
#include "world_fixture.h"

namespace {

using Errors = SlWorld;

// Returns the text of a CrashError thrown by f, or a marker when f returns normally, so that a
// missing error shows up as a plain text mismatch.
std::string crashText(const std::function<void()>& f) {
  try {
    f();
  } catch (const testsupport::CrashError& e) {
    return e.what();
  }
  return "<no crash>";
}

const char* entryName(uint32_t id) { return id == 0x2A ? "tex.bmp" : nullptr; }

TEST_F(Errors, IntegersAreFormattedByTheLastCharacter) {
  GLslIdGetCRC32(GLslIdAdd("start"));
  // The last character of the text so far picks the format and is itself replaced: '*' gives an
  // entry id with its name, 'x' gives hex, so 31 becomes 0x1f, and '~' gives a state CRC with its
  // name. Other endings, and an empty text, give decimal. A name that is not found prints as a
  // question mark.
  struct Case {
    const char* prefix;
    int value;
    bool hook;
    const char* text;
  } const cases[] = {
      {"bad *", 0x2A, false, "bad #0000002a(?)"},
      {"bad *", 0x2A, true, "bad #0000002a(tex.bmp)"},
      {"bad *", 0x2B, true, "bad #0000002b(?)"},
      {"flags x", 31, false, "flags 0x1f"},
      {"state ~", int(0x9F79558F), false, "state 9f79558f(start)"},
      {"state ~", 0x1234, false, "state 00001234(?)"},
      {"n=", 42, false, "n=42"},
      {"", -7, false, "-7"},
  };
  // The hook is a global, so the default is kept here and put back after the loop for the tests
  // that follow, one of which relies on it.
  const TXslEntryNameFunc defaultHook = SL_entryNameHook;
  for (const Case& c : cases) {
    SL_entryNameHook = c.hook ? &entryName : nullptr;
    const std::string got = crashText([&] {
      SL_errbegin();
      SL_errtext(c.prefix);
      SL_errint(c.value);
      SL_errend();
    });
    EXPECT_EQ(got, c.text) << c.prefix;
  }
  SL_entryNameHook = defaultHook;
}

TEST_F(Errors, EntryIdsAreNamedFromTheOpenContainers) {
  testsupport::TempDir dir;
  testsupport::ScopedWorkingDir cwd(dir.path());
  const tools::Bytes payload{'x'};
  dir.write("data.bit",
            tools::writeReleaseBit({{0x2A, 1, tools::makeStoredEntry(0, 1, 11, 255, {}, payload), "tex.bmp"}}));
  // Memory is set up before the container is opened and released after it is closed. No hook is
  // set here, so the name has to come from the default one.
  GLmemInit(1024 * 1024);
  GLbitFilePath("*.bit");
  const std::string got = crashText([] {
    SL_errbegin();
    SL_errtext("bad *");
    SL_errint(0x2A);
    SL_errend();
  });
  GLbitExit();
  GLmemExit();
  EXPECT_EQ(got, "bad #0000002a(tex.bmp)");
}

TEST_F(Errors, StringsFloatsAndObjectsJoinTheText) {
  o_toyA* a = toys::makeA("a");
  SLstr<8> s;
  s = "Feld ";
  const std::string got = crashText([&] {
    SL_errbegin();
    SL_errstr(s);
    SL_errfloat(0.5f);
    SL_errtext(" ");
    SL_errobj(a);
    SL_errtext(" ");
    SL_errobjtype(GLcrc32("toyB"));
    SL_errend();
  });
  char handle[16];
  // The handle is read from the live object because its value is not fixed. In the message it is
  // followed by the class name in brackets, while a bare type prints without them and a null
  // object prints zeros alone.
  std::snprintf(handle, sizeof handle, "0x%08x", SL_handle(a));
  EXPECT_EQ(got, std::string("Feld 0.500000 ") + handle + " [toyA] toyB");
  EXPECT_EQ(crashText([] {
              SL_errbegin();
              SL_errobj(nullptr);
              SL_errend();
            }),
            "0x00000000");
}

TEST_F(Errors, TheBufferStopsAtItsSize) {
  const std::string got = crashText([] {
    SL_errbegin();
    // This offers 1200 characters, of which 999 are kept; the integer added to the full buffer
    // must not lengthen the text.
    for (int i = 0; i < 300; ++i) SL_errtext("abcd");
    SL_errint(5);
    SL_errend();
  });
  EXPECT_EQ(got.size(), 999u);
}

// A refusal of a read value ends as a composed error does, so a caller can tell it from a fault of the code; a
// plain fatal end leaves the composed text alone.
TEST_F(Errors, ARefusalEndsWithItsTextAsTheComposedError) {
  EXPECT_EQ(crashText([] { SL_refuse("Gegnerdefinition %s nicht gefunden (%d)", "e_x", 3); }),
            "Gegnerdefinition e_x nicht gefunden (3)");
  EXPECT_STREQ(SL_errtextget(), "Gegnerdefinition e_x nicht gefunden (3)");
  EXPECT_EQ(crashText([] { SL_fatal("SL_index=%i(%i)", 4, 4); }), "SL_index=4(4)");
  EXPECT_STREQ(SL_errtextget(), "Gegnerdefinition e_x nicht gefunden (3)");
}

TEST_F(Errors, IndexAndNullChecksUseTheirTexts) {
  // The cases share these objects and run in order: the empty-vector case needs vec before a later
  // case grows it to 2. Limits given as a number print in round brackets, vector sizes in angle
  // brackets. Index 3 of arr is the first one past its end.
  SLarr<int32_t, 3> arr{};
  SLlocalvec<int32_t> vec;
  o_toyA* a = toys::makeA("a");
  struct Case {
    std::function<void()> run;
    const char* text;
  } const cases[] = {
      {[] { SL_index(5, 5); }, "SL_index=5(5)"},
      {[] { SL_index(-1, 3); }, "SL_index=-1(3)"},
      {[&] { (void)arr[3]; }, "SL_index=3(3)"},
      {[] { SL_index(2, static_cast<const uint32_t*>(nullptr)); }, "SL_index=2<0>"},
      {[&] { (void)vec[0]; }, "SL_index=0<0>"},
      {[&] {
         vec.grow(2);
         (void)vec[2];
       },
       "SL_index=2<2>"},
      {[&] { (void)a->target->flags; }, "SL_ptr==NULL"},
      {[&] { SL_state(nullptr, 0, 0); }, "SL_ptr==NULL"},
  };
  for (const Case& c : cases) EXPECT_EQ(crashText(c.run), c.text);
  EXPECT_EQ(SL_index(2, 3), 2);
}

}  // namespace
