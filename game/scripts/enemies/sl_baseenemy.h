// `baseenemy`: the record, method order, states and think loop every fighting enemy derives from.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>

#include "game/scripts/player/sl_person.h"
#include "game/scripts/world/sl_trigger_core.h"
#include "script/xsl_kit.h"

// One node of a nav path: the nav point and the edge data the engine's search gives with it.
struct r_navPathNode {
  int32_t point;
  int32_t edge;
};
static_assert(sizeof(r_navPathNode) == 2 * 4);

// A target string read while the level is still being made, resolved on the enemy's first step (so a name of a
// later entity finds its object): the list's word in the record and the text's CRC in the name table.
struct r_pendingTargets {
  int32_t listWord;
  uint32_t textCrc;
};
static_assert(sizeof(r_pendingTargets) == 2 * 4);

inline constexpr int kEnemySpeechKinds = 10;
inline constexpr int kEnemyFoundObjects = 100;

struct o_baseenemy : o_person {
  float farDist, throwDist, nearDist;  // attack distances, < 0 not available
  int32_t contentMask;                 // 2 = flyer; 2 << c allows level content c
  float hearDist;                      // 0 = deaf
  float viewConeH, viewConeV;          // cosines of the view half-angles
  float percentValue;
  float moodOnHit, moodOnTouch, moodOnNearHit;
  int32_t pickupMask;
  float activateDist;
  float lookDeadHealth;
  float wakeDistance;
  SLvec<int32_t> goodies;  // goodie types dropped at death
  float aimError, shotsFired;
  int32_t helpRank;
  float callDist;
  SLarr<float, 2> healthThreshold;
  SLarr<int32_t, 2> navTargetPoint;
  SLvec<SLref<>> primaryTargets;
  int32_t friendlyFire;
  float pathCostFactor;
  CXvec3 lastPosition;
  float stateTimer;
  float wanderPitch, wanderYaw;
  float kickGate;
  int32_t status;  // 0 alive, 1 killed, 4 crumbled
  TXtrigList activateTargets, dyingTargets, heardTargets, unusedTargets, sawPlayerTargets, seenByPlayerTargets,
      calledTargets;
  SLarr<TXtrigList, 2> thresholdTargets;
  SLarr<TXtrigList, 2> navTargetTargets;
  TXtrigList peacefulTargets, hostileTargets;
  SLvec<r_navPathNode> path;  // first node = next point
  float health;               // dead at 0 or below
  float mood;                 // below 0 hostile
  float reprogramDuration, reprogramStart, reprogramSavedMood;
  SLref<> savedTarget, target;
  float nextHitAnimTime;
  float targetDistSq, droneDistSq;
  int32_t perceptionFlags;
  int32_t attackMode;  // 0 none, 1 far, 2 near, 3 throw, 4 keep distance or wait, 5 chase path
  float nextThinkTime;
  int32_t stance;  // used by the kinds
  int32_t spawnFlags;
  int32_t currentAnim;
  SLvec<int32_t> animQueue;
  float throwAngle, nextDirectWalkTime;
  SLref<> trackedObject;
  float lastShootDistSq;
  int32_t bleedPart, decalVariant, decalRotation;
  float waterDepth, nextSplashTime;
  int32_t firstHitDone;
  SLref<> bloodEmitter;
  CXvec3 goodieGoal;
  int32_t definitionId;
  int32_t kindWord;
  int32_t moving;
  SLarr<int32_t, 3> weaponDamage;  // near, far, throw
  CXvec3 lastHitPosition;
  // The speech definition `speech2` reads: three settings, then eleven tables filled from the definition's keys
  // (entry i from index i) with one table no key fills between the fifth and the sixth.
  int32_t speechSetting1, speechSetting2, speechSetting3;
  SLarr<int32_t, kEnemySpeechKinds> speechTable1, speechTable2, speechTable3, speechTable4, speechTable5,
      speechTableSpare, speechTable6, speechTable7;
  SLarr<float, kEnemySpeechKinds> speechTable8, speechTable9;
  SLarr<int32_t, kEnemySpeechKinds> speechTable10, speechTable11;
  SLarr<SLref<>, kEnemyFoundObjects> foundObjects;  // scratch list of area searches
  int32_t armourClass;                              // the class init's armour argument
  SLvec<r_pendingTargets> pendingTargets;           // target strings waiting for the first step
  SLref<> angryAt;       // the player (or drone) this enemy counts itself among the attackers of
  int32_t reprogrammed;  // the drone's reprogramming runs (whatever the mood it saved)
  int32_t reprogramSavedFriendlyFire;
  float lastSplashDepth;                // the depth at the last entry splash check
  SLarr<uint32_t, 2> pendingNavPoints;  // nav point names (CRC-32) of the targets not found yet, 0 none
  int32_t reserve[18];
};
static_assert(sizeof(o_baseenemy) == 417 * 4);
static_assert(offsetof(o_baseenemy, farDist) == 79 * 4 && offsetof(o_baseenemy, contentMask) == 82 * 4 &&
              offsetof(o_baseenemy, activateDist) == 91 * 4 && offsetof(o_baseenemy, goodies) == 94 * 4 &&
              offsetof(o_baseenemy, healthThreshold) == 99 * 4 && offsetof(o_baseenemy, primaryTargets) == 103 * 4 &&
              offsetof(o_baseenemy, lastPosition) == 106 * 4 && offsetof(o_baseenemy, status) == 113 * 4 &&
              offsetof(o_baseenemy, activateTargets) == 114 * 4 && offsetof(o_baseenemy, calledTargets) == 120 * 4 &&
              offsetof(o_baseenemy, hostileTargets) == 126 * 4 && offsetof(o_baseenemy, path) == 127 * 4 &&
              offsetof(o_baseenemy, health) == 128 * 4 && offsetof(o_baseenemy, mood) == 129 * 4 &&
              offsetof(o_baseenemy, target) == 134 * 4 && offsetof(o_baseenemy, perceptionFlags) == 138 * 4 &&
              offsetof(o_baseenemy, attackMode) == 139 * 4 && offsetof(o_baseenemy, nextThinkTime) == 140 * 4 &&
              offsetof(o_baseenemy, spawnFlags) == 142 * 4 && offsetof(o_baseenemy, animQueue) == 144 * 4 &&
              offsetof(o_baseenemy, waterDepth) == 152 * 4 && offsetof(o_baseenemy, nextSplashTime) == 153 * 4 &&
              offsetof(o_baseenemy, bloodEmitter) == 155 * 4 && offsetof(o_baseenemy, definitionId) == 159 * 4 &&
              offsetof(o_baseenemy, weaponDamage) == 162 * 4 && offsetof(o_baseenemy, lastHitPosition) == 165 * 4 &&
              offsetof(o_baseenemy, speechSetting1) == 168 * 4 && offsetof(o_baseenemy, speechTable1) == 171 * 4 &&
              offsetof(o_baseenemy, speechTableSpare) == 221 * 4 && offsetof(o_baseenemy, speechTable11) == 281 * 4 &&
              offsetof(o_baseenemy, foundObjects) == 291 * 4 && offsetof(o_baseenemy, armourClass) == 391 * 4);

// The method slots after `person`'s 0..34, then the states.
enum TXbaseenemySlot : int {
  kBeDebug = 35,
  kBeCheckCreateWaterSplashEnemy,
  kBeDoPlaySound,
  kBeFindNavPoint,
  kBeFindNavPointInDirection,
  kBeNavSearchRad,
  kBeNavFindPathByMask,
  kBeNavFindPathDestId,
  kBeNavFindPath,
  kBeNavFindPathBack,
  kBeNavFindPathHide,
  kBeNavFindPathGoodie,
  kBeNavFindPathMinDist,
  kBeDoWalk,
  kBeWalkToPos,
  kBeDoSwim,
  kBeSwimToPos,
  kBeDoFly,
  kBeFlyToPos,
  kBeDoMove,
  kBeMoveToPos,
  kBeNavWalk,
  kBeLegalContent,
  kBeCanWalkBy,
  kBeCanJumpBy,
  kBeCanWalk,
  kBeCanJump,
  kBeTurnTowardsTarget,
  kBeDestroyEnemy,
  kBeDropStuff,
  kBeCallHelp,
  kBeGetOutOfShotLine,
  kBeGetShootWeaponSpeed,
  kBeGetThrowWeaponSpeed,
  kBeCanShootPlayer,
  kBeCanThrowAtPlayer,
  kBeCanKickPlayer,
  kBeCanBeSeenByPlayer,
  kBeCanSeeBase,
  kBeCanSeePlayerOrDrone,
  kBeCanHearPlayerOrDrone,
  kBeSetNextPrimaryTarget,
  kBeCheckNextTarget,
  kBeGetTargetAngle,
  kBeGetTargetAngleX,
  kBeIsBaseClose,
  kBeIsPlayerClose,
  kBeChangeMood,
  kBeCalledBy,
  kBeInFrontOf,
  kBeCanBeHitByPlayerOrDrone,
  kBeThinkAttack,
  kBeThink,
  kBeUmprogrammieren,
  kBeEndeUmprogrammieren,
  kBeCheckShoot,
  kBeSetAnimSequence,
  kBeIsInAnim,
  kBePlayStandingAnimation,
  kBePlayIdleAnimation,
  kBePlayHitAnimation,
  kBePlayDyingAnimation,
  kBePlayEscapeAnimation,
  kBePlayNearAttackAnimation,
  kBePlayFarAttackAnimation,
  kBePlayThrowAttackAnimation,
  kBePlayStandupAnimation,
  kBePlayKilltargetAnimation,
  kBeCreateShotNear,
  kBeCreateShotFar,
  kBeCreateShotThrow,
  kBeDoRepeatAnimation,
  kBeDoStandup,
  kBeDoFollowAnimation,
  kBeStartDirectWalk,
  kBeGetStumpfPosition,
  kBeGoreeffectsVerletzung,
  kBeStateDeactivated,
  kBeStateStanding,
  kBeStateWalking,
  kBeStateDeathWalking,
  kBeStateDeathWander,
  kBeStateDirectwalk,
  kBeStateWander,
  kBeStateDying,
  kBeStateLookdead,
  kBeStateDead,
  kBeStateDeath,
  kBeStateVersinken,
  kBeStatePlayanim,
  kBeStateNothing,
  kBaseenemySlots,
};
static_assert(kBeDebug == 35 && kBeIsPlayerClose == 81 && kBeCanBeHitByPlayerOrDrone == 85 && kBeThinkAttack == 86 &&
              kBeThink == 87 && kBeUmprogrammieren == 88 && kBeEndeUmprogrammieren == 89 &&
              kBeGoreeffectsVerletzung == 111 && kBeStateDeactivated == 112 && kBeStateNothing == 125 &&
              kBaseenemySlots == 126);

inline constexpr SLslot<void(int, TXslString&)> slot_baseenemy_debug{kBeDebug};
inline constexpr SLslot<void()> slot_baseenemy_checkCreateWaterSplashEnemy{kBeCheckCreateWaterSplashEnemy};
inline constexpr SLslot<void(int)> slot_baseenemy_doPlaySound{kBeDoPlaySound};
inline constexpr SLslot<int(r_vector&, float)> slot_baseenemy_findNavPoint{kBeFindNavPoint};
inline constexpr SLslot<int(r_vector&, float)> slot_baseenemy_findNavPointInDirection{kBeFindNavPointInDirection};
inline constexpr SLslot<float()> slot_baseenemy_navSearchRad{kBeNavSearchRad};
inline constexpr SLslot<int(int, int, int, int, int)> slot_baseenemy_navFindPathByMask{kBeNavFindPathByMask};
inline constexpr SLslot<int(int, int)> slot_baseenemy_navFindPathDestId{kBeNavFindPathDestId};
inline constexpr SLslot<int(r_vector&, int)> slot_baseenemy_navFindPath{kBeNavFindPath};
inline constexpr SLslot<int()> slot_baseenemy_navFindPathBack{kBeNavFindPathBack};
inline constexpr SLslot<int()> slot_baseenemy_navFindPathHide{kBeNavFindPathHide};
inline constexpr SLslot<int(int)> slot_baseenemy_navFindPathGoodie{kBeNavFindPathGoodie};
inline constexpr SLslot<int(float)> slot_baseenemy_navFindPathMinDist{kBeNavFindPathMinDist};
inline constexpr SLslot<void(int)> slot_baseenemy_doWalk{kBeDoWalk};
inline constexpr SLslot<int(r_vector&)> slot_baseenemy_walkToPos{kBeWalkToPos};
inline constexpr SLslot<void()> slot_baseenemy_doSwim{kBeDoSwim};
inline constexpr SLslot<int(r_vector&)> slot_baseenemy_swimToPos{kBeSwimToPos};
inline constexpr SLslot<void()> slot_baseenemy_doFly{kBeDoFly};
inline constexpr SLslot<int(r_vector&)> slot_baseenemy_flyToPos{kBeFlyToPos};
inline constexpr SLslot<int(r_vector&)> slot_baseenemy_moveToPos{kBeMoveToPos};
inline constexpr SLslot<void(int)> slot_baseenemy_doMove{kBeDoMove};
inline constexpr SLslot<int()> slot_baseenemy_navWalk{kBeNavWalk};
inline constexpr SLslot<int(r_vector&, int&)> slot_baseenemy_legalContent{kBeLegalContent};
inline constexpr SLslot<float(r_vector&)> slot_baseenemy_canWalkBy{kBeCanWalkBy};
inline constexpr SLslot<float(r_vector&)> slot_baseenemy_canJumpBy{kBeCanJumpBy};
inline constexpr SLslot<int()> slot_baseenemy_canWalk{kBeCanWalk};
inline constexpr SLslot<int()> slot_baseenemy_canJump{kBeCanJump};
inline constexpr SLslot<int()> slot_baseenemy_turnTowardsTarget{kBeTurnTowardsTarget};
inline constexpr SLslot<void()> slot_baseenemy_callHelp{kBeCallHelp};
inline constexpr SLslot<int()> slot_baseenemy_getOutOfShotLine{kBeGetOutOfShotLine};
inline constexpr SLslot<float()> slot_baseenemy_getShootWeaponSpeed{kBeGetShootWeaponSpeed};
inline constexpr SLslot<float()> slot_baseenemy_getThrowWeaponSpeed{kBeGetThrowWeaponSpeed};
inline constexpr SLslot<int()> slot_baseenemy_canShootPlayer{kBeCanShootPlayer};
inline constexpr SLslot<float()> slot_baseenemy_canThrowAtPlayer{kBeCanThrowAtPlayer};
inline constexpr SLslot<int()> slot_baseenemy_canKickPlayer{kBeCanKickPlayer};
inline constexpr SLslot<int()> slot_baseenemy_canBeSeenByPlayer{kBeCanBeSeenByPlayer};
inline constexpr SLslot<int(TXslObject*)> slot_baseenemy_canSeeBase{kBeCanSeeBase};
inline constexpr SLslot<TXslObject*()> slot_baseenemy_canSeePlayerOrDrone{kBeCanSeePlayerOrDrone};
inline constexpr SLslot<TXslObject*()> slot_baseenemy_canHearPlayerOrDrone{kBeCanHearPlayerOrDrone};
inline constexpr SLslot<int()> slot_baseenemy_setNextPrimaryTarget{kBeSetNextPrimaryTarget};
inline constexpr SLslot<void(r_vector&, r_vector&)> slot_baseenemy_getTargetAngle{kBeGetTargetAngle};
inline constexpr SLslot<float(r_vector&)> slot_baseenemy_getTargetAngleX{kBeGetTargetAngleX};
inline constexpr SLslot<int(TXslObject*)> slot_baseenemy_isBaseClose{kBeIsBaseClose};
inline constexpr SLslot<void(TXslObject*)> slot_baseenemy_calledBy{kBeCalledBy};
inline constexpr SLslot<int(TXslObject*)> slot_baseenemy_inFrontOf{kBeInFrontOf};
inline constexpr SLslot<int()> slot_baseenemy_canBeHitByPlayerOrDrone{kBeCanBeHitByPlayerOrDrone};
inline constexpr SLslot<void()> slot_baseenemy_destroyEnemy{kBeDestroyEnemy};
inline constexpr SLslot<void()> slot_baseenemy_dropStuff{kBeDropStuff};
inline constexpr SLslot<void(r_vector&, float)> slot_baseenemy_playHitAnimation{kBePlayHitAnimation};
inline constexpr SLslot<void(int)> slot_baseenemy_playEscapeAnimation{kBePlayEscapeAnimation};
inline constexpr SLslot<void()> slot_baseenemy_createShotNear{kBeCreateShotNear};
inline constexpr SLslot<void()> slot_baseenemy_createShotFar{kBeCreateShotFar};
inline constexpr SLslot<void()> slot_baseenemy_createShotThrow{kBeCreateShotThrow};
inline constexpr SLslot<void(r_vector&, int)> slot_baseenemy_getStumpfPosition{kBeGetStumpfPosition};
inline constexpr SLslot<void(int, int, int)> slot_baseenemy_goreeffects_verletzung{kBeGoreeffectsVerletzung};
inline constexpr SLslot<void()> slot_baseenemy_checkNextTarget{kBeCheckNextTarget};
inline constexpr SLslot<int()> slot_baseenemy_isPlayerClose{kBeIsPlayerClose};
inline constexpr SLslot<void(TXslObject*, float)> slot_baseenemy_changeMood{kBeChangeMood};
inline constexpr SLslot<void()> slot_baseenemy_thinkAttack{kBeThinkAttack};
inline constexpr SLslot<void()> slot_baseenemy_think{kBeThink};
inline constexpr SLslot<void(float)> slot_baseenemy_umprogrammieren{kBeUmprogrammieren};
inline constexpr SLslot<void()> slot_baseenemy_ende_umprogrammieren{kBeEndeUmprogrammieren};
inline constexpr SLslot<int()> slot_baseenemy_check_shoot{kBeCheckShoot};
inline constexpr SLslot<void()> slot_baseenemy_playKilltargetAnimation{kBePlayKilltargetAnimation};
inline constexpr SLslot<void(SLvec<int32_t>&, int)> slot_baseenemy_setAnimSequence{kBeSetAnimSequence};
inline constexpr SLslot<int(int)> slot_baseenemy_isInAnim{kBeIsInAnim};
inline constexpr SLslot<void()> slot_baseenemy_playStandingAnimation{kBePlayStandingAnimation};
inline constexpr SLslot<void()> slot_baseenemy_playIdleAnimation{kBePlayIdleAnimation};
inline constexpr SLslot<void(r_vector&, float)> slot_baseenemy_playDyingAnimation{kBePlayDyingAnimation};
inline constexpr SLslot<void()> slot_baseenemy_playNearAttackAnimation{kBePlayNearAttackAnimation};
inline constexpr SLslot<void()> slot_baseenemy_playFarAttackAnimation{kBePlayFarAttackAnimation};
inline constexpr SLslot<void(float)> slot_baseenemy_playThrowAttackAnimation{kBePlayThrowAttackAnimation};
inline constexpr SLslot<void()> slot_baseenemy_playStandupAnimation{kBePlayStandupAnimation};
inline constexpr SLslot<int(int)> slot_baseenemy_doRepeatAnimation{kBeDoRepeatAnimation};
inline constexpr SLslot<int()> slot_baseenemy_doStandup{kBeDoStandup};
inline constexpr SLslot<int()> slot_baseenemy_doFollowAnimation{kBeDoFollowAnimation};
inline constexpr SLslot<int()> slot_baseenemy_startDirectWalk{kBeStartDirectWalk};

// Start values the player's and the drone's code rely on.
inline constexpr float kBaseenemyStartHealth = 100;
inline constexpr float kBaseenemyActivateDist = 30;
inline constexpr int32_t kBaseenemyPerceptionActivated = 0x20;
inline constexpr uint32_t kBaseenemyCollided = 0x20000;  // base flag: the last move touched something
inline constexpr uint32_t kBaseenemyNoGravity = 2;

// The constructor shared with the kinds: person's, then the enemy's start values; returns self.
o_baseenemy* fD_baseenemy__666init(o_baseenemy* self, r_vector& position, int model);
// The level clock the enemy AI runs on, and its random numbers: 0..1 and a chance of 1 in n.
float GLbaseenemyNow();
float GLbaseenemyRand01();
bool GLbaseenemyChance(int n);
// Walks on toward a point over the path it has, once the path is longer than a direct walk: when the path already
// ends at the nav point nearest it, on that path (thinking again in 1 to 2 s); else over a new path to it (attack
// mode 5, thinking again in 2 s). False when no path reaches it.
bool GLbaseenemyWalkOnTo(o_baseenemy* self, r_vector& at, float now);
// A walker's sounds: the splash of wading (now and then while shallow water stands about it) and the footstep of
// the floor it stands on (at each step of its walk), for the kinds that walk their own way.
void GLbaseenemyWadingSplash(o_baseenemy* self);
void GLbaseenemyFootstep(o_baseenemy* self);
// Activation (trigger modes 0 and 37): from `start`, `deactivated` or `z_wait` to `standing`, once.
void GLbaseenemyActivate(o_baseenemy* self);

// Checks a target string's modes now and queues it for `list`; the names are looked up on the first step.
void GLbaseenemyQueueTargets(o_baseenemy* self, TXtrigList& list, std::string_view text);
// Forgets what is queued for `list` (a list the caller replaces).
void GLbaseenemyDropQueuedTargets(o_baseenemy* self, const TXtrigList& list);
// Resolves the queued target strings into their lists in the order they were queued (nothing when none).
void GLbaseenemyResolveTargets(o_baseenemy* self);
// Nav target point `slot` (0, 1) by its name's CRC-32. A level's enemies are made before its nav points: a name
// not found yet waits for the enemy's first step (GLbaseenemyResolveTargets).
void GLbaseenemySetNavTarget(o_baseenemy* self, int slot, uint32_t nameCrc);

// The operations of navigation (sl_enemy_nav.cpp), perception (sl_enemy_sense.cpp) and attacks, damage and death
// (sl_enemy_fight.cpp), placed into the class as it registers.
using SLbaseenemyClass = SLclass<o_baseenemy, o_person>;
void GLbaseenemyAddNavigation(SLbaseenemyClass& c);
void GLbaseenemyAddPerception(SLbaseenemyClass& c);
void GLbaseenemyAddFighting(SLbaseenemyClass& c);
// The states of falling, lying, dying and sinking (sl_enemy_fight.cpp).
void s_baseenemy_dying(o_baseenemy* self);
void s1_baseenemy_dying(o_baseenemy* self);
void s_baseenemy_lookdead(o_baseenemy* self);
void s1_baseenemy_lookdead(o_baseenemy* self);
void s_baseenemy_dead(o_baseenemy* self);
void s1_baseenemy_dead(o_baseenemy* self);
void s_baseenemy_death(o_baseenemy* self);
void s1_baseenemy_death(o_baseenemy* self);
void s_baseenemy_versinken(o_baseenemy* self);
void s1_baseenemy_versinken(o_baseenemy* self);

void SLregisterBaseenemy();
