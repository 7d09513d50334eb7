// Cut-scene entries: the update word decoder and the validation pass every entry goes through before it is played.
#include "cutscene/xcut1_format.h"

#include <cinttypes>
#include <cmath>

#include "debug/lib/libmain.h"

// Update words are decoded into channel changes, and whole payloads are checked for bad offsets,
// counts and non-finite floats. GLcut1DecodeWord only classifies a word; GLcut1ApplyWord carries
// the result into an object, and checkFrame uses the same decoder, so both read a word alike. The
// low six bits pick the channel, which decides what the jump and sign bits mean. GLcut1Validate
// checks the header first, because the later checks rely on its counts and offsets.
TXcut1Word GLcut1DecodeWord(uint32_t w) {
  const int c = int(w & 63);
  const bool jump = (w & kCut1JumpBit) != 0;
  const bool sign = (w & kCut1SignBit) != 0;
  if (c == kCut1EventChannel)
    return {jump || sign ? TXcut1WordKind::kSilentEvent : TXcut1WordKind::kEvent, c, 0, false};
  if (c < kCut1FloatChannels) return {TXcut1WordKind::kFloat, c, w & ~kCut1DroppedBits, !jump};
  const uint32_t half = w >> 16;
  if (jump) return {TXcut1WordKind::kHigh, c, half, false};
  // The half is sign-extended to fill the channel: 0xFFFE becomes 0xFFFFFFFE, which is -2.
  if (sign) return {TXcut1WordKind::kWhole, c, uint32_t(int32_t(int16_t(uint16_t(half)))), false};
  return {TXcut1WordKind::kLow, c, half, false};
}

bool GLcut1ApplyWord(TXcut1Object& object, uint32_t w) {
  const TXcut1Word d = GLcut1DecodeWord(w);
  // The reference is formed before the kind is looked at, so a channel number past the array falls
  // back to slot 0. Event kinds return without writing through it.
  uint32_t& slot = object.channel[d.channel < kCut1Channels ? d.channel : 0];
  switch (d.kind) {
    case TXcut1WordKind::kFloat:
      slot = d.value;
      object.flag[d.channel] = d.flag ? 1 : 0;
      return false;
    case TXcut1WordKind::kLow:
      // kLow and kHigh each keep the other half, so a full value takes two words in either order:
      // low 0x5678 and high 0x1234 give 0x12345678.
      slot = (slot & 0xFFFF0000u) | d.value;
      return false;
    case TXcut1WordKind::kHigh:
      slot = (slot & 0xFFFFu) | (d.value << 16);
      return false;
    case TXcut1WordKind::kWhole:
      slot = d.value;
      return false;
    case TXcut1WordKind::kEvent:
      return true;
    case TXcut1WordKind::kSilentEvent:
      return false;
  }
  return false;
}

TXcut1Object CXcut1View::record(uint32_t n) const {
  return load<TXcut1Object>(uint64_t(header().records) + uint64_t(n) * sizeof(TXcut1Object));
}

void CXcut1View::fault(const char* what, uint64_t value) const {
  D_crash("Cutscene: %s %" PRIu64 " outside the entry of %zu bytes", what, value, bytes_.size());
  __builtin_unreachable();
}

namespace {

// Reads of the payload under validation; the first fault ends the program naming entry, field and value.
class Checker {
 public:
  Checker(uint32_t id, std::span<const uint8_t> bytes) : id_(id), bytes_(bytes) {}

  [[noreturn]] void fail(const char* field, uint64_t value, const char* why) const {
    D_crash("Cutscene 0x%x: %s %" PRIu64 " %s (entry of %zu bytes)", id_, field, value, why, bytes_.size());
    __builtin_unreachable();
  }
  bool inside(uint64_t offset, uint64_t length) const {
    // Subtracting after the first test avoids the overflow that offset + length could have. In 100
    // bytes, offset 96 with length 8 fails because only 4 are left.
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }
  void needInside(const char* field, uint64_t offset, uint64_t length) const {
    if (!inside(offset, length)) fail(field, offset, length ? "runs past the end" : "lies past the end");
  }
  // No range check here: callers must have checked the offset. The memcpy allows unaligned
  // offsets.
  uint32_t word(uint64_t offset) const {
    uint32_t w;
    std::memcpy(&w, bytes_.data() + offset, 4);
    return w;
  }
  uint32_t id() const { return id_; }

 private:
  uint32_t id_;
  std::span<const uint8_t> bytes_;
};

void checkRecords(const Checker& c, const TXcut1Header& h, std::span<const uint8_t> bytes) {
  c.needInside("record offset", h.records, uint64_t(h.objects) * sizeof(TXcut1Object));
  for (uint32_t n = 0; n < h.objects; ++n) {
    TXcut1Object o;
    std::memcpy(&o, bytes.data() + h.records + uint64_t(n) * sizeof(TXcut1Object), sizeof o);
    for (int ch = 0; ch < kCut1FloatChannels; ++ch) {
      // Only the float channels are tested, since the others hold integers.
      if (std::isfinite(o.value(ch))) continue;
      D_crash("Cutscene 0x%x: object %u channel %d is not a finite number (0x%08x)", c.id(), n, ch, o.channel[ch]);
    }
  }
}

void checkFrame(const Checker& c, const TXcut1Header& h, uint32_t f) {
  // A table entry is two words, the group count and the stream offset. GLcut1Validate has already
  // checked the table's range.
  const uint64_t entryAt = uint64_t(h.frameTable) + 8ull * f;
  const uint32_t groups = c.word(entryAt);
  const uint64_t stream = c.word(entryAt + 4);
  // Length 0 checks just the start, as the stream's length is known only by walking its groups.
  c.needInside("stream offset", stream, 0);
  uint64_t at = stream;
  uint32_t index = 0;
  for (uint32_t g = 0; g < groups; ++g) {
    if (!c.inside(at, 4))
      D_crash("Cutscene 0x%x: frame %u group %u lies past the end (offset %" PRIu64 ")", c.id(), f, g, at);
    const uint32_t group = c.word(at);
    at += 4;
    // The low byte is a step from the previous group's object, so steps 3, 0, 2 address objects 3,
    // 3 and 5.
    index += group & 0xFF;
    const uint32_t k = (group >> 8) & 0xFF;
    if (index >= h.objects)
      D_crash("Cutscene 0x%x: frame %u group %u object index %u outside 0..%u", c.id(), f, g, index, h.objects);
    // All K words are checked at once, so the loop below can read them without further tests.
    if (!c.inside(at, 4ull * k))
      D_crash("Cutscene 0x%x: frame %u group %u update count K %u runs past the end", c.id(), f, g, k);
    for (uint32_t i = 0; i < k; ++i, at += 4) {
      const TXcut1Word d = GLcut1DecodeWord(c.word(at));
      float value;
      std::memcpy(&value, &d.value, 4);
      if (d.kind == TXcut1WordKind::kFloat && !std::isfinite(value))
        D_crash("Cutscene 0x%x: frame %u object %u channel %d is not a finite number (0x%08x)", c.id(), f, index,
                d.channel, d.value);
    }
  }
}

}  // namespace

void GLcut1Validate(uint32_t id, std::span<const uint8_t> payload) {
  const Checker c(id, payload);
  if (payload.size() < sizeof(TXcut1Header)) c.fail("header of", payload.size(), "bytes is truncated");
  TXcut1Header h;
  std::memcpy(&h, payload.data(), sizeof h);
  if (h.objects > uint32_t(kCut1MaxObjects)) c.fail("object count N", h.objects, "is above 200");
  checkRecords(c, h, payload);
  c.needInside("frame table offset", h.frameTable, 8ull * h.frames);
  // Offset 0 means that there is no id list. Otherwise the count word must lie inside before it
  // can be read.
  if (h.idList) {
    c.needInside("id list offset", h.idList, 4);
    const uint32_t count = c.word(h.idList);
    if (!c.inside(uint64_t(h.idList) + 4, 4ull * count)) c.fail("id list count", count, "runs past the end");
  }
  for (uint32_t f = 0; f < h.frames; ++f) checkFrame(c, h, f);
}
