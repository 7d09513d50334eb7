// The enemy camera: the tracking camera's flight behind its target, with the target chosen among the enemies.
#include "game/scripts/world/sl_enemy_cam.h"

#include "core/xcrc32.h"
#include "game/scripts/world/sl_dev_keys.h"

namespace {

bool isEnemy(const TXslObject* o) { return o && GLslcppObjectIsA(o, "baseenemy"); }

// The first enemy after `from` in object order, wrapping round; null when there is none.
TXslObject* nextEnemy(const TXslObject* from) {
  const int count = GLslcppObjectCount();
  int start = 0;
  for (int i = 0; from && i < count; ++i)
    if (GLslcppEnumObject(i) == from) start = i + 1;
  for (int k = 0; k < count; ++k)
    if (TXslObject* o = GLslcppEnumObject((start + k) % count); isEnemy(o)) return o;
  return nullptr;
}

o_enemy_cam* fA_enemy_cam__666init(o_enemy_cam* self) {
  using TrackerInit = TXslObject* (*)(TXslObject*, TXslObject*, float, float, float);
  reinterpret_cast<TrackerInit>(GLslcppClass(SLclassIndex<o_tracker_cam>)->slots[1].fn)(self, nullptr,
                                                                                        kEnemyCamDistance, 0.4f, 50.0f);
  return self;
}

int fA_enemy_cam_checkForTarget(o_enemy_cam* self) {
  TXslObject* target = self->ziel.get();
  if (!target)
    self->ziel = nextEnemy(nullptr);
  else if (GLdevScanPushed(kEnemyCamNextScan))
    self->ziel = nextEnemy(target);
  return self->ziel.get() ? 1 : 0;
}

}  // namespace

void SLregisterEnemyCam() {
  SLregisterPlayerCameras();
  SLclass<o_enemy_cam, o_tracker_cam>("enemy_cam", 3)
      .init<&fA_enemy_cam__666init>()
      .method<&fA_enemy_cam_checkForTarget>(slot_tracker_cam_checkForTarget)
      .slots(kTrackerCamSlots)
      .add();
}
