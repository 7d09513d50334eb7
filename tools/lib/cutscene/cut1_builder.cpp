// Cut-scene builder: samples the keys at 30 frames a second and writes the entry payload.
#include "tools/lib/cutscene/cut1_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace tools {

namespace {

// Objects collect initial channels, keys and event times; build() then samples every channel frame
// by frame and writes words only where the stored value differs from a running copy of the state.
// Sampling goes through valueAt and integerAt, which need each key list sorted by time, so key and
// integerKey sort after every insertion. The payload is laid out as header, object records, frame
// table, streams and id list, linked by byte offsets. The header is copied in last, once the
// offset of the id list is known.
constexpr double kTimeSlack = 1e-9;

double frameTime(uint32_t frame) { return double(frame) / kCut1FramesPerSecond; }

uint32_t floatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

float bitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// True when time lies in the frame's slice (previous frame's time, this frame's time].
bool inFrame(double time, uint32_t frame) {
  // The slack absorbs rounding in times meant to sit exactly on a frame. Both ends shift by it, so
  // slices neither overlap nor leave gaps: frame 3 takes times above 0.0667 up to 0.1 s.
  const double end = frameTime(frame) + kTimeSlack;
  return time <= end && (frame == 0 || time > frameTime(frame - 1) + kTimeSlack);
}

// An event plays when the player enters the frame its time falls in.
uint32_t eventFrame(double time) {
  // Rounds down, so 0.05 s (1.5 frames) plays in frame 1; negative times count as frame 0.
  return uint32_t(std::floor(std::max(0.0, time) * kCut1FramesPerSecond + kTimeSlack));
}

// The four bytes at this offset must already exist; appendWord grows the vector first.
void put(std::vector<uint8_t>& out, size_t at, uint32_t w) { std::memcpy(out.data() + at, &w, 4); }

void appendWord(std::vector<uint8_t>& out, uint32_t w) {
  const size_t at = out.size();
  out.resize(at + 4);
  put(out, at, w);
}

}  // namespace

// The cleared low mantissa bits make room for the channel number and jump bit that build() ORs
// into a float word.
uint32_t cut1Quantize(float value) { return floatBits(value) & ~kCut1DroppedBits; }

int Cut1Builder::addObject(uint32_t type, int parent, int32_t partKey) {
  if (objects_.size() >= size_t(kCut1MaxObjects)) throw std::runtime_error("cut scene: more than 200 objects");
  Object o;
  o.initial.type = type;
  for (int c = kCut1ScaleX; c < kCut1ScaleX + 3; ++c) o.initial.setValue(c, 1.0f);
  for (int c : {kCut1Layer, kCut1CameraA, kCut1CameraB, kCut1EntityIndex}) o.initial.setInteger(c, -1);
  o.initial.setInteger(kCut1Parent, parent);
  o.initial.setInteger(kCut1PartKey, partKey);
  o.initial.setInteger(kCut1Shown, 1);
  objects_.push_back(std::move(o));
  return int(objects_.size()) - 1;
}

Cut1Builder& Cut1Builder::set(int object, int channel, float value) {
  objects_.at(size_t(object)).initial.setValue(channel, value);
  return *this;
}

Cut1Builder& Cut1Builder::setInteger(int object, int channel, int32_t value) {
  objects_.at(size_t(object)).initial.setInteger(channel, value);
  return *this;
}

Cut1Builder& Cut1Builder::key(int object, int channel, double seconds, float value, bool jump) {
  if (channel < 0 || channel >= kCut1FloatChannels) throw std::runtime_error("cut scene: float key on channel");
  auto& keys = objects_.at(size_t(object)).keys[channel];
  keys.push_back({seconds, floatBits(value), jump});
  // The stable sort keeps keys of equal time in the order added. With 5 and then 8 both at 1 s,
  // the channel ramps to 5 and goes on from 8.
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
  return *this;
}

Cut1Builder& Cut1Builder::integerKey(int object, int channel, double seconds, int32_t value) {
  if (channel < kCut1FloatChannels || channel >= kCut1Channels)
    throw std::runtime_error("cut scene: integer key on a float channel");
  auto& keys = objects_.at(size_t(object)).keys[channel];
  keys.push_back({seconds, uint32_t(value), true});
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
  return *this;
}

Cut1Builder& Cut1Builder::sound(int object, double seconds) {
  objects_.at(size_t(object)).events.push_back(seconds);
  return *this;
}

Cut1Builder& Cut1Builder::preload(uint32_t id) {
  if (std::find(ids_.begin(), ids_.end(), id) == ids_.end()) ids_.push_back(id);
  return *this;
}

Cut1Builder& Cut1Builder::frames(uint32_t count) {
  // A separate flag lets 0 be a length set on purpose.
  frames_ = count;
  framesSet_ = true;
  return *this;
}

uint32_t Cut1Builder::frameCount() const {
  if (framesSet_) return frames_;
  // Sorted keys need only their last time looked at, but events are unsorted. A last time of 1 s
  // gives 31 frames, 1.01 s gives 32, and an empty scene 1.
  double last = 0;
  for (const Object& o : objects_) {
    for (const auto& keys : o.keys)
      if (!keys.empty()) last = std::max(last, keys.back().time);
    for (double e : o.events) last = std::max(last, e);
  }
  return uint32_t(std::ceil(last * kCut1FramesPerSecond - kTimeSlack)) + 1;
}

float Cut1Builder::valueAt(int object, int channel, double seconds) const {
  const Object& o = objects_.at(size_t(object));
  const auto& keys = o.keys[channel];
  double t0 = 0;
  float v0 = o.initial.value(channel);
  // Passed keys move the start of the segment, and the first later key ends it. With 0 at 1 s and
  // 10 at 3 s, 1.5 s gives 2.5. Before the first key the ramp starts from the initial value at
  // time 0.
  for (const Key& k : keys) {
    const float v1 = bitsFloat(k.value);
    if (k.time <= seconds + kTimeSlack) {
      t0 = k.time, v0 = v1;
      continue;
    }
    // A jump key holds the old value until its time. The second test keeps the divisor below above
    // zero.
    if (k.jump || k.time <= t0) return v0;
    const double f = (seconds - t0) / (k.time - t0);
    return float(double(v0) + f * (double(v1) - double(v0)));
  }
  return v0;
}

int32_t Cut1Builder::integerAt(int object, int channel, double seconds) const {
  const Object& o = objects_.at(size_t(object));
  int32_t v = o.initial.integer(channel);
  for (const Key& k : o.keys[channel])
    if (k.time <= seconds + kTimeSlack) v = int32_t(k.value);
  return v;
}

uint32_t Cut1Builder::sampled(const Object& o, int channel, uint32_t frame) const {
  // The index comes from the address, so o must be an element of objects_, not a copy.
  const int object = int(&o - objects_.data());
  if (channel >= kCut1FloatChannels) return uint32_t(integerAt(object, channel, frameTime(frame)));
  return cut1Quantize(valueAt(object, channel, frameTime(frame)));
}

std::vector<uint8_t> Cut1Builder::build() const {
  const uint32_t n = uint32_t(objects_.size());
  const uint32_t f = frameCount();
  TXcut1Header h{};
  h.level = level_;
  h.frames = f;
  h.objects = n;
  h.records = sizeof(TXcut1Header);
  h.frameTable = h.records + n * uint32_t(sizeof(TXcut1Object));
  std::vector<uint8_t> out(h.frameTable + 8ull * f);
  for (uint32_t i = 0; i < n; ++i) {
    TXcut1Object initial = objects_[i].initial;
    // Initial floats are quantized like the samples; otherwise an unkeyed channel would differ
    // from its own sample and produce a needless word.
    for (int c = 0; c < kCut1FloatChannels; ++c) initial.channel[c] &= ~kCut1DroppedBits;
    std::memcpy(out.data() + h.records + i * sizeof(TXcut1Object), &initial, sizeof initial);
  }
  std::vector<TXcut1Object> state(n);
  for (uint32_t i = 0; i < n; ++i)
    std::memcpy(&state[i], out.data() + h.records + i * sizeof(TXcut1Object), sizeof(TXcut1Object));
  std::vector<uint32_t> ids;
  const auto noteId = [&ids](uint32_t id) {
    if (id && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };

  // Frame k's stream holds the values for time k + 1, so the player, between frames k and k + 1, interpolates
  // from the values at k to those at k + 1: what the keys give at that time.
  for (uint32_t frame = 0; frame < f; ++frame) {
    uint32_t groups = 0, index = 0;
    const uint32_t stream = uint32_t(out.size());
    for (uint32_t i = 0; i < n; ++i) {
      const Object& o = objects_[i];
      std::vector<uint32_t> words;
      for (int c = 0; c < kCut1Channels; ++c) {
        const uint32_t v = sampled(o, c, frame + 1);
        if (v == state[i].channel[c]) continue;
        state[i].channel[c] = v;
        if (c == kCut1Id) noteId(v);
        if (c < kCut1FloatChannels) {
          const bool jump = std::any_of(o.keys[c].begin(), o.keys[c].end(),
                                        [frame](const Key& k) { return k.jump && inFrame(k.time, frame + 1); });
          words.push_back(v | (jump ? kCut1JumpBit : 0) | uint32_t(c));
        } else if (int32_t(v) == int16_t(uint16_t(v))) {
          // The value survives sign extension from 16 bits, so one word is enough: -2 travels as
          // 0xFFFE in the upper half.
          words.push_back((v << 16) | kCut1SignBit | uint32_t(c));
        } else {
          // Other values take two words, low half first: 0x12345 sends 0x2345, then 0x0001. 32768
          // also lands here, since 0x8000 alone would extend to a negative number.
          words.push_back((v << 16) | uint32_t(c));
          words.push_back((v & 0xFFFF0000u) | kCut1JumpBit | uint32_t(c));
        }
      }
      // Events follow the channel updates, so the id noted here already includes a change made in
      // this same stream.
      for (double e : o.events)
        if (eventFrame(e) == frame) {
          words.push_back(uint32_t(kCut1EventChannel));
          noteId(state[i].channel[kCut1Id]);
        }
      if (words.empty()) continue;
      uint32_t step = i - index;
      index = i;
      // A group header has 8 bits for the step, so longer distances are bridged by groups without
      // words: 300 becomes 255 and then 45.
      for (; step > 255; step -= 255, ++groups) appendWord(out, 255);
      // The word count has 8 bits too. Follow-up groups use step 0 and so stay on the same object.
      for (size_t at = 0; at < words.size(); at += 255, ++groups, step = 0) {
        const size_t k = std::min<size_t>(255, words.size() - at);
        appendWord(out, step | uint32_t(k) << 8);
        for (size_t w = 0; w < k; ++w) appendWord(out, words[at + w]);
      }
    }
    put(out, h.frameTable + 8ull * frame, groups);
    put(out, h.frameTable + 8ull * frame + 4, stream);
  }

  for (uint32_t id : ids_) noteId(id);
  h.idList = uint32_t(out.size());
  appendWord(out, uint32_t(ids.size()));
  for (uint32_t id : ids) appendWord(out, id);
  std::memcpy(out.data(), &h, sizeof h);
  return out;
}

}  // namespace tools
