// Log window drawing against golden images: 640 x 480 in 16- and 32-bit buffers and 1920 x 1080, with its input
// line and cursor on (the cursor's clock fixed). UPDATE_GOLDENS=1 writes the golden images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/xsl_id.h"
#include "game/host/Gamemain_window.h"
#include "game/host/logwindow.h"
#include "platform/clock.h"
#include "quelm_paths.h"
#include "render/xbuf.h"
#include "render/xdxhelp.h"
#include "tools/lib/render/tga.h"

namespace {

namespace fs = std::filesystem;

// The pixels of a locked buffer as 0xAARRGGBB.
std::vector<uint32_t> argbOf(CXbuf& buf) {
  std::vector<uint32_t> out;
  buf.lock();
  const TXdxhelpColor& c = buf.color;
  // Scales one colour field to 0..255 by its own maximum, so full intensity reads 255 at both
  // depths: in a five-bit field 31 gives 31 * 255 / 31 = 255 and 16 gives 131. A zero mask has to
  // leave first, as __builtin_ctz(0) is undefined.
  const auto channel = [](uint32_t p, uint32_t mask) {
    if (!mask) return 0u;
    const int shift = __builtin_ctz(mask);
    return ((p & mask) >> shift) * 255u / (mask >> shift);
  };
  for (int y = 0; y < buf.height; ++y)
    for (int x = 0; x < buf.width; ++x) {
      // Rows lie pitch bytes apart, which may be more than width * bpp; bpp counts bytes here.
      const unsigned char* p = buf.data + size_t(y) * buf.pitch + size_t(x) * size_t(c.bpp);
      uint32_t v = 0;
      for (int i = 0; i < c.bpp; ++i) v |= uint32_t(p[i]) << (8 * i);
      // Alpha is forced to 255, so black is 0xFF000000 at either depth, the value the test counts.
      out.push_back(0xFF000000u | channel(v, c.redMask()) << 16 | channel(v, c.greenMask()) << 8 |
                    channel(v, c.blueMask()));
    }
  buf.unlock();
  return out;
}

// Brings the log window to one fixed state. That state outlives a test, so the reset and the key
// flush come first; otherwise text or keys from one size could show in the image of the next.
void fillLogWindow() {
  GLlogwindowReset();
  GLsyskbdFlush();
  GLlogwindowInit();
  const uint32_t trig = GLslIdGetCRC32(GLslIdAdd("trig"));
  // This add makes trig known but leaves it disabled, so the x is not printed; the command typed
  // next enables it for the door line.
  logwindowAdd(trig, "x");
  for (const char c : std::string("+ trig")) GLhostWndProc(EXhostMessage::character, uint8_t(c), 0);
  GLhostWndProc(EXhostMessage::character, 13, 0);
  // The posted keys wait until this call takes them. It has to run before the next add, or trig
  // would still be off and the door line lost.
  GLlogwindowRun();
  logwindowAdd(trig, "door 7 opened by the player\n");
  for (int i = 0; i < 12; ++i) ioprintf("line %i of the frame log\n", i);
  ioputs("coloured ", 0x1E);
  ioputs("text\n", 0x4F);
  GLlogwindowActivate(true);
  // No Enter follows, so the word stays on the input line and is drawn there.
  for (const char c : std::string("logid")) GLhostWndProc(EXhostMessage::character, uint8_t(c), 0);
  GLlogwindowRun();
}

// The name serves as file stem of the golden image and as test name, so it must be unique and made
// of letters, digits and underscores.
struct GoldenCase {
  const char* name;
  int width, height;
  bool truecolour;
};

class LogWindowGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(LogWindowGolden, MatchesItsImage) {
  const GoldenCase& c = GetParam();
  platform::ManualClock clock(256);  // cursor on
  // Installed before the window is filled, and declared after the clock so that it goes out of
  // scope first.
  platform::ScopedBackend<platform::Clock> clockScope(platform::clockSeam(), clock);
  fillLogWindow();
  CXbuf buf(c.width, c.height, c.truecolour ? GLdxhelpColor8888() : GLdxhelpColor565());
  buf.fill(0);
  buf.lock();  // as the 2D pass hands it over
  GLlogwindowDraw(buf);
  buf.unlock();
  const std::vector<uint32_t> got = argbOf(buf);
  const unsigned black = unsigned(std::count(got.begin(), got.end(), 0xFF000000u));
  // Placed ahead of the update branch, so an empty drawing cannot be written as a golden image.
  ASSERT_LT(black, got.size()) << "the window drew nothing";

  const fs::path golden = fs::path(QUELM_SOURCE_DIR) / "tests/game/golden" / (std::string(c.name) + ".tga");
  // Being set is enough, even to 0: the image is written and the test passes without comparing.
  if (std::getenv("UPDATE_GOLDENS")) {
    fs::create_directories(golden.parent_path());
    tools::writeTgaRunLengthFile(golden.string(), unsigned(c.width), unsigned(c.height), got);
    return;
  }
  tools::TgaImage want;
  std::string err;
  ASSERT_TRUE(tools::readTgaFile(golden.string(), want, err)) << err << " (UPDATE_GOLDENS=1 writes it)";
  tools::TgaImage have;
  have.width = unsigned(c.width), have.height = unsigned(c.height), have.pixels = got;
  std::vector<uint32_t> diff;
  const size_t beyond = tools::compareImages(have, want, diff, 0);
  // Both images are kept on a mismatch, outside the source tree, so the golden file stays as it
  // was.
  if (beyond != 0) {
    const fs::path out = fs::path(QUELM_TEST_BINARY_DIR) / "golden-output";
    fs::create_directories(out);
    tools::writeTgaFile((out / (std::string(c.name) + "-actual.tga")).string(), have.width, have.height, got);
    tools::writeTgaFile((out / (std::string(c.name) + "-diff.tga")).string(), have.width, have.height, diff);
    ADD_FAILURE() << beyond << " pixels differ; see " << out;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LogWindowGolden,
                         ::testing::Values(GoldenCase{"logwindow_640x480_16", 640, 480, false},
                                           GoldenCase{"logwindow_640x480_32", 640, 480, true},
                                           GoldenCase{"logwindow_1920x1080_32", 1920, 1080, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
