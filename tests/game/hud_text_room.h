// A game playing in a plain room past its banner, for checks of what screen texts reach the frame: the room is
// served with a white colour table (the game font draws through it) and the 2D pass no longer runs, so a text
// shows only if it goes through the HUD's text output from a camera's view.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "game/host/Display.h"
#include "game/scripts/root/sl_root.h"
#include "game/natives/sl_func.h"
#include "support/HostHarness.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"

namespace hud_text_room {

inline tools::Lev1Output plainRoom() {
  tools::Lev1Builder room;
  room.addMaterial({.name = "stone", .texture = 0x00010001});
  room.addRoom({.name = "room", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "stone"});
  return room.build();
}

inline bool levelShown() { return true; }

// Serves the room as `levelId`, runs the game into it and past the banner, and makes a camera.
class PlayingRoom {
 public:
  PlayingRoom(testsupport::HostHarness& h, uint32_t levelId) : served_(levelId, plainRoom()) {
    served_.add(kBitColourTableId, 1, 0, std::vector<uint8_t>(768, 255));
    GLhostHooks().levelLoaded = &levelShown;
    h.advanceMs = 100;
    const auto playing = [] { return fA_getworldobject() && fA_getworldobject()->stateCrc == GLcrc32("game"); };
    for (int i = 0; i < 100 && !playing(); ++i) h.pass();
    playing_ = playing();
    h.clock().advance(kBannerMs);
    h.pass();
    SL_new<o_camera>();
  }
  bool playing() const { return playing_; }

 private:
  tools::Lev1TestEntries served_;
  bool playing_ = false;
};

}  // namespace hud_text_room
