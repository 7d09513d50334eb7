// The player's movement methods and states, on the rules of sl_player_move.
#include "game/scripts/player/sl_player_movement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "game/physics/physics.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/player/sl_player_camera.h"
#include "game/scripts/player/sl_player_move.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "input/xinput.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_load.h"
#include "level/xobjlist.h"
#include "model/xspr3_anim.h"
#include "model/xspr3_format.h"
#include "sound/xsound_a3d.h"

namespace sl_player_movement {
namespace {

// Moves the player's legs: reads the input actions, turns them into a movement vector and a state,
// and plays the fitting animation and sounds. One frame goes through checkKeys: first the fall
// watch and the water check, then GLplayerMovementStep for moving, jumping, ducking, state choice
// and speed, then the water sounds and last the ladder flag. The methods call each other through
// slots and share fields of the player such as `sprungsperre`, `rampe`, `geduckt` and
// `letzte_bewegung`. Fall damage can end the player, so several callers resolve its handle again
// before going on.
constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;

// Input actions the movement reads.
enum : int {
  kTurn = 1,
  kLook = 2,
  kForward = 3,
  kBack = 4,
  kLeft = 5,
  kRight = 6,
  kRun = 7,
  kDuck = 8,
  kJump = 40,
  kFlyUp = 49,
  kFlyDown = 50
};

// Model sequences by CRC-32 name.
constexpr uint32_t kSeqStand = 0xC89AD6D7u, kSeqStandRepulsor = 0xAFA3C774u, kSeqSwim = 0x70DCC231u,
                   kSeqRun = 0xC89D04FEu, kSeqRunRepulsor = 0x02F43899u, kSeqWalk = 0x0D0D67B3u, kSeqDuck = 0xCC042CC1u,
                   kSeqStandUp = 0x21147C34u, kSeqDuckMove = 0x494B64A8u, kSeqLadder = 0xA79D677Cu;
// z_wait_geduckt uses this animation time as both start and end of its range, so the ducked pose
// stands still.
constexpr float kDuckedPose = 89.567f;
// Animation times written again on each frame of the rise and of the fall. Both lie inside the
// jump range of 91 to 91.667, so the pose holds however long the player stays in the air.
constexpr float kJumpHold = 91.1f, kLandHold = 91.5333f;
// Seconds after a jump off a ladder during which leiterMoving lets go of it, so the player is not
// caught again at once.
constexpr float kLadderLock = 0.6f;
constexpr float kTeleportTurnSpeed = 360.0f;  // degrees a second
constexpr float kTurnRoundDecay = 0.6f;       // the kept speed's further fall a second where the keys turn round
constexpr float kFallWatchFrom = 6.0f;

// Samples.
constexpr int32_t kFallingSample = 0x20000570, kHardLandingSample = 0x200005E6, kSwimSample = 0x2000052C,
                  kUnderWaterSample = 0x2000052B, kGaspSample = 0x20001324, kTakeOffSample = 0x2000131F,
                  kTakeOffSampleB = 0x2000300D;
// This model makes no falling sound and has its own take-off sample.
constexpr int32_t kModelB = int32_t(0xA000CB81u);

float action(int n) { return GLinputGet()[n]; }
bool held(int n) { return action(n) != 0; }
float dt() { return SL_curdeltatime; }

bool inState(const o_player_beine* self, const char* name) { return self->stateCrc == GLcrc32(name); }
// Asking for the state that is already running does nothing, so a caller may ask on every frame
// without starting the state over.
void enter(o_player_beine* self, const char* name) {
  if (!inState(self, name)) SL_stateset(self, GLcrc32(name));
}

// Null when there is no level or it is of another class, so the cast is reached only after the
// class check.
o_levelTest* levelOf(const o_player_beine* self) {
  TXslObject* l = self->level.get();
  return l && GLslcppObjectIsA(l, "levelTest") ? static_cast<o_levelTest*>(l) : nullptr;
}
// The options hang on the world, which is expected as object 1 of the enumeration. Callers must
// take null, and then use sensitivity 0, a normal look direction and a run key that has to be
// held.
const o_options* options() {
  TXslObject* w = GLslcppEnumObject(1);
  if (!w || !GLslcppObjectIsA(w, "world")) return nullptr;
  TXslObject* o = static_cast<o_world*>(w)->optionsObject.get();
  return o && GLslcppObjectIsA(o, "options") ? static_cast<const o_options*>(o) : nullptr;
}
o_playerCamera* cameraOf(const o_player_beine* self) {
  TXslObject* k = self->kamera.get();
  return k && GLslcppObjectIsA(k, "playerCamera") ? static_cast<o_playerCamera*>(k) : nullptr;
}

CXvec3& velocity(o_player_beine* self) { return GLbaseVelocity(self); }
// Here x is sideways, y vertical and z forward. Within a frame it starts as a bare direction, is
// smoothed and perhaps doubled for running, and becomes a speed only in moveSpeedBeschleunigen.
CXvec3& move(o_player_beine* self) { return GLwordVec(self, 42); }
float& animTime(o_player_beine* self) { return GLwordFloat(self, 18); }
float& seqStart(o_player_beine* self) { return GLwordFloat(self, 19); }
float& seqEnd(o_player_beine* self) { return GLwordFloat(self, 20); }
bool airborne(const o_player_beine* self) { return self->flags & kPlayerAirborne; }
bool ended(const o_player_beine* self) { return self->flags & kBaseSequenceEnded; }
// A touch counts for its own frame and the next, because resetteLeiterFlag moves `leiter` into
// `leiter_vorher` at the end of checkKeys.
bool onLadder(const o_player_beine* self) { return self->leiter || self->leiter_vorher; }
bool inWater(const o_player_beine* self) { return self->medium >= 1 && self->medium <= 3; }

// The motion pass takes the body's velocity from the movement vector (setAnim clears the flag).
void scripted(o_player_beine* self) { self->flags |= kBaseScriptedVelocity; }

// Plays a sequence of the legs; a model without it holds a short range so the state still reaches its end.
bool animated(const o_player_beine* self) {
  unsigned kind = 0, cls = 0;
  return self->model != 0 && GLbitGetType(unsigned(self->model), 0, &kind, &cls) && kind == kSpr3Kind &&
         cls == kSpr3Class;
}
bool setAnim(o_player_beine* self, uint32_t key) { return animated(self) && SL_call(self, slot_baseanim_setAnim, key); }

void sequence(o_player_beine* self, uint32_t key, float fallbackLength = 0.3f) {
  if (!setAnim(self, key)) {
    seqStart(self) = 0;
    seqEnd(self) = fallbackLength;
    self->flags &= ~kBaseSequenceEnded;
  }
  // Playing backwards starts from the end of the range, so kPlayerAnimBackwards has to be right
  // before this function is called. The scripted flag follows last because setAnim clears it.
  animTime(self) = self->flags & kPlayerAnimBackwards ? seqEnd(self) : seqStart(self);
  scripted(self);
}
// Sets the playing range by times instead of by sequence name. Clearing the end flag keeps the
// state from taking the end of the previous range for the end of this one.
void range(o_player_beine* self, float start, float end) {
  seqStart(self) = start;
  seqEnd(self) = end;
  animTime(self) = start;
  self->flags &= ~kBaseSequenceEnded;
}

r_vector at(const o_player_beine* self) { return {self->position.x, self->position.y, self->position.z}; }
// Sample 0 stands for no sound. A sample that is still playing is not started again, so methods
// that run on every frame do not pile it up.
void sound(o_player_beine* self, int32_t sample, int volume) {
  if (sample == 0 || GLsoundIsPlaying(unsigned(sample))) return;
  r_vector p = at(self);
  call_fF_world_insertSound(sample, volume, p, 0);
}
int volume(const o_player_beine* self, int i) { return self->sfx_bewegung[i]; }

bool holdsRepulsor(const o_player_beine* self) {
  const TXslObject* w = self->waffe.get();
  return w && GLslcppObjectIsA(w, "quelmWeapon") &&
         static_cast<const o_quelmWeapon*>(w)->aktuelle_waffe == kWeaponRepulsor;
}

// A box that is already in the object list has to change through the list's own resize; one that
// is not yet in it simply takes the new limits.
void resizeBox(o_base* b, const CXvec3& min, const CXvec3& max) {
  if (GLobjlist.contains(&b->entry)) {
    GLobjlist.resize(&b->entry, min, max);
    return;
  }
  b->entry.min = min;
  b->entry.max = max;
}

// ------------------------------------------------------------------ room, water, sounds

void fB_checkRoomDefinition(o_player_beine* self) {
  SL_call(self, slot_person_getWaterLevel);
  // Uses the depth that the call above has just refreshed. Under water a content result below 1 is
  // raised to 1, so `medium` is 0 only on dry ground.
  self->medium = self->wassertiefe > 0 ? std::max(1, int(SL_call(self, slot_base_checkContent, 0.0f))) : 0;
}

void fB_start_wait(o_player_beine* self) {
  // Depth goes before the weapon: from 1.1 on the swimming pose is used even with the repulsor in
  // hand.
  const uint32_t key = self->wassertiefe >= 1.1f ? kSeqSwim : holdsRepulsor(self) ? kSeqStandRepulsor : kSeqStand;
  float s = 0, e = 0;
  unsigned f = 0;
  if (animated(self) && GLspr3GetSequence(unsigned(self->model), key, s, e, f)) {
    // z_wait comes through here on every frame, so the sequence is set only when its range differs
    // from the current one; otherwise it would keep being set anew.
    if (seqStart(self) != s || seqEnd(self) != e) setAnim(self, key);
  }
  scripted(self);
}

void fC_beim_fallen_bewegungen_xz_unterlassen(o_player_beine* self, int on) {
  if (!on) return;
  move(self).x = 0;
  move(self).z = 0;
}

void fB_falling_sound(o_player_beine* self) {
  if (self->model == kModelB || GLsoundIsPlaying(unsigned(kFallingSample))) return;
  sound(self, kFallingSample, -10);
  // Remembered for fB_falling_sound_stoppen, which the fall step asks for on every slow frame and
  // which must then stop only a sound begun here.
  self->fall_sound = kFallingSample;
}

void fB_falling_sound_stoppen(o_player_beine* self) {
  if (self->fall_sound != 0) GLsoundStop(unsigned(self->fall_sound));
  self->fall_sound = 0;
}

void fB_aufschlag_sound(o_player_beine* self) { sound(self, kHardLandingSample, volume(self, 1)); }

void fB_falling(o_player_beine* self) {
  if (GLfuncLevelTime() < kFallWatchFrom) return;
  // The depth where the body is now: the room check runs after this, and a fast fall goes from above the surface
  // to the bottom of shallow water in one frame, which would read as a landing on dry ground.
  SL_call(self, slot_person_getWaterLevel);
  TXfallState s{self->fall_vorher, self->bewegungsstopp};
  const TXfallInput in{velocity(self).y, self->fliegen != 0, airborne(self), onLadder(self), self->wassertiefe};
  const TXfallResult r = GLplayerFallStep(s, in);
  // The rule worked on a copy. Its results are stored before the sounds and the damage, since the
  // player may be gone after the damage.
  self->fall_vorher = s.fallVorher;
  self->bewegungsstopp = s.bewegungsstopp;
  if (r.startSound && in.v >= 16) SL_call(self, slot_player_beine_falling_sound);
  if (r.hardLanding) SL_call(self, slot_player_beine_aufschlag_sound_machen_wenn_quelm_runtergefallen);
  if (r.stopSound) SL_call(self, slot_player_beine_falling_sound_stoppen);
  if (r.damage > 0) {
    const uint32_t handle = SL_handle(self);
    int result = 0;
    SL_call(self, slot_player_beine_doDamage, float(r.damage), static_cast<TXslObject*>(nullptr),
            static_cast<TXslObject*>(nullptr), result);
    // Nothing may touch `self` after the damage call unless the handle still resolves.
    if (!SL_resolve(handle)) return;
  }
}

// From a depth of 2.0 on, the time under water adds up and a new sample begins only when the last
// one has ended. Coming up after more than 10 seconds plays the gasp; the timer then goes to zero,
// so it sounds once per dive.
void fB_spieleUnterwasserSound(o_player_beine* self) {
  if (self->wassertiefe >= 2.0f) {
    self->unterwasser_zeit += dt();
    const int32_t sample = self->medium == 1 ? kUnderWaterSample : 0x2000054D + fB_random(3);
    if (self->unterwasser_sound == 0 || !GLsoundIsPlaying(unsigned(self->unterwasser_sound))) {
      self->unterwasser_sound = sample;
      sound(self, sample, volume(self, 1));
    }
    return;
  }
  if (self->unterwasser_zeit > 10) sound(self, kGaspSample, volume(self, 0));
  self->unterwasser_zeit = 0;
  self->unterwasser_sound = 0;
}

void fB_spieleWasserWatschelnSound(o_player_beine* self) {
  if (self->watschel_sound != 0 && GLsoundIsPlaying(unsigned(self->watschel_sound))) return;
  self->watschel_sound = 0x20000566 + fB_random(4);
  sound(self, self->watschel_sound, volume(self, 2));
}

// Below 0.7 the wading samples play, from 0.7 up to 2.0 the swimming sample, and deeper nothing,
// because the under-water sound takes over at 2.0.
void fB_spieleSchwimmSound(o_player_beine* self) {
  if (self->wassertiefe < 0.7f)
    SL_call(self, slot_player_beine_spieleWasserWatschelnSound);
  else if (self->wassertiefe < 2.0f)
    sound(self, kSwimSample, volume(self, 3));
}

// On land the steps come from the step frames; in water walking and running are the swimming sound.
void fB_play_walk_sound(o_player_beine* self) {
  if (inWater(self)) SL_call(self, slot_player_beine_spieleSchwimmSound);
}

// Places 0 to 6 take the first sample of kinds 1 to 7. Place 10 takes the default until the first
// look at the ground replaces it with the sample found there.
void fB_materialienFuerSchrittgeraeusche(o_player_beine* self) {
  for (int kind = 1; kind <= 7; ++kind) self->schritt_samples[kind - 1] = GLplayerStepSample(kind, 0);
  self->schritt_samples[10] = GLplayerStepSample(0, 0);
}

// Lists the animation times at which a foot comes down and marks them all as not yet played.
// stepMoving calls this again at the end of a sequence, or the next round of steps would stay
// silent.
void fB_schrittSoundPicturesDefinieren(o_player_beine* self) {
  constexpr float kStepFrames[kBaseanimShotFrames] = {80.5f,   80.833f, 2.833f, 3.133f,  81.4f,
                                                      81.667f, 80.467f, 80.8f,  92.133f, 92.467f};
  for (int i = 0; i < kBaseanimShotFrames; ++i) {
    self->shotFrameTime[i] = kStepFrames[i];
    self->shotFrameDone[i] = 0;
  }
  self->lastShotFrame = kBaseanimShotFrames - 1;
}

// The material kind (1..7) of the floor under the player, 0 for none.
int floorKind(const o_player_beine* self) {
  if (!pLoaded || !pLoaded->level.valid()) return 0;
  TXlev1Border plane{};
  int entity = -1;
  // The line starts 0.1 above the position and runs 1.0 down, y growing downward. A result of 1
  // means it reached its end without a hit, so there is no floor close enough.
  const float t = GLlev1CDlineThroughLevel(*pLoaded, self->position + CXvec3{0, -0.1f, 0}, {0, 1.0f, 0}, 0, &plane,
                                           &entity, nullptr);
  if (t >= 1) return 0;
  const auto materials = pLoaded->level.materials();
  // A material number outside the table counts as no floor, and GLplayerStepSample then gives the
  // default sample.
  if (!materials.has(plane.material)) return 0;
  return materials[plane.material].sound;
}

void fC_sound_fuer_untergrund_holen(o_player_beine* self, int& out) {
  out = GLplayerStepSample(floorKind(self), fB_random(4));
  self->schritt_samples[10] = out;
}

void fB_play_absprung_sound(o_player_beine* self) {
  if (inWater(self)) return;
  // The random part is drawn once, so the take-off sample and the step sample of one jump share
  // the same volume.
  const int v = volume(self, 6) - fB_random(100);
  sound(self, self->model == kModelB ? kTakeOffSampleB : kTakeOffSample, v);
  int step = 0;
  SL_call(self, slot_player_beine_sound_fuer_untergrund_holen, step);
  sound(self, step, v);
}

void fB_play_aufkommen_sound(o_player_beine* self) {
  if (inWater(self)) return;
  int step = 0;
  SL_call(self, slot_player_beine_sound_fuer_untergrund_holen, step);
  sound(self, step, volume(self, 7));
}

// A step frame passed: the ground's step sample, not in the air.
void fB_createCurrentShot(o_player_beine* self) {
  if (airborne(self) || inWater(self)) return;
  int step = 0;
  SL_call(self, slot_player_beine_sound_fuer_untergrund_holen, step);
  sound(self, step, volume(self, 4));
}

// ------------------------------------------------------------------ animations and walking states

void fB_start_walk_anim(o_player_beine* self) { sequence(self, kSeqWalk, 1.0f); }
void fB_start_run_anim(o_player_beine* self) { sequence(self, holdsRepulsor(self) ? kSeqRunRepulsor : kSeqRun, 0.8f); }
void fB_start_leiter_animation(o_player_beine* self) { sequence(self, kSeqLadder, 1.0f); }

// One frame of a walking or running state: sound, upkeep, and back to standing without speed.
void stepMoving(o_player_beine* self) {
  SL_call(self, slot_player_beine_play_walk_sound);
  // checkKeys includes the fall watch, whose damage can end the player, so the handle is taken
  // before it and tested after it.
  const uint32_t handle = SL_handle(self);
  SL_call(self, slot_player_beine_checkKeys);
  if (!SL_resolve(handle)) return;
  if (ended(self)) {
    SL_call(self, slot_baseanim_clear_shtFrames);
    SL_call(self, slot_player_beine_schrittSoundPicturesDefinieren);
    self->schritt_anim = 0;
  }
  // All four values have to be zero. After the keys are released the kept speed still runs down in
  // the movement vector, and the walk goes on until that is used up.
  if (self->vorwaerts == 0 && self->seitwaerts == 0 && move(self).x == 0 && move(self).z == 0) {
    SL_call(self, slot_player_beine_start_wait);
    enter(self, "z_wait");
  }
}
void fB_do_walk(o_player_beine* self) { stepMoving(self); }
void fB_do_run(o_player_beine* self) { stepMoving(self); }

// ------------------------------------------------------------------ cameras

void fB_create_tracker_cam(o_player_beine* self) {
  self->tracker = GLtrackerCamCreate(self, kTrackerDistance, kTrackerNear, kTrackerFar);
  if (TXslObject* k = self->kamera.get()) SL_die(k);
  self->kamera = nullptr;
}

// ------------------------------------------------------------------ jumping, ducking, the box

void fB_start_jump(o_player_beine* self) {
  range(self, kPlayerJumpStart, kPlayerJumpEnd);
  self->flags &= ~(kPlayerAnimBackwards | kBaseSequenceEnded);
  scripted(self);
}

void fB_kuenstlichSchwerkraftErhoehen(o_player_beine* self) { velocity(self).y += kPlayerExtraGravity * dt(); }

void fB_duckenYCameraPositionVerringern(o_player_beine* self) {
  // `geduckt` stays 1 until the player has fully stood up, so the state has to be asked as well,
  // or the eye would not rise during z_ducken_aufstehen.
  const float target =
      self->geduckt && !inState(self, "z_ducken_aufstehen") ? self->augenhoehe_geduckt : self->augenhoehe_stehend;
  self->augen.y = GLplayerEyeStep(self->augen.y, target, dt(), seqStart(self), seqEnd(self));
}

// The box shrinks at once, while the eye follows step by step during z_ducken.
void fB_ducke_bewegung_starten(o_player_beine* self) {
  self->geduckt = 1;
  SL_call(self, slot_player_beine_quelmBBOX_Verkleinern);
  enter(self, "z_ducken");
}

// A state is known only by the CRC of its name, so the movement names are tried in turn. The
// vector is scaled in place, so this must run once a frame and after the vector was written: a
// component of 2 becomes 7, or 14 with turbo.
void fB_moveSpeedBeschleunigen(o_player_beine* self) {
  TXmoveKind kind = TXmoveKind::other;
  for (const char* name : {"z_run", "z_run_back", "z_frun", "z_frun_back", "z_walk", "z_walk_back", "z_ducken_bewegen",
                           "z_ducken_bewegen_back", "z_leiterKlettern"})
    if (inState(self, name)) kind = GLplayerMoveKind(name);
  move(self) = GLplayerMoveSpeed(move(self), kind, self->stateTime, self->turbo != 0, onLadder(self), self->rampe);
  scripted(self);
}

void fB_quelmBBOX_Verkleinern(o_player_beine* self) {
  // Shrinking a second time would halve the box again and overwrite the offset needed to stand up.
  if (self->box_klein) return;
  self->box_klein = 1;
  TXobjlistEntry& box = self->entry;
  // As y grows downward, min.y is the top. A box from -1.8 to 0 has its middle at -0.9, so the
  // offset is -0.9 and the new top is -0.9, while the feet stay where they are.
  const float middle = (box.min.y + box.max.y) / 2;
  self->aufsteh_versatz = {0, box.min.y - middle, 0};
  CXvec3 min = box.min, max = box.max;
  min.y = middle;
  resizeBox(self, min, max);
  velocity(self).y = -2.5f;
}

// Does not test for room overhead. Callers ask darfQuelmBBOXVergroessertWerden first, or the box
// could grow into a ceiling.
void fB_quelmBBOX_Vergroessern(o_player_beine* self) {
  if (!self->box_klein) return;
  self->box_klein = 0;
  CXvec3 min = self->entry.min, max = self->entry.max;
  // The offset is applied to the present top instead of bringing back old limits, because the
  // player may have moved while ducked.
  min.y += self->aufsteh_versatz.y;
  resizeBox(self, min, max);
  velocity(self).y = -0.2f;
}

// Returns 1 when the player may stand up, which includes a box that is not shrunk and a level that
// is not loaded.
int fA_darfQuelmBBOXVergroessertWerden(o_player_beine* self) {
  if (!self->box_klein || !pLoaded || !pLoaded->level.valid()) return 1;
  const TXobjlistEntry& box = self->entry;
  // The offset is negative, so taking it away adds the lost half again: 0.9 - (-0.9) = 1.8.
  const float fullHeight = (box.max.y - box.min.y) - self->aufsteh_versatz.y;
  const CXvec3 radii{(box.max.x - box.min.x) / 2, fullHeight / 2, (box.max.z - box.min.z) / 2};
  // The full-size ellipsoid starts 1.1 below its standing place, and each test moves it up by the
  // same 1.1, straight or with 0.4 to one side.
  const CXvec3 centre{(box.min.x + box.max.x) / 2, box.max.y - fullHeight / 2 + 1.1f, (box.min.z + box.max.z) / 2};
  for (const CXvec3 way : {CXvec3{0, -1.1f, 0}, CXvec3{0, -1.1f, 0.4f}, CXvec3{0, -1.1f, -0.4f}, CXvec3{0.4f, -1.1f, 0},
                           CXvec3{-0.4f, -1.1f, 0}}) {
    int entity = -1;
    // A result below 1 means the move was stopped on its way. One stopped move out of the five is
    // enough to keep the player ducked.
    if (GLlev1CDellipseMove(*pLoaded, centre, radii, way, 8, nullptr, &entity, nullptr) < 1) return 0;
  }
  return 1;
}

int fB_signum(o_player_beine*, float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

void fD_wasserUndDuckenAbfragen(o_player_beine* self, int& deep, int& duckKey) {
  duckKey = held(kDuck);
  deep = self->wassertiefe > 0.8f;
}

void fB_duckenAbfragen(o_player_beine* self) {
  // While the jump lock is set, neither ducking nor standing up can begin from here.
  if (self->sprungsperre) return;
  int deep = 0, duckKey = 0;
  SL_call(self, slot_player_beine_wasserUndDuckenAbfragen, deep, duckKey);
  if (duckKey && !deep && !self->geduckt) {
    SL_call(self, slot_player_beine_ducke_bewegung_starten);
    return;
  }
  // Standing up starts only from z_wait_geduckt. A key released during z_ducken therefore takes
  // effect once that animation is over, and deep water raises the player even with the key held.
  if ((!duckKey || deep) && self->geduckt && inState(self, "z_wait_geduckt") &&
      SL_call(self, slot_player_beine_darfQuelmBBOXVergroessertWerden)) {
    SL_call(self, slot_player_beine_quelmBBOX_Vergroessern);
    enter(self, "z_ducken_aufstehen");
  }
}

void fD_wasserUndSpringenAbfragen(o_player_beine* self, int& deep, int& jumpKey) {
  jumpKey = held(kJump);
  deep = self->wassertiefe > 1.0f;
}

void fE_imWasserTrotzdemSprungGewolltUndErlaubt(o_player_beine* self, int jumpKey, int deep, int& allowed) {
  // Contact is asked for only in deep water. In shallower water the depth is passed on as 0, so
  // the key and the airborne flag alone decide.
  const bool contact = !deep || SL_call(self, slot_base_checkCollide, 2.0f) != 0;
  allowed = GLplayerJumpAllowed(jumpKey != 0, airborne(self), deep ? self->wassertiefe : 0, contact);
}

void fB_springenAbfragen(o_player_beine* self) {
  if (self->sprungsperre) return;
  int deep = 0, jumpKey = 0, allowed = 0;
  SL_call(self, slot_player_beine_wasserUndSpringenAbfragen, deep, jumpKey);
  SL_call(self, slot_player_beine_imWasserTrotzdemSprungGewolltUndErlaubt, jumpKey, deep, allowed);
  if (!allowed) return;
  // In a state outside this list, such as a ducked one or a jump already under way, the jump key
  // has no effect here.
  for (const char* from : {"z_wait", "z_walk", "z_walk_back", "z_run", "z_run_back", "z_frun", "z_frun_back"}) {
    if (!inState(self, from)) continue;
    const std::string_view to = GLplayerJumpStateFor(from);
    // The jump states are registered without an entry method, so their animation range has to be
    // set before they are entered.
    SL_call(self, slot_player_beine_start_jump);
    enter(self, std::string(to).c_str());
    return;
  }
}

void fB_setzeLeiterFlag(o_player_beine* self) { self->leiter = 1; }
void fB_resetteLeiterFlag(o_player_beine* self) {
  self->leiter_vorher = self->leiter;
  self->leiter = 0;
}

// ------------------------------------------------------------------ input and the view

float fA_vorwaerts_abfragen(o_player_beine* self) {
  return self->bewegungsstopp ? 0 : (action(kForward) - action(kBack)) * dt() * 4;
}
float fA_seitwaerts_abfragen(o_player_beine* self) {
  return self->bewegungsstopp ? 0 : (action(kLeft) - action(kRight)) * dt() * 4;
}
float fA_drehung_abfragen_x(o_player_beine*) { return action(kTurn); }
float fA_drehung_abfragen_y(o_player_beine*) { return action(kLook); }

// Leaves the view alone while the quick menu is open. The new angles are not limited here, so each
// caller has to run egoSichtwinkelEinschraenken afterwards.
void fB_cameraBewegungAusfuehren(o_player_beine* self) {
  if (self->quickmenu_an) return;
  const o_options* o = options();
  TXviewInput in;
  in.turn = SL_call(self, slot_player_beine_drehung_abfragen_x);
  in.look = SL_call(self, slot_player_beine_drehung_abfragen_y);
  in.dt = dt();
  in.sensitivity = o ? o->mouse_sensitivity : 0;
  in.inverse = o && o->mouse_inverse;
  const o_playerCamera* cam = cameraOf(self);
  in.zoomed = cam && cam->zoom > 0;
  // The same formula as in GLplayerTurnView, without its clamp; a change to the view speed has to
  // be made in both.
  float g = float(in.sensitivity + 1) * 0.4f;
  if (in.zoomed) g *= 0.3f;
  const float look = in.inverse ? -in.look : in.look;
  self->blickwinkel -= in.dt * g * look * 180;
  self->angles.y += in.turn * g * 180 * in.dt;
}

void fB_egoSichtwinkelEinschraenken(o_player_beine* self) { GLplayerClampView(self->blickwinkel, self->angles.y); }

void fB_noPhisicsWalk(o_player_beine* self) {
  // Full input comes to 4 * 4 = 16 units a second. The result is a distance for this frame and
  // goes straight into the position, so it must not be scaled by time again.
  const float forward = SL_call(self, slot_player_beine_vorwaerts_abfragen) * 4;
  const float sideways = SL_call(self, slot_player_beine_seitwaerts_abfragen) * 4;
  const float yaw = self->angles.y * kRadians;
  // Turns the input into level axes: at yaw 0 forward runs along +z, at yaw 90 along +x.
  CXvec3 d{std::sin(yaw) * forward + std::cos(yaw) * sideways, 0, std::cos(yaw) * forward - std::sin(yaw) * sideways};
  // With forward held, a pitch of 60 sinks 60 / 30 = 2 units a second. The fly keys add 5 units a
  // second up or down.
  if (forward != 0) d.y = self->blickwinkel * dt() / 30;
  d.y += -action(kFlyUp) * dt() * 5 + action(kFlyDown) * dt() * 5;
  SL_call(self, slot_player_beine_cameraBewegungAusfuehren);
  SL_call(self, slot_player_beine_egoSichtwinkelEinschraenken);
  r_vector to{self->position.x + d.x, self->position.y + d.y, self->position.z + d.z};
  SL_call(self, slot_base_setorigin, to);
}

void fB_egoForwSidewTastenAbfragen(o_player_beine* self) {
  const float forward = SL_call(self, slot_player_beine_vorwaerts_abfragen);
  const float sideways = SL_call(self, slot_player_beine_seitwaerts_abfragen);
  self->vorwaerts = forward;
  self->seitwaerts = sideways;
  if (o_playerCamera* cam = cameraOf(self))
    SL_call(cam, slot_playerCamera_neigungsBewegungUmZAchseAusfuehren, sideways);
  // Only the direction is kept, so the frame time in the key values drops out. The 2 becomes 2 *
  // 3.5 = 7 units a second in moveSpeedBeschleunigen.
  const auto sign = [](float v) { return v > 0 ? 2.0f : v < 0 ? -2.0f : 0.0f; };
  move(self) = {sign(sideways), 0, sign(forward)};
  SL_call(self, slot_player_beine_beschleunigungNachTastenabfrage);
}

// Stops exactly on the target instead of passing it, so a speed that runs down to zero cannot
// swing to the other side.
float toward(float v, float target, float step) {
  return v < target ? std::min(v + step, target) : std::max(v - step, target);
}

// Smooths the raw direction. `letzte_bewegung` keeps the previous vector and feeds it back,
// shrinking, on an axis whose keys were released; doubling for a run comes last.
void fB_beschleunigungNachTastenabfrage(o_player_beine* self) {
  CXvec3& m = move(self);
  if (self->sprungsperre == 2) {
    self->sprungsperre = 0;
    if (m.z != 0 || m.x != 0) self->rampe = 1;
  } else if (self->sprungsperre == 1) {
    // Under lock 1 the keys bend the kept speed by only 0.2 a second. Their direct input is
    // dropped, so the blocks below carry on with the kept speed alone.
    self->letzte_bewegung.x = toward(self->letzte_bewegung.x, m.x, 0.2f * dt());
    self->letzte_bewegung.z = toward(self->letzte_bewegung.z, m.z, 0.2f * dt());
    m.x = 0;
    m.z = 0;
  }
  const o_options* o = options();
  self->rennen_vorher = self->rennen;
  // A change of pace leads to another movement state, whose ramp would begin at zero speed.
  // Setting `rampe` lets the player keep going at full speed through the change.
  if (GLplayerRunSwitch(o && o->switchable_run, held(kRun), self->rennen)) self->rampe = 1;
  if (m.z == 0 && self->letzte_bewegung.z != 0) {
    // A kept speed of 2 is gone after 2 * 0.15 = 0.3 s, or 0.2 s sideways. Under the jump lock it
    // takes 2 s forward and 1.6 s sideways.
    const float step = dt() / (self->sprungsperre ? 1.0f : 0.15f);
    self->letzte_bewegung.z = toward(self->letzte_bewegung.z, 0, step);
    m.z = self->letzte_bewegung.z;
    // Follows the kept speed so that code testing `vorwaerts` for zero, such as the swimming
    // below, still sees the player moving.
    self->vorwaerts = m.z;
  }
  if (m.x == 0 && self->letzte_bewegung.x != 0) {
    const float step = dt() / (self->sprungsperre ? 0.8f : 0.1f);
    self->letzte_bewegung.x = toward(self->letzte_bewegung.x, 0, step);
    m.x = self->letzte_bewegung.x;
    self->seitwaerts = m.x;
  }
  // Stored before the doubling for a run. Stored after it, the kept speed would be doubled again
  // on each frame in which it runs down.
  self->letzte_bewegung = m;
  if (self->rennen) {
    m.x *= 2;
    m.z *= 2;
  }
}

// Uses the same key handling as on land and then replaces the vertical speed. The order gives the
// priority: view pitch or sinking first, then the duck key, then the jump key, which wins over
// both.
void fB_egoMovingInWater(o_player_beine* self) {
  SL_call(self, slot_player_beine_egoForwSidewTastenAbfragen);
  SL_call(self, slot_player_beine_cameraBewegungAusfuehren);
  CXvec3& v = velocity(self);
  // Cuts a faster rise left from the frame before down to 0.5.
  v.y = std::max(v.y, -0.5f);
  const float p = self->blickwinkel;
  if (self->vorwaerts != 0) {
    const TXpitchClimb c = GLplayerPitchClimb(p, move(self).z, v.y);
    v.y = c.v;
    move(self).z = c.forward;
    // Near the surface a rise is quartered, for instance from -6 to -1.5.
    if (self->wassertiefe <= 1.8f && v.y < 0) v.y /= 4;
  } else {
    const float decay = 2 * dt();
    // Without forward input the speed loses a share in proportion to itself: at 0.05 s a frame
    // that is a tenth. toward() keeps a very long frame from turning it round.
    v.x = toward(v.x, 0, std::fabs(v.x) * decay);
    v.z = toward(v.z, 0, std::fabs(v.z) * decay);
    // At rest the pitch decides how fast the player may sink: looking up by more than 10 degrees
    // stops it, nearly level allows 0.8 and the rest 1.5.
    if (p < -10)
      v.y = 0;
    else if (p <= -2)
      v.y = std::min(v.y, 0.8f);
    else
      v.y = std::min(v.y, 1.5f);
  }
  if (held(kDuck)) v.y = 4;
  if (held(kJump)) v.y = GLplayerWaterJumpSpeed(self->wassertiefe);
  SL_call(self, slot_player_beine_egoSichtwinkelEinschraenken);
}

void fB_egoMovingInAir(o_player_beine* self) {
  setAnim(self, kSeqSwim);
  SL_call(self, slot_player_beine_egoForwSidewTastenAbfragen);
  SL_call(self, slot_player_beine_cameraBewegungAusfuehren);
  if (self->vorwaerts != 0) {
    const TXpitchClimb c = GLplayerPitchClimb(self->blickwinkel, move(self).z, velocity(self).y);
    // Unlike in water, the vertical speed goes into the movement vector, whose y part
    // GLplayerMoveSpeed leaves unscaled when the player is not on a ladder.
    move(self).y = c.v;
    move(self).z = c.forward;
  } else {
    move(self).y = 0;
  }
  SL_call(self, slot_player_beine_egoSichtwinkelEinschraenken);
  // Used up on each frame, so flying lasts only as long as the field is set again. The scripted
  // flag is renewed because setAnim at the top has cleared it.
  self->fliegen = 0;
  scripted(self);
}

// Without the entity, egoMoving no longer asks leiterMoving and goes back to walking or swimming.
void fB_leiterEigenschaftenAussachalten(o_player_beine* self) {
  self->leiter_entity = nullptr;
  self->flags &= ~(kPlayerLadder | kPlayerAnimBackwards);
  if (inState(self, "z_leiterKlettern")) enter(self, "z_wait");
}

void fB_leiterEigenschaftenEinschalten(o_player_beine* self) { self->flags |= kPlayerLadder; }

float& ladderLock(o_player_beine* self) { return self->leiter_sperre_bis; }

// Whether the player's box reaches into the ladder entity.
bool touchesLadder(const o_player_beine* self, TXslObject* ladder) {
  if (!pLoaded || !pLoaded->level.valid() || !GLslcppObjectIsA(ladder, "entity")) return false;
  const TXobjlistEntry& box = self->entry;
  const CXvec3 centre = (box.min + box.max) * 0.5f;
  // Half the wider side of the box and 0.1 more, so a player standing right against the ladder
  // still counts as touching it.
  const float radius = std::max(box.max.x - box.min.x, box.max.z - box.min.z) / 2 + 0.1f;
  int found[16];
  const int n = GLlev1CDfindEntities(*pLoaded, centre, radius, found, 16);
  const int index = static_cast<o_entity*>(ladder)->index;
  // A negative count is taken as nothing found, which keeps the end of the search from lying
  // before its start.
  return std::find(found, found + std::max(n, 0), index) != found + std::max(n, 0);
}

// Returns 1 when the ladder has handled this frame's movement. On 0, egoMoving goes on with
// walking or swimming in the same frame.
int fA_leiterMoving(o_player_beine* self) {
  if (GLfuncLevelTime() < ladderLock(self)) {
    SL_call(self, slot_player_beine_leiterEigenschaftenAussachalten);
    return 0;
  }
  TXslObject* ladder = self->leiter_entity.get();
  if (!ladder) return 0;
  if (!touchesLadder(self, ladder)) {
    SL_call(self, slot_player_beine_leiterEigenschaftenAussachalten);
    // Past the end of the ladder the climbing speed would otherwise carry on, so both the speed
    // and the vector are cleared.
    velocity(self) = {0, 0, 0};
    move(self) = {0, 0, 0};
    return 0;
  }
  SL_call(self, slot_player_beine_leiterEigenschaftenEinschalten);
  // On it this frame: the host reports a touch only when a move is blocked, and climbing moves along the ladder.
  SL_call(self, slot_player_beine_setzeLeiterFlag);
  if (held(kJump)) {
    // Asked before the ladder is let go. Letting go puts a climbing player into z_wait, and a held
    // forward or back key then replaces that with z_run.
    const bool moving = SL_call(self, slot_player_beine_vorwaerts_abfragen) != 0;
    SL_call(self, slot_player_beine_leiterEigenschaftenAussachalten);
    ladderLock(self) = GLfuncLevelTime() + kLadderLock;
    if (moving) enter(self, "z_run");
    return 0;
  }
  const float forward = SL_call(self, slot_player_beine_vorwaerts_abfragen);
  const float sideways = SL_call(self, slot_player_beine_seitwaerts_abfragen);
  bool floor = false;
  if (pLoaded && pLoaded->level.valid() && forward < 0)
    floor = GLlev1CDlineThroughLevel(*pLoaded, self->position, {0, 0.45f, 0}, 0, nullptr, nullptr, nullptr) < 1;
  self->vorwaerts = forward;
  self->seitwaerts = sideways;
  move(self) = {sideways > 0 ? 2.0f : sideways < 0 ? -2.0f : 0.0f, GLplayerLadderVertical(forward, floor), 0};
  // The climb comes from the movement vector alone, so a fall speed from before must not remain.
  velocity(self).y = 0;
  // Works on x and z only, so the run switch does not change the climbing speed.
  SL_call(self, slot_player_beine_beschleunigungNachTastenabfrage);
  SL_call(self, slot_player_beine_cameraBewegungAusfuehren);
  SL_call(self, slot_player_beine_egoSichtwinkelEinschraenken);
  return 1;
}

void fB_egoMoving(o_player_beine* self) {
  if (self->fliegen) {
    self->flags |= kBaseFlying;
    SL_call(self, slot_player_beine_egoMovingInAir);
    return;
  }
  if (!(self->leiter_entity.get() && SL_call(self, slot_player_beine_leiterMoving))) {
    // leiterMoving may have dropped the ladder during the test above, so the entity is asked for
    // again before the flying flag goes.
    if (self->leiter_entity.get() == nullptr) self->flags &= ~kBaseFlying;
    // Only medium 1 deeper than 1.1 is swum in; in shallower water or another medium the player
    // moves by the rules for the ground.
    if (self->medium == 1 && self->wassertiefe > 1.1f) {
      SL_call(self, slot_player_beine_egoMovingInWater);
    } else {
      SL_call(self, slot_player_beine_egoForwSidewTastenAbfragen);
      SL_call(self, slot_player_beine_cameraBewegungAusfuehren);
      SL_call(self, slot_player_beine_egoSichtwinkelEinschraenken);
    }
  }
  self->flags |= 0x100;
}

void fB_movingAbfrage(o_player_beine* self) {
  if (self->ohne_physik) {
    self->flags |= kPlayerNoPhysics;
    SL_call(self, slot_player_beine_noPhisicsWalk);
    return;
  }
  SL_call(self, slot_player_beine_egoMoving);
}

void fB_bewegungsanimationenStarten(o_player_beine* self) {
  if (onLadder(self) || self->leiter_entity.get()) return;
  const CXvec3 m = move(self);
  // Nothing to start without movement. The way back to standing or to the ducked wait is taken by
  // the moving states themselves.
  if (m.x == 0 && m.z == 0) return;
  if (self->sprungsperre) {
    // Not yet free to move: only the kept speed gives way faster on an axis where the keys ask the other way.
    const float asked[2] = {float(SL_call(self, slot_player_beine_seitwaerts_abfragen)),
                            float(SL_call(self, slot_player_beine_vorwaerts_abfragen))};
    float* kept[2] = {&self->letzte_bewegung.x, &self->letzte_bewegung.z};
    // A negative product means that the keys and the kept speed point in opposite directions on
    // this axis.
    for (int i = 0; i < 2; ++i)
      if (asked[i] * *kept[i] < 0) *kept[i] = toward(*kept[i], 0, kTurnRoundDecay * dt());
    return;
  }
  if (inState(self, "z_jump_stand") || inState(self, "z_jump_run") || inState(self, "z_jump_stand_jump") ||
      inState(self, "z_jump_stand_land"))
    return;
  // Only the forward part decides, so moving purely sideways uses the forward states.
  const bool back = m.z < 0;
  if (self->geduckt) {
    // Moving off with the duck key released stands the player up first, provided there is room;
    // without room it goes on ducked.
    if (!held(kDuck) && inState(self, "z_wait_geduckt") &&
        SL_call(self, slot_player_beine_darfQuelmBBOXVergroessertWerden)) {
      SL_call(self, slot_player_beine_quelmBBOX_Vergroessern);
      enter(self, "z_ducken_aufstehen");
      return;
    }
    // Both transitions have to play to their end, as only there are the eye height and the next
    // state settled.
    if (inState(self, "z_ducken") || inState(self, "z_ducken_aufstehen")) return;
    enter(self, back ? "z_ducken_bewegen_back" : "z_ducken_bewegen");
    return;
  }
  if (self->rennen)
    enter(self, back ? "z_frun_back" : "z_frun");
  else
    enter(self, back ? "z_run_back" : "z_run");
}

// The movement part of checkKeys until the keys module has one of its own.
void fB_checkKeysMovement(o_player_beine* self) {
  if (self->tot) return;
  // A held camera skips the whole step, the fall watch and the ladder flag included.
  if (const o_levelTest* l = levelOf(self); l && l->cameraHold) return;
  const uint32_t handle = SL_handle(self);
  SL_call(self, slot_player_beine_falling);
  if (!SL_resolve(handle)) return;
  // Refreshes `medium` and the depth, from which the movement step then chooses between swimming
  // and walking.
  SL_call(self, slot_player_beine_checkRoomDefinition);
  GLplayerMovementStep(self);
  SL_call(self, slot_player_beine_spieleUnterwasserSound);
  SL_call(self, slot_person_checkCreateWaterSplash);
  // Has to come last: the speed rule still needs the touch that leiterMoving recorded during this
  // frame.
  SL_call(self, slot_player_beine_resetteLeiterFlag);
}

// ------------------------------------------------------------------ states

void runKeys(o_player_beine* self) { SL_call(self, slot_player_beine_checkKeys); }

// In a network game with team play: the prompt to choose a side, and a client's status table (made by name: the
// network classes are reached only so).
void networkPrompts(o_player_beine* self) {
  TXslObject* l = self->level.get();
  if (!l || !GLslcppObjectIsA(l, "levelNetwork")) return;
  const auto* net = static_cast<const o_levelNetwork*>(l);
  const o_options* o = options();
  if (!(net->serverFlag || net->clientFlag) || !o || !o->net_teamplay) return;
  // The network level asks for the team prompt every frame until a side is chosen; this is its first frame.
  if (auto* team = SL_getfunction<void()>(std::string_view("show_select_team"))) team();
  if (!net->clientFlag) return;
  if (auto* table = SL_getfunction<void()>(std::string_view("show_net_status"))) table();
}

// The first drone whose owner number is the player's becomes its drone, and the player its owner.
void pairDrone(o_player_beine* self) {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) {
    if (!GLslcppObjectIsA(o, "drohne")) continue;
    auto* d = static_cast<o_drohne*>(o);
    if (d->playerNumber != self->spieler_nr) continue;
    self->drohne = o;
    d->spieler = static_cast<TXslObject*>(self);
    return;
  }
}

void s_start(o_player_beine* self) {
  // A network dummy goes to its own state without prompts and without being paired with a drone.
  if (self->netzwerk_dummy) {
    enter(self, "z_network_dummy");
    return;
  }
  networkPrompts(self);
  pairDrone(self);
  enter(self, "z_wait");
}
void s1_start(o_player_beine*) {}

void s_z_wait(o_player_beine* self) {
  SL_call(self, slot_player_beine_start_wait);
  // start_wait leaves the animation time alone when the range is already right, so it is put to
  // the start here.
  animTime(self) = seqStart(self);
  self->sprungsperre = 0;
  self->flags &= ~kPlayerAnimBackwards;
}
void s1_z_wait(o_player_beine* self) {
  self->sprungsperre = 0;
  // Asked on every frame because the depth and the weapon can change while standing, and the pose
  // with them.
  SL_call(self, slot_player_beine_start_wait);
  self->flags &= ~kPlayerAnimBackwards;
  runKeys(self);
}

// The direction flag is set before the animation starts, since sequence() chooses its starting end
// by it.
void enterMoving(o_player_beine* self, bool back, bool run) {
  if (back)
    self->flags |= kPlayerAnimBackwards;
  else
    self->flags &= ~kPlayerAnimBackwards;
  SL_call(self, run ? slot_player_beine_start_run_anim : slot_player_beine_start_walk_anim);
  SL_call(self, run ? slot_player_beine_play_run_sound : slot_player_beine_play_walk_sound);
}
void s_z_walk(o_player_beine* self) { enterMoving(self, false, false); }
void s_z_walk_back(o_player_beine* self) { enterMoving(self, true, false); }
void s_z_run(o_player_beine* self) { enterMoving(self, false, true); }
void s_z_run_back(o_player_beine* self) { enterMoving(self, true, true); }
void s1_z_walk(o_player_beine* self) { SL_call(self, slot_player_beine_do_walk); }
void s1_z_run(o_player_beine* self) { SL_call(self, slot_player_beine_do_run); }
void s1_z_frun(o_player_beine* self) { SL_call(self, slot_player_beine_do_frun); }

void takeOff(o_player_beine* self, bool running) {
  // The jump state goes on until the animation reaches the push. Entering z_jump_stand_jump
  // afterwards makes sure the push is given only once.
  if (animTime(self) < kPlayerTakeOffTime) return;
  // Standing gives -7 and running -9.5; with turbo a standing jump rises at -8.75.
  velocity(self).y = GLplayerJumpSpeed(running, self->turbo != 0, onLadder(self));
  self->flags |= kPlayerAirborne;
  SL_call(self, slot_player_beine_play_absprung_sound);
  enter(self, "z_jump_stand_jump");
}
void s1_z_jump_stand(o_player_beine* self) {
  runKeys(self);
  takeOff(self, false);
}
void s1_z_jump_run(o_player_beine* self) {
  runKeys(self);
  takeOff(self, true);
}
void s1_z_jump_stand_jump(o_player_beine* self) {
  runKeys(self);
  SL_call(self, slot_player_beine_kuenstlichSchwerkraftErhoehen);
  animTime(self) = kJumpHold;
  // Zero or more means that the top of the jump has been passed, as positive speeds fall.
  if (velocity(self).y >= 0) enter(self, "z_jump_stand_land");
}
void s1_z_jump_stand_land(o_player_beine* self) {
  runKeys(self);
  // Ground contact ends the fall, and so does water, even while the airborne flag is still set.
  if (airborne(self) && !inWater(self)) {
    SL_call(self, slot_player_beine_kuenstlichSchwerkraftErhoehen);
    animTime(self) = kLandHold;
    return;
  }
  self->flags |= kBaseSequenceEnded;
  animTime(self) = seqStart(self);
  self->sprungsperre = 2;
  SL_call(self, slot_player_beine_play_aufkommen_sound);
  enter(self, "z_wait");
}

void s_z_ducken(o_player_beine* self) { sequence(self, kSeqDuck); }
// Reads no keys, so the ducking cannot be broken off halfway.
void s1_z_ducken(o_player_beine* self) {
  SL_call(self, slot_player_beine_duckenYCameraPositionVerringern);
  if (ended(self)) {
    // GLplayerEyeStep covers slightly less than 0.8 during the animation, 0.8 * 0.3 / 0.31 = 0.774
    // for one of 0.3 s, so the exact height is set at the end.
    self->augen.y = self->augenhoehe_geduckt;
    enter(self, "z_wait_geduckt");
  }
}
void s_z_wait_geduckt(o_player_beine* self) {
  range(self, kDuckedPose, kDuckedPose);
  scripted(self);
}
void s1_z_wait_geduckt(o_player_beine* self) {
  runKeys(self);
  if (ended(self)) self->sprungsperre = 0;
}
void s_z_jumping_geduckt(o_player_beine* self) {
  velocity(self).y = -4.0f;
  self->flags |= kPlayerAirborne;
  // The range lasts 0.075 s, after which the state goes back to the ducked wait.
  range(self, kDuckedPose, 89.642f);
}
void s1_z_jumping_geduckt(o_player_beine* self) {
  if (ended(self)) enter(self, "z_wait_geduckt");
}
void s_z_ducken_bewegen(o_player_beine* self) {
  self->flags &= ~kPlayerAnimBackwards;
  sequence(self, kSeqDuckMove, 1.0f);
}
void s_z_ducken_bewegen_back(o_player_beine* self) {
  self->flags |= kPlayerAnimBackwards;
  sequence(self, kSeqDuckMove, 1.0f);
}
void s1_z_ducken_bewegen(o_player_beine* self) {
  const uint32_t handle = SL_handle(self);
  runKeys(self);
  if (!SL_resolve(handle)) return;
  // Returns to z_wait_geduckt, the one state from which duckenAbfragen lets the player stand up.
  if (self->vorwaerts == 0 && self->seitwaerts == 0 && move(self).x == 0 && move(self).z == 0)
    enter(self, "z_wait_geduckt");
}
void s_z_ducken_aufstehen(o_player_beine* self) {
  self->flags &= ~kPlayerAnimBackwards;
  sequence(self, kSeqStandUp);
}
void s1_z_ducken_aufstehen(o_player_beine* self) {
  SL_call(self, slot_player_beine_duckenYCameraPositionVerringern);
  if (ended(self)) {
    self->augen.y = self->augenhoehe_stehend;
    // Cleared only here, so the ducking checks see a ducked player until the animation has ended.
    self->geduckt = 0;
    enter(self, "z_wait");
  }
}

void s_z_leiterKlettern(o_player_beine* self) {
  SL_call(self, slot_player_beine_start_leiter_animation);
  // Gives the first frame without climbing a time to hold.
  self->leiter_frame = animTime(self);
}
void s1_z_leiterKlettern(o_player_beine* self) {
  runKeys(self);
  // The climbing animation runs only while the player climbs.
  if (move(self).y == 0 && move(self).x == 0)
    animTime(self) = self->leiter_frame;
  else
    self->leiter_frame = animTime(self);
}

// The arms' pick-up gesture sends the legs back to waiting when it ends; legs without arms wait at once.
void s1_ai_aufheben(o_player_beine* self) {
  const TXslObject* arms = self->oben.get();
  if (arms && arms->stateCrc == GLcrc32("ai_aufheben")) return;
  enter(self, "z_wait");
}

// Each angle turns the shorter way toward its target at 360 degrees a second.
float turnToward(float angle, float target, float step) {
  // The remainder lies between -180 and 180: from 350 to 10 it is 20, so the angle turns forward
  // to 370 and not back by 340.
  const float d = std::remainder(target - angle, 360.0f);
  return std::fabs(d) <= step ? angle + d : angle + std::copysign(step, d);
}

void s1_teleporting(o_player_beine* self) {
  const float step = kTeleportTurnSpeed * dt();
  self->angles = {turnToward(self->angles.x, self->teleport_winkel.x, step),
                  turnToward(self->angles.y, self->teleport_winkel.y, step),
                  turnToward(self->angles.z, self->teleport_winkel.z, step)};
  // One second is enough for the longest way, since 180 degrees at 360 a second take 0.5 s.
  if (self->stateTime >= 1.0f) enter(self, "z_wait");
}

}  // namespace
}  // namespace sl_player_movement

// The order matters: the keys fill the movement vector, jumping and ducking may change the state,
// the state choice reads the vector, and the speed is scaled last for the state and its time. The
// handle is tested after each step because a slot may end the player.
void GLplayerMovementStep(o_player_beine* self) {
  const uint32_t handle = SL_handle(self);
  for (const auto slot :
       {slot_player_beine_movingAbfrage, slot_player_beine_springenAbfragen, slot_player_beine_duckenAbfragen,
        slot_player_beine_bewegungsanimationenStarten, slot_player_beine_moveSpeedBeschleunigen}) {
    SL_call(self, slot);
    if (!SL_resolve(handle)) return;
  }
}

// Builds the box around the current position, so the position has to be set first. The top lies
// 0.2 above the standing eye: an eye height of -1.6 gives -1.8. Without a model, or with one whose
// bounds have no width, the box is 0.8 wide and ends at the origin.
void GLplayerSetStandingBox(o_player_beine* self) {
  using namespace sl_player_movement;
  r_vector min{-0.4f, 0, -0.4f}, max{0.4f, 0, 0.4f};
  if (self->model) {
    r_vector mmin{}, mmax{};
    if (fD_spr3getboundingbox(uint32_t(self->model), mmin, mmax) && mmax.x > mmin.x && mmax.z > mmin.z) {
      min = {mmin.x, 0, mmin.z};
      max = mmax;
    }
  }
  const CXvec3 o = self->position;
  resizeBox(self, o + CXvec3{min.x, self->augenhoehe_stehend - 0.2f, min.z}, o + CXvec3{max.x, max.y, max.z});
}

void SLplayerMovementMethods(SLplayerBeineClass& c) {
  using namespace sl_player_movement;
  // Some functions serve several slots: walking, ducked walking and running share one sound
  // method, and both running gaits share their animation and frame step. A change to one of these
  // reaches all its slots.
  c.method<&fB_checkRoomDefinition>(slot_player_beine_checkRoomDefinition)
      .method<&fB_start_wait>(slot_player_beine_start_wait)
      .method<&fC_beim_fallen_bewegungen_xz_unterlassen>(slot_player_beine_beim_fallen_bewegungen_xz_unterlassen)
      .method<&fB_falling_sound>(slot_player_beine_falling_sound)
      .method<&fB_falling_sound_stoppen>(slot_player_beine_falling_sound_stoppen)
      .method<&fB_falling>(slot_player_beine_falling)
      .method<&fB_aufschlag_sound>(slot_player_beine_aufschlag_sound_machen_wenn_quelm_runtergefallen)
      .method<&fB_spieleUnterwasserSound>(slot_player_beine_spieleUnterwasserSound)
      .method<&fB_spieleWasserWatschelnSound>(slot_player_beine_spieleWasserWatschelnSound)
      .method<&fB_spieleSchwimmSound>(slot_player_beine_spieleSchwimmSound)
      .method<&fB_play_walk_sound>(slot_player_beine_play_walk_duck_sound)
      .method<&fB_play_walk_sound>(slot_player_beine_play_walk_sound)
      .method<&fB_materialienFuerSchrittgeraeusche>(slot_player_beine_materialienFuerSchrittgeraeuscheBestimmen)
      .method<&fB_schrittSoundPicturesDefinieren>(slot_player_beine_schrittSoundPicturesDefinieren)
      .method<&fC_sound_fuer_untergrund_holen>(slot_player_beine_sound_fuer_untergrund_holen)
      .method<&fB_play_walk_sound>(slot_player_beine_play_run_sound)
      .method<&fB_play_absprung_sound>(slot_player_beine_play_absprung_sound)
      .method<&fB_play_aufkommen_sound>(slot_player_beine_play_aufkommen_sound)
      .method<&fB_start_walk_anim>(slot_player_beine_start_walk_anim)
      .method<&fB_do_walk>(slot_player_beine_do_walk)
      .method<&fB_start_run_anim>(slot_player_beine_start_run_anim)
      .method<&fB_do_run>(slot_player_beine_do_run)
      .method<&fB_start_run_anim>(slot_player_beine_start_frun_anim)
      .method<&fB_do_run>(slot_player_beine_do_frun)
      .method<&fB_create_tracker_cam>(slot_player_beine_create_tracker_cam)
      .method<&fB_start_leiter_animation>(slot_player_beine_start_leiter_animation)
      .method<&fB_start_jump>(slot_player_beine_start_jump)
      .method<&fB_kuenstlichSchwerkraftErhoehen>(slot_player_beine_kuenstlichSchwerkraftErhoehen)
      .method<&fB_duckenYCameraPositionVerringern>(slot_player_beine_duckenYCameraPositionVerringern)
      .method<&fB_ducke_bewegung_starten>(slot_player_beine_ducke_bewegung_starten)
      .method<&fB_moveSpeedBeschleunigen>(slot_player_beine_moveSpeedBeschleunigen)
      .method<&fB_quelmBBOX_Verkleinern>(slot_player_beine_quelmBBOX_Verkleinern)
      .method<&fB_quelmBBOX_Vergroessern>(slot_player_beine_quelmBBOX_Vergroessern)
      .method<&fA_darfQuelmBBOXVergroessertWerden>(slot_player_beine_darfQuelmBBOXVergroessertWerden)
      .method<&fB_checkKeysMovement>(slot_player_beine_checkKeys)
      .method<&fB_bewegungsanimationenStarten>(slot_player_beine_bewegungsanimationenStarten)
      .method<&fB_signum>(slot_player_beine_signum)
      .method<&fD_wasserUndDuckenAbfragen>(slot_player_beine_wasserUndDuckenAbfragen)
      .method<&fB_duckenAbfragen>(slot_player_beine_duckenAbfragen)
      .method<&fD_wasserUndSpringenAbfragen>(slot_player_beine_wasserUndSpringenAbfragen)
      .method<&fE_imWasserTrotzdemSprungGewolltUndErlaubt>(slot_player_beine_imWasserTrotzdemSprungGewolltUndErlaubt)
      .method<&fB_springenAbfragen>(slot_player_beine_springenAbfragen)
      .method<&fB_setzeLeiterFlag>(slot_player_beine_setzeLeiterFlag)
      .method<&fB_resetteLeiterFlag>(slot_player_beine_resetteLeiterFlag)
      .method<&fA_vorwaerts_abfragen>(slot_player_beine_vorwaerts_abfragen)
      .method<&fA_seitwaerts_abfragen>(slot_player_beine_seitwaerts_abfragen)
      .method<&fA_drehung_abfragen_x>(slot_player_beine_drehung_abfragen_x)
      .method<&fA_drehung_abfragen_y>(slot_player_beine_drehung_abfragen_y)
      .method<&fB_cameraBewegungAusfuehren>(slot_player_beine_cameraBewegungAusfuehren)
      .method<&fB_noPhisicsWalk>(slot_player_beine_noPhisicsWalk)
      .method<&fB_egoSichtwinkelEinschraenken>(slot_player_beine_egoSichtwinkelEinschraenken)
      .method<&fB_egoForwSidewTastenAbfragen>(slot_player_beine_egoForwSidewTastenAbfragen)
      .method<&fB_beschleunigungNachTastenabfrage>(slot_player_beine_beschleunigungNachTastenabfrage)
      .method<&fB_egoMovingInWater>(slot_player_beine_egoMovingInWater)
      .method<&fB_egoMovingInAir>(slot_player_beine_egoMovingInAir)
      .method<&fB_leiterEigenschaftenAussachalten>(slot_player_beine_leiterEigenschaftenAussachalten)
      .method<&fB_leiterEigenschaftenEinschalten>(slot_player_beine_leiterEigenschaftenEinschalten)
      .method<&fA_leiterMoving>(slot_player_beine_leiterMoving)
      .method<&fB_egoMoving>(slot_player_beine_egoMoving)
      .method<&fB_movingAbfrage>(slot_player_beine_movingAbfrage)
      .method<&fB_createCurrentShot>(slot_baseanim_createCurrentShot);
}

void SLplayerMovementStates(SLplayerBeineClass& c) {
  using namespace sl_player_movement;
  // Each pair holds the method run on entry and the one run on each frame; nullptr leaves out the
  // entry step. Backward states share the frame method of their forward twin, because only the
  // entry sets the direction. Other code finds these states by name, so a rename must also reach
  // the literals in enter, inState and GLplayerMoveKind.
  c.state<&s_start, &s1_start>("start")
      .state<&s_z_wait, &s1_z_wait>("z_wait")
      .state<&s_z_walk, &s1_z_walk>("z_walk")
      .state<&s_z_walk_back, &s1_z_walk>("z_walk_back")
      .state<&s_z_run, &s1_z_run>("z_run")
      .state<&s_z_run_back, &s1_z_run>("z_run_back")
      .state<&s_z_run, &s1_z_frun>("z_frun")
      .state<&s_z_run_back, &s1_z_frun>("z_frun_back")
      .state<nullptr, &s1_z_jump_stand>("z_jump_stand")
      .state<nullptr, &s1_z_jump_run>("z_jump_run")
      .state<nullptr, &s1_z_jump_stand_jump>("z_jump_stand_jump")
      .state<nullptr, &s1_z_jump_stand_land>("z_jump_stand_land")
      .state<&s_z_ducken, &s1_z_ducken>("z_ducken")
      .state<&s_z_wait_geduckt, &s1_z_wait_geduckt>("z_wait_geduckt")
      .state<&s_z_jumping_geduckt, &s1_z_jumping_geduckt>("z_jumping_geduckt")
      .state<&s_z_ducken_bewegen, &s1_z_ducken_bewegen>("z_ducken_bewegen")
      .state<&s_z_ducken_bewegen_back, &s1_z_ducken_bewegen>("z_ducken_bewegen_back")
      .state<&s_z_ducken_aufstehen, &s1_z_ducken_aufstehen>("z_ducken_aufstehen")
      .state<&s_z_leiterKlettern, &s1_z_leiterKlettern>("z_leiterKlettern")
      .state<nullptr, &s1_ai_aufheben>("ai_aufheben")
      .state<nullptr, &s1_teleporting>("teleporting");
}
