// The held weapon as the gripper arm: its set-up, the ammunition and underwater answers for every weapon, the
// in-game menu reaching the screen overlay, the upper body holding it, and a choice refused for a weapon
// not owned; and the quick menu's text lines the player and the drone add.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/natives/sl_func.h"
#include "game/scripts/menu/sl_quickmenu.h"
#include "game/scripts/menu/sl_screen_quelm.h"
#include "game/scripts/player/sl_inventory.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_weapon.h"
#include "support/HostHarness.h"

namespace heldweapon {

struct HeldWeapon : ::testing::Test {
  HeldWeapon() { h.pass(); }
  o_player_beine* player() {
    return SL_new<o_player_beine>(0, r_vector{1, 0, 2}, r_vector{0, 0, 0}, 0, static_cast<TXslObject*>(nullptr));
  }
  // Links both ways: the weapon is given the player as its owner, and the player's own reference
  // is set by hand. Tests that go through the player need that second link.
  o_quelmWeapon* weaponOf(o_player_beine* p) {
    auto* w = SL_new<o_quelmWeapon>(static_cast<TXslObject*>(p));
    p->waffe = w;
    return w;
  }
  testsupport::HostHarness h;
};

TEST_F(HeldWeapon, StartsAsTheGripperParkedOutOfSightWithTheLauncherOnGuidedRockets) {
  o_player_beine* p = player();
  o_quelmWeapon* w = weaponOf(p);
  EXPECT_EQ(w->aktuelle_waffe, kWeaponGripper);
  EXPECT_EQ(w->besitzer.get(), static_cast<TXslObject*>(p));
  EXPECT_EQ(w->modell_basis, int(0xA000FC0Fu));
  // -1 means that no weapon is shown yet, although the gripper is already the current one.
  EXPECT_EQ(w->angezeigte_waffe, -1);
  EXPECT_EQ(w->moerser_munition, kWeaponLauncher);
  EXPECT_EQ(w->lastShotFrame, -1);
  EXPECT_EQ(w->flags, 0x50u);
  EXPECT_FLOAT_EQ(w->angles.x, 10);
  EXPECT_FLOAT_EQ(w->position.y, -100000);
  EXPECT_EQ(w->welt.get(), fA_getworldobject());
  EXPECT_EQ(w->netzwerk, 0);
  EXPECT_EQ(GLslcppObjectClass(w)->priority, 4);
}

TEST_F(HeldWeapon, AmmunitionOfEachWeaponFromThePlayersPools) {
  o_player_beine* p = player();
  // The pools hold different amounts, so an answer tells which pool was read: 7 for weapons 1 and
  // 5, 11 for 2 and 3. The trillium of 13.9 is cut to 13 for weapons 4 and 6. Weapon 7 reads the
  // projectiles of the asked kind, or with "all" their sum, 3 + 5 = 8. Numbers outside the
  // weapons, 8 and -1, give 0.
  p->partikel = 7;
  p->ez = 11;
  p->trillium = 13.9f;
  p->projektile[2] = 3;
  p->projektile[7] = 5;
  const struct {
    int weapon;
    int kind;
    bool all;
    int ammo;
  } cases[] = {
      {0, 7, false, 99}, {1, 7, false, 7}, {2, 7, false, 11}, {3, 7, false, 11}, {4, 7, false, 13}, {5, 7, false, 7},
      {6, 7, false, 13}, {7, 7, false, 5}, {7, 2, false, 3},  {7, 2, true, 8},   {8, 7, false, 0},  {-1, 7, false, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GLweaponAmmo(p, c.weapon, c.kind, c.all), c.ammo) << "weapon " << c.weapon << " kind " << c.kind;
  o_quelmWeapon* w = weaponOf(p);
  EXPECT_EQ(SL_call(w, slot_quelmWeapon_getCurrentAmmo, 0), 99) << "the gripper never runs out";
}

TEST_F(HeldWeapon, DeepWaterAllowsOnlyTheGripperAndTheRepulsor) {
  o_player_beine* p = player();
  o_quelmWeapon* w = weaponOf(p);
  // Water counts as deep from 1.5 on, that depth included: weapon 4 is allowed at 1.4 and refused
  // at 1.5. The depth matters only for the refused weapons; 0 and 6 stay allowed in deep water.
  const struct {
    float depth;
    int weapon;
    int deep;
    int allowed;
  } cases[] = {
      {0, 3, 0, 1}, {1.4f, 4, 0, 1}, {1.5f, 4, 1, 0}, {1.5f, 0, 1, 1}, {2.5f, 6, 1, 1}, {2.5f, 7, 1, 0},
  };
  for (const auto& c : cases) {
    p->wassertiefe = c.depth;
    // The method answers twice: it returns whether the water is deep and writes the permission
    // through the reference. Starting at -1 shows up a call that leaves the permission unset.
    int allowed = -1;
    EXPECT_EQ(SL_call(w, slot_quelmWeapon_istWaffeUnterWasserErlaubt, c.weapon, allowed), c.deep) << c.depth;
    EXPECT_EQ(allowed, c.allowed) << "weapon " << c.weapon << " at " << c.depth;
  }
}

TEST_F(HeldWeapon, TheInGameMenuSwitchReachesTheScreenOverlay) {
  o_player_beine* p = player();
  o_quelmWeapon* w = weaponOf(p);
  SL_call(w, slot_quelmWeapon_waffeImIngameMenuAnAus, 5);  // no overlay yet: nothing happens
  // The overlay is created by class name and hung on the player by hand, since the weapon reaches
  // it through the player.
  auto* screen = static_cast<o_screen_quelm*>(SL_newByName("screen_quelm", static_cast<TXslObject*>(p)));
  ASSERT_NE(screen, nullptr);
  p->screen = screen;
  SL_call(w, slot_quelmWeapon_waffeImIngameMenuAnAus, 5);
  EXPECT_EQ(screen->imIngameMenu, 1) << "any non-zero value is on";
  SL_call(w, slot_quelmWeapon_waffeImIngameMenuAnAus, 0);
  EXPECT_EQ(screen->imIngameMenu, 0);
}

TEST_F(HeldWeapon, TheUpperBodyHoldsTheWeaponInItsFirstMergePart) {
  o_player_beine* p = player();
  r_vector at{0, 0, 0};
  auto* upper = static_cast<o_base*>(SL_newByName("base", 0, at, 0));
  ASSERT_NE(upper, nullptr);
  // The upper body and the inventory are set on the player before the weapon is asked to show
  // itself; a plain base stands in for the body, as only its object slots are checked.
  p->oben = upper;
  auto* inv = SL_new<o_inventory>(static_cast<TXslObject*>(p));
  p->inventar = inv;
  o_quelmWeapon* w = weaponOf(p);
  SL_call(w, slot_quelmWeapon_last_oder_waffe_darstellen);
  EXPECT_EQ(upper->objects[0].get(), static_cast<TXslObject*>(w));
  EXPECT_EQ(upper->objects[1].get(), nullptr);
}

TEST_F(HeldWeapon, AChoiceOfAWeaponNotOwnedOrEmptyKeepsTheGripper) {
  o_player_beine* p = player();
  o_quelmWeapon* w = weaponOf(p);
  SL_call(w, slot_quelmWeapon_testAndSetCurrentAndNextWeapon, 3);
  EXPECT_EQ(w->aktuelle_waffe, 0) << "not owned";
  // Owning the weapon is one condition and ammunition the other. Weapon 3 draws on the ez pool,
  // which is still empty here, so the choice is refused until the pool is filled.
  p->waffe_vorhanden[3] = 1;
  SL_call(w, slot_quelmWeapon_testAndSetCurrentAndNextWeapon, 3);
  EXPECT_EQ(w->aktuelle_waffe, 0) << "owned but no cells";
  p->ez = 5;
  SL_call(w, slot_quelmWeapon_testAndSetCurrentAndNextWeapon, 3);
  EXPECT_EQ(w->aktuelle_waffe, 3);
  // The current weapon changes at once, but the shown one lags behind, so code that needs the
  // visible model must not read the current weapon.
  EXPECT_EQ(w->angezeigte_waffe, 0) << "the gripper is shown while it is put away";
}

TEST(QuickmenuLines, KeepsTheLastTenLinesOfAtMostThirtyTwoCharacters) {
  // This test has no fixture, so it builds the harness itself and runs one pass before creating
  // the menu.
  testsupport::HostHarness h;
  h.pass();
  auto* menu = static_cast<o_quickmenu*>(SL_newByName("quickmenu", static_cast<TXslObject*>(nullptr)));
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> sent;
  for (int i = 0; i < 11; ++i) {
    sent.push_back("LINE " + std::to_string(i));
    SLstr<64> text;
    text = sent.back();
    SL_call(menu, slot_quickmenu_textMeldungHinzufuegen, *text.s(), static_cast<TXslObject*>(nullptr));
  }
  EXPECT_EQ(GLquickmenuLines(menu), std::vector<std::string>(sent.begin() + 1, sent.end()));
  SLstr<64> longText;
  // Forty characters are cut to the first 32; the buffer holds 64, so the cut is made by the menu
  // and not by the string.
  longText = std::string(40, 'X');
  SL_call(menu, slot_quickmenu_textMeldungHinzufuegen, *longText.s(), static_cast<TXslObject*>(menu));
  EXPECT_EQ(GLquickmenuLines(menu).back(), std::string(32, 'X'));
  EXPECT_EQ(menu->absender.get(), static_cast<TXslObject*>(menu)) << "the sender is kept";
}

}  // namespace heldweapon
