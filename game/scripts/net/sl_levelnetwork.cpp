// The network level: its creation from the options, the exit chain's network part, the player info table with
// frags, deaths and teams, and the admission, respawn and leaving of network players (the removal of the level's
// objects lives with the level services).
#include <utility>

#include "game/scripts/menu/sl_options.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_level_services.h"
#include "network/xnetwork.h"

namespace {

// Each part of the exit chain runs once: the network layer is stopped once for each network flag.
void fB_levelNetwork__666exit(o_levelNetwork* self) {
  if (self->serverFlag) GLnetStop();
  if (self->clientFlag) GLnetStop();
  for (int i = 0; i < 8; ++i) self->slots[i] = nullptr;
  self->playerInfo.clear();
  self->respawnQueue.clear();
  self->world = nullptr;
}
void fC_levelNetwork_withInt(o_levelNetwork*, int) {}
void fB_levelNetwork_nothing(o_levelNetwork*) {}
void fC_levelNetwork_withObject(o_levelNetwork*, TXslObject*) {}

// ---- the player info table, keyed by the player's slot

int fC_levelNetwork_hole_info_spieler_nummer(o_levelNetwork* self, int number) {
  for (int i = 0; i < self->playerInfo.size(); ++i)
    if (self->playerInfo[i].number == number) return i;
  return -1;
}

// One pass from the top: an entry rises one place above one with fewer frags, or as many and more deaths.
void fB_levelNetwork_sort_info_netplayer(o_levelNetwork* self) {
  for (int i = 1; i < self->playerInfo.size(); ++i) {
    r_netInfo& above = self->playerInfo[i - 1];
    r_netInfo& entry = self->playerInfo[i];
    if (above.frags < entry.frags || (above.frags == entry.frags && above.deaths > entry.deaths)) {
      r_netInfo held;
      held = above;
      above = entry;
      entry = held;
    }
  }
}

void fC_levelNetwork_remove_info_netplayer(o_levelNetwork* self, int number) {
  const int i = fC_levelNetwork_hole_info_spieler_nummer(self, number);
  if (i < 0) return;
  self->playerInfo.remove(i);
  fB_levelNetwork_sort_info_netplayer(self);
}

// A new entry: -1 values read 0, an empty name stays empty.
void fG_levelNetwork_insert_info_netplayer(o_levelNetwork* self, TXslString& name, int frags, int deaths, int info,
                                           int number, int team) {
  fC_levelNetwork_remove_info_netplayer(self, number);
  r_netInfo& e = self->playerInfo.push();
  e.name = &name;
  e.frags = frags == -1 ? 0 : frags;
  e.deaths = deaths == -1 ? 0 : deaths;
  e.status = info == -1 ? 0 : info;
  e.team = team == -1 ? 0 : team;
  e.number = number;
  fB_levelNetwork_sort_info_netplayer(self);
}

// Changes an entry: an empty name and -1 values keep what is there; frags are always written.
void fG_levelNetwork_update_info_netplayer(o_levelNetwork* self, TXslString& name, int frags, int deaths, int info,
                                           int number, int team) {
  const int i = fC_levelNetwork_hole_info_spieler_nummer(self, number);
  if (i < 0) return;
  r_netInfo& e = self->playerInfo[i];
  if (name.length > 0) e.name = &name;
  e.frags = frags;
  if (deaths != -1) e.deaths = deaths;
  if (info != -1) e.status = info;
  if (team != -1) e.team = team;
  fB_levelNetwork_sort_info_netplayer(self);
}

void fF_levelNetwork_hole_info_werte(o_levelNetwork* self, int number, int& frags, int& deaths, int& info, int& team) {
  frags = deaths = info = team = 0;
  const int i = fC_levelNetwork_hole_info_spieler_nummer(self, number);
  if (i < 0) return;
  const r_netInfo& e = self->playerInfo[i];
  frags = e.frags;
  deaths = e.deaths;
  info = e.status;
  team = e.team;
}

void fC_levelNetwork_spieler_hat_einen_kill_erreicht(o_levelNetwork* self, int number) {
  const int i = fC_levelNetwork_hole_info_spieler_nummer(self, number);
  if (i < 0) return;
  ++self->playerInfo[i].frags;
  fB_levelNetwork_sort_info_netplayer(self);
}

// A death: deaths + 1, and for one the player caused itself (how 1) frags - 1.
void fD_levelNetwork_info_spieler_wurde_getoetet_und_nun_neu_erstellt(o_levelNetwork* self, int number, int how) {
  const int i = fC_levelNetwork_hole_info_spieler_nummer(self, number);
  if (i < 0) return;
  ++self->playerInfo[i].deaths;
  if (how == 1) --self->playerInfo[i].frags;
  fB_levelNetwork_sort_info_netplayer(self);
}

void fD_levelNetwork_spieler_hat_team_gewaehlt(o_levelNetwork* self, int number, int team) {
  const int i = fC_levelNetwork_hole_info_spieler_nummer(self, number);
  if (i < 0) return;
  self->playerInfo[i].team = team;
  fB_levelNetwork_sort_info_netplayer(self);
}

// Slot 0 is the local player's name; the others the name their admission entry stored.
void fD_levelNetwork_playerNamenFuerPlayer_NR_holen(o_levelNetwork* self, int slot, TXslString& out) {
  out.length = 0;
  if (slot == 0) {
    if (const o_options* o = GLoptionsObject()) SL_strcpy(&out, o->net_clientname.s());
    return;
  }
  if (slot < 0 || slot >= 8) return;
  const int entry = self->slotEntry[slot];
  if (entry >= 0 && entry < 8 && self->admission[entry].id != 0) SL_strcpy(&out, self->admissionNames[entry].s());
}

int fC_levelNetwork_player_nr_anhand_id_ermitteln(o_levelNetwork* self, int id) {
  if (id == 0) return -1;
  for (int i = 0; i < 8; ++i)
    if (self->admission[i].id == id) return self->admission[i].slot;
  return -1;
}

}  // namespace

o_levelNetwork* fB_levelNetwork__666init(o_levelNetwork* self, TXslObject* world) {
  fB_levelLoader__666init(self, world);
  self->world = world;
  if (const o_options* o = GLoptionsObject()) {
    self->serverFlag = o->netGame;
    self->clientFlag = o->netClient;
    self->admissionOpen = o->net_teamplay ? 0 : 1;
  }
  self->slotCount = 8;
  self->playerLimit = 8;
  return self;
}

void s1_levelNetwork_start(o_levelNetwork*) {}

void SLregisterLevelNetwork() {
  SLclass<o_levelNetwork, o_levelLoader>("levelNetwork", 1)
      .init<&fB_levelNetwork__666init>()
      .exit<&fB_levelNetwork__666exit>()
      .state<nullptr, &s1_levelNetwork_start>("start")
      .method<&fC_levelNetwork_remove_info_netplayer>(slot_levelNetwork_remove_info_netplayer)
      .method<&fF_levelNetwork_hole_info_werte>(slot_levelNetwork_hole_info_werte)
      .method<&fG_levelNetwork_update_info_netplayer>(slot_levelNetwork_update_info_netplayer)
      .method<&fG_levelNetwork_insert_info_netplayer>(slot_levelNetwork_insert_info_netplayer)
      .method<&fB_levelNetwork_sort_info_netplayer>(slot_levelNetwork_sort_info_netplayer)
      .method<&fC_levelNetwork_hole_info_spieler_nummer>(slot_levelNetwork_hole_info_spieler_nummer)
      .method<&fD_levelNetwork_info_spieler_wurde_getoetet_und_nun_neu_erstellt>(
          slot_levelNetwork_info_spieler_wurde_getoetet_und_nun_neu_erstellt)
      .method<&fC_levelNetwork_spieler_hat_einen_kill_erreicht>(slot_levelNetwork_spieler_hat_einen_kill_erreicht)
      .method<&fD_levelNetwork_spieler_hat_team_gewaehlt>(slot_levelNetwork_spieler_hat_team_gewaehlt)
      .method<&fC_levelNetwork_withInt>(slot_levelNetwork_mark_clients_init)
      .method<&fC_levelNetwork_withObject>(slot_levelNetwork_dieserSpielerIstTOASTED)
      .method<&fC_levelNetwork_withInt>(
          slot_levelNetwork_an_den_hinzugekommenen_die_gesamten_vorhandenen_goodies_uebermitteln)
      .method<&fC_levelNetwork_withObject>(slot_levelNetwork_starteDiesenSpielerNeu)
      .method<&fD_levelNetwork_playerNamenFuerPlayer_NR_holen>(slot_levelNetwork_playerNamenFuerPlayer_NR_holen)
      .method<&fB_levelNetwork_nothing>(slot_levelNetwork_starteDiesenSpielerNeuNunReal)
      .method<&fC_levelNetwork_withObject>(slot_levelNetwork_kadaver_bereinigung)
      .method<&fC_levelNetwork_withInt>(slot_levelNetwork_remove_player_after_player_dead)
      .method<&fC_levelNetwork_withObject>(slot_levelNetwork_toten_spieler_allen_clients_mitteilen)
      .method<&fC_levelNetwork_withObject>(slot_levelNetwork_neuerzeugten_spieler_allen_clients_mitteilen)
      .method<&fB_levelNetwork_nothing>(slot_levelNetwork_net_clear_server_things)
      .method<&fB_levelNetwork_nothing>(slot_levelNetwork_net_clear_client_things)
      .method<&fB_levelNetwork_removeAllLevelObjects>(slot_levelNetwork_removeAllLevelObjects)
      .method<&fB_levelNetwork_nothing>(slot_levelNetwork_aktuelleSpielerAuflisten)
      .method<&fC_levelNetwork_player_nr_anhand_id_ermitteln>(slot_levelNetwork_player_nr_anhand_id_ermitteln)
      .fields(&o_levelNetwork::world, &o_levelNetwork::slots, &o_levelNetwork::admissionNames,
              &o_levelNetwork::admissionNames2, &o_levelNetwork::playerInfo, &o_levelNetwork::respawnQueue)
      .slots(36)
      .add();
}
