// Registers the device classes in slot order of their parents.
#include "game/scripts/world/sl_func_devices.h"

#include "game/scripts/world/sl_func_door.h"
#include "game/scripts/world/sl_func_leiter.h"
#include "game/scripts/world/sl_func_plat.h"
#include "game/scripts/world/sl_func_rotation.h"
#include "game/scripts/world/sl_func_teleport.h"

void SLregisterFuncDevices() {
  SLregisterDoors();
  SLregisterPlatforms();
  SLregisterRotations();
  SLregisterTeleports();
  SLregisterLeiter();
}
