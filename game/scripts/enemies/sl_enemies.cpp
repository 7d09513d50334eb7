// The enemy classes register as one block, in the order their parents need.
#include "game/scripts/enemies/sl_enemies.h"

#include "core/xcrc32.h"
#include "game/scripts/enemies/sl_base_turret.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/enemies/sl_e_boss.h"
#include "game/scripts/enemies/sl_e_hunter.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemy_factory.h"
#include "game/scripts/enemies/sl_enemygen.h"
#include "game/scripts/player/sl_hostage.h"
#include "script/xsl_kit.h"

void SLregisterEnemies() {
  SLregisterCritters();
  if (GLslcppClassFind(GLcrc32("func_enemygen"))) return;  // the rest registers as one block
  SLregisterBaseenemy();
  SLregisterEnemyKinds();
  SLregisterBaseTurret();
  SLregisterHunter();
  SLregisterBosses();
  SLregisterHostage();
  SLregisterEnemyFactory();
  SLregisterEnemygen();
}
