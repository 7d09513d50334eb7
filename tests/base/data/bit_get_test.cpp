// BIT entry access: decoders, generators, substitutes for missing entries, display-format conversion.
#include <cstring>

#include "bit_fixture.h"

namespace {

using bittest::BitTest;
using bittest::bytesOf;
using bittest::dataEntry;
using bittest::payloadText;
using tools::Bytes;

// Hand-written byte streams go straight to GLbitUnpack; the other tests write small release files
// into the fixture's directory, open them with GLbitFilePath and examine what GLbitGet hands back.
// The recording generators append to the shared vector calls, so a test clears it just before the
// requests it wants to see. A damaged entry, or a missing one that has no substitute, throws
// CrashError unless GLbitNoError is set first, in which case the request gives null. Display
// formats take effect while an entry loads and the converted item stays cached, so GLbitSetFormat
// has to come before the GLbitGet it should influence.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Counts upward from start and wraps after 255. A second call can continue the first: sequence(64)
// followed by sequence(3, 64) equals sequence(67), which the longest-copy case relies on.
Bytes sequence(size_t n, uint8_t start = 0) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(start + i);
  return out;
}

// In the table of damaged streams, expected serves just as an output buffer of the wanted size;
// its contents are not compared.
struct DecodeCase {
  const char* name;
  unsigned method;
  Bytes stored;
  Bytes expected;
};

// Takes its argument by value and scrambles that copy in place. A method 3 stream is a method 2
// stream passed through this step.
Bytes scrambled(Bytes b) {
  GLbitScramble(b.data(), b.size());
  return b;
}

TEST(BitDecode, EveryCodeUnpacksToItsBytes) {
  // In both packed methods a code below 0x80 is followed by code + 1 literal bytes. In run-length,
  // 0x80 and up repeats the next byte (code & 0x7F) + 3 times, so 0xFF gives 130. In
  // back-reference, 0x80 to 0xBF copies (code & 0x3F) + 4 bytes from a two-byte distance, low byte
  // first, and 0xC0 and up repeats the next byte (code & 0x3F) + 3 times. The far copy writes q
  // and 66 + 66 zeros, 133 bytes, so distance 133 lands on the q again.
  const DecodeCase cases[] = {
      {"stored", 0, bytesOf("abc"), bytesOf("abc")},
      {"stored, method 4", 4, bytesOf("xyz"), bytesOf("xyz")},
      {"run-length: shortest literal", 1, {0x00, 'a'}, bytesOf("a")},
      {"run-length: longest literal", 1, cat({{0x7F}, sequence(128)}), sequence(128)},
      {"run-length: shortest run", 1, {0x80, 'x'}, Bytes(3, 'x')},
      {"run-length: longest run", 1, {0xFF, 'y'}, Bytes(130, 'y')},
      {"back-reference: shortest literal", 2, {0x00, 'a'}, bytesOf("a")},
      {"back-reference: longest literal", 2, cat({{0x7F}, sequence(128)}), sequence(128)},
      {"back-reference: shortest run", 2, {0xC0, 'z'}, Bytes(3, 'z')},
      {"back-reference: longest run", 2, {0xFF, 'z'}, Bytes(66, 'z')},
      {"back-reference: copy as long as its distance", 2, {0x03, 'a', 'b', 'c', 'd', 0x80, 4, 0}, bytesOf("abcdabcd")},
      {"back-reference: longest copy", 2, cat({{0x3F}, sequence(64), {0x02}, sequence(3, 64), {0xBF, 67, 0}}),
       cat({sequence(67), sequence(67)})},
      {"back-reference: far copy", 2, cat({{0x00, 'q'}, {0xFF, 0}, {0xFF, 0}, {0x80, 133, 0}}),
       cat({bytesOf("q"), Bytes(132, 0), bytesOf("q"), Bytes(3, 0)})},
      {"scrambled back-reference", 3, scrambled({0x01, 'h', 'i', 0xC0, '!'}), bytesOf("hi!!!")},
  };
  for (const DecodeCase& c : cases) {
    // The table is const, so the stream is copied into a writable buffer. Filling the output with
    // 0xEE exposes bytes the decoder never wrote, which a zero fill would hide where zeros are
    // expected.
    Bytes in = c.stored, out(c.expected.size(), 0xEE);
    EXPECT_TRUE(GLbitUnpack(c.method, in.data(), in.size(), out.data(), out.size())) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(BitDecode, StreamsThatDoNotFitTheirOutputAreDamage) {
  // A stream must fill its output exactly and use no bytes it lacks. Code 0x81 means a run of 4,
  // one too many for 3 bytes, while 0x80 gives 3 and leaves a 4-byte output short. In the
  // back-reference cases the sizes add up apart from the fault under test: 4 literals and a copy
  // of 4 make 8, and only the 0x81 copy of 5 goes over.
  const DecodeCase cases[] = {
      {"stored, too short", 0, bytesOf("ab"), Bytes(3)},
      {"run-length, output overflows", 1, {0x81, 'x'}, Bytes(3)},
      {"run-length, output too short", 1, {0x80, 'x'}, Bytes(4)},
      {"run-length, literal past the input", 1, {0x05, 'a'}, Bytes(6)},
      {"run-length, run byte missing", 1, {0x80}, Bytes(3)},
      {"back-reference, distance beyond the output", 2, {0x00, 'a', 0x80, 2, 0}, Bytes(5)},
      {"back-reference, distance 0", 2, {0x03, 'a', 'b', 'c', 'd', 0x80, 0, 0}, Bytes(8)},
      {"back-reference, distance cut off", 2, {0x03, 'a', 'b', 'c', 'd', 0x80, 4}, Bytes(8)},
      {"back-reference, copy overflows", 2, {0x03, 'a', 'b', 'c', 'd', 0x81, 4, 0}, Bytes(8)},
      {"unknown method", 5, bytesOf("abc"), Bytes(3)},
  };
  for (const DecodeCase& c : cases) {
    Bytes in = c.stored, out = c.expected;
    EXPECT_FALSE(GLbitUnpack(c.method, in.data(), in.size(), out.data(), out.size())) << c.name;
  }
}

// ---- generators

std::vector<std::string> calls;

// Writes who:mode:id with the id in decimal, so 0x700 appears as 1792. Mode 1 is a load and mode 4
// an after-load call. The null result means "not mine" and lets the search move on.
void* record(const char* who, TXbitPar* par) {
  calls.push_back(std::string(who) + ":" + std::to_string(par->mode) + ":" + std::to_string(par->id));
  return nullptr;
}
void* genA(TXbitPar* par) { return record("a", par); }
// Serves a load of 0x601 by allocating the cache item under the requested id and sub; other
// requests are recorded and declined.
void* genB(TXbitPar* par) {
  record("b", par);
  return par->mode == kBitModeLoad && par->id == 0x601 ? GLmemAlloc(16, par->id, par->sub) : nullptr;
}
// Needs 0x601 before it can serve 0x600, so it calls GLbitGet from inside a running request. This
// sets up the nested lookup whose order is checked below.
void* genC(TXbitPar* par) {
  record("c", par);
  if (par->mode != kBitModeLoad || par->id != 0x600) return nullptr;
  void* inner = GLbitGet(0x601, 0, 1, 11);
  return inner ? GLmemAlloc(16, par->id, par->sub) : nullptr;
}

TEST_F(BitTest, GeneratorsAreAskedInPriorityOrderNewestFirst) {
  calls.clear();
  // A lower number is asked earlier, and among equal numbers the last one added goes first: a at
  // 10, then c, then b at 20.
  GLbitGenAdd(20, genB);
  GLbitGenAdd(10, genA);
  GLbitGenAdd(20, genC);
  GLbitNoError = true;
  EXPECT_EQ(GLbitGet(0x700, 0, 1, 11), nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:1:1792", "c:1:1792", "b:1:1792"}));
  // Two generators share priority 20, and one removal takes away just the newer one, c.
  GLbitGenRemove(20);
  calls.clear();
  GLbitGet(0x700, 0, 1, 11);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:1:1792", "b:1:1792"}));
}

TEST_F(BitTest, AGeneratorThatLoadsIsNotAskedAgainButLaterOnesAreAndAfterLoadReachesAll) {
  calls.clear();
  GLbitGenAdd(20, genB);
  GLbitGenAdd(10, genA);
  GLbitGenAdd(20, genC);
  // Ids appear in decimal: 1536 is 0x600 and 1537 is 0x601. The nested search starts behind c, so
  // c cannot call itself without end. The inner load finishes first, which is why the after-load
  // calls for 0x601 come before those for 0x600.
  EXPECT_NE(GLbitGet(0x600, 0, 1, 11), nullptr);
  const std::vector<std::string> expected = {"a:1:1536", "c:1:1536",              // c asks for 0x601 while it runs:
                                             "b:1:1537",                          // only the generator after c is asked
                                             "a:4:1537", "c:4:1537", "b:4:1537",  // after-load of 0x601 reaches all
                                             "a:4:1536", "c:4:1536", "b:4:1536"};  // and of 0x600
  EXPECT_EQ(calls, expected);
  calls.clear();
  GLbitGet(0x600, 0, 1, 11);  // cached now
  EXPECT_TRUE(calls.empty());
}

void* afterLoadCounter(TXbitPar* par) {
  if (par->mode == kBitModeAfterLoad) calls.push_back("after " + std::to_string(par->id));
  return nullptr;
}

// The first request asks for sub 3 and loads the item; subs 4 and 0 must then return the same
// pointer without a second after-load call. The logged 66 is 0x42.
TEST_F(BitTest, FileEntriesGetAfterLoadCallsAndSubsReuseTheCachedItem) {
  write("a.bit", tools::writeReleaseBit({dataEntry(0x42, "payload", 0)}));
  GLbitFilePath("a.bit");
  calls.clear();
  GLbitGenAdd(100, afterLoadCounter);
  void* first = GLbitGet(0x42, 3, 1, 11);
  EXPECT_EQ(payloadText(first), "payload");
  EXPECT_EQ(GLbitGet(0x42, 4, 1, 11), first);
  EXPECT_EQ(GLbitGet(0x42, 0, 1, 11), first);
  EXPECT_EQ(calls, (std::vector<std::string>{"after 66"}));
  int items = 0;
  // Nodes are counted by id whatever their sub, so a duplicate stored under another sub would be
  // noticed.
  for (const TXmemNodeInfo& n : GLmemNodes()) items += n.used && n.id == 0x42;
  EXPECT_EQ(items, 1);
}

// Answers a type request by writing through pKind and pCls. Nothing is loaded, so par itself is
// returned as the non-null sign that the id is known.
void* typeAnswer(TXbitPar* par) {
  if (par->mode != kBitModeType || par->id != 0x801) return nullptr;
  *par->pKind = 9;
  *par->pCls = 17;
  return par;
}

TEST_F(BitTest, TypeComesFromTheCacheAGeneratorOrTheStoredEntry) {
  write("a.bit", tools::writeReleaseBit({{0x802, 0, tools::makeStoredEntry(0, 10, 18, 255, {}, bytesOf("lvl")), {}}}));
  GLbitFilePath("a.bit");
  GLbitGenAdd(50, typeAnswer);
  struct Case {
    unsigned id;
    bool known;
    unsigned kind, cls;
  };
  // Loading and then freeing the entry leaves no cached item, so its type has to be read from the
  // stored entry.
  GLbitGet(0x802, 0, 10, 18);
  GLmemFree(0x802, 0);
  // Kind and class are bytes 1 and 2 of an item's header. Setting them by hand gives 0x803 a type
  // that exists solely in the cache.
  auto* cached = static_cast<uint8_t*>(GLmemAlloc(16, 0x803, 0));
  cached[1] = 4;
  cached[2] = 12;
  const Case cases[] = {{0x801, true, 9, 17}, {0x802, true, 10, 18}, {0x803, true, 4, 12}, {0x804, false, 77, 77}};
  for (const Case& c : cases) {
    // 77 marks the outputs as untouched: for the unknown id 0x804 both must still hold it after
    // the call.
    unsigned kind = 77, cls = 77;
    EXPECT_EQ(GLbitGetType(c.id, 0, &kind, &cls), c.known) << std::hex << c.id;
    EXPECT_EQ(kind, c.kind) << std::hex << c.id;
    EXPECT_EQ(cls, c.cls) << std::hex << c.id;
  }
  EXPECT_EQ(GLmemFind(0x802, 0), nullptr);  // not loaded by asking its type
}

TEST_F(BitTest, TheGeneratorTableHoldsAHundred) {
  // Filling the table to kBitGenMax must succeed with the same function added repeatedly; the next
  // addition throws instead of writing past the end.
  for (int i = 0; i < kBitGenMax; ++i) GLbitGenAdd(i, genA);
  EXPECT_THROW(GLbitGenAdd(5000, genA), testsupport::CrashError);
}

// ---- missing entries

TEST_F(BitTest, MissingSamplesAndTexturesGetCachedSubstitutes) {
  // The 275 bytes are 19 bytes of headers and 256 zero bytes of sound. The class was requested as
  // kBitAny, and the substitute settles on 9 in byte 2.
  const uint8_t* sample = static_cast<uint8_t*>(GLbitGet(0x1234, 7, 2, kBitAny));
  EXPECT_EQ(GLmemLength(sample), 275u);
  EXPECT_EQ(Bytes(sample, sample + 19), (Bytes{12, 2, 9, 255, 0, 0, 0, 0, 1, 0, 0, 0, 0x22, 0x56, 0, 0, 1, 0, 0}));
  EXPECT_EQ(Bytes(sample + 19, sample + 275), Bytes(256, 0));

  // Here 26 bytes of headers precede 16 x 16 = 256 texels of 0xFF.
  const uint8_t* texture = static_cast<uint8_t*>(GLbitGet(0x5678, 0, 4, 12));
  EXPECT_EQ(GLmemLength(texture), 282u);
  EXPECT_EQ(Bytes(texture, texture + 26),
            (Bytes{12, 4, 12, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16, 0, 16, 0, 1, 0, 0, 0, 0, 0, 14, 0, 0, 0}));
  EXPECT_EQ(Bytes(texture + 26, texture + 282), Bytes(256, 0xFF));

  EXPECT_EQ(log(), "BIT #00000007.00001234 not found (2)\nBIT #00000000.00005678 not found (4)\n");
  // The substitutes stay in the cache: a repeated request returns the same pointer, and the
  // unchanged log shows that the warning is written once per entry.
  EXPECT_EQ(GLbitGet(0x1234, 7, 2, kBitAny), sample);
  EXPECT_EQ(GLbitGet(0x5678, 0, 4, 12), texture);
  EXPECT_EQ(log(), "BIT #00000007.00001234 not found (2)\nBIT #00000000.00005678 not found (4)\n");
}

TEST_F(BitTest, MissingEntriesOfOtherKindsAreFatalOrNullOnRequest) {
  try {
    GLbitGet(0xABC, 1, 7, 15);
    FAIL() << "no fatal error";
  } catch (const testsupport::CrashError& e) {
    EXPECT_STREQ(e.what(), "BIT entry #00000001.00000abc not found (and neither texture nor sample...)");
  }
  // With GLbitNoError set even kind 4, which otherwise gets a substitute texture, gives null, and
  // nothing is left in the cache.
  GLbitNoError = true;
  EXPECT_EQ(GLbitGet(0xABC, 1, 4, 12), nullptr);
  EXPECT_EQ(GLmemFind(0xABC, 1), nullptr);
}

TEST_F(BitTest, DamagedEntriesAreFatalOrNullOnRequest) {
  Bytes bad = tools::makeStoredEntry(1, 1, 11, 255, {}, bytesOf("aaaaaaaa"));
  bad[4] = 99;  // unpacked size no longer matches the stream
  write("a.bit", tools::writeReleaseBit({{0xABC, 0, bad, {}}}));
  GLbitFilePath("a.bit");
  // EXPECT_THROW checks the exception type alone, so the inner try compares the message and throws
  // again for the outer check.
  EXPECT_THROW(
      {
        try {
          GLbitGet(0xABC, 0, 1, 11);
        } catch (const testsupport::CrashError& e) {
          EXPECT_STREQ(e.what(), "BIT entry #00000000.00000abc damaged");
          throw;
        }
      },
      testsupport::CrashError);
  // The item for a failed unpack must not stay cached, or the next request would return its
  // unfinished contents as a hit.
  EXPECT_EQ(GLmemFind(0xABC, 0), nullptr);
  GLbitNoError = true;
  EXPECT_EQ(GLbitGet(0xABC, 0, 1, 11), nullptr);
}

TEST_F(BitTest, EveryMethodLoadsTheSameEntry) {
  // The mix makes the packers use different codes: long runs of x and of zeros, and a rising
  // sequence of 50 bytes that has no repeats and must be kept as literals.
  const Bytes data = cat({bytesOf("head"), Bytes(100, 'x'), sequence(50), Bytes(7, 0)});
  std::vector<tools::BitEntry> entries;
  for (uint8_t m = 0; m <= 4; ++m)
    entries.push_back({0x100u + m, 0, tools::storeEntry(m, 1, 11, 255, bytesOf("P"), data), {}});
  write("a.bit", tools::writeReleaseBit(entries));
  GLbitFilePath("a.bit");
  // storeEntry takes the P apart from the data, yet it must come out directly in front of the data
  // for every method.
  const std::string expected = "P" + std::string(data.begin(), data.end());
  for (uint8_t m = 0; m <= 4; ++m) EXPECT_EQ(payloadText(GLbitGet(0x100u + m, 0, 1, 11)), expected) << int(m);
}

// ---- display formats

Bytes grey() {
  Bytes rgb;
  for (int i = 0; i < 256; ++i) rgb.insert(rgb.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
  return rgb;
}

class BitFormats : public BitTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, before entries are written and opened.
    BitTest::SetUp();
    // Colour table 0 is the grey ramp reversed, table 1 the ramp at half brightness; the lookup is the ramp.
    Bytes reversed, half;
    for (int i = 0; i < 256; ++i) {
      reversed.insert(reversed.end(), 3, uint8_t(255 - i));
      half.insert(half.end(), 3, uint8_t(i / 2));
    }
    // Image 0x13 names colour table 2, which is absent both from the lookup and from this file.
    // One test expects that to fail; another supplies the table in a second file.
    std::vector<tools::BitEntry> entries = {
        {0x900, 0, tools::buildColourLookup(grey(), {reversed, half}), {}},
        {tools::colourTableId(0), 0, tools::buildColourTable(reversed), {}},
        {tools::colourTableId(1), 0, tools::buildColourTable(half), {}},
        {0x10,
         0,
         tools::buildImage({.cls = 2, .width = 2, .height = 2, .texels = {10, 20, 30, 40}, .colourIndex = 1}),
         {}},
        {0x11,
         0,
         tools::buildImage(
             {.cls = 3, .width = 4, .height = 2, .texels = {0, 0, 7, 8, 9, 0, 0, 0}, .colourIndex = 0, .method = 1}),
         {}},
        {0x12,
         0,
         tools::buildTexture({.width = 2,
                              .height = 2,
                              .levels = 2,
                              .texels = {2, 4, 6, 8},
                              .given = {},
                              .colourIndex = 1,
                              .method = 2}),
         {}},
        {0x13, 0, tools::buildImage({.cls = 4, .width = 3, .height = 1, .texels = {0, 1, 2}, .colourIndex = 2}), {}},
    };
    write("a.bit", tools::writeReleaseBit(entries));
    GLbitFilePath("a.bit");
  }
  static const uint8_t* payload(void* entry) { return static_cast<uint8_t*>(entry) + 12; }
};

TEST_F(BitFormats, PalettisedFormatRemapsImagesAndTexturesThroughTheLookup) {
  GLbitSetFormat(0x900u);
  const auto* image = static_cast<uint8_t*>(GLbitGet(0x10, 0, 0, 2));
  // Colour index 255 says that no colour table remains to be applied.
  EXPECT_EQ(image[3], 255);
  // The texels begin after 12 bytes of entry header and 24 of image header. Table 1 halves each
  // value, so 10, 20, 30, 40 become 5, 10, 15, 20, and the grey lookup maps each to itself.
  EXPECT_EQ(Bytes(image + 12 + 24, image + 12 + 28), (Bytes{5, 10, 15, 20}));

  // Table 0 maps v to 255 - v, so 7, 8, 9 become 248, 247, 246. Counts, skip codes and the zeros
  // around them must stay as they are; remapping such a zero would turn it into 255 and break the
  // row structure.
  const auto* coded = static_cast<uint8_t*>(GLbitGet(0x11, 0, 0, 3));
  // Row 1: skip 2 (0x82, 0), 2 texels; row 2: 1 texel, skip 3; skip codes keep their byte.
  EXPECT_EQ(Bytes(coded + 36, coded + 47), (Bytes{0x82, 0, 2, 248, 247, 0, 1, 246, 0x83, 0, 0}));

  // Both levels are remapped after unpacking: 2, 4, 6, 8 halve to 1, 2, 3, 4, and the average 5
  // becomes 2 by integer division.
  const auto* texture = static_cast<uint8_t*>(GLbitGet(0x12, 0, 4, 12));
  EXPECT_EQ(texture[3], 255);
  // Level 0 at payload offset 18, level 1 (one texel, the box average 5) behind it.
  EXPECT_EQ(Bytes(texture + 12 + 18, texture + 12 + 23), (Bytes{1, 2, 3, 4, 2}));
}

TEST_F(BitFormats, PalettisedRemapRejectsAColourIndexBeyondTheLookup) {
  // The lookup was built from two tables, so index 2 of image 0x13 is one past the last valid one.
  GLbitSetFormat(0x900u);
  EXPECT_THROW(GLbitGet(0x13, 0, 0, 4), testsupport::CrashError);
}

TEST_F(BitFormats, TrueColourWidensImagesAndPicksAnUnusedColourZero) {
  Bytes small(768, 0);
  const Bytes colours = {255, 0, 0, 0, 255, 0, 0, 0, 255};  // colours 1, 2, 3
  // Colour 0 keeps its three zero bytes, so the listed colours start at offset 3.
  std::copy(colours.begin(), colours.end(), small.begin() + 3);
  write("b.bit", tools::writeReleaseBit({{tools::colourTableId(2), 0, tools::buildColourTable(small), {}}}));
  // Opening b.bit adds to a.bit and does not replace it: image 0x13 still comes from the first
  // file, its colour table from the second.
  GLbitFilePath("b.bit");
  struct Case {
    unsigned r, g, b;
    unsigned bytes;
    std::vector<uint32_t> texels;  // colours 0, 1, 2
  };
  // Colour 0 must differ from the other colours so that it can be told apart, and 0x01 is the
  // lowest low byte that none of them uses. The third set of masks spans 24 bits and therefore
  // needs three bytes per texel.
  const Case cases[] = {
      {0xF800, 0x07E0, 0x001F, 2, {0x01, 0xF800, 0x07E0}},            // colour 0: low bytes 0x00 and 0xE0 taken
      {0x7C00, 0x03E0, 0x001F, 2, {0x01, 0x7C00, 0x03E0}},            // new masks: converted again
      {0xFF0000, 0x00FF00, 0x0000FF, 3, {0x01, 0xFF0000, 0x00FF00}},  // three bytes per texel
  };
  for (const Case& c : cases) {
    // Changing the masks drops the cached image; otherwise the second round would get the texels
    // of the first.
    GLbitSetFormat(c.r, c.g, c.b);
    auto* entry = static_cast<uint8_t*>(GLbitGet(0x13, 0, 0, 4));
    TXbitEntryHdr hdr;
    // Copying into a local header avoids reading the byte buffer through a pointer of another
    // type.
    std::memcpy(&hdr, entry, sizeof hdr);
    EXPECT_EQ(hdr.colourIndex, 255);
    EXPECT_EQ(hdr.texelBytes, c.bytes);
    EXPECT_EQ(hdr.colour0, c.texels[0]);
    EXPECT_EQ(GLmemLength(entry), 12 + 24 + 3 * c.bytes);
    for (unsigned t = 0; t < 3; ++t) {
      uint32_t v = 0;
      // Texels are stored low byte first: 0x00 followed by 0xF8 gives 0xF800.
      for (unsigned k = 0; k < c.bytes; ++k) v |= uint32_t(entry[36 + t * c.bytes + k]) << (8 * k);
      EXPECT_EQ(v, c.texels[t]) << std::hex << c.r << " texel " << t;
    }
  }
}

TEST_F(BitTest, AColourTableThatAsksForAColourTableIsDamage) {
  // Two "colour tables" stored as images that name each other as their colour table.
  const Bytes texels(4, 1);
  write("a.bit", tools::writeReleaseBit(
                     {{tools::colourTableId(1),
                       0,
                       tools::buildImage({.cls = 2, .width = 2, .height = 2, .texels = texels, .colourIndex = 2}),
                       {}},
                      {tools::colourTableId(2),
                       0,
                       tools::buildImage({.cls = 2, .width = 2, .height = 2, .texels = texels, .colourIndex = 1}),
                       {}}}));
  GLbitFilePath("a.bit");
  GLbitSetFormat(0xF800u, 0x07E0u, 0x001Fu);
  // Converting table 1 needs table 2, whose own conversion needs table 1 again. Loading must stop
  // at this nesting, as following it would never end.
  EXPECT_THROW(GLbitGet(tools::colourTableId(1), 0, 0, 2), testsupport::CrashError);
  GLbitNoError = true;
  EXPECT_EQ(GLbitGet(tools::colourTableId(2), 0, 0, 2), nullptr);
}

TEST_F(BitFormats, AFormatChangeFlushesTheCache) {
  // The pointer is valid only until the format changes, since the change frees the item.
  void* raw = GLbitGet(0x10, 0, 0, 2);
  EXPECT_EQ(static_cast<uint8_t*>(raw)[3], 1);  // format none: colour index still to apply
  GLbitSetFormat(0x900u);
  EXPECT_EQ(GLmemFind(0x10, 0), nullptr);
  GLbitSetFormat(0x900u);  // the same format again keeps the cache
  void* remapped = GLbitGet(0x10, 0, 0, 2);
  GLbitSetFormat(0x900u);
  EXPECT_EQ(GLmemFind(0x10, 0), remapped);
  GLbitSetFormat();
  EXPECT_EQ(GLmemFind(0x10, 0), nullptr);
  EXPECT_EQ(GLmemFind(0x900, 0), nullptr);  // the lookup is unlocked and gone too
}

TEST_F(BitTest, LoadLogNamesTheEntry) {
  write("a.bit", tools::writeReleaseBit({dataEntry(0x42, "x", 0, "forty-two.dat")}));
  GLbitFilePath("a.bit");
  // With this switched on, a request is logged before its outcome is known: 0x43 exists nowhere
  // and still gets a line, without the bracketed name. GLbitNoError keeps that request from ending
  // in a substitute or a fatal error.
  GLbitGetWarning(true);
  GLbitGet(0x42, 0, 1, 11);
  GLbitNoError = true;
  GLbitGet(0x43, 2, 1, 11);
  EXPECT_EQ(log(), "bit load 00000000.00000042 [forty-two.dat]\nbit load 00000002.00000043\n");
}

}  // namespace
