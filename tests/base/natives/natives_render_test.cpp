// Render natives: each against the driver-table call it stands for, on the recording driver.
#include <gtest/gtest.h>

#include <functional>

#include "natives/xsl_natives.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"

namespace {

// Runs render natives on a recording driver and compares the calls it logs with those made
// directly through GLrenderFunc. The fixture registers that driver and starts the front end on it,
// and take hands over the log between steps. View mode, size and gamma support are checked by the
// values read back instead.
class RenderNatives : public ::testing::Test {
 protected:
  void SetUp() override {
    GLrenderRecReset();
    // The driver has to be registered before GLrenderFind looks it up by name below.
    GLrenderRecRegister();
    GLrenderInit(0u);
    ASSERT_TRUE(GLrenderInit(nullptr, GLrenderFind("REC"), 2, 0));
  }
  void TearDown() override {
    GLrenderExit();
    GLrenderRecUnregister();
    GLrenderRecReset();
  }
  static std::vector<std::string> take() {
    std::vector<std::string> calls;
    // Swapping with an empty vector also empties the recorder, so each take holds just the calls
    // made since the one before.
    calls.swap(GLrenderRec().calls);
    return calls;
  }
};

TEST_F(RenderNatives, EachNativeMakesItsDriverCall) {
  static D3DTLVERTEX three[3] = {
      {1, 2, 0.5f, 1, 0xFF0000FF, 0, 0, 0}, {3, 4, 0.5f, 1, 0, 0, 1, 0}, {5, 6, 0, 1, 0, 0, 0, 1}};
  static D3DTLVERTEX four[4] = {};
  static int b = 0, g = 0;
  struct Case {
    const char* what;
    std::function<void()> native, direct;
  };
  const Case cases[] = {
      {"settexture", [] { fB_rendersettexture(0x321); }, [] { GLrenderFunc.StateTexture(0x321, 0); }},
      {"point3", [] { fB_renderpoint3(three); }, [] { GLrenderFunc.Draw(kPrimTriangleList, three, 3); }},
      {"point4", [] { fC_renderpoint4(four, kPrimLineStrip); }, [] { GLrenderFunc.Draw(kPrimLineStrip, four, 4); }},
      {"getgamma", [] { fC_rendergetgamma(b, g); }, [] { GLrenderFunc.getGamma(b, g); }},
      {"setgamma", [] { fC_rendersetgamma(10, 20); }, [] { GLrenderFunc.setGamma(10, 20); }},
      {"filter", [] { fB_rendersetfilter(1); }, [] { GLrenderFunc.globalFilter(1); }},
  };
  for (const Case& c : cases) {
    take();
    c.native();
    const auto byNative = take();
    c.direct();
    EXPECT_EQ(byNative, take()) << c.what;
  }
  // Two empty logs would also compare equal in the loop. Here the log starts empty, and the one
  // StateTexture call counted afterwards must come from the native.
  EXPECT_EQ(GLrenderRec().callsNamed("StateTexture").size(), 0u);
  fB_rendersettexture(5);
  EXPECT_EQ(GLrenderRec().callsNamed("StateTexture").size(), 1u);
}

// The view mode lives in the front end's own slots (the driver records nothing): checked by its effect.
TEST_F(RenderNatives, ViewModeNativeSetsOrCyclesTheMode) {
  const struct {
    int before, argument, after;
  } cases[] = {{0, 2, 2}, {2, 0, 0}, {1, 3, 3}, {0, -1, 1}, {1, -1, 2}, {2, -1, 0}};
  // An argument of -1 steps to the next mode and wraps after 2, so 0 gives 1 and 2 gives 0; the
  // other arguments are set as they are.
  for (const auto& c : cases) {
    GLrenderFunc.ViewMode(c.before);
    take();
    fB_renderviewmode(c.argument);
    EXPECT_EQ(GLrenderFunc.GetViewMode(), c.after) << c.before << " then " << c.argument;
    EXPECT_TRUE(take().empty()) << "no driver call";
  }
}

TEST_F(RenderNatives, AnswersComeFromTheDriver) {
  unsigned w = 0, h = 0;
  GLrenderFunc.Size(w, h);
  EXPECT_EQ(fA_renderwidth(), int(w));
  EXPECT_EQ(fA_renderheight(), int(h));
  GLrenderRec().gammaControl = 0;
  EXPECT_EQ(fA_renderhasgamma(), 0);
  // The native answers yes or no, not the driver's value: 7 comes back as 1.
  GLrenderRec().gammaControl = 7;
  EXPECT_EQ(fA_renderhasgamma(), 1);
  fC_rendersetgamma(3, 4);
  int b = 0, g = 0;
  fC_rendergetgamma(b, g);
  // These start at -1 and b and g at 0, so getters that wrote nothing could not pass as equal.
  int db = -1, dg = -1;
  GLrenderFunc.getGamma(db, dg);
  EXPECT_EQ(b, db);
  EXPECT_EQ(g, dg);
}

}  // namespace
