// The marker editor on its keys: placing a marker at the camera, stepping through the markers, deleting and
// naming one, and the floating texts the markers show; and the enemy camera choosing its enemy.
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_camera.h"
#include "game/scripts/world/sl_enemy_cam.h"
#include "game/scripts/world/sl_markereditor.h"
#include "game/natives/sl_marker.h"
#include "input/xinput.h"
#include "level_fx_fixture.h"

namespace markers_test {

using Strings = std::vector<std::string>;

Strings& drawn() {
  static Strings d;
  return d;
}
void recordText(const std::string& text, const CXvec3&, float) { drawn().push_back(text); }

class MarkerEditor : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    GLmarkerTable().clear();
    drawn().clear();
    GLmarkerTextSink() = &recordText;
    camera_ = static_cast<o_camera*>(SL_create(GLslcppClassFind(GLcrc32("camera"))));
    camera_->flags |= 1;
  }
  void TearDown() override {
    GLmarkerTextSink() = nullptr;
    GLmarkerTable().clear();
    LevelFx::TearDown();
  }
  o_markereditor* editor() { return static_cast<o_markereditor*>(clock_->markerEditor.get()); }
  // A key pushed for one frame of the editor.
  void press(uint8_t scan) {
    GLinputKeyboardDown()[scan] = 1;
    step();
    GLinputKeyboardDown()[scan] = 0;
  }
  void cameraAt(CXvec3 at, CXvec3 angles = {0, 0, 0}) {
    GLcameraPosition(camera_) = at;
    GLcameraAngles(camera_) = angles;
  }
  int selectedIndex() {
    TXslObject* m = editor()->auswahl.get();
    return m ? static_cast<o_marker*>(m)->index : -1;
  }
  std::string text(int index) {
    const r_marker& m = GLmarkerTable().at(size_t(index));
    return std::string(m.text, m.length);
  }
  // One drawing pass over the markers.
  Strings draw() {
    drawn().clear();
    GLslcppStepObjects(now_, 8, 8);
    return drawn();
  }
  void insertAt(std::initializer_list<CXvec3> places) {
    for (const CXvec3& at : places) {
      cameraAt(at);
      press(kMarkerScanInsert);
    }
  }

  o_camera* camera_ = nullptr;
};

TEST_F(MarkerEditor, InsertOnAnEmptyListMakesMarkerOneAtTheCamera) {
  ASSERT_NE(editor(), nullptr);
  cameraAt({1, -2, 3}, {10, 20, 0});
  press(kMarkerScanInsert);
  ASSERT_EQ(GLmarkerTable().size(), 1u);
  const r_marker& m = GLmarkerTable()[0];
  EXPECT_EQ(m.position.x, 1);
  EXPECT_EQ(m.position.y, -2);
  EXPECT_EQ(m.position.z, 3);
  EXPECT_EQ(m.angles.x, 10);
  EXPECT_EQ(m.angles.y, 20);
  EXPECT_EQ(text(0), "");
  EXPECT_EQ(selectedIndex(), 0);
  const auto* marker = static_cast<o_marker*>(editor()->auswahl.get());
  EXPECT_EQ(marker->position.x, 1);
  EXPECT_EQ(marker->entry.min.z, 3);
  EXPECT_EQ(marker->entry.max.z, 3);
  EXPECT_EQ(marker->scale.x, 0.01f);
  const Strings lines = draw();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "MARKER 1");
  press(kMarkerScanEnd);
  EXPECT_TRUE(draw().empty()) << "End hides the markers";
}

TEST_F(MarkerEditor, PageKeysStepThroughTheMarkersWithinTheListAndMoveThePlayerThere) {
  auto* p = static_cast<o_player_beine*>(SL_create(GLslcppClassFind(GLcrc32("player_beine"))));
  p->TXslObject::flags |= 1;
  p->augen = {0, -1.6f, 0};
  clock_->slots[0] = p;
  insertAt({{0, -2, 0}, {2, -2, 0}, {4, -2, 0}});
  GLmarkerTable()[1].angles.y = 30;
  struct Case {
    uint8_t key;
    int selected;
  };
  const Case cases[] = {
      {kMarkerScanPgUp, 2}, {kMarkerScanPgDn, 1}, {kMarkerScanPgDn, 0}, {kMarkerScanPgDn, 0}, {kMarkerScanPgUp, 1}};
  for (const Case& c : cases) {
    press(c.key);
    EXPECT_EQ(selectedIndex(), c.selected);
    EXPECT_EQ(p->position.x, 2.0f * float(c.selected));
    EXPECT_NEAR(p->position.y, -0.4f, 1e-5) << "the eye at the marker";
  }
  EXPECT_EQ(p->angles.y, 330);
}

TEST_F(MarkerEditor, ADeletedMarkerIsSkippedAndHiddenButKeepsItsNumber) {
  insertAt({{0, -2, 0}, {5, -2, 0}, {9, -2, 0}});
  press(kMarkerScanPgDn);  // marker 2 (index 1)
  press(kMarkerScanDelete);
  EXPECT_EQ(text(1), kMarkerDeletedText);
  ASSERT_EQ(GLmarkerTable().size(), 3u);
  cameraAt({5.5f, -2, 0});
  press(kMarkerScanSpace);
  EXPECT_EQ(selectedIndex(), 2) << "the nearest marker not deleted";
  const Strings lines = draw();
  EXPECT_EQ(lines.size(), 4u);
  for (const std::string& l : lines) EXPECT_NE(l, "MARKER 2");
  EXPECT_EQ(lines[1], "MARKER 1");
  EXPECT_EQ(lines[3], "MARKER 3");
}

TEST_F(MarkerEditor, ATextTypedIntoAMarkerIsKeptUpperCasedOnScreen) {
  insertAt({{0, -2, 0}});
  press(kMarkerScanReturn);
  EXPECT_EQ(editor()->stateCrc, GLcrc32("editmarker"));
  for (const uint8_t scan : {uint8_t(0x1E), uint8_t(0x30), uint8_t(0x2E), uint8_t(0x0E), uint8_t(0x2D)})
    press(scan);  // a, b, c, Backspace, x
  EXPECT_EQ(text(0), "abx");
  press(kMarkerScanReturn);
  EXPECT_EQ(editor()->stateCrc, kSlStartCrc);
  EXPECT_EQ(text(0), "abx");
  EXPECT_EQ(draw()[0], "ABX");
  cameraAt({3, -1, 3}, {0, 45, 0});
  press(kMarkerScanHome);
  EXPECT_EQ(GLmarkerTable()[0].position.x, 3) << "Home moves the selected marker to the camera";
  EXPECT_EQ(GLmarkerTable()[0].angles.y, 45);
}

TEST_F(MarkerEditor, TheLevelsMarkersGetOneObjectEach) {
  insertAt({{0, -2, 0}, {5, -2, 0}});
  SL_call(editor(), slot_markereditor_updateMarkerList);
  EXPECT_EQ(objectsOf("marker").size(), 2u);
  EXPECT_EQ(editor()->auswahl.get(), nullptr);
  SL_call(editor(), slot_markereditor_clearMarkerList);
  EXPECT_TRUE(objectsOf("marker").empty());
}

// ---------------------------------------------------------------- enemy camera

struct o_markers_test_enemy : o_base {};

class EnemyCam : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    if (!GLslcppClassFind(GLcrc32("markers_test_enemy")))
      SLclass<o_markers_test_enemy, o_base>("markers_test_enemy", 1).add();
  }
  TXslObject* makeEnemy() {
    // The enemy base by name: the camera looks for `baseenemy`.
    TXslObject* e = SL_create(GLslcppClassFind(GLcrc32("baseenemy")));
    e->flags |= 1;
    return e;
  }
};

TEST_F(EnemyCam, TakesTheFirstEnemyAndF8CyclesThroughThemInOrder) {
  auto* cam = SL_new<o_enemy_cam>();
  EXPECT_EQ(cam->sollAbstand, kEnemyCamDistance);
  step();
  EXPECT_EQ(cam->ziel.get(), nullptr) << "no enemy: no target";
  TXslObject* a = makeEnemy();
  SL_create(GLslcppClassFind(GLcrc32("markers_test_enemy")))->flags |= 1;
  TXslObject* b = makeEnemy();
  step();
  EXPECT_EQ(cam->ziel.get(), a);
  step();
  EXPECT_EQ(cam->ziel.get(), a) << "it stays without F8";
  const TXslObject* expected[] = {b, a, b};
  for (const TXslObject* e : expected) {
    GLinputKeyboardDown()[kEnemyCamNextScan] = 1;
    step();
    GLinputKeyboardDown()[kEnemyCamNextScan] = 0;
    EXPECT_EQ(cam->ziel.get(), e);
  }
  SL_die(b);
  SL_die(a);
  step();
  EXPECT_EQ(cam->ziel.get(), nullptr);
  EXPECT_TRUE(GLslcppObjectIsA(cam, "enemy_cam")) << "the enemy camera outlives its targets";
}

}  // namespace markers_test
