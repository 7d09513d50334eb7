// Player scenarios: the game host running the world into its game state on a level built in code whose player start
// makes the real player (the legs and effect figures from the content's model texts), stepped 33 ms a pass; keys, mouse
// and buttons go through the scripted devices and the game's bindings, and the sounds the level plays are recorded by
// frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/scripts/player/sl_player_beine.h"
#include "level_load_fixture.h"
#include "tools/lib/model/spr3_testgen.h"

namespace playerworld {

// The scan codes and the mouse button the default bindings give the player's movement.
inline constexpr uint8_t kForward = 0xC8, kBack = 0xD0, kLeftKey = 0xCB, kRightKey = 0xCD, kRun = 0x36, kDuck = 0x9D;
inline constexpr int kJumpButton = 1;
inline constexpr int kStepMs = 33;

// The hall every scenario starts from: 64 x `height` x 32 (x, height, z), walls 0.5, floor surface at y = -0.5 of a
// material whose step sound kind is `floorKind`, gravity 10 in the air. Materials "ground" and "stone" (kind 0),
// media "air" and "water" (content 1).
inline constexpr float kFloor = -0.5f;
tools::Lev1Builder hall(int floorKind = 1, float height = 40);
// A block of stone standing on the hall's floor, its top `height` above it.
void addBlock(tools::Lev1Builder& b, float x0, float z0, float x1, float z1, float height);
// A square pool sunk into the hall's floor over x0..x0 + size, z0..z0 + size: a room of water below a floor
// opening, its surface at y = 0 (half a unit below the floor) and its bottom `depth` below that.
void addPool(tools::Lev1Builder& b, float x0, float z0, float size, float depth);
// The level text's origin of an engine point (x z -y, 32 to a unit).
std::string levelOrigin(const CXvec3& p);
// The player start at `feet`, facing `yaw` degrees (0: +z).
tools::Lev1Entity playerStart(const CXvec3& feet, int yaw = 0);

struct Heard {
  int frame;
  int32_t sound;
  int32_t volume;
};

// Figures served beside the player's: further model texts of content/models, and an edit every text goes through
// before it is read (a test marks a material, say).
struct ContentFigures {
  std::vector<std::string> texts{};
  std::function<std::string(std::string)> edit{};
};

class PlayerRun {
 public:
  // Serves the player's model, loads the level and runs until the world is in its game state; the options file
  // holds `extraOptions` after the test path's lines. `registerClasses` adds the test's own classes once the game's
  // stand (before the level makes its entities).
  explicit PlayerRun(const tools::Lev1Builder& level, const std::string& extraOptions = "",
                     const ContentFigures& figures = {}, void (*registerClasses)() = nullptr);
  ~PlayerRun();
  PlayerRun(const PlayerRun&) = delete;
  PlayerRun& operator=(const PlayerRun&) = delete;

  // The level's local player (fails the test and returns null without one).
  o_player_beine* player();
  // n passes of 33 ms.
  void frames(int n);
  // Passes until the player is in `state` (at most n); the passes run.
  int framesUntil(const char* state, int n);
  void key(uint8_t code, bool down) { host.h.holdKey(code, down); }
  void button(int n, bool down) { host.h.holdButton(n, down); }
  void mouse(int dx, int dy) { host.h.moveMouse(dx, dy); }
  // Passes run since the world entered its game state.
  int frame() const { return frame_; }
  // The sounds the level played, by the pass that played them.
  const std::vector<Heard>& heard() const;
  std::vector<Heard> heardSince(int frame) const;
  bool inState(const char* state);
  // Horizontal distance of the player's feet from a point.
  float distanceFrom(const CXvec3& p);

  tools::Spr3TestEntries models;
  levelscenario::LevelLoadHost host;

 private:
  TXlevelSoundSink previousSink_ = nullptr;
  int frame_ = 0;
};

}  // namespace playerworld
