// Audio layer: OpenAL Soft backend. Vectors arrive with x right, y up, -z ahead, which are OpenAL's own axes.
// Flat voices sit listener-relative at unit distance, their pan pair turned into an angle, without roll-off.
#include "platform/audio_openal.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace platform {
namespace {

// Plays through an OpenAL output device, or mixes into a caller's buffer in loopback mode. A
// master becomes an OpenAL buffer, and each voice a source sharing that buffer. Pan, position and
// gain are also kept in the voice, because applyPlacement and applyGain combine them with other
// state before setting the source. The stream is a separate source fed by a queue of buffers, and
// finished ones are reclaimed to keep the byte counts. Methods call each other with mutex_ held,
// so it must stay recursive.
ALCdevice* asDevice(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* asContext(void* p) { return static_cast<ALCcontext*>(p); }

// 0 stands for a format that cannot be played; validFormat() relies on it.
ALenum alFormat(const AudioFormat& f) {
  if (f.channels == 1) return f.bits == 8 ? AL_FORMAT_MONO8 : f.bits == 16 ? AL_FORMAT_MONO16 : 0;
  if (f.channels == 2) return f.bits == 8 ? AL_FORMAT_STEREO8 : f.bits == 16 ? AL_FORMAT_STEREO16 : 0;
  return 0;
}

bool validFormat(const AudioFormat& f) { return f.rate > 0 && alFormat(f) != 0; }

}  // namespace

OpenAlAudio::OpenAlAudio(Output output, uint32_t loopbackRate) : output_(output), loopbackRate_(loopbackRate) {}

// Releases the device even if users still hold it open. The base destructor could not do this, as
// this class's part is gone by then.
OpenAlAudio::~OpenAlAudio() { closeDevice(); }

std::string OpenAlAudio::openFailure() const { return failure_; }

bool OpenAlAudio::openDevice() {
  std::lock_guard lock(mutex_);
  if (context_) return true;
  std::vector<ALCint> attrs;
  // Set ahead for the two early returns of the loopback branch; later failures overwrite it and
  // success clears it.
  failure_ = "OpenAL Soft has no loopback device";
  if (output_ == Output::loopback) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!openLoopback) return false;
    device_ = openLoopback(nullptr);
    // A loopback device has no hardware to take a format from, so the context must be told. Stereo
    // floats are what render() hands out.
    attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
             ALC_FLOAT_SOFT,           ALC_FREQUENCY,   ALCint(loopbackRate_)};
  } else {
    device_ = alcOpenDevice(nullptr);
  }
  if (!device_) {
    // The variable can restrict which backends OpenAL Soft tries, so it helps to explain a
    // failure.
    const char* backends = std::getenv("ALSOFT_DRIVERS");
    failure_ = std::string("OpenAL Soft opens no output device") +
               (backends ? std::string(" (ALSOFT_DRIVERS=") + backends + ")" : std::string());
    return false;
  }
  // Plain stereo panning: head-related filtering would colour the tests' left/right measurements.
  if (alcIsExtensionPresent(asDevice(device_), "ALC_SOFT_HRTF")) attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE});
  // OpenAL reads the list up to a zero; without it the read would run past the end.
  attrs.push_back(0);
  context_ = alcCreateContext(asDevice(device_), attrs.data());
  if (!context_ || !alcMakeContextCurrent(asContext(context_))) {
    // Built before closeDevice(), because the error code is read from the device.
    failure_ = "OpenAL Soft opens the device but makes no context (error " +
               std::to_string(alcGetError(asDevice(device_))) + ")";
    closeDevice();
    return false;
  }
  failure_.clear();
  // Gain falls with distance beyond the reference distance and stops falling at the maximum: with
  // reference 2 and roll-off 1, a source at 6 plays at 2 / (2 + 4), a third.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  // A master gain set while closed takes effect here.
  alListenerf(AL_GAIN, masterGain_);
  return true;
}

void OpenAlAudio::closeDevice() {
  std::lock_guard lock(mutex_);
  if (context_) {
    // Sources go before buffers, since OpenAL refuses to delete a buffer that a source still uses.
    for (auto& [id, v] : voices_) alDeleteSources(1, &v.source);
    voices_.clear();
    streamStop();
    for (auto& [id, b] : buffers_) alDeleteBuffers(1, &b);
    buffers_.clear();
    // A context must not be current when it is destroyed, and it must be gone before its device is
    // closed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(asContext(context_));
    context_ = nullptr;
  }
  // Kept apart from the context block so that a device whose context failed is closed too.
  if (device_) {
    alcCloseDevice(asDevice(device_));
    device_ = nullptr;
  }
}

AudioCaps OpenAlAudio::caps(bool hardware) {
  std::lock_guard lock(mutex_);
  AudioCaps caps;
  // Hardware figures stay zero: OpenAL makes no such split here.
  if (!device_ || hardware) return caps;
  ALCint mono = 0, stereo = 0, rate = 0;
  alcGetIntegerv(asDevice(device_), ALC_MONO_SOURCES, 1, &mono);
  alcGetIntegerv(asDevice(device_), ALC_STEREO_SOURCES, 1, &stereo);
  alcGetIntegerv(asDevice(device_), ALC_FREQUENCY, 1, &rate);
  // For example, 255 mono and 1 stereo source give 256 in all, while the 2D and 3D limits are both
  // 255.
  caps.sources = mono + stereo;
  caps.minRate = caps.maxRate = rate;
  caps.max2d = caps.max3d = mono;
  return caps;
}

void OpenAlAudio::setListener(const AudioVec& pos, const AudioVec& vel, const AudioVec& front, const AudioVec& up) {
  std::lock_guard lock(mutex_);
  if (!context_) return;
  alListener3f(AL_POSITION, pos.x, pos.y, pos.z);
  alListener3f(AL_VELOCITY, vel.x, vel.y, vel.z);
  // OpenAL expects the front vector first, then the up vector.
  const ALfloat orientation[6] = {front.x, front.y, front.z, up.x, up.y, up.z};
  alListenerfv(AL_ORIENTATION, orientation);
}

AudioId OpenAlAudio::createMaster(const AudioFormat& format, const uint8_t* data, size_t bytes) {
  std::lock_guard lock(mutex_);
  if (!context_ || format.channels != 1 || !validFormat(format) || bytes % format.bytesPerFrame() != 0) return 0;
  ALuint buffer = 0;
  // Clears any older error, so that the check below judges these calls alone.
  alGetError();
  alGenBuffers(1, &buffer);
  alBufferData(buffer, alFormat(format), data, ALsizei(bytes), ALsizei(format.rate));
  if (alGetError() != AL_NO_ERROR) {
    // The buffer may exist although filling it failed.
    if (buffer) alDeleteBuffers(1, &buffer);
    return 0;
  }
  const AudioId id = nextId_++;
  buffers_[id] = buffer;
  return id;
}

void OpenAlAudio::freeMaster(AudioId master) {
  std::lock_guard lock(mutex_);
  const auto it = buffers_.find(master);
  if (it == buffers_.end()) return;
  // Voices of this master must be released first, as OpenAL will not delete a buffer in use and
  // the id is forgotten either way.
  alDeleteBuffers(1, &it->second);
  buffers_.erase(it);
}

AudioId OpenAlAudio::duplicate(AudioId master) {
  std::lock_guard lock(mutex_);
  const auto it = buffers_.find(master);
  if (it == buffers_.end()) return 0;
  Voice v;
  alGetError();
  alGenSources(1, &v.source);
  if (alGetError() != AL_NO_ERROR) return 0;
  // Attaches the shared buffer; no sample data is copied.
  alSourcei(v.source, AL_BUFFER, ALint(it->second));
  const AudioId id = nextId_++;
  voices_[id] = v;
  // A new OpenAL source is neither listener-relative nor scaled by the voices gain, so both are
  // set before the first play.
  applyPlacement(v);
  applyGain(v);
  return id;
}

void OpenAlAudio::releaseVoice(AudioId voice) {
  std::lock_guard lock(mutex_);
  const auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  alSourceStop(it->second.source);
  alDeleteSources(1, &it->second.source);
  voices_.erase(it);
}

OpenAlAudio::Voice* OpenAlAudio::find(AudioId voice) {
  const auto it = voices_.find(voice);
  return it == voices_.end() ? nullptr : &it->second;
}

void OpenAlAudio::applyPlacement(const Voice& v) {
  if (v.flat) {
    // The pan pair is (1 - p, 1) or (1, 1 + p): p = right - left, from -1 (hard left) to 1 (hard right).
    const float angle = (v.right - v.left) * std::numbers::pi_v<float> / 2;
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
    // The point lies on a unit circle around the listener, so panning does not change the
    // distance. The pair (1, 1) gives angle 0 and straight ahead, (0, 0, -1); (1, 0.5) gives -45
    // degrees, about (-0.71, 0, -0.71).
    alSource3f(v.source, AL_POSITION, std::sin(angle), 0.0f, -std::cos(angle));
  } else {
    // Undoes each setting of the flat case, since a voice may switch at any time.
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(v.source, AL_ROLLOFF_FACTOR, 1.0f);
    alSource3f(v.source, AL_POSITION, v.pos.x, v.pos.y, v.pos.z);
  }
}

// The voices gain is folded into each source, because OpenAL's listener gain would reach the
// stream as well. A gain of 0.5 under a voices gain of 0.5 plays at 0.25.
void OpenAlAudio::applyGain(const Voice& v) { alSourcef(v.source, AL_GAIN, v.gain * voicesGain_); }

void OpenAlAudio::setFlat(AudioId voice, bool flat) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(voice)) {
    v->flat = flat;
    applyPlacement(*v);
  }
}

void OpenAlAudio::setPan(AudioId voice, float left, float right) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(voice)) {
    v->left = left;
    v->right = right;
    // A positioned voice only remembers the pan, which applies once it turns flat.
    if (v->flat) applyPlacement(*v);
  }
}

void OpenAlAudio::setGain(AudioId voice, float gain) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(voice)) {
    v->gain = gain;
    applyGain(*v);
  }
}

void OpenAlAudio::setPitch(AudioId voice, float pitch) {
  std::lock_guard lock(mutex_);
  // OpenAL takes pitches above 0 only.
  if (Voice* v = find(voice)) alSourcef(v->source, AL_PITCH, pitch > 0.001f ? pitch : 0.001f);
}

void OpenAlAudio::setPosition(AudioId voice, const AudioVec& pos) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(voice)) {
    v->pos = pos;
    // The reverse of setPan(): a flat voice keeps the position for later.
    if (!v->flat) applyPlacement(*v);
  }
}

void OpenAlAudio::setVelocity(AudioId voice, const AudioVec& vel) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(voice)) alSource3f(v->source, AL_VELOCITY, vel.x, vel.y, vel.z);
}

void OpenAlAudio::setDistances(AudioId voice, float minDistance, float maxDistance) {
  std::lock_guard lock(mutex_);
  Voice* v = find(voice);
  if (!v) return;
  // A negative distance leaves the source's present value alone.
  if (minDistance >= 0) alSourcef(v->source, AL_REFERENCE_DISTANCE, minDistance);
  if (maxDistance >= 0) alSourcef(v->source, AL_MAX_DISTANCE, maxDistance);
}

void OpenAlAudio::play(AudioId voice, bool looped) {
  std::lock_guard lock(mutex_);
  Voice* v = find(voice);
  if (!v) return;
  // Set before the state check, so it reaches a voice that is already playing.
  alSourcei(v->source, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
  ALint state = 0;
  alGetSourcei(v->source, AL_SOURCE_STATE, &state);
  // Switching a playing voice between looped and single play keeps it going.
  if (state != AL_PLAYING) alSourcePlay(v->source);
}

void OpenAlAudio::stop(AudioId voice) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(voice)) alSourceStop(v->source);
}

bool OpenAlAudio::playing(AudioId voice) {
  std::lock_guard lock(mutex_);
  const Voice* v = find(voice);
  if (!v) return false;
  ALint state = 0;
  alGetSourcei(v->source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

uint32_t OpenAlAudio::position(AudioId voice) {
  std::lock_guard lock(mutex_);
  const Voice* v = find(voice);
  if (!v) return 0;
  ALint offset = 0;
  alGetSourcei(v->source, AL_BYTE_OFFSET, &offset);
  return offset > 0 ? uint32_t(offset) : 0;
}

bool OpenAlAudio::streamOpen(const AudioFormat& format) {
  std::lock_guard lock(mutex_);
  if (!context_ || !validFormat(format)) return false;
  // Opening again drops the former stream with everything queued on it.
  streamStop();
  alGetError();
  alGenSources(1, &streamSource_);
  if (alGetError() != AL_NO_ERROR) {
    streamSource_ = 0;
    return false;
  }
  // Sitting on the listener without roll-off, the music ignores all listener movement.
  alSourcei(streamSource_, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(streamSource_, AL_ROLLOFF_FACTOR, 0.0f);
  alSource3f(streamSource_, AL_POSITION, 0, 0, 0);
  // The gain may have been set before a stream existed.
  alSourcef(streamSource_, AL_GAIN, streamGain_);
  streamFormat_ = format;
  streamPlayedBytes_ = 0;
  streamQueuedBytes_ = 0;
  return true;
}

// Needs mutex_ held and an open stream. Moves finished pieces from the queued count to the played
// count: with two pieces of 4000 bytes and the first one done, both counts are 4000.
void OpenAlAudio::reclaimStreamBuffers() {
  ALint processed = 0;
  alGetSourcei(streamSource_, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(streamSource_, 1, &buffer);
    // Looked up by buffer name, so it must be read before the entry is erased.
    const size_t bytes = streamBufferBytes_[buffer];
    streamPlayedBytes_ += bytes;
    streamQueuedBytes_ -= bytes;
    streamBufferBytes_.erase(buffer);
    alDeleteBuffers(1, &buffer);
  }
}

bool OpenAlAudio::streamQueue(const uint8_t* data, size_t bytes) {
  std::lock_guard lock(mutex_);
  // Pieces must hold whole frames: 6 bytes of 16-bit stereo are refused, as a frame takes 4.
  if (!streamSource_ || !data || bytes == 0 || bytes % streamFormat_.bytesPerFrame() != 0) return false;
  // Keeps finished buffers from piling up when nobody asks for the position.
  reclaimStreamBuffers();
  ALuint buffer = 0;
  alGetError();
  alGenBuffers(1, &buffer);
  alBufferData(buffer, alFormat(streamFormat_), data, ALsizei(bytes), ALsizei(streamFormat_.rate));
  alSourceQueueBuffers(streamSource_, 1, &buffer);
  // One check covers making, filling and queueing the buffer; the counts change only after it
  // passes.
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return false;
  }
  streamBufferBytes_[buffer] = bytes;
  streamQueuedBytes_ += bytes;
  ALint state = 0;
  alGetSourcei(streamSource_, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING) alSourcePlay(streamSource_);  // also after running dry
  return true;
}

void OpenAlAudio::streamStop() {
  std::lock_guard lock(mutex_);
  if (!streamSource_) return;
  alSourceStop(streamSource_);
  // Detaches the queue, so that the buffers can be deleted below.
  alSourcei(streamSource_, AL_BUFFER, 0);
  alDeleteSources(1, &streamSource_);
  for (auto& [buffer, bytes] : streamBufferBytes_) alDeleteBuffers(1, &buffer);
  streamBufferBytes_.clear();
  streamSource_ = 0;
  streamPlayedBytes_ = 0;
  streamQueuedBytes_ = 0;
}

uint64_t OpenAlAudio::streamPosition() {
  std::lock_guard lock(mutex_);
  if (!streamSource_) return 0;
  reclaimStreamBuffers();
  ALint offset = 0;
  alGetSourcei(streamSource_, AL_BYTE_OFFSET, &offset);
  // The offset starts at the oldest buffer still queued, so reclaimed bytes are added: 4000 played
  // plus an offset of 400 is 1100 frames of 4 bytes.
  return (streamPlayedBytes_ + uint64_t(offset > 0 ? offset : 0)) / streamFormat_.bytesPerFrame();
}

size_t OpenAlAudio::streamPending() {
  std::lock_guard lock(mutex_);
  if (!streamSource_) return 0;
  reclaimStreamBuffers();
  ALint offset = 0;
  alGetSourcei(streamSource_, AL_BYTE_OFFSET, &offset);
  const size_t done = offset > 0 ? size_t(offset) : 0;
  // Stops at 0 rather than wrapping when the offset reaches the queued count.
  return streamQueuedBytes_ > done ? streamQueuedBytes_ - done : 0;
}

void OpenAlAudio::setStreamGain(float gain) {
  std::lock_guard lock(mutex_);
  streamGain_ = gain;
  if (streamSource_) alSourcef(streamSource_, AL_GAIN, gain);
}

void OpenAlAudio::setMasterGain(float gain) {
  std::lock_guard lock(mutex_);
  masterGain_ = gain;
  // The listener gain scales voices and stream alike.
  if (context_) alListenerf(AL_GAIN, gain);
}

void OpenAlAudio::setVoicesGain(float gain) {
  std::lock_guard lock(mutex_);
  voicesGain_ = gain;
  // Each source holds the product of both gains, so all must be set again.
  for (auto& [id, v] : voices_) applyGain(v);
}

// For loopback output only. The buffer must hold two floats per frame, left and right.
bool OpenAlAudio::render(float* out, int frames) {
  std::lock_guard lock(mutex_);
  if (output_ != Output::loopback || !device_ || !context_) return false;
  static const auto renderSamples =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!renderSamples) return false;
  renderSamples(asDevice(device_), out, frames);
  return true;
}

}  // namespace platform
