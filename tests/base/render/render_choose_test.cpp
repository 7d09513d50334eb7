// Driver and screen-mode choice over fake driver lists and the recording driver: the size list and its filter,
// option boxes at the memory limits, stored configurations rebuilt (and damaged ones), the opening driver,
// scripted dialogs (OK, cancel, close), the unseen "*" choice and the simple chooser.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/xregistry.h"
#include "data/xlanguage.h"
#include "platform/dialog.h"
#include "platform/notifier.h"
#include "platform/settings_root.h"
#include "render/xrender.h"
#include "render/xrender_choose.h"
#include "render/xrender_rec.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using namespace XRenderChoose;
using platform::dialogClick;
using platform::dialogClose;
using platform::dialogScroll;

// Filled by position in standardDrivers(), so the member order matters: z32 comes before
// truecolor, and swapping two of the bools would still compile.
struct FakeDriver {
  std::string name, description;
  bool hardware = false, zBuffer = true, z32 = false, truecolor = false;
  unsigned videoMemory = 0;
  std::vector<std::pair<unsigned, unsigned>> modes;
};

// Global because the enumerator is registered as a plain function and can't carry state. SetUp
// refills the list, and a test that changes it has to enumerate again before the renderer table
// follows.
std::vector<FakeDriver> gFakes;
// Keeps the flags of the latest enumeration, so a test can check what the chooser asked for.
unsigned gEnumFlags = 0;

// Copies each fake into a fresh slot of the renderer table, in list order, which is what makes the
// driver index constants below valid. A null slot ends the pass early. All modes are added at
// 16-bit depth; the deep options come from the z32 and truecolor flags instead.
void enumerateFakes(unsigned flags) {
  gEnumFlags = flags;
  for (const FakeDriver& f : gFakes) {
    XRender::tRenderer* r = XRender::add();
    if (!r) return;
    std::snprintf(r->name, sizeof r->name, "%s", f.name.c_str());
    std::snprintf(r->description, sizeof r->description, "%s", f.description.c_str());
    r->info.available = true;
    r->info.hardware = f.hardware;
    r->info.zBuffer = f.zBuffer;
    r->info.z32 = f.z32;
    r->info.truecolor = f.truecolor;
    r->videoMemory = f.videoMemory;
    for (const auto& [w, h] : f.modes) XRender::addMode(*r, w, h, kDepth16);
  }
}

constexpr unsigned kMiB = 1u << 20;

// Drivers: 0 a hardware device, 1 a palettised driver the dialog does not list, 2 a software driver with 4 MiB,
// 3 the recording driver (two modes, 8 MiB). Sizes offered: 320x200, 640x480, 800x600, 1024x768.
std::vector<FakeDriver> standardDrivers() {
  // KRX and KRZ have the same flags except zBuffer, which is off for KRX. The 1024x768 mode of KRZ
  // is there to be refused: 1024 * 768 * 6 = 4 718 592 bytes, more than its 4 194 304.
  return {
      {"display/OpenGL",
       "hardware device",
       true,
       true,
       true,
       true,
       256 * kMiB,
       {{320, 200}, {640, 480}, {800, 600}, {1024, 768}}},
      {"KRX", "palettised", false, false, false, false, 4 * kMiB, {{320, 200}}},
      {"KRZ", "software 16 bit", false, true, false, false, 4 * kMiB, {{320, 200}, {640, 480}, {1024, 768}}},
  };
}
// Indices into XRender::rend. They hold as long as the fakes are enumerated before the recording
// driver; index 1 is the palettised driver.
constexpr int kHardware = 0, kSoftware = 2, kRec = 3;
// A size button's id is kIdSize plus the position in the size list, which is sorted by area and
// shared by all listed drivers. It is not a mode index of a driver.
constexpr int kSize320 = kIdSize, kSize640 = kIdSize + 1, kSize800 = kIdSize + 2, kSize1024 = kIdSize + 3;

// Gives each test its own settings folder, captured notices and a freshly enumerated driver table.
// The platform replacements are members, so they are in place before SetUp opens the registry and
// are still there when TearDown closes it.
class RenderChoose : public ::testing::Test {
 protected:
  // The fakes' enumerator has to be registered before the recording driver, and both before
  // enumerate(), or the driver indices shift. The recorder is reset first because the reset would
  // otherwise undo the mode count set after it.
  void SetUp() override {
    GLregistryInit("Quelm", 1, true);
    GLlanguageSet(kLanguageEnglish);
    GLrenderChooseSkip = false;
    gFakes = standardDrivers();
    GLrenderAddEnumerator(10, 0, enumerateFakes);
    GLrenderRecReset();
    GLrenderRec().modeCount = 2;
    GLrenderRecRegister();
    enumerate();
  }
  // The renderer table, skip flag, language and recorder are globals that outlive the fixture, so
  // they are put back here. Setting nrRend to -1 marks the table as not enumerated. The registry
  // closes last, while the temporary folder still exists.
  void TearDown() override {
    GLrenderChooseSkip = false;
    GLrenderRemoveEnumerator(enumerateFakes);
    GLrenderRecUnregister();
    GLrenderRecReset();
    XRender::nrRend = -1;
    GLlanguageReset();
    GLregistryExit();
  }
  // The recording driver gets its memory after the enumeration, through a lookup by name. With 8
  // MiB even 800x600 at 16 bytes a pixel fits: 7 680 000 of 8 388 608 bytes. A missing driver is
  // skipped.
  void enumerate() {
    GLrenderInit(0u);
    const int rec = GLrenderFind("REC");
    if (rec >= 0) XRender::rend[rec].videoMemory = 8 * kMiB;
  }

  struct Choice {
    int driver, mode, flags;
  };
  // Plays the script against the three-argument chooser with the dialog backend replaced for this
  // call. The records are copied out because the scripted backend is local. Each call replaces the
  // earlier ones, so an empty list afterwards means that no dialog was shown.
  Choice choose(platform::DialogScript script) {
    platform::ScriptedDialogs dialogs(std::move(script));
    platform::ScopedBackend<platform::Dialogs> scoped(platform::dialogsSeam(), dialogs);
    // -7 is neither a valid index nor the -1 of a cancelled choice, so an output that the chooser
    // left untouched shows up in a comparison.
    Choice c{-7, -7, -7};
    c.driver = GLrenderChoose(nullptr, c.mode, c.flags);
    records = dialogs.records();
    return c;
  }
  // The control states the dialog showed last.
  const platform::ControlState& shown(int id) const {
    // Needs an earlier choose() that showed a dialog, since back() on an empty list is undefined.
    for (const platform::ControlState& c : records.back().snapshots.back().controls)
      if (c.id == id) return c;
    // Static because the function returns a reference; an unknown id yields this default state.
    static const platform::ControlState none;
    return none;
  }
  std::string storedDefault() const {
    char buffer[200] = {};
    unsigned size = sizeof buffer;
    return GLregistryRead("renderInit", "default", buffer, &size, nullptr) ? std::string(buffer, size) : "<none>";
  }
  // Reads the configuration back through the decoder under the driver's id. The largest one, 100
  // records, takes 8 + 100 * 12 = 1208 bytes, so 2000 are enough. If nothing is stored, a
  // default-constructed configuration comes back.
  TXrenderConfig stored(int driver) const {
    std::vector<unsigned char> bytes(2000);
    unsigned size = unsigned(bytes.size());
    TXrenderConfig cfg;
    if (GLregistryRead("renderInit", renderId(driver).c_str(), bytes.data(), &size, nullptr))
      decodeModeConfig(bytes.data(), size, cfg);
    return cfg;
  }

  // The order of these members matters: each scoped backend refers to the object declared before
  // it, and destruction runs in reverse, so the seam is released before its target goes away.
  testsupport::TempDir temp;
  platform::FolderSettingsRoots roots{temp.path().string()};
  platform::ScopedBackend<platform::SettingsRoots> scopedRoots{platform::settingsRootsSeam(), roots};
  platform::RecordingNotifier notices;
  platform::ScopedBackend<platform::Notifier> scopedNotices{platform::notifierSeam(), notices};
  std::vector<platform::DialogRecord> records;
};

// Little-endian stored configuration bytes, written by hand.
std::string configBytes(int32_t count, int32_t selected, const std::vector<TXrenderConfigMode>& modes) {
  // The count is written as given and not taken from the list, so that a test can claim more
  // records than it supplies. The layout is an 8-byte header, then 12 bytes a record.
  std::string out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
  };
  // The casts keep the bit pattern of negative values: -1 becomes four FF bytes.
  u32(uint32_t(count));
  u32(uint32_t(selected));
  for (const TXrenderConfigMode& m : modes) {
    u32(m.width);
    u32(m.height);
    out += {char(m.triple), char(m.truecolor), char(m.z32), char(m.marker)};
  }
  return out;
}

// ASSERT_TRUE returns from this helper alone; after a failed write the calling test still runs on.
void storeConfig(const std::string& value, const std::string& bytes) {
  ASSERT_TRUE(GLregistryWrite("renderInit", value.c_str(), bytes.data(), unsigned(bytes.size()), 3));
}

// Takes the options in their stored order: triple, truecolor, z32. The marker keeps its default.
TXrenderConfigMode rec(unsigned w, unsigned h, uint8_t triple = 0, uint8_t truecolor = 0, uint8_t z32 = 0) {
  TXrenderConfigMode m;
  m.width = w, m.height = h, m.triple = triple, m.truecolor = truecolor, m.z32 = z32;
  return m;
}

std::vector<std::string> sizesOf(const TXrenderConfig& cfg) {
  std::vector<std::string> out;
  for (int i = 0; i < cfg.count; ++i)
    out.push_back(std::to_string(cfg.mode[i].width) + "x" + std::to_string(cfg.mode[i].height));
  return out;
}

// The areas ascend from 64 000 over 307 200 and 480 000 to 786 432 pixels. A size is offered when
// at least one listed driver allows it.
TEST_F(RenderChoose, SizeListFiltersHardwareLowResolutionsAndMemoryAndSortsByArea) {
  std::vector<std::string> labels;
  for (const TXrenderModeList& s : sizeList()) labels.push_back(s.label);
  // 320x200 only from the software driver; 1024x768 only from the hardware one (six bytes a pixel exceed
  // 4 MiB); the palettised driver is not listed at all; 640x480 once.
  EXPECT_EQ(labels, (std::vector<std::string>{"320 x 200", "640 x 480", "800 x 600", "1024 x 768"}));
  EXPECT_EQ(listedDrivers(), (std::vector<int>{kHardware, kSoftware, kRec}));
  // For a hardware driver 400x300 is the smallest size allowed. Falling one pixel short on either
  // side is enough to refuse a mode, whatever the other side measures.
  EXPECT_FALSE(modeAllowed(kHardware, 399, 480));
  EXPECT_FALSE(modeAllowed(kHardware, 640, 299));
  EXPECT_TRUE(modeAllowed(kHardware, 400, 300));
}

// The comparison is strict: 640 * 480 * 6 = 1 843 200 bytes of memory refuse the mode, and one
// byte more allows it.
TEST_F(RenderChoose, ModeFilterNeedsSixBytesAPixelBelowTheVideoMemory) {
  XRender::rend[kSoftware].videoMemory = 6 * 640 * 480;
  EXPECT_FALSE(modeAllowed(kSoftware, 640, 480));
  XRender::rend[kSoftware].videoMemory = 6 * 640 * 480 + 1;
  EXPECT_TRUE(modeAllowed(kSoftware, 640, 480));
  // Zero memory is not taken to mean unknown: even a single pixel is refused.
  XRender::rend[kSoftware].videoMemory = 0;
  EXPECT_FALSE(modeAllowed(kSoftware, 1, 1));
}

// The id names the driver's registry value and is also what the default stores, so a change to
// this mapping would orphan stored choices.
TEST_F(RenderChoose, DriverIdsReplaceSlashesAndBackslashesWithHyphens) {
  const struct {
    const char* name;
    const char* id;
  } cases[] = {{"display/OpenGL", "display-OpenGL"}, {"a\\b/c", "a-b-c"}, {"KRZ", "KRZ"}, {"//", "--"}};
  for (const auto& c : cases) {
    std::snprintf(XRender::rend[kSoftware].name, sizeof XRender::rend[kSoftware].name, "%s", c.name);
    EXPECT_EQ(renderId(kSoftware), c.id) << c.name;
  }
  // nrRend is one past the last driver; an index out of range gives an empty id.
  EXPECT_EQ(renderId(XRender::nrRend), "");
}

// Option boxes of a driver offering both deep options, at w x h = 10000 pixels, the record all ticked.
TEST(RenderChooseOptions, BoxesFollowTheMemoryLimitsAtEightTwelveAndSixteenBytesAPixel) {
  // Each limit is tested at the exact byte count, which fails, and one byte above, which passes.
  // With a deep Z buffer, triple truecolor takes 3 * 4 + 4 = 16 bytes a pixel, so 160 000 bytes
  // are refused and 160 001 accepted. With a 16-bit Z buffer it is 3 * 4 + 2 = 14, giving 140 000
  // and 140 001.
  TXrenderInfo both;
  both.z32 = both.truecolor = true;
  TXrenderInfo colourOnly;
  colourOnly.truecolor = true;
  TXrenderInfo plain;
  const struct {
    const TXrenderInfo* info;
    unsigned memory;
    TXrenderConfigMode record;
    bool enabled[3];  // triple, truecolor, Z
    bool checked[3];
    uint8_t triple, truecolor;  // the record after the rules
  } cases[] = {
      {&both, 160001, rec(100, 100, 1, 1, 1), {1, 1, 1}, {1, 1, 1}, 1, 1},
      {&both, 160000, rec(100, 100, 1, 1, 1), {0, 1, 1}, {0, 1, 1}, 0, 1},
      {&both, 120001, rec(100, 100, 1, 1, 1), {0, 1, 1}, {0, 1, 1}, 0, 1},
      {&both, 120000, rec(100, 100, 1, 1, 1), {0, 0, 1}, {0, 0, 1}, 0, 0},
      {&both, 80001, rec(100, 100, 1, 1, 1), {0, 0, 1}, {0, 0, 1}, 0, 0},
      {&both, 80000, rec(100, 100, 1, 1, 1), {0, 0, 0}, {0, 0, 0}, 1, 1},
      // Z allowed but off: truecolor needs 14, triple 14 (truecolor on) bytes a pixel.
      {&both, 160001, rec(100, 100, 1, 1, 0), {1, 1, 1}, {1, 1, 0}, 1, 1},
      {&colourOnly, 140001, rec(100, 100, 1, 1, 1), {1, 1, 0}, {1, 1, 0}, 1, 1},
      {&colourOnly, 140000, rec(100, 100, 1, 1, 1), {0, 1, 0}, {0, 1, 0}, 0, 1},
      {&colourOnly, 100000, rec(100, 100, 1, 1, 1), {1, 0, 0}, {1, 0, 0}, 1, 1},
      {&colourOnly, 80000, rec(100, 100, 1, 1, 1), {0, 0, 0}, {0, 0, 0}, 1, 1},
      // Neither deep option: triple buffering of 16-bit buffers needs 8 bytes a pixel.
      {&plain, 80001, rec(100, 100, 1, 1, 1), {1, 0, 0}, {1, 0, 0}, 1, 1},
      {&plain, 80001, rec(100, 100, 0, 1, 1), {1, 0, 0}, {0, 0, 0}, 0, 1},
      // 4 MiB at 1024 x 768: a deep Z buffer needs 12 582 912 bytes.
      {&both, 4 * kMiB, rec(1024, 768, 1, 1, 1), {0, 0, 0}, {0, 0, 0}, 1, 1},
  };
  int row = 0;
  for (const auto& c : cases) {
    // The function returns both what the boxes show and an adjusted record, and the two can
    // differ. At 80 000 bytes all boxes are disabled and unticked, yet the record keeps its triple
    // and truecolor ticks; at 120 000 both are cleared from the record as well.
    const TXrenderOptionBoxes o = optionBoxes(*c.info, c.memory, c.record.width, c.record.height, c.record);
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(o.enabled[b], c.enabled[b]) << "row " << row << " box " << b;
      EXPECT_EQ(o.checked[b], c.checked[b]) << "row " << row << " box " << b;
    }
    EXPECT_EQ(o.record.triple, c.triple) << "row " << row;
    EXPECT_EQ(o.record.truecolor, c.truecolor) << "row " << row;
    // In all the rows the Z tick of the record passes through unchanged, even where its box is
    // disabled and shown unticked.
    EXPECT_EQ(o.record.z32, c.record.z32) << "row " << row;
    ++row;
  }
}

// The preselection goes by size and not by position: 640x480 is record 1 of the software driver
// but record 0 of the recording driver, which has nothing smaller.
TEST_F(RenderChoose, NothingStoredListsTheAllowedModesAndSelects640x480) {
  TXrenderConfig cfg;
  readModeConfig(kSoftware, cfg);
  EXPECT_EQ(sizesOf(cfg), (std::vector<std::string>{"320x200", "640x480"}));
  EXPECT_EQ(cfg.selected, 1);
  readModeConfig(kRec, cfg);
  EXPECT_EQ(sizesOf(cfg), (std::vector<std::string>{"640x480", "800x600"}));
  EXPECT_EQ(cfg.selected, 0);
}

// With index 0 selected the remembered 800x600 is lost, and the choice falls to record 0, now
// 320x200. Index 1 stays on 640x480, which did not move. A stored -1 also gives record 0, not the
// 640x480 preselection used when nothing is stored.
TEST_F(RenderChoose, RebuildDropsLostSizesKeepsTicksAndFallsBackToRecordZero) {
  const std::vector<TXrenderConfigMode> modes = {rec(800, 600), rec(640, 480, 1, 0, 0), rec(320, 200)};
  const struct {
    int32_t selected;
    int expectSelected;
  } cases[] = {{0, 0}, {1, 1}, {-1, 0}};
  for (const auto& c : cases) {
    storeConfig("KRZ", configBytes(3, c.selected, modes));
    TXrenderConfig cfg;
    readModeConfig(kSoftware, cfg);
    // 800x600 is gone from the driver: the last record moves into its place.
    EXPECT_EQ(sizesOf(cfg), (std::vector<std::string>{"320x200", "640x480"})) << c.selected;
    // The tick belongs to the record and survives the rebuild with it.
    EXPECT_EQ(cfg.mode[1].triple, 1);
    EXPECT_EQ(cfg.selected, c.expectSelected) << c.selected;
  }
}

// The stored record keeps its place at the front and the driver's other allowed sizes follow in
// mode order, so the list of a driver need not be sorted by area. 320x200 stays out, being below
// the hardware minimum.
TEST_F(RenderChoose, NewSizesAreAppendedWithOptionsOff) {
  storeConfig("display-OpenGL", configBytes(1, 0, {rec(1024, 768, 1, 1, 1)}));
  TXrenderConfig cfg;
  readModeConfig(kHardware, cfg);
  EXPECT_EQ(sizesOf(cfg), (std::vector<std::string>{"1024x768", "640x480", "800x600"}));
  EXPECT_EQ(cfg.selected, 0);
  EXPECT_EQ(cfg.mode[1].triple + cfg.mode[1].truecolor + cfg.mode[1].z32, 0);
}

// In the first case the expected order fits new sizes being appended before lost ones are dropped:
// 1280x1024, 640x480 gains 320x200 at the end, which then moves into the lost first place. 640x480
// stays at index 1 and remains selected. The last two cases differ in length: a complete 8-byte
// header with no records selects record 0, while five bytes are too short for a header and count
// as nothing stored.
TEST_F(RenderChoose, DamagedStoredRecordsAreCappedAndABadIndexSelectsNone) {
  const struct {
    std::string bytes;
    std::vector<std::string> sizes;
    int selected;
  } cases[] = {
      // Claims 50 records, holds two: only the two are read (the lost 1280x1024 goes in the rebuild).
      {configBytes(50, 1, {rec(1280, 1024), rec(640, 480)}), {"320x200", "640x480"}, 1},
      // Selected index past the records, and a negative one: none remembered, record 0.
      {configBytes(1, 7, {rec(320, 200, 1)}), {"320x200", "640x480"}, 0},
      {configBytes(1, -9, {rec(320, 200, 1)}), {"320x200", "640x480"}, 0},
      // A negative count reads as no records; 640x480 stays remembered only when nothing was read.
      {configBytes(-3, 0, {}), {"320x200", "640x480"}, 0},
      {"short", {"320x200", "640x480"}, 1},
  };
  for (const auto& c : cases) {
    storeConfig("KRZ", c.bytes);
    TXrenderConfig cfg;
    readModeConfig(kSoftware, cfg);
    EXPECT_EQ(sizesOf(cfg), c.sizes) << c.bytes.size();
    EXPECT_EQ(cfg.selected, c.selected) << c.bytes.size();
  }
}

// Index 99 is the last valid one after the cap.
TEST(RenderChooseConfig, DecodingCapsTheCountAtAHundredAndTheBytesGiven) {
  std::string bytes = configBytes(1000, 99, std::vector<TXrenderConfigMode>(100, rec(1, 2, 1, 1, 1)));
  TXrenderConfig cfg;
  ASSERT_TRUE(decodeModeConfig(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), cfg));
  EXPECT_EQ(cfg.count, 100);
  EXPECT_EQ(cfg.selected, 99);
  // 8 + 36 + 11 = 55 bytes hold three whole records and 11 of the 12 bytes of a fourth, which is
  // ignored. Index 99 then lies past the records and becomes -1.
  ASSERT_TRUE(decodeModeConfig(reinterpret_cast<const unsigned char*>(bytes.data()), 8 + 12 * 3 + 11, cfg));
  EXPECT_EQ(cfg.count, 3);
  EXPECT_EQ(cfg.selected, -1);
  // Seven bytes are less than the header. The call fails and also clears the count left by the
  // previous decode, so a caller does not see old records.
  EXPECT_FALSE(decodeModeConfig(reinterpret_cast<const unsigned char*>(bytes.data()), 7, cfg));
  EXPECT_EQ(cfg.count, 0);
}

// Two records give 2 * 12 + 8 = 32 bytes. The marker is set in the first record to show that it is
// working state and is not saved.
TEST(RenderChooseConfig, EncodingWritesCountTimesTwelvePlusEightLittleEndianBytes) {
  TXrenderConfig cfg;
  cfg.count = 2;
  cfg.selected = 1;
  cfg.mode[0] = rec(640, 480, 1, 0, 1);
  cfg.mode[0].marker = 1;
  cfg.mode[1] = rec(800, 600, 0, 1, 0);
  const std::vector<unsigned char> bytes = encodeModeConfig(cfg);
  const std::string expect = configBytes(2, 1, {rec(640, 480, 1, 0, 1), rec(800, 600, 0, 1, 0)});
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expect) << "marker stored as 0";
}

// The length 8 in the REC case is needed to keep the embedded zero in the string; the stored name
// ends there and the rest is ignored. A name that matches no listed driver falls back to the
// hardware one, and so does KRX, which exists but is not listed.
TEST_F(RenderChoose, OpeningDriverIsTheStoredDefaultInAnyCaseElseTheLastHardwareOne) {
  const struct {
    std::string stored;
    int driver;
  } cases[] = {{"krz", kSoftware},  {"DISPLAY-OPENGL", kHardware},      {std::string("REC\0junk", 8), kRec},
               {"KRX", kHardware},  // not listed
               {"gone", kHardware}, {std::string(100, 'x'), kHardware}, {std::string(150, 'x'), kHardware}};
  for (const auto& c : cases) {
    ASSERT_TRUE(GLregistryWrite("renderInit", "default", c.stored.data(), unsigned(c.stored.size()), 1));
    EXPECT_EQ(openingDriver(), c.driver) << c.stored.substr(0, 20);
  }
  // The registry still holds the unmatched name of the last case, so this exercises the fallback
  // alone.
  XRender::rend[kHardware].info.hardware = false;
  EXPECT_EQ(openingDriver(), kRec) << "no hardware driver: the last listed one";
}

// A hundred bytes leave no room for a terminator within the value, so the reader must go by the
// size it gets. The stored letters are upper case and the driver's are lower case, so the match
// ignores case at full length too.
TEST_F(RenderChoose, DefaultOfAHundredUnterminatedBytesIsReadAsThoseBytes) {
  std::snprintf(XRender::rend[kSoftware].name, sizeof XRender::rend[kSoftware].name, "%s",
                std::string(100, 'k').c_str());
  const std::string stored(100, 'K');
  ASSERT_TRUE(GLregistryWrite("renderInit", "default", stored.data(), 100, 1));
  EXPECT_EQ(readDefault(), stored);
  EXPECT_EQ(openingDriver(), kSoftware);
}

// Closing at once is enough, as the record holds the template the dialog was opened with.
TEST_F(RenderChoose, TemplateLaysOutDriversSizesInThreeColumnsOptionsAndButtons) {
  choose({dialogClose()});
  ASSERT_EQ(records.size(), 1u);
  const platform::DialogTemplate& t = records[0].layout;
  EXPECT_EQ(t.caption, "Please choose 3d render driver");
  EXPECT_EQ(t.width, 260);
  EXPECT_EQ(t.fontPoints, 8);
  auto at = [&](int id) {
    for (const platform::DialogControl& c : t.controls)
      if (c.id == id) return std::vector<int>{c.x, c.y, c.width, c.height};
    // An unknown id gives an empty vector, which the check for the missing button relies on.
    return std::vector<int>{};
  };
  EXPECT_EQ(at(kIdDriver + kHardware), (std::vector<int>{25, 20, 280, 10}));
  // The id uses the driver index 3, but the row counts listed drivers: the recording driver is
  // third, at y = 20 + 2 * 10 = 40.
  EXPECT_EQ(at(kIdDriver + kRec), (std::vector<int>{25, 40, 280, 10}));
  EXPECT_TRUE(at(kIdDriver + 1).empty()) << "the palettised driver has no button";
  // Four sizes: two rows of up to three columns 80 units apart.
  EXPECT_EQ(at(kSize320), (std::vector<int>{25, 70, 80, 10}));
  // Columns fill from top to bottom. Four sizes in three columns need two rows, so the second size
  // goes below the first, the third starts the column at x = 105 and the third column stays empty.
  EXPECT_EQ(at(kSize640), (std::vector<int>{25, 80, 80, 10}));
  EXPECT_EQ(at(kSize800), (std::vector<int>{105, 70, 80, 10}));
  EXPECT_EQ(at(kSize1024), (std::vector<int>{105, 80, 80, 10}));
  EXPECT_EQ(at(kIdTriple), (std::vector<int>{25, 110, 280, 10}));
  EXPECT_EQ(at(kIdZ32), (std::vector<int>{25, 130, 280, 10}));
  EXPECT_EQ(at(kIdOk), (std::vector<int>{135, 150, 50, 14}));
  EXPECT_EQ(at(kIdCancel), (std::vector<int>{205, 150, 50, 14}));
  // The buttons end at 150 + 14 = 164, and 5 units of margin follow.
  EXPECT_EQ(t.height, 169);
}

// Radio buttons are left out because they show driver descriptions and size labels, which are not
// translated. The remaining texts are compared in template order, so moving a control breaks this
// test as well.
TEST_F(RenderChoose, TextsFollowTheLanguage) {
  GLlanguageSet(kLanguageGerman);
  choose({dialogClose()});
  const platform::DialogTemplate& t = records[0].layout;
  EXPECT_EQ(t.caption, "Bitte 3D-Treiber auswählen");
  std::vector<std::string> texts;
  for (const platform::DialogControl& c : t.controls)
    if (c.kind != platform::ControlKind::radio) texts.push_back(c.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Die folgenden Treiber sind verfügbar:",
                                             "Verfügbare Bildschirmauflösungen:", "Optionen:", "Triple buffering",
                                             "Truecolor rendering", "24/32-Bit Z-Buffer", "O&k", "Abbruch"}));
}

// The first snapshot is taken before any scripted event, so it shows the state the dialog sets up
// itself.
TEST_F(RenderChoose, OpeningTicksTheDriverAndItsStoredSizeAndEnablesOnlyItsSizes) {
  choose({});
  const platform::DialogSnapshot& open = records[0].snapshots.front();
  // Returns the pair as checked, then enabled.
  auto state = [&](int id) {
    for (const platform::ControlState& c : open.controls)
      if (c.id == id) return std::pair(c.checked, c.enabled);
    return std::pair(false, false);
  };
  EXPECT_EQ(state(kIdDriver + kHardware), std::pair(true, true));
  EXPECT_EQ(state(kIdDriver + kSoftware), std::pair(false, true));
  EXPECT_EQ(state(kSize320), std::pair(false, false)) << "the hardware driver lacks 320x200";
  EXPECT_EQ(state(kSize640), std::pair(true, true));
  EXPECT_EQ(state(kSize1024), std::pair(false, true));
  EXPECT_EQ(state(kIdZ32), std::pair(false, true));
}

// The clicks on 1024x768 and the Z box are there to be ignored: the software driver is short of
// memory for the first and lacks the second. Had the size click counted, the mode below would
// differ.
TEST_F(RenderChoose, ScriptedClicksChooseDriverSizeAndOptionsAndOkWritesTheDefault) {
  const Choice c = choose({dialogClick(kIdDriver + kSoftware), dialogClick(kSize320), dialogClick(kSize1024),
                           dialogClick(kIdTriple), dialogClick(kIdZ32), dialogClick(kIdOk)});
  EXPECT_EQ(c.driver, kSoftware);
  EXPECT_EQ(c.mode, GLrenderFind(kSoftware, 320, 200));
  EXPECT_EQ(c.flags, kChooseTriple);
  EXPECT_EQ(records[0].result, 1);
  EXPECT_EQ(storedDefault(), std::string("KRZ\0", 4));
  // The disabled 1024x768 and Z boxes did nothing; the software driver's list keeps the choice and tick.
  const TXrenderConfig cfg = stored(kSoftware);
  // Stops the test before a selection of -1 is used as an array index.
  ASSERT_GE(cfg.selected, 0);
  EXPECT_EQ(cfg.mode[cfg.selected].width, 320u);
  EXPECT_EQ(cfg.mode[cfg.selected].triple, 1);
  EXPECT_EQ(cfg.mode[cfg.selected].z32, 0);
  EXPECT_FALSE(shown(kIdZ32).enabled);
  EXPECT_FALSE(shown(kIdTrueColor).enabled);
}

// Size and ticks live in each driver's own configuration. Going to the recording driver and back
// restores 1024x768 with the Z tick, and truecolor is off again after two clicks.
TEST_F(RenderChoose, ClickingAnOptionAgainUnticksItAndEachDriverKeepsItsOwnSize) {
  const Choice c = choose({dialogClick(kSize1024), dialogClick(kIdZ32), dialogClick(kIdTrueColor),
                           dialogClick(kIdTrueColor), dialogClick(kIdDriver + kRec), dialogClick(kSize800),
                           dialogClick(kIdDriver + kHardware), dialogClick(kIdOk)});
  EXPECT_EQ(c.driver, kHardware);
  EXPECT_EQ(c.mode, GLrenderFind(kHardware, 1024, 768));
  EXPECT_EQ(c.flags, kChooseZ32);
  // The recording driver's size is stored although another driver was confirmed.
  EXPECT_EQ(stored(kRec).mode[stored(kRec).selected].width, 800u);
  // The default holds the id with its hyphen, not the driver name: 14 characters and the zero.
  EXPECT_EQ(storedDefault(), std::string("display-OpenGL\0", 15));
}

// Three snapshots are the opening one plus one for each of the two events played; the OK click
// after the end is not reached. The dialog results differ, 2 for cancel and -1 for close, but the
// chooser answers -1 to both.
TEST_F(RenderChoose, CancelAndCloseAnswerMinusOneAndLeaveTheDefault) {
  const struct {
    platform::DialogEvent step;
    int result;
  } cases[] = {{dialogClick(kIdCancel), 2}, {dialogClose(), -1}};
  for (const auto& k : cases) {
    const Choice c = choose({dialogClick(kIdDriver + kSoftware), k.step, dialogClick(kIdOk)});
    EXPECT_EQ(c.driver, -1);
    EXPECT_EQ(c.mode, -1);
    EXPECT_EQ(records[0].result, k.result);
    EXPECT_EQ(records[0].snapshots.size(), 3u) << "the script stops when the dialog ends";
    EXPECT_EQ(storedDefault(), "<none>");
  }
}

// The first choice has to be stored by a real dialog before the skip flag is set. The scripted
// cancel is a trap: if a dialog did appear, the second choice would answer -1.
TEST_F(RenderChoose, SkipReusesTheStoredChoiceWithoutShowingTheDialog) {
  const Choice first = choose({dialogClick(kIdDriver + kRec), dialogClick(kSize800), dialogClick(kIdOk)});
  ASSERT_EQ(first.driver, kRec);
  GLrenderChooseSkip = true;
  const Choice again = choose({dialogClick(kIdCancel)});
  EXPECT_TRUE(records.empty()) << "no dialog shown";
  EXPECT_EQ(again.driver, first.driver);
  EXPECT_EQ(again.mode, first.mode);
  EXPECT_EQ(again.flags, first.flags);
  // The chosen recording driver starts in that mode.
  ASSERT_TRUE(GLrenderInit(nullptr, again.driver, again.mode, again.flags | kRenderZBuffer));
  // The expected call is formatted from the same values, so it checks that driver, mode and flags
  // reach the recording driver unchanged, and that it was initialised once.
  char expect[64];
  std::snprintf(expect, sizeof expect, "Init %i %i 0x%02x", kRec, GLrenderFind(kRec, 800, 600),
                unsigned(again.flags | kRenderZBuffer));
  EXPECT_EQ(GLrenderRec().callsNamed("Init "), std::vector<std::string>{expect});
  GLrenderExit();
}

// The stored selection is 320x200 with a triple tick, which differs from the 640x480 preselection,
// so the result can only come from the registry.
TEST_F(RenderChoose, ADialogWithoutScriptConfirmsWhatItOpenedWith) {
  storeConfig("KRZ", configBytes(2, 0, {rec(320, 200, 1), rec(640, 480)}));
  ASSERT_TRUE(GLregistryWrite("renderInit", "default", "KRZ", 4, 1));
  const Choice c = choose({});
  EXPECT_EQ(c.driver, kSoftware);
  EXPECT_EQ(c.mode, GLrenderFind(kSoftware, 320, 200));
  EXPECT_EQ(c.flags, kChooseTriple);
}

// Both sources of drivers have to go, and nrRend has to be -1, so that the chooser enumerates
// again and finds nothing. Mode starts at 5 to show that -1 is written to it. The two calls cover
// both choosers, and each posts one notice.
TEST_F(RenderChoose, NoDriverShowsTheErrorAndAnswersMinusOne) {
  gFakes.clear();
  GLrenderRecUnregister();
  XRender::nrRend = -1;
  int mode = 5, flags = 5;
  EXPECT_EQ(GLrenderChoose(nullptr, mode, flags), -1);
  EXPECT_EQ(mode, -1);
  EXPECT_EQ(GLrenderChoose(nullptr), -1);
  ASSERT_EQ(notices.notices().size(), 2u);
  for (const auto& n : notices.notices()) {
    EXPECT_EQ(n.text, "Error!");
    EXPECT_EQ(n.caption, "No render driver found");
    EXPECT_EQ(n.icon, platform::NoticeIcon::error);
  }
}

// Both -1 and 0 drivers count as not enumerated. The flags are cleared in each round so that the
// value seen comes from this pass; 0xFFFFFFFD has all bits set except the one worth 2.
TEST_F(RenderChoose, NotEnumeratedYetEnumeratesAllButSoftwareDirect3D) {
  for (const int before : {-1, 0}) {
    XRender::nrRend = before;
    gEnumFlags = 0;
    choose({dialogClose()});
    EXPECT_EQ(gEnumFlags, 0xFFFFFFFDu) << before;
    EXPECT_GT(XRender::nrRend, 0);
  }
}

// The backend is set up by hand because choose() runs the other chooser. Snapshot 0 is the opening
// state, 1 follows the scroll to driver 2, and 2 follows the scroll to 99, which is held at the
// highest index, 3. OK then answers with that index.
TEST_F(RenderChoose, SimpleChooserStartsAtTheLastHardwareDriverAndFollowsTheUpDown) {
  platform::ScriptedDialogs dialogs(
      {dialogScroll(kIdSimpleUpDown, kSoftware), dialogScroll(kIdSimpleUpDown, 99), dialogClick(kIdOk)});
  platform::ScopedBackend<platform::Dialogs> scoped(platform::dialogsSeam(), dialogs);
  EXPECT_EQ(GLrenderChoose(nullptr), kRec);
  const platform::DialogRecord& r = dialogs.records()[0];
  EXPECT_EQ(r.layout.caption, "Choose 3D Driver");
  auto shownIn = [&](size_t snapshot, int id) {
    for (const platform::ControlState& c : r.snapshots[snapshot].controls)
      if (c.id == id) return c;
    return platform::ControlState{};
  };
  // Differs from the template's caption checked above, so the text is replaced when the dialog
  // opens.
  EXPECT_EQ(r.snapshots[0].caption, "Please choose 3d render driver");
  EXPECT_EQ(shownIn(0, kIdSimpleUpDown).position, kHardware);
  // The range runs up to the last driver index, so it is not limited to the drivers the full
  // dialog lists.
  EXPECT_EQ(shownIn(0, kIdSimpleUpDown).high, XRender::nrRend - 1);
  EXPECT_EQ(shownIn(0, kIdSimpleDescription).text, "hardware device");
  EXPECT_EQ(shownIn(0, kIdSimpleKind).text, "hardware renderer with 3d acceleration");
  EXPECT_EQ(shownIn(1, kIdSimpleDescription).text, "software 16 bit");
  EXPECT_EQ(shownIn(1, kIdSimpleKind).text, "software renderer without 3d acceleration");
  EXPECT_EQ(shownIn(2, kIdSimpleUpDown).position, kRec) << "kept in the range";
  EXPECT_EQ(shownIn(2, kIdSimpleDescription).text, "Recording driver");
}

// The dialog opens on the hardware driver, but closing it must not answer with that preselection.
TEST_F(RenderChoose, SimpleChooserClosedAnswersMinusOne) {
  platform::ScriptedDialogs dialogs({dialogClose()});
  platform::ScopedBackend<platform::Dialogs> scoped(platform::dialogsSeam(), dialogs);
  EXPECT_EQ(GLrenderChoose(nullptr), -1);
}

}  // namespace
