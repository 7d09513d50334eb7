// The game's network message classes and senders. A handler takes a message only from a machine that may send
// it (the rest is dropped, logged at most once a second per sender), decodes it whole, and only then changes the
// game: the client takes the handshake and players from the server, the server takes answers, player data and
// deaths only for the sender's own admitted slot. Player data applies once a frame, one block a slot (a sender's
// flood costs one block); an item goes only by the server's word or an admitted client's pickup.
#include "game/scripts/net/sl_netevents.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/xtime.h"
#include "debug/lib/libmain.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/menu/sl_status.h"
#include "game/scripts/net/sl_netstatus.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/player/sl_player.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_slots.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "natives/xsl_nat_netevent.h"
#include "network/xnetwork.h"

namespace sl_netevents {
namespace {

using netmsg::Vec;

constexpr float kCorpseTime = 20.0f;
constexpr float kGoodieNear = 0.5f;

// ---- authority and refusals

struct DropLog {
  unsigned id = 0;
  unsigned at = 0;
};
DropLog dropLog[16];

// Logs a dropped message, at most once a second per sender.
void drop(unsigned from, int type, const char* why) {
  const unsigned now = GLtimeGet();
  DropLog* slot = &dropLog[0];
  for (DropLog& d : dropLog) {
    if (d.id == from) {
      slot = &d;
      break;
    }
    if (d.at < slot->at) slot = &d;
  }
  if (slot->id == from && slot->at != 0 && now - slot->at < 1000) return;
  slot->id = from;
  slot->at = now == 0 ? 1 : now;
  D_safelog("ne drop: type %i from %u (%s)\n", type, from, why);
}

// What came in for a slot since the frame last applied the blocks: the newest block, and who sent it.
struct Held {
  bool waiting = false;
  unsigned from = 0;
  netmsg::Block block;
};
std::array<Held, netmsg::kSlots> held;

void forgetHeld() {
  for (Held& h : held) h.waiting = false;
}

o_options* options() { return GLoptionsObject(); }

bool fromServer(unsigned from) {
  const o_options* o = options();
  return o && o->netServerPlayerId != 0 && unsigned(o->netServerPlayerId) == from;
}

// The session host: the first player both backends list.
unsigned sessionHost() {
  unsigned id = 0;
  GLnetPlayerEnum(0, &id);
  return id;
}

std::span<const uint8_t> message() { return GLslNetEventMessage(); }

r_vector rv(const Vec& v) { return netmsg::vec(v); }
netmsg::Colour colour(const r_vector& v) { return {v.x, v.y, v.z}; }
r_vector rv(const netmsg::Colour& c) { return {c.r, c.g, c.b}; }

void send(unsigned to, int type, const std::vector<uint8_t>& bytes) {
  GLnetSend(to, uint8_t(type), int(bytes.size()), bytes.data());
}

o_player_beine* playerIn(o_levelNetwork* l, int slot) {
  TXslObject* p = l->slots[slot].get();
  return p && GLslcppObjectIsA(p, "player_beine") ? static_cast<o_player_beine*>(p) : nullptr;
}

int ownSlot() {
  const o_options* o = options();
  return o ? o->netOwnSlot : -1;
}

void notice(const std::string& text) { GLnetNotice(text); }

// ---- the classes

o_netevent_quelm* fD_netevent_quelm__666init(o_netevent_quelm* self, int type, int size) {
  self->type = type;
  fC_netevent_register(self, size);
  return self;
}

void fC_netevent_quelm_getvector(o_netevent_quelm* self, r_vector& out) {
  fC_netevent_getfloat(self, out.x);
  fC_netevent_getfloat(self, out.y);
  fC_netevent_getfloat(self, out.z);
}

template <class T, int Type>
T* messageInit(T* self) {
  fD_netevent_quelm__666init(self, Type, 140);
  self->world = fA_getworldobject();
  return self;
}

// The first send goes out unasked (the sent mark below the threshold of 1); after it each side answers only
// what came in. With a threshold of 0 neither side would ever send first.
o_netevent_player_data* fA_netevent_player_data__666init(o_netevent_player_data* self) {
  forgetHeld();
  messageInit<o_netevent_player_data, netmsg::kTypePlayerData>(self);
  self->threshold = 1;
  return self;
}

void fB_netmessage__666exit(o_netmessage* self) {
  fB_netevent_unregister(self);
  self->world = nullptr;
}

// Type 1 (client): the server's admission, taken once while joining and only from the session host.
int fD_neteventInit_event(o_neteventInit* self, int from, int type) {
  if (self->received > 0) return drop(unsigned(from), type, "not joining"), 0;
  if (unsigned(from) != sessionHost()) return drop(unsigned(from), type, "not the session host"), 0;
  const auto m = netmsg::decodeInit(message());
  if (!m) return drop(unsigned(from), type, m.refusal), 0;
  o_options* o = options();
  if (!o) return 0;
  D_safelog("ne->got netEventInit\n");
  o->netServerPlayerId = from;
  o->load_level = m.value.level;
  o->netStartPosition = rv(m.value.position);
  o->netStartAngles = rv(m.value.angles);
  o->netStartFlags = float(m.value.startFlags);
  o->netOwnSlot = m.value.slot;
  ++self->received;
  return 1;
}

// Type 2 (server): a client's answer, taken only from an id whose admission went out.
int fD_neteventInit_Recieved_event(o_neteventInit_Recieved* self, int from, int type) {
  o_levelNetwork* l = GLnetLevel();
  if (!l || !l->serverFlag) return drop(unsigned(from), type, "not the server"), 0;
  bool started = false;
  for (int i = 0; i < 8; ++i)
    if (l->admission[i].id == from && l->admission[i].handshake == 1) started = true;
  if (!started) return drop(unsigned(from), type, "no admission sent"), 0;
  const auto m = netmsg::decodeInitAnswer(message());
  if (!m) return drop(unsigned(from), type, m.refusal), 0;
  D_safelog("ne->got netEventInit_recieved\n");
  ++self->received;
  SLstr<64> name;
  name = m.value.name;
  r_vector c1 = rv(m.value.colours[0]), c2 = rv(m.value.colours[1]), c3 = rv(m.value.colours[2]);
  SL_call(l, slot_levelNetwork_mark_clients_init, from, m.value.person, m.value.handicap, c1, c2, c3, *name.s());
  return 1;
}

// ---- type 3 (client)

// Marks a body for removal: hidden, and gone at `at` (network_death removes it).
void markForRemoval(o_player_beine* p, float at) {
  p->flags |= 8;
  p->netz_tot = 1;
  p->netz_tod_zeit = at;
  SL_stateset(p, GLcrc32("network_death"));
}

TXslObject* makePlayer(o_levelNetwork* l, int person, const r_vector& at, const r_vector& angles, int flags, int remote,
                       int slot) {
  r_vector position = at, turn = angles;
  TXslObject* p = SL_newByName<int, r_vector&, r_vector&, int, int, TXslObject*, int>(
      "player", GLnetPersonModel(person), position, turn, flags, remote, l, slot);
  l->slots[slot] = p;
  return p;
}

void colourPlayer(TXslObject* p, const r_vector& c1, const r_vector& c2, const r_vector& c3) {
  if (p)
    SL_call(p, slot_player_beine_set_network_colors, GLnetPackedColour(c1), GLnetPackedColour(c2),
            GLnetPackedColour(c3));
}

void applyPlayer(o_levelNetwork* l, const netmsg::Player& m) {
  SLstr<64> name;
  name = m.name;
  o_player_beine* present = playerIn(l, m.slot);
  switch (m.mode) {
    case 0:
      if (present) {
        notice("Spieler " + m.name + " hat das Spiel verlassen!");
        if (TXslObject* oben = present->oben.get()) SL_die(oben);
        if (TXslObject* w = present->waffe.get()) SL_die(w);
        SL_die(present);
        l->slots[m.slot] = nullptr;
        SL_call(l, slot_levelNetwork_remove_info_netplayer, m.slot);
      }
      break;
    case 1: {
      if (l->slots[m.slot].get()) {
        D_safelog("ne sp an falscher pos erstellen wollen [%i]!!\n", m.slot);
        break;
      }
      TXslObject* p = makePlayer(l, m.person, rv(m.position), rv(m.angles), m.startFlags, 1, m.slot);
      colourPlayer(p, rv(m.colours[0]), rv(m.colours[1]), rv(m.colours[2]));
      notice("Spieler " + m.name + " ist dazugekommen!");
      SL_call(l, slot_levelNetwork_insert_info_netplayer, *name.s(), m.frags, m.deaths, m.status, m.slot, m.team);
      break;
    }
    case 2: {
      if (present) {
        if (!present->netz_tot) D_safelog("ne error : overwrite!\n");
        D_safelog("ne overwrite!\n");
        markForRemoval(present, l->levelTime);
      }
      const int remote = m.slot == ownSlot() ? 0 : 1;
      TXslObject* p = makePlayer(l, m.person, rv(m.position), rv(m.angles), m.startFlags, remote, m.slot);
      colourPlayer(p, rv(m.colours[0]), rv(m.colours[1]), rv(m.colours[2]));
      SL_call(l, slot_levelNetwork_insert_info_netplayer, *name.s(), m.frags, m.deaths, m.status, m.slot, m.team);
      notice("Spieler " + m.name + " ist neu erstellt!");
      break;
    }
    default:
      if (present) {
        D_safelog("ne dummy_totschalten!\n");
        markForRemoval(present, l->levelTime + kCorpseTime);
      }
      SL_call(l, slot_levelNetwork_update_info_netplayer, *name.s(), m.frags, m.deaths, m.status, m.slot, m.team);
      break;
  }
}

bool levelReady(const o_levelNetwork* l) { return l && l->levelLoaded; }

int fD_neteventInitExitPlayer_event(o_neteventInitExitPlayer* self, int from, int type) {
  if (!fromServer(unsigned(from))) return drop(unsigned(from), type, "not the server"), 0;
  const auto m = netmsg::decodePlayer(message());
  if (!m) return drop(unsigned(from), type, m.refusal), 0;
  ++self->received;
  o_levelNetwork* l = GLnetLevel();
  if (!levelReady(l)) {
    if (self->pending >= kNetPendingPlayers) {
      D_safelog("ne: player message %i before the level dropped (queue full)\n", m.value.mode);
      return 0;
    }
    const std::span<const uint8_t> bytes = message();
    r_pendingPlayer& q = self->queue[self->pending++];
    q.length = int(std::min(bytes.size(), sizeof q.bytes));
    std::memcpy(q.bytes, bytes.data(), size_t(q.length));
    return 1;
  }
  applyPlayer(l, m.value);
  return 1;
}

// Applies the player messages that came before the level, in their order.
void s1_neteventInitExitPlayer_start(o_neteventInitExitPlayer* self) {
  o_levelNetwork* l = GLnetLevel();
  if (self->pending == 0 || !levelReady(l)) return;
  const int n = self->pending;
  self->pending = 0;
  for (int i = 0; i < n; ++i) {
    const r_pendingPlayer& q = self->queue[i];
    if (const auto m = netmsg::decodePlayer(std::span<const uint8_t>(q.bytes, size_t(q.length))))
      applyPlayer(l, m.value);
  }
}

// ---- type 4

std::array<uint32_t, 3> animationOf(const TXslObject* o) {
  const auto* b = static_cast<const o_base*>(o);
  return {uint32_t(b->w18[0]), uint32_t(b->w18[1]), uint32_t(b->w18[2])};
}
void setAnimation(TXslObject* o, const std::array<uint32_t, 3>& a) {
  auto* b = static_cast<o_base*>(o);
  for (int i = 0; i < 3; ++i) b->w18[i] = int32_t(a[size_t(i)]);
}

netmsg::Block blockOf(o_netevent_player_data* self, o_player_beine* p, int slot, bool server) {
  netmsg::Block b;
  b.slot = slot;
  b.position = {p->position.x, p->position.y, p->position.z};
  b.angles = {p->angles.x, p->angles.y, p->angles.z};
  b.animation = animationOf(p);
  b.state = int32_t(p->stateCrc);
  if (TXslObject* oben = p->oben.get(); oben && GLslcppObjectIsA(oben, "base")) {
    b.upperAngleX = static_cast<o_base*>(oben)->angles.x;
    b.upperAnimation = animationOf(oben);
  }
  if (TXslObject* wo = p->waffe.get(); wo && GLslcppObjectIsA(wo, "quelmWeapon")) {
    auto* w = static_cast<o_quelmWeapon*>(wo);
    b.weaponAnimation = animationOf(w);
    b.weaponModel = netmsg::weaponModelKnown(uint32_t(w->model)) ? uint32_t(w->model) : 0;
    r_netzSchuss& last = self->lastShot[slot];
    if (std::memcmp(&last, &w->netz_schuss, sizeof last) != 0 &&
        !GLweaponNetShotRefusal(w->netz_schuss.waffe, w->netz_schuss)) {
      last = w->netz_schuss;
      const r_netzSchuss& r = w->netz_schuss;
      b.change = r.waffe == 0 ? netmsg::kChangeGripper : r.waffe;
      b.shot.vectors = {Vec{r.a.x, r.a.y, r.a.z}, Vec{r.b.x, r.b.y, r.b.z}, Vec{r.c.x, r.c.y, r.c.z},
                        Vec{r.d.x, r.d.y, r.d.z}};
      b.shot.words = {r.moerser_art, r.treffer};
    }
  }
  if (self->deathReported[slot].get() == p) {
    b.deathMark = b.deathDetail = b.killer = 0;
    b.frags = b.team = netmsg::kScoreUnset;
  } else {
    b.deathMark = p->todes_marke;
    b.deathDetail = p->todesart;
    b.killer = p->todesart == 2 ? p->moerder_netz_id : -1;
    int frags = 0, deaths = 0, info = 0, team = 0;
    if (o_levelNetwork* l = GLnetLevel())
      SL_call(l, slot_levelNetwork_hole_info_werte, slot, frags, deaths, info, team);
    b.frags = frags;
    b.team = team;
    if (b.deathMark != 0) self->deathReported[slot] = p;  // a death travels once
  }
  (void)server;
  return b;
}

// What this machine allows each remote slot's weapon kinds: their records' rate, per player object (a new one, or
// a level whose clock started again, starts a full allowance).
struct SlotAllowance {
  uint32_t player = 0;
  std::array<TXweaponNetAllowance, kWeaponCount + 1> kinds{};  // 0..7, then the gripper's blow
};
std::array<SlotAllowance, 8> allowances;

// Logs a refused record, at most once a second per slot.
void refuseShot(int slot, const char* why) {
  static std::array<unsigned, 8> loggedAt{};
  const unsigned now = GLtimeGet();
  unsigned& at = loggedAt[size_t(slot & 7)];
  if (at != 0 && now - at < 1000) return;
  at = now == 0 ? 1 : now;
  D_safelog("ne shot refused: slot %i (%s)\n", slot, why);
}

// A remote record may be repeated: within its reach of the shooter's place and its kind's rate. A refused one is
// not stored, so the server relays nothing it refused. (A kind outside the table is left to the record's check.)
bool shotBounded(o_levelNetwork* l, o_player_beine* p, const netmsg::Block& b) {
  const int kind = b.change == netmsg::kChangeGripper ? kWeaponNetGripperKind : b.change;
  if ((kind < 0 || kind >= kWeaponCount) && kind != kWeaponNetGripperKind) return true;
  r_netzSchuss r{};
  r.waffe = b.change == netmsg::kChangeGripper ? 0 : b.change;
  r.a = {b.shot.vectors[0].x, b.shot.vectors[0].y, b.shot.vectors[0].z};
  r.b = {b.shot.vectors[1].x, b.shot.vectors[1].y, b.shot.vectors[1].z};
  if (const char* why = GLweaponNetShotOutOfReach(kind, r, p->position)) return refuseShot(b.slot, why), false;
  SlotAllowance& slot = allowances[size_t(b.slot)];
  if (slot.player != SL_handle(p)) slot = SlotAllowance{SL_handle(p), {}};
  TXweaponNetAllowance& allowance = slot.kinds[size_t(kind == kWeaponNetGripperKind ? kWeaponCount : kind)];
  if (GLweaponNetShotAllowed(allowance, kind, l->levelTime)) {
    D_safelog("ne shot taken: slot %i kind %i\n", b.slot, kind);
    return true;
  }
  refuseShot(b.slot, "Schussrate ueberschritten");
  return false;
}

void applyShot(o_quelmWeapon* w, const netmsg::Block& b) {
  r_netzSchuss& r = w->netz_schuss;
  r.waffe = b.change == netmsg::kChangeGripper ? 0 : b.change;
  const auto cv = [](const Vec& v) { return CXvec3{v.x, v.y, v.z}; };
  r.a = cv(b.shot.vectors[0]);
  r.b = cv(b.shot.vectors[1]);
  r.c = cv(b.shot.vectors[2]);
  r.d = cv(b.shot.vectors[3]);
  r.moerser_art = b.shot.words[0];
  r.treffer = b.shot.words[1];
  SL_call(w, slot_quelmWeapon_net_create_dummy_shot, b.change);
}

// Per slot the player object whose death was counted last.
std::array<uint32_t, 8> countedLife{};

// A client's table: frags and team come from the server alone.
void takeScore(o_levelNetwork* l, const netmsg::Block& b) {
  if (b.frags == netmsg::kScoreUnset) return;
  SLstr<4> none;
  SL_call(l, slot_levelNetwork_update_info_netplayer, *none.s(), b.frags, -1, -1, b.slot, b.team);
}

void applyBlock(o_netevent_player_data* self, o_levelNetwork* l, o_player_beine* p, const netmsg::Block& b) {
  r_vector at = rv(b.position);
  SL_call(p, slot_base_setorigin, at);
  p->angles = CXvec3{b.angles.x, b.angles.y, b.angles.z};
  setAnimation(p, b.animation);
  self->remoteState[b.slot] = b.state;
  if (TXslObject* oben = p->oben.get(); oben && GLslcppObjectIsA(oben, "base")) {
    static_cast<o_base*>(oben)->angles.x = b.upperAngleX;
    setAnimation(oben, b.upperAnimation);
  }
  if (TXslObject* wo = p->waffe.get(); wo && GLslcppObjectIsA(wo, "quelmWeapon")) {
    auto* w = static_cast<o_quelmWeapon*>(wo);
    setAnimation(w, b.weaponAnimation);
    w->model = int32_t(b.weaponModel);
    if (b.change != 0 && shotBounded(l, p, b)) applyShot(w, b);
  }
  if (l->clientFlag) return takeScore(l, b);
  // The server: a client's block sets only its team; its death is counted here, once.
  if (b.team != netmsg::kScoreUnset) SL_call(l, slot_levelNetwork_spieler_hat_team_gewaehlt, b.slot, b.team);
  // A death counts once: until the slot sends a block without one, a death mark is a repeat. And one death counts
  // per life: the slot's player object, until the respawn makes a new one.
  if (b.deathMark == 0) {
    self->deathCounted[b.slot] = 0;
    return;
  }
  if (self->deathCounted[b.slot] || countedLife[size_t(b.slot)] == SL_handle(p)) return;
  self->deathCounted[b.slot] = 1;
  countedLife[size_t(b.slot)] = SL_handle(p);
  p->todesart = b.deathDetail;
  p->moerder_netz_id = b.killer;
  p->todes_marke = b.deathMark;
  GLnetCountDeath(l, p);
  if (b.deathMark == netmsg::kDeathKilled) {
    SL_call(l, slot_levelNetwork_kadaver_bereinigung, static_cast<TXslObject*>(p));
  } else {
    SL_call(l, slot_levelNetwork_starteDiesenSpielerNeu, static_cast<TXslObject*>(p));
  }
}

// The admitted slot of a client id on the server, or -1.
int admittedSlot(const o_levelNetwork* l, unsigned id) {
  for (int i = 0; i < 8; ++i)
    if (l->admission.e[i].id != 0 && unsigned(l->admission.e[i].id) == id && l->admission.e[i].handshake == 2)
      return l->admission.e[i].slot;
  return -1;
}

// ---- one block a slot a frame

// The newest block of a slot replaces an older one of the same frame (dropped and logged). What only the older one
// carried, its shot record and its death, goes on with the newer: an honest sender reports each once, and two of its
// blocks may come in one frame.
void hold(unsigned from, int type, const netmsg::Block& b) {
  Held& h = held[size_t(b.slot)];
  if (h.waiting) {
    drop(from, type, "a later block for the slot in the frame");
    netmsg::Block merged = b;
    if (merged.change == 0) {
      merged.change = h.block.change;
      merged.shot = h.block.shot;
    }
    if (merged.deathMark == 0 && h.block.deathMark != 0) {
      merged.deathMark = h.block.deathMark;
      merged.deathDetail = h.block.deathDetail;
      merged.killer = h.block.killer;
    }
    if (merged.frags == netmsg::kScoreUnset) {
      merged.frags = h.block.frags;
      merged.team = h.block.team;
    }
    h.block = merged;
  } else {
    h.block = b;
  }
  h.waiting = true;
  h.from = from;
}

int fD_netevent_player_data_event(o_netevent_player_data* self, int from, int type) {
  o_levelNetwork* l = GLnetLevel();
  if (!l || !(l->serverFlag || l->clientFlag)) return drop(unsigned(from), type, "no network level"), 0;
  if (l->clientFlag && !fromServer(unsigned(from))) return drop(unsigned(from), type, "not the server"), 0;
  const auto m = netmsg::decodePlayerData(message());
  if (!m) return drop(unsigned(from), type, m.refusal), 0;
  if (l->serverFlag) {
    const int own = admittedSlot(l, unsigned(from));
    if (own < 1) return drop(unsigned(from), type, "not an admitted client"), 0;
    for (const netmsg::Block& b : m.value.blocks)
      if (b.slot != own) return drop(unsigned(from), type, "a block for another's slot"), 0;
  }
  for (const netmsg::Block& b : m.value.blocks)
    if (!GLnetTeamKnown(b.team) && b.team != netmsg::kScoreUnset)
      return drop(unsigned(from), type, "a team outside -1..1"), 0;
  for (const netmsg::Block& b : m.value.blocks) {
    // The client's own block is still read: its place and animations are the client's own, its score the server's.
    if (l->clientFlag && b.slot == ownSlot())
      takeScore(l, b);
    else
      hold(unsigned(from), type, b);
  }
  self->counter = m.value.counter + 1;
  ++self->sinceSent;
  ++self->received;
  return 1;
}

// ---- type 5

// The server tells its admitted clients but the picker of an item a client took.
void passPickupOn(const o_levelNetwork* l, unsigned picker, const netmsg::Goodie& g) {
  const std::vector<uint8_t> bytes = netmsg::encode(g);
  for (int i = 0; i < 8; ++i) {
    const r_netAdmission& a = l->admission.e[i];
    if (a.id != 0 && a.handshake == 2 && unsigned(a.id) != picker) send(unsigned(a.id), netmsg::kTypeGoodie, bytes);
  }
}

int fD_neteventGoodie_event(o_neteventGoodie* self, int from, int type) {
  if (unsigned(from) == GLnetOwnId()) return 0;
  o_levelNetwork* l = GLnetLevel();
  if (!l) return 0;
  const auto m = netmsg::decodeGoodie(message());
  if (!m) return drop(unsigned(from), type, m.refusal), 0;
  if (m.value.kind == 1 && (l->serverFlag || !fromServer(unsigned(from))))
    return drop(unsigned(from), type, "goodies are made by the server"), 0;
  // An item goes by the server's word, or on the server by an admitted client's pickup (passed on to the others).
  if (m.value.kind == 2 && l->serverFlag && admittedSlot(l, unsigned(from)) < 1)
    return drop(unsigned(from), type, "not an admitted client"), 0;
  if (m.value.kind == 2 && !l->serverFlag && !fromServer(unsigned(from)))
    return drop(unsigned(from), type, "items are removed by the server"), 0;
  D_safelog("ne->got netGotGoodie %i\n", from);
  ++self->received;
  r_vector at = rv(m.value.position);
  const CXvec3 here{at.x, at.y, at.z};
  // The items within reach of the position.
  std::vector<o_item*> near;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) {
    if (!GLslcppObjectIsA(o, "item")) continue;
    auto* item = static_cast<o_item*>(o);
    const CXvec3 d{item->position.x - here.x, item->position.y - here.y, item->position.z - here.z};
    if (d.x * d.x + d.y * d.y + d.z * d.z <= kGoodieNear * kGoodieNear) near.push_back(item);
  }
  if (m.value.kind == 1) {
    for (const o_item* item : near)
      if (item->typ == m.value.value) return 1;  // already there: an item announced by every machine
    TXslObject* made = nullptr;
    if (auto* create = SL_getfunction<void(r_vector&, int, TXslObject*&)>(std::string_view("createItem_goodie")))
      create(at, m.value.value, made);
    if (made && GLslcppObjectIsA(made, "item")) {
      auto* item = static_cast<o_item*>(made);
      item->netz_gemeldet = 1;
      SL_stateset(item, GLcrc32("rotiere"));
    }
  } else if (m.value.kind == 2 && !near.empty()) {
    o_item* item = near.front();
    item->netz_gemeldet = 2;  // removed by the network: its exit tells no one
    SL_die(item);
    if (l->serverFlag) passPickupOn(l, unsigned(from), m.value);
  }
  return 1;
}

// ---- type 240

int fD_netevent_player_dead_event(o_netevent_player_dead* self, int from, int type) {
  o_levelNetwork* l = GLnetLevel();
  if (!l) return 0;
  const auto m = netmsg::decodePlayerDead(message());
  if (!m) return drop(unsigned(from), type, m.refusal), 0;
  D_safelog("ne->player-dead from: %i\n", from);
  if (l->serverFlag) {
    if (!m.value.value) return drop(unsigned(from), type, "no value"), 0;
    const int value = *m.value.value;
    D_safelog("ne %i\n", value);
    if (value == 0) return 1;
    int slot = -1;
    if (from == 0) {
      slot = SL_call(l, slot_levelNetwork_player_nr_anhand_id_ermitteln, value);
      D_safelog("ne umgewandelt in : %i\n", slot);
      if (slot == -1) return GLnetForgetPlayer(l, unsigned(value)), 1;  // a waiting player holds no seat
    } else {
      if (value != admittedSlot(l, unsigned(from))) return drop(unsigned(from), type, "not its own slot"), 0;
      slot = value;
    }
    self->from = from;
    self->length = int(message().size());
    ++self->received;
    SL_call(l, slot_levelNetwork_remove_player_after_player_dead, slot);
    return 1;
  }
  if (from == 0 && m.value.value && fromServer(unsigned(*m.value.value))) {
    // The layer's notice that the server left: nobody is left to play with, the game ends as after an abort.
    D_safelog("ne: the server left, the game ends\n");
    l->teardownRequested = 1;
    return 1;
  }
  if (!fromServer(unsigned(from))) return drop(unsigned(from), type, "not the server"), 0;
  self->from = from;
  self->length = int(message().size());
  ++self->received;
  l->serverPlayerDead = 1;
  l->refreshMark = 1;
  return 1;
}

// ---- senders (script functions by name)

void fF_netSendInit(int to, int level, r_vector& position, r_vector& angles, int flags, int slot) {
  D_safelog("ne->send netSendInit\n");
  send(unsigned(to), netmsg::kTypeInit,
       netmsg::encode(netmsg::Init{level, netmsg::vec(position), netmsg::vec(angles), flags, slot}));
}

void fA_netSendInit_Recieved() {
  const o_options* o = options();
  if (!o) return;
  SLstr<32> line;
  line = "ne->send netEventInit_recieved";
  fB_xstatus(*line.s());
  netmsg::InitAnswer m;
  m.person = o->net_person;
  m.handicap = o->net_handycap;
  m.colours = {colour(o->color1), colour(o->color2), colour(o->color3)};
  m.name = o->net_clientname.str();
  send(unsigned(o->netServerPlayerId), netmsg::kTypeInitAnswer, netmsg::encode(m));
}

void fP_netSendInitExitPlayer(int to, r_vector& position, r_vector& angles, int flags, int slot, int mode,
                              TXslString& name, int person, r_vector& c1, r_vector& c2, r_vector& c3, int frags,
                              int deaths, int status, int team) {
  netmsg::Player m;
  m.position = netmsg::vec(position);
  m.angles = netmsg::vec(angles);
  m.startFlags = flags;
  m.slot = slot;
  m.mode = mode;
  m.person = person;
  m.colours = {colour(c1), colour(c2), colour(c3)};
  m.frags = frags;
  m.deaths = deaths;
  m.status = status;
  m.team = team;
  m.name = std::string(name.text(), name.length);
  send(unsigned(to), netmsg::kTypePlayer, netmsg::encode(m));
}

void fE_netSendGoodie(int kind, int value, r_vector& position, int to) {
  D_safelog("ne->send netSendGoodie\n");
  send(unsigned(to), netmsg::kTypeGoodie, netmsg::encode(netmsg::Goodie{kind, value, netmsg::vec(position)}));
}

void fA_netSendPlayer_Dead() {
  const o_levelNetwork* l = GLnetLevel();
  const o_options* o = options();
  if (!l || !o) return;
  D_safelog("ne->send netSendPlayer_Dead\n");
  if (l->serverFlag)
    send(0, netmsg::kTypePlayerDead, netmsg::encode(netmsg::PlayerDead{}));
  else if (l->clientFlag)
    send(unsigned(o->netServerPlayerId), netmsg::kTypePlayerDead, netmsg::encode(netmsg::PlayerDead{o->netOwnSlot}));
}

o_netevent_player_data* playerDataObject() {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "netevent_player_data")) return static_cast<o_netevent_player_data*>(o);
  return nullptr;
}

// Applies each slot's held block, once: the players it names as they are now.
void applyHeld() {
  if (std::none_of(held.begin(), held.end(), [](const Held& h) { return h.waiting; })) return;
  o_netevent_player_data* self = playerDataObject();
  o_levelNetwork* l = GLnetLevel();
  for (Held& h : held) {
    if (!h.waiting) continue;
    h.waiting = false;
    if (!self || !l || !(l->serverFlag || l->clientFlag)) continue;
    if (l->clientFlag && h.block.slot == ownSlot()) continue;
    if (l->serverFlag && admittedSlot(l, h.from) != h.block.slot) continue;  // the sender left meanwhile
    o_player_beine* p = playerIn(l, h.block.slot);
    if (!p) {
      D_safelog("ne->player not available\n");
      continue;
    }
    D_safelog("ne->got player_data\n");
    applyBlock(self, l, p, h.block);
  }
}

void sendStream(unsigned to, const netmsg::PlayerData& m) {
  const std::vector<uint8_t> bytes = netmsg::encode(m);
  GLnetSendStreamStart(to);
  GLnetSendStream(uint8_t(netmsg::kTypePlayerData), int(bytes.size()), bytes.data());
  GLnetSendStreamEnd();
}

// The player data of this machine: lock-step (after the first send only once something came back).
void fB_sc_send_current_player_data(TXslObject* levelObject) {
  o_netevent_player_data* self = playerDataObject();
  if (!self || !levelObject || !GLslcppObjectIsA(levelObject, "levelNetwork")) return;
  auto* l = static_cast<o_levelNetwork*>(levelObject);
  if (self->sinceSent == 0 && self->sent >= self->threshold) return;
  if (l->serverFlag) {
    if (l->acknowledgedCount <= 0) return;
    std::vector<netmsg::Block> blocks;
    for (int slot = 0; slot < 8 && slot < std::max(l->startCount, 1); ++slot)
      if (o_player_beine* p = playerIn(l, slot)) blocks.push_back(blockOf(self, p, slot, true));
    // Each client gets every block, its own too: it takes its frags and team from it.
    for (int i = 0; i < 8; ++i) {
      const r_netAdmission& a = l->admission[i];
      if (a.id == 0 || a.handshake != 2) continue;
      sendStream(unsigned(a.id), netmsg::PlayerData{blocks, self->counter});
    }
  } else if (l->clientFlag) {
    const int slot = ownSlot();
    netmsg::PlayerData m{{}, self->counter};
    if (slot >= 0 && slot < 8)
      if (o_player_beine* p = playerIn(l, slot)) m.blocks.push_back(blockOf(self, p, slot, false));
    const o_options* o = options();
    sendStream(o ? unsigned(o->netServerPlayerId) : 0, m);
  } else {
    return;
  }
  self->sent = 1;
  self->sinceSent = 0;
}

}  // namespace
}  // namespace sl_netevents

void GLnetApplyPlayerData() { sl_netevents::applyHeld(); }

bool GLnetTeamKnown(int team) { return team >= -1 && team <= 1; }

int GLnetPackedColour(const r_vector& colour) {
  const auto channel = [](float v) { return int(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f + 0.5f); };
  return channel(colour.x) << 16 | channel(colour.y) << 8 | channel(colour.z);
}

int GLnetPersonModel(int person) {
  if (person == -1) {
    const o_options* o = GLoptionsObject();
    person = o ? o->net_person : 0;
  }
  switch (person) {
    case 1:
      return int(0xA000CB81u);
    case 2:
      return int(0xA000CB01u);
    default:
      return int(0xA000CC01u);
  }
}

o_levelNetwork* GLnetLevel() {
  TXslObject* w = fA_getworldobject();
  if (w && GLslcppObjectIsA(w, "world"))
    if (TXslObject* l = static_cast<o_world*>(w)->levelObject.get(); l && GLslcppObjectIsA(l, "levelNetwork"))
      return static_cast<o_levelNetwork*>(l);
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "levelNetwork")) return static_cast<o_levelNetwork*>(o);
  return nullptr;
}

void GLnetCountDeath(o_levelNetwork* l, TXslObject* player) {
  if (!player || !GLslcppObjectIsA(player, "player_beine")) return;
  auto* p = static_cast<o_player_beine*>(player);
  const int slot = p->netz_id;
  SL_call(l, slot_levelNetwork_info_spieler_wurde_getoetet_und_nun_neu_erstellt, slot, p->todesart == 1 ? 1 : 0);
  // A frag goes to a killer slot holding a player; a death named on an empty slot counts without one.
  const int killer = p->moerder_netz_id;
  if (p->todesart == 2 && killer >= 0 && killer < 8 && killer != slot && l->slots[killer].get())
    SL_call(l, slot_levelNetwork_spieler_hat_einen_kill_erreicht, killer);
  SL_call(l, slot_levelNetwork_toten_spieler_allen_clients_mitteilen, player);
}

void SLregisterNetEvents() {
  using namespace sl_netevents;
  SLclass<o_netevent_quelm, o_netevent>("netevent_quelm", 1)
      .init<&fD_netevent_quelm__666init>()
      .method<&fC_netevent_quelm_getvector>(slot_netevent_quelm_getvector)
      .method<&fC_netevent_quelm_getvector>(slot_netevent_quelm_getcolor)
      .slots(13)
      .add();
  SLclass<o_neteventInit, o_netevent_quelm>("neteventInit", 1)
      .init<&messageInit<o_neteventInit, netmsg::kTypeInit>>()
      .exit<&fB_netmessage__666exit>()
      .method<&fD_neteventInit_event>(slot_netevent_event)
      .fields(static_cast<SLref<> o_neteventInit::*>(&o_netmessage::world))
      .add();
  SLclass<o_neteventInit_Recieved, o_netevent_quelm>("neteventInit_Recieved", 1)
      .init<&messageInit<o_neteventInit_Recieved, netmsg::kTypeInitAnswer>>()
      .exit<&fB_netmessage__666exit>()
      .method<&fD_neteventInit_Recieved_event>(slot_netevent_event)
      .fields(static_cast<SLref<> o_neteventInit_Recieved::*>(&o_netmessage::world))
      .add();
  SLclass<o_neteventInitExitPlayer, o_netevent_quelm>("neteventInitExitPlayer", 1)
      .init<&messageInit<o_neteventInitExitPlayer, netmsg::kTypePlayer>>()
      .exit<&fB_netmessage__666exit>()
      .state<nullptr, &s1_neteventInitExitPlayer_start>("start")
      .method<&fD_neteventInitExitPlayer_event>(slot_netevent_event)
      .fields(static_cast<SLref<> o_neteventInitExitPlayer::*>(&o_netmessage::world))
      .add();
  SLclass<o_netevent_player_data, o_netevent_quelm>("netevent_player_data", 1)
      .init<&fA_netevent_player_data__666init>()
      .exit<&fB_netmessage__666exit>()
      .method<&fD_netevent_player_data_event>(slot_netevent_event)
      .fields(static_cast<SLref<> o_netevent_player_data::*>(&o_netmessage::world),
              &o_netevent_player_data::deathReported)
      .add();
  SLclass<o_neteventGoodie, o_netevent_quelm>("neteventGoodie", 1)
      .init<&messageInit<o_neteventGoodie, netmsg::kTypeGoodie>>()
      .exit<&fB_netmessage__666exit>()
      .method<&fD_neteventGoodie_event>(slot_netevent_event)
      .fields(static_cast<SLref<> o_neteventGoodie::*>(&o_netmessage::world))
      .add();
  SLclass<o_netevent_player_dead, o_netevent_quelm>("netevent_player_dead", 1)
      .init<&messageInit<o_netevent_player_dead, netmsg::kTypePlayerDead>>()
      .exit<&fB_netmessage__666exit>()
      .method<&fD_netevent_player_dead_event>(slot_netevent_event)
      .fields(static_cast<SLref<> o_netevent_player_dead::*>(&o_netmessage::world))
      .add();
  SL_addfunction<&fF_netSendInit>();
  SL_addfunction<&fA_netSendInit_Recieved>();
  SL_addfunction<&fP_netSendInitExitPlayer>();
  SL_addfunction<&fE_netSendGoodie>();
  SL_addfunction<&fA_netSendPlayer_Dead>();
  SL_addfunction<&fB_sc_send_current_player_data>();
  SLregisterNetStatus();
}
