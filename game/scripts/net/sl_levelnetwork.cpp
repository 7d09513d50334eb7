// The network level: its creation from the options, the exit chain's network part, the player info table with
// frags, deaths and teams, and the admission, respawn and leaving of network players (the removal of the level's
// objects lives with the level services).
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "debug/lib/libmain.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/net/sl_netevents.h"
#include "game/scripts/net/sl_netstatus.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_slots.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_level_services.h"
#include "game/scripts/world/sl_world.h"
#include "input/xinput.h"
#include "network/xnetwork.h"

namespace {

// Each part of the exit chain runs once: the network layer is stopped once for each network flag.
void fB_levelNetwork__666exit(o_levelNetwork* self) {
  if (self->serverFlag) GLnetStop();
  if (self->clientFlag) GLnetStop();
  // Emptying the slots only lets go of the players; nothing in this function kills the objects
  // themselves.
  for (int i = 0; i < 8; ++i) self->slots[i] = nullptr;
  self->playerInfo.clear();
  self->respawnQueue.clear();
  self->world = nullptr;
}
// Registered below for the slot that lists the current players, so a call through that slot does
// nothing.
void fB_levelNetwork_nothing(o_levelNetwork*) {}

// ---- the player info table, keyed by the player's slot

int fC_levelNetwork_hole_info_spieler_nummer(o_levelNetwork* self, int number) {
  // The result is a row index, not a slot, and it holds only until the next insert, removal or
  // sort, since each of these can move rows. Callers look the row up afresh and stop on -1.
  for (int i = 0; i < self->playerInfo.size(); ++i)
    if (self->playerInfo[i].number == number) return i;
  return -1;
}

// One pass from the top: an entry rises one place above one with fewer frags, or as many and more deaths.
void fB_levelNetwork_sort_info_netplayer(o_levelNetwork* self) {
  // A single pass carries a weak entry all the way down but lifts a strong one by one place. Frags
  // 1, 5, 3 become 5, 3, 1 at once, while 5, 3, 6 become 5, 6, 3 and need a second call to reach
  // 6, 5, 3.
  for (int i = 1; i < self->playerInfo.size(); ++i) {
    r_netInfo& above = self->playerInfo[i - 1];
    r_netInfo& entry = self->playerInfo[i];
    if (above.frags < entry.frags || (above.frags == entry.frags && above.deaths > entry.deaths)) {
      // Both names are references into the table, so one row has to be copied aside before it is
      // overwritten.
      r_netInfo held;
      held = above;
      above = entry;
      entry = held;
    }
  }
}

// A number without a row is ignored, which lets the insert below call this without a check.
void fC_levelNetwork_remove_info_netplayer(o_levelNetwork* self, int number) {
  const int i = fC_levelNetwork_hole_info_spieler_nummer(self, number);
  if (i < 0) return;
  self->playerInfo.remove(i);
  fB_levelNetwork_sort_info_netplayer(self);
}

// A new entry: -1 values read 0 but the team (-1: no side yet), an empty name stays empty.
void fG_levelNetwork_insert_info_netplayer(o_levelNetwork* self, TXslString& name, int frags, int deaths, int info,
                                           int number, int team) {
  // Any old row of the same number goes first, so a slot that is filled again does not end up with
  // two rows. The lookup would find only the upper one.
  fC_levelNetwork_remove_info_netplayer(self, number);
  r_netInfo& e = self->playerInfo.push();
  e.name = &name;
  // The server's own player comes in with frags -1, deaths -1 and info -2: the first two are
  // stored as 0, but -2 is not the marker and is kept as the status.
  e.frags = frags == -1 ? 0 : frags;
  e.deaths = deaths == -1 ? 0 : deaths;
  e.status = info == -1 ? 0 : info;
  e.team = team;
  e.number = number;
  // The sort can move the new row, so the reference e may stand for another player afterwards and
  // must not be used past this point.
  fB_levelNetwork_sort_info_netplayer(self);
}

// Changes an entry: an empty name and -1 values keep what is there; frags are always written.
void fG_levelNetwork_update_info_netplayer(o_levelNetwork* self, TXslString& name, int frags, int deaths, int info,
                                           int number, int team) {
  // An update never creates a row; a number that was not inserted before is dropped silently.
  const int i = fC_levelNetwork_hole_info_spieler_nummer(self, number);
  if (i < 0) return;
  r_netInfo& e = self->playerInfo[i];
  if (name.length > 0) e.name = &name;
  // Frags have no "keep" marker because -1 is a real score: a player with 0 frags who causes its
  // own death drops to -1. A caller must therefore pass the current frags even when it only wants
  // to change something else.
  e.frags = frags;
  if (deaths != -1) e.deaths = deaths;
  if (info != -1) e.status = info;
  if (team != -1) e.team = team;
  fB_levelNetwork_sort_info_netplayer(self);
}

void fF_levelNetwork_hole_info_werte(o_levelNetwork* self, int number, int& frags, int& deaths, int& info, int& team) {
  // The four results are zeroed before the search, so an unknown number reads as 0 throughout,
  // team included, and callers can send the values on without testing for a missing row.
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
  // There is no floor at 0, so a score can go negative here.
  if (how == 1) --self->playerInfo[i].frags;
  fB_levelNetwork_sort_info_netplayer(self);
}

void fD_levelNetwork_spieler_hat_team_gewaehlt(o_levelNetwork* self, int number, int team) {
  // The team is checked before the lookup, so a refused value leaves the table as it was and shows
  // up in the log.
  if (!GLnetTeamKnown(team)) {
    D_safelog("ne: team %i for slot %i refused\n", team, number);
    return;
  }
  const int i = fC_levelNetwork_hole_info_spieler_nummer(self, number);
  if (i < 0) return;
  self->playerInfo[i].team = team;
  // The team is not part of the sort order; the pass here can only carry on an ordering that an
  // earlier single pass left unfinished.
  fB_levelNetwork_sort_info_netplayer(self);
}

// Slot 0 is the local player's name; the others the name their admission entry stored.
void fD_levelNetwork_playerNamenFuerPlayer_NR_holen(o_levelNetwork* self, int slot, TXslString& out) {
  // The result starts out empty and stays so for a slot outside 0..7, a slot without an entry, or
  // missing options.
  out.length = 0;
  if (slot == 0) {
    if (const o_options* o = GLoptionsObject()) SL_strcpy(&out, o->net_clientname.s());
    return;
  }
  if (slot < 0 || slot >= 8) return;
  // The name is reached in two steps: slotEntry gives the admission entry of the slot, and that
  // index selects the stored name. The id test rejects an entry that has been freed, since 0 marks
  // a free one.
  const int entry = self->slotEntry[slot];
  if (entry >= 0 && entry < 8 && self->admission[entry].id != 0) SL_strcpy(&out, self->admissionNames[entry].s());
}

int fC_levelNetwork_player_nr_anhand_id_ermitteln(o_levelNetwork* self, int id) {
  // Free entries carry the id 0, so a search for 0 would hit one of them. A known id can still
  // give -1, while its player waits and has no slot yet.
  if (id == 0) return -1;
  for (int i = 0; i < 8; ++i)
    if (self->admission[i].id == id) return self->admission[i].slot;
  return -1;
}

// ---- players joining, dying, respawning and leaving

constexpr float kCorpseDelay = 20.0f;
// Compared with differences of levelTime, as is the refresh interval below.
constexpr float kAdmissionRetry = 25.0f;
constexpr float kRefreshInterval = 1.0f;
// Scan codes of the keys 1 and 2, which choose a side.
constexpr int kTeamRedKey = 2, kTeamBlueKey = 3;

o_options* opts() { return GLoptionsObject(); }

r_vector rvec(const r_netColor& c) { return {c.r, c.g, c.b}; }
r_netColor ncol(const r_vector& v) { return {v.x, v.y, v.z}; }

// A stored choice outside 0..2 falls back to model 0, so 3 and -1 both give 0.
int localPerson() {
  const o_options* o = opts();
  const int p = o ? o->net_person : 0;
  return p >= 0 && p <= 2 ? p : 0;
}

// The slot must already lie in 0..7, as it is used as an index unchecked. The class test comes
// before the cast, so an empty slot or an object of another class gives null.
o_player_beine* playerAt(o_levelNetwork* self, int slot) {
  TXslObject* p = self->slots[slot].get();
  return p && GLslcppObjectIsA(p, "player_beine") ? static_cast<o_player_beine*>(p) : nullptr;
}

void notice(const std::string& text) { GLnetNotice(text); }

using SendPlayer = void(int, r_vector&, r_vector&, int, int, int, TXslString&, int, r_vector&, r_vector&, r_vector&,
                        int, int, int, int);
// The vectors are taken by value because the sender wants modifiable references, to which the
// callers' temporaries and empty braces could not bind. If no function of that name is found,
// nothing is sent.
void sendPlayer(int to, r_vector position, r_vector angles, int flags, int slot, int mode, TXslString& name, int person,
                r_vector c1, r_vector c2, r_vector c3, int frags, int deaths, int status, int team) {
  if (auto* send = SL_getfunction<SendPlayer>(std::string_view("netSendInitExitPlayer")))
    send(to, position, angles, flags, slot, mode, name, person, c1, c2, c3, frags, deaths, status, team);
}

// The appearance of a slot: the local options' for slot 0, else the stored ones of its admission entry.
struct Appearance {
  int person = 0;
  r_vector c1{}, c2{}, c3{};
};
Appearance appearanceOf(o_levelNetwork* self, int slot) {
  Appearance a;
  if (slot == 0) {
    const o_options* o = opts();
    a.person = localPerson();
    if (o) a.c1 = o->color1, a.c2 = o->color2, a.c3 = o->color3;
    return a;
  }
  // A slot without an admission entry keeps the defaults, model 0 and zero colours. The entry must
  // therefore be linked to the slot before a player is made from this appearance.
  const int e = self->slotEntry[slot];
  if (e < 0 || e >= 8) return a;
  a.person = self->admission[e].person;
  a.c1 = rvec(self->admissionColor1[e]);
  a.c2 = rvec(self->admissionColor2[e]);
  a.c3 = rvec(self->admissionColor3[e]);
  return a;
}

// Message 3 about the player in a slot, with its table values.
void tellAboutSlot(o_levelNetwork* self, int to, int slot, int mode) {
  // The message describes a living object, so the player must already stand in its slot; for an
  // empty slot nothing goes out.
  o_player_beine* p = playerAt(self, slot);
  if (!p) return;
  const Appearance a = appearanceOf(self, slot);
  int frags = 0, deaths = 0, info = 0, team = 0;
  fF_levelNetwork_hole_info_werte(self, slot, frags, deaths, info, team);
  SLstr<64> name;
  fD_levelNetwork_playerNamenFuerPlayer_NR_holen(self, slot, *name.s());
  const int start = self->slotStartIndex[slot];
  // The recorded start supplies only the spawn flags here, with start 0 standing in for an index
  // outside 0..7. Position and angles come from the player as it stands now.
  const r_netStart& s = self->startPositions[start >= 0 && start < 8 ? start : 0];
  sendPlayer(to, {p->position.x, p->position.y, p->position.z}, {p->angles.x, p->angles.y, p->angles.z}, s.spawnflags,
             slot, mode, *name.s(), a.person, a.c1, a.c2, a.c3, frags, deaths, info, team);
}

TXslObject* makePlayer(o_levelNetwork* self, int slot, int person, int remote, const Appearance& a) {
  // The start index of the slot is set at admission and is not changed by a respawn, so a player
  // comes back at the same start.
  const int start = self->slotStartIndex[slot];
  r_netStart& s = self->startPositions[start >= 0 && start < 8 ? start : 0];
  r_vector at{s.position.x, s.position.y, s.position.z}, angles{s.angles.x, s.angles.y, s.angles.z};
  TXslObject* p = SL_newByName<int, r_vector&, r_vector&, int, int, TXslObject*, int>(
      "player", GLnetPersonModel(person), at, angles, s.spawnflags, remote, self, slot);
  // The slot is overwritten even when creation gives null, and whoever was there before is no
  // longer reachable through it. A caller that still needs the old player, as the respawn does,
  // must hold its own pointer.
  self->slots[slot] = p;
  if (p)
    SL_call(p, slot_player_beine_set_network_colors, GLnetPackedColour(a.c1), GLnetPackedColour(a.c2),
            GLnetPackedColour(a.c3));
  return p;
}

void fH_levelNetwork_mark_clients_init(o_levelNetwork* self, int from, int person, int handicap, r_vector& c1,
                                       r_vector& c2, r_vector& c3, TXslString& name) {
  // The handshake runs 0 waiting, 1 offered, 2 acknowledged. An answer counts only for an entry of
  // the sender at 1, so a repeated answer finds 2 and is ignored instead of making a second
  // player, and one from an unknown id changes nothing.
  int entry = -1;
  for (int i = 0; i < 8; ++i)
    if (self->admission[i].id == from && self->admission[i].handshake == 1) entry = i;
  if (entry < 0) return;
  r_netAdmission& e = self->admission[entry];
  e.handshake = 2;
  self->admissionNames[entry] = &name;
  self->admissionNames2[entry] = &name;
  e.person = person;
  e.handicap = handicap;
  self->admissionColor1[entry] = ncol(c1);
  self->admissionColor2[entry] = ncol(c2);
  self->admissionColor3[entry] = ncol(c3);
  const int slot = e.slot;
  // These links, and the name and colours stored above, must be in place before the player is
  // made: appearanceOf reads the colours through slotEntry, and makePlayer reads the start through
  // slotStartIndex.
  self->slotEntry[slot] = entry;
  self->slotStartIndex[slot] = e.startIndex;
  makePlayer(self, slot, person, 1, appearanceOf(self, slot));
  // The row must exist before the others are told about this slot, because tellAboutSlot takes
  // frags, deaths and team from it. Team -1 leaves the side open.
  fG_levelNetwork_insert_info_netplayer(self, name, 0, 0, 0, slot, -1);
  notice("Spieler " + std::string(name.text(), name.length) + " ist dazugekommen!");
  // The newcomer hears of the server's own player first, in slot 0, which the loop over slots 1 to
  // 7 below leaves out.
  tellAboutSlot(self, from, 0, 1);
  ++self->acknowledgedCount;
  SL_call(self, slot_levelNetwork_an_den_hinzugekommenen_die_gesamten_vorhandenen_goodies_uebermitteln, from);
  // The count already includes the newcomer, so only above 1 can there be other clients' players
  // to describe. Its own slot is skipped.
  if (self->acknowledgedCount > 1)
    for (int s = 1; s < 8; ++s)
      if (s != slot && playerAt(self, s)) tellAboutSlot(self, from, s, 1);
  // The players already in the game learn of the new one too: told nothing, they would never see it.
  for (int i = 0; i < 8; ++i)
    if (i != entry && self->admission[i].id != 0 && self->admission[i].handshake == 2)
      tellAboutSlot(self, self->admission[i].id, slot, 1);
}

void fC_levelNetwork_goodies_uebermitteln(o_levelNetwork*, int to) {
  // The enumeration ends at the first null; each item found passes itself on to the one receiver.
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "item")) SL_call(o, slot_item_fuer_netzwerk_goodie_uebertragen, to);
}

// Mode 3 to all clients about a dead player (zero place and appearance, its table values).
void fC_levelNetwork_toten_spieler_allen_clients_mitteilen(o_levelNetwork* self, TXslObject* player) {
  // With no acknowledged client there is nobody to tell, so nothing is sent.
  if (!player || !GLslcppObjectIsA(player, "player_beine") || self->acknowledgedCount <= 0) return;
  const int slot = static_cast<o_player_beine*>(player)->netz_id;
  if (slot < 0 || slot >= 8) return;
  int frags = 0, deaths = 0, info = 0, team = 0;
  fF_levelNetwork_hole_info_werte(self, slot, frags, deaths, info, team);
  SLstr<64> name;
  fD_levelNetwork_playerNamenFuerPlayer_NR_holen(self, slot, *name.s());
  sendPlayer(0, {}, {}, 0, slot, 3, *name.s(), 0, {}, {}, {}, frags, deaths, info, team);
}

void fC_levelNetwork_dieserSpielerIstTOASTED(o_levelNetwork* self, TXslObject* player) {
  if (!self->serverFlag) return;
  GLnetCountDeath(self, player);
}

void fC_levelNetwork_starteDiesenSpielerNeu(o_levelNetwork* self, TXslObject* player) {
  if (!self->serverFlag || !player) return;
  // A player already in the queue is not added again, so two reports of one death lead to one
  // respawn.
  for (int i = 0; i < self->respawnQueue.size(); ++i)
    if (self->respawnQueue[i].get() == player) return;
  // The new player is not made here but in the level's next pass over the queue, which
  // s1_levelNetwork_start runs as its last step.
  self->respawnQueue.push() = player;
}

void fC_levelNetwork_kadaver_bereinigung(o_levelNetwork* self, TXslObject* player) {
  if (!player || !GLslcppObjectIsA(player, "player_beine")) return;
  auto* p = static_cast<o_player_beine*>(player);
  p->flags |= 8;
  p->netz_tot = 1;
  // A death at level time 100 stores 120. The time is written before the state change, so it is
  // there when the new state begins.
  p->netz_tod_zeit = self->levelTime + kCorpseDelay;
  SL_stateset(p, GLcrc32("network_death"));
}

void fC_levelNetwork_neuerzeugten_spieler_allen_clients_mitteilen(o_levelNetwork* self, TXslObject* player) {
  if (!player || !GLslcppObjectIsA(player, "player_beine")) return;
  const int slot = static_cast<o_player_beine*>(player)->netz_id;
  if (slot < 0 || slot >= 8) return;
  // This reads the player out of its slot, so it must run after makePlayer has put the new object
  // there. The notice below appears even when no client is connected.
  if (self->acknowledgedCount > 0) tellAboutSlot(self, 0, slot, 2);
  SLstr<64> name;
  fD_levelNetwork_playerNamenFuerPlayer_NR_holen(self, slot, *name.s());
  notice("Spieler " + name.str() + " ist neu erstellt!");
}

void fB_levelNetwork_starteDiesenSpielerNeuNunReal(o_levelNetwork* self) {
  while (self->respawnQueue.size() > 0) {
    TXslObject* old = self->respawnQueue[0].get();
    // The entry leaves the queue before anything is decided, so the skips below cannot leave it at
    // the front and keep the loop running forever.
    self->respawnQueue.remove(0);
    if (!old || !GLslcppObjectIsA(old, "player_beine")) continue;
    const int slot = static_cast<o_player_beine*>(old)->netz_id;
    // If the slot now holds another object or none, this player has left or has already been
    // replaced, and a respawn would push out the rightful holder.
    if (slot < 0 || slot >= 8 || self->slots[slot].get() != old) continue;
    const Appearance a = appearanceOf(self, slot);
    D_safelog("ne neuerzeugten_spieler_allen_clients_mitteilen: slot %i person %i\n", slot, a.person);
    TXslObject* made = makePlayer(self, slot, a.person, slot == 0 ? 0 : 1, a);
    // The old body is turned into a corpse only after the slot points to its replacement, and this
    // happens even if making the replacement failed.
    fC_levelNetwork_kadaver_bereinigung(self, old);
    if (made) fC_levelNetwork_neuerzeugten_spieler_allen_clients_mitteilen(self, made);
  }
}

void fC_levelNetwork_remove_player_after_player_dead(o_levelNetwork* self, int slot) {
  // Slot 0 is the server's own player, which does not leave by this path; a call for it, or for a
  // slot outside the table, only writes a log line.
  if (slot < 1 || slot > 7) {
    D_safelog("ne system hat abgang bestätigt!\n");
    return;
  }
  // The name is fetched first because the loop below empties the entry it comes from, and both the
  // notice and the closing message still need it.
  SLstr<64> name;
  fD_levelNetwork_playerNamenFuerPlayer_NR_holen(self, slot, *name.s());
  if (o_player_beine* p = playerAt(self, slot)) {
    // The upper body and the weapon are objects of their own, reached through the legs, so they
    // are ended while the legs are still there to name them.
    if (TXslObject* oben = p->oben.get()) SL_die(oben);
    if (TXslObject* w = p->waffe.get()) SL_die(w);
    SL_die(p);
    self->slots[slot] = nullptr;
    fC_levelNetwork_remove_info_netplayer(self, slot);
    notice("Spieler " + name.str() + " hat das Spiel verlassen!");
  }
  // Every leaver's entry is cleared; only an acknowledged one counted as acknowledged.
  for (int i = 0; i < 8; ++i) {
    r_netAdmission& e = self->admission[i];
    // Free entries are passed over, so their slot of -1 and their counts are left alone.
    if (e.id == 0 || e.slot != slot) continue;
    if (e.handshake == 2) --self->acknowledgedCount;
    // Giving back the start and lowering playerCount belong together: admitWaiting relies on the
    // count to know that an unused start is left.
    if (e.startIndex >= 0 && e.startIndex < 8) self->startPositions[e.startIndex].used = 0;
    e = r_netAdmission{0, 0, 0, -1, -1, -1, 0};
    self->admissionNames[i] = std::string_view();
    self->admissionNames2[i] = std::string_view();
    --self->playerCount;
  }
  self->slotEntry[slot] = -1;
  // The departure goes out even if the slot held no player object, as with a client that left
  // before answering its offer. The person word 4711 is kPersonLeft, which decodePlayer accepts
  // unchanged only together with mode 0.
  sendPlayer(0, {}, {}, 0, slot, 0, *name.s(), 4711, {}, {}, {}, 0, 0, 0, 0);
}

void fB_levelNetwork_net_clear_things(o_levelNetwork*) {
  // Called without an argument and looked up by name, so it does nothing if the function is not
  // registered. The server and client clearing slots both lead here.
  if (auto* dead = SL_getfunction<void()>(std::string_view("netSendPlayer_Dead"))) dead();
}

// The first slot (1..7) that neither a player nor another admission entry holds, or -1.
int freeSlotExcept(const o_levelNetwork* self, int entry) {
  // Slot 0 belongs to the server's player and is not offered. An entry's claim counts as well as a
  // player object, because an offered slot stays empty until the client answers.
  for (int s = 1; s < 8; ++s) {
    bool taken = self->slots.e[s].get() != nullptr;
    for (int i = 0; i < 8; ++i)
      if (i != entry && self->admission.e[i].id != 0 && self->admission.e[i].slot == s) taken = true;
    if (!taken) return s;
  }
  return -1;
}

// Ends a server game whose level has no start for its own player.
void endWithoutStart(o_levelNetwork* self) {
  D_safelog("ne: the level records no start position: the game ends\n");
  if (TXslObject* w = self->world.get(); w && GLslcppObjectIsA(w, "world")) static_cast<o_world*>(w)->running = 0;
  // Marked as done although no player exists, or the level would come back here at every step.
  self->ownPlayerCreated = 1;
}

void admitWaiting(o_levelNetwork* self) {
  for (int i = 0; i < 8; ++i) {
    r_netAdmission& e = self->admission[i];
    // playerCount includes the server's own player and the offers still open. With 4 starts, the
    // server and 3 clients fill the level, and further entries wait at handshake 0.
    if (e.id == 0 || e.handshake != 0 || self->playerCount >= self->startCount) continue;
    const int slot = freeSlotExcept(self, i);
    if (slot < 0) continue;
    int start = 0;
    // The draw repeats until it hits an unused start. It ends only because playerCount is below
    // startCount and each counted player holds one start; if the two drifted apart, this could
    // loop forever.
    do start = fB_random(self->startCount);
    while (self->startPositions[start].used);
    r_netStart& s = self->startPositions[start];
    // Start, slot and count are reserved when the offer is made, not when it is answered, so the
    // next entry in this same loop cannot be given the same place.
    s.used = 1;
    e.slot = slot;
    e.startIndex = start;
    ++self->playerCount;
    const o_options* o = opts();
    r_vector at{s.position.x, s.position.y, s.position.z}, angles{s.angles.x, s.angles.y, s.angles.z};
    if (auto* send = SL_getfunction<void(int, int, r_vector&, r_vector&, int, int)>(std::string_view("netSendInit")))
      send(e.id, o ? o->load_level : 0, at, angles, s.spawnflags, slot);
    // The entry counts as offered even if no sender was found; retrySilent then takes the offer
    // back once its time is up.
    e.handshake = 1;
    e.sentTime = self->levelTime;
  }
}

// The server's own player at a random start, in slot 0.
void createOwnPlayer(o_levelNetwork* self) {
  if (self->startCount <= 0) return endWithoutStart(self);
  const int start = fB_random(self->startCount);
  self->startPositions[start].used = 1;
  // Set before makePlayer, which looks up the start through this index.
  self->slotStartIndex[0] = start;
  makePlayer(self, 0, localPerson(), 0, appearanceOf(self, 0));
  SLstr<64> name;
  fD_levelNetwork_playerNamenFuerPlayer_NR_holen(self, 0, *name.s());
  fG_levelNetwork_insert_info_netplayer(self, *name.s(), -1, -1, -2, 0, -1);
  // The count is set, not raised, so this has to run before the first client is admitted; the
  // level's step keeps that order.
  self->playerCount = 1;
  self->ownPlayerCreated = 1;
}

// Drops the admission entries of ids the session no longer lists (a leave whose notice never came): a player in
// the game leaves it, a waiting one gives up its entry. A list without this machine's own id is no session's list
// and drops nothing.
void dropUnlisted(o_levelNetwork* self, unsigned own) {
  std::vector<unsigned> listed;
  for (int n = 0;; ++n) {
    unsigned id = 0;
    if (!GLnetPlayerEnum(n, &id)) break;
    listed.push_back(id);
  }
  // This also covers an empty list, which would otherwise throw out every connected player at
  // once.
  if (std::find(listed.begin(), listed.end(), own) == listed.end()) return;
  for (int i = 0; i < 8; ++i) {
    const unsigned id = unsigned(self->admission[i].id);
    if (id != 0 && std::find(listed.begin(), listed.end(), id) == listed.end()) GLnetForgetPlayer(self, id);
  }
}

// Enters the session's players that are new into free admission entries.
void refreshPlayers(o_levelNetwork* self) {
  // The time is stamped at the start, so a refresh that finds nothing new still waits a full
  // interval before the next one.
  self->lastRefresh = self->levelTime;
  GLnetPlayerEnumRefresh();
  const unsigned own = GLnetOwnId();
  // Leavers are dropped before newcomers are entered, so an entry freed here can be taken in the
  // same pass.
  dropUnlisted(self, own);
  for (int n = 0; n < 8; ++n) {
    unsigned id = 0;
    if (!GLnetPlayerEnum(n, &id)) break;
    if (id == 0 || id == own) continue;
    bool known = false;
    // The id is looked for in all eight entries whatever their handshake, so a player who is
    // waiting or already in the game is not entered twice.
    for (int i = 0; i < 8; ++i) known = known || unsigned(self->admission[i].id) == id;
    if (known) continue;
    for (int i = 0; i < 8; ++i)
      if (self->admission[i].id == 0) {
        // The new entry has neither slot nor start; admitWaiting gives it both later in the same
        // step if there is room. When all entries are taken, the player is passed over and looked
        // at again at the next refresh.
        self->admission[i] = r_netAdmission{int32_t(id), 0, 0, -1, -1, -1, 0};
        D_safelog("ne: player %u waits for a start\n", id);
        break;
      }
  }
}

// An admission unanswered for 25 s is offered again; its start and slot are free meanwhile.
void retrySilent(o_levelNetwork* self) {
  for (int i = 0; i < 8; ++i) {
    r_netAdmission& e = self->admission[i];
    // An offer sent at level time 100 is still open at exactly 125 and is taken back just after.
    if (e.id == 0 || e.handshake != 1 || self->levelTime - e.sentTime <= kAdmissionRetry) continue;
    // Back at 0, the entry no longer matches an answer, so one that arrives before the next offer
    // is ignored. As admitWaiting has already run in this step, the new offer goes out in the next
    // one at the earliest.
    e.handshake = 0;
    if (e.startIndex >= 0 && e.startIndex < 8) self->startPositions[e.startIndex].used = 0;
    e.startIndex = -1;
    e.slot = -1;
    --self->playerCount;
  }
}

// In a teamplay game the local player without a side is asked for one every frame: 1 red, 2 blue. A server
// admits nobody before its own player has chosen.
void chooseTeam(o_levelNetwork* self, o_options& o) {
  // The server plays in slot 0; a client uses the slot kept in the options. Until a player stands
  // in that slot there is nothing to choose for.
  const int own = self->serverFlag ? 0 : o.netOwnSlot;
  if (own < 0 || own >= 8 || !self->slots[own].get()) return;
  const int entry = fC_levelNetwork_hole_info_spieler_nummer(self, own);
  if (entry < 0 || self->playerInfo[entry].team != -1) return;
  fA_show_select_team();
  const unsigned char* keys = GLinputKeyboardDown();
  // Red wins when both keys are down. Without either key nothing is stored, and the question is
  // shown again next time.
  const int team = keys[kTeamRedKey] ? 0 : keys[kTeamBlueKey] ? 1 : -1;
  if (team < 0) return;
  o.net_team = team;
  fD_levelNetwork_spieler_hat_team_gewaehlt(self, own, team);
  // Admission starts closed in a teamplay game, and this is what opens it. The flag holds back
  // only refreshPlayers, which is enough because new entries come from there.
  if (self->serverFlag) self->admissionOpen = 1;
}

}  // namespace

void GLnetForgetPlayer(o_levelNetwork* level, unsigned id) {
  if (!level || id == 0) return;
  for (int i = 0; i < 8; ++i) {
    r_netAdmission& e = level->admission[i];
    if (unsigned(e.id) != id) continue;
    // An entry with a slot has been offered or is in the game, so it takes the full removal, which
    // also tells the clients. Without a slot there is no player and no row to clear.
    if (e.slot >= 1 && e.slot < 8) {
      fC_levelNetwork_remove_player_after_player_dead(level, e.slot);  // clears every entry of the slot
      continue;
    }
    D_safelog("ne: player %u left while waiting\n", id);
    // The count rises with the offer, so an entry still at 0 was not counted and must not lower
    // it.
    if (e.handshake == 1) --level->playerCount;
    if (e.startIndex >= 0 && e.startIndex < 8) level->startPositions[e.startIndex].used = 0;
    e = r_netAdmission{0, 0, 0, -1, -1, -1, 0};
    level->admissionNames[i] = std::string_view();
    level->admissionNames2[i] = std::string_view();
  }
}

void s1_levelNetwork_start(o_levelNetwork* self) {
  o_options* o = GLoptionsObject();
  // The choice of a side comes before the server test because clients need it too; everything
  // after that test is for the server alone.
  if (o && o->net_teamplay && (self->serverFlag || self->clientFlag)) chooseTeam(self, *o);
  // The server's work runs while the options hold the network game the level was made for.
  if (!self->serverFlag || !o || !o->netGame) return;
  // The server's player takes its start before any client is admitted. Refresh then comes before
  // admission, so a player found in this step can also get its offer in it.
  if (!self->ownPlayerCreated) createOwnPlayer(self);
  if (self->levelTime - self->lastRefresh > kRefreshInterval && self->admissionOpen) refreshPlayers(self);
  admitWaiting(self);
  retrySilent(self);
  fB_levelNetwork_starteDiesenSpielerNeuNunReal(self);
}

o_levelNetwork* fB_levelNetwork__666init(o_levelNetwork* self, TXslObject* world) {
  fB_levelLoader__666init(self, world);
  self->world = world;
  if (const o_options* o = GLoptionsObject()) {
    // The flags are copied once, at creation, so the options must already say server or client
    // when the level is made.
    self->serverFlag = o->netGame;
    self->clientFlag = o->netClient;
    self->admissionOpen = o->net_teamplay ? 0 : 1;
  }
  for (int i = 0; i < 8; ++i) {
    // -1 has to be written because 0 would be a valid entry and a valid start.
    self->slotEntry[i] = -1;
    self->slotStartIndex[i] = -1;
    self->admission[i] = r_netAdmission{0, 0, 0, -1, -1, -1, 0};
  }
  if (self->serverFlag) {
    D_safelog("ne net start\n");
    if (auto* move = SL_getfunction<void()>(std::string_view("statusobjekt_verschieben"))) move();
    // Only a server receives the clients' answers, so only it makes this event object, and it does
    // so with the level rather than with the other event objects below.
    SL_newByName("neteventInit_Recieved");
  }
  self->slotCount = 8;
  self->playerLimit = 8;
  return self;
}

// ---- session natives: the multiplayer pages and the command line start and stop sessions through these

namespace {

// Makes an object of the class unless one is there: a server changing levels keeps its event objects, and a
// second set would take every message twice.
void makeOnce(const char* name) {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, name)) return;
  SL_newByName(name);
}

}  // namespace

int fA_startServerGame() {
  o_options* o = GLoptionsObject();
  if (!o) return 0;
  // Makes sure a client name is set before the session exists, since the server's player reads its
  // name straight from the options.
  GLoptionsEnsureClientName(*o);
  o->net_team = 0;
  std::string name = GLnetCleanName(SL_strview(o->net_servername.s()).c_str(), 64);
  if (o->net_teamplay) name += " (TP)";
  // The session has to be created before it can be started; if creation fails, 0 is returned and
  // nothing is started.
  if (!GLnetServerCreate(o->net_connection, 8, name.c_str())) return 0;
  GLnetServerStart();
  return 1;
}

void fA_stopServerGame() { GLnetStop(); }

int fA_startClient() {
  o_options* o = GLoptionsObject();
  if (!o) return 0;
  GLoptionsEnsureClientName(*o);
  const std::string name = GLnetCleanName(SL_strview(o->net_clientname.s()).c_str(), 64);
  if (GLnetClientCreate(o->net_connection, name.c_str())) return 1;
  // A failed attempt is closed down again before 0 is returned.
  GLnetStop();
  return 0;
}

int fA_startClientGame() {
  o_options* o = GLoptionsObject();
  if (!o) return 0;
  D_safelog("ne net start\n");
  if (auto* move = SL_getfunction<void()>(std::string_view("statusobjekt_verschieben"))) move();
  o->net_team = 0;
  const int result = GLnetClientStart(o->netChosenSession);
  // Result 2 leaves without touching the network flags, so the options still describe the state
  // before the attempt. Other results are kept in the options and count as started.
  if (result == 2) return 0;
  o->netClientStartResult = result;
  // Both flags are written, so that a level made afterwards is a client only, even if this machine
  // was running a server before.
  o->netGame = 0;
  o->netClient = 1;
  return 1;
}

void fA_startAllServerNetEventObjecs() {
  // The server's set has no neteventInitExitPlayer, which the client's set below does have: the
  // server sends the join, death and leave messages and does not take them in.
  for (const char* name : {"netevent_player_data", "netevent_player_dead", "neteventGoodie"}) makeOnce(name);
}

void fA_startAllClientNetEventObjecs() {
  for (const char* name : {"netevent_player_data", "neteventInitExitPlayer", "netevent_player_dead", "neteventGoodie"})
    makeOnce(name);
}

void SLregisterLevelNetwork() {
  // A method reached through SL_call needs its slot bound here, as when
  // fH_levelNetwork_mark_clients_init sends the goodies through a slot instead of calling the
  // function. The step function is bound to the state "start".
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
      .method<&fH_levelNetwork_mark_clients_init>(slot_levelNetwork_mark_clients_init)
      .method<&fC_levelNetwork_dieserSpielerIstTOASTED>(slot_levelNetwork_dieserSpielerIstTOASTED)
      .method<&fC_levelNetwork_goodies_uebermitteln>(
          slot_levelNetwork_an_den_hinzugekommenen_die_gesamten_vorhandenen_goodies_uebermitteln)
      .method<&fC_levelNetwork_starteDiesenSpielerNeu>(slot_levelNetwork_starteDiesenSpielerNeu)
      .method<&fD_levelNetwork_playerNamenFuerPlayer_NR_holen>(slot_levelNetwork_playerNamenFuerPlayer_NR_holen)
      .method<&fB_levelNetwork_starteDiesenSpielerNeuNunReal>(slot_levelNetwork_starteDiesenSpielerNeuNunReal)
      .method<&fC_levelNetwork_kadaver_bereinigung>(slot_levelNetwork_kadaver_bereinigung)
      .method<&fC_levelNetwork_remove_player_after_player_dead>(slot_levelNetwork_remove_player_after_player_dead)
      .method<&fC_levelNetwork_toten_spieler_allen_clients_mitteilen>(
          slot_levelNetwork_toten_spieler_allen_clients_mitteilen)
      .method<&fC_levelNetwork_neuerzeugten_spieler_allen_clients_mitteilen>(
          slot_levelNetwork_neuerzeugten_spieler_allen_clients_mitteilen)
      .method<&fB_levelNetwork_net_clear_things>(slot_levelNetwork_net_clear_server_things)
      .method<&fB_levelNetwork_net_clear_things>(slot_levelNetwork_net_clear_client_things)
      .method<&fB_levelNetwork_removeAllLevelObjects>(slot_levelNetwork_removeAllLevelObjects)
      .method<&fB_levelNetwork_nothing>(slot_levelNetwork_aktuelleSpielerAuflisten)
      .method<&fC_levelNetwork_player_nr_anhand_id_ermitteln>(slot_levelNetwork_player_nr_anhand_id_ermitteln)
      .fields(&o_levelNetwork::world, &o_levelNetwork::slots, &o_levelNetwork::admissionNames,
              &o_levelNetwork::admissionNames2, &o_levelNetwork::playerInfo, &o_levelNetwork::respawnQueue)
      .slots(36)
      .add();
  // These calls register the session functions that start and stop games and make the event
  // objects.
  SL_addfunction<&fA_startServerGame>();
  SL_addfunction<&fA_stopServerGame>();
  SL_addfunction<&fA_startClient>();
  SL_addfunction<&fA_startClientGame>();
  SL_addfunction<&fA_startAllServerNetEventObjecs>();
  SL_addfunction<&fA_startAllClientNetEventObjecs>();
}
