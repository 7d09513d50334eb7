// The head turret: its record, construction, mounts, and the states that idle or follow the body's animation.
// Aiming and firing slots are registered with empty bodies until the drone's combat is written.
#include "game/scripts/drone/sl_drohnenkopf.h"

#include <type_traits>

#include "core/xcrc32.h"
#include "game/physics.h"
#include "game/scripts/drone/sl_drohne.h"

namespace {

using K = o_drohnenkopf_defs;

constexpr uint32_t kHeadFlag = 0x8;
constexpr int32_t kHeadPartsAll = 24;

template <class R, class... A>
R fX_drohnenkopf_defs_nothing(K*, A...) {
  if constexpr (!std::is_void_v<R>) return R{};
}
template <class Sig>
struct NothingOf;
template <class R, class... A>
struct NothingOf<R(A...)> {
  static constexpr auto fn = &fX_drohnenkopf_defs_nothing<R, A...>;
};
template <class Sig>
void placeholder(SLclass<K, o_baseanim>& c, int slot) {
  c.method<NothingOf<Sig>::fn>(SLslot<Sig>{slot});
}

K* fE_drohnenkopf_defs__666init(K* self, int model, r_vector origin, TXslObject* owner) {
  fE_baseanim__666init(self, model, origin, 0);
  SL_call(self, slot_baseanim_clear_shtFrames);
  self->drohne = owner;
  self->flags |= kHeadFlag;
  return self;
}

void fB_drohnenkopf_defs_stelle_drohnenwaffen_ein(K* self) {
  int32_t mask = kHeadPartsAll;
  if (self->kopfbestueckung & kHeadLaser) mask = 16;
  if (self->kopfbestueckung & kHeadMortar) mask &= ~0x10;
  self->w40 = mask;
}

// The body's animation, so the head moves with it while the body is hit or dies.
void followBody(K* self) {
  TXslObject* d = self->drohne.get();
  if (!d) return;
  for (int w = 18; w <= 20; ++w) GLwordFloat(self, w) = GLwordFloat(d, w);
}

void s1_drohnenkopf_defs_idle(K*) {}
void s_drohnenkopf_ai_wait(o_drohnenkopf* self) {
  GLwordFloat(self, 18) = GLwordFloat(self, 19) = kDroneIdle.start;
  GLwordFloat(self, 20) = kDroneIdle.end;
  self->flags &= ~(kBaseSequenceEnded | kBaseHoldAtEnd);
}
void s1_drohnenkopf_ai_wait(o_drohnenkopf*) {}
void s1_drohnenkopf_follow(o_drohnenkopf* self) { followBody(self); }
void s1_drohnenkopf_start(o_drohnenkopf* self) { SL_stateset(self, GLcrc32("ai_wait")); }

}  // namespace

o_drohnenkopf_defs* GLdroneHeadOf(TXslObject* drone) {
  if (!drone || !GLslcppObjectIsA(drone, "drohne_defs")) return nullptr;
  TXslObject* k = static_cast<o_drohne_defs*>(drone)->kopf.get();
  return k && GLslcppObjectIsA(k, "drohnenkopf_defs") ? static_cast<o_drohnenkopf_defs*>(k) : nullptr;
}

void SLregisterDroneHead() {
  if (GLslcppClassFind(GLcrc32("drohnenkopf"))) return;
  if (!GLslcppClassFind(GLcrc32("baseanim"))) SLregisterBaseanim();
  SLclass<K, o_baseanim> c("drohnenkopf_defs", 3);
  c.init<&fE_drohnenkopf_defs__666init>().method<&fB_drohnenkopf_defs_stelle_drohnenwaffen_ein>(
      slot_drohnenkopf_stelle_drohnenwaffen_ein);
  placeholder<void()>(c, kDkNormalisiereAusrichtung);
  placeholder<void()>(c, kDkRichteInNormalRichtingAus);
  placeholder<void(r_vector&, r_vector&, r_vector&)>(c, kDkHoleAugpunktZielpunktUndWinkel);
  placeholder<void()>(c, kDkRichteInRichtingZielAus);
  placeholder<int(float)>(c, kDkIstSchonAusgerichtet);
  placeholder<void(r_vector&, r_vector&)>(c, kDkVectoangle);
  placeholder<void(TXslObject*)>(c, kDkZielGegnerSetzenUndVernichten);
  placeholder<int()>(c, kDkAgiereEigenstaendig);
  placeholder<int(float)>(c, kDkSeitLetzterAbfrageNZeitVergangen);
  placeholder<void(int&, int&)>(c, kDkWaffeUndMunitionDa);
  placeholder<void()>(c, kDkProjektilZumAbschussFestlegen);
  placeholder<int()>(c, kDkStarteSchussanvisieren);
  placeholder<void()>(c, kDkStartShotAnimOX);
  placeholder<void()>(c, kDkStartShotAnimXO);
  placeholder<void()>(c, kDkStartShotAnimXX);
  placeholder<int()>(c, kDkStarteSchussanimation);
  placeholder<void()>(c, kDkEndAttack);
  placeholder<int()>(c, kDkKannDrohnenkopfTargBaseSehen);
  placeholder<void()>(c, kDkBlitzFallsNochVorhandenWiederEntfernen);
  placeholder<void()>(c, kDkStartOx);
  placeholder<void()>(c, kDkStartXo);
  placeholder<void(r_vector&, r_vector&, r_vector&, int)>(c, kDkGetShotPositionAndAngle);
  placeholder<int()>(c, kDkFindEnemy);
  c.state<nullptr, &s1_drohnenkopf_defs_idle>("ai_wait")
      .state<nullptr, &s1_drohnenkopf_defs_idle>("ai_look")
      .state<nullptr, &s1_drohnenkopf_defs_idle>("ai_look_2")
      .state<nullptr, &s1_drohnenkopf_defs_idle>("ai_schussanvisieren")
      .state<nullptr, &s1_drohnenkopf_defs_idle>("ai_attack_xx")
      .state<nullptr, &s1_drohnenkopf_defs_idle>("ai_attack_ox")
      .state<nullptr, &s1_drohnenkopf_defs_idle>("ai_attack_xo")
      .fields(&K::drohne, &K::ziel, &K::naechstes_ziel)
      .slots(kDrohnenkopfDefsSlots)
      .add();
  SLclass<o_drohnenkopf, K>("drohnenkopf", 3)
      .state<nullptr, &s1_drohnenkopf_start>("start")
      .state<&s_drohnenkopf_ai_wait, &s1_drohnenkopf_ai_wait>("ai_wait")
      .state<nullptr, &s1_drohnenkopf_defs_idle>("ai_look")
      .state<nullptr, &s1_drohnenkopf_defs_idle>("ai_look_2")
      .state<nullptr, &s1_drohnenkopf_follow>("ai_look_uebernehmen")
      .state<nullptr, &s1_drohnenkopf_follow>("ai_death")
      .slots(kDrohnenkopfSlots)
      .add();
}
