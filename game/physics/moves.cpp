// The per-frame motion pass: animation, sounds and physics of every script object, then the logic step.
#include "moves.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>

#include "core/xtime.h"
#include "data/xbit.h"
#include "game/scripts/world/sl_debugger.h"
#include "level/xforcefield.h"
#include "level/xlev1_load.h"
#include "model/xspr3_anim.h"
#include "model/xspr3_texanim.h"
#include "natives/xsl_nat_hooks.h"
#include "physics.h"
#include "script/xsl_cpp.h"
#include "sound/xsound_a3d.h"
#include "trace.h"

unsigned frameCounter = 0;
float timePhysics = 0;
float timeLogic = 0;

namespace moves {
namespace {

constexpr uint32_t kNoPhysics = 0x1 | 0x40;
constexpr uint32_t kBackwards = 0x4;
constexpr uint32_t kHoldAtEnd = 0x80;
constexpr uint32_t kScriptedVelocity = 0x100;
constexpr uint32_t kNoSoundEvents = 0x200;
constexpr uint32_t kSequenceEnded = 0x10000;
constexpr uint32_t kAnimationStopped = 0x80000000u;
constexpr float kDegToRad = 0.017453292f;
constexpr int kMaxSoundFrames = 4;

// Last sound time of each stopped animation, by object handle.
std::unordered_map<uint32_t, float>& stoppedSoundTimes() {
  static std::unordered_map<uint32_t, float> times;
  return times;
}

bool isAnimated(unsigned model) {
  unsigned kind = 0, cls = 0;
  return GLbitGetType(model, 0, &kind, &cls) && kind == kSpr3Kind && cls == kSpr3Class;
}

void playAt(unsigned sound, float value, const CXvec3& position) {
  GLsoundPlay(sound, position, {0, 0, 0}, 5.0f, 50.0f, int(value), 0, true);
}

// Sound of the model's first sound event between t0 and t1, played at the position.
void playFirstSound(unsigned model, float t0, float t1, const CXvec3& position) {
  float value = 0;
  unsigned flags = 0;
  if (const unsigned sound = GLspr3GetSound(model, t0, t1, value, flags)) playAt(sound, value, position);
}

// Advances the animation time; sets or clears the sequence-ended flag.
float advanceTime(tsl_base* body, float adt) {
  float& time = GLwordFloat(body, 18);
  float start = GLwordFloat(body, 19);
  float end = GLwordFloat(body, 20);
  if (end < start) end = start;  // a reversed sequence acts as a single frame
  time = std::clamp(time, start, end);
  body->flags &= ~kSequenceEnded;
  if (start == end) {
    body->flags |= kSequenceEnded;
    return start;
  }
  const float length = end - start;
  const bool hold = body->flags & kHoldAtEnd;
  float next = body->flags & kBackwards ? time - adt : time + adt;
  if (next > end) {
    body->flags |= kSequenceEnded;
    next = hold ? end : start + std::fmod(next - start, length);
  } else if (next < start) {
    body->flags |= kSequenceEnded;
    next = hold ? start : end - std::fmod(start - next, length);
  }
  return std::clamp(next, start, end);
}

void soundFrames(tsl_base* body, float from, float to) {
  TXspr3SoundFrame frames[kMaxSoundFrames];
  const int n = GLspr3GetSound(unsigned(body->model), from, to, frames, kMaxSoundFrames);
  for (int i = 0; i < n && i < kMaxSoundFrames; ++i)
    if (!(frames[i].flags & 1)) playAt(frames[i].sound, frames[i].value, body->position);
}

void loopingSound(tsl_base* body) {
  const float start = GLwordFloat(body, 19);
  float value = 0;
  unsigned flags = 0;
  const unsigned sound = GLspr3GetSound(unsigned(body->model), start, start + 0.01f, value, flags);
  TXslHooks& hooks = GLslHooks();
  const CXvec3 at = body->position - CXvec3{0, 1.5f, 0};
  if (sound && (flags & 1)) {
    if (body->ambient < 0) {
      body->ambient = hooks.ambientAdd(sound, body->position, false, 5.0f, 50.0f, 10000);
      return;
    }
    hooks.ambientSample(body->ambient, sound, true);
    hooks.ambientSample(body->ambient, sound, false);
    hooks.ambientPos(body->ambient, at, {0, 0, 0});
  } else if (body->ambient >= 0) {
    hooks.ambientSample(body->ambient, 0, false);
    hooks.ambientPos(body->ambient, at, {0, 0, 0});
  }
}

// Velocity the animation asks for between two times, turned by pitch and yaw.
CXvec3 targetVelocity(tsl_base* body, float from, float to, float adt) {
  CXvec3 d{0, 0, 0};
  const unsigned model = unsigned(body->model);
  if (body->flags & kScriptedVelocity) {
    d = GLwordVec(body, 42) * adt;
  } else if (isAnimated(model)) {
    const float start = GLwordFloat(body, 19), end = GLwordFloat(body, 20);
    const bool back = body->flags & kBackwards;
    if (!GLspr3GetMoveVector(model, back ? to : from, back ? from : to, start, end, d))
      d = {0, 0, 0};
    else if (back)
      d = -d;
  }
  d /= adt;
  const float p = body->angles.x * kDegToRad, w = body->angles.y * kDegToRad;
  const CXvec3 pitched{d.x, std::cos(p) * d.y - std::sin(p) * d.z, std::sin(p) * d.y + std::cos(p) * d.z};
  return {std::cos(w) * pitched.x + std::sin(w) * pitched.z, pitched.y,
          std::cos(w) * pitched.z - std::sin(w) * pitched.x};
}

void moveBody(tsl_base* body, unsigned gameTime) {
  const uint32_t handle = SL_handle(body);
  const unsigned elapsed = gameTime - body->stepTime;
  const float dt = elapsed < 1 ? 0.001f : elapsed <= 100 ? float(elapsed) * 0.001f : 0.1f;
  const float adt = dt * body->w41;
  const unsigned model = unsigned(body->model);
  float& time = GLwordFloat(body, 18);
  if (body->flags & kBaseTextureAnimation && body->textureAnimation.size() > 0)
    GLspr3TexAnimStep(model, time, time + adt, reinterpret_cast<float*>(body->textureAnimation.data()));

  if (body->flags & kAnimationStopped) {
    float& last = stoppedSoundTimes()[handle];
    playFirstSound(model, last, time, body->position);
    last = time;
    return;
  }
  stoppedSoundTimes().erase(handle);
  const float old = std::clamp(time, GLwordFloat(body, 19), std::max(GLwordFloat(body, 19), GLwordFloat(body, 20)));
  const float next = advanceTime(body, adt);
  SL_guarded([&] { SL_call(body, slot_base_animate, old, next); });
  if (!SL_resolve(handle)) return;

  // Sound events belong to animated models; a plain mesh has none to play.
  if (!(body->flags & kNoSoundEvents) && isAnimated(model)) {
    soundFrames(body, next < old ? GLwordFloat(body, 19) : old, next);
    loopingSound(body);
  }
  if (!(body->flags & kNoPhysics) && adt > 0) {
    const CXvec3 target = targetVelocity(body, old, next, adt);
    CXvec3 force;
    if (GLtraceForceAt(body->position, force)) physicsMove(body, target, force, 0, adt);
    if (!SL_resolve(handle)) return;
  }
  GLwordFloat(body, 18) = next;
}

void moveShot(tsl_baseshot* shot, unsigned gameTime) {
  // Time that went back gives no move rather than a huge one.
  const float dt = gameTime >= shot->stepTime ? float(gameTime - shot->stepTime) * 0.001f : 0.0f;
  CXvec3 force;
  if (GLtraceForceAt(shot->position, force)) {
    physicsMove(shot, force, dt);
    return;
  }
  // Outside every block of a loaded level nothing stops or moves the shot again: it would live for good.
  if (pLoaded && GLlev1FindBlock(*pLoaded, shot->position) < 0) SL_die(shot);
}

void soundSprite(tsl_basesprite* sprite) {
  const float now = GLwordFloat(sprite, 8);
  playFirstSound(unsigned(sprite->model), GLwordFloat(sprite, 22), now, sprite->position);
  GLwordFloat(sprite, 22) = now;
}

void moveObject(TXslObject* o, unsigned gameTime) {
  if (o->flags & 1) return;
  if (GLslcppObjectIsA(o, "base")) {
    auto* body = static_cast<tsl_base*>(o);
    if (body->model != 0 && body->stepTime != 0) moveBody(body, gameTime);
  } else if (GLslcppObjectIsA(o, "baseshot")) {
    auto* shot = static_cast<tsl_baseshot*>(o);
    if (shot->stepTime != 0 && !(shot->flags & 0x4)) moveShot(shot, gameTime);
  } else if (GLslcppObjectIsA(o, "basesprite")) {
    auto* sprite = static_cast<tsl_basesprite*>(o);
    if (sprite->frameSounds & 1) soundSprite(sprite);
  }
}

// Index of the first listed live object created after `serial`, looking from `from` on while the object before it
// is the one handled last (the list did not change under it); -1 when none.
int nextAfter(uint32_t serial, int from) {
  int i = from;
  if (i > 0) {
    TXslObject* before = GLslcppEnumObject(i - 1);
    if (!before || GLslcppObjectSerial(before) != serial) i = 0;
  }
  for (const int count = GLslcppObjectCount(); i < count; ++i)
    if (TXslObject* o = GLslcppEnumObject(i); o && GLslcppObjectSerial(o) > serial) return i;
  return -1;
}

// Drops the sound times of objects that died.
void pruneStoppedSoundTimes() {
  std::erase_if(stoppedSoundTimes(), [](const auto& entry) { return SL_resolve(entry.first) == nullptr; });
}

// Milliseconds since `start` on the steady clock: phase times are real time, also while game time runs in fixed
// steps.
float msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace
}  // namespace moves

void calcMoves(unsigned pauseOffset) {
  using namespace moves;
  const auto start = std::chrono::steady_clock::now();
  ++frameCounter;
  const unsigned gameTime = GLtimeGet() - pauseOffset;
  // Walk by creation serial: a death or a birth during a motion neither skips nor repeats an object.
  uint32_t last = 0;
  for (int i = nextAfter(0, 0); i >= 0; i = nextAfter(last, i + 1)) {
    TXslObject* o = GLslcppEnumObject(i);
    last = GLslcppObjectSerial(o);
    moveObject(o, gameTime);
  }
  pruneStoppedSoundTimes();
  timePhysics = msSince(start);
  const auto logicStart = std::chrono::steady_clock::now();
  GLslcppStepObjects(gameTime, 1, 6);
  // The script debugger reads its keys in a step of its own, after the game's.
  if (GLdebuggerPresent()) GLslcppStepObjects(gameTime, kDebuggerPriority, kDebuggerPriority);
  timeLogic = msSince(logicStart);
}
