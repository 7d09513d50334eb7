// `e_bishop`: a gunner that crouches to shoot, throws grenades, loses its head to a well placed shot and then
// walks on headless until it falls.
#include "core/xrandom.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/menu/sl_speech2.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/world/sl_baseanim.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"

namespace sl_e_bishop {
namespace {

// Supplies the overrides of a ground gunner and registers them on the base enemy, which calls them
// through its slots. The field stance ties the animations together: 0 is upright, 1 crouched. The
// far attack switches between the two, and most other actions go through standupAndPlay, which
// puts the rising animation in front when needed. Damage runs through the base first, then picks
// between losing the helmet, losing the head and ordinary dying. The bits in w40 and the value of
// bleedPart record which parts are gone.
constexpr uint32_t kHitSound = 0x20001056u;
constexpr uint32_t kCrouched = 0x9B85CE1Eu, kEscapeRun = 0x9F64860Du, kEscapeWalk = 0x60CE6CD2u;
constexpr uint32_t kNear1 = 0x049153EFu, kNear2 = 0x9D980255u, kThrow = 0x4144E8FDu;
constexpr uint32_t kAim = 0x09C78F65u, kCrouchShot = 0x5F940340u;
constexpr uint32_t kShotModel = 0xA000FC54u;
constexpr uint32_t kWound = 0xA0002604u, kWoundReduced = 0xA000E320u, kHead = 0xA000C101u, kGore = 0xA0002600u;
constexpr uint32_t kCrumbleModel = 0x6381EDDBu, kBlastSprite = 0xA000FD08u;
// Two pairs of bits in w40: losing a part clears its first bit and sets its second. From 0x30,
// losing the helmet gives 0x22, and losing the head after that gives 0x06.
constexpr int32_t kPartHelmet = 0x10, kPartHelmetGone = 2, kPartHead = 0x20, kPartHeadGone = 4;

o_e_bishop* fE_e_bishop__666init(o_e_bishop* self, r_vector& position, int model, int armour) {
  GLekindInit(self, position, model, armour, 0.3f);
  self->repeatCount = 0;
  return self;
}

// Takes the count from the list itself, so it cannot disagree with the ids passed.
void play(o_e_bishop* self, std::initializer_list<uint32_t> ids) {
  SLlocalvec<int32_t> list;
  for (uint32_t id : ids) list.push() = int32_t(id);
  SL_call(self, slot_baseenemy_setAnimSequence, static_cast<SLvec<int32_t>&>(list), int(ids.size()));
}

// Clears the queue so that nothing left over plays after the new sequence. A crouched one gets
// "aufstehen" first and counts as upright at once, before that animation has finished; an upright
// one plays the sequence directly.
void fC_e_bishop_standupAndPlay(o_e_bishop* self, int sequence) {
  self->animQueue.clear();
  if (self->stance == 1) {
    self->stance = 0;
    play(self, {GLcrc32("aufstehen"), uint32_t(sequence)});
  } else {
    GLekindPlay(self, uint32_t(sequence));
  }
}
// Goes through the slot rather than calling the function above, so a derived class's override
// would be honoured. The id travels as int and is cast back to unsigned there.
void standupAndPlay(o_e_bishop* self, uint32_t sequence) { SL_call(self, slot_e_bishop_standupAndPlay, int(sequence)); }

void fC_e_bishop_touchedShot(o_e_bishop* self, TXslObject* shot) {
  GLekindTouchedShot(self, shot, true, GLcrc32("blut_wunde"));
}

// The head shot off: the stump bleeds, speech falls silent and the body walks on until it drops.
void loseHead(o_e_bishop* self) {
  self->w40 = (self->w40 & ~kPartHead) | kPartHeadGone;
  // 3 is also the part number of the head in inflictDamage. Being neither 0 nor 2, it survives a
  // later helmet hit.
  self->bleedPart = 3;
  GLekindGore(self, kHead, 1, 10);
  GLekindGore(self, kWound, 1 + int(GLrandom() % 3), 10);
  self->decalVariant = int32_t(GLrandom() % 3);
  self->decalRotation = int32_t(GLrandom() % 360);
  GLenemySetState(self, "death_walking");
  self->status = 3;
  auto* world = static_cast<o_world*>(fA_getworldobject());
  TXslObject* speech = world ? world->speechObject.get() : nullptr;
  // The world and its speech object may both be absent, and the class test must come before the
  // cast. The loop resets the time of all channels, not just one belonging to this creature.
  if (speech && GLslcppObjectIsA(speech, "speech2"))
    for (float& t : static_cast<o_speech2*>(speech)->channelTime) t = GLbaseenemyNow();
}

void fE_e_bishop_inflictDamage(o_e_bishop* self, TXslObject* attacker, float damage, int part) {
  GLekindSound(self, kHitSound);
  GLekindSpark(self, kEkindSparkSmall, kEkindSparkLarge);
  // Bodies in these states still give sound and sparks, but the base damage below is skipped.
  if (GLekindFinal(self, {"dying", "death"})) return;
  const uint32_t me = SL_handle(self);
  // Calls the base version directly to avoid re-entering this override. It may remove the object
  // or change its state, hence the test that follows.
  SL_callAs<o_baseenemy>(self, slot_base_inflictDamage, attacker, damage, part);
  if (!SL_resolve(me) || GLekindFinal(self, {"dead", "lookdead", "death", "versinken"})) return;
  const bool reduced = GLenemyReducedGore();
  // With full gore a hit on part 2 never reaches the one in five roll below, even when the helmet
  // stays on. With reduced gore it does, like a hit on another part.
  if (!reduced && part == 2) {
    // Two hits in three take the helmet: a random 4 leaves 1 and does, a random 3 leaves 0 and
    // does not. Once bleedPart is 2 this is not repeated.
    if (self->bleedPart != 2 && GLrandom() % 3 != 0) {
      GLekindGore(self, kWound, 1 + int(GLrandom() % 3), 9);
      // Only an unset value is replaced, so the 3 stored by loseHead is kept.
      if (self->bleedPart == 0) self->bleedPart = 2;
      self->w40 = (self->w40 & ~kPartHelmet) | kPartHelmetGone;
    }
  } else if (GLbaseenemyChance(5)) {
    GLekindGore(self, reduced ? kWoundReduced : kWound, 1 + int(GLrandom() % 3), part);
  }
  // Health must lie strictly between -2000 and 0: -1 goes on to a death, 0 and -2000 return here.
  if (!SL_resolve(me) || !(self->health < 0 && self->health > -2000)) return;
  // Headless already, any killing hit fells it.
  if (!reduced && part == 3 && !GLekindFinal(self, {"death_walking", "death_wander"})) return loseHead(self);
  GLekindStartDying(self, attacker, damage);
}

// The crumble: goodies, the body's pieces, then the gore (or with reduced gore a small blast).
void fB_e_bishop_destroyEnemy(o_e_bishop* self) {
  const uint32_t me = SL_handle(self);
  SL_call(self, slot_baseenemy_dropStuff);
  if (!SL_resolve(me)) return;
  SL_call(self, slot_base_getobj3, int(kCrumbleModel));
  // Shifted after the pieces are requested and before the blast or gore, which therefore start
  // from the new position.
  self->position.y += 0.5f;
  if (GLenemyReducedGore())
    GLekindExplosion(self, kBlastSprite);
  else
    GLekindGore(self, kGore, 7, 9);
  // The effects above may have removed the object, so the state is set only if the handle still
  // resolves.
  if (SL_resolve(me)) GLenemySetState(self, "death");
}

float fB_e_bishop_getShootWeaponSpeed(o_e_bishop*) { return 35; }
// createShotThrow reads this back through the slot and multiplies the throwing direction by it.
float fB_e_bishop_getThrowWeaponSpeed(o_e_bishop*) { return 14; }

// Follows stance, so that a creature waiting between crouched shots is not shown standing.
void fB_e_bishop_playStandingAnimation(o_e_bishop* self) {
  if (self->stance == 1)
    GLekindPlay(self, kCrouched);
  else
    GLekindPlay(self, "stehen");
}
// A crouched one keeps its current animation, since looking around is an upright movement.
void fB_e_bishop_playIdleAnimation(o_e_bishop* self) {
  if (self->stance == 0) GLekindPlay(self, "rumgucken");
}
// When crouched it still cries out but plays no hit animation, which leaves stance and pose in
// agreement. The direction is ignored; one of three animations is drawn at random.
void fD_e_bishop_playHitAnimation(o_e_bishop* self, r_vector&, float) {
  GLenemySpeech(self, 7);
  static constexpr uint32_t kHits[3] = {GLcrc32("hit_1"), GLcrc32("hit_2"), GLcrc32("hit_3")};
  if (self->stance == 0) GLekindPlay(self, kHits[GLrandom() % 3]);
}
void fD_e_bishop_playDyingAnimation(o_e_bishop* self, r_vector& direction, float damage) {
  // Damage below 10 falls as "death_v_v" half the time, whatever the side. Otherwise the side
  // decides: damage 6 may take either way, damage 10 always goes by side.
  if (damage < 10 && GLbaseenemyChance(2)) return standupAndPlay(self, GLcrc32("death_v_v"));
  standupAndPlay(self, GLekindBySide(GLekindSide(self, direction), {GLcrc32("death_v_v"), GLcrc32("death_v_h"),
                                                                    GLcrc32("death_v_r"), GLcrc32("death_v_l")}));
}
void fC_e_bishop_playEscapeAnimation(o_e_bishop* self, int run) {
  // Does nothing while crouched. Since stance is 0 here, standupAndPlay merely clears the queue
  // and plays the sequence.
  if (self->stance == 0) standupAndPlay(self, run ? kEscapeRun : kEscapeWalk);
}
void fB_e_bishop_playNearAttackAnimation(o_e_bishop* self) {
  self->kickGate = 0;
  standupAndPlay(self, GLbaseenemyChance(2) ? kNear1 : kNear2);
}
// The roll decides whether to change stance. Four times in five it fires from the current one;
// otherwise an upright one ducks and fires, and a crouched one rises, aims and fires.
void fB_e_bishop_playFarAttackAnimation(o_e_bishop* self) {
  const bool oneInFive = GLbaseenemyChance(5);
  self->animQueue.clear();
  if (self->stance == 0) {
    if (!oneInFive) return play(self, {kAim, GLcrc32("schuss"), GLcrc32("schuss_ende")});
    play(self, {GLcrc32("ducken"), kCrouchShot});
    // Recorded as soon as the sequence is queued, not when the ducking ends, so an action that
    // interrupts it already puts "aufstehen" first.
    self->stance = 1;
    return;
  }
  if (!oneInFive) return play(self, {kCrouchShot});
  // Rising is part of this sequence, so it is queued with play; standupAndPlay accepts a single
  // sequence to follow.
  play(self, {GLcrc32("aufstehen"), kAim, GLcrc32("schuss"), GLcrc32("schuss_ende")});
  self->stance = 0;
}
void fC_e_bishop_playThrowAttackAnimation(o_e_bishop* self, float) { standupAndPlay(self, kThrow); }
// For rising with nothing after it; stance is reset here because this does not pass through
// standupAndPlay.
void fB_e_bishop_playStandupAnimation(o_e_bishop* self) {
  self->stance = 0;
  GLekindPlay(self, "aufstehen");
}
void fB_e_bishop_playKilltargetAnimation(o_e_bishop* self) { standupAndPlay(self, GLcrc32("jubeln")); }

void fB_e_bishop_createShotNear(o_e_bishop* self) { GLekindNearShot(self, true); }
void fB_e_bishop_createShotFar(o_e_bishop* self) {
  TXekindAim aim = GLekindAim(self, 0);
  GLekindShot("shot_bishop_gelb", aim, self, int(kShotModel));
}
void fB_e_bishop_createShotThrow(o_e_bishop* self) {
  r_vector at{0, 0, 0};
  SL_call(self, slot_person_getShotPosition, at, 0);
  const float speed = SL_call(self, slot_baseenemy_getThrowWeaponSpeed);
  // The direction comes from throwAngle and the body's own heading, so throwAngle has to be set
  // before the throw. With the speed above the direction is scaled by 14.
  r_vector velocity = GLenemyR(GLenemyForward(self->throwAngle, self->angles.y) * speed);
  SL_newByName<r_vector&, r_vector&, TXslObject*>("shot_grenade", at, velocity, static_cast<TXslObject*>(self));
}

// The shooting sequences run 1 to 3 times in a row.
int fC_e_bishop_doRepeatAnimation(o_e_bishop* self, int sequence) {
  // Other sequences are turned away before the counter is touched, so "schuss_ende" or the aiming
  // between shots does not disturb it.
  if (uint32_t(sequence) != GLcrc32("schuss") && uint32_t(sequence) != kCrouchShot) return 0;
  ++self->repeatCount;
  // The roll is 0, 1 or 2. With the counter at 1 a roll of 2 replays the sequence, while 0 or 1
  // ends it; with the counter at 2 no roll is larger, so the run ends and the counter returns to
  // 0.
  if (self->repeatCount < int(GLrandom() % 3)) {
    GLekindPlay(self, uint32_t(sequence));
    return 1;
  }
  self->repeatCount = 0;
  return 0;
}

}  // namespace
}  // namespace sl_e_bishop

void SLregisterBishop() {
  using namespace sl_e_bishop;
  // A second call finds the class and returns. The base is registered next because the new class
  // derives from it.
  if (GLslcppClassFind(GLcrc32("e_bishop"))) return;
  SLregisterBaseenemy();
  // The slot count is one above the base's, to hold standupAndPlay; a further new slot would need
  // a larger count.
  SLclass<o_e_bishop, o_baseenemy>("e_bishop", 3)
      .init<&fE_e_bishop__666init>()
      .method<&fC_e_bishop_touchedShot>(slot_base_touchedShot)
      .method<&fE_e_bishop_inflictDamage>(slot_base_inflictDamage)
      .method<&fB_e_bishop_destroyEnemy>(slot_baseenemy_destroyEnemy)
      .method<&fB_e_bishop_getShootWeaponSpeed>(slot_baseenemy_getShootWeaponSpeed)
      .method<&fB_e_bishop_getThrowWeaponSpeed>(slot_baseenemy_getThrowWeaponSpeed)
      .method<&fB_e_bishop_playStandingAnimation>(slot_baseenemy_playStandingAnimation)
      .method<&fB_e_bishop_playIdleAnimation>(slot_baseenemy_playIdleAnimation)
      .method<&fD_e_bishop_playHitAnimation>(slot_baseenemy_playHitAnimation)
      .method<&fD_e_bishop_playDyingAnimation>(slot_baseenemy_playDyingAnimation)
      .method<&fC_e_bishop_playEscapeAnimation>(slot_baseenemy_playEscapeAnimation)
      .method<&fB_e_bishop_playNearAttackAnimation>(slot_baseenemy_playNearAttackAnimation)
      .method<&fB_e_bishop_playFarAttackAnimation>(slot_baseenemy_playFarAttackAnimation)
      .method<&fC_e_bishop_playThrowAttackAnimation>(slot_baseenemy_playThrowAttackAnimation)
      .method<&fB_e_bishop_playStandupAnimation>(slot_baseenemy_playStandupAnimation)
      .method<&fB_e_bishop_playKilltargetAnimation>(slot_baseenemy_playKilltargetAnimation)
      .method<&fB_e_bishop_createShotNear>(slot_baseenemy_createShotNear)
      .method<&fB_e_bishop_createShotFar>(slot_baseenemy_createShotFar)
      .method<&fB_e_bishop_createShotThrow>(slot_baseenemy_createShotThrow)
      .method<&fC_e_bishop_doRepeatAnimation>(slot_baseenemy_doRepeatAnimation)
      .method<&fC_e_bishop_standupAndPlay>(slot_e_bishop_standupAndPlay)
      .slots(kBaseenemySlots + 1)
      .add();
}
