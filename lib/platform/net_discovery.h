// Session discovery: addresses and the loopback guard, the host's rate-limited answer to a query, and the
// searcher that sends queries over UDP (broadcast on the LAN, or unicast to a list of addresses) and keeps
// the replies to its own queries, one per session.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/net_wire.h"

namespace platform {

inline constexpr uint16_t kNetDefaultPort = 28470;

// An IPv4 address (a.b.c.d as a << 24 | ...) and a port.
struct NetAddress {
  uint32_t ip = 0;
  uint16_t port = 0;
  bool operator==(const NetAddress&) const = default;
};
inline constexpr uint32_t kNetLocalhost = 0x7F000001;

std::string netAddressText(const NetAddress& a);
// "host[:port]": a dotted address or a name (resolved to IPv4); nothing when it cannot be read.
std::optional<NetAddress> netParseAddress(const std::string& text, uint16_t defaultPort);
// "host[:port],...": the entries that can be read; the others go to `notes`.
std::vector<NetAddress> netParseHosts(const std::string& list, uint16_t defaultPort, std::vector<std::string>& notes);

// The game port: QUELM_NET_PORT, else kNetDefaultPort.
uint16_t netGamePort();
// The DIRECT list: QUELM_NET_HOSTS, else 127.0.0.1, on the game port unless an entry names its own.
std::vector<NetAddress> netDirectHosts(std::vector<std::string>& notes);
// With QUELM_NET_LOOPBACK_ONLY=1 (tests) only 127.0.0.0/8 may be sent to; a refusal adds a note.
bool netSendAllowed(const NetAddress& to, std::vector<std::string>& notes);

// The host's side: turns a query into the reply, at most `perSecond` replies a second to one source.
class DiscoveryResponder {
 public:
  explicit DiscoveryResponder(int perSecond = 10) : perSecond_(perSecond) {}
  // The reply to a datagram, or nothing (not a query, another application, over the rate). `self` is the
  // session as it stands; its nonce is taken from the query.
  std::optional<WireBytes> answer(std::span<const uint8_t> datagram, const NetAddress& from, DiscoveryReply self,
                                  uint32_t nowMs);

 private:
  struct Source {
    NetAddress address;
    uint32_t windowStart = 0;
    int count = 0;
  };
  static constexpr size_t kSourcesMax = 64;
  int perSecond_;
  std::vector<Source> sources_;
};

struct FoundSession {
  DiscoveryReply reply;
  NetAddress address;
  uint32_t seenMs = 0;
};

struct DiscoverySettings {
  uint32_t resendMs = 1000;  // a query goes out at most this often
  uint32_t forgetMs = 3500;  // a session that stopped answering is dropped after this long
  size_t sessionsMax = 32;
  size_t noncesKept = 4;  // replies to the last few queries count
};

// The searcher. Owns one non-blocking UDP socket.
class DiscoverySearch {
 public:
  // `targets`: where each query goes (the broadcast addresses, or the DIRECT list).
  DiscoverySearch(const NetGuid& application, std::vector<NetAddress> targets, bool broadcast,
                  DiscoverySettings settings = {});
  ~DiscoverySearch();
  DiscoverySearch(const DiscoverySearch&) = delete;
  DiscoverySearch& operator=(const DiscoverySearch&) = delete;

  bool open() const { return fd_ >= 0; }
  // Sends a query when one is due and reads the replies waiting.
  void update(uint32_t nowMs);
  // A datagram as received from `from` (the socket's reader and tests).
  void take(std::span<const uint8_t> datagram, const NetAddress& from, uint32_t nowMs);
  // The sessions found: those of the targets in the targets' order, then the others in the order they answered.
  const std::vector<FoundSession>& found() const { return found_; }
  const std::vector<uint32_t>& nonces() const { return nonces_; }
  std::vector<std::string> takeNotes() { return std::exchange(notes_, {}); }

 private:
  void sendQuery(uint32_t nowMs);
  void readReplies(uint32_t nowMs);
  // The place of the address among the targets (their count when it is none of them).
  size_t targetRank(const NetAddress& from) const;

  NetGuid application_;
  std::vector<NetAddress> targets_;
  DiscoverySettings settings_;
  int fd_ = -1;
  bool sentOnce_ = false;
  uint32_t lastSendMs_ = 0;
  uint32_t nextNonce_;
  std::vector<uint32_t> nonces_;
  std::vector<FoundSession> found_;
  std::vector<std::string> notes_;
};

// The LAN targets on a port: 255.255.255.255 and each interface's broadcast address.
std::vector<NetAddress> netBroadcastTargets(uint16_t port);

}  // namespace platform
