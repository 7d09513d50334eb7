// The quick menu's content as the content build makes it (bit/hud.bit): every picture the quick menu's tables
// name and both sheets load as textures; every HUD model is a figure that carries each material key its class adds
// (textured where the code puts a texture on it, of texture type 1 when textured), and a line through the panel finds
// every field a choice maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "data/xlanguage.h"
#include "game/scripts/drone/sl_qmenu_drohne.h"
#include "game/scripts/menu/sl_brief.h"
#include "game/scripts/menu/sl_goal_screens.h"
#include "game/scripts/menu/sl_qmenu_panels.h"
#include "game/scripts/menu/sl_quickmenu.h"
#include "game/scripts/menu/sl_screen_quelm.h"
#include "game/scripts/world/sl_event_dialog.h"
#include "model/xspr3_anim.h"
#include "model/xspr3_format.h"
#include "model/xspr3_line.h"
#include "model/xspr3_material.h"
#include "natives/xsl_natives.h"
#include "quelm_paths.h"
#include "tools/lib/bit/engine_session.h"

namespace hud_content_test {

std::string hexOf(uint32_t id) {
  char text[12];
  std::snprintf(text, sizeof text, "%08x", id);
  return text;
}

// The pictures the quick menu can show: weapons and launcher kinds, goodies, drone fittings, the empty field.
std::set<uint32_t> shownPictures() {
  std::set<uint32_t> ids{kQmEmptyPicture, kQmSheet, kQmSheet + 1};
  for (int weapon = -1; weapon <= 8; ++weapon)
    for (int kind = -1; kind <= 8; ++kind) ids.insert(GLqmWeaponPicture(weapon, kind));
  for (uint32_t model = 0xA000B100; model <= 0xA000FCFF; ++model)
    if (const uint32_t p = GLqmGoodiePicture(model); p != kQmNoPicture) ids.insert(p);
  ids.insert(GLqmGoodiePicture(0));
  for (int value = 0; value < 40; ++value) ids.insert(GLqmDronePicture(value));
  for (const char speaker : {'D', 'K', 'R', 'S', 'd', 'k', 'r', 's'}) ids.insert(uint32_t(GLdialogPortrait(speaker)));
  return ids;
}

struct HudModel {
  uint32_t id;
  std::vector<int> keys;      // the material keys its class adds
  std::vector<int> textured;  // those the class puts a texture on
  std::vector<int> picked;    // those a choice maps (the line test must find each)
};

std::vector<HudModel> hudModels() {
  HudModel status{kQmModel, {}, {}, {}};
  for (int area = 0; area < kQmAreas; ++area)
    for (int d = 0; d < 4; ++d) status.textured.push_back(GLqmDigitMaterial(area, d));
  status.textured.push_back(GLqmBarMaterial(kQmHealth));
  status.textured.push_back(GLqmBarMaterial(kQmShield));
  status.textured.push_back(kQmWeaponPictureMaterial);
  HudModel weapons{kQmWeaponsModel, {}, {}, {}};
  for (int w = 1; w <= 7; ++w) {
    weapons.textured.push_back(GLqmWeaponField(w));
    weapons.textured.push_back(GLqmWeaponBar(w));
    weapons.picked.push_back(GLqmWeaponField(w));
  }
  for (int s = 0; s < 7; ++s) {
    weapons.textured.push_back(GLqmGoodieField(s));
    weapons.keys.push_back(GLqmGoodieFrame(s));
    weapons.picked.push_back(GLqmGoodieFrame(s));  // the frame around the picture answers for the slot
  }
  HudModel launcher{kQmLauncherModel, {}, {}, {}};
  for (int k = 0; k < 8; ++k) {
    launcher.keys.push_back(GLqmLauncherField(k));
    launcher.textured.push_back(GLqmLauncherDigit(k, 0));
    launcher.textured.push_back(GLqmLauncherDigit(k, 1));
    launcher.picked.push_back(GLqmLauncherField(k));
  }
  HudModel games{kQmGamesModel, {}, {}, {}};
  for (int c = 0; c < 4; ++c) games.keys.push_back(GLqmGameField(c)), games.picked.push_back(GLqmGameField(c));
  HudModel drone{0xA000FC92u, {}, {}, {}};
  for (int i = 0; i < kQmDroneItems; ++i) drone.keys.push_back(kQmDroneMaterialBase + i);
  for (int i = 0; i < kQmDroneButtons; ++i) drone.picked.push_back(kQmDroneMaterialBase + i);
  return {status,
          weapons,
          launcher,
          games,
          drone,
          {kQmLeftModel, {}, {int(kQmLeftMaterial)}, {}},
          {kQmRightModel, {}, {int(kQmRightMaterial)}, {}},
          {kQmMessageModel, {}, {}, {}},
          {0xA000FC9Bu, {0}, {}, {}},
          {0xA000FC9Cu, {0}, {}, {}}};
}

class HudContent : public testing::Test {
 protected:
  void SetUp() override {
    GLspr3Init();
    const std::string path = (std::filesystem::path(QUELM_TEST_BINARY_DIR).parent_path() / "bit" / "hud.bit").string();
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " (built with the game program)";
    GLbitFilePath(path.c_str());
  }
  tools::EngineSession session_;
  tools::ThrowOnFatal fatal_;
};

TEST_F(HudContent, EveryPictureTheQuickMenuShowsLoadsAsATexture) {
  for (const uint32_t id : shownPictures()) {
    SCOPED_TRACE(hexOf(id));
    unsigned kind = 0, cls = 0;
    ASSERT_TRUE(GLbitGetType(id, 0, &kind, &cls));
    EXPECT_EQ(kind, unsigned(kBitKindTexture));
    EXPECT_NE(GLbitGet(id, 0, kBitKindTexture, kBitClassTexture), nullptr);
  }
}

TEST_F(HudContent, EveryModelCarriesTheKeysItsClassAddsTexturedWhereTheCodeTexturesThem) {
  // A texture the code sets on a material of texture type 0 ends the game, so the type must follow the texture.
  for (const HudModel& m : hudModels()) {
    SCOPED_TRACE(hexOf(m.id));
    ASSERT_TRUE(GLspr3GetSpr3(m.id).valid()) << "a figure (the quick menu draws only figures with its materials)";
    auto check = [&](int key, bool textured) {
      TXobj3Material material{};
      ASSERT_TRUE(GLspr3GetMaterialValuesSpr(m.id, unsigned(key), material)) << "key " << hexOf(unsigned(key));
      EXPECT_EQ(material.texType & 0xF, material.texture != 0 ? 1u : 0u) << "key " << hexOf(unsigned(key));
      if (textured) {
        EXPECT_NE(material.texture, 0u) << "key " << hexOf(unsigned(key));
      }
    };
    for (const int key : m.textured) check(key, true);
    for (const int key : m.keys) check(key, false);
  }
}

// Lines along the view axis over the panel's whole face, in its own frame, as the quick menu's picking sends them,
// row by row until every field has been met (a field never met leaves the whole face swept).
TEST_F(HudContent, ALineThroughThePanelFindsEveryFieldAChoiceMaps) {
  CXmatTransform3 identity;
  identity.init(CXmat4::_I, nullptr);
  for (const HudModel& m : hudModels()) {
    if (m.picked.empty()) continue;
    SCOPED_TRACE(hexOf(m.id));
    std::set<int> found;
    const auto allFound = [&] {
      return std::all_of(m.picked.begin(), m.picked.end(), [&](int key) { return found.contains(key); });
    };
    for (float y = -0.45f; y <= 0.45f && !allFound(); y += 0.005f)
      for (float x = -0.75f; x <= 0.75f; x += 0.005f)
        found.insert(int(GLspr3CDlineSpriteMaterial(m.id, kQmPanelOpen, identity, {x, y, -1}, {x, y, 1}, 0, nullptr)));
    for (const int key : m.picked) EXPECT_TRUE(found.contains(key)) << "key " << hexOf(unsigned(key));
  }
}

// Every id of a container, opened alone.
std::set<uint32_t> idsOf(const std::filesystem::path& container) {
  tools::EngineSession session;
  GLbitFilePath(container.string().c_str());
  std::set<uint32_t> ids;
  unsigned id = 0;
  for (int i = 0; GLbitEnum(i, id); ++i)
    if (id < kBitColourTableId) ids.insert(id);  // the colour tables and the name list stand in every container
  return ids;
}

// The game merges every container into one entry list: an id the HUD container shares with another would show the
// other's model (the briefing of the demo level once showed the looping fire).
TEST(HudContainer, SharesNoIdWithAnotherContainer) {
  const std::filesystem::path bits = std::filesystem::path(QUELM_TEST_BINARY_DIR).parent_path() / "bit";
  const std::set<uint32_t> hud = idsOf(bits / "hud.bit");
  ASSERT_TRUE(hud.contains(0xA000FD30u));
  for (const auto& entry : std::filesystem::directory_iterator(bits)) {
    if (entry.path().extension() != ".bit" || entry.path().filename() == "hud.bit") continue;
    for (const uint32_t id : idsOf(entry.path()))
      EXPECT_FALSE(hud.contains(id)) << hexOf(id) << " also in " << entry.path().filename();
  }
}

// The briefing's model by level and the end's: figures whose opening and closing spans the screens play.
TEST_F(HudContent, TheBriefingAndEndModelsAreFiguresWithTheirOpeningAndClosingSpans) {
  for (const int level : {6, 32, 48, 64, 70, -1}) {
    const uint32_t id = level < 0 ? kEndAnimModel : GLbriefModel(level);
    SCOPED_TRACE(hexOf(id));
    ASSERT_TRUE(GLspr3GetSpr3(id).valid());
    float start = 0, end = 0;
    unsigned flags = 0;
    ASSERT_TRUE(GLspr3GetSequence(id, GLcrc32("open"), start, end, flags));
    EXPECT_NEAR(start, 0.0f, 0.01f);
    EXPECT_NEAR(end, kBriefOpenEnd, 0.01f);
    ASSERT_TRUE(GLspr3GetSequence(id, GLcrc32("close"), start, end, flags));
    EXPECT_NEAR(start, kBriefCloseStart, 0.01f);
    EXPECT_NEAR(end, kBriefCloseEnd, 0.01f);
  }
}

// The screen overlay: a figure whose tinted material adds its colour times alpha to the view through a white
// texture (the software renderer draws an untextured blended quad opaque: the view would be black), starting clear,
// with the check point its fitting keeps on the camera at every time of the upper body it follows (0 .. 88.6 s);
// the crosshair a figure too.
TEST_F(HudContent,
       TheOverlayAddsItsTintThroughAWhiteTextureKeepsItsCheckPointAtEveryUpperBodyTimeAndTheCrosshairIsAFigure) {
  ASSERT_TRUE(GLspr3GetSpr3(kScreenOverlayModel).valid());
  TXobj3Material material{};
  ASSERT_TRUE(GLspr3GetMaterialValuesSpr(kScreenOverlayModel, kScreenOverlayMaterial, material));
  EXPECT_EQ(material.flags & 0x7FC0u, 0x12C0u) << "blends: source alpha, one";
  EXPECT_FLOAT_EQ(material.light[12], 0.0f) << "clear until tinted";
  ASSERT_NE(material.texture, 0u);
  EXPECT_EQ(material.texType & 0xF, 1u);
  EXPECT_NE(GLbitGet(material.texture, 0, kBitKindTexture, kBitClassTexture), nullptr);
  for (const float time : {0.0f, 2.7f, 44.0f, 88.6f}) {
    SCOPED_TRACE(time);
    EXPECT_NE(fD_spr3doescheckexist(kScreenOverlayModel, time, kScreenOverlayCheck), 0);
  }
  EXPECT_TRUE(GLspr3GetSpr3(kCrosshairModel).valid());
  TXobj3Material cursor{};
  ASSERT_TRUE(GLspr3GetSpr3(kAimCursorModel).valid()) << "the aim cursor is a figure";
  EXPECT_TRUE(GLspr3GetMaterialValuesSpr(kAimCursorModel, kAimCursorMaterial, cursor)) << "its material takes colour";
}

// The demo level's briefing (level 16) has its lines in German and English, each language as many, and no more
// than the typed line holds.
TEST_F(HudContent, TheDemoLevelsBriefingHasItsLinesInGermanAndEnglish) {
  const unsigned entry = 16 + kBriefTextBase;
  std::vector<std::string> lines[2];
  const unsigned languages[2] = {7, 9};
  for (int l = 0; l < 2; ++l) {
    GLlanguageSet(languages[l]);
    for (int key = 1; const char* text = GLtextGetUnsafe(entry, key); ++key) lines[l].push_back(text);
  }
  GLlanguageReset();
  ASSERT_GE(lines[0].size(), 3u);
  EXPECT_EQ(lines[0].size(), lines[1].size());
  for (int key = 0; key < int(lines[0].size()); ++key) {
    EXPECT_NE(lines[0][size_t(key)], lines[1][size_t(key)]) << "key " << key + 1 << " has its own German text";
    for (const auto& l : lines) EXPECT_LT(l[size_t(key)].size(), size_t(kGoalTextChars)) << l[size_t(key)];
  }
}

}  // namespace hud_content_test
