// Device scenarios: the game's device classes on levels built in code, stepped frame by frame with the motion pass.
#include "devices_fixture.h"

#include <cstdio>

#include "core/xcrc32.h"
#include "core/xsl_id.h"
#include "game/physics/moves.h"
#include "game/scripts/world/sl_initexit.h"
#include "game/scripts/world/sl_level.h"
#include "level/xlev1_load.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_natives.h"

namespace {

// Level text uses 1/32 units with the height last and pointing up, while y here points down. The
// point (6, -1, 6.5) becomes "192 208 32".
std::string levelText(const CXvec3& p) {
  char text[96];
  std::snprintf(text, sizeof text, "%g %g %g", double(p.x * 32), double(p.z * 32), double(-p.y * 32));
  return text;
}

// loadDevices creates objects for these classes only; a level entity of another class is passed
// over without a message, so a new device class has to be added here.
const char* const kDeviceClasses[] = {"func_door",     "func_door_rotation", "func_button",   "func_button_rotation",
                                      "func_plat_pos", "func_plat",          "func_rotation", "func_teleport",
                                      "func_leiter",   "func_SolidPosition", "func_dummy",    "trigger_delay"};

}  // namespace

tools::Lev1Entity deviceEntity(std::string className, std::vector<std::pair<std::string, std::string>> props,
                               const CXvec3& min, const CXvec3& max) {
  // The material is a default that the caller may replace before adding the entity, as the button
  // tests do.
  return {.className = std::move(className),
          .props = std::move(props),
          .geometry = tools::lev1BoxPlanes(min, max),
          .material = "metal"};
}

tools::Lev1Entity pointEntity(std::string className, std::vector<std::pair<std::string, std::string>> props,
                              const CXvec3& at) {
  // A point entity has no brush, so its place is given by the origin property alone.
  props.emplace_back("origin", levelText(at));
  return {.className = std::move(className), .props = std::move(props)};
}

void DeviceWorld::SetUp() {
  MotionWorld::SetUp();
  GLgameAddHostClasses();
  GLslcppInit();
  devices_.clear();
}

void DeviceWorld::loadDevices(const tools::Lev1Builder& level) {
  load(level);
  // A single loader object serves all entities. Each constructor receives it and can read from its
  // entity field which level entity it is being made for, so the field is set before each
  // creation.
  auto* loader = SL_new<o_level>();
  const int n = fA_lev1entities();
  for (int i = 0; i < n; ++i) {
    // The level gives an entity's class only as a CRC, so the known names are hashed to find the
    // match.
    const uint32_t key = fB_lev1entityclass(i);
    for (const char* name : kDeviceClasses)
      if (GLcrc32(name) == key) {
        loader->entity = i;
        if (TXslObject* o = SL_newByName(name, static_cast<TXslObject*>(loader))) devices_.push_back(o);
      }
  }
  SL_die(loader);
  // The fixups wait until every device exists, because an entity may refer to one that comes later
  // in the level, as a door does to its hinge. A device may be gone by now, so its handle is
  // checked first.
  for (TXslObject* o : devices_)
    if (SL_resolve(SL_handle(o)) && GLslcppObjectIsA(o, "global_entity")) SL_call(o, slot_global_entity_fixup);
}

// Finds the first entity whose name property matches and returns the object now bound to it.
TXslObject* DeviceWorld::deviceObject(const std::string& name) {
  const int n = fA_lev1entities();
  for (int i = 0; i < n; ++i) {
    const char* text = GLslEntityProperty(i, GLcrc32("name"));
    if (text && name == text) return SL_resolve(fB_lev1entitygetdescr(i));
  }
  // Marks the test as failed but does not stop it, so the caller still gets a null pointer.
  ADD_FAILURE() << "no device " << name;
  return nullptr;
}

void DeviceWorld::step(uint32_t ms) {
  // The step time and the clock advance together and before any object runs, so both agree within
  // a frame. Devices that have died are skipped by their handle, and the motion pass comes last,
  // when every device has set its movement.
  time_ += ms;
  clock_.advance(ms);
  for (TXslObject* o : devices_)
    if (SL_resolve(SL_handle(o)) == o) GLslcppStepObject(o, time_);
  calcMoves(0);
}

void DeviceWorld::steps(int n, uint32_t ms) {
  for (int i = 0; i < n; ++i) step(ms);
}

void DeviceWorld::trigger(TXslObject* target, TXslObject* activator, int mode) {
  SL_call(target, slot_baseentity_trigger, activator, mode);
}

std::string DeviceWorld::stateOf(const TXslObject* o) {
  // The class is looked up before the state is read, so a destroyed object gives "dead". States
  // are kept as CRCs, and one without a known name gives "?".
  if (!GLslcppObjectClass(o)) return "dead";
  const char* name = GLslIdGetFromCRC32(o->stateCrc);
  return name ? name : "?";
}
