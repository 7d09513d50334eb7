// The level's sound background: `func_ambient` (a looping positional source), `func_cue_sounds` (a one-off cue
// while the first mixer value is held at 0), `default_room_sound` (one per player: cross-fades the room sound of
// the block it stands in) and the hold on the options' first mixer value that cues, cut scenes and dialogs share.
#pragma once

#include "game/scripts/world/sl_global_entity.h"

struct o_func_ambient : o_global_entity {
  int32_t ambientHandle;  // -1 none
};
static_assert(sizeof(o_func_ambient) == 46 * 4);

struct o_func_cue_sounds : o_global_entity {
  int32_t sample;       // "bit": a whole BIT id
  int32_t lautstaerke;  // "vol", hundredths of a decibel
  int32_t gemerkteLautstaerke;
};
static_assert(sizeof(o_func_cue_sounds) == 48 * 4);

struct o_default_room_sound : TXslObject {
  SLref<> ziel;            // whose position picks the room
  int32_t kanal0, kanal1;  // sound channel handles, -1 none
  int32_t raumSample[2];
  float raumLautstaerke[2];
  float lautstaerkeRate;

  int32_t& kanal(int k) { return k == 0 ? kanal0 : kanal1; }
};
static_assert(sizeof(o_default_room_sound) == 15 * 4 && offsetof(o_default_room_sound, kanal0) == 8 * 4 &&
              offsetof(o_default_room_sound, lautstaerkeRate) == 14 * 4);

// The sound calls of these entities (the sound module by default; tests record them).
struct TXlevelFxSound {
  void (*play2d)(uint32_t id, int volume);
  bool (*isPlaying)(uint32_t id, int percent);  // not yet past that share of its length
  // Takes a channel into *handle (-1 when none is free). The sound layer keeps `handle` as the channel's owner
  // and writes -1 through it when the channel is released or taken by another sound: it must live as long as
  // the channel (a word of the object that holds it).
  void (*alloc)(int* handle);
  void (*volume)(int handle, int volume);
  void (*sample)(int handle, uint32_t id);  // starts it now
  void (*release)(int handle);
};
TXlevelFxSound& GLlevelFxSound();
void GLlevelFxSoundReset();

// The hold on the options' first mixer value: the first holder saves it, every holder lowers it (`zero` sets 0,
// else it is halved), the last release puts the saved value back. A holder's exit releases it. The holders and the
// saved value are kept by a `mixer_hold` object, and so in a saved game.
struct o_mixer_hold : o_loadsaveobject {
  SLvec<SLref<>> holders;
  int32_t saved;  // the value before the first hold
};
void GLmixerHold(const TXslObject* holder, bool zero);
void GLmixerRelease(const TXslObject* holder);
bool GLmixerHolds(const TXslObject* holder);
// Forgets every holder (a world load: the objects that held are gone or made anew).
void GLmixerHoldReset();

void SLregisterSoundEntities();
