// Sound: one-shots, channels with sample queues, the sample cache and the repeat thread, over the audio layer.
// One re-entrant timed lock guards all of it; a call that cannot get the lock logs its site and does nothing.
#include "sound/xsound_a3d.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "core/xmem.h"
#include "core/xoptions.h"
#include "data/xbit.h"
#include "data/xlanguage.h"
#include "debug/lib/libmain.h"
#include "platform/clock.h"
#include "platform/notifier.h"
#include "sound/xcompress_adpcm.h"
#include "sound/xsound_record.h"

namespace xsound_a3d {
namespace {

using platform::AudioId;
using platform::AudioVec;

// Lock sites, logged on a time-out.
enum Site {
  kSiteGetSound = 95,
  kSitePlay2d = 246,
  kSitePlay3d = 314,
  kSiteIsPlaying = 353,
  kSiteStop = 383,
  kSiteClear = 396,
  kSiteAddQueue = 522,
  kSiteEmptyQueue = 570,
  kSiteSampleChanged = 604,
  kSiteNextTime = 619,
  kSiteThread = 864,
  kSiteExit = 1017,
  kSiteStep = 1044,
  kSiteAllocFlat = 1182,
  kSiteAlloc3d = 1202,
  kSiteSample = 1226,
  kSiteVol = 1249,
  kSiteSpeed = 1263,
  kSitePosition = 1277,
  kSiteGlobalVolume = 1290,
  kSiteListener = 1296,
  kSiteRelease = 1310,
};

// Replaces the id of a one-shot that was stopped by hand. Lookups by the old id then miss the
// record, which itself stays until GLsoundStep releases it.
constexpr unsigned kStopped = 0xFFFFFFFFu;
constexpr unsigned kStartupSample = 0xFFFFFFFEu;
// The thread services a pass this long before its end, so that it can stop the loop or start the
// next entry while the voice is still sounding.
constexpr uint32_t kEarlyMs = 100;
constexpr uint32_t kThreadPeriodMs = 50;

// A millisecond time on the wrapping 32-bit clock, or never. Compared by difference, so a clock that starts at 0
// or passes 0xFFFFFFFF after 49 days keeps its order.
struct TXsoundTime {
  bool never = true;
  uint32_t ms = 0;
  // With ms = 0xFFFFFFF0 and now = 0x10 the difference is 0x20, so the time is reached 32 ms after
  // it was due, across the wrap. The order holds for times less than 2^31 ms apart, about 24 days.
  bool reached(uint32_t now) const { return !never && int32_t(now - ms) >= 0; }
  static TXsoundTime at(uint32_t now, double deltaMs) {
    // From now = 5000, a delta of 1500 gives 6400. A delta under 100 gives a time already past (60
    // gives 4960), which the next thread cycle takes at once.
    return {false, now + uint32_t(int64_t(std::trunc(deltaMs)) - int64_t(kEarlyMs))};
  }
};

// A voice and the cached sample it plays.
struct TXsoundVoice {
  // 0 means no voice. The struct is copied freely, but each voice counts once in its cache entry's
  // users, so only one of the copies may go to releaseSound.
  AudioId voice = 0;
  unsigned sample = 0;
  uint32_t rate = 0;
  uint8_t format = 0;
  uint32_t count = 0;
  uint32_t bytes = 0;  // wave data size of the master
  uint32_t bytesPerSample() const { return format == 1 ? 2 : 1; }
};

struct TXsoundOneShot {
  TXsoundVoice sound;
  unsigned id = kStopped;
  // Set at the start and cleared by the next GLsoundStep. Until then the same id is refused, and
  // the record is kept without asking whether its voice plays.
  bool startedThisFrame = false;
  // In dB, without the global damp, so that GLsoundGlobalVolume can add a new damp to it without
  // undoing the old one.
  float attenuation = 0;
  bool global = false;
};

struct TXsoundQueueEntry {
  TXsoundVoice sound;
  unsigned id = 0;
  int loops = 0;  // -1 endless, 0 this pass is the last, n > 0 n more passes
  // Seconds of one pass at pitch 1; the schedule divides it by the pitch.
  float duration = 0;
  float secondsPerByte = 0;
  float pitch = 1;      // the pitch it was started with
  bool looped = false;  // its voice plays looped
};

struct TXsoundCacheEntry {
  AudioId master = 0;
  unsigned id = 0;
  // Taken from the rising cacheLru counter on each use, so the lowest stamp marks the entry unused
  // for longest.
  uint32_t stamp = 0;
  uint32_t bytes = 0;
  int users = 0;  // live voices of this master: it is never evicted while any play
  TXsoundVoice info;
};

// Takes attenuation, so larger is quieter: 0 dB gives 1, 6 dB gives 0.5, 12 dB gives 0.25.
float gainOf(float dB) { return std::exp2(-dB / 6.0f); }
// Positions, velocities and the listener's vectors all pass through here on their way to the
// device, so they agree with each other. The values kept in the state, and those given to the damp
// function, are not negated.
AudioVec handed(const CXvec3& v) { return {v.x, -v.y, -v.z}; }
// The side panned towards stays at full level and the other one drops: 0 gives {1, 1}, 0.25 gives
// {0.75, 1}, -0.25 gives {1, 0.75}.
std::pair<float, float> panPair(float p) { return p >= 0 ? std::pair{1 - p, 1.0f} : std::pair{1.0f, 1 + p}; }

// A channel. The first count entries of the queue hold live voices; entry 0 is the one playing or
// about to be started, and the others wait unstarted. A channel pass starts entry 0, a later pass
// sets its service time in next, and threadRunner then counts its loops and moves the queue on.
struct TXsoundRepeat {
  std::array<TXsoundQueueEntry, kSoundQueueLength> queue;
  int count = 0;
  bool allocated = false;
  // Set when entry 0 is started. The next channel pass clears it and sets the service time for
  // that entry.
  bool sampleChanged = false;
  TXsoundTime next;
  bool flat = true, damped = false, global = false;
  float volume = 0, damp = 0, pan = 0, speed = 1;
  CXvec3 position{}, velocity{};
  float minDistance = -1, maxDistance = -1;
  // The caller's handle variable. It must outlive the ownership, because dropOwner writes -1 to it
  // when the channel is freed, released or taken by another caller.
  int* owner = nullptr;

  // Forgets the voices without releasing them, so emptyQueue has to run first where the queue may
  // hold some.
  void reset() { *this = TXsoundRepeat{}; }
  float gain() const;
  void emptyQueue();
  void addQueue(unsigned id, int loops);
  TXsoundVoice threadRunner(uint32_t now);
  void startQueueIfIdle();
  bool hasSampleChanged();
  void setNextTime(uint32_t now);
  void retime(uint32_t now, bool serviced);
  void setVolAndPan(float dB, float pan);
  void setSpeed(float speed, uint32_t now);
  void setPosition(const CXvec3& pos, const CXvec3& vel);
};

struct SoundState {
  // Also the running flag: dev() dereferences it, so a caller of dev() must know that running()
  // holds.
  platform::Audio* audio = nullptr;  // set while sound runs
  std::vector<TXsoundCacheEntry> cache;
  uint32_t cacheSum = 0;
  uint32_t cacheLru = 0;
  std::vector<TXsoundOneShot> oneShots;
  std::array<TXsoundRepeat, kSoundChannels> repeat;
  std::vector<TXsoundVoice> draining;  // last sources of queues, left to play out
  TXsoundDampFunc dampFunc = nullptr;
  CXvec3 posListener{};
  float globalDamp = 0;
  TXsoundAmbientHook ambientHook = nullptr;
  bool threadEnabled = true;
  std::thread thread;
  // Serves only the thread's sleep on wake; the sound data is guarded by soundMutex.
  std::mutex wakeMutex;
  std::condition_variable wake;
  std::atomic<bool> endThread{false};
};

SoundState& state() {
  static SoundState s;
  return s;
}

// Recursive because the entry points hold it while they call getSound, addQueue, emptyQueue and
// others that take it again.
std::recursive_timed_mutex& soundMutex() {
  static std::recursive_timed_mutex m;
  return m;
}
std::atomic<int> lockTimeoutMs{10000};

platform::Audio& dev() { return *state().audio; }
bool running() { return state().audio != nullptr; }
bool validHandle(int h) { return h >= 0 && h < kSoundChannels; }

// ---- samples and the cache ----

TXsoundCacheEntry* cacheFind(unsigned id) {
  for (auto& e : state().cache)
    if (e.id == id) return &e;
  return nullptr;
}

// Runs before a load and makes room for one more entry. The size of the coming sample is not
// counted, so the byte sum may pass its bound until the next load evicts again.
void evictForRoom() {
  SoundState& s = state();
  while (int(s.cache.size()) >= kSoundCacheEntries || s.cacheSum > kSoundCacheBytes) {
    auto victim = s.cache.end();
    // Looks for the lowest stamp among the entries no voice uses. With stamps 3 (in use), 5 and 9,
    // the one with 5 goes.
    for (auto it = s.cache.begin(); it != s.cache.end(); ++it)
      if (it->users == 0 && (victim == s.cache.end() || it->stamp < victim->stamp)) victim = it;
    if (victim == s.cache.end()) {
      D_safelog("xsound: sample cache over its bounds, every sample in use (%i, %u bytes)\n", int(s.cache.size()),
                s.cacheSum);
      // The cache is allowed to grow past its bounds rather than free a master whose voices are
      // still in use.
      return;
    }
    dev().freeMaster(victim->master);
    // The last entry fills the gap, so the order of the cache means nothing, and pointers from
    // cacheFind do not survive an eviction.
    s.cacheSum -= victim->bytes;
    *victim = s.cache.back();
    s.cache.pop_back();
  }
}

// Counts the new voice as a user of the master only if the device made one; releaseSound takes
// that count back.
TXsoundVoice duplicateOf(TXsoundCacheEntry& e) {
  TXsoundVoice v = e.info;
  v.voice = dev().duplicate(e.master);
  if (v.voice) ++e.users;
  return v;
}

// A voice of the sample, loading it into the cache on first use; voice 0 when none could be made.
TXsoundVoice getSound(unsigned id) {
  CXsoundMutex lock(kSiteGetSound);
  if (!lock.owns()) return {};
  SoundState& s = state();
  if (TXsoundCacheEntry* e = cacheFind(id)) {
    // Refreshing the stamp on a hit is what makes the eviction least recently used rather than
    // oldest loaded.
    e->stamp = s.cacheLru++;
    return duplicateOf(*e);
  }
  evictForRoom();
  // A missing sample comes back as the container module's silent default; null only under GLbitNoError.
  const void* stored = GLbitGet(id, 0, kBitKindSample, kBitClassSample);
  if (!stored) {
    D_safelog("xsound: sample %x not found\n", id);
    return {};
  }
  // The entry is read here and not kept: the decoded copy lives in the audio device.
  TXsoundSampleInfo info;
  if (!GLsoundSampleParse(GLsoundSamplePayload(stored, GLmemLength(stored)), info)) D_crash("sample %x damaged", id);
  const std::vector<uint8_t> pcm = GLsoundSampleDecode(info);
  const platform::AudioFormat format{info.rate, uint16_t(info.format == 1 ? 16 : 8), 1};
  const AudioId master = dev().createMaster(format, pcm.data(), pcm.size());
  // Nothing has been cached yet, so a refused sample is tried again on the next request.
  if (!master) {
    D_safelog("xsound: sample %x not accepted by the audio device\n", id);
    return {};
  }
  TXsoundCacheEntry entry;
  entry.master = master;
  entry.id = id;
  entry.stamp = s.cacheLru++;
  entry.bytes = uint32_t(pcm.size());
  // A template with voice 0; duplicateOf copies it and fills in the voice.
  entry.info = {0, id, info.rate, info.format, info.count, uint32_t(pcm.size())};
  s.cache.push_back(entry);
  s.cacheSum += entry.bytes;
  return duplicateOf(s.cache.back());
}

// Stops and releases a voice; its master may be evicted once no voice plays it.
void releaseSound(TXsoundVoice& v) {
  if (!v.voice) return;
  dev().stop(v.voice);
  dev().releaseVoice(v.voice);
  if (TXsoundCacheEntry* e = cacheFind(v.sample)) --e->users;
  // Clearing the record makes a second release of it do nothing, so users is not lowered twice.
  v = {};
}

// ---- channels ----

float TXsoundRepeat::gain() const { return gainOf((global ? state().globalDamp : 0) + volume + (damped ? damp : 0)); }

// Cuts all voices of the channel at once, and with next at never the thread leaves the channel
// alone. Volume, pan, speed and position stay for the next sample.
void TXsoundRepeat::emptyQueue() {
  CXsoundMutex lock(kSiteEmptyQueue);
  if (!lock.owns()) return;
  for (int i = 0; i < count; ++i) releaseSound(queue[i].sound);
  queue = {};
  count = 0;
  next = {};
}

// Queues a sample behind the others and lets an endless last entry end. Id 0 queues nothing and
// only ends that loop. No voice is started here; the next channel pass does that.
void TXsoundRepeat::addQueue(unsigned id, int loops) {
  CXsoundMutex lock(kSiteAddQueue);
  if (!lock.owns()) return;
  // A sample already in the queue is neither restarted nor given the new loop count, so a caller
  // may repeat the same request every frame.
  for (int i = 0; i < count; ++i)
    if (queue[i].id == id) return;
  // Tested before the loop below is ended, so that a sample refused for lack of room leaves the
  // current loop running.
  if (id != 0 && count == kSoundQueueLength) {
    D_safelog("xsound: queue full, sample %x refused\n", id);
    return;
  }
  if (count > 0 && queue[count - 1].loops < 0) {
    // An endless loop ends after its current pass.
    TXsoundQueueEntry& last = queue[count - 1];
    last.loops = 0;
    // Only a voice already started looped has to be told. An entry still waiting gets by with
    // loops = 0, since startQueueIfIdle then starts it unlooped.
    if (last.looped && dev().playing(last.sound.voice)) {
      dev().play(last.sound.voice, false);
      last.looped = false;
    }
  }
  if (id == 0) return;
  TXsoundQueueEntry e;
  e.sound = getSound(id);
  if (!e.sound.voice) return;
  e.id = id;
  e.loops = loops;
  e.duration = float(e.sound.count) / float(e.sound.rate);
  // Turns the device's byte positions into time. At 22050 Hz a 16-bit sample takes 1/44100 s per
  // byte, an 8-bit one 1/22050 s.
  e.secondsPerByte = e.sound.format == 1 ? 1.0f / (2.0f * float(e.sound.rate)) : 1.0f / float(e.sound.rate);
  dev().setPriority(e.sound.voice, 0);
  queue[count++] = e;
}

// Sends all channel settings to entry 0 before playing it, because the setters reach only the
// voice that is at the front when they are called.
void TXsoundRepeat::startQueueIfIdle() {
  if (count == 0) return;
  TXsoundQueueEntry& e = queue[0];
  const AudioId v = e.sound.voice;
  // Makes the call harmless on every pass. It also means that an entry still at the front after
  // its voice has ended would be started again, so threadRunner has to remove a last pass before
  // its end.
  if (dev().playing(v)) return;
  dev().setFlat(v, flat);
  if (flat) {
    const auto [l, r] = panPair(pan);
    dev().setPan(v, l, r);
    dev().setGain(v, gainOf((global ? state().globalDamp : 0) + volume));
  } else {
    dev().setPosition(v, handed(position));
    dev().setVelocity(v, handed(velocity));
    dev().setGain(v, gainOf(damp + volume + (global ? state().globalDamp : 0)));
    dev().setDistances(v, minDistance, maxDistance);
  }
  dev().setPitch(v, speed);
  // The floor keeps the divisions in setNextTime and retime from giving enormous times.
  e.pitch = std::max(speed, 0.001f);
  // A counted entry loops in the device just like an endless one; threadRunner does the counting
  // and turns the loop off during the last pass.
  e.looped = e.loops != 0;
  dev().play(v, e.looped);
  sampleChanged = true;
}

// Reads and clears the flag in one step. If the lock is not had, the flag stays set for a later
// pass.
bool TXsoundRepeat::hasSampleChanged() {
  CXsoundMutex lock(kSiteSampleChanged);
  if (!lock.owns()) return false;
  const bool changed = sampleChanged;
  sampleChanged = false;
  return changed;
}

void TXsoundRepeat::setNextTime(uint32_t now) {
  CXsoundMutex lock(kSiteNextTime);
  if (!lock.owns() || count == 0) return;
  // Assumes that entry 0 has just started: 2 s at pitch 2 last 1000 ms, so the service falls at
  // now + 900.
  next = TXsoundTime::at(now, double(queue[0].duration) / queue[0].pitch * 1000.0);
}

// Aims at 100 ms before the end of entry 0's current pass, in real time at the pitch it was started with. Right
// after a service in the last 100 ms of a pass, aims at the end of the next pass instead, so that no pass is
// serviced twice.
void TXsoundRepeat::retime(uint32_t now, bool serviced) {
  const TXsoundQueueEntry& e = queue[0];
  const uint32_t size = e.sound.bytes;
  if (size == 0) return;
  const uint32_t pos = dev().position(e.sound.voice);
  // A position at or past the end gives no remaining time, so the earlier service time stands.
  if (pos >= size) return;
  // For 88200 bytes of 16-bit sound at 22050 Hz and position 66150, 22050 bytes remain. That is
  // 500 ms at pitch 1, so the service falls at now + 400.
  double restMs = double(size - pos) * e.secondsPerByte / e.pitch * 1000.0;
  // With 90 ms left of a 2 s pass this gives 2090 ms, so the next service falls at now + 1990. The
  // extra half period also catches a position that reads slightly more than 100 ms before the end.
  if (serviced && restMs < kEarlyMs + kThreadPeriodMs / 2) restMs += double(e.duration) / e.pitch * 1000.0;
  next = TXsoundTime::at(now, restMs);
}

// Services the front entry near the end of a pass. An entry with loops = 1 starts looped; the
// first service lowers loops to 0, the second, in pass two, turns the loop off, and the third
// removes the entry. A voice is returned only when a successor took over, and the caller must
// release it.
TXsoundVoice TXsoundRepeat::threadRunner(uint32_t now) {
  if (count == 0) {
    next = {};
    return {};
  }
  TXsoundQueueEntry& e = queue[0];
  if (e.loops == 0 && !e.looped) {
    // Its last pass is over.
    TXsoundVoice old = e.sound;
    --count;
    std::move(queue.begin() + 1, queue.end(), queue.begin());
    // The shift leaves a copy of the last entry behind; clearing it keeps one record per voice.
    queue[kSoundQueueLength - 1] = {};
    if (count > 0) {
      // The successor starts before the old voice is released, and it sets sampleChanged, so the
      // channel pass that follows in the same cycle schedules it.
      startQueueIfIdle();
      return old;
    }
    // With nothing to follow, the rest of the sound may still be playing. GLsoundStep releases the
    // voice once it has ended.
    state().draining.push_back(old);
    next = {};
    return {};
  }
  if (e.loops == 0) {
    // The count ran out during the pass that now ends: it is the last.
    dev().play(e.sound.voice, false);
    e.looped = false;
    // This time usually lies in the past already: with 90 ms left it is now - 10. The next cycle,
    // about 50 ms later, then finds the entry unlooped and removes it.
    retime(now, false);
    return {};
  }
  // An endless entry keeps its -1 and is only given a new service time.
  if (e.loops > 0) --e.loops;
  retime(now, true);
  return {};
}

// With an empty queue nothing is stored, so a volume or pan has to be set after a sample was
// queued.
void TXsoundRepeat::setVolAndPan(float dB, float newPan) {
  if (count == 0) return;
  const AudioId v = queue[0].sound.voice;
  SoundState& s = state();
  if (flat && damped && s.dampFunc) {
    // Flat channels are never damped, so this branch does not run; kept as the channel's rule.
    const float d = s.dampFunc(s.posListener, position);
    if (std::fabs(d - damp) >= 0.01f) {
      damp = d;
      dev().setGain(v, gain());
    }
  } else if (std::fabs(dB - volume) > 0.01f) {
    volume = dB;
    dev().setGain(v, gain());
  }
  if (newPan != pan) {
    pan = newPan;
    const auto [l, r] = panPair(pan);
    dev().setPan(v, l, r);
  }
}

// The new speed is stored but not sent to the playing voice; startQueueIfIdle applies it to the
// next entry it starts. That is why the times here still use the pitch of the current entry.
void TXsoundRepeat::setSpeed(float newSpeed, uint32_t now) {
  if (count == 0 || newSpeed == speed) return;
  speed = newSpeed;
  // Only outside the last 100 ms of a pass: inside, the thread's service is due or done.
  const TXsoundQueueEntry& e = queue[0];
  const uint32_t pos = dev().position(e.sound.voice);
  if (pos<e.sound.bytes&& double(e.sound.bytes - pos) * e.secondsPerByte / e.pitch * 1000.0> kEarlyMs)
    retime(now, false);
}

// Unlike volume and speed, position and velocity are kept even with an empty queue and reach the
// device when an entry starts. Changes under 0.001 on every axis are ignored, measured from the
// last stored value.
void TXsoundRepeat::setPosition(const CXvec3& pos, const CXvec3& vel) {
  const auto moved = [](const CXvec3& a, const CXvec3& b) {
    return std::fabs(a.x - b.x) >= 0.001f || std::fabs(a.y - b.y) >= 0.001f || std::fabs(a.z - b.z) >= 0.001f;
  };
  const AudioId v = count > 0 ? queue[0].sound.voice : 0;
  if (moved(pos, position)) {
    position = pos;
    if (v) dev().setPosition(v, handed(pos));
  }
  if (moved(vel, velocity)) {
    velocity = vel;
    if (v) dev().setVelocity(v, handed(vel));
  }
}

// Turns a handle into a channel. The -1 that dropOwner leaves with a former owner fails here, so
// calls with a lost handle do nothing. Whether the channel is allocated is not tested.
TXsoundRepeat* channel(int h) {
  if (!running() || !validHandle(h)) return nullptr;
  return &state().repeat[h];
}

// Owner bookkeeping: main thread only, so it runs even when the lock is not had.
void dropOwner(TXsoundRepeat& c) {
  if (c.owner) *c.owner = -1;
  c.owner = nullptr;
}

// ---- one-shots ----

bool oneShotRefused(unsigned id) {
  const SoundState& s = state();
  if (int(s.oneShots.size()) >= kSoundOneShots) return true;
  return std::any_of(s.oneShots.begin(), s.oneShots.end(),
                     [id](const TXsoundOneShot& o) { return o.startedThisFrame && o.id == id; });
}

// A freq of 0 keeps the sample's own rate; 44100 on a 22050 Hz sample gives pitch 2.
float pitchFor(int freq, const TXsoundVoice& v) { return freq ? float(freq) / float(v.rate) : 1.0f; }

// vol is in hundredths of a dB, so -600 becomes 6 dB of attenuation and a gain of 0.5. pan runs
// from -10000 to 10000 and becomes -1 to 1.
void play2d(unsigned id, int vol, int pan, int freq, bool global) {
  CXsoundMutex lock(kSitePlay2d);
  if (!lock.owns() || oneShotRefused(id)) return;
  SoundState& s = state();
  const TXsoundVoice sound = getSound(id);
  if (!sound.voice) return;
  TXsoundOneShot o{sound, id, true, -float(vol) * 0.01f, global};
  s.oneShots.push_back(o);
  const auto [l, r] = panPair(float(pan) * 0.0001f);
  dev().setFlat(sound.voice, true);
  dev().setPan(sound.voice, l, r);
  dev().setGain(sound.voice, gainOf(o.attenuation + (global ? s.globalDamp : 0)));
  dev().setPitch(sound.voice, pitchFor(freq, sound));
  dev().setPriority(sound.voice, 1.0f);
  dev().play(sound.voice, false);
}

// No device is no reason to stop a start: one line says why, and the game plays on silently. (A box that waits
// for its OK would hold the start, unseen behind a full-screen window.)
void logNoSound(const platform::Audio& audio) {
  const std::string reason = audio.openFailure();
  std::fprintf(stderr, "quelm: no sound: %s; the game plays on without sound\n",
               reason.empty() ? "no audio device" : reason.c_str());
  D_safelog("no sound: %s\n", reason.c_str());
}

void raiseThreadPriority(std::thread& t) {
  // Real-time scheduling where the system allows it; otherwise the thread keeps its normal priority.
  sched_param param{};
  param.sched_priority = sched_get_priority_min(SCHED_FIFO);
  pthread_setschedparam(t.native_handle(), SCHED_FIFO, &param);
}

void threadRepeat() {
  SoundState& s = state();
  std::unique_lock wakeLock(s.wakeMutex);
  while (!s.endThread.load()) {
    // Wakes early when GLsoundExit notifies. A notification that comes while the thread is not
    // waiting is lost, but the flag is tested again within one period.
    s.wake.wait_for(wakeLock, std::chrono::milliseconds(kThreadPeriodMs), [&s] { return s.endThread.load(); });
    if (s.endThread.load()) break;
    // The cycle may wait long for the sound lock, so wakeMutex is not held meanwhile.
    wakeLock.unlock();
    GLsoundThreadCycle(platform::clock().milliseconds());
    wakeLock.lock();
  }
}

void logCaps(const char* label, const platform::AudioCaps& c) {
  D_safelog("%s fl:%08x oc:%i mins:%i maxs:%i max2:%i max3:%i\n", label, c.flags, c.sources, c.minRate, c.maxRate,
            c.max2d, c.max3d);
}

}  // namespace
}  // namespace xsound_a3d

// ---- lock ----

namespace xsound_a3d {
namespace {

// Waits for the lock by polling try_lock: the library's timed wait (pthread_mutex_clocklock) is not seen by
// ThreadSanitizer, which would then report every access under the lock. The lock is rarely contended.
bool lockWithin(std::chrono::milliseconds timeout) {
  std::recursive_timed_mutex& m = soundMutex();
  if (m.try_lock()) return true;
  // A timeout of 0 amounts to the single attempt above, because the loop's first test then fails.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (m.try_lock()) return true;
  }
  return false;
}

}  // namespace
}  // namespace xsound_a3d

// Construction may fail, so each holder must ask owns() before it touches shared state. The
// destructor unlocks only what was really locked.
CXsoundMutex::CXsoundMutex(int site)
    : owns_(xsound_a3d::lockWithin(std::chrono::milliseconds(xsound_a3d::lockTimeoutMs.load()))) {
  using namespace xsound_a3d;
  if (!owns_) D_safelog("xsound: timeout (#%i)\n", site);
}

CXsoundMutex::~CXsoundMutex() {
  using namespace xsound_a3d;
  if (owns_) soundMutex().unlock();
}

void GLsoundLockTimeout(int ms) {
  using namespace xsound_a3d;
  lockTimeoutMs = ms;
}

// ---- samples ----

bool GLsoundSampleParse(std::span<const uint8_t> payload, TXsoundSampleInfo& info) {
  if (payload.size() < 7) return false;
  info.rate = uint32_t(payload[0]) | uint32_t(payload[1]) << 8;
  info.format = payload[2];
  info.count =
      uint32_t(payload[3]) | uint32_t(payload[4]) << 8 | uint32_t(payload[5]) << 16 | uint32_t(payload[6]) << 24;
  info.data = payload.subspan(7);
  if (info.rate == 0 || info.format > 1) return false;
  // Five samples need 5 bytes in format 0 and 3 bytes in format 1. The 64-bit sum keeps a count of
  // 0xFFFFFFFF from wrapping to 0. Data beyond the need is accepted.
  const uint64_t need = info.format == 0 ? uint64_t(info.count) : (uint64_t(info.count) + 1) / 2;
  return need <= info.data.size();
}

// Expects an info that GLsoundSampleParse accepted, since the count is not checked against the
// data again here.
std::vector<uint8_t> GLsoundSampleDecode(const TXsoundSampleInfo& info) {
  if (info.format == 0) {
    std::vector<uint8_t> pcm(info.data.begin(), info.data.begin() + info.count);
    // Adding 128 modulo 256 maps -128 to 0, 0 to 128 and 127 to 255.
    for (uint8_t& b : pcm) b = uint8_t(b + 128);  // signed to unsigned
    return pcm;
  }
  // The encoder put a zero sample in front of an odd count: decode (n + 1) / 2 bytes and keep the last n.
  const int bytes = int((uint64_t(info.count) + 1) / 2);
  std::vector<short> scratch(size_t(bytes) * 2);
  GLcompressADPCM4to16bitMono(info.data.data(), bytes, scratch.data());
  std::vector<uint8_t> pcm(size_t(info.count) * 2);
  // For a count of 5, 3 bytes decode to 6 samples and first skips one; for a count of 4 it skips
  // none.
  const short* first = scratch.data() + (scratch.size() - info.count);
  for (uint32_t i = 0; i < info.count; ++i) {
    // Written low byte first, whatever the byte order of the machine.
    pcm[2 * i] = uint8_t(uint16_t(first[i]) & 0xFF);
    pcm[2 * i + 1] = uint8_t(uint16_t(first[i]) >> 8);
  }
  return pcm;
}

// The entry's first byte is its header size, which is where the payload starts. A null or short
// entry, or one of another kind or class, gives an empty span, which GLsoundSampleParse then
// refuses.
std::span<const uint8_t> GLsoundSamplePayload(const void* entry, size_t entryBytes) {
  const auto* p = static_cast<const uint8_t*>(entry);
  if (!p || entryBytes < sizeof(TXbitEntryHdr) || p[0] < sizeof(TXbitEntryHdr) || p[0] > entryBytes) return {};
  const auto* hdr = static_cast<const TXbitEntryHdr*>(entry);
  if (hdr->kind != kBitKindSample || hdr->cls != kBitClassSample) return {};
  return {p + p[0], entryBytes - p[0]};
}
void GLsoundSetAmbientHook(TXsoundAmbientHook hook) {
  using namespace xsound_a3d;
  state().ambientHook = hook;
}
TXsoundDampFunc GLsoundDampFunc() {
  using namespace xsound_a3d;
  return running() ? state().dampFunc : nullptr;
}
// Read only by GLsoundInit, so a change while sound runs has no effect until the next start.
// Without the thread, GLsoundThreadCycle has to be called from elsewhere for queues to advance.
void GLsoundThreadEnable(bool enable) {
  using namespace xsound_a3d;
  state().threadEnabled = enable;
}

// ---- start and stop ----

bool GLsoundInit(void*, TXsoundDampFunc damp) {
  using namespace xsound_a3d;
  SoundState& s = state();
  // A second call changes nothing; the damp function of the first one stays.
  if (running()) return true;
  if (GLoptionsEnvWord("nosound")) return false;
  platform::Audio& audio = platform::audio();
  if (!audio.open()) {
    logNoSound(audio);
    return false;
  }
  audio.tune(std::nullopt);
  audio.tune(0.25f);
  {
    CXsoundMutex lock(kSitePlay2d);
    if (!lock.owns()) {
      audio.close();
      return false;
    }
    // From here on running() holds. The remaining fields are set under the same lock, before the
    // repeat thread exists.
    s.audio = &audio;
    s.dampFunc = damp;
    s.globalDamp = 0;
    s.oneShots.clear();
    s.draining.clear();
    for (TXsoundRepeat& c : s.repeat) c.reset();
    audio.beginFrame();
  }
  if (s.threadEnabled) {
    // GLsoundExit leaves this flag set, so without the reset a restarted thread would end at once.
    s.endThread = false;
    s.thread = std::thread(threadRepeat);
    raiseThreadPriority(s.thread);
  }
  D_safelog("A3D sound module active\n");
  logCaps("HW", audio.caps(true));
  logCaps("SW", audio.caps(false));
  D_safelog("Fallback %i\n", audio.fallbackSources());
  CXsoundMutex lock(kSitePlay2d);
  if (lock.owns() && std::none_of(s.oneShots.begin(), s.oneShots.end(),
                                  [](const TXsoundOneShot& o) { return o.id == kStartupSample; }))
    play2d(kStartupSample, 0, 0, 0, true);
  return true;
}

void GLsoundExit() {
  using namespace xsound_a3d;
  SoundState& s = state();
  if (!running()) return;
  // The stop request needs no lock, so the join below cannot hang on it.
  s.endThread = true;
  s.wake.notify_all();
  // Joined before the sound lock is taken, because the thread's cycle needs that lock to finish.
  if (s.thread.joinable()) s.thread.join();
  CXsoundMutex lock(kSiteExit);
  if (!lock.owns()) return;
  // Owners' handle variables are not written: at exit their objects may already be gone.
  for (TXsoundRepeat& c : s.repeat) {
    c.emptyQueue();
    c.reset();
  }
  for (TXsoundOneShot& o : s.oneShots) releaseSound(o.sound);
  s.oneShots.clear();
  for (TXsoundVoice& v : s.draining) releaseSound(v);
  s.draining.clear();
  // Masters go after the channels, one-shots and draining voices, which were duplicated from them
  // and look up their cache entry on release.
  for (const TXsoundCacheEntry& e : s.cache) dev().freeMaster(e.master);
  s.cache.clear();
  s.cacheSum = 0;
  dev().close();
  // Cleared last, because dev() is needed up to the close.
  s.audio = nullptr;
}

bool GLsoundAvailable() {
  using namespace xsound_a3d;
  return running();
}

// ---- per frame and the thread ----

void GLsoundChannelPass(uint32_t now) {
  using namespace xsound_a3d;
  CXsoundMutex lock(kSiteThread);
  if (!lock.owns() || !running()) return;
  SoundState& s = state();
  for (TXsoundRepeat& c : s.repeat) {
    if (!c.allocated) continue;
    // Flat channels are never damped: this test does not hold, and the repeat thread makes no level queries.
    if (c.count > 0 && c.flat && c.damped && s.dampFunc) {
      const float d = s.dampFunc(s.posListener, c.position);
      if (std::fabs(d - c.damp) >= 0.01f) {
        c.damp = d;
        dev().setGain(c.queue[0].sound.voice, c.gain());
      }
    }
    if (!c.hasSampleChanged())
      c.startQueueIfIdle();
    else if (c.count > 0)
      c.setNextTime(now);
  }
}

void GLsoundThreadCycle(uint32_t now) {
  using namespace xsound_a3d;
  CXsoundMutex lock(kSiteThread);
  if (!lock.owns() || !running()) return;
  SoundState& s = state();
  std::vector<TXsoundVoice> collected;
  // Looping entries are dealt with entirely inside threadRunner; only voices replaced by a
  // successor are collected.
  for (TXsoundRepeat& c : s.repeat)
    if (c.allocated && c.next.reached(now))
      if (TXsoundVoice v = c.threadRunner(now); v.voice) collected.push_back(v);
  if (collected.empty()) return;
  // The frame in which the successors were started is closed before the old voices are stopped.
  dev().endFrame();
  dev().beginFrame();
  for (TXsoundVoice& v : collected) releaseSound(v);
  // Schedules the successors before the lock is given up. Their channels still hold the old,
  // already reached time, which would have the next cycle service them at once.
  GLsoundChannelPass(now);
}

void GLsoundStep() {
  using namespace xsound_a3d;
  SoundState& s = state();
  if (!running()) return;
  // Called before the lock is taken, so the hook does not run under this function's hold on it.
  if (s.ambientHook) s.ambientHook(s.posListener);
  CXsoundMutex lock(kSiteStep);
  if (!lock.owns()) return;
  dev().endFrame();
  dev().beginFrame();
  // The index stands still after a removal because the last record has moved into that slot. A
  // shot started since the last step only loses its flag, so its voice is first tested one step
  // later.
  for (size_t i = 0; i < s.oneShots.size();) {
    TXsoundOneShot& o = s.oneShots[i];
    if (o.startedThisFrame) {
      o.startedThisFrame = false;
      ++i;
    } else if (!dev().playing(o.sound.voice)) {
      releaseSound(o.sound);
      o = s.oneShots.back();  // the moved record is examined next
      s.oneShots.pop_back();
    } else {
      ++i;
    }
  }
  std::erase_if(s.draining, [](TXsoundVoice& v) {
    if (dev().playing(v.voice)) return false;
    releaseSound(v);
    return true;
  });
  GLsoundChannelPass(platform::clock().milliseconds());
}

// ---- listener and global volume ----

void GLsoundListener(const CXvec3& pos, const CXvec3& vel, const CXvec3& front, const CXvec3& up) {
  using namespace xsound_a3d;
  if (!running()) return;
  CXsoundMutex lock(kSiteListener);
  if (!lock.owns()) return;
  // Kept without the sign change, as the distance test and the damp function work in the game's
  // coordinates.
  state().posListener = pos;
  dev().setListener(handed(pos), handed(vel), handed(front), handed(up));
}

void GLsoundListenerOptGet(float* a, float* b, float* c) {
  for (float* p : {a, b, c})
    if (p) *p = 0;
}
void GLsoundListenerOptSet(float, float, float) {}
void GLsoundMaxRepeat(int) {}
void GLsoundStreamStart(unsigned) {}
void GLsoundStreamVol(int) {}
void GLsoundStreamStop() {}
int GLsoundStreamState() { return -1; }

void GLsoundGlobalVolume(float dB) {
  using namespace xsound_a3d;
  SoundState& s = state();
  if (!running() || dB == s.globalDamp) return;
  CXsoundMutex lock(kSiteGlobalVolume);
  if (!lock.owns()) return;
  s.globalDamp = dB;
  for (const TXsoundOneShot& o : s.oneShots)
    if (o.global) dev().setGain(o.sound.voice, gainOf(dB + o.attenuation));
  // Only front entries need the new level; waiting ones get theirs when they start. For a channel
  // that is not global, gain() leaves the damp out and the level is merely sent again.
  for (const TXsoundRepeat& c : s.repeat)
    if (c.allocated && c.count > 0) dev().setGain(c.queue[0].sound.voice, c.gain());
}

// ---- one-shots ----

namespace xsound_a3d {
namespace {
TXsoundPlayRecorder gPlayRecorder = nullptr;
}  // namespace
}  // namespace xsound_a3d

void GLsoundSetPlayRecorder(TXsoundPlayRecorder recorder) {
  using namespace xsound_a3d;
  gPlayRecorder = recorder;
}

void GLsoundPlay(unsigned id, int vol, int pan, int freq, bool global) {
  using namespace xsound_a3d;
  // Told of each request before any test, so it also sees those dropped for volume or because no
  // sound runs. The null stands for a sound without a position.
  if (gPlayRecorder) gPlayRecorder(id, nullptr);
  if (!running() || vol < -10000) return;
  play2d(id, std::min(vol, 0), std::clamp(pan, -10000, 10000), freq, global);
}

// The position is fixed at the start: the damping is computed once, and the velocity argument is
// not used.
void GLsoundPlay(unsigned id, const CXvec3& pos, const CXvec3&, float minDistance, float maxDistance, int vol, int freq,
                 bool global) {
  using namespace xsound_a3d;
  if (gPlayRecorder) gPlayRecorder(id, &pos);
  if (!running()) return;
  CXsoundMutex lock(kSitePlay3d);
  if (!lock.owns()) return;
  SoundState& s = state();
  const float dx = s.posListener.x - pos.x, dy = s.posListener.y - pos.y, dz = s.posListener.z - pos.z;
  // Compares squares, so no root is needed; a sound at exactly maxDistance still plays. The test
  // precedes getSound, so a sound out of range is not loaded for nothing.
  if (dx * dx + dy * dy + dz * dz > maxDistance * maxDistance || oneShotRefused(id)) return;
  const TXsoundVoice sound = getSound(id);
  if (!sound.voice) return;
  CXvec3 where = pos;
  float attenuation = -float(std::min(vol, 0)) * 0.01f;
  if (s.dampFunc) attenuation += s.dampFunc(s.posListener, where);
  s.oneShots.push_back({sound, id, true, attenuation, global});
  dev().setFlat(sound.voice, false);
  dev().setPosition(sound.voice, handed(pos));
  dev().setGain(sound.voice, gainOf(attenuation + (global ? s.globalDamp : 0)));
  dev().setPitch(sound.voice, pitchFor(freq, sound));
  dev().setDistances(sound.voice, minDistance, maxDistance);
  dev().setPriority(sound.voice, 1.0f);
  dev().play(sound.voice, false);
}

bool GLsoundIsPlaying(unsigned id) { return GLsoundIsPlaying(id, 80); }

bool GLsoundIsPlaying(unsigned id, int percent) {
  using namespace xsound_a3d;
  if (!running()) return false;
  CXsoundMutex lock(kSiteIsPlaying);
  if (!lock.owns()) return false;
  for (const TXsoundOneShot& o : state().oneShots) {
    if (o.id != id) continue;
    // A voice started since the last step counts as playing whatever percent is asked.
    if (o.startedThisFrame) return true;
    if (!dev().playing(o.sound.voice)) continue;
    const uint64_t played = dev().position(o.sound.voice) / o.sound.bytesPerSample();
    // True while no more than percent of the sample has played: with 1000 samples and 80 percent,
    // up to sample 800. Several shots may share an id, so a failed test moves on to the next.
    if (uint64_t(o.sound.count) * uint64_t(std::max(percent, 0)) >= played * 100) return true;
  }
  return false;
}

void GLsoundStop(unsigned id) {
  using namespace xsound_a3d;
  if (!running()) return;
  CXsoundMutex lock(kSiteStop);
  if (!lock.owns()) return;
  // Silences each shot with this id but leaves the record, which fills its slot until GLsoundStep
  // releases it. With the id replaced, the same sound may start again in this frame.
  for (TXsoundOneShot& o : state().oneShots)
    if (o.id == id) {
      dev().stop(o.sound.voice);
      o.id = kStopped;
    }
}

// Concerns one-shots only; channels and draining voices go on.
void GLsoundClear() {
  using namespace xsound_a3d;
  if (!running()) return;
  CXsoundMutex lock(kSiteClear);
  if (!lock.owns()) return;
  for (TXsoundOneShot& o : state().oneShots)
    if (o.id != kStopped) {
      dev().stop(o.sound.voice);
      o.id = kStopped;
    }
}

// ---- channels ----

namespace xsound_a3d {
namespace {

// Takes the channel with the lowest weight below 0: free or silent ones first, else the most attenuated.
TXsoundRepeat* takeChannel(int* handle, int site) {
  if (!handle) return nullptr;
  if (!running()) return nullptr;
  CXsoundMutex lock(site);
  if (!lock.owns()) {
    *handle = -1;
    return nullptr;
  }
  SoundState& s = state();
  int best = -1;
  float bestWeight = 0;
  for (int i = 0; i < kSoundChannels; ++i) {
    const TXsoundRepeat& c = s.repeat[i];
    // Between channels at 6 dB and 40 dB the second weighs -40 and is taken. A channel at 0 dB
    // weighs 0, which is not below the starting weight, so it is not taken from its owner.
    const float weight = c.allocated && c.count > 0 ? -(c.volume + c.damp) : -1e10f;
    // Among equals the first wins, but a channel never allocated goes before one whose owner has not queued yet.
    const bool better =
        weight < bestWeight || (best >= 0 && weight == bestWeight && !c.allocated && s.repeat[best].allocated);
    if (better) best = i, bestWeight = weight;
  }
  if (best < 0) {
    *handle = -1;
    return nullptr;
  }
  TXsoundRepeat& c = s.repeat[best];
  if (c.allocated) {
    c.emptyQueue();
    c.allocated = false;
    // Writes -1 to the old owner before the new index is stored below, so the result is right even
    // if both are the same variable.
    dropOwner(c);
  }
  c.reset();
  c.allocated = true;
  c.owner = handle;
  *handle = best;
  return &c;
}

}  // namespace
}  // namespace xsound_a3d

void GLsoundAlloc(int* handle, bool, bool, bool global) {
  using namespace xsound_a3d;
  if (TXsoundRepeat* c = takeChannel(handle, kSiteAllocFlat)) {
    c->flat = true;
    c->global = global;
  }
}

void GLsoundAlloc(int* handle, float minDistance, float maxDistance, bool, bool damped, bool global) {
  using namespace xsound_a3d;
  if (TXsoundRepeat* c = takeChannel(handle, kSiteAlloc3d)) {
    c->minDistance = minDistance;
    c->maxDistance = maxDistance;
    c->flat = false;
    c->damped = damped;
    c->global = global;
  }
}

// With now set, the queue is cut and the sample starts on the next channel pass; otherwise an
// endless sample finishes its pass first. Id 0 therefore stops the channel at once or after the
// pass.
void GLsoundSample(int h, unsigned id, bool now) {
  using namespace xsound_a3d;
  TXsoundRepeat* c = channel(h);
  if (!c) return;
  CXsoundMutex lock(kSiteSample);
  if (!lock.owns()) return;
  if (now) c->emptyQueue();
  c->addQueue(id, -1);
}

void GLsoundQueue(int h, unsigned id, int loops) {
  using namespace xsound_a3d;
  TXsoundRepeat* c = channel(h);
  if (!c) return;
  CXsoundMutex lock(kSiteSample);
  // Any negative count means endless.
  if (lock.owns()) c->addQueue(id, std::max(loops, -1));
}

void GLsoundVol(int h, int vol, int pan) {
  using namespace xsound_a3d;
  TXsoundRepeat* c = channel(h);
  if (!c) return;
  // -600 becomes 6 dB of attenuation below, and a pan of 5000 becomes 0.5, which panPair turns
  // into {0.5, 1}.
  vol = std::clamp(vol, -10000, 0);
  pan = std::clamp(pan, -10000, 10000);
  CXsoundMutex lock(kSiteVol);
  if (lock.owns()) c->setVolAndPan(-float(vol) * 0.01f, float(pan) * 0.0001f);
}

void GLsoundSpeed(int h, float speed) {
  using namespace xsound_a3d;
  TXsoundRepeat* c = channel(h);
  if (!c) return;
  // A pitch divides the service times: zero, negative, NaN or infinite would stall or wreck the schedule.
  if (!(speed > 0) || !std::isfinite(speed)) {
    D_safelog("GLsoundSpeed: speed %g refused\n", double(speed));
    return;
  }
  CXsoundMutex lock(kSiteSpeed);
  if (lock.owns()) c->setSpeed(speed, platform::clock().milliseconds());
}

void GLsoundPosition(int h, const CXvec3& pos, const CXvec3& vel) {
  using namespace xsound_a3d;
  TXsoundRepeat* c = channel(h);
  if (!c) return;
  CXsoundMutex lock(kSitePosition);
  if (lock.owns()) c->setPosition(pos, vel);
}

// Cuts the sound at once, whereas GLsoundRelease lets it finish.
void GLsoundFree(int h) {
  using namespace xsound_a3d;
  TXsoundRepeat* c = channel(h);
  if (!c) return;
  dropOwner(*c);
  CXsoundMutex lock(kSiteEmptyQueue);
  if (!lock.owns()) return;
  c->emptyQueue();
  c->allocated = false;
}

// Gives up ownership and lets the queue play out. A running endless voice still loops in the
// device until threadRunner turns that off near the end of the pass. The channel stays allocated,
// but once its queue is empty takeChannel ranks it with the free ones.
void GLsoundRelease(int h) {
  using namespace xsound_a3d;
  TXsoundRepeat* c = channel(h);
  if (!c) return;
  dropOwner(*c);
  CXsoundMutex lock(kSiteRelease);
  if (!lock.owns()) return;
  for (int i = 0; i < c->count; ++i)
    if (c->queue[i].loops < 0) c->queue[i].loops = 0;
}

// ---- inspection ----

TXsoundChannelInfo GLsoundChannelInfo(int h) {
  using namespace xsound_a3d;
  TXsoundChannelInfo info;
  if (!validHandle(h)) return info;
  CXsoundMutex lock(kSiteThread);
  if (!lock.owns()) return info;
  const TXsoundRepeat& c = state().repeat[h];
  info.allocated = c.allocated;
  info.queueCount = c.count;
  for (int i = 0; i < c.count; ++i) {
    info.ids[i] = c.queue[i].id;
    info.loops[i] = c.queue[i].loops;
    info.voices[i] = c.queue[i].sound.voice;
  }
  // nextTime has a meaning only when scheduled is true.
  info.scheduled = !c.next.never;
  info.nextTime = c.next.ms;
  info.volume = c.volume;
  info.damp = c.damp;
  info.pan = c.pan;
  info.speed = c.speed;
  return info;
}

TXsoundStats GLsoundStats() {
  using namespace xsound_a3d;
  TXsoundStats stats;
  CXsoundMutex lock(kSiteThread);
  if (!lock.owns()) return stats;
  const SoundState& s = state();
  // The attenuation reported leaves out the global damp, and a stopped shot shows kStopped as its
  // id until it is released.
  for (const TXsoundOneShot& o : s.oneShots) stats.oneShots.push_back({o.id, o.sound.voice, o.attenuation});
  stats.cacheEntries = int(s.cache.size());
  stats.cacheBytes = s.cacheSum;
  for (const TXsoundCacheEntry& e : s.cache) stats.cacheIds.push_back(e.id);
  stats.draining = int(s.draining.size());
  return stats;
}
