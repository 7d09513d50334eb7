// The speech channels: grants an enemy a channel (its own ones, or the one shared channel while no other speaks),
// checks the kind's rules (enabled, remaining count, minimum interval, samples) and plays the chosen sample at the
// enemy. A new level object frees every channel: the game time starts again at 0 with each level.
#include "game/scripts/menu/sl_speech2.h"

#include <algorithm>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "sound/xsound_a3d.h"

namespace {

constexpr int kSpeechKindsFirst = 1;
constexpr float kSpeechMinDistance = 5.0f, kSpeechMaxDistance = 150.0f, kSpeechIntervalMargin = 2.0f;

float now() { return GLfuncLevelTime(); }
// A start time never reads as free (0), also at the level's first instant.
float stamp() { return std::max(now(), 0.001f); }

o_baseenemy* speakerOf(const o_speech2* self) {
  TXslObject* e = self->enemy.get();
  return e && GLslcppObjectIsA(e, "baseenemy") ? static_cast<o_baseenemy*>(e) : nullptr;
}

bool stale(float start) { return start != 0 && now() - start > kSpeechChannelStale; }

int fB_speech2_kanal_frei(o_speech2* self) {
  const o_baseenemy* e = speakerOf(self);
  const int own = e ? std::min(int(e->speechSetting1), kSpeechChannels) : 0;
  if (own > 0) {
    for (int c = 0; c < own; ++c)
      if (self->channelTime[c] == 0 || stale(self->channelTime[c])) {
        self->channelTime[c] = stamp();
        self->channelOwner[c] = int32_t(SL_handle(self->enemy.get()));
        return c + 1;
      }
    return 0;
  }
  for (float& t : self->channelTime)
    if (stale(t)) t = 0;
  for (const float t : self->channelTime)
    if (t != 0) return 0;
  self->channelTime[0] = stamp();
  self->channelOwner[0] = e ? int32_t(SL_handle(self->enemy.get())) : 0;
  return 1;
}

void freeChannel(o_speech2* self) {
  if (self->granted >= 1 && self->granted <= kSpeechChannels) self->channelTime[self->granted - 1] = 0;
  self->granted = 0;
}

void fB_speech2_speech_check(o_speech2* self) {
  o_baseenemy* e = speakerOf(self);
  if (!self->granted || !e) return;
  const int k = self->kind - kSpeechKindsFirst;
  if (k < 0 || k >= kEnemySpeechKinds || !e->speechTable1[k]) {
    freeChannel(self);  // kinds outside the tables, and disabled ones, stay silent
    return;
  }
  const int last = e->speechTableSpare[k];
  if (last != 0 && now() - float(last) * 0.001f < e->speechTable8[k] + kSpeechIntervalMargin) {
    freeChannel(self);
    return;
  }
  bool disable = false;
  if (e->speechTable2[k] == 0) {
    disable = true;  // plays once
  } else if (--e->speechTable2[k] < 1) {
    disable = true;
  }
  const int32_t samples[3] = {e->speechTable4[k], e->speechTable5[k], e->speechTable6[k]};
  int count = 0;
  while (count < 3 && samples[count] != 0) ++count;
  if (count == 0) {
    // A kind without samples plays nothing (a random choice among none has no modulus).
    if (disable) e->speechTable1[k] = 0;
    freeChannel(self);
    return;
  }
  int choice = 0;
  if (e->speechTable3[k]) {
    choice = int(GLrandom() % unsigned(count));
  } else {
    choice = std::clamp(int(e->speechTable7[k]), 0, count - 1);
    if (++e->speechTable7[k] >= count) disable = true;
  }
  const uint32_t sample = uint32_t(samples[choice]);
  GLsoundPlay(sample, e->position, CXvec3{0, 0, 0}, kSpeechMinDistance, kSpeechMaxDistance, 0, 0, true);
  self->channelTime[self->granted - 1] = stamp();
  e->speechTableSpare[k] = std::max(1, int(now() * 1000.0f));
  if (disable) e->speechTable1[k] = 0;
}

void fE_speech2_play_snd(o_speech2* self, int kind, r_vector& position, TXslObject* enemy) {
  self->kind = kind;
  self->position = position;
  self->enemy = enemy;
  self->granted = SL_call(self, slot_speech2_kanal_frei);
  SL_call(self, slot_speech2_speech_check);
}

TXslObject* currentLevel() {
  TXslObject* w = fA_getworldobject();
  return w && GLslcppObjectIsA(w, "world") ? static_cast<o_world*>(w)->levelObject.get() : nullptr;
}

void s1_speech2_start(o_speech2* self) {
  TXslObject* level = currentLevel();
  if (level == self->level.get()) return;
  self->level = level;
  for (int c = 0; c < kSpeechChannels; ++c) self->channelTime[c] = 0, self->channelOwner[c] = 0;
}

// An enemy's speech event (seen, shot at from afar, hit, woken, heard) goes to the world's speech channels.
void enemySpeech(int event, r_vector& position, TXslObject* speaker) {
  TXslObject* w = fA_getworldobject();
  TXslObject* speech = w && GLslcppObjectIsA(w, "world") ? static_cast<o_world*>(w)->speechObject.get() : nullptr;
  if (speech && GLslcppObjectIsA(speech, "speech2")) SL_call(speech, slot_speech2_play_snd, event, position, speaker);
}

}  // namespace

void SLregisterSpeech2() {
  SL_setfunction<TXenemySpeechFn>(std::string_view("enemySpeech"), &enemySpeech);
  if (GLslcppClassFind(GLcrc32("speech2"))) return;
  SLclass<o_speech2>("speech2", 1)
      .method<&fB_speech2_kanal_frei>(slot_speech2_kanal_frei)
      .method<&fB_speech2_speech_check>(slot_speech2_speech_check)
      .method<&fE_speech2_play_snd>(slot_speech2_play_snd)
      .state<nullptr, &s1_speech2_start>("start")
      .fields(&o_speech2::enemy, &o_speech2::level)
      .add();
}
