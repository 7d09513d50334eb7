// The installer's GTK wizard on the test display: a "close" answer ends a script that would loop forever with
// exit code 0, the first screenshot (the background alone) shows the diagonal bands and the three titles, and
// a copy of three files cancelled from its dialog resumes or leaves no file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"
#include "tools/lib/render/tga.h"

namespace {

// A page, then a loop that only the close request ends; strings 2 to 4 are the background's titles.
constexpr const char* kScript =
    "s2:*=\"Title\"\r\ns3:*=\"Subtitle\"\r\ns4:*=\"Footer\"\r\ns104:*=\"One page, then the loop.\"\r\n"
    "c1:d190:190=104:5=2\r\nc2:ea=a+1\r\ncj1:2,2,2\r\n";

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb at(const tools::TgaImage& image, int x, int y) {
  const uint32_t p = image.pixels[size_t(y) * image.width + size_t(x)];
  return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
}

// White text over the blue bands: red and green only come from the text (a thin face never reaches full
// white under antialiasing, so the brightest pixel of a box is what counts).
bool holdsWhite(const tools::TgaImage& image, int x0, int y0, int x1, int y1) {
  for (int y = std::max(y0, 0); y < std::min(y1, int(image.height)); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, int(image.width)); ++x) {
      const Rgb c = at(image, x, y);
      if (c.r >= 192 && c.g >= 192 && c.b >= 192) return true;
    }
  return false;
}

// Runs the installer on the script in dir/medium with an answers text; the exit code, the output kept in
// dir/log. HOME is the test folder, so the settings the installer keeps stay inside it.
int runSetup(const testsupport::TempDir& dir, const std::string& answers, const std::string& shots) {
  dir.write("run.answers", answers);
  const std::string command = "HOME=" + dir.file("home") + " GTK_THEME=Adwaita GDK_SCALE=1 timeout 60 " +
                              QUELM_SETUP_BINARY + " --source " + dir.file("medium") + " --answers " +
                              dir.file("run.answers") + " --screenshots " + shots + " > " + dir.file("log") + " 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string logOf(const testsupport::TempDir& dir) {
  std::ifstream in(dir.file("log"));
  return std::string(std::istreambuf_iterator<char>(in), {});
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
    ASSERT_EQ(runSetup(dir, c.answers, dir.file("shots")), 0) << logOf(dir);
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
    Rgb colour;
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
