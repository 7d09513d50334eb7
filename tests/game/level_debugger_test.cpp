// The script debugger on its keys: the object list on the console, killing objects (never itself), making objects
// in front of the player, and the entity file of what was made.
#include <filesystem>
#include <string>

#include "core/xcrc32.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_debugger.h"
#include "game/scripts/world/sl_dev_keys.h"
#include "input/xinput.h"
#include "level_fx_fixture.h"
#include "render/xconsole.h"
#include "support/temp_dir.h"

namespace debugger_test {

// The tests play the keyboard by writing key states into the input arrays and stepping only the
// debugger. What it did is then read from the console cells, its state, the object list and the
// file of created entries. The fixture makes a player for new objects to stand in front of, and
// moves the working directory to a temporary one so that the file lands there.
constexpr uint8_t kScanO = 0x18, kScanS = 0x1F, kScanEsc = 0x01, kScanReturn = 0x1C, kScanDown = 0xD0, kScanUp = 0xC8,
                  kScanDelete = 0xD3, kScanShift = 0x2A;

class Debugger : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    GLconsoleInit(nullptr);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    auto* p = static_cast<o_player_beine*>(SL_create(GLslcppClassFind(GLcrc32("player_beine"))));
    // Bit 1 keeps the player from being stepped, so the position that the expected origin is
    // worked out from stays put.
    p->TXslObject::flags |= 1;
    p->position = {1, 2, 0};
    clock_->slots[0] = p;
    debugger_ = SL_newByName("quelm_debugger");
  }
  void TearDown() override {
    // Goes back before dir_ is destroyed, so the process isn't left standing in a removed
    // directory; the path is empty if SetUp stopped early.
    if (!previous_.empty()) std::filesystem::current_path(previous_);
    GLconsoleExit();
    LevelFx::TearDown();
  }
  // A key pushed for one step of the debugger's priority.
  void press(uint8_t scan, bool shift = false) {
    // Shift is a held key, marked by the high bit, while the scan code goes into the array of
    // fresh presses. Both are cleared after the step so that the next press starts from released
    // keys.
    GLinputKeyboard()[kScanShift] = shift ? char(0x80) : 0;
    GLinputKeyboardDown()[scan] = 1;
    GLslcppStepObjects(now_ += 100, kDebuggerPriority, kDebuggerPriority);
    GLinputKeyboardDown()[scan] = 0;
    GLinputKeyboard()[kScanShift] = 0;
  }
  static std::string row(int r) {
    std::string s;
    for (int c = 0; c < kConsoleColumns; ++c) s += char(GLconsoleChar(c, r));
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  std::string file() const { return testsupport::readFile(dir_.path() / kCreatedEntriesFile); }
  int indexOf(const TXslObject* o) const {
    for (int i = 0; TXslObject* x = GLslcppEnumObject(i); ++i)
      if (x == o) return i;
    return -1;
  }

  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  TXslObject* debugger_ = nullptr;
};

TEST_F(Debugger, APlasmaBallMadeThreeAheadIsWrittenAsEntityText) {
  ASSERT_NE(debugger_, nullptr);
  press(kScanO);
  EXPECT_EQ(row(0), "Objects to create");
  EXPECT_EQ(row(1), "0: * Removed : a_plasma_plus");
  for (int i = 0; i < 3; ++i) press(kScanDown);
  EXPECT_EQ(row(1), "3: a_plasma_ball_20");
  press(kScanReturn);
  EXPECT_EQ(debugger_->stateCrc, GLcrc32("stateShowObjectStates")) << "the list, on the new object";
  EXPECT_EQ(row(0), "List of objects and states");
  press(kScanEsc);
  press(kScanO, true);
  // The player stands at (1, 2, 0), so three ahead is (1, 2, 3). Entity text counts 32 to a unit,
  // with depth second and height negated third: 32, 96, -64.
  EXPECT_EQ(file(),
            "\n {\n \"classname\" \"a_plasma_ball_20\"\n \"a_plasma\" \"20\"\n \"origin\" \"32 96 -64\"\n \"angle\" "
            "\"0\"\n }\n");
}

TEST_F(Debugger, NothingMadeLeavesTheFileAloneAndSomeEntriesMakeNothing) {
  // Content put there first makes a write of an empty list visible too.
  dir_.write(kCreatedEntriesFile, "kept");
  for (const int index : {0, 1, 38, 50, 54, 65, -1, 66}) fB_createObjectNow(index);
  EXPECT_TRUE(objectsOf("createdEntries").empty()) << "nothing made, nothing recorded";
  press(kScanO, true);
  EXPECT_EQ(file(), "kept");
}

TEST_F(Debugger, DeleteKillsTheSelectedObjectButNeverTheDebugger) {
  TXslObject* victim = SL_create(GLslcppClassFind(GLcrc32("camera")));
  victim->flags |= 1;
  press(kScanS);
  EXPECT_EQ(row(0), "List of objects and states");
  EXPECT_EQ(row(1).rfind("0 ", 0), 0u) << row(1);
  // The list begins at object 0 on row 1, so this many presses of Down reach the debugger, on row
  // 1 + own. The refused delete leaves the selection there, and the next loop counts on from own
  // to the camera, which was made later.
  const int own = indexOf(debugger_);
  for (int i = 0; i < own; ++i) press(kScanDown);
  press(kScanDelete);
  EXPECT_TRUE(GLslcppObjectIsA(debugger_, "quelm_debugger"));
  EXPECT_EQ(row(1 + own), std::to_string(own) + " quelm_debugger stateShowObjectStates");
  for (int i = own; i < indexOf(victim); ++i) press(kScanDown);
  press(kScanDelete);
  EXPECT_TRUE(objectsOf("camera").empty());
  for (int i = 0; i < 3; ++i) press(kScanUp);
  press(kScanEsc);
  EXPECT_EQ(debugger_->stateCrc, kSlStartCrc);
  EXPECT_EQ(row(0), "SL debugger V0.002 alpha active");
}

TEST_F(Debugger, TheHundredAndFirstObjectIsRefused) {
  // Entry 3 is the plasma ball of the first test; this fills the record to its last place.
  for (int i = 0; i < kCreatedEntries; ++i) fB_createObjectNow(3);
  const auto made = objectsOf("a_plasma_ball_20").size();
  fB_createObjectNow(3);
  EXPECT_EQ(objectsOf("a_plasma_ball_20").size(), made);
  EXPECT_EQ(made, size_t(kCreatedEntries));
  bool refused = false;
  for (int r = 0; r < kConsoleRows; ++r) refused |= row(r).find("full") != std::string::npos;
  EXPECT_TRUE(refused) << "the refusal is told on the console";
}

TEST(DevKeys, ScanCodesBecomeCharactersOrVirtualKeys) {
  struct Case {
    uint8_t scan;
    bool shift;
    int code;
  };
  // Typed keys give their character, with Shift applied. Paging, arrow and delete keys give 256
  // plus the Windows virtual key, so Up (38) is 294; a key with neither gives 0.
  const Case cases[] = {{0x18, false, 'o'}, {0x18, true, 'O'},  {0x02, true, '!'},  {0x39, false, ' '},
                        {0x1C, false, 13},  {0x01, false, 27},  {0xC9, false, 289}, {0xD1, false, 290},
                        {0xCB, false, 293}, {0xC8, false, 294}, {0xCD, false, 295}, {0xD0, false, 296},
                        {0xD3, false, 302}, {0x0E, false, 8},   {0x3B, false, 0}};
  for (const Case& c : cases) EXPECT_EQ(GLdevKeyCode(c.scan, c.shift), c.code) << int(c.scan);
}

}  // namespace debugger_test
