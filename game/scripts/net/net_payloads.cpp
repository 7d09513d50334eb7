// Encoders and decoders of the game's network messages. A decoder reads the whole payload first and refuses it
// (nothing applied) when it is short, has bytes left over, holds an unterminated text, a non-finite float, or a
// slot, mode, change word or weapon model outside what the game knows. Player names come out clean.
#include "game/scripts/net/net_payloads.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "network/xnetwork.h"
#include "platform/little_endian.h"

namespace netmsg {

namespace {

class Writer {
 public:
  void fixed(int32_t v) { platform::appendLe32(out_, uint32_t(v)); }
  void word(uint32_t v) { platform::appendLe32(out_, v); }
  void real(float f) { word(std::bit_cast<uint32_t>(f)); }
  void vector(const Vec& v) {
    real(v.x);
    real(v.y);
    real(v.z);
  }
  void colour(const Colour& c) {
    real(c.r);
    real(c.g);
    real(c.b);
  }
  void text(const std::string& s) {
    for (const char c : s.substr(0, s.find('\0'))) out_.push_back(uint8_t(c));
    out_.push_back(0);
  }
  std::vector<uint8_t> take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
};

// Reads fields in order; the first fault is kept as the refusal and every later read gives 0.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : in_(bytes), bytes_(bytes) {}

  int32_t fixed() { return int32_t(check(in_.u32())); }
  uint32_t word() { return check(in_.u32()); }
  float real() {
    const float f = std::bit_cast<float>(check(in_.u32()));
    if (!std::isfinite(f)) refuse("a float is not finite");
    return std::isfinite(f) ? f : 0.0f;
  }
  Vec vector() {
    Vec v;
    v.x = real();
    v.y = real();
    v.z = real();
    return v;
  }
  Colour colour() {
    Colour c;
    c.r = real();
    c.g = real();
    c.b = real();
    return c;
  }
  std::array<Colour, 3> colours() { return {colour(), colour(), colour()}; }
  // A zero-terminated text, cut to `limit` characters.
  std::string text(size_t limit) {
    if (refusal_) return {};
    const std::span<const uint8_t> rest = bytes_.subspan(in_.pos());
    const void* end = std::memchr(rest.data(), 0, rest.size());
    if (!end) {
      refuse("a text has no end");
      return {};
    }
    const size_t length = size_t(static_cast<const uint8_t*>(end) - rest.data());
    in_.skip(length + 1);
    return std::string(reinterpret_cast<const char*>(rest.data()), std::min(length, limit));
  }
  // A player's name: a text cut to the name limit, its control characters made '?' as the network layer keeps
  // names, so that nothing a peer calls itself reaches a terminal, a log or another peer as a control sequence.
  std::string name() {
    const std::string raw = text(kNameLimit);
    return GLnetCleanName(raw.c_str(), int(kNameLimit));
  }
  int32_t slot() {
    const int32_t s = fixed();
    if (s < 0 || s >= kSlots) refuse("a slot lies outside 0..7");
    return s;
  }
  void refuse(const char* why) {
    if (!refusal_) refusal_ = why;
  }
  // The refusal once the record is read: a fault, or bytes left over.
  const char* finish() {
    if (!refusal_ && in_.remaining() != 0) refuse("bytes follow the message's end");
    return refusal_;
  }
  size_t remaining() const { return in_.remaining(); }

 private:
  uint32_t check(uint32_t v) {
    if (!in_.ok()) refuse("the message ends early");
    return v;
  }

  platform::LeReader in_;
  std::span<const uint8_t> bytes_;
  const char* refusal_ = nullptr;
};

template <class T>
Decoded<T> result(T&& value, Reader& in) {
  Decoded<T> d;
  d.refusal = in.finish();
  if (!d.refusal) d.value = std::move(value);
  return d;
}

// A person word outside the models (and the receiver's own, -1) reads as model 0.
int32_t person(int32_t p) { return p >= -1 && p <= 2 ? p : 0; }

// The travelling order of three animation words: second, first, third.
void writeAnimation(Writer& out, const std::array<uint32_t, 3>& a) {
  out.word(a[1]);
  out.word(a[0]);
  out.word(a[2]);
}
std::array<uint32_t, 3> readAnimation(Reader& in) {
  std::array<uint32_t, 3> a{};
  a[1] = in.word();
  a[0] = in.word();
  a[2] = in.word();
  // The first word is the animation time, a float.
  if (!std::isfinite(std::bit_cast<float>(a[0]))) in.refuse("an animation time is not finite");
  return a;
}

void writeBlock(Writer& out, const Block& b) {
  out.fixed(b.slot);
  out.vector(b.position);
  out.vector(b.angles);
  writeAnimation(out, b.animation);
  out.fixed(b.state);
  out.real(b.upperAngleX);
  writeAnimation(out, b.upperAnimation);
  writeAnimation(out, b.weaponAnimation);
  out.word(b.weaponModel);
  out.fixed(b.change);
  if (b.change != 0) {
    for (const Vec& v : b.shot.vectors) out.vector(v);
    for (const int32_t w : b.shot.words) out.fixed(w);
  }
  out.fixed(b.deathMark);
  out.fixed(b.deathDetail);
  out.fixed(b.killer);
  out.fixed(b.frags);
  out.fixed(b.team);
}

Block readBlock(Reader& in, int32_t slot) {
  Block b;
  b.slot = slot;
  b.position = in.vector();
  b.angles = in.vector();
  b.animation = readAnimation(in);
  b.state = in.fixed();
  b.upperAngleX = in.real();
  b.upperAnimation = readAnimation(in);
  b.weaponAnimation = readAnimation(in);
  b.weaponModel = in.word();
  if (!weaponModelKnown(b.weaponModel)) in.refuse("a weapon model is not the game's");
  b.change = in.fixed();
  if (!changeKnown(b.change)) in.refuse("a weapon change word is not the game's");
  if (b.change != 0) {
    for (Vec& v : b.shot.vectors) v = in.vector();
    for (int32_t& w : b.shot.words) w = in.fixed();
  }
  b.deathMark = in.fixed();
  b.deathDetail = in.fixed();
  b.killer = in.fixed();
  b.frags = in.fixed();
  b.team = in.fixed();
  return b;
}

}  // namespace

bool weaponModelKnown(uint32_t model) { return model == 0 || (model >= 0xA000FC0Fu && model <= 0xA000FC15u); }

bool changeKnown(int32_t change) { return (change >= 0 && change <= 7) || change == kChangeGripper; }

Vec vec(const r_vector& v) { return {v.x, v.y, v.z}; }
r_vector vec(const Vec& v) { return {v.x, v.y, v.z}; }

std::vector<uint8_t> encode(const Init& m) {
  Writer out;
  out.fixed(m.level);
  out.vector(m.position);
  out.vector(m.angles);
  out.fixed(m.startFlags);
  out.fixed(m.slot);
  return out.take();
}

std::vector<uint8_t> encode(const InitAnswer& m) {
  Writer out;
  out.fixed(m.person);
  out.fixed(m.handicap);
  for (const Colour& c : m.colours) out.colour(c);
  out.text(m.name);
  return out.take();
}

std::vector<uint8_t> encode(const Player& m) {
  Writer out;
  out.vector(m.position);
  out.vector(m.angles);
  out.fixed(m.startFlags);
  out.fixed(m.slot);
  out.fixed(m.mode);
  out.fixed(m.person);
  for (const Colour& c : m.colours) out.colour(c);
  out.fixed(m.frags);
  out.fixed(m.deaths);
  out.fixed(m.status);
  out.fixed(m.team);
  out.text(m.name);
  return out.take();
}

std::vector<uint8_t> encode(const PlayerData& m) {
  Writer out;
  for (const Block& b : m.blocks) writeBlock(out, b);
  out.fixed(-1);
  out.fixed(m.counter);
  return out.take();
}

std::vector<uint8_t> encode(const Goodie& m) {
  Writer out;
  out.fixed(m.kind);
  out.fixed(m.value);
  out.vector(m.position);
  return out.take();
}

std::vector<uint8_t> encode(const PlayerDead& m) {
  Writer out;
  if (m.value) out.fixed(*m.value);
  return out.take();
}

Decoded<Init> decodeInit(std::span<const uint8_t> bytes) {
  Reader in(bytes);
  Init m;
  m.level = in.fixed();
  m.position = in.vector();
  m.angles = in.vector();
  m.startFlags = in.fixed();
  m.slot = in.slot();
  return result(std::move(m), in);
}

Decoded<InitAnswer> decodeInitAnswer(std::span<const uint8_t> bytes) {
  Reader in(bytes);
  InitAnswer m;
  m.person = in.fixed();
  // The answer names a model; the receiver's-own marker (-1) means nothing here.
  m.person = m.person >= 0 && m.person <= 2 ? m.person : 0;
  m.handicap = in.fixed();
  m.colours = in.colours();
  m.name = in.name();
  return result(std::move(m), in);
}

Decoded<Player> decodePlayer(std::span<const uint8_t> bytes) {
  Reader in(bytes);
  Player m;
  m.position = in.vector();
  m.angles = in.vector();
  m.startFlags = in.fixed();
  m.slot = in.slot();
  m.mode = in.fixed();
  if (m.mode < 0 || m.mode > 3) in.refuse("a player mode lies outside 0..3");
  m.person = in.fixed();
  if (!(m.mode == 0 && m.person == kPersonLeft)) m.person = person(m.person);
  m.colours = in.colours();
  m.frags = in.fixed();
  m.deaths = in.fixed();
  m.status = in.fixed();
  m.team = in.fixed();
  m.name = in.name();
  return result(std::move(m), in);
}

Decoded<PlayerData> decodePlayerData(std::span<const uint8_t> bytes) {
  Reader in(bytes);
  PlayerData m;
  bool seen[kSlots] = {};
  for (;;) {
    const int32_t slot = in.fixed();
    if (slot == -1) break;
    if (slot < 0 || slot >= kSlots) {
      in.refuse("a slot lies outside 0..7");
      break;
    }
    if (seen[slot]) {
      in.refuse("a slot comes twice");
      break;
    }
    seen[slot] = true;
    m.blocks.push_back(readBlock(in, slot));
    if (in.remaining() == 0) break;
  }
  m.counter = in.fixed();
  return result(std::move(m), in);
}

Decoded<Goodie> decodeGoodie(std::span<const uint8_t> bytes) {
  Reader in(bytes);
  Goodie m;
  m.kind = in.fixed();
  m.value = in.fixed();
  m.position = in.vector();
  return result(std::move(m), in);
}

Decoded<PlayerDead> decodePlayerDead(std::span<const uint8_t> bytes) {
  Reader in(bytes);
  PlayerDead m;
  if (!bytes.empty()) m.value = in.fixed();
  return result(std::move(m), in);
}

}  // namespace netmsg
