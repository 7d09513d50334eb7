// Cut-scene builder: objects with initial channels and keys over time, sound events and the level id, sampled at
// 30 frames a second into an entry payload whose streams hold only the channels whose stored value changes.
#pragma once

#include <cstdint>
#include <vector>

#include "cutscene/xcut1_format.h"

namespace tools {

class Cut1Builder {
 public:
  explicit Cut1Builder(uint32_t levelId) : level_(levelId) {}

  // A new object (shown, no parent, unit scale); returns its index. Parent -1 is a root; partKey is the part
  // callback key of the parent's model it hangs on.
  int addObject(uint32_t type, int parent = -1, int32_t partKey = 0);
  Cut1Builder& set(int object, int channel, float value);
  Cut1Builder& setInteger(int object, int channel, int32_t value);
  // A float key: the channel reaches value at time seconds; linear from the previous key, or a jump to it.
  Cut1Builder& key(int object, int channel, double seconds, float value, bool jump = false);
  // An integer key: the channel takes value from time seconds on.
  Cut1Builder& integerKey(int object, int channel, double seconds, int32_t value);
  // Plays the object's sample (channel 48) at time seconds; the sample id joins the id list.
  Cut1Builder& sound(int object, double seconds);
  // An id for the preload list (models and samples the streams switch to).
  Cut1Builder& preload(uint32_t id);
  // Length in frames (F); unset, the frame after the last key or event.
  Cut1Builder& frames(uint32_t count);

  uint32_t frameCount() const;
  // The entry payload (what follows the 12-byte entry header).
  std::vector<uint8_t> build() const;
  // The value channel c of an object takes at time seconds, as the builder means it (before quantizing).
  float valueAt(int object, int channel, double seconds) const;
  int32_t integerAt(int object, int channel, double seconds) const;

 private:
  struct Key {
    double time;
    uint32_t value;  // float bits or integer
    bool jump;
  };
  struct Object {
    TXcut1Object initial{};
    std::vector<Key> keys[kCut1Channels];
    std::vector<double> events;
  };
  uint32_t sampled(const Object& o, int channel, uint32_t frame) const;

  uint32_t level_;
  uint32_t frames_ = 0;
  bool framesSet_ = false;
  std::vector<Object> objects_;
  std::vector<uint32_t> ids_;
};

// The stored form of a float channel value: the low 7 bits dropped.
uint32_t cut1Quantize(float value);

}  // namespace tools
