// Buttons: their block's materials swap at the two ends only; a shootable button's first shot explodes at the
// brush centre, takes the shot material and triggers for the shot's owner; later shots follow the health rule; a
// turning button takes numbers as material keys and names by their upper-cased CRC-32.
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "devices_fixture.h"
#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/world/sl_func_door.h"
#include "level/xlev1_change.h"
#include "level/xlev1_load.h"
#include "natives/xsl_natives.h"

namespace {

// The material keys of the entity's block, one per polygon.
std::vector<uint32_t> blockKeys(int entity) {
  // Taken from the loaded level on each call, so the result shows material changes made since the
  // last one. The way leads from the entity to its block, to the block's polygons, and through
  // each polygon's plane to the material.
  const CXlev1View& v = pLoaded->level;
  std::vector<uint32_t> keys;
  const int block = v.entityBlocks()[entity];
  for (const TXlev1Polygon& poly : v.blockPolygons(v.blocks()[block]))
    keys.push_back(v.materials()[v.planes()[poly.plane].material].key);
  return keys;
}

// An empty list counts as false; otherwise an entity without polygons would pass any material
// check.
bool allAre(const std::vector<uint32_t>& keys, uint32_t key) {
  for (uint32_t k : keys)
    if (k != key) return false;
  return !keys.empty();
}

tools::Lev1Builder buttonLevel(const std::string& cls, std::vector<std::pair<std::string, std::string>> props) {
  tools::Lev1Builder b = tools::lev1MotionRoom();
  // The three materials share one texture, so only their keys tell them apart.
  for (const char* m : {"BTN_ON", "BTN_OFF", "BTN_SHOT"}) b.addMaterial({.name = m, .texture = 0x00010002});
  // The defaults go in front of the caller's properties. A key given by both, such as wait, is
  // therefore in the list twice, the caller's value last.
  props.insert(props.begin(), {{"name", "button"}, {"angle", "90"}, {"speed", "320"}, {"wait", "0.2"}});
  // The box has its centre at (0.75, -2.5, 6.5), which the explosion test relies on.
  tools::Lev1Entity e = deviceEntity(cls, std::move(props), {0.5f, -3, 6}, {1, -2, 7});
  e.material = "BTN_OFF";
  b.addEntity(e);
  return b;
}

class Buttons : public DeviceWorld {};

TEST_F(Buttons, MaterialsSwapAtTheEndsOnly) {
  loadDevices(buttonLevel("func_button", {{"materialon", "btn_on"}, {"materialoff", "btn_off"}}));
  auto* button = device<o_func_button>("button");
  EXPECT_EQ(uint32_t(button->material1), GLcrc32("BTN_ON"));
  EXPECT_EQ(uint32_t(button->soundOpen), 0x20000303u) << "the button's default sound";
  step();
  trigger(button, nullptr, 1);
  step();
  step();
  ASSERT_GT(button->position, 0);
  ASSERT_LT(button->position, 1);
  EXPECT_TRUE(allAre(blockKeys(button->index), GLcrc32("BTN_OFF"))) << "unchanged in between";
  // The step limit makes a button that never arrives fail the check below and not hang the test.
  for (int i = 0; i < 20 && button->position < 1; ++i) step();
  EXPECT_TRUE(allAre(blockKeys(button->index), GLcrc32("BTN_ON"))) << "open";
  // One second covers both the wait of 0.2 s and the way back.
  seconds(1);
  EXPECT_EQ(button->position, 0);
  EXPECT_TRUE(allAre(blockKeys(button->index), GLcrc32("BTN_OFF"))) << "closed again";
}

TEST_F(Buttons, AShootableButtonExplodesOnceAtItsBrushCentreAndTriggersForTheShooter) {
  loadDevices(buttonLevel("func_button", {{"materialon", "btn_on"},
                                          {"materialoff", "btn_off"},
                                          {"#2F48676F", "1"},
                                          {"#0DD56109", "btn_shot"},
                                          {"wait", "-1"}}));
  auto* button = device<o_func_button>("button");
  o_mbody* shooter = body({8, tools::kLev1MotionFloor, 8}, "shooter");
  // The shot stands at the brush centre and is handed to the button by a direct call, so the test
  // does not depend on the motion pass finding the contact.
  o_mshot* s = shot({0.75f, -2.5f, 6.5f}, {0, 0, 0}, "shot");
  s->owner = shooter;
  step();
  SL_call(button, slot_baseentity_touchedShot, static_cast<TXslObject*>(s));
  // The first shot uses up the special reaction by clearing this field, which is why the later
  // shot is judged differently.
  EXPECT_EQ(button->shootable, 0);
  EXPECT_TRUE(allAre(blockKeys(button->index), GLcrc32("BTN_SHOT")));
  EXPECT_EQ(stateOf(button), "opening") << "mode 2 toggles the closed button open";
  int explosions = 0;
  // Object numbers start at 1 and run up to and including the count. Empty places are skipped, and
  // the class is checked before the cast because the list mixes all kinds of objects.
  for (int i = 1; i <= GLslcppObjectCount(); ++i) {
    TXslObject* o = GLslcppEnumObject(i);
    if (!o || !GLslcppObjectIsA(o, "Explosion")) continue;
    ++explosions;
    const CXvec3 at = static_cast<const o_Explosion*>(o)->position;
    EXPECT_NEAR(at.x, 0.75f, 1e-3f);
    // Positive y points down, so lowering adds: -2.5 + 0.3 - 0.2 = -2.4.
    EXPECT_NEAR(at.y, -2.5f + 0.3f - 0.2f, 1e-3f) << "the brush centre, lowered by 0.3 (the blast raises it 0.2)";
    EXPECT_NEAR(at.z, 6.5f, 1e-3f);
  }
  EXPECT_EQ(explosions, 1);
  seconds(1);
  // Mode 5 closes the button, and the second that follows lets it reach "start", so a reaction to
  // the next shot would show as a change of state.
  trigger(button, nullptr, 5);
  seconds(1);
  ASSERT_EQ(stateOf(button), "start");
  SL_call(button, slot_baseentity_touchedShot, static_cast<TXslObject*>(s));
  EXPECT_EQ(stateOf(button), "start") << "a second shot follows the health rule: health 0 is not shootable";
}

TEST_F(Buttons, ATurningButtonReadsNumbersAsKeysAndNamesByTheirCrc) {
  const uint32_t on = GLcrc32("BTN_ON");
  // One material is given as the decimal text of its key and the other as a lower-case name, so
  // one button covers both ways of reading the property.
  loadDevices(buttonLevel("func_button_rotation", {{"materialon", std::to_string(on)}, {"materialoff", "btn_off"}}));
  auto* button = device<o_func_button_rotation>("button");
  EXPECT_EQ(uint32_t(button->material1), on);
  EXPECT_EQ(uint32_t(button->material2), GLcrc32("BTN_OFF"));
  step();
  trigger(button, nullptr, 1);
  for (int i = 0; i < 50 && button->position < 1; ++i) step();
  EXPECT_TRUE(allAre(blockKeys(button->index), on));
}

}  // namespace
