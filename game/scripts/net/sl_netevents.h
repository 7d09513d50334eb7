// The game's network message classes (`netevent_quelm` and one class per message type) and the senders that
// build those messages. Every handler decodes the whole payload first (net_payloads) and applies nothing of a
// message that does not decode, or that comes from a machine that may not send it.
#pragma once

#include "game/scripts/net/net_payloads.h"
#include "game/scripts/player/sl_weapon_net.h"
#include "game/scripts/root/sl_root.h"
#include "game/scripts/world/sl_level.h"

struct o_netevent_quelm : o_netevent {};

// What every message class keeps: the world, and the count of messages it took.
struct o_netmessage : o_netevent_quelm {
  SLref<> world;
  int32_t received;
};

struct o_neteventInit : o_netmessage {};
struct o_neteventInit_Recieved : o_netmessage {};

inline constexpr int kNetPendingPlayers = 16;
// A type-3 payload kept until the level is loaded.
struct r_pendingPlayer {
  int32_t length;
  uint8_t bytes[128];
};
// Type 3 while the level is not loaded: kept (at most 16, later ones dropped with a log line) and applied in
// arrival order once it is.
struct o_neteventInitExitPlayer : o_netmessage {
  int32_t pending;
  SLarr<r_pendingPlayer, kNetPendingPlayers> queue;
};

// The player-data exchange: lock-step throttle and sequence counter, and per slot what went out or came in.
struct o_netevent_player_data : o_netmessage {
  int32_t sent;                     // 1 once this side has sent
  int32_t sinceSent;                // type-4 messages taken since the last send
  int32_t threshold;                // 1
  int32_t counter;                  // the next counter to send
  SLarr<int32_t, 8> remoteState;    // the state word each slot's sender last gave
  SLarr<SLref<>, 8> deathReported;  // the player object whose death went out in a block
  SLarr<r_netzSchuss, 8> lastShot;  // the weapon record last sent per slot
  SLarr<int32_t, 8> deathCounted;   // a slot's death was counted; its next block without one ends that
};

struct o_neteventGoodie : o_netmessage {};

struct o_netevent_player_dead : o_netmessage {
  int32_t from;
  int32_t length;
};

inline constexpr SLslot<void(r_vector&)> slot_netevent_quelm_getvector{11};
inline constexpr SLslot<void(r_vector&)> slot_netevent_quelm_getcolor{12};

// The level object of the running game (null when none).
o_levelNetwork* GLnetLevel();
// The player model of a person value (1 and 2 the other two figures, anything else the first); -1 is the local
// player's choice, the options' "net_person".
int GLnetPersonModel(int person);
// A colour of 0..1 channels as the network players' colour words carry it: 0xRRGGBB, each channel clamped and
// rounded.
int GLnetPackedColour(const r_vector& colour);
// Server side of a death: counts it once (deaths + 1, frags - 1 for one's own, the killer + 1 when a player) and
// tells the clients (message 3 mode 3).
void GLnetCountDeath(o_levelNetwork* level, TXslObject* player);
// A side a player may choose: -1 (none yet), 0 red, 1 blue.
bool GLnetTeamKnown(int team);
// Applies the player data that came in since the last call: at most one block a slot (the newest of the frame),
// so a sender's flood costs one block a frame. The world calls it once a frame after receiving.
void GLnetApplyPlayerData();
// Server side of a player who left the session: its admission entry goes in every state (a player in the game
// leaves it as after its leave notice; a waiting one gives up its entry, its start and slot).
void GLnetForgetPlayer(o_levelNetwork* level, unsigned id);

// Session natives (the multiplayer pages and the command line): host, stop, join, enter the joined game; the
// event objects of a server and of a client, each made only when none of its class exists.
int fA_startServerGame();
void fA_stopServerGame();
int fA_startClient();
int fA_startClientGame();
void fA_startAllServerNetEventObjecs();
void fA_startAllClientNetEventObjecs();

void SLregisterNetEvents();
