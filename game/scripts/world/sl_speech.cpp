// The running level's speech queue. A sample plays through the world's sound queue (2D at the speaking player),
// so one asked for in this frame counts as playing while it waits in the level's table for the frame's end.
#include "game/scripts/world/sl_speech.h"

#include "game/scripts/menu/sl_speech2.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_world.h"

namespace sl_speech {
namespace {

// Decides whether a spoken line starts now, waits or replaces the one running. A request enters
// through spiele_sprach_sample, which asks what is playing and then starts the new line, queues it
// or stops the old one; sample_warteliste_abarbeiten later starts the waiting lines. A lower
// priority number is the more urgent. The current sample, its priority and the waiting list live
// in the level object, and the current pair is cleared only when a query finds the sample over.
bool networkGame(const o_levelTest* self) { return self->serverFlag || self->clientFlag; }

bool queuedThisFrame(const o_levelTest* self, int sample) {
  for (int i = 0; i < self->pendingSoundCount && i < kLevelPendingSounds; ++i)
    if (self->pendingSounds[i].sound == sample) return true;
  return false;
}

// The first object that is a world (the speech goes through its sound queue).
TXslObject* firstWorld() {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "world")) return o;
  return nullptr;
}

// Where the speaking player's ears are: slot 0's eye; the level's origin while slot 0 holds no player.
r_vector speakerPosition(const o_levelTest* self) {
  TXslObject* p = self->slots[0];
  if (!p || !GLslcppObjectIsA(p, "player")) return {0, 0, 0};
  const auto* player = static_cast<const o_player_beine*>(p);
  return {player->position.x + player->augen.x, player->position.y + player->augen.y,
          player->position.z + player->augen.z};
}

// Null when there is no world or no speech object; the callers then change only the
// enemySpeechBlocked flag.
o_speech2* speechChannels(const o_levelTest* self) {
  const auto* world = static_cast<const o_world*>(self->world.get());
  TXslObject* s = world ? world->speechObject.get() : nullptr;
  return s && GLslcppObjectIsA(s, "speech2") ? static_cast<o_speech2*>(s) : nullptr;
}

// Stops the speech sample, also when it still waits in this frame's table.
void stopSpeech(o_levelTest* self, int sample) {
  fB_soundstop(uint32_t(sample));
  for (int i = 0; i < self->pendingSoundCount && i < kLevelPendingSounds;) {
    if (self->pendingSounds[i].sound != sample) {
      ++i;
      continue;
    }
    // Closes the gap and leaves i in place, as the next entry has moved into it: from 5, 7, 7, 9
    // both 7s go and 5, 9 remain.
    for (int j = i + 1; j < self->pendingSoundCount && j < kLevelPendingSounds; ++j)
      self->pendingSounds[j - 1] = self->pendingSounds[j];
    --self->pendingSoundCount;
  }
}

}  // namespace
}  // namespace sl_speech

void fB_levelTest_gegner_samples_sperren(o_levelTest* self) {
  using namespace sl_speech;
  self->enemySpeechBlocked = 1;
  // At level time 100 the channel times become 355; a further call pushes them on from the time it
  // is made.
  if (o_speech2* s = speechChannels(self))
    for (float& t : s->channelTime) t = self->levelTime + kEnemySpeechBlockSeconds;
}

void fB_levelTest_gegner_samples_erlauben(o_levelTest* self) {
  using namespace sl_speech;
  // This is called whenever the waiting list is found empty, so without the test it would zero
  // channel times that no block had set.
  if (!self->enemySpeechBlocked) return;
  self->enemySpeechBlocked = 0;
  if (o_speech2* s = speechChannels(self))
    for (float& t : s->channelTime) t = 0;
}

void fD_levelTest_welches_sprachsample_wird_gespielt(o_levelTest* self, int& sample, int& priority) {
  using namespace sl_speech;
  if (self->speechSample != 0 &&
      (fB_soundisplaying(uint32_t(self->speechSample)) || queuedThisFrame(self, self->speechSample))) {
    sample = self->speechSample;
    priority = self->speechPriority;
    return;
  }
  self->speechSample = 0;
  self->speechPriority = 0;
  sample = 0;
  priority = 0;
}

void fD_levelTest_sprachsample_starten(o_levelTest* self, int sample, int priority) {
  using namespace sl_speech;
  int playing = 0, playingPriority = 0;
  SL_call(self, slot_levelTest_welches_sprachsample_wird_gespielt, playing, playingPriority);
  SL_call(self, slot_levelTest_gegner_samples_sperren);
  r_vector at = speakerPosition(self);
  if (TXslObject* world = firstWorld()) SL_call(world, slot_world_insertSound, sample, 0, at, 1);
  self->speechSample = sample;
  self->speechPriority = priority;
}

void fE_levelTest_sprachsample_auf_warteliste_setzen(o_levelTest* self, int sample, int priority, float maxWait) {
  // Stored as a time on the level clock: asked at 40 with maxWait 5, the entry expires after 45.
  self->speechQueue.push() = {sample, priority, self->levelTime + maxWait};
}

void fB_levelTest_sample_warteliste_abarbeiten(o_levelTest* self) {
  if (self->speechQueue.size() == 0) {
    SL_call(self, slot_levelTest_gegner_samples_erlauben);
    return;
  }
  int playing = 0, playingPriority = 0;
  SL_call(self, slot_levelTest_welches_sprachsample_wird_gespielt, playing, playingPriority);
  // Entries are not expired while a sample plays, so those whose time runs out meanwhile are
  // dropped only once it has ended.
  if (playing != 0) return;
  for (int i = self->speechQueue.size() - 1; i >= 0; --i)
    if (self->levelTime > self->speechQueue[i].latest) self->speechQueue.remove(i);
  // While speechExclusive is set, late entries are still dropped but none is started.
  if (self->speechExclusive || self->speechQueue.size() == 0) return;
  // The entry leaves the list as it starts, so it plays once.
  const r_speechEntry next = self->speechQueue[0];
  self->speechQueue.remove(0);
  SL_call(self, slot_levelTest_sprachsample_starten, next.sample, next.priority);
}

void fE_levelTest_spiele_sprach_sample(o_levelTest* self, int sample, int priority, float maxWait) {
  using namespace sl_speech;
  if (sample == 0 || networkGame(self)) return;
  int playing = 0, playingPriority = 0;
  SL_call(self, slot_levelTest_welches_sprachsample_wird_gespielt, playing, playingPriority);
  if (!self->speechExclusive) {
    if (playing == 0) {
      SL_call(self, slot_levelTest_sprachsample_starten, sample, priority);
    } else if (playingPriority < priority) {
      // With priority 2 playing, a 3 waits, while a 2 or a 1 falls to the branch below and cuts it
      // off.
      SL_call(self, slot_levelTest_sprachsample_auf_warteliste_setzen, sample, priority, maxWait);
    } else {
      stopSpeech(self, playing);
      SL_call(self, slot_levelTest_sprachsample_starten, sample, priority);
    }
    return;
  }
  if (priority == 1) {
    SL_call(self, slot_levelTest_sprachsample_starten, sample, priority);
  } else if (playingPriority < priority) {
    // With nothing playing playingPriority is 0, so under speechExclusive a 2 goes to the waiting
    // list even in silence.
    SL_call(self, slot_levelTest_sprachsample_auf_warteliste_setzen, sample, priority, maxWait);
  } else {
    if (playing != 0) stopSpeech(self, playing);
    SL_call(self, slot_levelTest_sprachsample_starten, sample, priority);
  }
}
