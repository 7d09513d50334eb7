// Mixer layer: the mixer operations the volume module uses (devices, destination lines, their source lines,
// a line's volume control, control values). Backends: a scripted mixer (tests) and the audio layer's own gain
// stages (the game); the system volume is never touched.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/seam.h"

namespace platform {

enum class MixerLineKind { speakers, headphones, monitor, waveOut, compactDisc, other };
// How a control's values are read: signed or unsigned 32-bit, or something that is not a level.
enum class MixerUnits { signedValue, unsignedValue, other };

struct MixerLine {
  int id = -1;
  MixerLineKind kind = MixerLineKind::other;
  bool active = true;
};

// Minimum and maximum as the raw 32-bit words; `units` says how to read them.
struct MixerControl {
  int id = -1;
  uint32_t minimum = 0, maximum = 0;
  MixerUnits units = MixerUnits::unsignedValue;
};

class Mixer {
 public:
  virtual ~Mixer() = default;
  virtual int deviceCount() = 0;
  // Destination lines of mixer 0, then the source lines connected to one of them.
  virtual std::vector<MixerLine> destinations() = 0;
  virtual std::vector<MixerLine> sources(int destination) = 0;
  // The line's volume control, if it has one.
  virtual std::optional<MixerControl> volumeControl(int line) = 0;
  // One channel's value of a control; nothing when the control is unknown.
  virtual std::optional<uint32_t> get(int control) = 0;
  virtual bool set(int control, uint32_t value) = 0;
};

// The game's mixer: one speakers destination (line 0) with the wave-out source (1) and the compact-disc source
// (2); each has a volume control 0..65535, read as linear gain and applied to the audio layer's master, voices
// and music stream gains. All start at full.
class GainStageMixer final : public Mixer {
 public:
  int deviceCount() override { return 1; }
  std::vector<MixerLine> destinations() override;
  std::vector<MixerLine> sources(int destination) override;
  std::optional<MixerControl> volumeControl(int line) override;
  std::optional<uint32_t> get(int control) override;
  bool set(int control, uint32_t value) override;

 private:
  uint32_t values_[3] = {65535, 65535, 65535};
};

// A mixer for tests: any lines, controls, ranges and signedness; every set is recorded.
class ScriptedMixer final : public Mixer {
 public:
  struct Line {
    MixerLine line;
    std::vector<MixerLine> sources;  // for a destination
  };
  int devices = 1;
  std::vector<Line> destinationLines;
  std::vector<std::pair<int, MixerControl>> controls;  // (line id, control)
  std::vector<std::pair<int, uint32_t>> values;        // (control id, value)
  std::vector<std::pair<int, uint32_t>> sets;          // (control id, value) in order

  int deviceCount() override { return devices; }
  std::vector<MixerLine> destinations() override;
  std::vector<MixerLine> sources(int destination) override;
  std::optional<MixerControl> volumeControl(int line) override;
  std::optional<uint32_t> get(int control) override;
  bool set(int control, uint32_t value) override;
};

Seam<Mixer>& mixerSeam();
inline Mixer& mixer() { return mixerSeam().get(); }

}  // namespace platform
