// The registration of every enemy class: the creatures' base, the fighting enemies' base and kinds, turrets,
// hunter, bosses, the hostage, the factory and the generator.
#pragma once

void SLregisterEnemies();
