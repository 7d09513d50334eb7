// Cut-scene player tests: a fixture with a built level served twice (the scene's and the game's), a mesh, the
// recording driver, null audio, a scripted keyboard, queued window events and a 33 ms step; a pass hook records
// each pass and its driver calls.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/xtime.h"
#include "cutscene/xcut1.h"
#include "input/xinput.h"
#include "level/xlev1_load.h"
#include "level/xpreload.h"
#include "model/xspr3_create.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/input_scripted.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"
#include "sound/xsound_a3d.h"
#include "support/crash_hook.h"
#include "support/log_capture.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/cutscene/cut1_builder.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace cut1test {

inline constexpr uint32_t kScene = 0x00C0FFEE;
inline constexpr uint32_t kLevel = 0x5000;  // the scene's level
inline constexpr uint32_t kGame = 0x6000;   // the game's level
inline constexpr uint32_t kMesh = 0x900;
inline constexpr uint32_t kMissingScene = 0xBAD, kMissingLevel = 0x7000;
inline constexpr uint32_t kStep = 33;
inline constexpr uint8_t kSpace = 57, kEscape = 1;
inline constexpr unsigned kWidth = 256, kHeight = 48;

inline tools::Lev1Output level() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x1002});
  b.addRoom({.name = "room", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "stone"});
  b.addEntity({.className = "func_door",
               .geometry = tools::lev1BoxPlanes({120, -100, 200}, {136, -8, 208}),
               .material = "stone"});
  return b.build();
}

inline tools::Bytes mesh() {
  tools::Obj3Builder b;
  b.material(tools::obj3Material("plain", 0));
  b.lod(1e30f, {tools::obj3Box({-8, -8, -8}, {8, 8, 8}, 0)});
  return b.build();
}

inline tools::Bytes sample() {
  tools::SampleSpec s;
  s.pcm8.assign(22050, 3);  // a second: it plays on while the manual clock stands
  const tools::Bytes stored = tools::buildSample(s);
  return {stored.begin() + 10, stored.end()};
}

// A scene whose object 0 is its camera, looking along +z from near the room's front wall.
inline tools::Cut1Builder sceneWithCamera(uint32_t levelId = kLevel) {
  tools::Cut1Builder b(levelId);
  const int cam = b.addObject(1);
  b.setInteger(cam, kCut1CameraA, cam);
  b.set(cam, 0, 128).set(cam, 1, -64).set(cam, 2, 16).set(cam, kCut1Near, 1).set(cam, kCut1Far, 2000);
  return b;
}

inline int addModel(tools::Cut1Builder& b, float x) {
  const int m = b.addObject(kCut1Model);
  b.setInteger(m, kCut1Id, int32_t(kMesh)).set(m, 0, x).set(m, 1, -64).set(m, 2, 100);
  return m;
}

inline bool isDraw(const std::string& call) { return call.rfind("Draw ", 0) == 0 || call.rfind("DrawIndex ", 0) == 0; }

class Cut1Play : public ::testing::Test {
 protected:
  void SetUp() override {
    GLsoundThreadEnable(false);
    ASSERT_TRUE(GLsoundInit(nullptr, &noDamp));
    clock.advance(20);
    GLsoundStep();
    GLrenderRecReset();
    GLrenderRecRegister();
    GLrenderInit(0u);
    ASSERT_TRUE(GLrenderInitWindow(nullptr, GLrenderFind("REC"), kWidth, kHeight, 0));
    keyboard = &input.addKeyboard();
    GLinputInit(nullptr, nullptr);
    GLinputUpdate();
    GLspr3Init();
    GLlev1Init();
    GLcut1Init();
    models.obj3(kMesh, mesh());
    GLtimeDelta(int(kStep));
    platform::takeQuitRequest();
    GLcut1SetPassHook([this](const TXcut1Pass& p) { onPass(p); });
  }
  void TearDown() override {
    GLcut1SetPassHook(nullptr);
    platform::takeQuitRequest();
    GLtimeDelta(0);
    GLpreloadClear();
    GLrenderExit();
    GLrenderRecUnregister();
    GLrenderRecReset();
    GLsoundExit();
    GLsoundThreadEnable(true);
  }
  static float noDamp(CXvec3&, CXvec3&) { return 0; }

  void serve(const tools::Cut1Builder& b, uint32_t id = kScene) { models.serve(id, kCut1Kind, kCut1Class, b.build()); }

  // Records each pass: its frame and fraction, the driver calls of its picture, and runs `atPass` if set.
  void onPass(const TXcut1Pass& p) {
    passes.push_back(p);
    pictures.push_back(GLrenderRec().calls);
    GLrenderRec().calls.clear();
    if (atPass) atPass(p);
  }
  void press(uint8_t key) { keyboard->press(key, clock.milliseconds()); }
  // The samples of the one-shots that sound, in id order.
  std::vector<unsigned> sounding() {
    std::vector<unsigned> ids;
    for (const TXsoundOneShotInfo& s : GLsoundStats().oneShots)
      if (s.id != 0xFFFFFFFFu && audio.voice(s.voice).playing) ids.push_back(s.id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // The draw calls of a picture.
  std::vector<std::string> draws(size_t pass) const {
    std::vector<std::string> out;
    for (const std::string& c : pictures.at(pass))
      if (isDraw(c)) out.push_back(c);
    return out;
  }

  platform::ManualClock clock{1000};
  platform::NullAudio audio;
  platform::ScriptedInput input;
  platform::QueuedEventSource events;
  platform::ScopedBackend<platform::Clock> clockScope{platform::clockSeam(), clock};
  platform::ScopedBackend<platform::Audio> audioScope{platform::audioSeam(), audio};
  platform::ScopedBackend<platform::Input> inputScope{platform::inputSeam(), input};
  platform::ScopedBackend<platform::EventSource> eventScope{platform::eventSourceSeam(), events};
  testsupport::ThrowingCrashHook crash;
  testsupport::LogCapture log;
  tools::EngineSession session{16u << 20};
  tools::Lev1Output built = level();
  tools::Lev1TestEntries sceneLevel{kLevel, built};
  tools::Lev1TestEntries gameLevel{kGame, built};
  tools::Spr3TestEntries models;
  platform::ScriptedInputDevice* keyboard = nullptr;
  std::vector<TXcut1Pass> passes;
  std::vector<std::vector<std::string>> pictures;
  std::function<void(const TXcut1Pass&)> atPass;
};

}  // namespace cut1test
