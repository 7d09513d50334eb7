// Sound: one-shot 2D and 3D samples, 32 queued channels held by handle, a small cache of decoded sample masters,
// the repeat thread that times the channel queues, and the one lock over all sound state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "math/xvector.h"
#include "platform/audio.h"

// Occlusion between listener and source: attenuation in dB, 0 when nothing is in between.
using TXsoundDampFunc = float (*)(CXvec3& listener, CXvec3& source);

inline constexpr int kSoundChannels = 32;
inline constexpr int kSoundOneShots = 32;
inline constexpr int kSoundQueueLength = 4;
inline constexpr int kSoundCacheEntries = 200;
inline constexpr uint32_t kSoundCacheBytes = 0x400000;

// Start and stop. GLsoundInit is false with "nosound" in GLOPTIONS or without an audio device (after the
// language's no-sound notice through the notifier). Samples are BIT entries (kind 2, class 9) read through
// GLbitGet, so the memory cache must be running; a missing one plays as the container module's silent default.
bool GLsoundInit(void* window, TXsoundDampFunc damp);
void GLsoundExit();
bool GLsoundAvailable();
// Once a frame: ambient update, one-shot bookkeeping, the channel pass.
void GLsoundStep();

void GLsoundListener(const CXvec3& pos, const CXvec3& vel, const CXvec3& front, const CXvec3& up);
void GLsoundListenerOptGet(float* a, float* b, float* c);
void GLsoundListenerOptSet(float a, float b, float c);
void GLsoundMaxRepeat(int n);
void GLsoundStreamStart(unsigned id);
void GLsoundStreamVol(int vol);
void GLsoundStreamStop();
int GLsoundStreamState();
void GLsoundGlobalVolume(float dB);

// One-shots: volume in hundredths of a dB (0 full, -10000 silent), pan -10000..10000, freq in Hz (0: the
// sample's own rate).
void GLsoundPlay(unsigned id, int vol, int pan, int freq, bool global);
void GLsoundPlay(unsigned id, const CXvec3& pos, const CXvec3& vel, float minDistance, float maxDistance, int vol,
                 int freq, bool global);
bool GLsoundIsPlaying(unsigned id);
bool GLsoundIsPlaying(unsigned id, int percent);
void GLsoundStop(unsigned id);
void GLsoundClear();

// Channels: the handle variable's address is kept, and -1 written into it when the channel is taken away.
void GLsoundAlloc(int* handle, bool, bool, bool global);
void GLsoundAlloc(int* handle, float minDistance, float maxDistance, bool, bool damped, bool global);
void GLsoundSample(int h, unsigned id, bool now);
// Queues a sample with a loop count (-1 endless, 0 once, n > 0 n more passes), as GLsoundSample(h, id, false)
// does with -1.
void GLsoundQueue(int h, unsigned id, int loops);
void GLsoundVol(int h, int vol, int pan);
void GLsoundSpeed(int h, float speed);
void GLsoundPosition(int h, const CXvec3& pos, const CXvec3& vel);
void GLsoundFree(int h);
void GLsoundRelease(int h);

// The sound lock: re-entrant for its thread, waited for at most the time-out (10 s). On a time-out the site is
// logged and owns() is false: the caller skips its work.
class CXsoundMutex {
 public:
  explicit CXsoundMutex(int site);
  ~CXsoundMutex();
  CXsoundMutex(const CXsoundMutex&) = delete;
  CXsoundMutex& operator=(const CXsoundMutex&) = delete;
  bool owns() const { return owns_; }

 private:
  bool owns_;
};
void GLsoundLockTimeout(int ms);

// The repeat thread's work, callable with a given millisecond time: one cycle, and the channel pass.
void GLsoundThreadCycle(uint32_t now);
void GLsoundChannelPass(uint32_t now);
// Whether GLsoundInit starts the repeat thread (tests drive the cycle by hand instead).
void GLsoundThreadEnable(bool enable);

// Sample payload: u16 rate, u8 format (0 = 8-bit signed PCM, 1 = 4-bit ADPCM), u32 count, data.
struct TXsoundSampleInfo {
  uint32_t rate = 0;
  uint8_t format = 0;
  uint32_t count = 0;
  std::span<const uint8_t> data;
};
// False for a damaged payload: short header, rate 0, unknown format, or a count past the data.
bool GLsoundSampleParse(std::span<const uint8_t> payload, TXsoundSampleInfo& info);
// PCM as a master holds it: format 0 as unsigned 8-bit, format 1 as 16-bit little-endian, `count` samples.
std::vector<uint8_t> GLsoundSampleDecode(const TXsoundSampleInfo& info);

// The payload of the sample entry of a BIT entry in memory (header length in its first byte, `entryBytes` in
// all): empty when the entry is not a sample (kind 2, class 9) or too short for its header.
std::span<const uint8_t> GLsoundSamplePayload(const void* entry, size_t entryBytes);
// Called first in GLsoundStep with the listener position (ambient sources).
using TXsoundAmbientHook = void (*)(CXvec3& listener);
void GLsoundSetAmbientHook(TXsoundAmbientHook hook);
// The occlusion callback GLsoundInit was given (null while sound is off).
TXsoundDampFunc GLsoundDampFunc();

// Inspection (tests and developer displays).
struct TXsoundChannelInfo {
  bool allocated = false;
  int queueCount = 0;
  unsigned ids[kSoundQueueLength] = {};
  int loops[kSoundQueueLength] = {};
  platform::AudioId voices[kSoundQueueLength] = {};
  bool scheduled = false;  // false: never serviced by the thread
  uint32_t nextTime = 0;
  float volume = 0, damp = 0, pan = 0, speed = 1;
};
TXsoundChannelInfo GLsoundChannelInfo(int h);
struct TXsoundOneShotInfo {
  unsigned id;
  platform::AudioId voice;
  float attenuation;
};
struct TXsoundStats {
  std::vector<TXsoundOneShotInfo> oneShots;
  int cacheEntries = 0;
  uint32_t cacheBytes = 0;
  std::vector<unsigned> cacheIds;
  int draining = 0;
};
TXsoundStats GLsoundStats();
