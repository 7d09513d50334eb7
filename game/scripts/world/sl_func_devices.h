// Registration of the level's moving and passive devices: doors, buttons, platforms, rotations, teleports,
// ladders, solid positions and dummies (after the global entity they derive from).
#pragma once

void SLregisterFuncDevices();
