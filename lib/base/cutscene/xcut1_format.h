// Cut-scene entries as stored: the header, the 308-byte object record, the update word decoder and the one
// checked view through which the player reads an entry in place; offsets stay offsets into the payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

inline constexpr unsigned kCut1Kind = 11;
inline constexpr unsigned kCut1Class = 19;
inline constexpr int kCut1MaxObjects = 200;
inline constexpr int kCut1Channels = 63;
inline constexpr int kCut1FloatChannels = 48;
inline constexpr int kCut1EventChannel = 63;
inline constexpr int kCut1FramesPerSecond = 30;
inline constexpr uint32_t kCut1JumpBit = 0x40;
inline constexpr uint32_t kCut1SignBit = 0x80;
inline constexpr uint32_t kCut1DroppedBits = 0x7F;

// Object types the player acts on; others (cameras, emitters) are only referred to.
enum TXcut1Type : uint32_t { kCut1Model = 0, kCut1Light = 2, kCut1Entity = 4, kCut1LayerValue = 5 };

// Channels with a meaning to the player.
enum TXcut1Channel : int {
  kCut1PosX = 0,
  kCut1RotX = 6,
  kCut1RotY = 7,
  kCut1RotZ = 8,
  kCut1ScaleX = 9,
  kCut1AnimTime = 12,
  kCut1Near = 13,
  kCut1Far = 14,
  kCut1LightWords = 15,  // 15..29 into the light record's words 7..21
  kCut1Id = 48,          // model id, or sample id for events
  kCut1PartKey = 49,
  kCut1Shown = 50,  // bit 0
  kCut1Layer = 51,
  kCut1Parent = 52,
  kCut1CameraA = 53,  // object 0 only
  kCut1CameraB = 54,
  kCut1EntityIndex = 55,
  kCut1LightFlags = 56,
};

// Entry header (the payload start).
struct TXcut1Header {
  uint32_t unused;
  uint32_t level;       // level entry L (kind 10), its entities L + 256
  uint32_t frames;      // F
  uint32_t frameTable;  // offset of F x {u32 groups, u32 stream offset}
  uint32_t objects;     // N
  uint32_t records;     // offset of N x 308-byte initial records
  uint32_t idList;      // offset of {u32 count, ids}: the values channel 48 takes in the streams; 0 = none
};
static_assert(sizeof(TXcut1Header) == 28);

// One object: type, 63 channel words (0..47 floats, 48..62 integers), a spare word, 48 interpolation flags.
struct TXcut1Object {
  uint32_t type;
  uint32_t channel[kCut1Channels];
  uint32_t spare;
  uint8_t flag[kCut1FloatChannels];

  float value(int c) const {
    float f;
    std::memcpy(&f, &channel[c], 4);
    return f;
  }
  int32_t integer(int c) const { return int32_t(channel[c]); }
  void setValue(int c, float f) { std::memcpy(&channel[c], &f, 4); }
  void setInteger(int c, int32_t v) { channel[c] = uint32_t(v); }
  bool shown() const { return (channel[kCut1Shown] & 1) != 0; }
};
static_assert(sizeof(TXcut1Object) == 308);
static_assert(offsetof(TXcut1Object, flag) == 260);

struct TXcut1FrameEntry {
  uint32_t groups;
  uint32_t stream;
};

// What one update word does.
enum class TXcut1WordKind { kFloat, kLow, kHigh, kWhole, kEvent, kSilentEvent };
struct TXcut1Word {
  TXcut1WordKind kind;
  int channel;
  uint32_t value;  // the float's bits, the half, or the whole integer
  bool flag;       // floats: interpolate this frame
};
TXcut1Word GLcut1DecodeWord(uint32_t w);

// Applies one update word to a record; true when it is a sound event to play.
bool GLcut1ApplyWord(TXcut1Object& object, uint32_t w);

// Validation: every offset and count inside the payload, N <= 200, every frame's groups walked with the object
// index below N and K words inside, float channels finite, the id list inside. A fault is fatal, naming entry,
// field and value.
void GLcut1Validate(uint32_t id, std::span<const uint8_t> payload);

// Read access to a validated payload (reads are bounds-checked all the same).
class CXcut1View {
 public:
  CXcut1View() = default;
  explicit CXcut1View(std::span<const uint8_t> payload) : bytes_(payload) {}

  bool empty() const { return bytes_.size() < sizeof(TXcut1Header); }
  TXcut1Header header() const { return load<TXcut1Header>(0); }
  TXcut1FrameEntry frame(uint32_t f) const { return load<TXcut1FrameEntry>(uint64_t(header().frameTable) + 8ull * f); }
  TXcut1Object record(uint32_t n) const;
  uint32_t word(uint64_t offset) const { return load<uint32_t>(offset); }
  uint32_t idCount() const { return header().idList ? word(header().idList) : 0; }
  uint32_t id(uint32_t i) const { return word(uint64_t(header().idList) + 4 + 4ull * i); }
  std::span<const uint8_t> bytes() const { return bytes_; }

  // Applies frame f's update stream to the N records; calls onEvent(object index) for every sound event.
  template <class OnEvent>
  void applyFrame(uint32_t f, std::span<TXcut1Object> objects, OnEvent&& onEvent) const {
    const TXcut1FrameEntry e = frame(f);
    uint64_t at = e.stream;
    uint32_t index = 0;
    for (uint32_t g = 0; g < e.groups; ++g) {
      const uint32_t group = word(at);
      at += 4;
      index += group & 0xFF;
      const uint32_t k = (group >> 8) & 0xFF;
      for (uint32_t i = 0; i < k; ++i, at += 4) {
        if (index >= objects.size()) fault("object index", index);
        if (GLcut1ApplyWord(objects[index], word(at))) onEvent(index);
      }
    }
  }

 private:
  [[noreturn]] void fault(const char* what, uint64_t value) const;
  template <class T>
  T load(uint64_t offset) const {
    if (offset > bytes_.size() || sizeof(T) > bytes_.size() - offset) fault("read at", offset);
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    return value;
  }
  std::span<const uint8_t> bytes_;
};
