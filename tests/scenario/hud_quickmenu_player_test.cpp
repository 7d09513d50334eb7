// The quick menu as the player uses it: the real player in a level built in code, the quick menu and its panels on
// the content's HUD figures, M held and the cursor steered by the scripted mouse over a field, the fire buttons held
// and let go: a weapon picked once per press, a drone weapon from the inventory handed to a drone near enough, a
// launcher kind chosen, the goodie pictures of a pick-up and a hand-over, and the drone's follow command.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/drone/sl_drohnenkopf.h"
#include "game/scripts/drone/sl_qmenu_drohne.h"
#include "game/scripts/menu/sl_controls.h"
#include "game/scripts/menu/sl_qmenu_panels.h"
#include "game/scripts/menu/sl_quickmenu.h"
#include "game/scripts/player/sl_inventory.h"
#include "game/scripts/player/sl_item_rules.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/player/sl_weapon.h"
#include "input/xinput.h"
#include "player_world.h"

namespace hud_quickmenu_player_test {

using playerworld::kFloor;

constexpr uint8_t kMenuKey = 0x32;     // M
constexpr uint8_t kSecondFire = 0x1D;  // the test binds the keyboard's fire (signal 38) to Ctrl
constexpr int kFireButton = 0;         // the first mouse button: signal 39
constexpr uint32_t kClick = 0x20000511u;
constexpr int kDroneStart = 0x88E7A887;

// Where a panel's field lies in the quick menu's frame (the content's layout, in model units of the panels).
struct Field {
  float x, y;
};
constexpr Field kWeapon3{-0.18f, -0.341f}, kGoodieSlot2{-0.18f, -0.1938f};
constexpr Field kLauncherKind1{-0.4f, 0.0775f}, kLauncherKind6{0.4f, 0.0775f};
constexpr Field kDroneFollow{-0.56f, -0.0775f};

// The hall with the player start at (10, 16) facing +x; a drone start `droneAway` units ahead of him when given.
tools::Lev1Builder hudHall(float droneAway) {
  tools::Lev1Builder b = playerworld::hall(1, 12);
  b.addEntity(playerworld::playerStart({10, kFloor, 16}));
  if (droneAway > 0) {
    char cls[16];
    std::snprintf(cls, sizeof cls, "#%08X", unsigned(kDroneStart));
    b.addEntity({.className = cls,
                 .props = {{"origin", playerworld::levelOrigin({10 + droneAway, kFloor, 16})}, {"angle", "90"}}});
  }
  return b;
}

// The HUD's figures and the drone's, served before the level starts (the quick menu looks its models up when it
// is made).
struct HudFigures {
  HudFigures()
      : served(levelscenario::contentModels(
            {"../hud/hud.txt", "drone.txt", "teleport_sprite.txt", "items.txt", "weapons.txt"})) {}
  std::unique_ptr<tools::Spr3TestEntries> served;
};

struct HudRun : HudFigures, playerworld::PlayerRun {
  explicit HudRun(float droneAway = 0) : PlayerRun(hudHall(droneAway)) {
    GLrandomSeed(68);
    GLinputSigDef(38, kCtrlKey | kSecondFire, kCtrlNone, kCtrlNone);
    p = player();
    menu = p ? static_cast<o_quickmenu*>(p->quickmenu.get()) : nullptr;
    // The level's drone start makes its drone before the player can find it: paired here, as the mother ship
    // pairs a drone it delivers.
    for (int i = 0; droneAway > 0 && p && !GLdroneOf(p) && i < GLslcppObjectCount(); ++i)
      if (TXslObject* o = GLslcppEnumObject(i); o && GLslcppObjectIsA(o, "drohne")) {
        p->drohne = o;
        static_cast<o_drohne_defs*>(o)->spieler = static_cast<TXslObject*>(p);
      }
  }
  o_quelmWeapon* weapon() const { return p ? static_cast<o_quelmWeapon*>(p->waffe.get()) : nullptr; }
  o_inventory* inventory() const { return p ? static_cast<o_inventory*>(p->inventar.get()) : nullptr; }
  o_drohne_defs* drone() const { return p ? GLdroneOf(p) : nullptr; }
  const o_base_nocam* cursor() const { return menu ? static_cast<const o_base_nocam*>(menu->cursor.get()) : nullptr; }
  void holdMenu(bool down) {
    key(kMenuKey, down);
    for (int i = 0; i < 4; ++i) {
      frames(1);
    }
  }
  void fire(bool mouse, bool keyboard) {
    button(kFireButton, mouse);
    key(kSecondFire, keyboard);
    frames(2);
  }
  // Steers the cursor with the mouse until the quick menu finds `material` under it (at most 90 passes).
  bool pointAt(const Field& f, int material) {
    for (int i = 0; i < 90; ++i) {
      const o_base_nocam* c = cursor();
      if (!c) return false;
      if (menu->cursorMaterial == material) return true;
      const float ex = f.x * kQmScale - c->position.x, ey = f.y * kQmScale - c->position.y;
      // A count of the mouse moves the cursor about 0.0024 in a 33 ms pass.
      const auto counts = [](float e) { return int(std::clamp(std::lround(e / 0.0024f), -30L, 30L)); };
      mouse(counts(ex), counts(ey));
      frames(1);
      mouse(0, 0);
    }
    return menu->cursorMaterial == material;
  }
  int clicks() const {
    int n = 0;
    for (const playerworld::Heard& h : heard())
      if (uint32_t(h.sound) == kClick) ++n;
    return n;
  }
  std::string infoLine() const {
    const std::vector<std::string> lines = GLquickmenuLines(menu);
    return lines.empty() ? "" : lines.back();
  }

  o_player_beine* p = nullptr;
  o_quickmenu* menu = nullptr;
};

TEST(HudQuickMenuPlayer, BothFireButtonsOverWeaponThreePickItOnceAndAgainOnlyAfterBothAreLetGo) {
  HudRun run;
  ASSERT_NE(run.menu, nullptr) << "the player made his quick menu";
  ASSERT_NE(run.weapon(), nullptr);
  run.p->waffe_vorhanden[3] = 1;
  run.p->waffe_vorhanden[2] = 1;
  GLitemAddAmmo(*run.p, {.cells = 80});
  run.holdMenu(true);
  ASSERT_NE(run.cursor(), nullptr) << "M held shows the cursor";
  ASSERT_NE(run.menu->waffen.get(), nullptr) << "and the weapon panel";
  ASSERT_TRUE(run.pointAt(kWeapon3, GLqmWeaponField(3)));
  run.frames(2);
  EXPECT_EQ(run.infoLine(), "WAFFE: BLASTER") << "hovering names the weapon";
  EXPECT_EQ(run.clicks(), 0);

  run.fire(true, true);
  EXPECT_EQ(run.weapon()->aktuelle_waffe, 3) << "picked";
  EXPECT_EQ(run.clicks(), 1);
  // Another weapon taken by its key while both buttons stay held: the held press picks nothing again.
  SL_call(run.weapon(), slot_quelmWeapon_testAndSetCurrentAndNextWeapon, 2);
  run.frames(10);
  EXPECT_EQ(run.weapon()->aktuelle_waffe, 2) << "the held press does not pick again";
  EXPECT_EQ(run.clicks(), 1);
  run.fire(true, false);
  EXPECT_EQ(run.weapon()->aktuelle_waffe, 2) << "one button still held";
  run.fire(true, true);
  EXPECT_EQ(run.clicks(), 1) << "no new press while one button stayed down";
  run.fire(false, false);
  run.fire(false, true);
  EXPECT_EQ(run.weapon()->aktuelle_waffe, 3) << "a new press after both were let go picks again";
  EXPECT_EQ(run.clicks(), 2);
}

struct HandOverCase {
  float droneAway;
  bool taken;
};

class HudHandOver : public testing::TestWithParam<HandOverCase> {};

// Three drone weapons in the inventory; the one in slot 2 (the launcher mount) is clicked in the weapon panel.
TEST_P(HudHandOver, ADroneWeaponInTheInventoryGoesToADroneNearerThanFiveUnits) {
  const HandOverCase c = GetParam();
  HudRun run(c.droneAway);
  o_drohne_defs* d = run.drone();
  ASSERT_NE(d, nullptr) << "the drone start made the player's drone";
  o_inventory* inv = run.inventory();
  ASSERT_NE(inv, nullptr);
  std::vector<TXslObject*> items;
  for (const int number : {2, 3, 1}) {
    r_vector at{0, -100, 0}, turn{0, 0, 0};
    TXslObject* item = SL_newByName<r_vector&, r_vector&, int>("waffen_drohne", at, turn, number);
    ASSERT_NE(item, nullptr);
    SL_call(inv, slot_inventory_insertIntoInventory, item);
    items.push_back(item);
  }
  ASSERT_EQ(inv->eintraege[2].objekt.get(), items[2]);
  const int headBefore = GLdroneHeadOf(d) ? GLdroneHeadOf(d)->kopfbestueckung : -1;
  const float away = std::hypot(d->position.x - run.p->position.x, d->position.z - run.p->position.z);
  EXPECT_NEAR(away, c.droneAway, 0.5f);

  run.holdMenu(true);
  ASSERT_TRUE(run.pointAt(kGoodieSlot2, GLqmGoodieFrame(2)));
  run.fire(true, false);
  run.fire(false, false);
  EXPECT_EQ(run.clicks(), 1);
  if (c.taken) {
    EXPECT_EQ(inv->eintraege[2].objekt.get(), nullptr) << "the slot is emptied";
    ASSERT_NE(GLdroneHeadOf(d), nullptr);
    EXPECT_TRUE(GLdroneHeadOf(d)->kopfbestueckung & kHeadMortar) << "the drone mounts the launcher";
    // The goodie used shows in the right picture panel.
    const auto* right = static_cast<const o_qmenu_parent*>(run.menu->rechts.get());
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(uint32_t(right->bild), GLqmGoodiePicture(0xA000FCA8u));
  } else {
    EXPECT_EQ(inv->eintraege[2].objekt.get(), items[2]) << "the drone is too far: the slot keeps it";
    EXPECT_EQ(GLdroneHeadOf(d) ? GLdroneHeadOf(d)->kopfbestueckung : -1, headBefore);
  }
  EXPECT_EQ(inv->eintraege[0].objekt.get(), items[0]) << "the other slots keep theirs";
  EXPECT_EQ(inv->eintraege[1].objekt.get(), items[1]);
}

INSTANTIATE_TEST_SUITE_P(Distances, HudHandOver, testing::Values(HandOverCase{4, true}, HandOverCase{6, false}));

TEST(HudQuickMenuPlayer, TheLauncherPanelChoosesKindSixThenTheLauncherAndNamesTheMine) {
  HudRun run;
  run.p->waffe_vorhanden[7] = 1;
  run.p->projektile[1] = 3;
  run.p->projektile[6] = 4;
  run.holdMenu(true);
  run.frames(3);
  ASSERT_NE(run.menu->moerser.get(), nullptr) << "the launcher panel opens with the launcher";
  ASSERT_TRUE(run.pointAt(kLauncherKind1, GLqmLauncherField(1)));
  run.frames(2);
  EXPECT_EQ(run.infoLine(), "MINE");
  ASSERT_TRUE(run.pointAt(kLauncherKind6, GLqmLauncherField(6)));
  run.fire(true, false);
  run.fire(false, false);
  EXPECT_EQ(run.weapon()->moerser_munition, 6);
  EXPECT_EQ(run.weapon()->aktuelle_waffe, 7);
  EXPECT_EQ(run.clicks(), 1);
}

TEST(HudQuickMenuPlayer, WithoutTheLauncherNoLauncherPanelOpens) {
  HudRun run;
  run.holdMenu(true);
  run.frames(3);
  EXPECT_NE(run.menu->waffen.get(), nullptr);
  EXPECT_EQ(run.menu->moerser.get(), nullptr);
  EXPECT_EQ(run.menu->drohne.get(), nullptr) << "nor a drone panel without a drone";
}

// A drone weapon lies ahead; the player walks over it and the left panel shows its picture. Handed to the drone
// beside him it shows in the right panel (above).
TEST(HudQuickMenuPlayer, AGoodiePickedUpShowsItsPictureInTheLeftPanel) {
  HudRun run;
  r_vector at{13, kFloor - 0.5f, 16}, turn{0, 0, 0};
  TXslObject* goodie = SL_newByName<r_vector&, r_vector&, int>("waffen_drohne", at, turn, 1);
  ASSERT_NE(goodie, nullptr);
  run.frames(220);  // an item that never fell may be taken after 7 s
  EXPECT_EQ(run.menu->links.get(), nullptr);
  run.key(playerworld::kForward, true);
  for (int i = 0; i < 60 && !run.menu->links.get(); ++i) run.frames(1);
  run.key(playerworld::kForward, false);
  const auto* left = static_cast<const o_qmenu_parent*>(run.menu->links.get());
  ASSERT_NE(left, nullptr) << "picking the goodie up opens the left panel";
  EXPECT_EQ(uint32_t(left->bild), GLqmGoodiePicture(0xA000FCA8u));
  EXPECT_EQ(run.menu->rechts.get(), nullptr) << "nothing used";
}

// A dialog line of speaker K ("05 K"): the real player's quick menu shows K's portrait in the left panel and empties
// its message lines; the dialog's end empties them again and lets the panel close.
TEST(HudQuickMenuPlayer, ADialogShowsItsSpeakersPortraitInTheLeftPanelUntilItEnds) {
  tools::Lev1Builder b = hudHall(0);
  b.addEntity({.className = "func_dialog",
               .props = {{"origin", playerworld::levelOrigin({12, kFloor, 16})},
                         {"name", "talk"},
                         {"text1", "05 K Achtung, da vorne!"},
                         {"#2BA6F30B", "1"}}});
  struct DialogRun : HudFigures, playerworld::PlayerRun {
    explicit DialogRun(tools::Lev1Builder level) : PlayerRun(std::move(level)) {}
  } run(std::move(b));
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  auto* menu = static_cast<o_quickmenu*>(p->quickmenu.get());
  ASSERT_NE(menu, nullptr);
  TXslObject* dialog = nullptr;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "func_dialog")) dialog = o;
  ASSERT_NE(dialog, nullptr);
  SLstr<32> line;
  line = "ALTE MELDUNG";
  SL_call(menu, slot_quickmenu_textMeldungHinzufuegen, *line.s(), static_cast<TXslObject*>(nullptr));
  ASSERT_FALSE(GLquickmenuLines(menu).empty());
  SL_call(dialog, slot_baseentity_doTrigger, static_cast<TXslObject*>(p), 0);
  run.frames(3);
  const auto* left = static_cast<const o_qmenu_parent*>(menu->links.get());
  ASSERT_NE(left, nullptr) << "the portrait opens the left panel";
  EXPECT_EQ(uint32_t(left->bild), 0x10001045u);
  EXPECT_TRUE(GLquickmenuLines(menu).empty()) << "the message lines make way for the subtitles";
  run.frames(60);
  EXPECT_NE(menu->links.get(), nullptr) << "it stays while the dialog runs";
  run.frames(150);  // the line's pause, then two seconds to the dialog's end
  EXPECT_EQ(dialog->stateCrc, GLcrc32("nothing"));
  EXPECT_TRUE(GLquickmenuLines(menu).empty());
  run.frames(90);
  EXPECT_EQ(menu->links.get(), nullptr) << "closed, the panel goes";
}

// The drone's status icon and its time bar (laid out for a view as wide as deep) stand inside the camera's view.
TEST(HudQuickMenuPlayer, TheDroneIconAndTimeBarStandOnTheScreen) {
  HudRun run(4);
  run.frames(3);
  const auto* icon = static_cast<const o_quickmenue_drohne*>(run.menu->drohnenStatus.get());
  ASSERT_NE(icon, nullptr) << "the quick menu shows the drone's status once the player has a drone";
  const auto* bar = static_cast<const o_base_nocam*>(icon->balken.get());
  ASSERT_NE(bar, nullptr);
  const o_camera* camera = nullptr;
  for (int i = 0; !camera && i < GLslcppObjectCount(); ++i)
    if (TXslObject* o = GLslcppEnumObject(i); o && GLslcppObjectIsA(o, "camera")) camera = static_cast<o_camera*>(o);
  ASSERT_NE(camera, nullptr);
  for (const o_base_nocam* o : {static_cast<const o_base_nocam*>(icon), bar}) {
    const CXvec3 reach = GLqmCursorReach(camera, o->position.z);
    const float x = o->position.x / reach.x, y = o->position.y / reach.y;
    EXPECT_TRUE(x > -1 && x < -0.5f) << "left on the screen: " << x;
    EXPECT_TRUE(y > 0 && y < 1) << "in its lower half: " << y;
  }
}

TEST(HudQuickMenuPlayer, TheDroneCommandPanelSendsOneFollowCommandPerPress) {
  HudRun run(4);
  o_drohne_defs* d = run.drone();
  ASSERT_NE(d, nullptr);
  run.holdMenu(true);
  run.frames(3);
  ASSERT_NE(run.menu->drohne.get(), nullptr) << "the drone panel opens while the player has a drone";
  ASSERT_TRUE(run.pointAt(kDroneFollow, kQmDroneMaterialBase + 0));
  d->befehl = 4;
  run.fire(true, false);
  EXPECT_EQ(d->befehl, 0) << "follow";
  EXPECT_EQ(run.clicks(), 1);
  d->befehl = 4;
  run.frames(10);
  EXPECT_EQ(d->befehl, 4) << "held: no second command";
  EXPECT_EQ(run.clicks(), 1);
  run.fire(false, false);
  run.fire(true, false);
  EXPECT_EQ(d->befehl, 0) << "a new press";
  EXPECT_EQ(run.clicks(), 2);
}

}  // namespace hud_quickmenu_player_test
