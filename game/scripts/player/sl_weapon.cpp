// `quelmWeapon`: the held weapon's record, its whole method table, and the parts the gripper arm needs: set-up,
// the idle state with the model choice, what the upper body holds, the ammunition and underwater questions and
// the counters the reload rules read. Methods still to be written record their calls in the log.
#include "game/scripts/player/sl_weapon.h"

#include <string>
#include <type_traits>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/player/sl_inventory.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_damage.h"
#include "game/scripts/stubs/stubs.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/sl_func/sl_func.h"
#include "natives/xsl_natives.h"

namespace {

constexpr r_vector kParked{-100000, -100000, -100000};
constexpr float kStartPitch = 10;
constexpr uint32_t kWeaponBaseFlags = 0x50;

o_player_beine* ownerOf(const o_quelmWeapon* self) {
  TXslObject* p = self->besitzer.get();
  return p && GLslcppObjectIsA(p, "player_beine") ? static_cast<o_player_beine*>(p) : nullptr;
}

void record(const char* what) { D_safelog("quelmWeapon: %s\n", what); }
void record(const char* what, int value) { D_safelog("quelmWeapon: %s %d\n", what, value); }

TXslObject* firstOptions() {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "options")) return o;
  return nullptr;
}

bool networkLevel(const o_player_beine* p) {
  TXslObject* l = p ? p->level.get() : nullptr;
  if (!l || !GLslcppObjectIsA(l, "levelNetwork")) return false;
  const auto* n = static_cast<const o_levelNetwork*>(l);
  return n->serverFlag || n->clientFlag;
}

// ---------------------------------------------------------------- set-up and the idle state

o_quelmWeapon* fB_quelmWeapon__666init(o_quelmWeapon* self, TXslObject* player) {
  const auto* p = player && GLslcppObjectIsA(player, "base") ? static_cast<const o_base*>(player) : nullptr;
  const r_vector at = p ? r_vector{p->position.x, p->position.y, p->position.z} : kParked;
  fE_baseanim__666init(self, kWeaponModelBase, at, 0);
  self->lastShotFrame = -1;
  self->besitzer = player;
  self->modell_basis = kWeaponModelBase;
  self->flags = kWeaponBaseFlags;
  self->optionen = firstOptions();
  self->angles.x = kStartPitch;
  self->position = {kParked.x, kParked.y, kParked.z};
  self->angezeigte_waffe = -1;
  self->welt = fA_getworldobject();
  self->netzwerk = networkLevel(ownerOf(self)) ? 1 : 0;
  self->moerser_munition = kWeaponLauncher;
  // Nothing is drawn until the idle state has chosen the model of the weapon in hand.
  self->model = 0;
  return self;
}

void fB_quelmWeapon__666exit(o_quelmWeapon* self) {
  self->welt = nullptr;
  self->optionen = nullptr;
  self->besitzer = nullptr;
  self->weitere = nullptr;
  self->moerser_rauch = nullptr;
  self->raketen_ziel = nullptr;
  self->pstreuer_rauch = nullptr;
}

// The upper body holds the weapon in its first merge part, or a carried load in its second.
void fB_quelmWeapon_last_oder_waffe_darstellen(o_quelmWeapon* self) {
  o_player_beine* p = ownerOf(self);
  if (!p) return;
  TXslObject* upper = p->oben.get();
  auto* oben = upper && GLslcppObjectIsA(upper, "base") ? static_cast<o_base*>(upper) : nullptr;
  TXslObject* inv = p->inventar.get();
  if (inv && GLslcppObjectIsA(inv, "inventory") && static_cast<o_inventory*>(inv)->last_getragen) {
    TXslObject* load = nullptr;
    int slot = 0;
    SL_call(inv, slot_inventory_ermitteleLastObjekt, load, slot);
    if (oben) {
      oben->objects[1] = static_cast<TXslObject*>(self);
      oben->objects[0] = nullptr;
    }
    if (load && GLslcppObjectIsA(load, "base")) self->model = static_cast<o_base*>(load)->model;
    SL_exit();
  }
  if (oben) {
    oben->objects[0] = static_cast<TXslObject*>(self);
    oben->objects[1] = nullptr;
  }
}

int shownModel(const o_quelmWeapon* self) {
  const TXslObject* o = self->optionen.get();
  if (!o || !GLslcppObjectIsA(o, "options") || static_cast<const o_options*>(o)->weapon_on != 1) return 0;
  const int index = self->angezeigte_waffe < 0 ? self->aktuelle_waffe : self->angezeigte_waffe;
  const int model = index == 0 ? 0 : self->modell_basis + index - 1;
  return model >= kWeaponModelBase && model <= kWeaponModelLast ? model : 0;
}

void s1_quelmWeapon_start(o_quelmWeapon* self) {
  const o_player_beine* p = ownerOf(self);
  if (p && p->netzwerk_dummy) {
    SL_stateset(self, GLcrc32("z_network_dummy"));
    SL_exit();
  }
  SL_call(self, slot_quelmWeapon_auszoomenEvtlNachPStreuerBewirken);
  SL_call(self, slot_quelmWeapon_last_oder_waffe_darstellen);
  self->model = shownModel(self);
  if (self->aktuelle_waffe == kWeaponRepulsor) SL_call(self, slot_quelmWeapon_spieleRepulsorIdleSound);
  SL_call(self, slot_quelmWeapon_moerserRauchNachSchussAbspielen);
}

void s1_quelmWeapon_z_network_dummy(o_quelmWeapon* self) {
  SL_call(self, slot_quelmWeapon_moerserRauchNachSchussAbspielen);
}
void s1_quelmWeapon_nothing(o_quelmWeapon*) {}

// ---------------------------------------------------------------- the screen overlay and the counters

void fC_quelmWeapon_waffeImIngameMenuAnAus(o_quelmWeapon* self, int on) {
  const o_player_beine* p = ownerOf(self);
  TXslObject* screen = p ? p->screen.get() : nullptr;
  if (screen && GLslcppObjectIsA(screen, "screen_quelm")) SL_call(screen, slot_screen_quelm_set_imIngameMenu, on != 0);
}

void fB_quelmWeapon_start_animation(o_quelmWeapon* self) {
  // The gripper's blow is the upper body's; the other weapons' attacks come with the whole weapon.
  if (self->aktuelle_waffe != kWeaponGripper) record("start_animation", self->aktuelle_waffe);
}

void fB_quelmWeapon_nachladenDerWaffeStarten(o_quelmWeapon* self) { record("nachladen", self->aktuelle_waffe); }

void fB_quelmWeapon_schussAnimationBeendenUndWerteSetzten(o_quelmWeapon* self) {
  const o_player_beine* p = ownerOf(self);
  self->letzter_schuss = p ? GLplayerLevelTime(p) : 0;
  SL_stateset(self, kSlStartCrc);
}

void fB_quelmWeapon_anzahlVerschossenerGeschosseErhoehen(o_quelmWeapon* self) { ++self->schuesse; }

int fC_quelmWeapon_getCurrentAmmo(o_quelmWeapon* self, int all) {
  return GLweaponAmmo(self->besitzer.get(), self->aktuelle_waffe, self->moerser_munition, all != 0);
}

int fD_quelmWeapon_istWaffeUnterWasserErlaubt(o_quelmWeapon* self, int w, int& allowed) {
  const o_player_beine* p = ownerOf(self);
  const float depth = p ? p->wassertiefe : 0;
  allowed = GLweaponAllowedAtDepth(w, depth) ? 1 : 0;
  return depth > kWeaponDeepWater ? 1 : 0;
}

void fC_quelmWeapon_spieleRepulsorHitSound(o_quelmWeapon*, int hit) { record("repulsor hit", hit); }
int fB_quelmWeapon_ist_mit_dem_sound_der_hierspielende_spieler_gemeint(o_quelmWeapon*) { return 1; }
int fB_quelmWeapon_ausSniperZoomModusRaus(o_quelmWeapon*) { return 0; }
int fB_quelmWeapon_zoomenAufgrundVonWaendenErlaubt(o_quelmWeapon*) { return 1; }
void fC_quelmWeapon_ins_wasser_eingetaucht_also_beste_waffe_waehlen(o_quelmWeapon*, int&) {}
void fC_quelmWeapon_setMoerserAmmo(o_quelmWeapon* self, int kind) { self->moerser_munition = kind; }

// The weapon in hand changes: the upper body puts the old one away (a dead player's goes to the dummy state).
void fC_quelmWeapon_mitAnimationAufWaffenVeraenderungReagieren(o_quelmWeapon* self, int old) {
  o_player_beine* p = ownerOf(self);
  TXslObject* upper = p ? p->oben.get() : nullptr;
  if (p && p->tot) {
    if (upper) SL_stateset(upper, GLcrc32("z_network_dummy"));
    return;
  }
  self->angezeigte_waffe = old;
  if (upper) SL_stateset(upper, GLcrc32("start_waffe_wegstecken"));
  if (self->stateCrc == GLcrc32("auslaufen")) SL_stateset(self, kSlStartCrc);
}

// Choices the whole weapon carries out; recorded so the keys can be checked against them.
void fC_quelmWeapon_testAndSetCurrentAndNextWeapon(o_quelmWeapon* self, int w) {
  if (w < 0) return;
  record("waehlen", w);
  const o_player_beine* p = ownerOf(self);
  if (!p || w >= kWeaponCount || !p->waffe_vorhanden[w]) return;
  if (w != kWeaponGripper && GLweaponAmmo(p, w, self->moerser_munition, true) < 1) return;
  const int old = self->aktuelle_waffe;
  self->aktuelle_waffe = w;
  if (old != w) SL_call(self, slot_quelmWeapon_mitAnimationAufWaffenVeraenderungReagieren, old);
}
void fB_quelmWeapon_nextWeapon(o_quelmWeapon*) { record("naechste"); }
void fB_quelmWeapon_previousWeapon(o_quelmWeapon*) { record("vorherige"); }
int fB_quelmWeapon_besteWaffeEinschalten(o_quelmWeapon*) {
  record("beste");
  return -1;
}
void fB_quelmWeapon_nextMoerserAmmo(o_quelmWeapon*) { record("naechste Mörsermunition"); }

// Holds a slot still to be written: the call does nothing (a value-returning one answers 0).
template <class Sig>
struct WeaponSlot;
template <class R, class... A>
struct WeaponSlot<R(A...)> {
  static R fn(o_quelmWeapon*, A...) {
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

}  // namespace

int GLweaponAmmo(const TXslObject* player, int w, int launcherKind, bool all) {
  if (!player || !GLslcppObjectIsA(player, "player_beine")) return 0;
  const auto* p = static_cast<const o_player_beine*>(player);
  switch (w) {
    case kWeaponGripper:
      return 99;
    case kWeaponScatterer:
    case kWeaponAccelerator:
      return p->partikel;
    case kWeaponLightning:
    case kWeaponBlaster:
      return p->ez;
    case kWeaponLaser:
    case kWeaponRepulsor:
      return int(p->trillium);
    case kWeaponLauncher: {
      if (!all) return launcherKind >= 0 && launcherKind < kPlayerLauncherKinds ? p->projektile[launcherKind] : 0;
      int sum = 0;
      for (int k = 0; k < kPlayerLauncherKinds; ++k) sum += p->projektile[k];
      return sum;
    }
    default:
      return 0;
  }
}

bool GLweaponAllowedAtDepth(int w, float depth) {
  return depth <= kWeaponDeepWater || w == kWeaponGripper || w == kWeaponRepulsor;
}

void SLregisterQuelmWeapon() {
  if (GLslcppClassFind(GLcrc32("quelmWeapon"))) return;
  SLclass<o_quelmWeapon, o_baseanim> c("quelmWeapon", 4);
  c.init<&fB_quelmWeapon__666init>().exit<&fB_quelmWeapon__666exit>();
  c.method<&WeaponSlot<void()>::fn>(slot_baseanim_createCurrentShot)
      .method<&fC_quelmWeapon_waffeImIngameMenuAnAus>(slot_quelmWeapon_waffeImIngameMenuAnAus)
      .method<&fB_quelmWeapon_ausSniperZoomModusRaus>(slot_quelmWeapon_ausSniperZoomModusRaus)
      .method<&WeaponSlot<void()>::fn>(slot_quelmWeapon_ein_zoom_sample_spielen)
      .method<&WeaponSlot<void()>::fn>(slot_quelmWeapon_aus_zoom_sample_spielen)
      .method<&fB_quelmWeapon_last_oder_waffe_darstellen>(slot_quelmWeapon_last_oder_waffe_darstellen)
      .method<&WeaponSlot<void()>::fn>(slot_quelmWeapon_moerserRauchNachSchussAbspielen)
      .method<&fB_quelmWeapon_nachladenDerWaffeStarten>(slot_quelmWeapon_nachladenDerWaffeStarten)
      .method<&WeaponSlot<void()>::fn>(slot_quelmWeapon_spieleNachladeAnimation)
      .method<&fB_quelmWeapon_start_animation>(slot_quelmWeapon_start_animation)
      .method<&fB_quelmWeapon_zoomenAufgrundVonWaendenErlaubt>(slot_quelmWeapon_zoomenAufgrundVonWaendenErlaubt)
      .method<&WeaponSlot<void(r_vector&, r_vector&)>::fn>(slot_quelmWeapon_holeQuelmWaffenAustrittsPosition)
      .method<&WeaponSlot<void(r_vector&, r_vector&)>::fn>(slot_quelmWeapon_krempelHaltepunktPosHolen)
      .method<&WeaponSlot<void(int)>::fn>(slot_quelmWeapon_blitzWiederNeuErzeugen)
      .method<&WeaponSlot<void(int)>::fn>(slot_quelmWeapon_blitzAbschalten)
      .method<&WeaponSlot<void()>::fn>(slot_quelmWeapon_stoppeRepulsorAufladesound)
      .method<&WeaponSlot<void()>::fn>(slot_quelmWeapon_spieleRepulsorAufladesound)
      .method<&WeaponSlot<void()>::fn>(slot_quelmWeapon_spieleRepulsorIdleSound)
      .method<&WeaponSlot<void()>::fn>(slot_quelmWeapon_spieleRepulsorAufgeladenSound)
      .method<&fC_quelmWeapon_spieleRepulsorHitSound>(slot_quelmWeapon_spieleRepulsorHitSound)
      .method<&fB_quelmWeapon_ist_mit_dem_sound_der_hierspielende_spieler_gemeint>(
          slot_quelmWeapon_ist_mit_dem_sound_der_hierspielende_spieler_gemeint)
      .method<&WeaponSlot<void()>::fn>(slot_quelmWeapon_spiele_pstreuer_walze_start)
      .method<&WeaponSlot<void()>::fn>(slot_quelmWeapon_spiele_pstreuer_walze_loop)
      .method<&WeaponSlot<void()>::fn>(slot_quelmWeapon_spiele_pstreuer_walze_stop)
      .method<&WeaponSlot<void()>::fn>(slot_quelmWeapon_auszoomenEvtlNachPStreuer_Sofort_Bewirken)
      .method<&WeaponSlot<void()>::fn>(slot_quelmWeapon_auszoomenEvtlNachPStreuerBewirken)
      .method<&fB_quelmWeapon_schussAnimationBeendenUndWerteSetzten>(
          slot_quelmWeapon_schussAnimationBeendenUndWerteSetzten)
      .method<&fB_quelmWeapon_anzahlVerschossenerGeschosseErhoehen>(
          slot_quelmWeapon_anzahlVerschossenerGeschosseErhoehen)
      .method<&WeaponSlot<void()>::fn>(slot_quelmWeapon_rauch_beim_auslaufen_des_pstreuers_erzeugen_starten)
      .method<&WeaponSlot<void()>::fn>(slot_quelmWeapon_rauch_beim_auslaufen_des_pstreuers_erzeugen)
      .method<&WeaponSlot<void(r_vector&, float)>::fn>(slot_quelmWeapon_ausQuelmAusrichtungNormiertenVektorErzeugen)
      .method<&WeaponSlot<void(r_vector&, r_vector&, r_vector&, float, int)>::fn>(slot_quelmWeapon_partikel_traceline)
      .method<&WeaponSlot<void(TXslObject*, TXslObject*, int)>::fn>(
          slot_quelmWeapon_damage_aufgrund_von_traceline_machen)
      .method<&WeaponSlot<void(r_vector&, TXslObject*&, TXslObject*&, int&)>::fn>(
          slot_quelmWeapon_treffer_objekt_und_entity_am_zielpunkt_suchen)
      .method<&WeaponSlot<void(float)>::fn>(slot_quelmWeapon_subCurrentAmmo)
      .method<&fC_quelmWeapon_getCurrentAmmo>(slot_quelmWeapon_getCurrentAmmo)
      .method<&WeaponSlot<void(int, int&, int&)>::fn>(slot_quelmWeapon_testCurrentAndNextWeapon)
      .method<&fC_quelmWeapon_testAndSetCurrentAndNextWeapon>(slot_quelmWeapon_testAndSetCurrentAndNextWeapon)
      .method<&fC_quelmWeapon_mitAnimationAufWaffenVeraenderungReagieren>(
          slot_quelmWeapon_mitAnimationAufWaffenVeraenderungReagieren)
      .method<&fD_quelmWeapon_istWaffeUnterWasserErlaubt>(slot_quelmWeapon_istWaffeUnterWasserErlaubt)
      .method<&fB_quelmWeapon_nextWeapon>(slot_quelmWeapon_nextWeapon)
      .method<&fB_quelmWeapon_previousWeapon>(slot_quelmWeapon_previousWeapon)
      .method<&fB_quelmWeapon_besteWaffeEinschalten>(slot_quelmWeapon_besteWaffeEinschalten)
      .method<&fB_quelmWeapon_nextMoerserAmmo>(slot_quelmWeapon_nextMoerserAmmo)
      .method<&fC_quelmWeapon_ins_wasser_eingetaucht_also_beste_waffe_waehlen>(
          slot_quelmWeapon_ins_wasser_eingetaucht_also_beste_waffe_waehlen)
      .method<&fC_quelmWeapon_setMoerserAmmo>(slot_quelmWeapon_setMoerserAmmo)
      .method<&WeaponSlot<void(r_vector&, r_vector&)>::fn>(
          slot_quelmWeapon_holeQuelmWaffenAustrittsPosition_nicht_screenQuelm)
      .method<&WeaponSlot<void(r_vector&, r_vector&, r_vector&, int&)>::fn>(slot_quelmWeapon_createPLaserShot)
      .method<&WeaponSlot<void(r_vector&, r_vector&, r_vector&, int&)>::fn>(slot_quelmWeapon_createBlasterShot)
      .method<&WeaponSlot<void(r_vector&, r_vector&, r_vector&, int&, int)>::fn>(slot_quelmWeapon_createMoerserShot)
      .method<&WeaponSlot<void(int)>::fn>(slot_quelmWeapon_net_create_dummy_shot);
  c.state<nullptr, &s1_quelmWeapon_start>("start")
      .state<nullptr, &s1_quelmWeapon_nothing>("z_network_death")
      .state<nullptr, &s1_quelmWeapon_z_network_dummy>("z_network_dummy")
      .state<nullptr, &s1_quelmWeapon_nothing>("animation")
      .state<nullptr, &s1_quelmWeapon_nothing>("auslaufen");
  c.fields(&o_quelmWeapon::welt, &o_quelmWeapon::optionen, &o_quelmWeapon::besitzer, &o_quelmWeapon::weitere,
           &o_quelmWeapon::moerser_rauch, &o_quelmWeapon::raketen_ziel, &o_quelmWeapon::pstreuer_rauch)
      .slots(kQuelmWeaponSlots + 4)
      .add();
}
