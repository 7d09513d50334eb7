// Network wire: the bounded reader and writer, session packets and discovery datagrams.
#include "platform/net_wire.h"

#include <algorithm>
#include <cstring>

namespace platform {

// ---------------------------------------------------------------- reader and writer

const uint8_t* WireReader::take(size_t n) {
  // The error test comes first, so after one failure each later read gets nullptr and its caller
  // returns zeros. Comparing n with left() rather than testing pos_ + n cannot overflow, and a
  // refused read leaves pos_ where it was.
  if (error_) return nullptr;
  if (n > left()) {
    fail("packet ends early");
    return nullptr;
  }
  const uint8_t* p = bytes_.data() + pos_;
  pos_ += n;
  return p;
}

uint8_t WireReader::u8() {
  const uint8_t* p = take(1);
  return p ? p[0] : 0;
}

uint16_t WireReader::u16() {
  const uint8_t* p = take(2);
  return p ? uint16_t(p[0] | p[1] << 8) : 0;
}

uint32_t WireReader::u32() {
  const uint8_t* p = take(4);
  // Each byte is widened before its shift; as an int, a top byte of 0x80 or more would reach the
  // sign bit.
  return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
}

NetGuid WireReader::guid() {
  NetGuid g{};
  if (const uint8_t* p = take(g.size())) std::memcpy(g.data(), p, g.size());
  return g;
}

std::string WireReader::text(size_t max) {
  // If the length byte itself is missing, n is 0 and the error is already set, so take() gives
  // nullptr and the result is empty.
  const size_t n = u8();
  if (n > max) {
    fail("text too long");
    return {};
  }
  const uint8_t* p = take(n);
  return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
}

std::span<const uint8_t> WireReader::rest() {
  if (error_) return {};
  // This is a view into the caller's buffer, not a copy, so it must be used while that buffer
  // lives.
  const std::span<const uint8_t> out = bytes_.subspan(pos_);
  pos_ = bytes_.size();
  return out;
}

void WireReader::fail(const char* why) {
  // Keeps the first cause, not its after-effects. Only the pointer is stored, so why must outlive
  // the reader, as a string literal does.
  if (!error_) error_ = why;
}

void WireReader::expectEnd() {
  if (ok() && left() != 0) fail("bytes after the end");
}

void WireWriter::u16(uint16_t v) {
  u8(uint8_t(v));
  u8(uint8_t(v >> 8));
}

void WireWriter::u32(uint32_t v) {
  for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i)));
}

void WireWriter::text(const std::string& s, size_t max) {
  // The 255 bound holds whatever max is: the length has one byte, and 300 would be written as 44
  // with 300 bytes after it.
  const size_t n = std::min({s.size(), max, size_t(255)});
  u8(uint8_t(n));
  bytes_.insert(bytes_.end(), s.begin(), s.begin() + std::ptrdiff_t(n));
}

void WireWriter::padTo(size_t size) {
  // Only grows the buffer; one already longer than size is not cut.
  if (bytes_.size() < size) bytes_.resize(size, 0);
}

std::string wireCleanName(std::span<const uint8_t> bytes, size_t max) {
  std::string out;
  for (size_t i = 0; i < bytes.size() && out.size() < max; ++i) {
    const uint8_t c = bytes[i];
    // One byte in gives one byte out, so "A", newline, "B" becomes "A?B". Bytes from 0x80 up pass
    // unchanged.
    out.push_back(c < 0x20 || c == 0x7F ? '?' : char(c));
  }
  return out;
}

// ---------------------------------------------------------------- session packets

namespace {

constexpr NetId kClientControl = kNetNoId;
constexpr NetId kHostControl = 0;

// Fields carry no tags or names, so their order and limits here must match readBody() case by
// case.
void writeBody(WireWriter& w, const WireControl& c) {
  switch (c.op) {
    case WireOp::hello:
      w.guid(c.guid);
      w.u16(c.version);
      w.text(c.text, kWireNameMax);
      break;
    case WireOp::rename:
      w.text(c.text, kWireNameMax);
      break;
    case WireOp::chat:
    case WireOp::hostChat:
      w.text(c.text, kWireTextMax);
      break;
    case WireOp::welcome: {
      w.u32(c.id);
      w.guid(c.guid);
      // The cut count is what gets written, so it equals the number of entries that follow.
      const size_t n = std::min(c.players.size(), kWirePlayersMax);
      w.u8(uint8_t(n));
      for (size_t i = 0; i < n; ++i) {
        w.u32(c.players[i].id);
        w.text(c.players[i].name, kWireNameMax);
      }
      break;
    }
    case WireOp::bye:
      break;
    case WireOp::refuse:
      w.u8(uint8_t(c.reason));
      break;
    case WireOp::joined:
    case WireOp::renamed:
      w.u32(c.id);
      w.text(c.text, kWireNameMax);
      break;
    case WireOp::left:
      w.u32(c.id);
      break;
  }
}

// Refuses the two values that mark control packets, so no player can be announced under an id that
// reads as a marker. The bad id is still returned; the sticky error makes decode() drop the
// record.
NetId readPlayerId(WireReader& r) {
  const NetId id = r.u32();
  if (id == 0 || id == kNetNoId) r.fail("invalid player id");
  return id;
}

// Fields are read without a check after each one: once a read fails the rest come back as zeros,
// and decode() discards the result.
void readBody(WireReader& r, WireControl& c) {
  switch (c.op) {
    case WireOp::hello:
      c.guid = r.guid();
      c.version = r.u16();
      c.text = r.text(kWireNameMax);
      break;
    case WireOp::rename:
      c.text = r.text(kWireNameMax);
      break;
    case WireOp::chat:
    case WireOp::hostChat:
      c.text = r.text(kWireTextMax);
      break;
    case WireOp::welcome: {
      c.id = readPlayerId(r);
      c.guid = r.guid();
      const size_t n = r.u8();
      if (n > kWirePlayersMax) r.fail("too many players");
      // Testing r.ok() on each pass bounds the work by the bytes present, not by the claimed
      // count. A count of 200 fails above and adds no entry; a count of 3 with data for one stops
      // after the failed second.
      for (size_t i = 0; i < n && r.ok(); ++i) {
        WirePlayer p;
        p.id = readPlayerId(r);
        p.name = r.text(kWireNameMax);
        c.players.push_back(std::move(p));
      }
      break;
    }
    case WireOp::bye:
      break;
    case WireOp::refuse: {
      const uint8_t reason = r.u8();
      // A missing reason byte reads as 0, which is below the first reason, and the earlier "packet
      // ends early" stays as the error.
      if (reason < uint8_t(WireRefuse::application) || reason > uint8_t(WireRefuse::malformed))
        r.fail("unknown refusal");
      c.reason = WireRefuse(reason);
      break;
    }
    case WireOp::joined:
    case WireOp::renamed:
      c.id = readPlayerId(r);
      c.text = r.text(kWireNameMax);
      break;
    case WireOp::left:
      c.id = readPlayerId(r);
      break;
  }
}

// Accepts 1 to 4 and 0x81 to 0x86; 5, 0x80 and 0x87 fail. An op added after bye or hostChat needs
// its bound moved here, besides a case in writeBody() and readBody().
bool knownOp(uint8_t op) {
  return (op >= uint8_t(WireOp::hello) && op <= uint8_t(WireOp::bye)) ||
         (op >= uint8_t(WireOp::welcome) && op <= uint8_t(WireOp::hostChat));
}

WirePacket decode(std::span<const uint8_t> bytes, bool fromHost) {
  WirePacket out;
  // The extra byte is the message type or the op, so 5 bytes is the least accepted and a decoded
  // message is never empty.
  if (bytes.size() < kWireEnvelope + 1) {
    out.error = "packet shorter than envelope and type";
    return out;
  }
  if (bytes.size() > kWirePacketMax) {
    out.error = "packet over the largest message";
    return out;
  }
  WireReader r(bytes);
  out.peer = r.u32();
  // The marker depends on the direction. A client packet addressed to 0 is therefore an ordinary
  // message here, with peer 0 left for the caller to judge.
  out.control = out.peer == (fromHost ? kHostControl : kClientControl);
  if (!out.control) {
    const std::span<const uint8_t> m = r.rest();
    // Copied, so the packet outlives the receive buffer.
    out.message.assign(m.begin(), m.end());
    return out;
  }
  const uint8_t op = r.u8();
  // The range test comes before the op reaches the switches, which have no default. The second
  // test refuses a known op from the wrong side, such as welcome (0x81) sent by a client.
  if (!knownOp(op) || wireHostOp(WireOp(op)) != fromHost) {
    out.error = fromHost ? "not a host op" : "not a client op";
    return out;
  }
  out.ctl.op = WireOp(op);
  readBody(r, out.ctl);
  r.expectEnd();
  if (!r.ok()) {
    out.error = r.error();
    // Resets op to hello and empties the fields, but peer and control stay set, so callers must
    // test ok() before acting on control.
    out.ctl = {};
  }
  return out;
}

}  // namespace

namespace {
// Fields the op does not use keep their defaults. The builders below store text at full length and
// writeBody() cuts it, so a 100-byte name comes back as 63 bytes and no longer compares equal.
WireControl op(WireOp o) {
  WireControl c;
  c.op = o;
  return c;
}
}  // namespace

WireControl wireHello(const NetGuid& application, uint16_t version, std::string name) {
  WireControl c = op(WireOp::hello);
  c.guid = application;
  c.version = version;
  c.text = std::move(name);
  return c;
}
WireControl wireRename(std::string name) {
  WireControl c = op(WireOp::rename);
  c.text = std::move(name);
  return c;
}
WireControl wireChat(std::string text) {
  WireControl c = op(WireOp::chat);
  c.text = std::move(text);
  return c;
}
WireControl wireBye() { return op(WireOp::bye); }
// Neither id nor the listed players' ids are checked here; 0 or kNetNoId in either makes the
// receiver refuse the whole packet.
WireControl wireWelcome(NetId id, const NetGuid& instance, std::vector<WirePlayer> players) {
  WireControl c = op(WireOp::welcome);
  c.id = id;
  c.guid = instance;
  c.players = std::move(players);
  return c;
}
WireControl wireRefuse(WireRefuse reason) {
  WireControl c = op(WireOp::refuse);
  c.reason = reason;
  return c;
}
WireControl wireJoined(NetId id, std::string name) {
  WireControl c = op(WireOp::joined);
  c.id = id;
  c.text = std::move(name);
  return c;
}
WireControl wireLeft(NetId id) {
  WireControl c = op(WireOp::left);
  c.id = id;
  return c;
}
WireControl wireRenamed(NetId id, std::string name) {
  WireControl c = op(WireOp::renamed);
  c.id = id;
  c.text = std::move(name);
  return c;
}
WireControl wireHostChat(std::string text) {
  WireControl c = op(WireOp::hostChat);
  c.text = std::move(text);
  return c;
}

// The size is not checked: the receiver refuses an empty message or one over kWireMessageMax. The
// peer must not be the sending side's control marker, or the message's first byte would be read as
// an op.
WireBytes wireEncodeMessage(NetId peer, std::span<const uint8_t> message) {
  WireWriter w;
  w.u32(peer);
  w.raw(message);
  return w.take();
}

WireBytes wireEncodeControl(const WireControl& ctl) {
  WireWriter w;
  // The marker follows from the op, so a control cannot carry the other direction's. A bye is the
  // shortest packet, 4 + 1 bytes.
  w.u32(wireHostOp(ctl.op) ? kHostControl : kClientControl);
  w.u8(uint8_t(ctl.op));
  writeBody(w, ctl);
  return w.take();
}

WirePacket wireDecodeFromClient(std::span<const uint8_t> bytes) { return decode(bytes, false); }
WirePacket wireDecodeFromHost(std::span<const uint8_t> bytes) { return decode(bytes, true); }

// ---------------------------------------------------------------- discovery

namespace {

enum : uint8_t { kQuery = 1, kReply = 2 };

void writeHead(WireWriter& w, uint8_t kind) {
  w.u32(kWireDiscoveryMagic);
  w.u8(kWireProtocolVersion);
  w.u8(kind);
}

bool readHead(WireReader& r, uint8_t kind) {
  // The && chain reads in the order writeHead() writes and stops at the first mismatch, so another
  // protocol version is ignored like foreign traffic.
  return r.u32() == kWireDiscoveryMagic && r.u8() == kWireProtocolVersion && r.u8() == kind && r.ok();
}

}  // namespace

WireBytes wireEncodeQuery(const DiscoveryQuery& q) {
  WireWriter w;
  writeHead(w, kQuery);
  w.guid(q.application);
  w.u32(q.nonce);
  // The fields take 4 + 1 + 1 + 16 + 4 = 26 bytes; 81 zero bytes bring the query to 107.
  w.padTo(kWireReplyMax);
  return w.take();
}

std::optional<DiscoveryQuery> wireDecodeQuery(std::span<const uint8_t> bytes) {
  // Without this floor a short query could draw a longer reply. The padding is not examined, which
  // is why there is no expectEnd() here.
  if (bytes.size() < kWireReplyMax) return std::nullopt;
  WireReader r(bytes);
  if (!readHead(r, kQuery)) return std::nullopt;
  DiscoveryQuery q;
  q.application = r.guid();
  q.nonce = r.u32();
  if (!r.ok()) return std::nullopt;
  return q;
}

WireBytes wireEncodeReply(const DiscoveryReply& reply) {
  WireWriter w;
  writeHead(w, kReply);
  w.guid(reply.application);
  w.u32(reply.nonce);
  w.guid(reply.instance);
  w.u8(reply.players);
  w.u8(reply.maxPlayers);
  // The name goes last without a length byte, so its end is the datagram's end. The cut keeps the
  // reply within kWireReplyMax.
  const size_t n = std::min(reply.name.size(), kWireNameMax);
  w.raw({reinterpret_cast<const uint8_t*>(reply.name.data()), n});
  return w.take();
}

std::optional<DiscoveryReply> wireDecodeReply(std::span<const uint8_t> bytes) {
  WireReader r(bytes);
  if (!readHead(r, kReply)) return std::nullopt;
  DiscoveryReply out;
  out.application = r.guid();
  out.nonce = r.u32();
  out.instance = r.guid();
  out.players = r.u8();
  out.maxPlayers = r.u8();
  // The fixed part is 44 bytes; a datagram of exactly that size is valid and has an empty name.
  // The nonce is returned as received, for the caller to match.
  if (!r.ok()) return std::nullopt;
  out.name = wireCleanName(r.rest(), kWireNameMax);
  return out;
}

}  // namespace platform
