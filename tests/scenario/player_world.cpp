// Player scenarios: the host on a built level with the player start, the player's model, and the sound record.
#include "player_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/player/sl_player.h"
#include "quelm_paths.h"
#include "tools/lib/model/spr3_text.h"

namespace playerworld {

namespace {

// The list is one for the whole process, because the sound sink is a plain function without a
// `PlayerRun` to write to. Each new run empties it, so two runs alive at once would share their
// sounds.
std::vector<Heard>& record() {
  static std::vector<Heard> heard;
  return heard;
}
// Copy of the running `PlayerRun`'s `frame_` for the sink to stamp sounds with. It stays 0 while
// the level loads, so `heardSince(1)` leaves out the loading sounds.
int gFrame = 0;
void recordSound(const r_pendingSound& s) { record().push_back({gFrame, s.sound, s.volume}); }

// A file that cannot be opened gives an empty text, not an error.
std::string contentText(const char* path) {
  std::ifstream in(std::filesystem::path(QUELM_SOURCE_DIR) / path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string optionsText(const std::string& extra) { return "testVersion 1\nshow_menu 0\nload_level 1\n" + extra; }

}  // namespace

// y grows downward: the box ends at y = 0 and its 0.5 wall puts the walkable surface at -0.5,
// which is `kFloor`. The force of +10 on y therefore pulls down. `addBlock` and `addPool` refer to
// the names given here.
tools::Lev1Builder hall(int floorKind, float height) {
  tools::Lev1Builder b;
  b.addMaterial({.name = "ground", .texture = 0x00010001, .friction = 1.0f, .sound = floorKind});
  b.addMaterial({.name = "stone", .texture = 0x00010002, .friction = 1.0f});
  b.addMedium({.name = "air", .content = 0, .force = {0, 10, 0}});
  b.addMedium({.name = "water", .content = 1, .force = {0, 10, 0}});
  b.addRoom({.name = "hall",
             .planes = tools::lev1BoxPlanes({0, -height, 0}, {64, 0, 32}),
             .wall = 0.5f,
             .material = "ground",
             .medium = "air"});
  return b;
}

// Up is negative y, so a block of height 2 spans y = -2.5 to -0.5.
void addBlock(tools::Lev1Builder& b, float x0, float z0, float x1, float z1, float height) {
  b.addSolid({.room = "hall",
              .planes = tools::lev1BoxPlanes({x0, kFloor - height, z0}, {x1, kFloor, z1}),
              .material = "stone"});
}

void addPool(tools::Lev1Builder& b, float x0, float z0, float size, float depth) {
  const float x1 = x0 + size, z1 = z0 + size;
  // The room count grows with every pool, which keeps the names distinct for the portal.
  const std::string name = "pool" + std::to_string(b.roomCount());
  b.addRoom({.name = name,
             .planes = tools::lev1BoxPlanes({x0 - 0.5f, 0, z0 - 0.5f}, {x1 + 0.5f, depth + 0.5f, z1 + 0.5f}),
             .wall = 0.5f,
             .material = "stone",
             .medium = "water"});
  b.addPortal({.roomA = "hall", .roomB = name, .width = size, .height = size});
}

// For example, the point (16, -0.5, 16) becomes "512 512 16".
std::string levelOrigin(const CXvec3& p) {
  char text[96];
  std::snprintf(text, sizeof text, "%g %g %g", double(p.x * 32), double(p.z * 32), double(-p.y * 32));
  return text;
}

tools::Lev1Entity playerStart(const CXvec3& feet, int yaw) {
  return {.className = "#EE159D73", .props = {{"origin", levelOrigin(feet)}, {"angle", std::to_string(yaw)}}};
}

namespace {

// The entries of a model text of the content, made once a process: making the figures' data is most of the
// fixture's set-up, the same in every test.
const std::vector<tools::ModelEntry>& madeContentModels(const std::string& text) {
  // Keyed by path. Map entries stay in place when others are added, so returned references remain
  // valid.
  static std::map<std::string, std::vector<tools::ModelEntry>> made;
  const auto found = made.find(text);
  if (found != made.end()) return found->second;
  return made.emplace(text, tools::spr3ParseDescription(contentText(text.c_str()))).first->second;
}

}  // namespace

PlayerRun::PlayerRun(const tools::Lev1Builder& level, const std::string& extraOptions, const ContentFigures& figures,
                     void (*registerClasses)())
    : host(level, registerClasses, optionsText(extraOptions).c_str()) {
  // The legs, and the effect figures a splash or a hit makes.
  std::vector<std::string> texts{"content/models/player.txt", "content/effects/effects.txt"};
  for (const std::string& t : figures.texts) texts.push_back("content/models/" + t);
  for (const std::string& text : texts) {
    // Edited texts bypass the cache, since the same path may be edited differently by another
    // test.
    const std::vector<tools::ModelEntry> edited =
        figures.edit ? tools::spr3ParseDescription(figures.edit(contentText(text.c_str())))
                     : std::vector<tools::ModelEntry>{};
    for (const tools::ModelEntry& m : figures.edit ? edited : madeContentModels(text)) {
      if (m.figure)
        models.spr3(m.id, m.data);
      else
        models.obj3(m.id, m.data);
    }
  }
  // Reset before the sink is installed, so nothing from an earlier run is left when loading
  // starts.
  record().clear();
  gFrame = 0;
  previousSink_ = GLlevelSoundSink();
  GLlevelSoundSink() = &recordSound;
  EXPECT_TRUE(host.runUntilGame(90)) << "the world reaches its game state";
}

// The sink is the process's: the tests after this one play their sounds again.
PlayerRun::~PlayerRun() { GLlevelSoundSink() = previousSink_; }

o_player_beine* PlayerRun::player() {
  o_player* p = GLplayerLocal(host.level());
  EXPECT_NE(p, nullptr) << "the player start made the player";
  return p;
}

void PlayerRun::frames(int n) {
  for (int i = 0; i < n; ++i) {
    // Set before the pass, so that sounds played during it carry its number; the first pass is 1.
    gFrame = ++frame_;
    host.h.pass();
  }
}

// The state is checked only after a pass, so at least one runs even if the player is already
// there. The result is 1 to n, or 0 if the state was never reached.
int PlayerRun::framesUntil(const char* state, int n) {
  for (int i = 1; i <= n; ++i) {
    frames(1);
    if (inState(state)) return i;
  }
  return 0;
}

// Refers to the live record, which further passes extend; `heardSince` returns a copy.
const std::vector<Heard>& PlayerRun::heard() const { return record(); }

std::vector<Heard> PlayerRun::heardSince(int frame) const {
  std::vector<Heard> out;
  for (const Heard& h : record())
    if (h.frame >= frame) out.push_back(h);
  return out;
}

bool PlayerRun::inState(const char* state) {
  const o_player_beine* p = player();
  return p && p->stateCrc == GLcrc32(state);
}

// Height is ignored. Without a player the result is 0, but `player()` has then already failed the
// test.
float PlayerRun::distanceFrom(const CXvec3& at) {
  const o_player_beine* p = player();
  return p ? std::hypot(p->position.x - at.x, p->position.z - at.z) : 0.0f;
}

}  // namespace playerworld
