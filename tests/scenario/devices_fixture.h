// Device scenarios: the motion test room with doors, buttons, platforms, rotations and teleports made from its
// entities by the game's classes, as the level loader makes them, and frames that step the devices and run the
// motion pass on a manual clock (20 ms a frame).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "motion_fixture.h"
#include "tools/lib/level/lev1_motion_fixtures.h"

class DeviceWorld : public MotionWorld {
 protected:
  void SetUp() override;

  // Loads the level and makes every entity's device object, then runs the fixups in entity order.
  void loadDevices(const tools::Lev1Builder& level);
  // The object made for the entity whose "name" is `name`.
  template <class T>
  T* device(const std::string& name) {
    return static_cast<T*>(deviceObject(name));
  }
  TXslObject* deviceObject(const std::string& name);
  // One frame: the clock moves on, every device steps, then the motion pass runs.
  void step(uint32_t ms = 20);
  void steps(int n, uint32_t ms = 20);
  void seconds(float s) { steps(int(s * 50 + 0.5f)); }
  // Triggers an entity as a level target would.
  static void trigger(TXslObject* target, TXslObject* activator, int mode);
  static std::string stateOf(const TXslObject* o);

  std::vector<TXslObject*> devices_;
  uint32_t time_ = 1000;
};

// A brush entity of the room with properties.
tools::Lev1Entity deviceEntity(std::string className, std::vector<std::pair<std::string, std::string>> props,
                               const CXvec3& min, const CXvec3& max);
// An entity without geometry (a position, a centre) at an engine point: its "origin" in level units.
tools::Lev1Entity pointEntity(std::string className, std::vector<std::pair<std::string, std::string>> props,
                              const CXvec3& at);
