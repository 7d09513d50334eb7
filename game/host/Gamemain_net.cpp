// Network play from the command line: hosting (--net-host, --net-port) and joining (--net-join) without the
// menu, as the multiplayer pages would start them; --pace, so that programs on one machine keep step; the
// --net-report file that tests compare across programs; a host's --net-players, so that what a test host does by
// frame happens with everybody in the game however long the others took to start; and the end of a join's run
// when its game ends, so that a client outlasts its host by nothing but the time it takes to notice (a player who
// leaves the game himself goes on to the main menu).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "core/xcrc32.h"
#include "game/host/Gamemain.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/net/sl_netevents.h"
#include "game/scripts/net/sl_netstatus.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "network/xnetwork.h"

namespace {

constexpr uint64_t kJoinSearchMs = 10000;

struct NetRun {
  bool started = false;  // hosting, or the join handed to the world
  bool searching = false;
  uint64_t searchSince = 0;
  bool inGame = false;       // a network level has been seen since
  bool everybodyIn = false;  // the --net-players have all been in the host's table
  bool left = false;         // the player left the joined game: the run goes on without it
};
using PortView = unsigned (*)();
PortView& portView() {
  static PortView view = nullptr;
  return view;
}

NetRun& run() {
  static NetRun r;
  return r;
}

o_world* world() {
  TXslObject* w = fA_getworldobject();
  return w && GLslcppObjectIsA(w, "world") ? static_cast<o_world*>(w) : nullptr;
}

// Hosts under the name and starts the arena named: --level (or options.txt's level) when it is an arena (the
// start refused any other --level), else the first; the world goes straight to the game.
int host(o_world& w, o_options& o, const std::string& name) {
  o.net_servername = name.substr(0, 31);
  o.netArena = GLhostIsArena(o.load_level) ? o.load_level - kHostFirstArena : 0;
  if (!fA_startServerGame()) {
    std::fprintf(stderr, "quelm: cannot host %s\n", name.c_str());
    return 1;
  }
  const unsigned port = portView() ? portView()() : 0;
  std::printf("net: hosting %s on port %u\n", name.c_str(), port);
  std::fflush(stdout);
  fA_start_network_episode();
  SL_call(&w, slot_world_cleanup);
  w.running = 1;  // as the menu's loop leaves it for a game
  SL_stateset(&w, GLcrc32("game_start"));
  run().started = true;
  return -1;
}

// The index of the session listed under the name (or the name with the teamplay mark), or -1.
int findSession(const std::string& name) {
  GLnetClientListRefresh();
  for (int i = 0; const char* listed = GLnetClientList(i); ++i)
    if (listed == name || listed == name + " (TP)") return i;
  return -1;
}

// Searches until the session shows (at most 10 s), then joins as the menu's join state does.
int join(o_world& w, o_options& o, const std::string& name) {
  NetRun& r = run();
  if (!r.searching) {
    if (!fA_startClient()) {
      std::fprintf(stderr, "quelm: the network does not start\n");
      return 1;
    }
    r.searching = true;
    r.searchSince = GLhostSteadyMs();
  }
  const int session = findSession(name);
  if (session < 0) {
    if (GLhostSteadyMs() - r.searchSince < kJoinSearchMs) return kHostNetSearching;
    std::fprintf(stderr, "quelm: no network game named %s found\n", name.c_str());
    return 1;
  }
  o.netChosenSession = session;
  if (!fA_startClientGame()) {
    std::fprintf(stderr, "quelm: cannot join %s\n", name.c_str());
    return 1;
  }
  SL_call(&w, slot_world_cleanup);
  fA_killEvents();  // an earlier join's handshake objects
  SL_newByName("neteventInit");
  w.running = 1;
  SL_stateset(&w, GLcrc32("client_start_game"));
  r.started = true;
  return -1;
}

o_levelNetwork* netLevel() {
  o_world* w = world();
  TXslObject* l = w ? w->levelObject.get() : nullptr;
  if (!l || !GLslcppObjectIsA(l, "levelNetwork")) return nullptr;
  auto* level = static_cast<o_levelNetwork*>(l);
  return level->serverFlag || level->clientFlag ? level : nullptr;
}

// The shots of the held weapons (the launcher's eight kinds, the blaster's, the laser's) seen in flight so far
// this run, by class: a shot lives for moments between two reports, so the report counts every one it met.
constexpr const char* kShotClasses[] = {
    "moerser_reprog_granate", "moerser_mine",   "moerser_hologramm",  "moerser_blockkraftfeld", "moerser_dropshield",
    "moerser_granate",        "moerser_rakete", "moerser_lenkrakete", "blaster_shot",           "pLaser_shot"};
std::map<std::string, std::set<uint32_t>>& shotsSeen() {
  static std::map<std::string, std::set<uint32_t>> seen;
  return seen;
}
void noteShots() {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    for (const char* name : kShotClasses)
      if (GLslcppObjectIsA(o, name)) {
        shotsSeen()[name].insert(SL_handle(o));
        break;
      }
}

std::string reportOf(const o_levelNetwork& l) {
  const o_options* o = GLoptionsObject();
  std::ostringstream out;
  out << "level " << (o ? o->load_level : 0) << "\n";
  out << "slot " << (l.clientFlag && o ? o->netOwnSlot : 0) << "\n";
  // The run's frame, as its --input and --frames count them: how far a program has got, for the others' scripts.
  out << "frame " << GLhost().nFrameCounter << "\n";
  for (int i = 0; i < l.playerInfo.size(); ++i) {
    const r_netInfo& e = l.playerInfo[i];
    out << "player " << e.number << " name " << e.name.str() << " frags " << e.frags << " deaths " << e.deaths
        << " status " << e.status << " team " << e.team << "\n";
  }
  char line[160];
  for (int slot = 0; slot < 8; ++slot) {
    TXslObject* p = l.slots.e[slot].get();
    if (!p || !GLslcppObjectIsA(p, "player_beine")) continue;
    const auto* b = static_cast<const o_player_beine*>(p);
    std::snprintf(line, sizeof line, "position %d %.3f %.3f %.3f yaw %.2f dead %d\n", slot, double(b->position.x),
                  double(b->position.y), double(b->position.z), double(b->angles.y), b->tot || b->netz_tot ? 1 : 0);
    out << line;
  }
  for (const auto& [name, handles] : shotsSeen()) out << "shot " << name << " " << handles.size() << "\n";
  int items = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) items += GLslcppObjectIsA(o, "item") ? 1 : 0;
  out << "items " << items << "\n";
  // The join's handshake objects alive: one for a client in the game, however many joins came before.
  int handshakes = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) handshakes += GLslcppObjectIsA(o, "neteventInit") ? 1 : 0;
  out << "handshakes " << handshakes << "\n";
  return out.str();
}

}  // namespace

bool GLhostNetFrameCounts(int frame) {
  NetRun& r = run();
  const TXhostOptions& options = GLhost().options;
  const int wanted = options.netPlayers;
  if (wanted <= 0 || r.everybodyIn || frame < options.netPlayersFrame) return true;
  const o_levelNetwork* l = netLevel();
  r.everybodyIn = l && l->playerInfo.size() >= wanted;
  if (r.everybodyIn) {
    std::printf("net: %d players in the game\n", wanted);
    std::fflush(stdout);
  }
  return r.everybodyIn;
}

uint64_t GLhostSteadyMs() {
  return uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

void GLhostSetNetPortView(unsigned (*boundPort)()) { portView() = boundPort; }

int GLhostNetStep() {
  const TXhostOptions& options = GLhost().options;
  NetRun& r = run();
  if (r.started && !options.netJoin.empty() && !r.left) {
    // A join's game is over once the network level it played in has gone. When the host ended it or was lost, the
    // run ends with it; when the player left it (ABORT GAME), he goes on to the main menu, as from a menu's join.
    const bool inGame = netLevel() != nullptr;
    if (r.inGame && !inGame) {
      if (GLworldTakePlayerLeftNetGame()) {
        std::printf("net: the player has left the game\n");
        std::fflush(stdout);
        r.left = true;
        return -1;
      }
      std::printf("net: the game has ended\n");
      std::fflush(stdout);
      return 0;
    }
    r.inGame = r.inGame || inGame;
    if (const int level = GLworldTakeRefusedJoinLevel()) {
      std::fprintf(stderr, "quelm: the host plays level 0x%08X, which this machine's data does not hold\n",
                   unsigned(level));
      return 1;
    }
  }
  if (r.started || (options.netHost.empty() && options.netJoin.empty())) return -1;
  o_world* w = world();
  o_options* o = GLoptionsObject();
  if (!w || !o) return -1;
  return options.netHost.empty() ? join(*w, *o, options.netJoin) : host(*w, *o, options.netHost);
}

void GLhostNetReport() {
  const std::string& file = GLhost().options.netReport;
  if (file.empty()) return;
  const o_levelNetwork* l = netLevel();
  if (!l) return;
  noteShots();
  // Whole or not at all: a reader never sees half a report.
  const std::string part = file + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << reportOf(*l);
    if (!out) return;
  }
  std::error_code error;
  std::filesystem::rename(part, file, error);
}

void GLhostPace(uint64_t startMs) {
  const TXhostOptions& options = GLhost().options;
  if (!options.pace || options.step <= 0) return;
  const uint64_t end = startMs + uint64_t(options.step);
  if (const uint64_t now = GLhostSteadyMs(); now < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(end - now));
}
