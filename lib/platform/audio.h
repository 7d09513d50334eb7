// Audio layer: sample masters, voices duplicated from them, the listener, frames, one music stream and gain
// stages, as the sound module and the music player use them. Backends: a null device driven by the clock
// (tests) and OpenAL Soft (the game).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/seam.h"

namespace platform {

// Masters and voices are named by ids; 0 is none.
using AudioId = uint32_t;

// Vectors in the sound module's output axes: the engine's (x, y, z) handed as (x, -y, -z). With the engine's
// camera (x right, y down, z ahead) that gives x right, y up, -z ahead.
struct AudioVec {
  float x = 0, y = 0, z = 0;
};

// PCM: 8 bits unsigned or 16 bits signed little-endian, interleaved channels. Masters are mono.
struct AudioFormat {
  uint32_t rate = 22050;
  uint16_t bits = 16;
  uint16_t channels = 1;
  uint32_t bytesPerFrame() const { return uint32_t(bits / 8) * channels; }
};

// The figures the sound module logs at start; zeros where a backend has none.
struct AudioCaps {
  uint32_t flags = 0;
  int32_t sources = 0, minRate = 0, maxRate = 0, max2d = 0, max3d = 0;
};

class Audio {
 public:
  virtual ~Audio() = default;

  // Opens the output device for one user; false when there is none (sound then stays off). The sound module and
  // the music stream share the device: the first open opens it, and it stays open until every user closed.
  bool open();
  // Ends one user's open. The last close closes the device; every master, voice and the stream go with it.
  void close();
  // Users holding the device open.
  int users() const;
  // Why the last open found no device, naming the backend ("" when it did).
  virtual std::string openFailure() const { return "no audio device"; }
  virtual AudioCaps caps(bool hardware) = 0;
  virtual int fallbackSources() = 0;
  // Device tuning at start (a value, or none): backends without such knobs ignore it.
  virtual void tune(std::optional<float> value) = 0;
  // A frame groups the changes of one game frame; backends that apply changes at once ignore it.
  virtual void beginFrame() = 0;
  virtual void endFrame() = 0;
  virtual void setListener(const AudioVec& pos, const AudioVec& vel, const AudioVec& front, const AudioVec& up) = 0;

  // A master holds one mono sample (copied); 0 when the format or size is refused.
  virtual AudioId createMaster(const AudioFormat& format, const uint8_t* data, size_t bytes) = 0;
  // Frees the master and its data. A voice still playing it is the caller's fault.
  virtual void freeMaster(AudioId master) = 0;
  // A voice playing the master's data: stopped, flat, centred, gain and pitch 1.
  virtual AudioId duplicate(AudioId master) = 0;
  virtual void releaseVoice(AudioId voice) = 0;

  // Flat voices sound at the listener with a pan; the others at their position.
  virtual void setFlat(AudioId voice, bool flat) = 0;
  // Pan pair (left, right), each 0..1 with the other at 1.
  virtual void setPan(AudioId voice, float left, float right) = 0;
  virtual void setGain(AudioId voice, float gain) = 0;
  virtual void setPitch(AudioId voice, float pitch) = 0;
  virtual void setPriority(AudioId voice, float priority) = 0;
  virtual void setPosition(AudioId voice, const AudioVec& pos) = 0;
  virtual void setVelocity(AudioId voice, const AudioVec& vel) = 0;
  virtual void setDistances(AudioId voice, float minDistance, float maxDistance) = 0;
  virtual void play(AudioId voice, bool looped) = 0;
  virtual void stop(AudioId voice) = 0;
  virtual bool playing(AudioId voice) = 0;
  // Play position in bytes of the master's data.
  virtual uint32_t position(AudioId voice) = 0;

  // One non-positional PCM stream (music): opened with a format, fed in pieces, played as it is queued.
  virtual bool streamOpen(const AudioFormat& format) = 0;
  virtual bool streamQueue(const uint8_t* data, size_t bytes) = 0;
  virtual void streamStop() = 0;
  // Frames played since the stream was opened.
  virtual uint64_t streamPosition() = 0;
  // Bytes queued and not yet played.
  virtual size_t streamPending() = 0;
  virtual void setStreamGain(float gain) = 0;

  // Gain stages: everything, all voices (not the stream).
  virtual void setMasterGain(float gain) = 0;
  virtual void setVoicesGain(float gain) = 0;

 protected:
  virtual bool openDevice() = 0;
  virtual void closeDevice() = 0;

 private:
  mutable std::mutex usersMutex_;
  int users_ = 0;
};

// Headless device: positions advance with platform::clock() times the pitch; single voices stop at their end,
// looped ones wrap. Voices read their master's bytes as they advance (a freed master shows under ASan).
// Every call is recorded.
class NullAudio final : public Audio {
 public:
  struct Voice {
    AudioId master = 0;
    bool flat = true, playing = false, looped = false;
    float left = 1, right = 1, gain = 1, pitch = 1, priority = 0;
    AudioVec pos, vel;
    float minDistance = -1, maxDistance = -1;
    double samples = 0;  // play position in samples
    uint32_t checksum = 0;
  };
  struct Stream {
    bool open = false;
    AudioFormat format;
    size_t queued = 0, played = 0;
    float gain = 1;
  };

  // `available` false makes open() fail, as on a machine without a device.
  explicit NullAudio(bool available = true) : available_(available) {}

  AudioCaps caps(bool hardware) override;
  int fallbackSources() override { return 0; }
  void tune(std::optional<float> value) override;
  void beginFrame() override;
  void endFrame() override;
  void setListener(const AudioVec& pos, const AudioVec& vel, const AudioVec& front, const AudioVec& up) override;
  AudioId createMaster(const AudioFormat& format, const uint8_t* data, size_t bytes) override;
  void freeMaster(AudioId master) override;
  AudioId duplicate(AudioId master) override;
  void releaseVoice(AudioId voice) override;
  void setFlat(AudioId voice, bool flat) override;
  void setPan(AudioId voice, float left, float right) override;
  void setGain(AudioId voice, float gain) override;
  void setPitch(AudioId voice, float pitch) override;
  void setPriority(AudioId voice, float priority) override;
  void setPosition(AudioId voice, const AudioVec& pos) override;
  void setVelocity(AudioId voice, const AudioVec& vel) override;
  void setDistances(AudioId voice, float minDistance, float maxDistance) override;
  void play(AudioId voice, bool looped) override;
  void stop(AudioId voice) override;
  bool playing(AudioId voice) override;
  uint32_t position(AudioId voice) override;
  bool streamOpen(const AudioFormat& format) override;
  bool streamQueue(const uint8_t* data, size_t bytes) override;
  void streamStop() override;
  uint64_t streamPosition() override;
  size_t streamPending() override;
  void setStreamGain(float gain) override;
  void setMasterGain(float gain) override;
  void setVoicesGain(float gain) override;

  // Inspection (tests).
  bool isOpen() const;
  std::vector<std::string> calls() const;
  void clearCalls();
  // A copy of the voice's state after advancing it to now; a default Voice when unknown.
  Voice voice(AudioId id);
  std::vector<AudioId> voices() const;
  size_t masterCount() const;
  AudioFormat masterFormat(AudioId master) const;
  Stream stream();
  float masterGain() const;
  float voicesGain() const;
  AudioVec listenerPosition() const;

 protected:
  bool openDevice() override;
  void closeDevice() override;

 private:
  struct Master {
    AudioFormat format;
    std::unique_ptr<std::vector<uint8_t>> data;
  };
  struct VoiceSlot {
    Voice state;
    const uint8_t* data = nullptr;  // the master's bytes, read as the voice advances
    size_t bytes = 0;
    uint32_t rate = 22050, bytesPerSample = 1;
    uint32_t lastMs = 0;
  };

  void record(std::string call);
  void advance(VoiceSlot& v, uint32_t now);
  void advanceAll();
  VoiceSlot* find(AudioId voice);

  mutable std::recursive_mutex mutex_;
  bool available_;
  bool open_ = false;
  AudioId nextId_ = 1;
  std::unordered_map<AudioId, Master> masters_;
  std::unordered_map<AudioId, VoiceSlot> voices_;
  Stream stream_;
  uint32_t streamLastMs_ = 0;
  float masterGain_ = 1, voicesGain_ = 1;
  AudioVec listener_;
  std::vector<std::string> calls_;
};

Seam<Audio>& audioSeam();
inline Audio& audio() { return audioSeam().get(); }

}  // namespace platform
