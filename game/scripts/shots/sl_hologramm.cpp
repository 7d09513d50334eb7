// The decoy the hologram charge leaves: it shows the player's model and upper body, copies the player's animation
// each step, grows once its projector field is up, stands 20 s and sinks. The player keeps a list of his decoys;
// a decoy that ends gives its place in the list to the last one.
#include "game/scripts/shots/sl_hologramm.h"

#include <algorithm>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/player/sl_player_beine.h"

namespace sl_hologramm {
namespace {

constexpr uint32_t kDownCrc = GLcrc32("down");
constexpr uint32_t kDeathCrc = GLcrc32("death");
constexpr uint32_t kFeldaufbauCrc = GLcrc32("feldaufbau");
constexpr uint32_t kStayCrc = GLcrc32("stay");
constexpr uint32_t kFlag8000 = 0x8000;

[[noreturn]] void die(TXslObject* self) {
  SL_die(self);
  SL_exit();
}

void toState(TXslObject* self, uint32_t crc) {
  SL_stateset(self, crc);
  SL_exit();
}

float toward(float from, float to, float step) {
  if (from < to) return std::min(from + step, to);
  return std::max(from - step, to);
}

// The animation words: frame, sequence start, sequence end.
int32_t* animWords(o_base* b) { return b->w18; }

o_player_beine* playerOf(const o_quelm_holo* self) {
  TXslObject* p = self->sourcePlayer.get();
  return p && GLslcppObjectIsA(p, "player_beine") ? static_cast<o_player_beine*>(p) : nullptr;
}

// ---------------------------------------------------------------- quelm_holo

void s1_quelm_holo_start(o_quelm_holo* self) {
  o_player_beine* player = playerOf(self);
  if (!player) die(self);
  if (self->growing) self->scale.y = toward(self->scale.y, 1.0f, SL_curdeltatime);
  std::copy_n(animWords(player), 3, animWords(self));
  self->angles.y = -player->angles.y;
  if (self->stateTime > kHoloStandTime) {
    self->sinking = 1;
    toState(self, kDownCrc);
  }
}

void s1_quelm_holo_down(o_quelm_holo* self) {
  self->scale.y = toward(self->scale.y, 0.0f, 2.0f * SL_curdeltatime);
  if (self->scale.y == 0.0f) toState(self, kDeathCrc);
}

// Leaves the player's list: the last decoy takes the freed place. Entries of decoys that went without passing
// here (their tracked references are null by now) are dropped, and every decoy left learns its index again.
void leaveList(o_quelm_holo* self) {
  o_player_beine* player = playerOf(self);
  if (!player) return;
  SLvec<SLref<>>& list = player->hologramme;
  const int i = self->listIndex;
  if (i >= 0 && i < list.size() && list[i].get() == self) {
    const int last = list.size() - 1;
    list[i] = list[last].get();
    list.remove(last);
  }
  for (int k = 0; k < list.size();) {
    auto* h = static_cast<o_quelm_holo*>(list[k].get());
    if (!h) {
      list.remove(k);
      continue;
    }
    h->listIndex = k++;
  }
}

void s1_quelm_holo_death(o_quelm_holo* self) {
  leaveList(self);
  die(self);
}

// ---------------------------------------------------------------- quelm_hologramm_eff

bool animationEnded(const o_base* b) { return (b->flags & kBaseSequenceEnded) != 0; }

void s1_hologramm_eff_start(o_quelm_hologramm_eff* self) {
  if (!self->hologram.get()) die(self);
  SL_call(self, slot_baseanim_setAnim, kHoloFieldOpen);
  toState(self, kFeldaufbauCrc);
}

void s1_hologramm_eff_feldaufbau(o_quelm_hologramm_eff* self) {
  if (!animationEnded(self)) return;
  auto* holo = static_cast<o_quelm_holo*>(self->hologram.get());
  if (!holo) die(self);
  holo->growing = 1;
  SL_call(self, slot_baseanim_setAnim, kHoloFieldBuild);
  toState(self, kStayCrc);
}

void s1_hologramm_eff_stay(o_quelm_hologramm_eff* self) {
  const bool ended = animationEnded(self);
  if (ended)
    for (int w = 18; w <= 20; ++w) GLwordFloat(self, w) = 1.0f / 30.0f;
  auto* holo = static_cast<o_quelm_holo*>(self->hologram.get());
  if (!holo) die(self);
  // The closing sequence once per run: setting it every step would hold it at its first picture.
  if (holo->sinking && ended) SL_call(self, slot_baseanim_setAnim, kHoloFieldClose);
}

void s1_hologramm_eff_death(o_quelm_hologramm_eff* self) { die(self); }

}  // namespace
}  // namespace sl_hologramm

o_quelm_holo* fC_quelm_holo__666init(o_quelm_holo* self, TXslObject* player, r_vector& position) {
  using namespace sl_hologramm;
  auto* p = player && GLslcppObjectIsA(player, "player_beine") ? static_cast<o_player_beine*>(player) : nullptr;
  GLbaseInit(self, p ? p->model : 0, position, 0);
  self->sourcePlayer = player;
  if (p) self->objects[0] = p->objects[0].get();
  self->flags &= ~kFlag8000;
  self->flags |= kHoloFlags;
  if (p) {
    self->listIndex = p->hologramme.size();
    p->hologramme.push() = self;
  }
  self->scale.y = 0;
  auto* field = SL_new<o_quelm_hologramm_eff, r_vector&>(position);
  self->fieldEffect = field;
  field->hologram = self;
  return self;
}

o_quelm_hologramm_eff* fB_quelm_hologramm_eff__666init(o_quelm_hologramm_eff* self, r_vector& position) {
  using namespace sl_hologramm;
  fE_baseanim__666init(self, int(kHoloFieldModel), position, 0);
  self->flags &= ~kFlag8000;
  self->flags |= 0x8 | 0x40;
  return self;
}

void SLregisterHologramm() {
  using namespace sl_hologramm;
  if (GLslcppClassFind(GLcrc32("quelm_holo"))) return;
  SLclass<o_quelm_holo, o_base>("quelm_holo", 1)
      .init<&fC_quelm_holo__666init>()
      .state<nullptr, &s1_quelm_holo_start>("start")
      .state<nullptr, &s1_quelm_holo_down>("down")
      .state<nullptr, &s1_quelm_holo_death>("death")
      .fields(&o_quelm_holo::sourcePlayer, &o_quelm_holo::fieldEffect)
      .slots(25)
      .add();
  SLclass<o_quelm_hologramm_eff, o_baseanim>("quelm_hologramm_eff", 1)
      .init<&fB_quelm_hologramm_eff__666init>()
      .state<nullptr, &s1_hologramm_eff_start>("start")
      .state<nullptr, &s1_hologramm_eff_feldaufbau>("feldaufbau")
      .state<nullptr, &s1_hologramm_eff_stay>("stay")
      .state<nullptr, &s1_hologramm_eff_death>("death")
      .fields(&o_quelm_hologramm_eff::hologram)
      .slots(33)
      .add();
}
