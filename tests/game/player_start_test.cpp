// The player's start: in a network game with team play it asks for the side-choice prompt (and a client for the
// status table) by name, once; in a single-player game or without team play for neither. A player takes the first
// drone with its own owner number.
#include <gtest/gtest.h>

#include <string>

#include "core/xcrc32.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "support/HostHarness.h"

namespace {

int gTeamAsks = 0, gStatusAsks = 0;
void askTeam() { ++gTeamAsks; }
void askStatus() { ++gStatusAsks; }

TEST(PlayerStart, NetworkPromptsByGameKindAndTeamPlayTable) {
  const struct {
    const char* what;
    bool server, client, teamplay;
    bool prompt, status;
  } cases[] = {
      {"single player", false, false, true, false, false},
      {"client without team play", false, true, false, false, false},
      {"server without team play", true, false, false, false, false},
      {"server with team play", true, false, true, true, false},
      {"client with team play", false, true, true, true, true},
  };
  testsupport::HostHarness h;
  h.pass();
  o_options* options = GLoptionsObject();
  ASSERT_NE(options, nullptr);
  auto* world = static_cast<o_world*>(fA_getworldobject());
  // The prompts are asked for by name: the asks are counted here (the screens themselves live by their own rules).
  auto* const team = SL_getfunction<void()>(std::string_view("show_select_team"));
  auto* const status = SL_getfunction<void()>(std::string_view("show_net_status"));
  SL_setfunction<void()>("show_select_team", &askTeam);
  SL_setfunction<void()>("show_net_status", &askStatus);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gTeamAsks = gStatusAsks = 0;
    auto* level = SL_new<o_levelTest>(static_cast<TXslObject*>(world));
    level->serverFlag = c.server;
    level->clientFlag = c.client;
    options->net_teamplay = c.teamplay;
    auto* p = SL_new<o_player_beine>(0, r_vector{1, 0, 2}, r_vector{0, 0, 0}, 0, static_cast<TXslObject*>(level));
    h.pass();
    h.pass();
    EXPECT_EQ(gTeamAsks, c.prompt ? 1 : 0) << "asked once";
    EXPECT_EQ(gStatusAsks, c.status ? 1 : 0);
    EXPECT_EQ(p->stateCrc, GLcrc32("z_wait"));
    SL_die(p);
    SL_die(level);
    h.pass();
  }
  SL_setfunction<void()>("show_select_team", team);
  SL_setfunction<void()>("show_net_status", status);
}

TEST(PlayerStart, TakesTheFirstDroneWithItsOwnNumberAndBecomesItsOwner) {
  testsupport::HostHarness h;
  h.pass();
  auto* world = static_cast<o_world*>(fA_getworldobject());
  auto* level = SL_new<o_levelTest>(static_cast<TXslObject*>(world));
  r_vector at{5, 0, 5}, turn{0, 0, 0};
  auto* other = SL_new<o_drohne, int, r_vector&, r_vector&, int>(0, at, turn, 0);
  auto* mine = SL_new<o_drohne, int, r_vector&, r_vector&, int>(0, at, turn, 0);
  auto* second = SL_new<o_drohne, int, r_vector&, r_vector&, int>(0, at, turn, 0);
  other->playerNumber = 1;
  mine->playerNumber = 2;
  second->playerNumber = 2;
  auto* p = SL_new<o_player_beine>(0, r_vector{1, 0, 2}, r_vector{0, 0, 0}, 0, static_cast<TXslObject*>(level));
  p->spieler_nr = 2;
  h.pass();
  h.pass();
  EXPECT_EQ(p->drohne.get(), static_cast<TXslObject*>(mine));
  EXPECT_EQ(mine->spieler.get(), static_cast<TXslObject*>(p));
  EXPECT_NE(other->spieler.get(), static_cast<TXslObject*>(p));
  EXPECT_NE(second->spieler.get(), static_cast<TXslObject*>(p));
}

}  // namespace
