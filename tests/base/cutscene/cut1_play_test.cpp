// Cut-scene player: builder scenes on a built level, played with the recording driver, null audio, scripted
// keyboard and a 33 ms step; frames, interpolation, sound events, endings, fallback screens, entity and light-layer
// objects, two cameras, index faults and the preload walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/cutscene/cut1_play_fixture.h"
#include "core/xmem.h"
#include "level/xlev1_decal.h"
#include "level/xlev1_entity.h"
#include "level/xlev1_lightmap.h"
#include "model/xlight.h"
#include "model/xspr3_format.h"
#include "render/xbuf.h"
#include "render/xfont.h"

namespace {

using namespace cut1test;

// Screen x and y of every vertex handed to the driver in one call ("Draw" or "DrawIndex").
std::vector<std::pair<float, float>> vertices(const std::string& call) {
  std::vector<std::pair<float, float>> out;
  // Each vertex in the recorded text starts with a bracket after a space. One whose first two
  // numbers cannot be read adds nothing, and the search resumes 2 characters on so that it does
  // not find the same bracket again.
  for (size_t at = call.find(" ("); at != std::string::npos; at = call.find(" (", at + 2)) {
    float x = 0, y = 0;
    if (std::sscanf(call.c_str() + at, " (%f,%f,", &x, &y) == 2) out.emplace_back(x, y);
  }
  return out;
}

TEST_F(Cut1Play, SceneWithoutFramesEndsAtOnceDrawingNothing) {
  tools::Cut1Builder b = sceneWithCamera();
  addModel(b, 128);
  // The scene has a camera and a model, so the missing Begin and Draw calls come from the frame
  // count alone.
  b.frames(0);
  serve(b);
  EXPECT_TRUE(GLcut1Play(kScene));
  EXPECT_TRUE(passes.empty());
  EXPECT_TRUE(GLrenderRec().callsNamed("Begin").empty());
  EXPECT_TRUE(GLrenderRec().callsNamed("Draw").empty());
}

TEST_F(Cut1Play, RunsEveryFrameAtThirtyASecondAndEndsComplete) {
  tools::Cut1Builder b = sceneWithCamera();
  addModel(b, 128);
  b.frames(10);  // 333 ms: passes at 0, 33, ..., 330 ms
  serve(b);
  EXPECT_TRUE(GLcut1Play(kScene));
  EXPECT_EQ(pLoaded, nullptr) << "no game level before, none after";
  ASSERT_EQ(passes.size(), 11u);
  for (size_t i = 0; i < passes.size(); ++i) {
    // At 30 frames a second a time in ms times 3 is in hundredths of a frame. Pass 4 is at 132 ms:
    // 396 gives frame 3 and fraction 0.96.
    const uint32_t scaled = uint32_t(i) * kStep * 3;
    EXPECT_EQ(passes[i].frame, int(scaled / 100)) << i;
    EXPECT_FLOAT_EQ(passes[i].fraction, float(scaled % 100) / 100.0f) << i;
    EXPECT_FALSE(draws(i).empty()) << "pass " << i << " draws the room and the model";
  }
}

TEST_F(Cut1Play, SkippedFramesAreDecodedInOrderAndTheirEventsPlayOnce) {
  tools::Cut1Builder b = sceneWithCamera();
  const int first = b.addObject(3), second = b.addObject(3), layer = b.addObject(kCut1LayerValue);
  b.setInteger(first, kCut1Id, 0x201).setInteger(second, kCut1Id, 0x202);
  // These times are the starts of frames 1 and 2, the two frames that the second pass jumps over.
  b.sound(first, 1.0 / 30).sound(second, 2.0 / 30);
  b.setInteger(layer, kCut1Layer, 7);
  b.key(layer, 0, 2.0 / 30, 0.5f, true);  // the layer's red jumps to 0.5 entering frame 2
  b.frames(12);
  serve(b);
  for (uint32_t id : {0x201u, 0x202u}) models.serve(id, 2, 9, sample());
  // This replaces the fixture's 33 ms: the passes fall at 0, 100, 200 and 300 ms, on frames 0, 3,
  // 6 and 9.
  GLtimeDelta(100);  // each pass three frames on
  std::vector<std::vector<unsigned>> playing;
  std::vector<float> red;
  // Sounds and layers are read inside the hook, because the end of the scene stops the one-shots
  // and takes its level out of pLoaded.
  atPass = [&](const TXcut1Pass&) {
    playing.push_back(sounding());
    red.push_back(pLoaded->layers[7].r);
  };
  EXPECT_TRUE(GLcut1Play(kScene));
  ASSERT_GE(playing.size(), 3u);
  EXPECT_EQ(passes[1].frame, 3) << "the second pass skips frames 1 and 2";
  EXPECT_TRUE(playing[0].empty());
  EXPECT_EQ(playing[1], (std::vector<unsigned>{0x201, 0x202})) << "both skipped frames' events played";
  // The samples last a second and the manual clock stands still, so both voices still play at this
  // pass. A repeated event would add another id to the list.
  EXPECT_EQ(playing[2], playing[1]) << "and neither again";
  EXPECT_TRUE(sounding().empty()) << "one-shots stopped at the end";
  EXPECT_EQ(red[0], 0.0f);
  EXPECT_EQ(red[1], 0.5f) << "the update of a skipped frame is kept";
}

// Frame 49 starts at pass 50 of 33 ms (1650 ms), half way to frame 50: between the values at 49/30 s and 50/30 s.
TEST_F(Cut1Play, FlaggedChannelsMoveHalfWayAtHalfAFrameJumpingChannelsJump) {
  const auto movingScene = [](bool jump) {
    tools::Cut1Builder b = sceneWithCamera();
    const int m = addModel(b, 100);
    // The value is 100 at frame 49 and 140 at frame 50, so half way between them the interpolated
    // position is 120. With the jump set it stays at 100 until frame 50.
    b.key(m, 0, 49.0 / 30, 100).key(m, 0, 50.0 / 30, 140, jump);
    b.frames(60);
    return b;
  };
  const auto staticScene = [](float x) {
    tools::Cut1Builder b = sceneWithCamera();
    addModel(b, x);
    b.frames(1);
    return b;
  };
  // Plays one scene from a clean record, so that the index counts the passes of this play alone,
  // and returns the draw calls of that pass. Recorded calls are compared as text, so equal lists
  // mean equal geometry on screen.
  const auto picture = [&](const tools::Cut1Builder& b, size_t pass) {
    passes.clear(), pictures.clear();
    serve(b);
    EXPECT_TRUE(GLcut1Play(kScene));
    return draws(pass);
  };
  // Scenes that stand still at the start, middle and end of the move give the reference pictures.
  const std::vector<std::string> at100 = picture(staticScene(100), 0);
  const std::vector<std::string> at120 = picture(staticScene(120), 0);
  const std::vector<std::string> at140 = picture(staticScene(140), 0);
  // If these two were equal, the comparisons below could not tell a moved model from one at rest.
  ASSERT_NE(at100, at120);

  // Pass 50 is at 1650 ms: 1650 * 3 = 4950, which is frame 49 and fraction 0.5.
  const std::vector<std::string> moving = picture(movingScene(false), 50);
  EXPECT_EQ(passes[50].frame, 49);
  EXPECT_FLOAT_EQ(passes[50].fraction, 0.5f);
  EXPECT_EQ(moving, at120) << "interpolated half way";
  // Pass 49 is at 1617 ms, in frame 48, where both ends of the interpolation are still 100.
  EXPECT_EQ(draws(49), at100) << "the move starts at frame 49";

  const std::vector<std::string> jumping = picture(movingScene(true), 50);
  EXPECT_EQ(jumping, at100) << "a jumping channel keeps its value until its frame";
  // Pass 51 is at 1683 ms, or 5049 hundredths, and so the first pass in frame 50.
  EXPECT_EQ(draws(51), at140) << "and then is there at once";
}

TEST_F(Cut1Play, SpaceOrEscapeAbortsTheScene) {
  for (const uint8_t key : {kSpace, kEscape}) {
    tools::Cut1Builder b = sceneWithCamera();
    // 90 frames last 3 s and would give 91 passes, so the 4 counted below can only come from the
    // key.
    b.frames(90);
    serve(b);
    passes.clear();
    // The key goes down inside the hook of pass 3 and is noticed before another pass is reported,
    // hence passes 0 to 3.
    atPass = [&](const TXcut1Pass& p) {
      if (p.pass == 3) press(key);
    };
    EXPECT_FALSE(GLcut1Play(kScene)) << int(key);
    EXPECT_EQ(passes.size(), 4u) << int(key);
  }
}

TEST_F(Cut1Play, QuitRequestAbortsTheSceneAndStaysPending) {
  tools::Cut1Builder b = sceneWithCamera();
  b.frames(90);
  serve(b);
  atPass = [&](const TXcut1Pass& p) {
    if (p.pass == 2) events.pushQuit();
  };
  // Like a key press, a quit makes the result false. The request is not consumed by the player,
  // and the fixture's teardown takes it so that it does not reach the next test.
  EXPECT_FALSE(GLcut1Play(kScene));
  EXPECT_EQ(passes.size(), 3u);
  EXPECT_TRUE(platform::quitRequested()) << "left for the host";
}

// The picture of the fallback screen: the text in the 4x8 font at the top left of a cleared screen.
std::vector<uint8_t> rows(CXbuf& buf) {
  // The pixels are read under the lock. Rows are pitch bytes apart, but only the visible kWidth *
  // 2 bytes of each, 2 per pixel, are copied, so buffers with a different pitch still compare
  // equal.
  buf.lock();
  std::vector<uint8_t> out;
  for (unsigned y = 0; y < kHeight; ++y)
    out.insert(out.end(), buf.data + y * buf.pitch, buf.data + y * buf.pitch + kWidth * 2);
  buf.unlock();
  return out;
}

std::vector<uint8_t> textPicture(const std::string& text) {
  // The expected buffer takes its colour format from the front buffer; otherwise the same text
  // would give different bytes.
  const CXbuf screen(GLrenderRec().front);
  CXbuf expected(int(kWidth), int(kHeight), screen.color);
  expected.fill(0);
  expected.lock();
  GLfontPuts4x8(expected, CXpoint{0, 0}, text.c_str(), 0xFFFFFFFFu, 0);
  // rows takes the lock itself, so this one has to be released first.
  expected.unlock();
  return rows(expected);
}

std::vector<uint8_t> frontPicture() {
  CXbuf front(GLrenderRec().front);
  return rows(front);
}

TEST_F(Cut1Play, FallbackScreensShowTheirTextForFiveSeconds) {
  struct Case {
    const char* what;
    uint32_t scene;
    const char* text;
  } const cases[] = {
      {"missing scene", kMissingScene, "Cutscene 0xbad not found"},
      {"missing level", kScene, "Cutscene 0xc0ffee not found [cutscene ok, but level not found!]"},
  };
  serve(sceneWithCamera(kMissingLevel));
  for (const Case& c : cases) {
    passes.clear();
    EXPECT_TRUE(GLcut1Play(c.scene)) << c.what;
    // 5000 / 33 is 151, so the passes run from 0 to 151, the last at 4983 ms: 152 in all. They
    // carry frame -1, which tells a fallback screen from a playing scene.
    EXPECT_EQ(passes.size(), size_t(5000 / kStep + 1)) << c.what << ": passes up to 5 s";
    for (const TXcut1Pass& p : passes) EXPECT_EQ(p.frame, -1) << c.what;
    EXPECT_EQ(frontPicture(), textPicture(c.text)) << c.what;
  }
}

TEST_F(Cut1Play, SpaceEndsTheFallbackScreenEarlyAsPlayed) {
  atPass = [&](const TXcut1Pass& p) {
    if (p.pass == 2) press(kSpace);
  };
  // On a fallback screen Space still gives true, whereas it makes a playing scene return false.
  EXPECT_TRUE(GLcut1Play(kMissingScene));
  EXPECT_EQ(passes.size(), 3u);
}

// Every way a scene ends gives the game back its state.
TEST_F(Cut1Play, EveryEndingRestoresTheGame) {
  struct Case {
    const char* what;
    uint32_t scene;
    uint32_t level;
    int keyAt;   // pass to press Space at; -1 none
    int quitAt;  // pass to request a quit at; -1 none
    bool result;
  } const cases[] = {
      {"complete", kScene, kLevel, -1, -1, true},
      {"aborted by Space", kScene, kLevel, 1, -1, false},
      {"aborted by a quit", kScene, kLevel, -1, 1, false},
      {"level missing", kScene, kMissingLevel, -1, -1, true},
      {"scene missing", kMissingScene, kLevel, -1, -1, true},
      {"scene on the game's level", kScene, kGame, -1, -1, true},
  };
  TXlev1Loaded game;
  // The game's level is loaded before any scene, so each case can check that this object and its
  // lock come back unchanged.
  GLlev1Load(kGame, kGame + 256, game);
  for (const Case& c : cases) {
    {
      tools::Cut1Builder b = sceneWithCamera(c.level);
      const int s = b.addObject(3);
      // The sound starts at time 0, so a one-shot has already begun when a case is cut short at
      // pass 1; the last check of the loop then shows that endings stop it.
      b.setInteger(s, kCut1Id, 0x201).sound(s, 0);
      b.frames(20);
      serve(b);
    }
    models.serve(0x201, 2, 9, sample());
    // The count before the scene is the baseline: the scene's own level adds one copy for its
    // door, and that copy must be gone after any ending.
    const int copies = GLlev1GeometryInUse();
    int sceneCopies = -1;
    const TXlev1Loaded* during = nullptr;
    atPass = [&](const TXcut1Pass& p) {
      during = pLoaded;
      // Fallback passes have frame -1 and are left out, as no scene level is loaded for them.
      if (p.frame >= 0) sceneCopies = GLlev1GeometryInUse();
      if (p.pass == c.keyAt) press(kSpace);
      if (p.pass == c.quitAt) events.pushQuit();
    };
    EXPECT_EQ(GLcut1Play(c.scene), c.result) << c.what;
    // The quit case leaves its request pending, and without this the next case would be aborted by
    // it.
    platform::takeQuitRequest();
    EXPECT_EQ(pLoaded, &game) << c.what;
    EXPECT_EQ(GLlev1LoadedBit, kGame) << c.what;
    // This includes the case on the game's own level id: even there the scene gets a separate
    // TXlev1Loaded, so it does not write into the game's.
    if (c.scene == kScene && c.level != kMissingLevel) {
      EXPECT_NE(during, &game) << c.what << ": the scene plays in a level of its own";
      EXPECT_EQ(sceneCopies, copies + 1) << c.what << ": the door's geometry while it plays";
    }
    EXPECT_EQ(GLlev1GeometryInUse(), copies) << c.what;
    // The memory cache shows whether locks are balanced. The scene, its level and its entities
    // must have none left, while the game's level keeps the single lock of the object loaded
    // above, also after a scene that used the same entry.
    for (const TXmemNodeInfo& n : GLmemNodes()) {
      const bool scene = n.id == kScene || n.id == kLevel || n.id == kLevel + 256;
      if (scene) {
        EXPECT_EQ(n.lock + n.hardLock, 0) << c.what << ": the scene's entries are unlocked";
      }
      if (n.id == kGame) {
        EXPECT_EQ(n.lock, 1) << c.what << ": the game's lock alone";
      }
    }
    EXPECT_TRUE(sounding().empty()) << c.what;
  }
  GLlev1Unload(game);
}

TEST_F(Cut1Play, EntityObjectsMoveTheEntityGeometry) {
  tools::Cut1Builder b = sceneWithCamera();
  const int door = b.addObject(kCut1Entity);
  b.setInteger(door, kCut1EntityIndex, 0);
  b.set(door, 0, 128).set(door, 1, -54).set(door, 2, 204);  // the door's own centre
  // Each pair of keys holds the old value up to one frame before the change and then jumps, so no
  // pass sees a half-moved or half-turned door.
  b.key(door, 1, 10.0 / 30, -54, true).key(door, 1, 11.0 / 30, -150, true);
  b.key(door, kCut1RotY, 14.0 / 30, 0, true).key(door, kCut1RotY, 15.0 / 30, 90, true);
  b.frames(20);
  serve(b);
  std::vector<float> top;      // the smallest y of the door's moved vertices
  std::vector<float> acrossX;  // its extent along x
  atPass = [&](const TXcut1Pass&) {
    acrossX.push_back(pLoaded->infos.at(0)->getVecSize({1, 0, 0}));
    const TXlev1EntityInfo* info = pLoaded->infos.at(0);
    ASSERT_NE(info, nullptr);
    const CXlev1View* geometry = GLlev1GeometryGet(*info);
    ASSERT_NE(geometry, nullptr);
    float y = 1e9f;
    for (const auto& v : geometry->vertices()) y = std::min(y, v.y);
    top.push_back(y);
  };
  EXPECT_TRUE(GLcut1Play(kScene));
  ASSERT_GT(top.size(), 12u);
  // The door reaches from y = -100 to -8. Moving its centre from -54 to -150 shifts it by -96,
  // which puts the top at -196. Pass 12, at 396 ms, is the first in frame 11, where the jump has
  // happened.
  EXPECT_FLOAT_EQ(top[0], -100);
  EXPECT_FLOAT_EQ(top[12], -196) << "raised by 96";
  ASSERT_GT(acrossX.size(), 17u);
  EXPECT_NEAR(acrossX[12], 16, 1e-3);
  // The door is 16 wide along x and 8 along z, and a quarter turn about y swaps the two. Pass 17
  // is in frame 16, after the turn at frame 15.
  EXPECT_NEAR(acrossX[17], 8, 1e-3) << "turned a quarter about y";
}

TEST_F(Cut1Play, LayerObjectsStampTheLayerOncePerChange) {
  tools::Cut1Builder b = sceneWithCamera();
  const int layer = b.addObject(kCut1LayerValue);
  b.setInteger(layer, kCut1Layer, 3);
  b.set(layer, 0, 1).set(layer, 1, 1).set(layer, 2, 1);
  b.key(layer, 1, 5.0 / 30, 1, true).key(layer, 1, 6.0 / 30, 0.25f, true);
  b.frames(15);
  serve(b);
  std::vector<uint32_t> stamps;
  atPass = [&](const TXcut1Pass&) { stamps.push_back(pLoaded->layers[3].stamp); };
  EXPECT_TRUE(GLcut1Play(kScene));
  ASSERT_GT(stamps.size(), 10u);
  std::vector<uint32_t> distinct = stamps;
  // unique joins only equal neighbours, so a stamp raised again on an unchanged pass would make
  // the list longer than the two expected values.
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  EXPECT_EQ(distinct.size(), 2u) << "stamped by the first colour and by the one change";
}

TEST_F(Cut1Play, TwoCamerasSplitTheScreenIntoTopAndBottom) {
  tools::Cut1Builder b = sceneWithCamera();
  const int second = b.addObject(1);
  b.set(second, 0, 128).set(second, 1, -64).set(second, 2, 40).set(second, kCut1Near, 1).set(second, kCut1Far, 2000);
  // Object 0 is the camera that sceneWithCamera made. Naming a second camera object in its
  // kCut1CameraB channel is what splits the screen.
  b.setInteger(0, kCut1CameraB, second);
  addModel(b, 128);
  b.frames(1);
  serve(b);
  EXPECT_TRUE(GLcut1Play(kScene));
  int top = 0, bottom = 0;
  for (const std::string& call : draws(0)) {
    const auto v = vertices(call);
    // The screen is 48 high, so the halves meet at y = 24. Vertices on that line are accepted in
    // both halves, but a call that crosses it fails.
    const bool allTop = std::all_of(v.begin(), v.end(), [](auto p) { return p.second <= kHeight / 2.0f; });
    const bool allBottom = std::all_of(v.begin(), v.end(), [](auto p) { return p.second >= kHeight / 2.0f; });
    EXPECT_TRUE(allTop || allBottom) << call;
    top += allTop, bottom += allBottom;
  }
  EXPECT_GT(top, 0);
  EXPECT_GT(bottom, 0);
}

TEST_F(Cut1Play, NoCameraDrawsAClearedFrame) {
  // Built without sceneWithCamera, so no object names a camera. The model is there to show that
  // nothing is drawn although there is something to draw.
  tools::Cut1Builder b(kLevel);
  addModel(b, 128);
  b.frames(1);
  serve(b);
  EXPECT_TRUE(GLcut1Play(kScene));
  ASSERT_FALSE(passes.empty());
  EXPECT_TRUE(draws(0).empty());
  EXPECT_EQ(std::count(pictures[0].begin(), pictures[0].end(), "Clear 0"), 1);
}

TEST_F(Cut1Play, FaultyObjectsAreSkippedWithOneLogLine) {
  // Each case breaks one index or distance in an otherwise good scene. The log must name the
  // fault, and the scene must still play to its end and return true.
  struct Case {
    const char* what;
    void (*fault)(tools::Cut1Builder&);
    const char* line;
  } const cases[] = {
      {"parent cycle",
       [](tools::Cut1Builder& b) {
         // Each of the two models names the other as its parent, so a walk up the parents would
         // never reach a root.
         const int a = addModel(b, 120), c = addModel(b, 136);
         b.setInteger(a, kCut1Parent, c).setInteger(c, kCut1Parent, a);
       },
       "parent cycle"},
      {"parent out of range", [](tools::Cut1Builder& b) { b.setInteger(addModel(b, 120), kCut1Parent, 200); },
       "names parent 200"},
      {"camera out of range", [](tools::Cut1Builder& b) { b.setInteger(0, kCut1CameraB, 77); }, "names camera 77"},
      {"entity out of range",
       [](tools::Cut1Builder& b) { b.setInteger(b.addObject(kCut1Entity), kCut1EntityIndex, 5); }, "names entity 5"},
      {"layer out of range", [](tools::Cut1Builder& b) { b.setInteger(b.addObject(kCut1LayerValue), kCut1Layer, 256); },
       "names light layer 256"},
      {"camera without a near distance", [](tools::Cut1Builder& b) { b.set(0, kCut1Near, 0); },
       "camera 0 needs a near distance"},
  };
  for (const Case& c : cases) {
    tools::Cut1Builder b = sceneWithCamera();
    c.fault(b);
    // Ten frames give 11 passes, so a message written on every pass would be counted 11 times
    // instead of once.
    b.frames(10);
    serve(b);
    // Lines of an earlier case would otherwise be counted again.
    log.clear();
    EXPECT_TRUE(GLcut1Play(kScene)) << c.what;
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(c.line) != std::string::npos; }),
              1)
        << c.what << "\n"
        << log.text();
  }
}

TEST_F(Cut1Play, GameDecalsAreDrawnOnlyOnTheGameLevel) {
  TXlev1Loaded game;
  GLlev1Load(kGame, kGame + 256, game);
  // Decals are kept outside the level object, so the list is emptied before the test and again at
  // its end.
  GLlev1DecalFlush();
  ASSERT_GE(GLlev1DecalAdd(game.level, {128, -64, 247.5f}, 0x4444, 0xFFFFFF, 8, 0, 100000, 0, -1), 0);
  // Both ids serve the same built level, so the pictures can differ only by the level id. The
  // decal was added to game.level and has to stay away from a scene on the other one.
  for (const uint32_t sceneLevel : {kGame, kLevel}) {
    tools::Cut1Builder b = sceneWithCamera(sceneLevel);
    b.frames(1);
    serve(b);
    passes.clear(), pictures.clear();
    EXPECT_TRUE(GLcut1Play(kScene));
    ASSERT_FALSE(pictures.empty());
    // Texture 0x4444 is used by nothing else in the scene, so a state call that names it shows
    // that the decal was drawn.
    const bool decal = std::count(pictures[0].begin(), pictures[0].end(), "StateTexture 00004444 0") > 0;
    EXPECT_EQ(decal, sceneLevel == kGame) << std::hex << sceneLevel;
  }
  GLlev1DecalFlush();
  GLlev1Unload(game);
}

TEST_F(Cut1Play, DrawsLevelThenDecalsThenModelsThenFlares) {
  tools::Lev1Builder lb;
  lb.addMaterial({.name = "stone", .texture = 0x1002});
  lb.addRoom({.name = "room", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "stone"});
  lb.addLight({.pos = {128, -64, 230}, .range = 300, .flare = true, .flareTexture = 0x5555});
  const tools::Lev1Output built = lb.build();
  tools::Lev1TestEntries flareLevel(0x8000, built);
  TXlev1Loaded game;
  GLlev1Load(0x8000, 0x8000 + 256, game);
  GLlev1DecalFlush();
  ASSERT_GE(GLlev1DecalAdd(game.level, {128, -40, 247.5f}, 0x4444, 0xFFFFFF, 8, 0, 100000, 0, -1), 0);
  tools::Cut1Builder b = sceneWithCamera(0x8000);
  addModel(b, 128);
  b.frames(1);
  serve(b);
  EXPECT_TRUE(GLcut1Play(kScene));
  ASSERT_FALSE(pictures.empty());
  const std::vector<std::string>& calls = pictures[0];
  // Gives the index of the first call with the prefix, or calls.size() if there is none. A missing
  // level, decal, model or flare call therefore lands behind the others and fails one of the
  // comparisons below.
  const auto first = [&](const std::string& prefix) {
    return std::find_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }) -
           calls.begin();
  };
  // Each stage is known by a call of its own: Draw2 for the level, the decal's texture, DrawIndex
  // for the model and GetBackBuffer for the flares.
  const auto level = first("Draw2 "), decal = first("StateTexture 00004444"), model = first("DrawIndex "),
             flare = first("GetBackBuffer"), end = first("End");
  EXPECT_LT(level, decal);
  EXPECT_LT(decal, model);
  EXPECT_LT(model, flare) << "the flares' visibility test reads the picture with the models in it";
  EXPECT_LT(flare, end);
  GLlev1DecalFlush();
  GLlev1Unload(game);
}

TEST_F(Cut1Play, WindowEventsReachTheHostHandlerThroughThePump) {
  std::vector<bool> focus;
  platform::setHostEventHandler([&](const platform::PumpEvent& e) {
    if (e.type == platform::PumpEvent::Type::focus) focus.push_back(e.active);
  });
  tools::Cut1Builder b = sceneWithCamera();
  b.frames(10);
  serve(b);
  std::vector<size_t> seen;
  atPass = [&](const TXcut1Pass& p) {
    // The count is taken before this pass queues its event, so seen[2] is still 0 and the focus
    // change first shows at pass 3.
    seen.push_back(focus.size());
    if (p.pass == 2) events.pushFocus(false);
  };
  EXPECT_TRUE(GLcut1Play(kScene));
  // The handler refers to the local focus vector and must be removed before that goes out of
  // scope.
  platform::setHostEventHandler(nullptr);
  ASSERT_GT(seen.size(), 4u);
  EXPECT_EQ(seen[2], 0u);
  EXPECT_EQ(seen[3], 1u) << "handed on by the pass it was queued in";
  EXPECT_EQ(focus, std::vector<bool>{false});
}

// The lights chosen for the last model drawn are the scene's shown light objects, built from their channels.
TEST_F(Cut1Play, ShownLightObjectsLightTheModels) {
  for (const bool shown : {false, true}) {
    tools::Cut1Builder b = sceneWithCamera();
    addModel(b, 128);
    const int light = b.addObject(kCut1Light);
    b.setInteger(light, kCut1LightFlags, int32_t(kLightAmbientAdd)).setInteger(light, kCut1Shown, shown);
    // The three channels from kCut1LightWords on arrive as the red, green and blue of the light's
    // ambient colour.
    b.set(light, kCut1LightWords, 1.0f).set(light, kCut1LightWords + 1, 0.5f).set(light, kCut1LightWords + 2, 0.25f);
    b.frames(1);
    serve(b);
    std::vector<TXlightSource> chosen;
    atPass = [&](const TXcut1Pass&) {
      // Cleared on each pass, so that the lights left at the end are those of the last pass and
      // not a sum over all of them.
      chosen.clear();
      for (int i = 0; i < GLlightCount(); ++i) chosen.push_back(*GLlightChosen(i));
    };
    EXPECT_TRUE(GLcut1Play(kScene));
    ASSERT_EQ(chosen.size(), shown ? 1u : 0u);
    if (!shown) continue;
    EXPECT_EQ(chosen[0].type, kLightAmbientAdd);
    EXPECT_EQ(chosen[0].ambient.r, 1.0f);
    EXPECT_EQ(chosen[0].ambient.g, 0.5f);
    EXPECT_EQ(chosen[0].ambient.b, 0.25f);
  }
}

// A figure with one mesh part and a merge marker of key 5; children hang on it by their part key.
TEST_F(Cut1Play, ChildrenAreDrawnAtTheirParentsMergeMarker) {
  tools::Spr3Builder figure;
  figure.mesh(kMesh);
  figure.frame({0,
                {tools::Spr3Record::part(0, 0, 0, {}),
                 tools::Spr3Record::marker(0, kSpr3MarkMerge, 5, {tools::spr3Translate(0, 20)})}});
  models.spr3(0x700, figure.build());
  // The parent figure always gives one draw call. The child adds a second only if it is a shown
  // model whose part key matches the marker; each other case breaks one of these conditions.
  struct Case {
    const char* what;
    int32_t key;
    bool shown;
    uint32_t type;
    size_t draws;
  } const cases[] = {
      {"a shown model at the marker's key", 5, true, kCut1Model, 2},
      {"another key", 6, true, kCut1Model, 1},
      {"hidden", 5, false, kCut1Model, 1},
      {"not a model", 5, true, kCut1Light, 1},
  };
  // A plain mesh at x = 148 is the reference: the parent stands at 128 and its marker moves the
  // child by 20, so the child's draw call must match this one exactly.
  tools::Cut1Builder root = sceneWithCamera();
  addModel(root, 148);
  root.frames(1);
  serve(root);
  EXPECT_TRUE(GLcut1Play(kScene));
  const std::vector<std::string> at148 = draws(0);
  // isDraw does not count the level's Draw2 calls, so the one mesh gives one entry.
  ASSERT_EQ(at148.size(), 1u);
  for (const Case& c : cases) {
    tools::Cut1Builder b = sceneWithCamera();
    const int parent = b.addObject(kCut1Model);
    b.setInteger(parent, kCut1Id, 0x700).set(parent, 0, 128).set(parent, 1, -64).set(parent, 2, 100);
    const int child = b.addObject(c.type, parent, c.key);
    b.setInteger(child, kCut1Id, int32_t(kMesh)).setInteger(child, kCut1Shown, c.shown);
    b.frames(1);
    serve(b);
    passes.clear(), pictures.clear();
    EXPECT_TRUE(GLcut1Play(kScene)) << c.what;
    ASSERT_FALSE(pictures.empty());
    const std::vector<std::string> drawn = draws(0);
    EXPECT_EQ(drawn.size(), c.draws) << c.what;
    if (c.draws == 2) {
      EXPECT_EQ(drawn[1], at148[0]) << "placed by the marker, 20 along x";
    }
  }
}

// Lightmaps are cached by texture id and remade when a layer's stamp passes theirs: on the game's level the scene's
// changes must stamp past the game's, and the game's colours must stamp past the scene's afterwards.
TEST_F(Cut1Play, OnTheGameLevelLayerChangesStampPastTheOtherSide) {
  TXlev1Loaded game;
  GLlev1Load(kGame, kGame + 256, game);
  // Three changes raise the game's stamp before the scene starts. A scene that counted its single
  // change from zero would stay below it, and the check on sceneStamp would fail.
  for (const float grey : {0.1f, 0.2f, 0.3f}) GLlev1LayerColourSet(game, 3, grey, grey, grey);
  // Copied now, because the stamp in game is raised again when the scene ends.
  const uint32_t gameStamp = game.layers[3].stamp;
  tools::Cut1Builder b = sceneWithCamera(kGame);
  const int layer = b.addObject(kCut1LayerValue);
  b.setInteger(layer, kCut1Layer, 3).set(layer, 0, 1).set(layer, 1, 0.5f).set(layer, 2, 0);
  b.frames(5);
  serve(b);
  uint32_t sceneStamp = 0;
  float sceneRed = 0;
  atPass = [&](const TXcut1Pass&) {
    // The highest stamp of the whole scene is kept, since the game has to end up above each one
    // the lightmaps may have been mixed with.
    sceneStamp = std::max(sceneStamp, pLoaded->layers[3].stamp);
    sceneRed = pLoaded->layers[3].r;
  };
  EXPECT_TRUE(GLcut1Play(kScene));
  EXPECT_EQ(sceneRed, 1.0f);
  EXPECT_GT(sceneStamp, gameStamp) << "the scene's colour is mixed into the cached lightmaps";
  EXPECT_EQ(game.layers[3].r, 0.3f) << "the game keeps its colour";
  EXPECT_GT(game.layers[3].stamp, sceneStamp) << "and gets it back into the lightmaps";
  EXPECT_EQ(game.layers[4].stamp, 0u) << "a layer the scene left alone keeps its stamp";
  GLlev1Unload(game);
}

TEST_F(Cut1Play, PreloadWalkListsLevelEntitiesModelsAndIds) {
  tools::Cut1Builder b = sceneWithCamera();
  addModel(b, 128);
  const int figure = b.addObject(kCut1Model);
  b.integerKey(figure, kCut1Id, 0.5, 0x901);  // a model the stream switches to
  const int emitter = b.addObject(3);
  // The emitter's sample id is in its record, so it is listed before the ids that come from the id
  // list.
  b.setInteger(emitter, kCut1Id, 0x201).sound(emitter, 0.2);
  b.preload(0x300);
  serve(b);
  for (const uint32_t id : {0x201u, 0x300u}) models.serve(id, 2, 9, sample());
  models.obj3(0x901, mesh());
  GLpreloadClear();
  GLpreloadAdd(kScene);
  // The count is read again on each turn because loading an entry appends those it refers to. The
  // list starts with the scene alone and has grown to eight entries when the loop ends.
  for (int i = 0; i < GLpreloadCount(); ++i) GLpreload(i);
  std::vector<std::pair<uint32_t, int>> listed;
  TXpreloadEntry e{};
  for (int i = 0; GLpreloadEntry(i, e); ++i) listed.emplace_back(e.id, e.type);
  // The scene, its level and entities, the level's texture, the records' ids, then the id list's new ones (the
  // model the stream switches to, the extra id); each with the kind loading found.
  const std::vector<std::pair<uint32_t, int>> golden = {
      {kScene, 11}, {kLevel, 10}, {kLevel + 256, 1}, {0x1002, 4}, {kMesh, 9}, {0x201, 2}, {0x901, 9}, {0x300, 2},
  };
  EXPECT_EQ(listed, golden);
}

}  // namespace
