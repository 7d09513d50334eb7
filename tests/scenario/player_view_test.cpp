// The player's view on a built level through the mouse and key bindings: the mouse turns and pitches it within
// its clamp, strafing leans it by 1.5 degrees on land and 3.0 deep in water, the camera key alternates the
// first-person and tracker views, a held level freezes it, and a shake throws it once.
#include <gtest/gtest.h>

#include <cmath>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/menu/sl_screen_quelm.h"
#include "game/scripts/player/sl_player_camera.h"
#include "game/scripts/world/sl_level.h"
#include "player_world.h"

namespace {

using namespace playerworld;

constexpr uint8_t kCameraKey = 0x2E;  // developer key 48, bound with the cheat keys on

tools::Lev1Builder viewHall() {
  tools::Lev1Builder b = hall(1);
  addPool(b, 30, 8, 16, 4);
  b.addEntity(playerStart({16, kFloor, 16}, 0));
  return b;
}

o_playerCamera* cameraOf(o_player_beine* p) {
  TXslObject* k = p->kamera.get();
  return k && GLslcppObjectIsA(k, "playerCamera") ? static_cast<o_playerCamera*>(k) : nullptr;
}

TEST(PlayerView, TheMouseTurnsAndPitchesTheViewWithinItsClamp) {
  PlayerRun run(viewHall());
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(10);
  o_playerCamera* cam = cameraOf(p);
  ASSERT_NE(cam, nullptr);
  const float yaw0 = p->angles.y;
  run.mouse(40, 0);
  run.frames(1);
  const float right = p->angles.y - yaw0;
  EXPECT_GT(right, 0.5f) << "moving the mouse right turns";
  EXPECT_NEAR(GLcameraAngles(cam).y, 360 - p->angles.y, 1e-3f) << "the camera follows the yaw";
  run.mouse(-40, 0);
  run.frames(1);
  EXPECT_NEAR(p->angles.y, yaw0, 0.01f) << "as far back turns back";
  // Pitch: far up and far down stop at the clamp.
  for (int i = 0; i < 20; ++i) {
    run.mouse(0, -400);
    run.frames(1);
  }
  const float up = p->blickwinkel;
  for (int i = 0; i < 20; ++i) {
    run.mouse(0, 400);
    run.frames(1);
  }
  const float down = p->blickwinkel;
  EXPECT_FLOAT_EQ(std::max(up, down), 85.0f);
  EXPECT_FLOAT_EQ(std::min(up, down), -90.0f);
  EXPECT_NEAR(GLcameraAngles(cam).x, p->blickwinkel, 1e-3f);
}

TEST(PlayerView, StrafingLeansOneAndAHalfDegreesOnLandAndThreeDeepInWater) {
  PlayerRun run(viewHall());
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(10);
  o_playerCamera* cam = cameraOf(p);
  ASSERT_NE(cam, nullptr);
  run.key(kLeftKey, true);
  run.frames(20);
  EXPECT_NEAR(std::fabs(GLcameraAngles(cam).z), 1.5f, 1e-3f) << "on land";
  run.key(kLeftKey, false);
  run.frames(20);
  EXPECT_NEAR(GLcameraAngles(cam).z, 0.0f, 1e-3f) << "back upright";
  // Into the pool, under the surface, strafing the other way.
  r_vector deep{38, 2.0f, 16};
  SL_call(p, slot_base_setorigin, deep);
  run.key(kDuck, true);
  run.frames(20);
  ASSERT_GE(p->wassertiefe, 1.8f);
  run.key(kRightKey, true);
  run.frames(30);
  EXPECT_NEAR(std::fabs(GLcameraAngles(cam).z), 3.0f, 1e-3f) << "deep in water";
}

TEST(PlayerView, TheCameraKeyAlternatesTheTrackerAndTheFirstPersonView) {
  PlayerRun run(viewHall(), "cheat_keys 1\n");
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(10);
  o_playerCamera* cam = cameraOf(p);
  ASSERT_NE(cam, nullptr);
  for (const bool tracker : {true, false, true}) {
    run.key(kCameraKey, true);
    run.frames(1);
    run.key(kCameraKey, false);
    run.frames(1);
    EXPECT_EQ(cam->tracker.get() != nullptr, tracker);
    EXPECT_EQ((p->flags & kPlayerOwnView) == 0, tracker);
  }
  TXslObject* t = cam->tracker.get();
  ASSERT_TRUE(t && GLslcppObjectIsA(t, "tracker_cam"));
  run.frames(30);
  const CXvec3 behind = GLcameraPosition(static_cast<o_camera*>(t));
  EXPECT_GT(std::hypot(behind.x - p->position.x, behind.z - p->position.z), 1.0f) << "it looks on from behind";
}

// The view from behind keeps out of walls: backed out to its 5 units in the open, a wall 1.0 behind the player pulls
// it in at once; with the wall gone it backs out again at 2 units a second, no further than its 5 units.
TEST(PlayerView, TheViewFromBehindComesInAtOnceBeforeAWallAndBacksOutAtTwoUnitsASecond) {
  PlayerRun run(viewHall(), "cheat_keys 1\n");
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(10);
  o_playerCamera* cam = cameraOf(p);
  ASSERT_NE(cam, nullptr);
  run.key(kCameraKey, true);
  run.frames(1);
  run.key(kCameraKey, false);
  TXslObject* t = cam->tracker.get();
  ASSERT_TRUE(t && GLslcppObjectIsA(t, "tracker_cam"));
  auto* tracker = static_cast<o_tracker_cam*>(t);
  run.frames(90);
  ASSERT_FLOAT_EQ(tracker->abstand, 5.0f) << "backed out in the open";

  // Facing east, with the hall's west wall (its face at x = 0.5) behind: the view's line runs back, 20 degrees up.
  const CXvec3 pivot = (p->entry.min + p->entry.max) * 0.5f;
  ASSERT_LT(GLcameraPosition(tracker).x, pivot.x - 4) << "the view stands west of him";
  r_vector nearWall{1.5f, p->position.y, p->position.z};
  SL_call(p, slot_base_setorigin, nearWall);
  run.frames(1);
  const float pivotX = (p->entry.min.x + p->entry.max.x) / 2;
  const float free = (pivotX - 0.5f) / std::cos(20.0f * 3.14159265f / 180);
  ASSERT_NEAR(free, 1.0f, 0.1f) << "the wall is a unit behind";
  EXPECT_NEAR(tracker->abstand, free, 0.02f) << "pulled in at once";

  r_vector open{16.0f, p->position.y, p->position.z};
  SL_call(p, slot_base_setorigin, open);
  run.frames(1);
  float last = tracker->abstand;
  EXPECT_NEAR(last, free + 2 * 0.033f, 0.005f) << "the first step out";
  for (int i = 0; i < 20; ++i) {
    run.frames(1);
    EXPECT_NEAR(tracker->abstand - last, 2 * 0.033f, 0.001f) << "frame " << i;
    last = tracker->abstand;
  }
  run.frames(60);
  EXPECT_FLOAT_EQ(tracker->abstand, 5.0f) << "out to its distance and no further";
}

TEST(PlayerView, AHeldLevelFreezesTheViewAndAShakeThrowsItOnce) {
  PlayerRun run(viewHall());
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(10);
  o_playerCamera* cam = cameraOf(p);
  ASSERT_NE(cam, nullptr);
  o_levelTest* level = run.host.level();
  ASSERT_NE(level, nullptr);
  level->cameraHold = 1;
  const CXvec3 angles = GLcameraAngles(cam), at = p->position;
  run.key(kForward, true);
  for (int i = 0; i < 10; ++i) {
    run.mouse(40, 40);
    run.frames(1);
  }
  run.key(kForward, false);
  EXPECT_EQ(GLcameraAngles(cam).x, angles.x);
  EXPECT_EQ(GLcameraAngles(cam).y, angles.y);
  EXPECT_NEAR(std::hypot(p->position.x - at.x, p->position.z - at.z), 0.0f, 1e-3f) << "no step while held";
  level->cameraHold = 0;
  run.frames(5);
  // A shake of 30: pitch and yaw thrown by at most 3 degrees, once.
  int thrown = 0;
  for (int i = 0; i < 20; ++i) {
    cam->schuetteln = 30;
    run.frames(1);
    EXPECT_EQ(cam->schuetteln, 0) << "cleared by the view";
    const float dp = GLcameraAngles(cam).x - p->blickwinkel;
    const float dy = GLcameraAngles(cam).y - (360 - p->angles.y);
    EXPECT_LE(std::fabs(dp), 3.0f + 1e-3f);
    EXPECT_LE(std::fabs(dy), 3.0f + 1e-3f);
    thrown += dp != 0 || dy != 0;
  }
  EXPECT_GT(thrown, 5) << "most shaken frames are thrown";
  run.frames(1);
  EXPECT_EQ(GLcameraAngles(cam).x, p->blickwinkel) << "the next frame is steady";
}

o_screen_quelm* screenOf(o_player_beine* p) {
  TXslObject* s = p->screen.get();
  return s && GLslcppObjectIsA(s, "screen_quelm") ? static_cast<o_screen_quelm*>(s) : nullptr;
}

TEST(PlayerView, AHitFlashesTheScreen) {
  PlayerRun run(viewHall());
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(5);
  o_screen_quelm* screen = screenOf(p);
  ASSERT_NE(screen, nullptr) << "the player made its screen overlay";
  SL_call(p, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 30.7f, 0);
  EXPECT_FLOAT_EQ(screen->flashA, 1.0f);
  EXPECT_FLOAT_EQ(screen->flashR, 1.0f);
  screen->flashA = 0;
  SL_call(p, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 0.0f, 0);
  EXPECT_FLOAT_EQ(screen->flashA, 0.0f) << "no flash for nothing";
}

TEST(PlayerView, TheZoomTurnsTheGreenFilterOnAndOffWhenItEnds) {
  PlayerRun run(viewHall());
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(5);
  o_playerCamera* cam = cameraOf(p);
  o_screen_quelm* screen = screenOf(p);
  ASSERT_NE(cam, nullptr);
  ASSERT_NE(screen, nullptr);
  cam->zoom = 0.01f;
  cam->zoom_ende = run.host.level()->levelTime + 0.5f;
  run.frames(5);
  EXPECT_EQ(screen->gruenfilter, 1);
  EXPECT_FLOAT_EQ(cam->zoom, 0.25f);
  EXPECT_FLOAT_EQ(cam->w16.z, 0.25f) << "the narrowed field of view";
  run.frames(15);
  EXPECT_EQ(screen->gruenfilter, 0);
  EXPECT_EQ(cam->zoom, 0.0f);
  run.frames(10);
  EXPECT_FLOAT_EQ(cam->w16.z, 1.0f) << "back to the normal field of view";
}

}  // namespace
