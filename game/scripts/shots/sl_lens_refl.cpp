// `lens_refl`: a lens reflection at a window. It makes a `lens`, a model the host draws in camera space, while a
// camera exists, and every step turns it toward the level's player and places it in front of the first camera.
#include <cmath>
#include <numbers>

#include "core/xcrc32.h"
#include "game/scripts/shots/sl_fx_entities.h"
#include "game/scripts/world/sl_event_support.h"
#include "natives/xsl_nat_entity.h"

namespace sl_lens_refl {
namespace {

constexpr uint32_t kLensReflModelWord = 0xA000FD16u;
constexpr float kRadToDeg = 57.295776f;
constexpr float kLensSideScale = 0.001f;
constexpr float kLensHeightScale = 0.00075f;

o_camera* firstCamera() {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "camera")) return static_cast<o_camera*>(o);
  return nullptr;
}

// Whether a level point is in the camera's view: ahead of it and inside its field, which spans 90 degrees across
// and three quarters of that up and down, narrowed by the camera's field-of-view factor.
bool inView(const o_camera* c, const CXvec3& point) {
  const float* w = reinterpret_cast<const float*>(c);
  const float toRad = std::numbers::pi_v<float> / 180.0f;
  const CXmat4 turn = CXmat4::Rz(w[9] * toRad) * CXmat4::Rx(w[7] * toRad) * CXmat4::Ry(w[8] * toRad);
  CXvec3 v;
  turn.mulL3x3(v, point - CXvec3{w[10], w[11], w[12]});
  const float factor = c->w16.z > 0 ? c->w16.z : 1.0f;
  return v.z > 0 && std::fabs(v.x) <= v.z * factor && std::fabs(v.y) <= v.z * 0.75f * factor;
}

o_lens* fB_lens__666init(o_lens* self, r_vector& position) {
  self->model = int(kLensModel);
  self->scale = {kLensScale, kLensScale, kLensScale};
  self->position = {position.x, position.y, position.z};
  return self;
}

o_lens_refl* fC_lens_refl__666init(o_lens_refl* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  r_vector at{0, 0, 0};
  fD_lev1entityvector(self->index, GLcrc32("origin"), at);
  self->pivot = {at.x, at.y, at.z};
  self->modelWord = kLensReflModelWord;
  self->scaleWord = 1.0f;
  return self;
}

void fB_lens_refl_erstelle_Effect(o_lens_refl* self) {
  if (!firstCamera()) return;
  if (self->lens.get()) return;
  r_vector at{self->pivot.x, self->pivot.y, self->pivot.z};
  self->lens = static_cast<o_lens*>(SL_newByName<r_vector&>("lens", at));
}

void fB_lens_refl_destroy_Effect(o_lens_refl* self) {
  if (o_lens* lens = self->lens.get()) GLslcppDestroyObject(lens);
  self->lens = nullptr;
}

// Without a player (the menu, a dead or a remote one) there is nothing to face: the step is skipped.
void s1_lens_refl_start(o_lens_refl* self) {
  o_lens* lens = self->lens.get();
  if (!lens) return;
  const TXslObject* found = GLeventLevelSlot0();
  if (!found || !GLslcppObjectIsA(found, "base")) return;
  const CXvec3 p = static_cast<const o_base*>(found)->position;
  const CXvec3 o = self->pivot;
  const float dz = p.z - o.z;
  lens->angles.y = CXvec2(dz, p.x - o.x).angle() * kRadToDeg;
  lens->angles.x = CXvec2(dz, p.y - o.y - 1).angle() * kRadToDeg;
  const o_camera* c = firstCamera();
  if (!c) return;
  const float w = c->w19, h = c->w20, d = c->w21;
  lens->position = {o.x / d * kLensSideScale, o.y / (d / (w / h)) * kLensHeightScale, d};
  // A reflection of a window behind the player would be plainly wrong: shown only while the window is in view.
  lens->model = inView(c, o) ? int(kLensModel) : 0;
}

// The body follows at once, in the same step.
void s_lens_refl_start(o_lens_refl* self) { SL_call(self, slot_fx_erstelle_Effect); }
void s_lens_refl_stop(o_lens_refl* self) { SL_call(self, slot_fx_destroy_Effect); }
void s1_lens_refl_rest(o_lens_refl*) {}

}  // namespace
}  // namespace sl_lens_refl

void SLregisterLensRefl() {
  using namespace sl_lens_refl;
  SLclass<o_lens, o_base_nocam>("lens", 1).init<&fB_lens__666init>().slots(5).add();
  SLclass<o_lens_refl, o_global_entity>("lens_refl", 1)
      .init<&fC_lens_refl__666init>()
      .method<&fB_lens_refl_erstelle_Effect>(slot_fx_erstelle_Effect)
      .method<&fB_lens_refl_destroy_Effect>(slot_fx_destroy_Effect)
      .state<&s_lens_refl_start, &s1_lens_refl_start>("start")
      .state<&s_lens_refl_stop, &s1_lens_refl_rest>("stop")
      .fields(&o_lens_refl::lens)
      .slots(kGlobalEntitySlots + 3)
      .add();
}
