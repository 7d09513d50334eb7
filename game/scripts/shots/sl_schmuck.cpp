// Decorations: a model set into the world with its angles; the player's touch sets it drifting upwards.
#include "game/scripts/shots/sl_schmuck.h"

#include <cstring>
#include <iterator>
#include <utility>

#include "core/xcrc32.h"

namespace sl_schmuck {
namespace {

constexpr uint32_t kSchmuckNoShadowFlag = 0x8000;

o_schmuck* fE_schmuck__666init(o_schmuck* self, r_vector& position, r_vector& angles, int modelId) {
  if (modelId != 0) GLbaseInit(self, modelId, position, 0);
  self->position = {position.x, position.y, position.z};
  self->flags &= ~kSchmuckNoShadowFlag;
  self->angles = {angles.x, angles.y, angles.z};
  return self;
}

// The motion vector of `base` (words 42-44).
void setVelocity(o_schmuck* self, const CXvec3& v) {
  const float w[3] = {v.x, v.y, v.z};
  std::memcpy(self->w42, w, sizeof w);
}

void fC_schmuck_touchedObject(o_schmuck* self, TXslObject* other) {
  if (other && GLslcppObjectType(other) == GLcrc32("player")) setVelocity(self, kSchmuckTouchVelocity);
}

// Each kind is its own class, so its own record type.
template <size_t K>
struct o_schmuck_kind : o_schmuck {};
static_assert(sizeof(o_schmuck_kind<0>) == sizeof(o_schmuck));

template <size_t K>
o_schmuck_kind<K>* fD_schmuck_kind__666init(o_schmuck_kind<K>* self, r_vector& position, r_vector& angles) {
  fE_schmuck__666init(self, position, angles, int(kSchmuckKinds[K].model));
  return self;
}

template <size_t... K>
void registerKinds(std::index_sequence<K...>) {
  (SLclass<o_schmuck_kind<K>, o_schmuck>(kSchmuckKinds[K].className, 1)
       .template init<&fD_schmuck_kind__666init<K>>()
       .add(),
   ...);
}

}  // namespace
}  // namespace sl_schmuck

void SLregisterSchmuck() {
  using namespace sl_schmuck;
  SLclass<o_schmuck, o_base>("schmuck", 1)
      .init<&fE_schmuck__666init>()
      .method<&fC_schmuck_touchedObject>(slot_base_touchedObject)
      .add();
  registerKinds(std::make_index_sequence<std::size(kSchmuckKinds)>());
}
