// The network level: its creation from the options, the exit chain's network part and the methods that stay
// empty until network play (the removal of the level's objects lives with the level services).
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_level_services.h"
#include "network/xnetwork.h"

namespace {

// Each part of the exit chain runs once: the network layer is stopped once for each network flag.
void fB_levelNetwork__666exit(o_levelNetwork* self) {
  if (self->serverFlag) GLnetStop();
  if (self->clientFlag) GLnetStop();
  // Eight entries, the same number the init gives slotCount and playerLimit. The slots are only
  // set to null here; this exit does not call SL_die on the players they held.
  for (int i = 0; i < 8; ++i) self->slots[i] = nullptr;
  self->playerInfo.clear();
  self->respawnQueue.clear();
  self->world = nullptr;
}
// One empty body stands behind several slots that share this argument list, so giving it behaviour
// would change all of them at once. A slot that needs its own work needs its own function and its
// own line in the registration.
void fC_levelNetwork_withInt(o_levelNetwork*, int) {}
// The four results are written even though nothing is looked up, so a caller that passes
// uninitialised variables reads zeros and not garbage.
void fF_levelNetwork_hole_info_werte(o_levelNetwork*, int, int& frags, int& deaths, int& info, int& team) {
  frags = deaths = info = team = 0;
}
void fG_levelNetwork_withInfo(o_levelNetwork*, TXslString&, int, int, int, int, int) {}
void fB_levelNetwork_nothing(o_levelNetwork*) {}
// Minus one is outside the player slots 0 to 7, so a caller can tell it from a real number. Both
// lookup slots, by number and by id, share this body.
int fC_levelNetwork_lookup(o_levelNetwork*, int) { return -1; }
void fD_levelNetwork_withTwoInts(o_levelNetwork*, int, int) {}
void fC_levelNetwork_withObject(o_levelNetwork*, TXslObject*) {}
void fD_levelNetwork_playerNamenFuerPlayer_NR_holen(o_levelNetwork*, int slot, TXslString& out) {
  // Emptied first, so that a slot other than 0, or a game without an options object, gives back an
  // empty name and not the caller's old text.
  out.length = 0;
  if (const o_options* o = GLoptionsObject(); o && slot == 0) SL_strcpy(&out, o->net_clientname.s());
}

}  // namespace

// The levelTest init calls this one first and then reads the two network flags set here. Without
// an options object the flags and admissionOpen keep the values they had before the call.
o_levelNetwork* fB_levelNetwork__666init(o_levelNetwork* self, TXslObject* world) {
  fB_levelLoader__666init(self, world);
  self->world = world;
  if (const o_options* o = GLoptionsObject()) {
    self->serverFlag = o->netGame;
    self->clientFlag = o->netClient;
    // The inverse of the option: with net_teamplay on, admissionOpen starts at 0, otherwise at 1.
    self->admissionOpen = o->net_teamplay ? 0 : 1;
  }
  self->slotCount = 8;
  // createPlayer and storeSpawnPoint compare their counts with this limit before they index slots
  // and startPositions, so it must never exceed the length of either array.
  self->playerLimit = 8;
  return self;
}

// The levelTest start state calls this at the end of its own pass, so network work put here would
// run after that frame's sounds.
void s1_levelNetwork_start(o_levelNetwork*) {}

void SLregisterLevelNetwork() {
  SLclass<o_levelNetwork, o_levelLoader>("levelNetwork", 1)
      .init<&fB_levelNetwork__666init>()
      .exit<&fB_levelNetwork__666exit>()
      .state<nullptr, &s1_levelNetwork_start>("start")
      .method<&fC_levelNetwork_withInt>(slot_levelNetwork_remove_info_netplayer)
      .method<&fF_levelNetwork_hole_info_werte>(slot_levelNetwork_hole_info_werte)
      .method<&fG_levelNetwork_withInfo>(slot_levelNetwork_update_info_netplayer)
      .method<&fG_levelNetwork_withInfo>(slot_levelNetwork_insert_info_netplayer)
      .method<&fB_levelNetwork_nothing>(slot_levelNetwork_sort_info_netplayer)
      .method<&fC_levelNetwork_lookup>(slot_levelNetwork_hole_info_spieler_nummer)
      .method<&fD_levelNetwork_withTwoInts>(slot_levelNetwork_info_spieler_wurde_getoetet_und_nun_neu_erstellt)
      .method<&fC_levelNetwork_withInt>(slot_levelNetwork_spieler_hat_einen_kill_erreicht)
      .method<&fD_levelNetwork_withTwoInts>(slot_levelNetwork_spieler_hat_team_gewaehlt)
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
      .method<&fC_levelNetwork_lookup>(slot_levelNetwork_player_nr_anhand_id_ermitteln)
      .fields(&o_levelNetwork::world, &o_levelNetwork::slots, &o_levelNetwork::admissionNames,
              &o_levelNetwork::admissionNames2, &o_levelNetwork::playerInfo, &o_levelNetwork::respawnQueue)
      .slots(36)
      .add();
}
