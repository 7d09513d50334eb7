// Dialog layer, GTK 3 backend under a display: the driver choice and the simple chooser, driven by the same
// scripts through the widgets, show what the scripted backend shows and end with the same answers. Runs when
// QUELM_DISPLAY_TESTS is set (the Xvfb CTest sets it); skipped otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/xregistry.h"
#include "data/xlanguage.h"
#include "platform/dialog.h"
#include "platform/settings_root.h"
#include "render/xrender.h"
#include "render/xrender_choose.h"
#include "render/xrender_rec.h"
#include "support/temp_dir.h"

namespace {

using namespace XRenderChoose;
using platform::dialogClick;
using platform::dialogClose;
using platform::dialogScroll;

// Enumerator callback that adds one made-up hardware driver with three 16-bit modes, so the
// dialogs have a second driver beside REC to switch to. Its argument is not used.
void hardwareDriver(unsigned) {
  XRender::tRenderer* r = XRender::add();
  std::snprintf(r->name, sizeof r->name, "display/Device");
  std::snprintf(r->description, sizeof r->description, "a device");
  r->info.hardware = r->info.zBuffer = r->info.z32 = r->info.truecolor = true;
  r->videoMemory = 16u << 20;
  for (const auto& [w, h] : {std::pair(640u, 480u), std::pair(1024u, 768u), std::pair(1600u, 1200u)})
    XRender::addMode(*r, w, h, kDepth16);
}

// Each test starts from a newly built driver list and hands a script to expectSameRun, which plays
// it through both backends and compares the answers and every recorded snapshot.
class DialogGtk : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the variable the tests skip, but once it is set a display that cannot be opened is a
    // failure, so a broken display setup does not pass as a skip.
    if (!std::getenv("QUELM_DISPLAY_TESTS")) GTEST_SKIP() << "needs a display (the Xvfb CTest runs it)";
    if (!platform::GtkDialogs::displayAvailable()) GTEST_FAIL() << "GTK cannot open the display";
    GLlanguageSet(kLanguageEnglish);
    GLrenderRecReset();
    GLrenderRecRegister();
    // The enumerator and REC are registered before GLrenderInit, and REC is looked up by name only
    // after it, when its index in the driver table is known.
    GLrenderAddEnumerator(1, 0, hardwareDriver);
    GLrenderInit(0u);
    XRender::rend[GLrenderFind("REC")].videoMemory = 8u << 20;
  }
  // GoogleTest calls this even when SetUp skipped or failed early, so these calls also run when
  // nothing was registered.
  void TearDown() override {
    GLrenderRemoveEnumerator(hardwareDriver);
    GLrenderRecUnregister();
    GLrenderRecReset();
    XRender::nrRend = -1;
    GLlanguageReset();
  }

  // Runs the choice in a fresh settings store through a backend; the driver, mode and flags it answered.
  std::vector<int> choose(platform::Dialogs& backend, const std::function<int(int&, int&)>& call) {
    // Locals are destroyed in reverse order: the dialog and settings seams are put back before the
    // roots object goes, and the temporary folder is removed last.
    testsupport::TempDir temp;
    platform::FolderSettingsRoots roots(temp.path().string());
    platform::ScopedBackend<platform::SettingsRoots> scopedRoots(platform::settingsRootsSeam(), roots);
    // The registry is opened after the settings seam points at the temporary folder and closed
    // before the seam is restored, so a run has its own store and leaves nothing for the next one.
    GLregistryInit("Quelm", 1, true);
    platform::ScopedBackend<platform::Dialogs> scoped(platform::dialogsSeam(), backend);
    // -7 marks a value the call did not write, so an untouched mode or flags shows up in the
    // returned answer.
    int mode = -7, flags = -7;
    const int driver = call(mode, flags);
    GLregistryExit();
    return {driver, mode, flags};
  }

  void expectSameRun(const platform::DialogScript& script, const std::function<int(int&, int&)>& call) {
    platform::ScriptedDialogs scripted(script);
    platform::GtkDialogs gtk(script);
    // These are function arguments, so C++ does not fix which backend runs first; choose gives
    // each run its own settings store.
    EXPECT_EQ(choose(gtk, call), choose(scripted, call));
    ASSERT_EQ(gtk.records().size(), 1u);
    ASSERT_EQ(scripted.records().size(), 1u);
    const platform::DialogRecord& g = gtk.records()[0];
    const platform::DialogRecord& s = scripted.records()[0];
    EXPECT_EQ(g.result, s.result);
    // The count must match before the loop indexes both lists; the same holds for the controls
    // below.
    ASSERT_EQ(g.snapshots.size(), s.snapshots.size());
    // Snapshot 0 is the dialog as it opened, so "step 1" in a message is the first step of the
    // script.
    for (size_t i = 0; i < s.snapshots.size(); ++i) {
      EXPECT_EQ(g.snapshots[i].caption, s.snapshots[i].caption) << "step " << i;
      ASSERT_EQ(g.snapshots[i].controls.size(), s.snapshots[i].controls.size());
      for (size_t k = 0; k < s.snapshots[i].controls.size(); ++k)
        EXPECT_EQ(g.snapshots[i].controls[k], s.snapshots[i].controls[k])
            << "step " << i << " control " << s.snapshots[i].controls[k].id << " " << s.snapshots[i].controls[k].text;
    }
  }
};

const auto fullChoice = [](int& mode, int& flags) { return GLrenderChoose(nullptr, mode, flags); };
// The simple chooser reports only a driver, so mode and flags stay at -7 in both runs.
const auto simpleChoice = [](int&, int&) { return GLrenderChoose(nullptr); };

TEST_F(DialogGtk, ChoiceClicksShowTheSameTicksAndEndWithTheSameAnswer) {
  // Driver buttons are numbered by table index, so the indexes are looked up at run time.
  // hardwareDriver offers 640x480, 1024x768 and 1600x1200 but not 64x48; the script clicks sizes
  // after choosing each driver, so a backend that handles an unavailable size differently is
  // caught.
  const int hw = GLrenderFind("display/Device"), rec = GLrenderFind("REC");
  // Sizes: 64x48, 640x480, 800x600, 1024x768, 1600x1200 (ids 200..204).
  expectSameRun(
      {dialogClick(kIdSize + 3), dialogClick(kIdZ32), dialogClick(kIdTrueColor), dialogClick(kIdTriple),
       dialogClick(kIdSize + 4), dialogClick(kIdSize + 0), dialogClick(kIdDriver + rec), dialogClick(kIdSize + 0),
       dialogClick(kIdTriple), dialogClick(kIdDriver + hw), dialogClick(kIdSize + 3), dialogClick(kIdOk)},
      fullChoice);
}

TEST_F(DialogGtk, CancelAndCloseAgree) {
  // Each call is a whole dialog run; a change is made first, so leaving without OK is compared
  // after the state has moved.
  expectSameRun({dialogClick(kIdSize + 2), dialogClick(kIdCancel)}, fullChoice);
  expectSameRun({dialogClick(kIdZ32), dialogClose()}, fullChoice);
}

// With no steps left to play, a run ends by pressing the default button, so only the opening
// snapshot is compared.
TEST_F(DialogGtk, AnEmptyScriptConfirmsTheOpeningChoice) { expectSameRun({}, fullChoice); }

TEST_F(DialogGtk, SimpleChooserSpinsAndCloses) {
  // dialogScroll gives the position to move to, not a distance: 1 and then 0.
  expectSameRun({dialogScroll(kIdSimpleUpDown, 1), dialogScroll(kIdSimpleUpDown, 0), dialogClick(kIdOk)}, simpleChoice);
  expectSameRun({dialogScroll(kIdSimpleUpDown, 0), dialogClose()}, simpleChoice);
}

}  // namespace

namespace {

// The reverse of the tests above: it needs a machine where neither display variable is set.
TEST(DialogGtkWithoutDisplay, ConfirmsTheDialogAsItOpensAndSaysSo) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "a display exists";
  platform::DialogTemplate t;
  t.caption = "Choice";
  platform::DialogControl ok;
  ok.kind = platform::ControlKind::defaultButton;
  ok.id = 1;
  t.controls.push_back(ok);
  std::vector<int> clicks;
  // The dialog ends only from a click, so a result of 7 proves that the press went through the
  // handler and was not made up by the backend.
  const auto handler = [&](platform::DialogState& s, const platform::DialogEvent& e) {
    if (e.kind == platform::DialogEventKind::click) clicks.push_back(e.id), s.end(7);
  };
  platform::GtkDialogs user;
  // Capture has to start before run, since the message is written while the dialog is handled.
  testing::internal::CaptureStderr();
  EXPECT_EQ(user.run(t, handler), 7);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(clicks, std::vector<int>{1});
  EXPECT_NE(log.find("dialog: no display for \"Choice\""), std::string::npos) << log;
}

}  // namespace
