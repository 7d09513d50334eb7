// The script library: angles, numbers, interpolation, object lookup, water depth, blood option, mode texts.
#include "game/scripts/root/gamelib/gamelib.h"

#include <cmath>

#include "base/input/input_support.h"
#include "core/xcrc32.h"
#include "game/scripts/player/sl_player.h"
#include "game_fixture.h"
#include "level/xobjlist.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"

// A grid object with four tracked reference slots for the searches to fill.
struct o_gridholder : o_objlistentry {
  SLarr<SLref<>, 4> found;
};

namespace {

void registerHolder() {
  // The slots are registered as a field of the class, which lets the script system treat them as
  // references; the radius test relies on that when it destroys an object a slot names.
  SLclass<o_gridholder, o_objlistentry>("gridholder", 2).fields(&o_gridholder::found).slots(5).add();
}

using ScriptLibrary = GameWorld;

// Angles a saved game can hold: from 8.6e9 on, stepping by 360 never reached the range (a - 360 == a in floats).
// Each comes back in 0..360 and the turn goes on from there; an angle that is no number or infinite counts as 0.
TEST_F(ScriptLibrary, AnglesFarOutOfRangeOrNoNumberTurnFromWithinATurn) {
  // The results may lie outside 0..360, because the turn takes the shorter way without wrapping.
  // 1e10 is 280 within a turn; 0 is 80 further up, so it ends at 360. As a target from 0, 280 is
  // nearer going down, which gives -80. 720 comes back as 360, the target 10 then counts as 370,
  // and one step of 5 gives 365.
  const struct {
    const char* what;
    float angle, target, step, expected;
  } cases[] = {
      {"1e10 (280 within a turn) to 0 by 1000", 1e10f, 0, 1000, 360},
      {"-1e10 (80 within a turn) to 0 by 1000", -1e10f, 0, 1000, 0},
      {"no number to 10 by 5", std::nanf(""), 10, 5, 5},
      {"infinite to 10 by 5", INFINITY, 10, 5, 5},
      {"0 to 1e10 by 1000", 0, 1e10f, 1000, -80},
      {"720 to 10 by 5", 720, 10, 5, 365},
  };
  for (const auto& c : cases) {
    float a = c.angle;
    fD_vecangleadjust(a, c.target, c.step);
    EXPECT_FLOAT_EQ(a, c.expected) << c.what;
  }
}

// A pool times the handicap: an options file may hold a pool far above the game's and a handicap outside the
// menu's 1..10; the product once overflowed an int.
TEST(PlayerHandicap, PoolsUnderAHandicapStayInRange) {
  // The handicap counts in tenths: 100 at 5 gives 50. 300000000 x 10 is 3000000000, above the int
  // limit of 2147483647, so the product needs a wider type even though the result fits. A handicap
  // of 0, 11 or -3 leaves the pool whole, and a negative pool keeps its sign.
  const struct {
    int pool, handicap, expected;
  } cases[] = {
      {100, 10, 100},
      {100, 5, 50},
      {300000000, 10, 300000000},
      {300000000, 5, 150000000},
      {2147483647, 10, 2147483647},
      {100, 0, 100},
      {100, 11, 100},
      {100, -3, 100},
      {-100, 5, -50},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GLplayerHandicapped(c.pool, c.handicap), c.expected) << c.pool << " x " << c.handicap;
}

TEST_F(ScriptLibrary, NumbersAnglesAndCurves) {
  // Functions that answer through a reference are wrapped in lambdas called on the spot, so each
  // row holds a plain number.
  const struct {
    const char* what;
    float got, expected;
  } cases[] = {
      {"angle 350 to 10 by 30",
       [] {
         // From 350 the short way to 10 is up to 370, 20 away. A step of 30 covers that and stops
         // on the target rather than passing it, and the result is not wrapped back to 10.
         float a = 350;
         fD_vecangleadjust(a, 10, 30);
         return a;
       }(),
       370},
      {"angle 350 to 10 by 5",
       [] {
         float a = 350;
         fD_vecangleadjust(a, 10, 5);
         return a;
       }(),
       355},
      {"angle -30 to 10 by 5",
       [] {
         // -30 is first brought to 330; the target then counts as 370, and one step of 5 gives
         // 335.
         float a = -30;
         fD_vecangleadjust(a, 10, 5);
         return a;
       }(),
       335},
      {"angle 10 to -20 by 100",
       [] {
         // The short way from 10 to -20 is 30 down. The step of 100 is cut to that distance, and
         // the result stays negative.
         float a = 10;
         fD_vecangleadjust(a, -20, 100);
         return a;
       }(),
       -20},
      {"round -2.7", float(fB_round(-2.7f)), -2},
      {"round 2.7", float(fB_round(2.7f)), 2},
      {"min of a tie gives b", fC_fmin(1.0f, 1.0f), 1},
      {"max 3 2", fC_fmax(3, 2), 3},
      {"min 3 2", fC_fmin(3, 2), 2},
      {"catmull-rom at 0 is p1",
       [] {
         // The curve runs between the two middle control values, here 2 and 4; the outer values 1
         // and 8 only shape its slope at the ends.
         r_catmullromparam p;
         fF_catmullromsetup(1, 2, 4, 8, p);
         return fC_catmullromcalc(p, 0);
       }(),
       2},
      {"catmull-rom at 1 is p2",
       [] {
         r_catmullromparam p;
         fF_catmullromsetup(1, 2, 4, 8, p);
         return fC_catmullromcalc(p, 1);
       }(),
       4},
      {"catmull-rom at 0.5",
       [] {
         // These values are symmetrical about the middle, so the halfway point is exact: (-0 + 9 x
         // 0 + 9 x 1 - 1) / 16 = 0.5.
         r_catmullromparam p;
         fF_catmullromsetup(0, 0, 1, 1, p);
         return fC_catmullromcalc(p, 0.5f);
       }(),
       0.5f},
      {"device of a signal code", float(fB_siggetdev(0x03000012)), 2},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.got, c.expected) << c.what;
}

TEST_F(ScriptLibrary, TriggerModeTexts) {
  // 49 and 50 stand on either side of the end of the named modes. A mode without a name, negative
  // ones included, becomes a question mark and its number.
  const struct {
    int mode;
    const char* text;
  } cases[] = {{0, "def"}, {2, "shot"}, {8, "weiche0"}, {49, "flip3"}, {50, "?50"}, {77, "?77"}, {-1, "?-1"}};
  for (const auto& c : cases) {
    SLstr<32> out;
    fC_trig2string(c.mode, *out.s());
    EXPECT_EQ(out.str(), c.text) << c.mode;
  }
}

TEST_F(ScriptLibrary, FirstObjectOfAClassOrItsDescendants) {
  EXPECT_EQ(fB_getfirstobject(GLcrc32("baseentity")), 0u);
  // The camera is a bystander of another class: a search that ignored the class could return it
  // instead of the entity.
  SL_new<o_camera>();
  auto* e = gametest::makeEntity(1, 0);
  EXPECT_EQ(fB_getfirstobject(GLcrc32("baseentity")), SL_handle(e)) << "a test entity derives from baseentity";
  EXPECT_EQ(fB_getfirstobject(GLcrc32("level")), 0u);
}

TEST_F(ScriptLibrary, WaterDepthAndBloodWithoutLevelOrWorld) {
  r_vector p{0, 0, 0};
  // Depth starts at 5 so that the 0 expected below must have been written by the call.
  float depth = 5;
  fD_checkWaterLevel(p, depth, 0);
  EXPECT_EQ(depth, 0) << "a step of 0 ends at once";
  depth = 5;
  fD_checkWaterLevel(p, depth, -1);
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(fA_checkBlood(), 0) << "no world object";
}

TEST_F(ScriptLibrary, ColoursAreTruncatedChannels) {
  // 0.5 x 255 is 127.5, which is cut to 127 (7F); rounding would give 80. Alpha is FF in both
  // colours.
  EXPECT_EQ(fD_rendercolor(1, 0.5f, 0), 0xFFFF7F00u);
  EXPECT_EQ(fD_rendercolor(0, 0, 0), 0xFF000000u);
}

TEST_F(ScriptLibrary, ScreenRectanglesAndTexturedRectanglesOnTheDriver) {
  r_renderpoint rect[4];
  fG_renderpointinit2drect(rect, 10, 20, 30, 40, 0xFF112233u);
  // The last two arguments are width and height, not a second corner: 10 + 30 = 40 and 20 + 40 =
  // 60. The corners run around the rectangle, which is the order a fan needs.
  const struct { float x, y, u, v; } corners[] = {{10, 20, 0, 0}, {40, 20, 1, 0}, {40, 60, 1, 1}, {10, 60, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rect[i].sx, corners[i].x);
    EXPECT_EQ(rect[i].sy, corners[i].y);
    EXPECT_EQ(rect[i].tu, corners[i].u);
    EXPECT_EQ(rect[i].tv, corners[i].v);
    EXPECT_EQ(rect[i].sz, 1.0f);
    EXPECT_EQ(rect[i].rhw, 1.0f);
    EXPECT_EQ(rect[i].color, 0xFF112233u);
    EXPECT_EQ(rect[i].specular, 0u);
  }

  GLrenderRecReset();
  GLrenderRecRegister();
  GLrenderInit(0u);
  ASSERT_TRUE(GLrenderInit(nullptr, GLrenderFind("REC"), 2, 0));
  // Calls recorded while the driver started are dropped, so the counts below belong to the one
  // rectangle.
  GLrenderRec().calls.clear();
  fF_rendertexturerect(0x00200007u, 10, 20, 30, 40);
  // The calls are taken out before the recorder is reset, and the checks wait until the driver is
  // shut down: a failing ASSERT returns at once and would skip the clean-up.
  const std::vector<std::string> textures = GLrenderRec().callsNamed("StateTexture");
  const std::vector<std::string> draws = GLrenderRec().callsNamed("Draw ");
  GLrenderExit();
  GLrenderRecUnregister();
  GLrenderRecReset();
  ASSERT_EQ(textures.size(), 1u);
  EXPECT_NE(textures[0].find("200007"), std::string::npos) << textures[0];
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].rfind("Draw 6 4", 0), 0u) << "a fan of four points: " << draws[0];
  EXPECT_NE(draws[0].find("ffffffff"), std::string::npos) << "white: " << draws[0];
}

TEST_F(ScriptLibrary, RadiusSearchNearestFirstWithinTheRadius) {
  // The static adds the registrar once per process, even if the test is repeated. The fixture's
  // set-up has already run the init before this registrar was added, so it is run again to
  // register the holder class.
  static const bool added = (GLslcppAddClassRegistrar(&registerHolder), true);
  ASSERT_TRUE(added);
  GLslcppInit();
  const int cells[3] = {10, 10, 10};
  GLobjlist.init({0, 0, 0}, {100, 100, 100}, cells);
  // Boxes around centres at distances 3, 1 and 2 from (50, 50, 50); a fourth meets the cube, its centre beyond 4.
  const auto make = [](float cx, float half) {
    auto* o = SL_new<o_gridholder>();
    r_vector lo{cx - half, 50 - half, 50 - half}, hi{cx + half, 50 + half, 50 + half};
    fD_objlistresize(SL_handle(o), lo, hi);
    fC_objlistinsert(SL_handle(o), 0);
    return o;
  };
  o_gridholder* far = make(53, 0.5f);
  o_gridholder* near = make(49, 0.5f);
  o_gridholder* middle = make(52, 0.5f);
  // This box spans 53.5 to 58.5 in x and so meets the search cube, which ends at 54, but its
  // centre is 6 away from the search centre.
  make(56, 2.5f);
  auto* holder = SL_new<o_gridholder>();
  // The span views the four references as raw handles, so the search writes straight into tracked
  // slots. The holder is not inserted into the grid and cannot turn up in its own results.
  const std::span<uint32_t> refs(reinterpret_cast<uint32_t*>(holder->found.e), 4);
  r_vector centre{50, 50, 50};
  ASSERT_EQ(fE_objlistfindradius(centre, 4, refs, 4), 3);
  EXPECT_EQ(refs[0], SL_handle(near));
  EXPECT_EQ(refs[1], SL_handle(middle));
  EXPECT_EQ(refs[2], SL_handle(far));
  EXPECT_EQ(refs[3], 0u) << "the one whose centre lies beyond the radius is dropped";

  // n clamped to the capacity: the area search fills at most two slots, the third stays as it was.
  EXPECT_LE(fE_objlistfindradius(centre, 4, refs.first(2), 9), 2);
  EXPECT_EQ(refs[2], SL_handle(far));
  EXPECT_EQ(fE_objlistfindradius(centre, 4, refs, 0), 0);

  // The sorted slots stay tracked: a destroyed object leaves a null, not another object's handle.
  ASSERT_EQ(fE_objlistfindradius(centre, 4, refs, 4), 3);
  GLslcppDestroyObject(far);
  EXPECT_EQ(refs[0], SL_handle(near));
  EXPECT_EQ(refs[1], SL_handle(middle));
  EXPECT_EQ(SL_resolve(refs[2]), nullptr);
  // The object grid is a global that the fixture's tear-down does not touch, so the test closes it
  // itself.
  GLobjlist.exit();
}

TEST_F(ScriptLibrary, TracesWithoutALevelAreFree) {
  r_vector from{0, 0, 0}, delta{0, 0, 100};
  // The result is the share of the path travelled before a hit; 1 means the whole way was free.
  EXPECT_EQ(fC_tracelinesimple(from, delta), 1.0f);
  fA_preloadAllgBits();
}

using SignalCodes = inputtest::InputTest;

TEST_F(SignalCodes, ObjectCodesOfDevices) {
  // The top byte of a code holds the device number plus one: device 1 gives 0x02000000 and device
  // 7 gives 0x08000000. An object the device does not have leaves the lower part 0, yet the device
  // can still be read back.
  const struct {
    const char* what;
    int device, object;
    uint32_t code;
  } cases[] = {
      {"mouse button 0", 1, 6, inputtest::mouse(12)},
      {"mouse -X", 1, 0, inputtest::mouse(2)},
      {"past the mouse's objects", 1, 999, 0x2000000u},
      {"no such device", 7, 0, 0x8000000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fC_sigmakenum(c.device, c.object), c.code);
    EXPECT_EQ(fB_siggetdev(int(fC_sigmakenum(c.device, c.object))), c.device);
  }
  // The key's code is asked of the input layer rather than written down, so the check holds
  // whatever key is object 3 of the keyboard.
  unsigned cls = 0, code = 0;
  ASSERT_NE(GLinputObjectEnum(0, 3, cls, code), nullptr);
  EXPECT_EQ(fC_sigmakenum(0, 3), inputtest::key(uint8_t(code)));
}

}  // namespace
