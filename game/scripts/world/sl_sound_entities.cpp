// Sound entities: the ambient source, the cue that holds the mixer while it plays, the per-player room sound and
// the shared hold on the options' first mixer value.
#include "game/scripts/world/sl_sound_entities.h"

#include <algorithm>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "debug/lib/libmain.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/world/sl_event_support.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_nat_hooks.h"
#include "sound/xsound_a3d.h"

namespace sl_sound_entities {
namespace {

// Plays the level's background sound and lowers the first mixer value while a holder asks for it.
// The ambient entity adds one source at spawn, while the cue and the room sound go through the
// function table behind GLlevelFxSound(). A cue takes the mixer hold, plays, and gives the hold
// back near the sound's end. The room sound looks up its target's block each step and fades
// between two channels. The exits give back what is still taken, so an object may be destroyed
// midway.
constexpr uint32_t kSampleBase = 0x20000000u;

// ---- the sound calls

void play2d(uint32_t id, int volume) { GLsoundPlay(id, volume, 0, 0, true); }
bool isPlaying(uint32_t id, int percent) { return GLsoundIsPlaying(id, percent); }
void alloc(int* handle) {
  *handle = -1;
  GLsoundAlloc(handle, false, false, true);
}
void volume(int handle, int v) { GLsoundVol(handle, v, 0); }
void sample(int handle, uint32_t id) { GLsoundSample(handle, id, true); }
void release(int handle) { GLsoundRelease(handle); }

// Filled by position, so the order must follow the members of TXlevelFxSound.
constexpr TXlevelFxSound kDefaultSound{&play2d, &isPlaying, &alloc, &volume, &sample, &release};

// ---- the mixer hold

// The hold lives in an object of the world image: a game saved while a dialog speaks, loaded, still gives the value
// back when the dialog ends.
o_mixer_hold* findHold() {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "mixer_hold")) return static_cast<o_mixer_hold*>(o);
  return nullptr;
}
// Creates the hold on first use; release and query call findHold instead, so that asking does not
// make one.
o_mixer_hold* theHold() {
  if (o_mixer_hold* h = findHold()) return h;
  return SL_new<o_mixer_hold>();
}
int holderIndex(const o_mixer_hold* h, const TXslObject* holder) {
  for (int i = 0; i < h->holders.size(); ++i)
    if (h->holders[i].get() == holder) return i;
  return -1;
}
void dropGone(o_mixer_hold* h) {
  // Runs backwards, so that a removal does not shift entries still to be looked at.
  for (int i = h->holders.size() - 1; i >= 0; --i)
    if (!h->holders[i].get()) h->holders.remove(i);
}

// A hold that goes while it holds (its level torn down first) gives the value back.
void fB_mixer_hold__666exit(o_mixer_hold* self) {
  dropGone(self);
  if (self->holders.size() == 0) return;
  self->holders.clear();
  if (o_options* o = GLoptionsObject()) o->mixerDefault[0] = self->saved;
}

int fixed(int entity, const char* key, int fallback) {
  int value = fallback;
  fD_lev1entityfixed(entity, GLcrc32(key), value);
  return value;
}

// ---- func_ambient

// Adds the entity's source: nothing without "sample" (or with 0).
void addAmbientSource(o_func_ambient* self) {
  const int entity = self->index;
  const int sampleNumber = fixed(entity, "sample", 0);
  if (sampleNumber == 0) return;
  r_vector at{0, 0, 0};
  fD_lev1entityvector(entity, GLcrc32("origin"), at);
  const int vol = fixed(entity, "vol", 10000);
  float inner = float(fixed(entity, "fade", 64)) / 32;
  float outer = float(fixed(entity, "radius", 320)) / 32;
  // The defaults 64 and 320 give 2.0 and 10.0, while a level value of exactly 0 is replaced by 5.0
  // or 150.0.
  if (inner == 0) inner = 5.0f;
  if (outer == 0) outer = 150.0f;
  self->ambientHandle =
      GLslHooks().ambientAdd(uint32_t(sampleNumber) + kSampleBase, {at.x, at.y, at.z}, false, inner, outer, vol);
}

o_func_ambient* fC_func_ambient__666init(o_func_ambient* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  // Set before the source is added, because addAmbientSource returns without touching the handle
  // when there is no sample, and the exit removes any handle from 0 up.
  self->ambientHandle = -1;
  addAmbientSource(self);
  return self;
}

void fB_func_ambient__666exit(o_func_ambient* self) {
  if (self->ambientHandle >= 0) GLslHooks().ambientRemove(self->ambientHandle);
  self->ambientHandle = -1;
}

// The engine's ambient sources are gone after a world load (the handle was reset to -1): made again.
void fB_func_ambient_initAfterLoad(o_func_ambient* self) {
  SL_callAs<o_global_entity>(self, slot_initAfterLoad);
  if (self->ambientHandle == -1 && fA_lev1entities() > self->index) addAmbientSource(self);
}

// ---- func_cue_sounds

o_func_cue_sounds* fC_func_cue_sounds__666init(o_func_cue_sounds* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  self->sample = GLeventIdProperty(self->index, GLcrc32("bit"));
  self->lautstaerke = fixed(self->index, "vol", 0);
  return self;
}

void fD_func_cue_sounds_doTrigger(o_func_cue_sounds* self, TXslObject* activator, int mode) {
  if (mode == kTrigDef || mode == kTrigOpen) return SL_stateset(self, GLcrc32("aktivate"));
  fD_global_entity_doTrigger(self, activator, mode);
}

void s1_func_cue_sounds_aktivate(o_func_cue_sounds* self) {
  if (const o_options* o = GLoptionsObject()) self->gemerkteLautstaerke = o->mixerDefault[0];
  // A cue triggered again while it plays is already a holder, so the hold is not taken twice and
  // one release is enough.
  GLmixerHold(self, true);
  GLlevelFxSound().play2d(uint32_t(self->sample), self->lautstaerke);
  SL_stateset(self, GLcrc32("play"));
}

void s1_func_cue_sounds_play(o_func_cue_sounds* self) {
  // Only the first 80 percent counts as playing: a 10 second cue lets go of the mixer after about
  // 8 seconds.
  if (GLlevelFxSound().isPlaying(uint32_t(self->sample), 80)) return;
  GLmixerRelease(self);
  SL_die(self);
  SL_exit();
}

void fB_func_cue_sounds__666exit(o_func_cue_sounds* self) { GLmixerRelease(self); }

// ---- default_room_sound

o_default_room_sound* fB_default_room_sound__666init(o_default_room_sound* self, TXslObject* target) {
  self->ziel = target;
  self->kanal0 = self->kanal1 = -1;
  return self;
}

void fB_default_room_sound__666exit(o_default_room_sound* self) {
  for (int k = 0; k < 2; ++k) {
    // The sound layer writes through the address of kanal0 or kanal1, so the channels must be
    // released before this object goes.
    if (self->kanal(k) >= 0) GLlevelFxSound().release(self->kanal(k));
    self->kanal(k) = -1;
  }
  self->ziel = nullptr;
}

float randomFraction() { return float(GLrandom() % 32768) / 32767.0f; }

struct TXroom {
  int sample = 0;
  float lower = 0, upper = 0;
};

// Sample 0 stands for silence: a target that is no base, or that stands in no block, gets it, and
// the room sound then fades out.
TXroom roomOf(TXslObject* target) {
  if (!GLslcppObjectIsA(target, "base")) return {};
  const CXvec3& p = static_cast<o_base*>(target)->position;
  r_vector at{p.x, p.y, p.z};
  const int block = fB_lev1findblock(at);
  if (block < 0) return {};
  int low = 0, high = 0;
  const int s = fD_lev1getdefaultsample(block, low, high);
  return {s, float(low), float(high)};
}

void s1_default_room_sound_start(o_default_room_sound* self) {
  TXslObject* target = self->ziel;
  if (!target) {
    SL_die(self);
    SL_exit();
  }
  const TXroom room = roomOf(target);
  const float dt = SL_curdeltatime;
  bool changed[2] = {false, false};
  // i is the channel of the current room. A room with sample 0 matches an empty channel, so the
  // other one fades out; if both are in use, the quieter is emptied.
  int i = self->raumSample[0] == room.sample ? 0 : self->raumSample[1] == room.sample ? 1 : -1;
  if (i < 0) {
    // A channel without a sample is silent, whatever volume it last had: else the first room change would take
    // the channel still playing the old room (an unused channel stays at volume 0, the loudest) and cut it off.
    const auto loudness = [self](int k) { return self->raumSample[k] ? self->raumLautstaerke[k] : -1e30f; };
    i = loudness(1) > loudness(0) ? 0 : 1;
    self->raumSample[i] = room.sample;
    // Starts at -20 and climbs 10 a second: with an upper limit of -5 it gets there in 1.5
    // seconds, before the 2 second clock can turn it round.
    self->raumLautstaerke[i] = -20;
    self->lautstaerkeRate = 10;
    self->stateTime = 0;
    changed[i] = true;
  }
  const int other = 1 - i;
  if (self->raumSample[other] != 0) {
    self->raumLautstaerke[other] -= 10 * dt;
    if (self->raumLautstaerke[other] < -20) self->raumSample[other] = 0;
  }
  if (self->stateTime > 2.0f) {
    // Turns the drift round, at 0.5 to 1.5 a second. The clock restarts between 0 and 1.9, so the
    // next turn comes 0.1 to 2 seconds later unless a limit is hit first.
    self->lautstaerkeRate = self->lautstaerkeRate > 0 ? -0.5f - randomFraction() : 0.5f + randomFraction();
    self->stateTime = randomFraction() * 1.9f;
  }
  float& v = self->raumLautstaerke[i];
  const float rate = self->lautstaerkeRate;
  v += rate * dt;
  // Each limit is tested only in the drift's own direction; otherwise a fade-in rising from -20
  // would jump straight to room.lower.
  if (rate > 0 && v > room.upper) {
    v = room.upper;
    // Puts the clock on the threshold, so the next step turns the drift instead of pushing against
    // the limit.
    self->stateTime = 2.0f;
  } else if (rate < 0 && v < room.lower) {
    v = room.lower;
    self->stateTime = 2.0f;
  }
  const TXlevelFxSound& sound = GLlevelFxSound();
  for (int k = 0; k < 2; ++k) {
    if (self->raumSample[k] == 0) {
      if (self->kanal(k) >= 0) sound.release(self->kanal(k));
      self->kanal(k) = -1;
      continue;
    }
    if (self->kanal(k) < 0) {
      sound.alloc(&self->kanal(k));
      // No channel is free: the volumes keep moving and the next step asks again.
      if (self->kanal(k) < 0) continue;
      // A new channel has no sample yet, so it needs one even when the room did not change, as
      // after a load.
      changed[k] = true;
    }
    sound.volume(self->kanal(k), int(self->raumLautstaerke[k]));
    // Setting the sample "now" restarts it: only when the channel's sample changed.
    if (changed[k]) sound.sample(self->kanal(k), uint32_t(self->raumSample[k]));
  }
}

}  // namespace
}  // namespace sl_sound_entities

TXlevelFxSound& GLlevelFxSound() {
  using namespace sl_sound_entities;
  static TXlevelFxSound ops = kDefaultSound;
  return ops;
}
void GLlevelFxSoundReset() {
  using namespace sl_sound_entities;
  GLlevelFxSound() = kDefaultSound;
}

void GLmixerHold(const TXslObject* holder, bool zero) {
  using namespace sl_sound_entities;
  if (!holder) return;
  o_mixer_hold* h = theHold();
  if (holderIndex(h, holder) >= 0) return;
  dropGone(h);
  o_options* o = GLoptionsObject();
  // Only the first holder saves; a later one would save the value already lowered.
  if (h->holders.size() == 0 && o) h->saved = o->mixerDefault[0];
  h->holders.push() = const_cast<TXslObject*>(holder);
  // With a value of 80, two halving holders give 40 and then 20, and a zero holder 0. Releases in
  // between do not raise it; the last one restores 80.
  if (o) o->mixerDefault[0] = zero ? 0 : o->mixerDefault[0] / 2;
}

void GLmixerRelease(const TXslObject* holder) {
  using namespace sl_sound_entities;
  o_mixer_hold* h = findHold();
  const int i = h && holder ? holderIndex(h, holder) : -1;
  if (i < 0) return;
  h->holders.remove(i);
  dropGone(h);
  if (h->holders.size() > 0) return;
  if (o_options* o = GLoptionsObject()) o->mixerDefault[0] = h->saved;
}

bool GLmixerHolds(const TXslObject* holder) {
  using namespace sl_sound_entities;
  const o_mixer_hold* h = findHold();
  return h && holder && holderIndex(h, holder) >= 0;
}

void GLmixerHoldReset() {
  using namespace sl_sound_entities;
  if (o_mixer_hold* h = findHold()) {
    // Emptied first, so that the exit run by SL_die finds no holder and does not write the saved
    // value back.
    h->holders.clear();
    SL_die(h);
  }
}

void SLregisterSoundEntities() {
  using namespace sl_sound_entities;
  // 0xFFFFFFFF read as int32_t is -1, the value that the reload test in initAfterLoad looks for.
  SLclass<o_func_ambient, o_global_entity>("func_ambient", 1)
      .init<&fC_func_ambient__666init>()
      .exit<&fB_func_ambient__666exit>()
      .method<&fB_func_ambient_initAfterLoad>(slot_initAfterLoad)
      .resetOnLoad(&o_func_ambient::ambientHandle, 0xFFFFFFFFu)
      .slots(kGlobalEntitySlots)
      .add();
  SLclass<o_func_cue_sounds, o_global_entity>("func_cue_sounds", 1)
      .init<&fC_func_cue_sounds__666init>()
      .exit<&fB_func_cue_sounds__666exit>()
      .method<&fD_func_cue_sounds_doTrigger>(slot_baseentity_doTrigger)
      .state<nullptr, &s1_func_cue_sounds_aktivate>("aktivate")
      .state<nullptr, &s1_func_cue_sounds_play>("play")
      .slots(kGlobalEntitySlots + 2)
      .add();
  SLclass<o_mixer_hold, o_loadsaveobject>("mixer_hold", 1)
      .exit<&fB_mixer_hold__666exit>()
      .fields(&o_mixer_hold::holders)
      .add();
  SLclass<o_default_room_sound, void>("default_room_sound", 1)
      .init<&fB_default_room_sound__666init>()
      .exit<&fB_default_room_sound__666exit>()
      .state<nullptr, &s1_default_room_sound_start>("start")
      .fields(&o_default_room_sound::ziel)
      .resetOnLoad(&o_default_room_sound::kanal0, 0xFFFFFFFFu)
      .resetOnLoad(&o_default_room_sound::kanal1, 0xFFFFFFFFu)
      .slots(4)
      .add();
}
