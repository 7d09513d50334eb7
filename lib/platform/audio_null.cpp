// Audio layer: the headless null device, which plays nothing but keeps play positions by the clock.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/text_format.h"

namespace platform {
namespace {

// Imitates an audio device without sound: commands are logged as text, and masters, voices and one
// stream are kept as plain records. No thread runs. Instead advanceAll() moves the voices and the
// open stream up to the clock, and methods that read a position or change how it moves call it
// first. The methods that callers reach take the recursive mutex, while record, find, advance and
// advanceAll rely on it being held. Masters need an open device, voices need a master, and closing
// drops them all.
template <class... A>
std::string format(const char* fmt, A... args) {
  return formatText(fmt, args...);
}

}  // namespace

// The log grows until clearCalls() empties it.
void NullAudio::record(std::string call) { calls_.push_back(std::move(call)); }

// The pointer stays good until that voice is erased; adding other voices does not move it.
NullAudio::VoiceSlot* NullAudio::find(AudioId voice) {
  const auto it = voices_.find(voice);
  return it == voices_.end() ? nullptr : &it->second;
}

void NullAudio::advance(VoiceSlot& v, uint32_t now) {
  // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 is 32 ms.
  const uint32_t elapsed = now - v.lastMs;
  // Stamped even for a stopped voice, so that the time it stood still is not added when it plays
  // again.
  v.lastMs = now;
  if (!v.state.playing || elapsed == 0 || v.bytes == 0) return;
  // Length in samples: 2000 bytes of 16-bit data make 1000.
  const double length = double(v.bytes / v.bytesPerSample);
  // 100 ms at rate 22050 and pitch 2 moves 4410 samples. A negative pitch counts as 0, so
  // positions never run backwards.
  double next = v.state.samples + double(elapsed) * v.rate * std::max(0.0f, v.state.pitch) / 1000.0;
  // Read the bytes passed over (at most one pass), as a real mixer would.
  const size_t from = size_t(v.state.samples) * v.bytesPerSample;
  // Counting from the whole sample below the old position leaves no gaps between calls: going from
  // 10.5 to 15.2 reads samples 10 to 14, and the next call starts at 15.
  const size_t span = std::min(size_t(next - std::floor(v.state.samples)) * v.bytesPerSample, v.bytes);
  for (size_t i = 0; i < span; ++i) v.state.checksum += v.data[(from + i) % v.bytes];
  if (next >= length) {
    if (v.state.looped) {
      // Keeps the overshoot, however many passes went by: with length 1000, 2300 becomes 300.
      next = std::fmod(next, length);
    } else {
      // Parks exactly at the end, which is how play() recognises a finished voice.
      next = length;
      v.state.playing = false;
    }
  }
  v.state.samples = next;
}

void NullAudio::advanceAll() {
  const uint32_t now = clock().milliseconds();
  for (auto& [id, v] : voices_) advance(v, now);
  if (stream_.open) {
    const uint32_t elapsed = now - streamLastMs_;
    streamLastMs_ = now;
    // Rounds to whole frames before turning them into bytes: 10 ms of 16-bit stereo at 44100 is
    // 441 frames, 1764 bytes. The 64-bit product keeps long gaps from overflowing.
    const size_t bytes = size_t(uint64_t(elapsed) * stream_.format.rate / 1000) * stream_.format.bytesPerFrame();
    // A stream that runs dry waits at the end of its data, and played never exceeds queued.
    stream_.played = std::min(stream_.queued, stream_.played + bytes);
  }
}

bool NullAudio::openDevice() {
  std::lock_guard lock(mutex_);
  record(format("open %d", int(available_)));
  open_ = available_;
  return open_;
}

void NullAudio::closeDevice() {
  std::lock_guard lock(mutex_);
  record("close");
  voices_.clear();
  masters_.clear();
  // This also puts the stream gain back to 1. The master and voices gains, the listener and the id
  // counter outlast a close.
  stream_ = {};
  open_ = false;
}

AudioCaps NullAudio::caps(bool hardware) {
  std::lock_guard lock(mutex_);
  record(format("caps %d", int(hardware)));
  return {};
}

void NullAudio::tune(std::optional<float> value) {
  std::lock_guard lock(mutex_);
  record(value ? format("tune %.2f", *value) : std::string("tune"));
}

void NullAudio::beginFrame() {
  std::lock_guard lock(mutex_);
  // Voices catch up at each frame start even when nobody asks for a position.
  advanceAll();
  record("beginFrame");
}

void NullAudio::endFrame() {
  std::lock_guard lock(mutex_);
  record("endFrame");
}

void NullAudio::setListener(const AudioVec& pos, const AudioVec& vel, const AudioVec& front, const AudioVec& up) {
  std::lock_guard lock(mutex_);
  listener_ = pos;
  record(format("listener %g %g %g v %g %g %g f %g %g %g u %g %g %g", pos.x, pos.y, pos.z, vel.x, vel.y, vel.z, front.x,
                front.y, front.z, up.x, up.y, up.z));
}

AudioId NullAudio::createMaster(const AudioFormat& fmt, const uint8_t* data, size_t bytes) {
  std::lock_guard lock(mutex_);
  // The bits are checked before the remainder is taken: 4 bits would give a frame of 0 bytes and a
  // division by zero. Three bytes of 16-bit data are refused as a broken sample.
  if (!open_ || fmt.channels != 1 || (fmt.bits != 8 && fmt.bits != 16) || fmt.rate == 0 ||
      bytes % fmt.bytesPerFrame() != 0) {
    record("createMaster refused");
    return 0;
  }
  // Masters and voices draw from one counter, so an id cannot name one of each.
  const AudioId id = nextId_++;
  // The bytes are copied, and their address holds until the master is freed; voices point straight
  // at them.
  masters_[id] = {fmt, std::make_unique<std::vector<uint8_t>>(data, data + bytes)};
  record(format("createMaster %u rate %u bits %u bytes %zu", id, fmt.rate, unsigned(fmt.bits), bytes));
  return id;
}

void NullAudio::freeMaster(AudioId master) {
  std::lock_guard lock(mutex_);
  // Playing voices read their bytes up to now while those still exist. Afterwards a voice of this
  // master must not be advanced while playing.
  advanceAll();
  record(format("freeMaster %u", master));
  masters_.erase(master);
}

AudioId NullAudio::duplicate(AudioId master) {
  std::lock_guard lock(mutex_);
  const auto it = masters_.find(master);
  if (it == masters_.end()) {
    record(format("duplicate %u refused", master));
    return 0;
  }
  const AudioId id = nextId_++;
  VoiceSlot slot;
  slot.state.master = master;
  slot.data = it->second.data->data();
  slot.bytes = it->second.data->size();
  slot.rate = it->second.format.rate;
  slot.bytesPerSample = it->second.format.bits / 8;
  // Time is counted from here, not from clock zero.
  slot.lastMs = clock().milliseconds();
  voices_[id] = slot;
  record(format("duplicate %u -> %u", master, id));
  return id;
}

void NullAudio::releaseVoice(AudioId voice) {
  std::lock_guard lock(mutex_);
  advanceAll();
  record(format("releaseVoice %u", voice));
  voices_.erase(voice);
}

void NullAudio::setFlat(AudioId voice, bool flat) {
  std::lock_guard lock(mutex_);
  record(format("setFlat %u %d", voice, int(flat)));
  if (VoiceSlot* v = find(voice)) v->state.flat = flat;
}

void NullAudio::setPan(AudioId voice, float left, float right) {
  std::lock_guard lock(mutex_);
  record(format("setPan %u %.4f %.4f", voice, left, right));
  if (VoiceSlot* v = find(voice)) v->state.left = left, v->state.right = right;
}

// Gain, like pan, priority, place and distances, does not affect the play position, so it is
// stored without advancing. An unknown voice is logged and otherwise ignored.
void NullAudio::setGain(AudioId voice, float gain) {
  std::lock_guard lock(mutex_);
  record(format("setGain %u %.4f", voice, gain));
  if (VoiceSlot* v = find(voice)) v->state.gain = gain;
}

void NullAudio::setPitch(AudioId voice, float pitch) {
  std::lock_guard lock(mutex_);
  advanceAll();  // the old pitch holds up to now
  record(format("setPitch %u %.4f", voice, pitch));
  if (VoiceSlot* v = find(voice)) v->state.pitch = pitch;
}

void NullAudio::setPriority(AudioId voice, float priority) {
  std::lock_guard lock(mutex_);
  record(format("setPriority %u %.2f", voice, priority));
  if (VoiceSlot* v = find(voice)) v->state.priority = priority;
}

void NullAudio::setPosition(AudioId voice, const AudioVec& pos) {
  std::lock_guard lock(mutex_);
  record(format("setPosition %u %g %g %g", voice, pos.x, pos.y, pos.z));
  if (VoiceSlot* v = find(voice)) v->state.pos = pos;
}

void NullAudio::setVelocity(AudioId voice, const AudioVec& vel) {
  std::lock_guard lock(mutex_);
  record(format("setVelocity %u %g %g %g", voice, vel.x, vel.y, vel.z));
  if (VoiceSlot* v = find(voice)) v->state.vel = vel;
}

void NullAudio::setDistances(AudioId voice, float minDistance, float maxDistance) {
  std::lock_guard lock(mutex_);
  record(format("setDistances %u %g %g", voice, minDistance, maxDistance));
  if (VoiceSlot* v = find(voice)) v->state.minDistance = minDistance, v->state.maxDistance = maxDistance;
}

void NullAudio::play(AudioId voice, bool looped) {
  std::lock_guard lock(mutex_);
  // Must come before the test for a finished voice: one that ran out since the last call is only
  // now marked as ended, and so restarts from the top.
  advanceAll();
  record(format("play %u %d", voice, int(looped)));
  if (VoiceSlot* v = find(voice)) {
    // A finished single voice starts again from the top, as a real source does.
    if (!v->state.playing && v->state.samples >= double(v->bytes / v->bytesPerSample)) v->state.samples = 0;
    // A voice stopped midway goes on from where it stood.
    v->state.playing = true;
    v->state.looped = looped;
  }
}

void NullAudio::stop(AudioId voice) {
  std::lock_guard lock(mutex_);
  advanceAll();
  record(format("stop %u", voice));
  if (VoiceSlot* v = find(voice)) v->state.playing = false;
}

bool NullAudio::playing(AudioId voice) {
  std::lock_guard lock(mutex_);
  advanceAll();
  const VoiceSlot* v = find(voice);
  return v && v->state.playing;
}

uint32_t NullAudio::position(AudioId voice) {
  std::lock_guard lock(mutex_);
  advanceAll();
  const VoiceSlot* v = find(voice);
  // The fraction is dropped before scaling, so the result falls on a sample boundary: 10.5 samples
  // of 16 bits give 20.
  return v ? uint32_t(v->state.samples) * v->bytesPerSample : 0;
}

bool NullAudio::streamOpen(const AudioFormat& fmt) {
  std::lock_guard lock(mutex_);
  record(format("streamOpen rate %u bits %u channels %u", fmt.rate, unsigned(fmt.bits), unsigned(fmt.channels)));
  if (!open_ || (fmt.bits != 8 && fmt.bits != 16) || fmt.channels < 1 || fmt.channels > 2 || fmt.rate == 0)
    return false;
  // Counts start at zero, but the gain set earlier carries over to the new stream.
  stream_ = {true, fmt, 0, 0, stream_.gain};
  streamLastMs_ = clock().milliseconds();
  return true;
}

bool NullAudio::streamQueue(const uint8_t* data, size_t bytes) {
  std::lock_guard lock(mutex_);
  // Settles the time gone by before the new bytes count. Otherwise a dry second would be charged
  // to them, and they would seem played at once.
  advanceAll();
  record(format("streamQueue %zu", bytes));
  // Only the size is kept, never the data. An empty piece is accepted even with a null pointer.
  if (!stream_.open || (bytes && !data)) return false;
  stream_.queued += bytes;
  return true;
}

void NullAudio::streamStop() {
  std::lock_guard lock(mutex_);
  record("streamStop");
  stream_.open = false;
  // Both counts go to zero, so streamPending() gives 0 after a stop.
  stream_.queued = stream_.played = 0;
}

uint64_t NullAudio::streamPosition() {
  std::lock_guard lock(mutex_);
  advanceAll();
  return stream_.open ? stream_.played / stream_.format.bytesPerFrame() : 0;
}

size_t NullAudio::streamPending() {
  std::lock_guard lock(mutex_);
  advanceAll();
  // Cannot wrap below zero, since advanceAll() caps played at queued.
  return stream_.queued - stream_.played;
}

void NullAudio::setStreamGain(float gain) {
  std::lock_guard lock(mutex_);
  record(format("setStreamGain %.4f", gain));
  stream_.gain = gain;
}

void NullAudio::setMasterGain(float gain) {
  std::lock_guard lock(mutex_);
  record(format("setMasterGain %.4f", gain));
  // Recorded for inspection only; the gains stored in the voices stay as set.
  masterGain_ = gain;
}

void NullAudio::setVoicesGain(float gain) {
  std::lock_guard lock(mutex_);
  record(format("setVoicesGain %.4f", gain));
  voicesGain_ = gain;
}

bool NullAudio::isOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

std::vector<std::string> NullAudio::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void NullAudio::clearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

NullAudio::Voice NullAudio::voice(AudioId id) {
  std::lock_guard lock(mutex_);
  advanceAll();
  const VoiceSlot* v = find(id);
  return v ? v->state : Voice{};
}

std::vector<AudioId> NullAudio::voices() const {
  std::lock_guard lock(mutex_);
  std::vector<AudioId> ids;
  for (const auto& [id, v] : voices_) ids.push_back(id);
  // The map has no fixed order; sorting gives a stable list, oldest id first.
  std::sort(ids.begin(), ids.end());
  return ids;
}

size_t NullAudio::masterCount() const {
  std::lock_guard lock(mutex_);
  return masters_.size();
}

AudioFormat NullAudio::masterFormat(AudioId master) const {
  std::lock_guard lock(mutex_);
  const auto it = masters_.find(master);
  return it == masters_.end() ? AudioFormat{} : it->second.format;
}

NullAudio::Stream NullAudio::stream() {
  std::lock_guard lock(mutex_);
  advanceAll();
  return stream_;
}

float NullAudio::masterGain() const {
  std::lock_guard lock(mutex_);
  return masterGain_;
}

float NullAudio::voicesGain() const {
  std::lock_guard lock(mutex_);
  return voicesGain_;
}

AudioVec NullAudio::listenerPosition() const {
  std::lock_guard lock(mutex_);
  return listener_;
}

}  // namespace platform
