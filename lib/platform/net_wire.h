// Network wire: the bytes the ENet backend and session discovery put on UDP, as pure encoders and decoders.
// Every decoder reads through one bounded little-endian reader whose first error sticks; bad input gives an
// error text, never a partial record.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/net.h"

namespace platform {

using WireBytes = std::vector<uint8_t>;

// ---- limits
inline constexpr size_t kWireEnvelope = 4;       // the u32 to/from in front of every packet
inline constexpr size_t kWireMessageMax = 1200;  // largest game message: one datagram under the MTU
inline constexpr size_t kWirePacketMax = kWireEnvelope + kWireMessageMax;
inline constexpr size_t kWireNameMax = 63;     // player and session names
inline constexpr size_t kWireTextMax = 255;    // chat text
inline constexpr size_t kWirePlayersMax = 64;  // players listed in one welcome

// ---- connect data: a magic in the high 24 bits and the protocol version in the low 8.
inline constexpr uint32_t kWireConnectMagic = 0x514C4D00;
inline constexpr uint8_t kWireProtocolVersion = 1;
inline constexpr uint32_t wireConnectData() { return kWireConnectMagic | kWireProtocolVersion; }
inline constexpr bool wireConnectDataValid(uint32_t data) { return data == wireConnectData(); }

// Reads little-endian fields from a byte span. A read past the end, or a failed check, sets an error that
// stays; later reads return zeros. The caller checks ok() once at the end.
class WireReader {
 public:
  explicit WireReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  NetGuid guid();
  // A u8 length and that many bytes; a length above `max` is an error.
  std::string text(size_t max);
  // Everything not yet read.
  std::span<const uint8_t> rest();
  void fail(const char* why);
  // Fails unless every byte was read.
  void expectEnd();
  bool ok() const { return error_ == nullptr; }
  const char* error() const { return error_ ? error_ : ""; }
  size_t left() const { return bytes_.size() - pos_; }

 private:
  const uint8_t* take(size_t n);
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  const char* error_ = nullptr;
};

class WireWriter {
 public:
  void u8(uint8_t v) { bytes_.push_back(v); }
  void u16(uint16_t v);
  void u32(uint32_t v);
  void guid(const NetGuid& g) { bytes_.insert(bytes_.end(), g.begin(), g.end()); }
  // A u8 length and the bytes, cut to `max` (at most 255).
  void text(const std::string& s, size_t max);
  void raw(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  void padTo(size_t size);
  WireBytes take() { return std::move(bytes_); }

 private:
  WireBytes bytes_;
};

// ---- session packets. A client sends [u32 to][message], the host [u32 from][message]. `to` kNetNoId from a
// client, or `from` 0 from the host, marks a control op in place of a message.
enum class WireOp : uint8_t {
  hello = 1,       // client: application, version, name
  rename,          // client: name
  chat,            // client: text
  bye,             // client: leaving; comes after its last messages, which a transport disconnect could overtake
  welcome = 0x81,  // host: your id, instance, players
  refuse,          // host: reason
  joined,          // host: id, name
  left,            // host: id; the host's own id ends the session
  renamed,         // host: id, name
  hostChat,        // host: text
};
inline constexpr bool wireHostOp(WireOp op) { return uint8_t(op) >= 0x80; }

enum class WireRefuse : uint8_t { application = 1, version, full, malformed };

struct WirePlayer {
  NetId id = 0;
  std::string name;
  bool operator==(const WirePlayer&) const = default;
};

struct WireControl {
  WireOp op = WireOp::hello;
  NetGuid guid{};        // hello: the application; welcome: the session instance
  uint16_t version = 0;  // hello
  NetId id = 0;          // welcome: the new player's id; joined, left, renamed: the player concerned
  std::string text;      // hello, rename, joined, renamed: a name; chat, hostChat: the text
  WireRefuse reason = WireRefuse::malformed;
  std::vector<WirePlayer> players;  // welcome
  bool operator==(const WireControl&) const = default;
};

struct WirePacket {
  NetId peer = 0;  // to (from a client) or from (from the host)
  bool control = false;
  WireControl ctl;
  WireBytes message;  // type byte and payload, when not control
  std::string error;  // empty when the packet is sound
  bool ok() const { return error.empty(); }
};

// The ops, one builder each.
WireControl wireHello(const NetGuid& application, uint16_t version, std::string name);
WireControl wireRename(std::string name);
WireControl wireChat(std::string text);
WireControl wireBye();
WireControl wireWelcome(NetId id, const NetGuid& instance, std::vector<WirePlayer> players);
WireControl wireRefuse(WireRefuse reason);
WireControl wireJoined(NetId id, std::string name);
WireControl wireLeft(NetId id);
WireControl wireRenamed(NetId id, std::string name);
WireControl wireHostChat(std::string text);

WireBytes wireEncodeMessage(NetId peer, std::span<const uint8_t> message);
WireBytes wireEncodeControl(const WireControl& ctl);
// What a host accepts from a client: a message, or one of the client ops.
WirePacket wireDecodeFromClient(std::span<const uint8_t> bytes);
// What a client accepts from its host: a message from a player, or one of the host ops.
WirePacket wireDecodeFromHost(std::span<const uint8_t> bytes);

// ---- session discovery datagrams.
inline constexpr uint32_t kWireDiscoveryMagic = 0x444D4C51;  // "QLMD"
struct DiscoveryQuery {
  NetGuid application{};
  uint32_t nonce = 0;
  bool operator==(const DiscoveryQuery&) const = default;
};
struct DiscoveryReply {
  NetGuid application{};
  uint32_t nonce = 0;
  NetGuid instance{};
  uint8_t players = 0;
  uint8_t maxPlayers = 0;  // 0: no limit
  std::string name;        // the rest of the datagram, at most kWireNameMax bytes kept
  bool operator==(const DiscoveryReply&) const = default;
};
// The longest reply; a query is padded to it, so an answer is never larger than the question.
inline constexpr size_t kWireReplyMax = 4 + 1 + 1 + 16 + 4 + 16 + 1 + 1 + kWireNameMax;

WireBytes wireEncodeQuery(const DiscoveryQuery& q);
// A query shorter than kWireReplyMax is refused.
std::optional<DiscoveryQuery> wireDecodeQuery(std::span<const uint8_t> bytes);
WireBytes wireEncodeReply(const DiscoveryReply& r);
// The name is cut to kWireNameMax bytes and its control bytes replaced by '?'.
std::optional<DiscoveryReply> wireDecodeReply(std::span<const uint8_t> bytes);

// A name as received: cut to `max` bytes, control bytes replaced by '?'.
std::string wireCleanName(std::span<const uint8_t> bytes, size_t max);

}  // namespace platform
