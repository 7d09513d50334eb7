// What the render driver is handed of the player's body: in first person neither the legs nor the upper body; in
// the view from behind (the camera key) the upper body once with every drawing of the legs, on their merge point,
// and never alone. The content's figures are read with a texture named on the hips' and the torso's materials, so
// the recording driver's texture calls tell the two bodies apart.
#include <gtest/gtest.h>

#include <string>

#include "game/physics/physics.h"
#include "game/scripts/player/sl_player_oben.h"
#include "player_world.h"
#include "support/HostHarness.h"

namespace playerdraw {

using playerworld::kFloor;
using playerworld::PlayerRun;

constexpr uint8_t kCameraKey = 0x2E;  // developer key 48, bound with the cheat keys on
const char* const kUpperTexture = "StateTexture 00cafe01";
const char* const kLegsTexture = "StateTexture 00cafe02";

// The hips' and the torso's meshes with a texture of their own (and the coordinates a texture needs).
std::string markBodies(std::string text) {
  const auto mark = [&text](const std::string& head, const std::string& box, const char* texture) {
    const size_t at = text.find(head);
    if (at == std::string::npos) return;
    const size_t end = text.find(box, at);
    if (end == std::string::npos) return;
    text.replace(end, box.size(), std::string(box).replace(box.find("format=32"), 9, "format=16"));
    text.insert(at + head.size(), std::string(" texture=") + texture + "\n  texset 0");
  };
  mark("mesh 0x00050300 player_hips\n  material trousers colour=0.25,0.3,0.2",
       "box -0.18 -0.16 -0.1 0.18 0.04 0.1 material=trousers format=32", "0x00CAFE02");
  mark("mesh 0x00050304 player_torso\n  material shirt colour=0.3,0.35,0.45",
       "box -0.2 -0.55 -0.12 0.2 0 0.12 material=shirt format=32", "0x00CAFE01");
  return text;
}

struct Drawn {
  int legs = 0, upper = 0;
};

// The texture calls of one pass.
Drawn drawnInAPass(PlayerRun& run) {
  TXrenderRec& rec = run.host.h.renderer();
  const size_t before = rec.calls.size();
  run.frames(1);
  Drawn d;
  for (size_t i = before; i < rec.calls.size(); ++i) {
    if (rec.calls[i].rfind(kLegsTexture, 0) == 0) ++d.legs;
    if (rec.calls[i].rfind(kUpperTexture, 0) == 0) ++d.upper;
  }
  return d;
}

void pressCameraKey(PlayerRun& run) {
  run.key(kCameraKey, true);
  run.frames(1);
  run.key(kCameraKey, false);
  run.frames(1);
}

TEST(PlayerDraw, TheUpperBodyIsDrawnMergedIntoTheLegsFromBehindAndNeitherInFirstPerson) {
  tools::Lev1Builder b = playerworld::hall(1);
  b.addEntity(playerworld::playerStart({16, kFloor, 16}, 0));
  PlayerRun run(b, "cheat_keys 1\n", {.edit = &markBodies});
  o_player_beine* p = run.player();
  ASSERT_NE(p, nullptr);
  run.frames(10);
  auto* oben = static_cast<o_player_oben*>(p->oben.get());
  ASSERT_NE(oben, nullptr);
  EXPECT_EQ(p->objects[0].get(), static_cast<TXslObject*>(oben)) << "the legs' first merged object";
  for (int i = 0; i < 5; ++i) {
    const Drawn d = drawnInAPass(run);
    EXPECT_EQ(d.legs, 0) << "first person, pass " << i;
    EXPECT_EQ(d.upper, 0) << "first person, pass " << i;
  }

  pressCameraKey(run);
  run.frames(20);  // the view from behind has drawn back
  int legs = 0;
  for (int i = 0; i < 10; ++i) {
    const Drawn d = drawnInAPass(run);
    EXPECT_GE(d.legs, 1) << "from behind, pass " << i;
    EXPECT_EQ(d.upper, d.legs) << "once with each drawing of the legs, pass " << i;
    legs += d.legs;
  }
  EXPECT_GE(legs, 10);
  EXPECT_NE(GLwordFloat(oben, 18), GLwordFloat(p, 18)) << "its own animation time";

  // The upper body alone, its legs hidden: it is not drawn on its own.
  p->flags |= 0x10;
  const Drawn hidden = drawnInAPass(run);
  EXPECT_EQ(hidden.legs, 0);
  EXPECT_EQ(hidden.upper, 0) << "never drawn alone";
  p->flags &= ~0x10u;

  pressCameraKey(run);
  for (int i = 0; i < 5; ++i) {
    const Drawn d = drawnInAPass(run);
    EXPECT_EQ(d.legs, 0) << "first person again, pass " << i;
    EXPECT_EQ(d.upper, 0) << "first person again, pass " << i;
  }
}

}  // namespace playerdraw
