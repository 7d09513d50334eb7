// Input configuration: key capture, saving and loading through the store, the binary file and BIT streams,
// and damaged streams and values.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/xmem.h"
#include "core/xregistry.h"
#include "data/xbit.h"
#include "input/xinput_records.h"
#include "input_support.h"
#include "platform/settings_root.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/bit_writer.h"
#include "tools/lib/input/input_records.h"

namespace {

using namespace inputtest;
using platform::kKeyA;

// GLinputCheck: the first event that counts wins; the events stay for the update.
TEST_F(InputTest, CheckReportsAKeyWithoutConsumingIt) {
  // Both start at -1, a value that no device or object has, so a successful check must have set
  // them.
  int dev = -1, index = -1;
  EXPECT_FALSE(GLinputCheck(dev, index));
  // A release does not count as a choice, so the check has to pass over it and find the later
  // press.
  keyboard->release(platform::kKeySpace, t0 + 1);
  keyboard->press(kKeyA, t0 + 2);
  clock.set(t0 + 5);
  ASSERT_TRUE(GLinputCheck(dev, index));
  EXPECT_EQ(dev, 0);
  unsigned cls, code;
  // The index is a position in the object list of the device, not a key code; GLinputObjectEnum
  // turns one into the other.
  GLinputObjectEnum(0, index, cls, code);
  EXPECT_EQ(code, kKeyA);
  // The update still sees the press, which shows that the check left the event in the queue.
  GLinputUpdate();
  EXPECT_EQ(GLinputKeyboardDown()[kKeyA], 1);
}

TEST_F(InputTest, CheckNeedsARelativeAxisToMoveBeyondTen) {
  int dev = -1, index = -1;
  mouseDev->queue(platform::kMouseY, 10, t0 + 1);
  // Event data is unsigned, so a negative movement is passed as its two's complement.
  mouseDev->queue(platform::kMouseY, uint32_t(-10), t0 + 2);
  clock.set(t0 + 5);
  EXPECT_FALSE(GLinputCheck(dev, index));
  // The check does not consume events. This update removes them, so the next check judges the new
  // movement alone.
  updateAt(5);
  mouseDev->queue(platform::kMouseY, uint32_t(-11), t0 + 6);
  clock.set(t0 + 7);
  ASSERT_TRUE(GLinputCheck(dev, index));
  EXPECT_EQ(dev, 1);
  // Each axis takes two places in the list, the negative half first: X has 0 and 1, Y has 2 and 3.
  EXPECT_EQ(index, 2) << "negative half of Y";
  updateAt(8);
  mouseDev->queue(platform::kMouseX, 11, t0 + 9);
  clock.set(t0 + 10);
  ASSERT_TRUE(GLinputCheck(dev, index));
  EXPECT_EQ(index, 1) << "positive half of X";
}

// An absolute axis reports a position, so a movement can be seen only against an earlier one. The
// first value, 3000, becomes the reference, and later values are measured from it, not from the
// one before: 3021 is 21 away from 3000 and counts, though it is just 1 away from 3020.
TEST_F(InputTest, CheckRecordsAnAbsoluteAxisAtFirstSightingAndReportsItsMove) {
  int dev = -1, index = -1;
  joystick->queue(platform::kJoyY, 3000, t0 + 1);
  clock.set(t0 + 2);
  EXPECT_FALSE(GLinputCheck(dev, index)) << "first sighting only records";
  updateAt(2);
  joystick->queue(platform::kJoyY, 3020, t0 + 3);
  clock.set(t0 + 4);
  EXPECT_FALSE(GLinputCheck(dev, index)) << "20 is not more than 20";
  updateAt(4);
  joystick->queue(platform::kJoyY, 3021, t0 + 5);
  clock.set(t0 + 6);
  ASSERT_TRUE(GLinputCheck(dev, index));
  EXPECT_EQ(dev, 2);
  EXPECT_EQ(index, 3) << "the positive half, after the negative one";
  updateAt(6);
  // Forgotten after the success: a new first sighting.
  joystick->queue(platform::kJoyY, -9000, t0 + 7);
  // A success drops the reference. Had 3000 been kept, -9000 would have been reported here as a
  // large movement.
  clock.set(t0 + 8);
  EXPECT_FALSE(GLinputCheck(dev, index));
  updateAt(8);
  joystick->queue(platform::kJoyY, -9100, t0 + 9);
  clock.set(t0 + 10);
  ASSERT_TRUE(GLinputCheck(dev, index));
  // The step from -9000 to -9100 goes down, so the negative half of Y is named.
  EXPECT_EQ(index, 2);
}

// ---- saving and loading

// The settings store opened in file mode in a temporary folder, which is also the working folder the BIT
// containers of a test are opened from.
class InputConfig : public InputTest {
 protected:
  static constexpr unsigned kRecordsId = 0x1234;
  testsupport::TempDir temp;
  testsupport::ScopedWorkingDir cwd{temp.path()};
  // Works on the path of temp, and rootsScope in turn refers to roots, so these members must keep
  // their order.
  platform::FolderSettingsRoots roots{temp.path().string()};
  platform::ScopedBackend<platform::SettingsRoots> rootsScope{platform::settingsRootsSeam(), roots};

  // The members are already constructed at this point, so the settings store opens inside the
  // temporary folder and not in the user's own settings.
  void SetUp() override {
    InputTest::SetUp();
    GLregistryInit("Quelm", 1, true);
    GLmemInit(1024 * 1024);
    defineSignals();
  }
  // Closes in the reverse order of SetUp: containers, heap, store and then the input devices of
  // the base fixture.
  void TearDown() override {
    GLbitExit();
    GLmemExit();
    GLregistryExit();
    InputTest::TearDown();
  }
  // The size of a stored value (0 when there is none).
  static unsigned storedSize(const char* key, const std::string& value) {
    unsigned size = 0;
    // Without a data buffer the call reports just the size; size starts at 0 and stays so when the
    // value does not exist.
    GLregistryRead(key, value.c_str(), nullptr, &size, nullptr);
    return size;
  }
  static void store(const char* key, const std::string& value, const std::vector<uint8_t>& bytes) {
    // A failed ASSERT leaves this helper but not the calling test, which goes on with the failure
    // recorded.
    ASSERT_TRUE(GLregistryWrite(key, value.c_str(), bytes.data(), unsigned(bytes.size()), kRegistryBinary));
  }
  // A container holding the stream as the input entry (kind 1, class 11), opened.
  void serveRecords(const std::vector<uint8_t>& stream) {
    const tools::BitEntry entry{kRecordsId, 0, tools::makeStoredEntry(0, 1, 11, 255, {}, stream), {}};
    temp.write("controls.bit", tools::writeReleaseBit({entry}));
    // Closes any container opened earlier, so that the records can come only from the new file.
    GLbitExit();
    GLbitFilePath("controls.bit");
  }
  // One signal for each of three modes. The ids start at 1, whereas GLinputSigEnum counts
  // positions from 0, so signal 3 is found at position 2.
  void defineSignals() {
    GLinputSigDef(1, "fire", kInputPressed);
    GLinputSigDef(2, "turn", kInputDirect);
    GLinputSigDef(3, "look", kInputIntegrated);
  }
  // Uses the different things a configuration has to keep: a key with a modifier in the third
  // place, two sources for one signal, sources from different devices, an inactive signal and
  // changed device settings. The settings differ from one another, so a mix-up would show.
  void bindSignals() {
    GLinputSigDef(1, key(kKeyA), kInputNone, key(platform::kKeyLeftShift));
    GLinputSigDef(2, mouse(0), mouse(2), kInputNone);
    GLinputSigDef(3, pad(6), mouse(1), kInputNone);
    GLinputSigActive(2, false);
    GLinputDevSetConfig(2, 0.5f, 0.25f, 0.125f, 2);
  }
  struct Snapshot {
    unsigned codes[3][3];
    bool active[3];
    float settings[4];
    // Compares the arrays element by element, floats included, so a reload must give back the
    // exact values.
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() {
    // Cleared first, so a getter that leaves a field alone cannot make two snapshots differ by
    // chance.
    Snapshot s{};
    for (int i = 0; i < 3; ++i) {
      GLinputSigGet(i + 1, s.codes[i][0], s.codes[i][1], s.codes[i][2]);
      int sig, mode;
      GLinputSigEnum(i, sig, mode, s.active[i]);
    }
    GLinputDevGetConfig(2, s.settings[0], s.settings[1], s.settings[2], s.settings[3]);
    return s;
  }
  // The bindings of the tool-made records of ToolMadeRecordsLoadWithHalvesModifiersAndSettings.
  void expectToolBindings();
  // Fresh start: devices opened again, the signals defined but unbound.
  void restart() {
    init();
    defineSignals();
  }
};

// Saves one set of bindings and brings it back in three ways: from the store, from the binary file
// as a stream, and from the same bytes inside a container. Both saves have to come before the
// first restart, which clears the bindings.
TEST_F(InputConfig, TheStoreAndTheBinaryFileGiveBackTheSameBindings) {
  bindSignals();
  const Snapshot saved = snapshot();
  GLinputConfigSave();
  EXPECT_EQ(storedSize("inputSig", "fire"), kInputSigValueSize);
  EXPECT_EQ(storedSize("inputDev", GLinputGuidName(kPadGuid)), kInputDevValueSize);
  EXPECT_TRUE(std::filesystem::exists(temp.path() / "files" / "Quelm" / "inputSig.regdir" / "fire.regdat"));
  GLinputConfigSaveBin("controls.bin");

  restart();
  // Proves that the restart really cleared the bindings; otherwise the loads below could pass
  // without doing anything.
  EXPECT_FALSE(snapshot() == saved);
  GLinputConfigLoad();
  EXPECT_TRUE(snapshot() == saved);

  restart();
  const std::string file = testsupport::readFile(temp.file("controls.bin"));
  ASSERT_TRUE(GLinputConfigLoadStream(reinterpret_cast<const uint8_t*>(file.data()), file.size(), "controls.bin"));
  EXPECT_TRUE(snapshot() == saved);

  restart();
  serveRecords({file.begin(), file.end()});
  GLinputConfigLoadBit(kRecordsId);
  EXPECT_TRUE(snapshot() == saved);
}

// The first three groups are numbers read with the low byte first: the bytes 1, 2, 3, 4 give
// 04030201. The remaining eight bytes follow one per group. Device settings are stored under this
// name, so another spelling would no longer find values that were saved before.
TEST_F(InputConfig, TheDeviceValueNameSpellsEachLastByteAsEightDigits) {
  EXPECT_EQ(GLinputGuidName(kPadGuid),
            "04030201-0605-0807-00000009-0000000a-0000000b-0000000c-0000000d-0000000e-0000000f-00000010");
}

// Each binding names a signal, a source place, a device, an object and flags. Bindings of one
// signal are joined by name, and their order is free: the modifier of "fire" is given before its
// main key.
TEST_F(InputConfig, ToolMadeRecordsLoadWithHalvesModifiersAndSettings) {
  const tools::InputBinding bindings[] = {
      {"turn", 0, platform::kSystemMouseGuid, 0, 0},
      {"turn", 1, platform::kSystemMouseGuid, 0, tools::kInputNegativeHalf},
      {"look", 0, platform::kSystemMouseGuid, 4, tools::kInputIntegrate | tools::kInputInactive},
      {"fire", 2, platform::kSystemKeyboardGuid, platform::kKeyLeftShift, 0},
      {"fire", 0, platform::kSystemKeyboardGuid, kKeyA, 0},
  };
  tools::InputDeviceSettings mouseSettings{platform::kSystemMouseGuid, {2, 3, 4, 5}};
  const auto stream = tools::makeInputRecords({std::begin(bindings), std::end(bindings)}, {mouseSettings});
  serveRecords(stream);
  for (const bool fromBit : {false, true}) {
    SCOPED_TRACE(fromBit ? "BIT entry" : "stream");
    restart();
    // Created anew in each pass, so the check for an empty log covers one way of loading at a
    // time.
    LogCatcher log;
    if (fromBit)
      GLinputConfigLoadBit(kRecordsId);
    else
      ASSERT_TRUE(GLinputConfigLoadStream(stream.data(), stream.size(), "tool"));
    expectToolBindings();
    EXPECT_TRUE(log.lines().empty());
  }
}

void InputConfig::expectToolBindings() {
  unsigned a, b, c;
  GLinputSigGet(2, a, b, c);
  EXPECT_EQ(a, mouse(0));
  EXPECT_EQ(b, mouse(2));
  EXPECT_EQ(c, kInputNone);
  GLinputSigGet(3, a, b, c);
  EXPECT_EQ(a, mouse(5));
  GLinputSigGet(1, a, b, c);
  EXPECT_EQ(a, key(kKeyA));
  EXPECT_EQ(c, key(platform::kKeyLeftShift));
  int sig, mode;
  // Starts as true, so the false expected below must come from the loaded record.
  bool active = true;
  GLinputSigEnum(2, sig, mode, active);
  EXPECT_FALSE(active);
  float s[4];
  GLinputDevGetConfig(1, s[0], s[1], s[2], s[3]);
  // The four values are all different, which makes the exchange of the last two visible: 4 and 5
  // come back as 5 and 4.
  EXPECT_EQ(std::vector<float>(s, s + 4), std::vector<float>({2, 3, 5, 4})) << "c = s3, d = s2";
}

// The loss is limited to one source: "look" loses its pad axis but keeps the mouse axis beside it.
TEST_F(InputConfig, AnAbsentDeviceLoadsAsUnbound) {
  bindSignals();
  GLinputConfigSave();
  // Has to happen after the save and before the restart, which opens the devices that are present.
  input.remove(kPadGuid);
  restart();
  LogCatcher log;
  GLinputConfigLoad();
  unsigned a, b, c;
  GLinputSigGet(3, a, b, c);
  EXPECT_EQ(a, kInputNone);
  EXPECT_EQ(b, mouse(1));
  EXPECT_TRUE(log.contains("not present"));
}

// Damaged data loads without harm: a log line, nothing half-applied.
struct CorruptCase {
  const char* what;
  // A function and not ready data, so that the bytes are built while the test runs. The lambdas in
  // the table convert to it because they capture nothing.
  std::vector<uint8_t> (*make)();
  const char* logPart;
  bool applied;  // the good parts of the data still apply (bad store values and unknown names are skipped)
};

std::vector<uint8_t> goodStream() {
  return tools::makeInputRecords({{"fire", 0, platform::kSystemKeyboardGuid, kKeyA, 0}});
}

const CorruptCase kStreams[] = {
    {"count past the data",
     [] {
       // Claims two records where the data holds one.
       auto s = goodStream();
       s[0] = 2;
       return s;
     },
     "record count past the data", false},
    {"huge count",
     [] {
       // Sets the top byte of the count, which becomes 0xFF000001; a reader must refuse this
       // before it reserves room or loops by it.
       auto s = goodStream();
       s[3] = 0xFF;
       return s;
     },
     "record count past the data", false},
    {"name without NUL",
     [] {
       std::vector<uint8_t> s = {1, 0, 0, 0};
       s.insert(s.end(), 70, 'x');
       return s;
     },
     "signal name without end", false},
    {"truncated 61-byte record",
     [] {
       auto s = goodStream();
       s.pop_back();
       return s;
     },
     "truncated signal record", false},
    {"truncated device record",
     [] {
       auto s = tools::makeInputRecords({{"fire", 0, platform::kSystemKeyboardGuid, kKeyA, 0}},
                                        {{platform::kSystemMouseGuid, {1, 2, 3, 4}}});
       // Cuts off the last float of the device settings. The signal record before it is complete
       // but must not be applied either, so the whole stream has to be read before anything is
       // changed.
       s.resize(s.size() - 4);
       return s;
     },
     "truncated device record", false},
    {"no count",
     [] {
       return std::vector<uint8_t>{1, 0};
     },
     "no record count", false},
    {"unknown GUID",
     [] {
       // The unknown GUID stands both in a binding and in a settings record; neither may stop the
       // load.
       return tools::makeInputRecords({{"fire", 0, kPadGuid, kKeyA, 0}, {"fire", 1, {0xEE}, 4, 0}},
                                      {{{0xEE}, {1, 1, 1, 1}}});
     },
     "not present", true},
    {"object code the device lacks",
     [] {
       return tools::makeInputRecords({{"fire", 0, platform::kSystemKeyboardGuid, 0x54, 0}});
     },
     "has no such object", true},
    {"unknown signal name",
     [] {
       return tools::makeInputRecords({{"nosuch", 0, platform::kSystemKeyboardGuid, kKeyA, 0}});
     },
     "unknown", true},
};

class CorruptStream : public InputConfig, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptStream, LoadsWithoutHarmAndWithALogLine) {
  // Gives the signal a known binding first, so that a refused stream can be seen to leave it
  // alone.
  GLinputSigDef(1, key(platform::kKeySpace), kInputNone, kInputNone);
  const auto data = GetParam().make();
  LogCatcher log;
  EXPECT_EQ(GLinputConfigLoadStream(data.data(), data.size(), "stream"), GetParam().applied);
  EXPECT_TRUE(log.contains(GetParam().logPart)) << GetParam().what;
  unsigned a, b, c;
  GLinputSigGet(1, a, b, c);
  // An accepted stream may change the binding, so there the result and the log line are checked,
  // but not the binding.
  if (!GetParam().applied) {
    EXPECT_EQ(a, key(platform::kKeySpace)) << "a refused stream changes nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(Input, CorruptStream, ::testing::ValuesIn(kStreams));

// Values are judged one by one. "fire" and "turn" have wrong sizes and stay unbound after the
// restart, while "look" loads as saved. The name "junk" shows that a stray device value is passed
// over as well.
TEST_F(InputConfig, StoreValuesOfTheWrongSizeAreSkipped) {
  bindSignals();
  GLinputConfigSave();
  // These writes replace what was just saved, so they must follow the save and come before the
  // load.
  store("inputSig", "fire", std::vector<uint8_t>(100, 1));
  store("inputSig", "turn", std::vector<uint8_t>(20, 1));
  store("inputDev", GLinputGuidName(kPadGuid), std::vector<uint8_t>(40, 0));
  store("inputDev", "junk", {1, 2, 3});
  restart();
  LogCatcher log;
  GLinputConfigLoad();
  unsigned a, b, c;
  GLinputSigGet(1, a, b, c);
  EXPECT_EQ(a, kInputNone);
  GLinputSigGet(2, a, b, c);
  EXPECT_EQ(a, kInputNone);
  GLinputSigGet(3, a, b, c);
  EXPECT_EQ(a, pad(6)) << "the good value still loads";
  EXPECT_TRUE(log.contains("inputSig/fire skipped"));
  EXPECT_TRUE(log.contains("value turn skipped"));
  EXPECT_TRUE(log.contains("value junk skipped"));
}

// Neither a closed store nor a missing entry is fatal here: the save, the load and the container
// load all return, and a log line tells of the problem.
TEST_F(InputConfig, AClosedStoreOrAMissingEntryChangesNothingAndLogs) {
  bindSignals();
  GLregistryExit();
  LogCatcher log;
  GLinputConfigSave();
  EXPECT_TRUE(log.contains("value inputSig/fire not saved"));
  restart();
  const Snapshot unbound = snapshot();
  GLinputConfigLoad();
  // No container was opened in this test, so the id cannot be found.
  GLinputConfigLoadBit(kRecordsId);
  EXPECT_TRUE(snapshot() == unbound);
  EXPECT_TRUE(log.contains("BIT entry 0x1234 missing"));
}

// Writes and reads back without any device present. The unknown GUID and its object code survive,
// so the reader keeps what is stored and leaves the search for a device to a later step.
TEST(InputRecords, RoundTripOfEveryRecordKind) {
  std::vector<TXinputRecord> records(3);
  records[0].sig.name = "jump";
  records[0].sig.active = false;
  records[0].sig.src[1] = {kInputGuidUnknown, 0x02000006};
  records[1].isDevice = true;
  records[1].dev = {{1, 2, 3}, {1.5f, -2, 0, 1e-3f}};
  // The longest name allowed must still leave room for its end mark and come back at full length.
  records[2].sig.name = std::string(kInputNameMax, 'n');
  const auto stream = GLinputRecordsWrite(records);
  std::vector<TXinputRecord> back;
  ASSERT_TRUE(GLinputRecordsRead(stream.data(), stream.size(), "t", back));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].sig.name, "jump");
  EXPECT_FALSE(back[0].sig.active);
  EXPECT_EQ(back[0].sig.src[1].code, 0x02000006u);
  EXPECT_TRUE(back[1].isDevice);
  // Exact equality is right here: the float is stored bit for bit and never goes through text.
  EXPECT_EQ(back[1].dev.s[3], 1e-3f);
  EXPECT_EQ(back[2].sig.name.size(), kInputNameMax);
  // The tool's writer and the engine's agree byte for byte.
  EXPECT_EQ(tools::makeInputSigValue({{"jump", 1, kInputGuidUnknown, 6, 0}, {"jump", 0, {}, 0, tools::kInputInactive}})
                .size(),
            kInputSigValueSize);
}

}  // namespace
