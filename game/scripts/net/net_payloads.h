// The game's network messages as records: one per message type (1, 2, 3, 4, 5, 240), each with a pure encoder
// and a decoder that gives the whole record or a refusal. Senders encode, the event classes apply only what
// decoded whole, and tests, test peers and the fuzz target share the same code. Every field is little-endian
// with no padding; a text is its characters and one zero byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "natives/xsl_natives.h"

namespace netmsg {

inline constexpr int kTypeInit = 1;
inline constexpr int kTypeInitAnswer = 2;
inline constexpr int kTypePlayer = 3;
inline constexpr int kTypePlayerData = 4;
inline constexpr int kTypeGoodie = 5;
inline constexpr int kTypePlayerDead = 240;

inline constexpr int kSlots = 8;
inline constexpr size_t kNameLimit = 32;  // a player name on the wire is cut to this many characters
inline constexpr int kChangeGripper = 4711;
inline constexpr int kPersonLeft = 4711;    // the person word of a departure (type 3 mode 0)
inline constexpr int kDeathKilled = 3344;   // a death mark that removes the player for good
inline constexpr int kScoreUnset = -11111;  // frags and team of a block whose death went out already

// Bytes of each fixed part, for the golden checks and the fuzz seeds.
inline constexpr size_t kInitBytes = 36;
inline constexpr size_t kInitAnswerFixedBytes = 44;
inline constexpr size_t kPlayerFixedBytes = 92;
inline constexpr size_t kGoodieBytes = 20;
inline constexpr size_t kBlockBytes = 96;        // a slot block without a weapon change
inline constexpr size_t kBlockChangeBytes = 56;  // what a weapon change adds

struct Colour {
  float r = 0, g = 0, b = 0;
  bool operator==(const Colour&) const = default;
};

struct Vec {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vec&) const = default;
};

// Type 1: the server admits a client.
struct Init {
  int32_t level = 0;
  Vec position;
  Vec angles;
  int32_t startFlags = 0;
  int32_t slot = 0;
  bool operator==(const Init&) const = default;
};

// Type 2: the client's answer, its appearance.
struct InitAnswer {
  int32_t person = 0;
  int32_t handicap = 0;
  std::array<Colour, 3> colours{};
  std::string name;
  bool operator==(const InitAnswer&) const = default;
};

// Type 3: one player joined (1), re-made (2), died (3) or left (0).
struct Player {
  Vec position;
  Vec angles;
  int32_t startFlags = 0;
  int32_t slot = 0;
  int32_t mode = 0;
  int32_t person = 0;  // -1: the receiver's own choice; 4711 only in mode 0
  std::array<Colour, 3> colours{};
  int32_t frags = 0;
  int32_t deaths = 0;
  int32_t status = 0;
  int32_t team = 0;
  std::string name;
  bool operator==(const Player&) const = default;
};

// The weapon's shot record carried by a weapon change.
struct WeaponShot {
  std::array<Vec, 4> vectors{};
  std::array<int32_t, 2> words{};
  bool operator==(const WeaponShot&) const = default;
};

// One player's state in a type-4 stream. Animation words are kept in their record order (first, second, third)
// and travel second, first, third.
struct Block {
  int32_t slot = 0;
  Vec position;
  Vec angles;
  std::array<uint32_t, 3> animation{};
  int32_t state = 0;
  float upperAngleX = 0;
  std::array<uint32_t, 3> upperAnimation{};
  std::array<uint32_t, 3> weaponAnimation{};
  uint32_t weaponModel = 0;
  int32_t change = 0;  // 0: no shot record follows
  WeaponShot shot;
  int32_t deathMark = 0;
  int32_t deathDetail = 0;
  int32_t killer = 0;
  int32_t frags = 0;
  int32_t team = 0;
  bool operator==(const Block&) const = default;
};

// Type 4: the blocks and the sequence counter.
struct PlayerData {
  std::vector<Block> blocks;
  int32_t counter = 0;
  bool operator==(const PlayerData&) const = default;
};

// Type 5: kind 1 makes a goodie of the type at the position, kind 2 removes the item there.
struct Goodie {
  int32_t kind = 0;
  int32_t value = 0;
  Vec position;
  bool operator==(const Goodie&) const = default;
};

// Type 240: empty (the server's player died) or one word (a client's slot, or the id of a departed player).
struct PlayerDead {
  std::optional<int32_t> value;
  bool operator==(const PlayerDead&) const = default;
};

// A decoded record, or why the bytes were refused (then `value` is untouched defaults).
template <class T>
struct Decoded {
  T value{};
  const char* refusal = nullptr;
  explicit operator bool() const { return refusal == nullptr; }
};

std::vector<uint8_t> encode(const Init& m);
std::vector<uint8_t> encode(const InitAnswer& m);
std::vector<uint8_t> encode(const Player& m);
std::vector<uint8_t> encode(const PlayerData& m);
std::vector<uint8_t> encode(const Goodie& m);
std::vector<uint8_t> encode(const PlayerDead& m);

Decoded<Init> decodeInit(std::span<const uint8_t> bytes);
Decoded<InitAnswer> decodeInitAnswer(std::span<const uint8_t> bytes);
Decoded<Player> decodePlayer(std::span<const uint8_t> bytes);
Decoded<PlayerData> decodePlayerData(std::span<const uint8_t> bytes);
Decoded<Goodie> decodeGoodie(std::span<const uint8_t> bytes);
Decoded<PlayerDead> decodePlayerDead(std::span<const uint8_t> bytes);

// True for the held weapon's models a block may name (0: none).
bool weaponModelKnown(uint32_t model);
// True for a change word a block may carry: 0, a weapon 1..7, the gripper's blow.
bool changeKnown(int32_t change);

Vec vec(const r_vector& v);
r_vector vec(const Vec& v);

}  // namespace netmsg
