// Audio layer: the OpenAL Soft backend. A master is an AL buffer, a voice an AL source.
#pragma once

#include <unordered_map>

#include "platform/audio.h"

namespace platform {

class OpenAlAudio final : public Audio {
 public:
  enum class Output {
    device,    // the default output device (ALSOFT_DRIVERS=null runs it headless)
    loopback,  // no device: render() mixes frames on demand (tests)
  };
  explicit OpenAlAudio(Output output = Output::device, uint32_t loopbackRate = 44100);
  ~OpenAlAudio() override;

  AudioCaps caps(bool hardware) override;
  int fallbackSources() override { return 0; }
  void tune(std::optional<float>) override {}
  void beginFrame() override {}
  void endFrame() override {}
  void setListener(const AudioVec& pos, const AudioVec& vel, const AudioVec& front, const AudioVec& up) override;
  AudioId createMaster(const AudioFormat& format, const uint8_t* data, size_t bytes) override;
  void freeMaster(AudioId master) override;
  AudioId duplicate(AudioId master) override;
  void releaseVoice(AudioId voice) override;
  void setFlat(AudioId voice, bool flat) override;
  void setPan(AudioId voice, float left, float right) override;
  void setGain(AudioId voice, float gain) override;
  void setPitch(AudioId voice, float pitch) override;
  void setPriority(AudioId, float) override {}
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
  std::string openFailure() const override;

  // Loopback output only: mixes `frames` stereo float frames (left, right interleaved) into `out`.
  bool render(float* out, int frames);

 protected:
  bool openDevice() override;
  void closeDevice() override;

 private:
  struct Voice {
    unsigned source = 0;
    bool flat = true;
    float left = 1, right = 1, gain = 1;
    AudioVec pos;
  };
  void applyPlacement(const Voice& v);
  void applyGain(const Voice& v);
  Voice* find(AudioId voice);
  void reclaimStreamBuffers();

  // The game's main thread and the sound thread both call in; the music stream needs no sound lock.
  std::recursive_mutex mutex_;
  Output output_;
  uint32_t loopbackRate_;
  void* device_ = nullptr;
  void* context_ = nullptr;
  std::string failure_;  // why the last open failed
  AudioId nextId_ = 1;
  std::unordered_map<AudioId, unsigned> buffers_;
  std::unordered_map<AudioId, Voice> voices_;
  float voicesGain_ = 1;
  // Gains set while there is no context or no stream are kept and applied when they come.
  float masterGain_ = 1, streamGain_ = 1;
  // The stream: one source fed with buffers; played bytes of unqueued buffers are counted.
  unsigned streamSource_ = 0;
  AudioFormat streamFormat_;
  std::unordered_map<unsigned, size_t> streamBufferBytes_;
  uint64_t streamPlayedBytes_ = 0;
  size_t streamQueuedBytes_ = 0;
};

}  // namespace platform
