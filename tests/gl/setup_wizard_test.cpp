// The installer's GTK wizard on the test display: a "close" answer ends a script that would loop forever with
// exit code 0, the first screenshot (the background alone) shows the diagonal bands and the three titles, and
// a copy of three files cancelled from its dialog resumes or leaves no file behind, and every control of the
// pages stands where the page table puts it, and the disk space report's columns start at its tab stops;
// what the widgets show before each press equals the scripted backend's transcript of the same answers.
// A setup-100.png beside the script replaces the side picture, and a program run hides the background.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "quelm_paths.h"
#include "setup/lib/setup_layout.h"
#include "support/temp_dir.h"
#include "tools/lib/render/tga.h"

namespace {

// A page, then a loop that only the close request ends; strings 2 to 4 are the background's titles.
constexpr const char* kScript =
    "s2:*=\"Title\"\r\ns3:*=\"Subtitle\"\r\ns4:*=\"Footer\"\r\ns104:*=\"One page, then the loop.\"\r\n"
    "c1:d190:190=104:5=2\r\nc2:ea=a+1\r\ncj1:2,2,2\r\n";

struct WizardRgb {
  int r, g, b;
  bool operator==(const WizardRgb&) const = default;
};

WizardRgb at(const tools::TgaImage& image, int x, int y) {
  const uint32_t p = image.pixels[size_t(y) * image.width + size_t(x)];
  return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
}

// White text over the blue bands: red and green only come from the text (a thin face never reaches full
// white under antialiasing, so the brightest pixel of a box is what counts).
bool holdsWhite(const tools::TgaImage& image, int x0, int y0, int x1, int y1) {
  for (int y = std::max(y0, 0); y < std::min(y1, int(image.height)); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, int(image.width)); ++x) {
      const WizardRgb c = at(image, x, y);
      if (c.r >= 192 && c.g >= 192 && c.b >= 192) return true;
    }
  return false;
}

// Runs the installer on the script in dir/medium with an answers text; the exit code, the output kept in
// dir/log. HOME is the test folder, so the settings the installer keeps stay inside it. The wizard's
// screenshots go to shots; with a transcript file named, the dialogs are written there as shown.
int runSetup(const testsupport::TempDir& dir, const std::string& answers, const std::string& shots,
             const std::string& transcript = "") {
  dir.write("run.answers", answers);
  const std::string command =
      "HOME=" + dir.file("home") + " GTK_THEME=Adwaita GDK_SCALE=1 timeout 60 " + QUELM_SETUP_BINARY + " --source " +
      dir.file("medium") + " --answers " + dir.file("run.answers") + " --screenshots " + shots +
      (transcript.empty() ? "" : " --transcript " + transcript) + " > " + dir.file("log") + " 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same run without a display: the scripted backend answers and writes its transcript.
int runUnattended(const testsupport::TempDir& dir, const std::string& answers, const std::string& transcript) {
  dir.write("unattended.answers", answers);
  const std::string command = "HOME=" + dir.file("home-unattended") + " timeout 60 " + QUELM_SETUP_BINARY +
                              " --source " + dir.file("medium") + " --unattended " + dir.file("unattended.answers") +
                              " --transcript " + transcript + " > " + dir.file("log") + " 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string logOf(const testsupport::TempDir& dir) {
  std::ifstream in(dir.file("log"));
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A transcript's lines: the copy dialog's "tick" lines (the wizard's alone) apart from the rest.
struct Transcript {
  std::string dialogs;
  std::vector<std::string> ticks;
};

Transcript readTranscript(const std::string& path) {
  Transcript out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("tick "))
      out.ticks.push_back(line.substr(5));
    else
      out.dialogs += line + "\n";
  }
  return out;
}

// The installer run on the wizard and without a display with the same answers: the texts, checks, hidden
// controls and disabled buttons read back from the widgets before each press equal the scripted transcript.
void expectWizardShowsTheScriptedPages(const testsupport::TempDir& dir, const std::string& answers) {
  const std::string wizard = dir.file("wizard.transcript"), scripted = dir.file("scripted.transcript");
  ASSERT_EQ(runUnattended(dir, answers, scripted), 0) << logOf(dir);
  std::filesystem::remove_all(dir.file("dest"));  // the wizard installs afresh
  ASSERT_EQ(runSetup(dir, answers, dir.file("shots"), wizard), 0) << logOf(dir);
  // The free space of the test disk moves between the two runs.
  const auto dialogsOf = [](const std::string& path) {
    return std::regex_replace(readTranscript(path).dialogs, std::regex("only [0-9]+M available"), "only #M available");
  };
  const std::string expected = dialogsOf(scripted);
  EXPECT_NE(expected.find("dialog "), std::string::npos) << "no dialog was shown";
  EXPECT_EQ(dialogsOf(wizard), expected);
}

// After each tick of a copy, the progress line read back from its label and the bar's filled share show
// the job as it stands: the bar at position / range, the percentage and file number never going back.
void expectProgressFollowsEachTick(const std::vector<std::string>& ticks) {
  ASSERT_FALSE(ticks.empty()) << "no tick was shown";
  int lastPercent = -1, lastFile = 0;
  for (const std::string& tick : ticks) {
    SCOPED_TRACE(tick);
    // "<line>" <bar share> <position>/<range>; the line stays empty until the first chunk is copied.
    const size_t close = tick.rfind('"');
    ASSERT_NE(close, std::string::npos);
    unsigned long long position = 0, range = 0;
    double fraction = -1;
    ASSERT_EQ(std::sscanf(tick.c_str() + close + 1, " %lf %llu/%llu", &fraction, &position, &range), 3);
    ASSERT_GT(range, 0u);
    EXPECT_NEAR(fraction, double(std::min(position, range)) / double(range), 1e-3);
    const std::string line = tick.substr(1, close - 1);
    if (line.empty()) {
      EXPECT_EQ(lastPercent, -1) << "the progress line went blank";
      continue;
    }
    int percent = -1, file = 0, files = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d%% percent (%d of %d files)", &percent, &file, &files), 3);
    EXPECT_EQ(files, 3);
    EXPECT_GE(percent, lastPercent);
    EXPECT_GE(file, lastFile);
    EXPECT_LE(percent, 100);
    lastPercent = percent, lastFile = file;
  }
  EXPECT_GE(lastPercent, 0) << "the progress line never showed";
}

TEST(SetupWizard, ACopyCancelledFromItsDialogResumesOrLeavesNoFile) {
  struct Case {
    const char* what;
    const char* answers;
    bool copied;
  };
  const Case cases[] = {
      {"run to the end", "113 run\n", true},
      {"cancel, then continue", "113 cancel 1\n114 1\n", true},
      {"cancel at the second file, then cancel", "113 cancel 2\n114 2\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    const std::string dest = dir.file("dest");
    for (const char* name : {"one", "two", "three"})
      dir.write(std::string("medium/") + name, std::string(70000, *name));
    dir.write("medium/setup.inf", "s2:*=\"Copy\"\r\nceP=\"" + dest +
                                      "\"\r\ncl1\"one\"\r\ncl1\"two\"\r\ncl1\"three\"\r\ncld1P\r\nclr\r\ncX\r\n");
    const std::string transcript = dir.file("wizard.transcript");
    ASSERT_EQ(runSetup(dir, c.answers, dir.file("shots"), transcript), 0) << logOf(dir);
    expectProgressFollowsEachTick(readTranscript(transcript).ticks);
    for (const char* name : {"one", "two", "three"}) {
      const std::filesystem::path file = std::filesystem::path(dest) / name;
      EXPECT_EQ(std::filesystem::exists(file), c.copied) << name;
      if (c.copied && std::filesystem::exists(file)) {
        EXPECT_EQ(std::filesystem::file_size(file), 70000u) << name;
      }
    }
  }
}

TEST(SetupWizard, ACloseAnswerEndsTheRunAndTheBackgroundShowsBandsAndTitles) {
  testsupport::TempDir dir;
  dir.write("medium/setup.inf", kScript);
  dir.write("close.answers", "190 5\nclose\n");
  const std::string shots = dir.file("shots");
  const std::string command = "GTK_THEME=Adwaita GDK_SCALE=1 timeout 60 " QUELM_SETUP_BINARY " --source " +
                              dir.file("medium") + " --answers " + dir.file("close.answers") + " --screenshots " +
                              shots + " > " + dir.file("log") + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << std::ifstream(dir.file("log")).rdbuf();

  tools::TgaImage image;
  std::string error;
  ASSERT_TRUE(tools::readTgaFile(shots + "/00-0.tga", image, error)) << error;
  ASSERT_TRUE(tools::readTgaFile(shots + "/01-190.tga", image, error)) << "the page was not shown: " << error;
  ASSERT_TRUE(tools::readTgaFile(shots + "/00-0.tga", image, error)) << error;
  const int w = int(image.width), h = int(image.height);
  ASSERT_GT(w, 300);
  ASSERT_GT(h, 200);
  // Band k lies between diagonal lines k - 1 and k; in the upper half line k runs from (w - w k / 128, 0) to
  // (w, h k / 128). Band 64's middle is on line 63.5 halfway along: blue 255 - 63.
  const int midX = w - w * 127 / 512, midY = h * 127 / 512;
  struct Sample {
    const char* what;
    int x, y;
    WizardRgb colour;
  };
  const Sample samples[] = {
      {"top right: band 1", w - 1, 0, {0, 0, 255}},
      {"bottom left: band 256", 0, h - 1, {0, 0, 0}},
      {"band 64 at its middle", midX, midY, {0, 0, 192}},
  };
  for (const Sample& s : samples) EXPECT_EQ(at(image, s.x, s.y), s.colour) << s.what;
  // The titles in white: string 2 above y = 50, string 3 below it, string 4 left of and above the bottom right.
  EXPECT_TRUE(holdsWhite(image, 10, 0, 400, 50)) << "title";
  EXPECT_TRUE(holdsWhite(image, 10, 50, 400, 90)) << "subtitle";
  EXPECT_TRUE(holdsWhite(image, w - 300, h - 40, w - 10, h - 10)) << "footer";
  EXPECT_FALSE(holdsWhite(image, w / 2 - 50, h / 2 - 50, w / 2 + 50, h / 2 + 50)) << "white in the bands";
}

}  // namespace

namespace {

// Four pages with texts, buttons, a picture and check boxes; each saves a layout file beside its screenshot. A
// library that no system has makes the library page offer its choice.
constexpr const char* kPagesScript =
    "s2:*=\"Pages\"\r\ns34:*=\"libquelm-test-missing.so.9\"\r\n"
    "s100:*=\"Welcome\"\r\ns101:*=\"a\"\r\ns102:*=\"b\"\r\ns103:*=\"c\"\r\n"
    "s107:*=\"d\"\r\ns108:*=\"e\"\r\ns109:*=\"f\"\r\n"
    "c1:d100:101=100:5=10,2=-1\r\nc10:d110:110=101,111=102,112=103:4=1,6=20,7=-1\r\n"
    "c20:d130:130=107,131=108,132=1,133=0:4=10,5=30,2=-1\r\nc30:d190:190=109:4=20,5=40,2=-1\r\nc40:X\r\n";

// Pages 120 to 192 with the folder browser (cancelled), and a copy cancelled once and resumed through the
// abort question: the dialogs the first script leaves out.
constexpr const char* kMorePagesScript =
    "s2:*=\"Pages\"\r\ns101:*=\"a\"\r\nceP=\"%dest%\"\r\ncl1\"one\"\r\ncld1P\r\n"
    "c1:d120:120=101:5=10,2=-1\r\nc10:d140::5=20,2=-1\r\nc20:d150:151=101,152=101:5=30,2=-1\r\n"
    "c30:d191:190=101,191=101:5=40,2=-1\r\nc40:d192:190=101,192=101:5=50,2=-1\r\nc50:lr\r\nc60:X\r\n";

// Each shown control at its page-table rectangle in pixels (dialog units x (1.5, 1.625) at 8 points) within
// 2 px, and at least that big (a combo box keeps its natural height: its rectangle holds the drop-down list).
// The layout files beside the screenshots hold each dialog as it stood before its press.
TEST(SetupWizard, ControlsStandAtTheirPageTableRectangles) {
  struct Case {
    const char* what;
    const char* script;
    const char* answers;
    std::vector<int> dialogs;
  };
  const Case cases[] = {
      {"pages 100 to 130 and 190", kPagesScript, "100 5\n110 6\n130 5\n190 5\n", {100, 110, 130, 190}},
      {"pages 120 to 192, the browser, the copy and the abort question",
       kMorePagesScript,
       "120 1004\n990 2\n120 5\n140 5\n150 5\n191 5\n192 5\n113 cancel 1\n114 1\n",
       {120, 990, 140, 150, 191, 192, 113, 114}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    dir.write("medium/one", std::string(70000, 'x'));
    std::string script = c.script;
    if (const size_t at = script.find("%dest%"); at != std::string::npos) script.replace(at, 6, dir.file("dest"));
    dir.write("medium/setup.inf", script);
    const std::string shots = dir.file("shots");
    ASSERT_EQ(runSetup(dir, c.answers, shots), 0) << logOf(dir);
    std::vector<int> seen;
    for (const auto& entry : std::filesystem::directory_iterator(shots)) {
      if (entry.path().extension() != ".layout") continue;
      const std::string name = entry.path().stem().string();  // NN-<dialog>
      SCOPED_TRACE(name);
      const int dialog = std::atoi(name.substr(name.find('-') + 1).c_str());
      const setup::PageSpec* page = setup::FindPageSpec(dialog);
      ASSERT_NE(page, nullptr);
      seen.push_back(dialog);
      std::ifstream in(entry.path());
      int shown = 0;
      for (std::string line; std::getline(in, line);) {
        if (line.starts_with("window ")) {
          // The dialog has the page table's size.
          int x = 0, y = 0, w = 0, h = 0;
          ASSERT_EQ(std::sscanf(line.c_str(), "window %d %d %d %d", &x, &y, &w, &h), 4) << line;
          EXPECT_NEAR(w, platform::dialogUnitsToPixelsX(page->width, 8), 2) << "dialog width";
          EXPECT_NEAR(h, platform::dialogUnitsToPixelsY(page->height, 8), 2) << "dialog height";
          continue;
        }
        if (line.starts_with("tab ")) continue;
        std::istringstream fields(line);
        int id, x, y, w, h, visible, enabled;
        ASSERT_TRUE(fields >> id >> x >> y >> w >> h >> visible >> enabled) << line;
        if (!visible) continue;
        ++shown;
        const setup::ControlSpec* control = page->find(id);
        ASSERT_NE(control, nullptr) << "control " << id;
        const int wantX = platform::dialogUnitsToPixelsX(control->x, 8);
        const int wantY = platform::dialogUnitsToPixelsY(control->y, 8);
        EXPECT_NEAR(x, wantX, 2) << "control " << id;
        EXPECT_NEAR(y, wantY, 2) << "control " << id;
        EXPECT_GE(w, platform::dialogUnitsToPixelsX(control->width, 8)) << "control " << id;
        if (control->kind != setup::ControlKind::combo) {
          EXPECT_GE(h, platform::dialogUnitsToPixelsY(control->height, 8)) << "control " << id;
        }
      }
      EXPECT_GT(shown, 2) << "the dialog showed too few controls";
    }
    for (const int dialog : c.dialogs)
      EXPECT_NE(std::find(seen.begin(), seen.end(), dialog), seen.end()) << "no layout of dialog " << dialog;
  }
}

// The disk space report indents its lines with tabs: the text after k leading tabs starts k stops of 300
// twips (20 px at 96 dpi) from the line's start.
TEST(SetupWizard, TheDiskSpaceReportsColumnsStartAtTheTabStops) {
  testsupport::TempDir dir;
  dir.write("medium/one", std::string(70000, 'x'));
  dir.write("medium/setup.inf", "s2:*=\"Report\"\r\nceP=\"" + dir.file("dest") +
                                    "\"\r\ncl1\"one\"\r\ncld1P\r\nc1:d140::5=40,2=-1\r\nc40:X\r\n");
  const std::string shots = dir.file("shots");
  ASSERT_EQ(runSetup(dir, "140 5\n", shots), 0) << logOf(dir);
  std::ifstream in(shots + "/01-140.layout");
  ASSERT_TRUE(in) << "no layout file";
  int columns = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("tab ")) continue;
    std::istringstream fields(line.substr(4));
    int tabs = 0, dx = 0;
    ASSERT_TRUE(fields >> tabs >> dx) << line;
    EXPECT_NEAR(dx, 20 * tabs, 1) << line;
    ++columns;
  }
  EXPECT_GE(columns, 2) << "the report held no indented lines";
}

}  // namespace

namespace {

// Pages with texts, check boxes set by the answers, a hidden control and a disabled Cancel, a copy cancelled
// once and resumed: what the widgets show equals what the scripted backend writes for the same answers.
TEST(SetupWizard, WidgetsShowWhatTheScriptedTranscriptShows) {
  struct Case {
    const char* what;
    std::string script;
    const char* answers;
  };
  const Case cases[] = {
      {"pages", kPagesScript, "100 5\n110 6\n130 130=1 5\n190 5\n"},
      {"a check ticked, a hidden check, a disabled Next",
       "s2:*=\"Pages\"\r\ns60:*=\"Title\"\r\ns61:*=\"&Tick me_\"\r\nceP=\"%dest%\"\r\ncl1\"huge\"\r\ncld1P\r\n"
       "c1:d191:0=60,190=61,191=61,100=7:5=2,2=-1\r\nc2:d191:190=61,191=0:5=3,2=-1\r\nc3:d140::5=40,2=-1\r\n"
       "c40:X\r\n",
       "191 191=1 5\n191 5\n140 2\n114 2\n"},
      {"a copy cancelled once", "s2:*=\"Copy\"\r\nceP=\"%dest%\"\r\ncl1\"one\"\r\ncl1\"two\"\r\ncld1P\r\nclr\r\ncX\r\n",
       "113 cancel 1\n114 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    for (const char* name : {"one", "two"}) dir.write(std::string("medium/") + name, std::string(70000, *name));
    // A sparse file bigger than any test disk's free space: the disk space page disables Next.
    dir.write("medium/huge", "");
    std::filesystem::resize_file(dir.file("medium/huge"), uint64_t(2) << 40);
    std::string script = c.script;
    if (const size_t at = script.find("%dest%"); at != std::string::npos) script.replace(at, 6, dir.file("dest"));
    dir.write("medium/setup.inf", script);
    expectWizardShowsTheScriptedPages(dir, c.answers);
  }
}

}  // namespace

namespace {

// Pixels of one colour in a screenshot.
int countColour(const tools::TgaImage& image, WizardRgb colour) {
  int n = 0;
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x) n += at(image, int(x), int(y)) == colour;
  return n;
}

// A setup-100.png beside setup.inf (a magenta picture) replaces the drawn side picture and fills its
// rectangle; without it no magenta shows.
TEST(SetupWizard, ASetup100PngBesideTheScriptReplacesTheSidePicture) {
  const WizardRgb magenta{255, 0, 255};
  const setup::ControlSpec* side = setup::FindPageSpec(100)->find(100);
  ASSERT_NE(side, nullptr);
  const int width = platform::dialogUnitsToPixelsX(side->width, 8);
  const int height = platform::dialogUnitsToPixelsY(side->height, 8);
  for (const bool overridden : {true, false}) {
    SCOPED_TRACE(overridden ? "with setup-100.png" : "without");
    testsupport::TempDir dir;
    dir.write("medium/setup.inf", "s2:*=\"Picture\"\r\ns100:*=\"Welcome\"\r\nc1:d100:101=100:5=10,2=-1\r\nc10:X\r\n");
    if (overridden) {
      // Another size than the rectangle's: the picture is scaled to fit it.
      GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 40, 100);
      gdk_pixbuf_fill(picture, 0xFF00FFFFu);
      ASSERT_TRUE(gdk_pixbuf_save(picture, dir.file("medium/setup-100.png").c_str(), "png", nullptr, nullptr));
      g_object_unref(picture);
    }
    const std::string shots = dir.file("shots");
    ASSERT_EQ(runSetup(dir, "100 5\n", shots), 0) << logOf(dir);
    tools::TgaImage image;
    std::string error;
    ASSERT_TRUE(tools::readTgaFile(shots + "/01-100.tga", image, error)) << error;
    const int shown = countColour(image, magenta);
    if (overridden) {
      EXPECT_GE(shown, width * height * 9 / 10);
      EXPECT_LE(shown, (width + 2) * (height + 2));
    } else {
      EXPECT_EQ(shown, 0);
    }
  }
}

// A program run from the script hides the background while it runs and shows it again afterwards: the
// top right corner is band 1's blue before, not while the program starts, and again on the next page.
TEST(SetupWizard, ARunProgramHidesTheBackgroundUntilItEnds) {
  testsupport::TempDir dir;
  dir.write("medium/setup.inf",
            "s2:*=\"Run\"\r\ns104:*=\"Page\"\r\nc1:d190:190=104:5=2\r\nc2:x\"/bin/true\"\r\n"
            "c3:d190:190=104:5=4\r\nc4:X\r\n");
  const std::string shots = dir.file("shots");
  ASSERT_EQ(runSetup(dir, "190 5\n190 5\n", shots), 0) << logOf(dir);
  struct Shot {
    const char* file;
    bool background;
  };
  const Shot sequence[] = {{"00-0", true}, {"01-190", true}, {"02-hidden", false}, {"03-190", true}};
  for (const Shot& shot : sequence) {
    SCOPED_TRACE(shot.file);
    tools::TgaImage image;
    std::string error;
    ASSERT_TRUE(tools::readTgaFile(shots + "/" + shot.file + ".tga", image, error)) << error;
    EXPECT_EQ(at(image, int(image.width) - 1, 0) == (WizardRgb{0, 0, 255}), shot.background);
  }
}

}  // namespace
