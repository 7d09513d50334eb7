// The marker editor on its keys: placing a marker at the camera, stepping through the markers, deleting and
// naming one (its text typed through the key queue while the game's keys rest), the floating texts the markers draw
// in the view's pass, all only with the developer keys on; and the enemy camera choosing its enemy.
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/host/Gamemain.h"
#include "game/host/Gamemain_window.h"
#include "game/natives/sl_marker.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_camera.h"
#include "game/scripts/world/sl_enemy_cam.h"
#include "game/scripts/world/sl_markereditor.h"
#include "input/xinput.h"
#include "level_fx_fixture.h"
#include "natives/xsl_natives.h"

namespace markers_test {

using Strings = std::vector<std::string>;

Strings& drawn() {
  static Strings d;
  return d;
}
// Where each recorded line was drawn: its transform's object-to-world matrix.
std::vector<CXmat4>& placements() {
  static std::vector<CXmat4> p;
  return p;
}
// The 3D font as the markers use it: each line drawn is recorded (a character is one unit wide).
float recordWidth(uint32_t, const char* text, float) { return float(std::strlen(text)); }
float recordHeight(uint32_t, char) { return 1.0f; }
float recordPuts(uint32_t font, const CXmatTransform3& t, const char* text, float) {
  if (font == 0x100A0000u) drawn().push_back(text), placements().push_back(t.O2W);
  return float(std::strlen(text));
}
const TXslFont3Backend kRecorder{&recordWidth, &recordHeight, &recordPuts};

class MarkerEditor : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    GLmarkerTable().clear();
    drawn().clear();
    GLslcppSetFont3Backend(&kRecorder);
    options_->cheat_keys = 1;
    GLhost().bDoInput = true;
    GLsyskbdFlush();
    camera_ = static_cast<o_camera*>(SL_create(GLslcppClassFind(GLcrc32("camera"))));
    camera_->flags |= 1;
  }
  void TearDown() override {
    GLslcppTransform().init(CXmat4::_I, nullptr);
    GLslcppSetFont3Backend(nullptr);
    GLhost().bDoInput = true;
    GLsyskbdFlush();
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
  // Characters typed: the window queues each one with its key-down before it.
  void type(const std::string& text) {
    for (const char c : text) {
      GLhostWndProc(EXhostMessage::keyDown, uint32_t(std::toupper(static_cast<unsigned char>(c))), 0);
      GLhostWndProc(EXhostMessage::character, static_cast<unsigned char>(c), 0);
    }
  }
  void typeKey(uint32_t virtualKey) {
    GLhostWndProc(EXhostMessage::keyDown, virtualKey, 0);
    GLhostWndProc(EXhostMessage::character, virtualKey, 0);
  }
  // One drawing pass over the markers (the view steps the objects of priority 8 as it draws).
  Strings draw() {
    drawn().clear();
    placements().clear();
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

// The view's pass gives the script transform the view's camera; each line is turned to it, whichever way it looks:
// its x axis is the view's right (it reads left to right, not mirrored), its y axis points down the view, the first
// line's top is centred on the marker and "MARKER <n>" stands one line (the recorder's height 1 at scale 0.1) below.
TEST_F(MarkerEditor, AMarkersLinesFaceTheViewTheyAreDrawnInAndReadLeftToRight) {
  insertAt({{4, -2, 6}});
  const struct {
    const char* what;
    CXvec3 degrees;  // the view camera's angles
  } views[] = {
      {"looking along +z", {0, 0, 0}},     {"looking along +x (a level start's angle 0)", {0, -90, 0}},
      {"looking along -x", {0, 90, 0}},    {"looking back along -z", {0, 180, 0}},
      {"turned and pitched", {20, 37, 0}}, {"pitched up, turned the other way", {-30, -120, 0}},
  };
  for (const auto& v : views) {
    SCOPED_TRACE(v.what);
    CXmatCamera view{};
    const CXvec3 radians = v.degrees * (3.14159265f / 180);
    GLvectorCameraSetup(view, {0, -2, -5}, radians, {0, 0, 640, 480}, 0.1f, 100);
    GLslcppTransform().init(CXmat4::_I, &view);
    const Strings lines = draw();
    ASSERT_EQ(lines.size(), 2u);
    const CXmat4 w2c = view.w2c();
    const CXvec3 tops[] = {{4, -2, 6}, {4, -1.9f, 6}};
    for (size_t k = 0; k < 2; ++k) {
      SCOPED_TRACE(lines[k]);
      const CXmat4& o2w = placements()[k];
      CXvec3 right, down;
      w2c.mulL3x3(right, CXvec3{o2w.m[0], o2w.m[4], o2w.m[8]});
      w2c.mulL3x3(down, CXvec3{o2w.m[1], o2w.m[5], o2w.m[9]});
      const float length = std::sqrt(right.x * right.x + right.y * right.y + right.z * right.z);
      EXPECT_NEAR(right.x / length, 1, 1e-4) << "the text's x axis is the view's right";
      EXPECT_GT(down.y, 0) << "the text's y axis points down the view";
      const float halfWidth = float(lines[k].size()) / 2;
      const CXvec3 top = o2w.translation() + CXvec3{o2w.m[0], o2w.m[4], o2w.m[8]} * halfWidth;
      EXPECT_NEAR(top.x, tops[k].x, 1e-4);
      EXPECT_NEAR(top.y, tops[k].y, 1e-4);
      EXPECT_NEAR(top.z, tops[k].z, 1e-4);
    }
  }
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

TEST_F(MarkerEditor, ATextTypedIntoAMarkerComesFromTheKeyQueueWhileTheGameKeysRest) {
  insertAt({{0, -2, 0}});
  typeKey(0x0D);  // the Return that opens the entry is in the queue too
  press(kMarkerScanReturn);
  step();  // the entry's first frame
  EXPECT_EQ(editor()->stateCrc, GLcrc32("editmarker"));
  EXPECT_FALSE(GLhost().bDoInput) << "text mode: the host clears the game's keys";
  EXPECT_EQ(GLsyskbdCount(), 0) << "the old queue is dropped";
  type("abc");
  typeKey(0x08);
  type("x");
  GLinputKeyboardDown()[0x11] = 1;  // W held (a movement key) is no character
  step();
  GLinputKeyboardDown()[0x11] = 0;
  EXPECT_EQ(text(0), "abx");
  EXPECT_EQ(draw()[0].substr(0, 3), "ABX");
  typeKey(0x0D);
  step();
  EXPECT_EQ(editor()->stateCrc, kSlStartCrc);
  EXPECT_TRUE(GLhost().bDoInput) << "Return gives the game its keys back";
  EXPECT_EQ(text(0), "abx");
  EXPECT_EQ(draw()[0], "ABX");
  cameraAt({3, -1, 3}, {0, 45, 0});
  press(kMarkerScanHome);
  EXPECT_EQ(GLmarkerTable()[0].position.x, 3) << "Home moves the selected marker to the camera";
  EXPECT_EQ(GLmarkerTable()[0].angles.y, 45);
}

TEST_F(MarkerEditor, AnEntryEndsWithItsSelectionAndWithItsEditor) {
  for (const bool killEditor : {false, true}) {
    SCOPED_TRACE(killEditor ? "editor destroyed" : "selection gone");
    insertAt({{0, -2, 0}});
    press(kMarkerScanReturn);
    step();
    ASSERT_FALSE(GLhost().bDoInput);
    if (killEditor) {
      SL_die(editor());
    } else {
      SL_die(editor()->auswahl.get());
      step();
      EXPECT_EQ(editor()->stateCrc, kSlStartCrc);
    }
    EXPECT_TRUE(GLhost().bDoInput);
  }
}

TEST_F(MarkerEditor, WithoutTheDeveloperKeysTheEditorNeitherActsNorDraws) {
  auto* p = static_cast<o_player_beine*>(SL_create(GLslcppClassFind(GLcrc32("player_beine"))));
  p->TXslObject::flags |= 1;
  clock_->slots[0] = p;
  insertAt({{0, -2, 0}, {4, -2, 0}});
  const struct {
    int cheatKeys;
    size_t markers, lines;
  } cases[] = {{0, 2, 0}, {1, 3, 4}};  // on: the third one made, then deleted (not drawn)
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cheatKeys);
    options_->cheat_keys = c.cheatKeys;
    p->position = {9, 9, 9};
    cameraAt({7, -2, 0});
    for (const uint8_t key : {kMarkerScanInsert, kMarkerScanPgUp, kMarkerScanDelete, kMarkerScanReturn}) press(key);
    EXPECT_EQ(GLmarkerTable().size(), c.markers);
    EXPECT_EQ(p->position.x == 9, c.cheatKeys == 0) << "PgUp moves the player only with the keys";
    EXPECT_EQ(editor()->stateCrc == GLcrc32("editmarker"), c.cheatKeys != 0);
    EXPECT_EQ(draw().size(), c.lines);
  }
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
