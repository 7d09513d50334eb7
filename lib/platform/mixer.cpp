// Mixer layer: the gain-stage mixer over the audio layer, the scripted mixer and the backend slot.
#include "platform/mixer.h"

#include <algorithm>

#include "platform/audio.h"

namespace platform {

// Offers mixers behind one swappable slot. GainStageMixer numbers lines and controls alike, 0 to
// 2, so a line's id leads through volumeControl() straight to get() and set(); set() stores a
// clamped level and passes it to the audio layer as a gain. ScriptedMixer answers from public
// lists that its user fills in.
std::vector<MixerLine> GainStageMixer::destinations() { return {{0, MixerLineKind::speakers, true}}; }

std::vector<MixerLine> GainStageMixer::sources(int destination) {
  if (destination != 0) return {};
  return {{1, MixerLineKind::waveOut, true}, {2, MixerLineKind::compactDisc, true}};
}

std::optional<MixerControl> GainStageMixer::volumeControl(int line) {
  if (line < 0 || line > 2) return std::nullopt;
  return MixerControl{line, 0, 65535, MixerUnits::unsignedValue};
}

std::optional<uint32_t> GainStageMixer::get(int control) {
  if (control < 0 || control > 2) return std::nullopt;
  return values_[control];
}

bool GainStageMixer::set(int control, uint32_t value) {
  // An unknown control changes nothing. A larger value is cut before it is stored, so 70000 reads
  // back as 65535 and gives gain 1.0.
  if (control < 0 || control > 2) return false;
  values_[control] = std::min<uint32_t>(value, 65535);
  const float gain = float(values_[control]) / 65535.0f;
  Audio& out = audio();
  if (control == 0) out.setMasterGain(gain);
  if (control == 1) out.setVoicesGain(gain);
  if (control == 2) out.setStreamGain(gain);
  return true;
}

std::vector<MixerLine> ScriptedMixer::destinations() {
  std::vector<MixerLine> lines;
  for (const Line& l : destinationLines) lines.push_back(l.line);
  return lines;
}

std::vector<MixerLine> ScriptedMixer::sources(int destination) {
  for (const Line& l : destinationLines)
    if (l.line.id == destination) return l.sources;
  return {};
}

std::optional<MixerControl> ScriptedMixer::volumeControl(int line) {
  for (const auto& [id, control] : controls)
    if (id == line) return control;
  return std::nullopt;
}

std::optional<uint32_t> ScriptedMixer::get(int control) {
  for (const auto& [id, value] : values)
    if (id == control) return value;
  return std::nullopt;
}

bool ScriptedMixer::set(int control, uint32_t value) {
  // Recorded before the lookup, so attempts on unknown controls, which return false, are in the
  // list too.
  sets.emplace_back(control, value);
  for (auto& [id, v] : values)
    if (id == control) {
      v = value;
      return true;
    }
  return false;
}

Seam<Mixer>& mixerSeam() {
  // Built before the seam that refers to it, and so destroyed after it.
  static GainStageMixer real;
  static Seam<Mixer> seam(real);
  return seam;
}

}  // namespace platform
