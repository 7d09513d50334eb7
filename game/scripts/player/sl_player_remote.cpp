// The remote copy of a network player: it stands in for a player on another machine (`z_network_dummy`), has no
// view of its own and is moved by the network; a dead copy shows its blood pool, leaves its weapon and goes
// after its removal time (`network_death`). Also the weapon a dead player leaves, the blood of a hit seen from
// afar and the network appearance.
#include "game/scripts/player/sl_player_remote.h"

#include "game/scripts/menu/sl_options.h"
#include "game/scripts/player/sl_goodies.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_oben.h"
#include "game/scripts/player/sl_player_slots.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/shots/sl_fx_sprite.h"

namespace sl_player_remote {
namespace {

// The copy takes no physics step (the network places it) and holds at a sequence's end (the network names the
// next one).
constexpr uint32_t kRemoteNoPhysics = 0x40;
constexpr uint32_t kRemoteHoldAtEnd = 0x80;
constexpr float kDropHeight = 1.0f;
constexpr float kHitSpriteRise = 0.5f;
constexpr float kHitSpriteScale = 0.1f;
constexpr float kHitSpriteStart = 1.0f;
constexpr float kHitSpriteEnd = 1.4333333f;
constexpr float kHitSpriteEndReduced = 2.2666667f;
constexpr int kAmbient = 3, kDiffuse = 6;  // triples in a material's light words

o_quelmWeapon* weaponOf(o_player_beine* self) {
  TXslObject* w = self->waffe.get();
  return w && GLslcppObjectIsA(w, "quelmWeapon") ? static_cast<o_quelmWeapon*>(w) : nullptr;
}

void destroy(SLref<>& ref) {
  if (TXslObject* o = ref.get()) SL_die(o);
  ref = nullptr;
}

bool reducedBlood() {
  const o_options* o = GLoptionsObject();
  return o && o->non_index_version;
}

// ---------------------------------------------------------------- the weapon left behind

void fC_player_beine_waffe_des_toten_aufhebbar_machen(o_player_beine* self, int drop) {
  o_quelmWeapon* w = weaponOf(self);
  const int inHand = w ? w->aktuelle_waffe : 0;
  if (drop && inHand >= 1 && inHand <= 7) {
    r_vector at{self->position.x, self->position.y - kDropHeight, self->position.z};
    TXslObject* item = nullptr;
    fD_createItem_goodie(at, kDroppedWeaponGoodie[size_t(inHand)], item);
  }
  // Only the gripper arm stays.
  self->waffe_vorhanden[0] = 1;
  for (int i = 1; i < kPlayerWeapons; ++i) self->waffe_vorhanden[i] = 0;
  if (w) {
    w->aktuelle_waffe = 0;
    w->model = 0;
  }
}

// ---------------------------------------------------------------- a hit seen from afar

// One sprite per hit: the mark is cleared with the sprite made.
void fB_player_beine_blut_einschuss_effekt_machen(o_player_beine* self) {
  if (!self->netz_treffer_effekt) return;
  self->netz_treffer_effekt = 0;
  const bool reduced = reducedBlood();
  r_vector at{self->netz_treffer_position.x, self->netz_treffer_position.y - kHitSpriteRise,
              self->netz_treffer_position.z};
  auto* s = SL_new<o_fx_sprite_mult, int, r_vector&, float, float, float, float>(
      int(reduced ? kRemoteHitSpriteReduced : kRemoteHitSprite), at, kHitSpriteScale, kHitSpriteStart,
      reduced ? kHitSpriteEndReduced : kHitSpriteEnd, 1.0f);
  if (s) s->angles = self->angles;
}

// ---------------------------------------------------------------- appearance

bool networkModel(int model) {
  const uint32_t m = uint32_t(model);
  return m == 0xA000CC01u || m == 0xA000CB81u || m == 0xA000CB01u;
}

// The colour (0xRRGGBB) goes into the named material's ambient and diffuse triples.
void paint(o_base* body, int material, int colour) {
  const int i = SL_call(body, slot_base_findmaterial, material);
  if (i < 0) return;
  float* light = body->materials[i].material.light;
  const float rgb[3] = {float((colour >> 16) & 0xFF) / 255, float((colour >> 8) & 0xFF) / 255,
                        float(colour & 0xFF) / 255};
  for (int k = 0; k < 3; ++k) light[kAmbient + k] = light[kDiffuse + k] = rgb[k];
}

o_base* upperBody(o_player_beine* self) {
  TXslObject* o = self->oben.get();
  return o && GLslcppObjectIsA(o, "base") ? static_cast<o_base*>(o) : nullptr;
}

void fD_player_beine_setcolor(o_player_beine* self, int material, int colour) { paint(self, material, colour); }

template <int N>
void fC_player_beine_farbe_setzen(o_player_beine* self, int colour) {
  const int material = int(kNetColourMaterials[N]);
  paint(self, material, colour);
  if (o_base* oben = upperBody(self)) paint(oben, material, colour);
}

// Legs and upper body of a network character get their colour materials (once: a respawn or a second colouring
// adds none); other models have none.
int fB_player_beine_set_network_materials(o_player_beine* self) {
  if (!networkModel(self->model)) return 0;
  for (o_base* body : {static_cast<o_base*>(self), upperBody(self)}) {
    if (!body) continue;
    for (const uint32_t key : kNetColourMaterials)
      if (SL_call(body, slot_base_findmaterial, int(key)) < 0) SL_call(body, slot_base_addmaterial, int(key));
  }
  return 1;
}

void fD_player_beine_set_network_colors(o_player_beine* self, int c1, int c2, int c3) {
  self->farben[0] = c1;
  self->farben[1] = c2;
  self->farben[2] = c3;
  if (!SL_call(self, slot_player_beine_set_network_materials)) return;
  SL_call(self, slot_player_beine_farbe_1_setzen, c1);
  SL_call(self, slot_player_beine_farbe_2_setzen, c2);
  SL_call(self, slot_player_beine_farbe_3_setzen, c3);
}

// ---------------------------------------------------------------- states

void s_player_beine_z_network_dummy(o_player_beine* self) {
  destroy(self->kamera);
  destroy(self->screen);
  destroy(self->quickmenu);
  destroy(self->cursor);
  self->flags &= ~kPlayerOwnView;
  self->flags |= kRemoteNoPhysics | kRemoteHoldAtEnd;
  self->blutlache_an = 1;
}
void s1_player_beine_z_network_dummy(o_player_beine* self) {
  // A shot of this machine that hit the copy shows its blood here.
  SL_call(self, slot_player_beine_blut_einschuss_effekt_machen);
  if (!self->netz_tot) return;
  self->tot = 1;
  SL_stateset(self, GLcrc32("network_death"));
}

void s_player_beine_network_death(o_player_beine* self) {
  SL_call(self, slot_player_beine_waffe_des_toten_aufhebbar_machen, 0);
  if (o_quelmWeapon* w = weaponOf(self)) {
    destroy(w->moerser_rauch);
    SL_stateset(w, GLcrc32("z_network_death"));
  }
}

void s1_player_beine_network_death(o_player_beine* self) {
  SL_call(self, slot_player_beine_blutlache);
  if (self->netz_tod_zeit <= 0) return;
  if (!(self->flags & kPlayerAirborne)) self->flags |= kPlayerNoPhysics;
  if (GLplayerLevelTime(self) < self->netz_tod_zeit) return;
  destroy(self->waffe);
  destroy(self->oben);
  destroy(self->inventar);
  SL_die(self);
}

}  // namespace
}  // namespace sl_player_remote

void SLplayerRemoteMethods(SLplayerBeineClass& c) {
  using namespace sl_player_remote;
  c.method<&fC_player_beine_waffe_des_toten_aufhebbar_machen>(slot_player_beine_waffe_des_toten_aufhebbar_machen)
      .method<&fB_player_beine_blut_einschuss_effekt_machen>(slot_player_beine_blut_einschuss_effekt_machen)
      .method<&fB_player_beine_set_network_materials>(slot_player_beine_set_network_materials)
      .method<&fD_player_beine_set_network_colors>(slot_player_beine_set_network_colors)
      .method<&fD_player_beine_setcolor>(slot_player_beine_setcolor)
      .method<&fC_player_beine_farbe_setzen<0>>(slot_player_beine_farbe_1_setzen)
      .method<&fC_player_beine_farbe_setzen<1>>(slot_player_beine_farbe_2_setzen)
      .method<&fC_player_beine_farbe_setzen<2>>(slot_player_beine_farbe_3_setzen);
}

void SLplayerRemoteStates(SLplayerBeineClass& c) {
  using namespace sl_player_remote;
  c.state<&s_player_beine_z_network_dummy, &s1_player_beine_z_network_dummy>("z_network_dummy")
      .state<&s_player_beine_network_death, &s1_player_beine_network_death>("network_death");
}
