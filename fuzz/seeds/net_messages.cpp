// Seed corpus of the network message fuzz target: each message type's byte, then a payload from its encoder
// (a handshake, an answer, a player in every mode, player-data streams with and without a weapon change, a block
// with the shot record of every weapon and launcher kind, goodies of both kinds, both forms of the death message).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "game/scripts/net/net_payloads.h"

namespace {

int written = 0;

void seed(const std::string& folder, int type, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> bytes{uint8_t(type)};
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  std::ofstream(folder + "/seed" + std::to_string(written++), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

netmsg::Block block(int slot, int change) {
  netmsg::Block b;
  b.slot = slot;
  b.position = {1.5f, -2.0f, float(slot)};
  b.angles = {0, 90, 0};
  b.animation = {0x3F800000u, 2, 3};
  b.state = 7;
  b.upperAnimation = {0, 5, 6};
  b.weaponModel = change ? 0xA000FC10u : 0;
  b.change = change;
  b.shot.vectors = {netmsg::Vec{1, 2, 3}, netmsg::Vec{4, 5, 6}, netmsg::Vec{0, 0, 0}, netmsg::Vec{0, 0, 1}};
  b.shot.words = {0, 1};
  b.frags = 2;
  b.team = -1;
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  seed(folder, netmsg::kTypeInit, netmsg::encode(netmsg::Init{3, {1, 2, 3}, {0, 45, 0}, 2, 1}));
  seed(folder, netmsg::kTypeInitAnswer,
       netmsg::encode(netmsg::InitAnswer{1, 0, {netmsg::Colour{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, "Ana"}));
  for (int mode = 0; mode < 4; ++mode) {
    netmsg::Player p{{1, 0, 1}, {0, 180, 0}, 0, mode + 1, mode, mode == 0 ? 4711 : 2, {}, 1, 2, 0, -1, "Bo"};
    seed(folder, netmsg::kTypePlayer, netmsg::encode(p));
  }
  seed(folder, netmsg::kTypePlayerData, netmsg::encode(netmsg::PlayerData{{}, 0}));
  seed(folder, netmsg::kTypePlayerData, netmsg::encode(netmsg::PlayerData{{block(1, 0)}, 4}));
  seed(folder, netmsg::kTypePlayerData, netmsg::encode(netmsg::PlayerData{{block(0, 3), block(2, 4711)}, 9}));
  // A block with the shot record of every kind a weapon sends: the weapons 1..7 (the launcher with each of its
  // kinds in the record's first word) and the gripper's blow.
  for (const int change : {1, 2, 3, 4, 5, 6, 4711}) {
    seed(folder, netmsg::kTypePlayerData, netmsg::encode(netmsg::PlayerData{{block(1, change)}, 5}));
  }
  for (int launcherKind = 0; launcherKind < 8; ++launcherKind) {
    netmsg::Block rocket = block(1, 7);
    rocket.shot.words = {launcherKind, 0};
    seed(folder, netmsg::kTypePlayerData, netmsg::encode(netmsg::PlayerData{{rocket}, 6}));
  }
  netmsg::Block dead = block(3, 0);
  dead.deathMark = netmsg::kDeathKilled;
  dead.killer = 1;
  seed(folder, netmsg::kTypePlayerData, netmsg::encode(netmsg::PlayerData{{dead}, 1}));
  seed(folder, netmsg::kTypeGoodie, netmsg::encode(netmsg::Goodie{1, 12, {2, 0, 2}}));
  seed(folder, netmsg::kTypeGoodie, netmsg::encode(netmsg::Goodie{2, 12, {2, 0, 2}}));
  seed(folder, netmsg::kTypePlayerDead, netmsg::encode(netmsg::PlayerDead{}));
  seed(folder, netmsg::kTypePlayerDead, netmsg::encode(netmsg::PlayerDead{3}));
  return 0;
}
