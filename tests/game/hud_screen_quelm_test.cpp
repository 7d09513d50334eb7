// The player's screen overlay at a 0.1 s step: the damage flash and its fading, the green filter with its crosshair
// and the camera's zoom word, the in-game menu, the upper body's time and the fitting on a model's check point.
#include <bit>
#include <string>

#include "core/xcrc32.h"
#include "game/scripts/menu/sl_screen_quelm.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_camera.h"
#include "game/scripts/player/sl_player_hud.h"
#include "game/scripts/player/sl_weapon_view.h"
#include "level_fx_fixture.h"
#include "model/xspr3_format.h"
#include "tools/lib/model/spr3_text.h"

namespace hud_screen_quelm_test {

// The overlay's model: one quad with the tinted material and check point 1 at (0.1, 0.2, 0.3).
constexpr const char* kOverlayModel = R"(
mesh 0x000FC260 overlay_quad
  material tint colour=1,1,1
  lod inf
    quad 1 1 material=tint format=32

figure 0xA000FC26 overlay
  rate 30
  uses overlay_quad
  root motion - t=0,0,0
  part glass - mesh=overlay_quad
  check axis glass key=1 radius=0.01 t=0.1,0.2,0.3
  sequence idle at=0 length=4.4
)";

// Fixture for the tests below: the overlay runs against a created player, with a camera and an
// upper body hung on it, so a test can write into those objects and see after one step what the
// overlay took over or changed.
class ScreenOverlay : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    loadOneRoom({});
    // The room is loaded before the player is created, and camera and upper body are attached
    // before any overlay exists. camera() and the filter test dereference them without a null
    // check.
    player_ = static_cast<o_player_beine*>(SL_create(GLslcppClassFind(GLcrc32("player"))));
    player_->kamera = SL_create(GLslcppClassFind(GLcrc32("playerCamera")));
    player_->oben = SL_create(GLslcppClassFind(GLcrc32("player_oben")));
  }
  // Creation already gives the overlay its model and its weapon view: tests below read both before
  // the first step.
  o_screen_quelm* overlay() {
    return static_cast<o_screen_quelm*>(SL_newByName("screen_quelm", static_cast<TXslObject*>(player_)));
  }
  // One 0.1 s step of the overlay alone.
  void frame(o_screen_quelm* s) {
    // The step gets the absolute time in milliseconds, so now_ has to advance first. Player and
    // camera are not stepped along with the overlay.
    now_ += 100;
    GLslcppStepObject(s, now_);
  }
  // Entries 0 to 2 are the red, green and blue of the tint, entry 12 is its alpha. The overlay
  // must have a material by then.
  static const float* light(o_screen_quelm* s) { return s->materials[0].material.light; }
  o_playerCamera* camera() { return static_cast<o_playerCamera*>(player_->kamera.get()); }

  o_player_beine* player_ = nullptr;
};

TEST_F(ScreenOverlay, AFlashTintsRedAndFadesItsAlphaAndColours) {
  o_screen_quelm* s = overlay();
  frame(s);
  SL_call(s, slot_screen_quelm_do_damage_flash, 30.0f);
  frame(s);
  // The material gets the colours as they were before this step's fading, while the flash fields
  // already hold the faded values: red 1 - 2.5 * 0.1 = 0.75, green 0.3 - 0.25 = 0.05, and blue 0.2
  // - 0.25 stops at 0.
  EXPECT_FLOAT_EQ(light(s)[0], 1.0f);
  EXPECT_FLOAT_EQ(light(s)[1], 0.3f);
  EXPECT_FLOAT_EQ(light(s)[2], 0.2f);
  EXPECT_FLOAT_EQ(light(s)[12], 1.0f) << "alpha 1";
  EXPECT_NEAR(s->flashA, 1.0f - 0.16667f, 1e-4f) << "the alpha falls 1.6667 a second";
  EXPECT_NEAR(s->flashR, 0.75f, 1e-5f) << "the colours fall 2.5 a second";
  EXPECT_NEAR(s->flashG, 0.05f, 1e-5f);
  EXPECT_FLOAT_EQ(s->flashB, 0.0f) << "not below 0";
  EXPECT_NEAR(s->filterR, 0.75f, 1e-5f) << "the flash reddens the filter too";
  // At 0.16667 a step the alpha runs out after six steps in all; the further ones show that it
  // stays at 0 instead of going negative.
  for (int i = 0; i < 10; ++i) frame(s);
  EXPECT_FLOAT_EQ(s->flashA, 0.0f);
  EXPECT_FLOAT_EQ(light(s)[12], 0.0f);
}

TEST_F(ScreenOverlay, TheGreenFilterTintsMakesTheCrosshairAndZoomsTheCameraAndOffUndoesIt) {
  o_screen_quelm* s = overlay();
  // The time is a float kept as bits in an integer word; a plain conversion would store 1 instead
  // of 1.5.
  static_cast<o_base*>(player_->oben.get())->w18[0] = std::bit_cast<int32_t>(1.5f);
  frame(s);
  EXPECT_FLOAT_EQ(std::bit_cast<float>(s->w8), 1.5f) << "the upper body's time";
  SL_call(s, slot_screen_quelm_gruenfilterEinAus, 1);
  frame(s);
  EXPECT_NEAR(light(s)[0], 0.2f, 1e-5f);
  EXPECT_FLOAT_EQ(light(s)[1], 0.6f);
  EXPECT_FLOAT_EQ(light(s)[2], 0.2f);
  EXPECT_FLOAT_EQ(light(s)[12], 0.5f);
  ASSERT_NE(s->fadenkreuz.get(), nullptr);
  EXPECT_TRUE(GLslcppObjectIsA(s->fadenkreuz, "zoom_fadenkreuz"));
  EXPECT_FLOAT_EQ(camera()->zoom, 100.0f);
  // The upper body still stands at 1.5, so the 0 comes from the filter overriding the copied time.
  EXPECT_FLOAT_EQ(std::bit_cast<float>(s->w8), 0.0f) << "no animation under the filter";
  SL_call(s, slot_screen_quelm_gruenfilterEinAus, 0);
  frame(s);
  EXPECT_EQ(s->fadenkreuz.get(), nullptr);
  // A cleared reference alone could leave the crosshair alive in the level, so the objects are
  // counted too.
  EXPECT_EQ(objectsOf("zoom_fadenkreuz").size(), 0u);
  EXPECT_FLOAT_EQ(camera()->zoom, 0.0f);
}

TEST_F(ScreenOverlay, TheInGameMenuClearsTheTintTimeAndCrosshair) {
  o_screen_quelm* s = overlay();
  SL_call(s, slot_screen_quelm_gruenfilterEinAus, 1);
  frame(s);
  ASSERT_NE(s->fadenkreuz.get(), nullptr);
  // The filter stays switched on, so the menu has to win over it: the tint goes from 0.2 red and
  // 0.5 alpha to 0.
  SL_call(s, slot_screen_quelm_set_imIngameMenu, 1);
  frame(s);
  EXPECT_EQ(s->fadenkreuz.get(), nullptr);
  EXPECT_FLOAT_EQ(light(s)[12], 0.0f);
  EXPECT_FLOAT_EQ(light(s)[0], 0.0f);
  EXPECT_FLOAT_EQ(std::bit_cast<float>(s->w8), 0.0f);
}

// The player's aim cursor shows as a figure in the middle of the view, in the cursor's colour and at its scale; a
// raised fade (the in-game menu's 10) and the zoom's green filter (its crosshair in its place) hide it.
TEST_F(ScreenOverlay, TheAimCursorShowsInItsColourAndScaleUnlessFadedOrZoomed) {
  auto* cursor = static_cast<o_zielcursor*>(SL_newByName("zielcursor", static_cast<TXslObject*>(player_)));
  ASSERT_NE(cursor, nullptr);
  player_->cursor = cursor;
  // A red set by hand shows that the colour is read from this cursor; the test leaves its green
  // and scale as created.
  cursor->farbe[0] = 0.25f;
  o_screen_quelm* s = overlay();
  frame(s);
  auto* view = static_cast<o_zielcursor_bild*>(s->zielbild.get());
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(GLslcppObjectIsA(view, "zielcursor_bild"));
  EXPECT_FLOAT_EQ(view->scale.x, 1.1f);
  EXPECT_FLOAT_EQ(view->scale.y, 1.1f);
  ASSERT_EQ(view->materials.size(), 1);
  EXPECT_FLOAT_EQ(view->materials[0].material.light[0], 0.25f) << "the cursor's red";
  EXPECT_FLOAT_EQ(view->materials[0].material.light[1], 0.5f);
  cursor->fade = 10.0f;
  // Hiding destroys the picture, so view must not be used from here on; later checks go through
  // zielbild again.
  frame(s);
  EXPECT_EQ(s->zielbild.get(), nullptr) << "faded";
  EXPECT_EQ(objectsOf("zielcursor_bild").size(), 0u);
  cursor->fade = 0;
  frame(s);
  ASSERT_NE(s->zielbild.get(), nullptr) << "back";
  SL_call(s, slot_screen_quelm_gruenfilterEinAus, 1);
  frame(s);
  EXPECT_EQ(s->zielbild.get(), nullptr) << "the crosshair instead";
  // Switching the filter off brings the picture back first, so that the overlay's death has one to
  // take along.
  SL_call(s, slot_screen_quelm_gruenfilterEinAus, 0);
  frame(s);
  ASSERT_NE(s->zielbild.get(), nullptr);
  SL_die(s);
  EXPECT_EQ(objectsOf("zielcursor_bild").size(), 0u) << "it goes with the overlay";
}

TEST_F(ScreenOverlay, FittingMovesTheModelByItsCheckPointAndGoesWithThePlayer) {
  // The description yields a mesh and a figure, served under different kinds and classes. They are
  // added before the overlay is created.
  for (const tools::ModelEntry& m : tools::spr3ParseDescription(kOverlayModel))
    served_->add(m.id, uint8_t(m.figure ? kSpr3Kind : kObj3Kind), uint8_t(m.figure ? kSpr3Class : kObj3Class), m.data);
  o_screen_quelm* s = overlay();
  EXPECT_EQ(uint32_t(s->model), kScreenOverlayModel);
  frame(s);
  // The position becomes the negated check point, which puts the point itself at the origin. A
  // second step then finds nothing left to correct; applying the offset again would give z = -0.6.
  EXPECT_NEAR(s->position.x, -0.1f, 1e-5f);
  EXPECT_NEAR(s->position.y, -0.2f, 1e-5f);
  EXPECT_NEAR(s->position.z, -0.3f, 1e-5f);
  frame(s);
  EXPECT_NEAR(s->position.z, -0.3f, 1e-5f) << "the point stays put once on the axis";
  // Handles are taken while both objects live, because the pointers cannot be used after their
  // death, whereas a handle of a dead object resolves to null.
  const uint32_t handle = SL_handle(s);
  const uint32_t weapon = SL_handle(s->waffe.get());
  EXPECT_NE(weapon, 0u) << "the overlay made the weapon view";
  s->spieler = nullptr;  // the player is gone
  frame(s);
  EXPECT_EQ(SL_resolve(handle), nullptr);
  EXPECT_EQ(SL_resolve(weapon), nullptr);
}

// The weapon view beside the overlay: the held weapon's model and animation time; nothing without a weapon, with a
// weapon without a model, or once the weapon is gone.
TEST_F(ScreenOverlay, TheWeaponViewShowsTheHeldWeaponsModelAndTimeAndNothingWithoutOne) {
  o_screen_quelm* s = overlay();
  auto* view = static_cast<o_screen_weapon*>(s->waffe.get());
  ASSERT_NE(view, nullptr);
  // Steps the view by itself, so what it shows comes from its own look at the player and not from
  // a step of the overlay.
  const auto step = [&] {
    now_ += 100;
    GLslcppStepObject(view, now_);
  };
  step();
  EXPECT_EQ(view->model, 0) << "no weapon";
  EXPECT_FLOAT_EQ(std::bit_cast<float>(view->w8), 0.0f);

  auto* weapon = static_cast<o_base*>(SL_create(GLslcppClassFind(GLcrc32("base"))));
  ASSERT_NE(weapon, nullptr);
  // The player's waffe is the held weapon, the overlay's waffe is the view showing it. A plain
  // base object will do, as the view needs just a model and a time.
  player_->waffe = weapon;
  weapon->model = int32_t(0xA000F123u);
  weapon->w18[0] = std::bit_cast<int32_t>(1.25f);
  step();
  EXPECT_EQ(uint32_t(view->model), 0xA000F123u);
  EXPECT_FLOAT_EQ(std::bit_cast<float>(view->w8), 1.25f);

  weapon->model = 0;
  step();
  EXPECT_EQ(view->model, 0) << "a weapon without a model shows nothing";

  // The model is set again before the weapon dies, so the 0 afterwards comes from its death and
  // not from a missing model. The test leaves the player's reference alone.
  weapon->model = int32_t(0xA000F123u);
  SL_die(weapon);
  step();
  EXPECT_EQ(view->model, 0) << "the weapon went";
  EXPECT_FLOAT_EQ(std::bit_cast<float>(view->w8), 0.0f);
}

}  // namespace hud_screen_quelm_test
