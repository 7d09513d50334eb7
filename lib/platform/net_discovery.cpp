// Session discovery: addresses, the loopback guard, the rate-limited responder and the UDP searcher.
#include "platform/net_discovery.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <random>

#include "platform/environment.h"

namespace platform {

namespace {

// Finds sessions over UDP and answers those who look for them. A searcher sends a query with a
// fresh nonce to its targets, and a reply counts only when it carries a recent nonce and the same
// application. Calling update() regularly drives it: waiting replies are read, silent sessions
// forgotten, then a query sent if due. Addresses stay in host byte order here and are swapped at
// the socket calls. Times are unsigned milliseconds compared by difference, so a wrapping clock
// does no harm.
sockaddr_in toSockaddr(const NetAddress& a) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_addr.s_addr = htonl(a.ip);
  s.sin_port = htons(a.port);
  return s;
}

std::optional<uint32_t> resolve(const std::string& host) {
  in_addr addr{};
  // Dotted text is converted directly; other text goes to the system resolver, which may block
  // while it asks the network.
  if (inet_pton(AF_INET, host.c_str(), &addr) == 1) return ntohl(addr.s_addr);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
  // The first result is used. It must be read before freeaddrinfo() releases the list.
  const uint32_t ip = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(found);
  return ip;
}

}  // namespace

std::string netAddressText(const NetAddress& a) {
  return std::to_string(a.ip >> 24) + "." + std::to_string((a.ip >> 16) & 255) + "." +
         std::to_string((a.ip >> 8) & 255) + "." + std::to_string(a.ip & 255) + ":" + std::to_string(a.port);
}

std::optional<NetAddress> netParseAddress(const std::string& text, uint16_t defaultPort) {
  std::string host = text;
  uint16_t port = defaultPort;
  if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
    host = text.substr(0, colon);
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The port must be a whole number up to 65535: "host:", "host:80x" and "host:70000" are all
    // rejected rather than given the default port.
    if (ec != std::errc() || end != last || first == last || value > 65535) return std::nullopt;
    port = uint16_t(value);
  }
  if (host.empty()) return std::nullopt;
  const std::optional<uint32_t> ip = resolve(host);
  if (!ip) return std::nullopt;
  return NetAddress{*ip, port};
}

std::vector<NetAddress> netParseHosts(const std::string& list, uint16_t defaultPort, std::vector<std::string>& notes) {
  std::vector<NetAddress> out;
  size_t start = 0;
  // When no comma is left, comma becomes the list's size and start ends one past it, which stops
  // the loop. Empty items, as in "a,,b" or an empty list, are passed over without a note.
  while (start <= list.size()) {
    const size_t comma = std::min(list.find(',', start), list.size());
    std::string item = list.substr(start, comma - start);
    std::erase_if(item, [](char c) { return c == ' ' || c == '\t'; });
    if (!item.empty()) {
      if (const std::optional<NetAddress> a = netParseAddress(item, defaultPort))
        out.push_back(*a);
      else
        notes.push_back("address \"" + item + "\" cannot be read; left out");
    }
    start = comma + 1;
  }
  return out;
}

uint16_t netGamePort() {
  const std::optional<std::string> v = environment().get("QUELM_NET_PORT");
  unsigned port = 0;
  if (v && std::from_chars(v->data(), v->data() + v->size(), port).ec == std::errc() && port > 0 && port < 65536)
    return uint16_t(port);
  return kNetDefaultPort;
}

std::vector<NetAddress> netDirectHosts(std::vector<std::string>& notes) {
  const std::optional<std::string> v = environment().get("QUELM_NET_HOSTS");
  // A variable that is set but empty counts as unset here.
  return netParseHosts(v && !v->empty() ? *v : "127.0.0.1", netGamePort(), notes);
}

bool netSendAllowed(const NetAddress& to, std::vector<std::string>& notes) {
  if (environment().get("QUELM_NET_LOOPBACK_ONLY") != "1" || (to.ip >> 24) == 127) return true;
  notes.push_back("send to " + netAddressText(to) + " refused: QUELM_NET_LOOPBACK_ONLY is set");
  return false;
}

// ---------------------------------------------------------------- responder

std::optional<WireBytes> DiscoveryResponder::answer(std::span<const uint8_t> datagram, const NetAddress& from,
                                                    DiscoveryReply self, uint32_t nowMs) {
  const std::optional<DiscoveryQuery> q = wireDecodeQuery(datagram);
  // Datagrams that are not a query for this application return before the source table is touched,
  // so they use up neither an entry nor any of the rate.
  if (!q || q->application != self.application) return std::nullopt;
  auto it = std::find_if(sources_.begin(), sources_.end(), [&](const Source& s) { return s.address == from; });
  if (it == sources_.end()) {
    if (sources_.size() >= kSourcesMax) {
      // The source heard from longest ago makes room.
      it = std::min_element(sources_.begin(), sources_.end(),
                            [&](const Source& a, const Source& b) { return a.windowStart < b.windowStart; });
      *it = Source{from, nowMs, 0};
    } else {
      it = sources_.insert(sources_.end(), Source{from, nowMs, 0});
    }
  }
  // The window is fixed, not sliding: it opens with a source's first query and is replaced by the
  // first query 1000 ms or more later. With 10 a second, an eleventh query at 900 ms gets nothing,
  // while one at 1000 ms starts again at a count of 0.
  if (nowMs - it->windowStart >= 1000) *it = Source{from, nowMs, 0};
  if (it->count >= perSecond_) return std::nullopt;
  ++it->count;
  // Echoing the nonce is what lets the searcher match the reply to its own query.
  self.nonce = q->nonce;
  return wireEncodeReply(self);
}

// ---------------------------------------------------------------- searcher

DiscoverySearch::DiscoverySearch(const NetGuid& application, std::vector<NetAddress> targets, bool broadcast,
                                 DiscoverySettings settings)
    : application_(application), targets_(std::move(targets)), settings_(settings), nextNonce_(std::random_device{}()) {
  // Non-blocking, so readReplies() can stop when nothing waits instead of stalling the caller. If
  // opening or binding fails, fd_ stays or becomes -1 and update() does nothing.
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    notes_.push_back("discovery socket cannot be opened");
    return;
  }
  const int on = 1;
  // The system refuses sends to a broadcast address unless this option is set.
  if (broadcast) setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  // Address 0 and port 0 mean any interface and a port picked by the system; replies come back to
  // that port.
  sockaddr_in any = toSockaddr({0, 0});
  if (bind(fd_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
    notes_.push_back("discovery socket cannot be bound");
    close(fd_);
    fd_ = -1;
  }
}

DiscoverySearch::~DiscoverySearch() {
  if (fd_ >= 0) close(fd_);
}

void DiscoverySearch::update(uint32_t nowMs) {
  if (fd_ < 0) return;
  // Replies are read before old sessions are dropped, so an answer already waiting renews its
  // session in time even after a long gap between calls.
  readReplies(nowMs);
  std::erase_if(found_, [&](const FoundSession& f) { return nowMs - f.seenMs >= settings_.forgetMs; });
  if (!sentOnce_ || nowMs - lastSendMs_ >= settings_.resendMs) sendQuery(nowMs);
}

void DiscoverySearch::sendQuery(uint32_t nowMs) {
  sentOnce_ = true;
  lastSendMs_ = nowMs;
  const uint32_t nonce = nextNonce_++;
  nonces_.push_back(nonce);
  // The oldest nonce goes first. With four kept, sending nonce 11 after 7, 8, 9 and 10 drops 7,
  // and a late reply to that query is then ignored.
  if (nonces_.size() > settings_.noncesKept) nonces_.erase(nonces_.begin());
  const WireBytes query = wireEncodeQuery({application_, nonce});
  for (const NetAddress& to : targets_) {
    if (!netSendAllowed(to, notes_)) continue;
    const sockaddr_in s = toSockaddr(to);
    if (sendto(fd_, query.data(), query.size(), 0, reinterpret_cast<const sockaddr*>(&s), sizeof s) < 0)
      notes_.push_back("query to " + netAddressText(to) + " not sent");
  }
}

void DiscoverySearch::readReplies(uint32_t nowMs) {
  uint8_t buffer[512];
  // Bounded: a flood of datagrams cannot hold the caller.
  for (int i = 0; i < 256; ++i) {
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
    // Ends the loop on an empty socket as well as on an error; a datagram longer than the buffer
    // arrives cut to 512 bytes.
    if (n < 0) return;
    take({buffer, size_t(n)}, {ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)}, nowMs);
  }
}

void DiscoverySearch::take(std::span<const uint8_t> datagram, const NetAddress& from, uint32_t nowMs) {
  const std::optional<DiscoveryReply> r = wireDecodeReply(datagram);
  if (!r || r->application != application_) return;
  if (std::find(nonces_.begin(), nonces_.end(), r->nonce) == nonces_.end()) return;
  auto it = std::find_if(found_.begin(), found_.end(),
                         [&](const FoundSession& f) { return f.reply.instance == r->instance; });
  // A known session is replaced where it stands, which refreshes its data and time without moving
  // it. This comes before the limit check, so a full list can still be renewed.
  if (it != found_.end()) {
    *it = {*r, from, nowMs};
    return;
  }
  if (found_.size() >= settings_.sessionsMax) return;
  // A session of a host the list names goes behind those of the hosts named before it, so the sessions of named
  // hosts stand in the list's order however their replies arrive; any other reply goes to the end.
  const size_t rank = targetRank(from);
  // With targets A and B, a reply from B has rank 1 and one from A rank 0, so A goes in front even
  // when it answers later. Addresses not listed have rank 2 and follow both.
  const auto place =
      std::find_if(found_.begin(), found_.end(), [&](const FoundSession& f) { return targetRank(f.address) > rank; });
  found_.insert(place, {*r, from, nowMs});
}

size_t DiscoverySearch::targetRank(const NetAddress& from) const {
  // Port and address must both match, so a listed host answering from a different port ranks as
  // unlisted.
  return size_t(std::find(targets_.begin(), targets_.end(), from) - targets_.begin());
}

std::vector<NetAddress> netBroadcastTargets(uint16_t port) {
  std::vector<NetAddress> out = {{0xFFFFFFFF, port}};
  ifaddrs* list = nullptr;
  // If the interfaces cannot be listed, the general broadcast address alone is still returned.
  if (getifaddrs(&list) != 0) return out;
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_BROADCAST) || !i->ifa_broadaddr)
      continue;
    const NetAddress a{ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr), port};
    // Interfaces on the same subnet share a broadcast address; adding it once keeps a query from
    // going out twice.
    if (std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
  }
  freeifaddrs(list);
  return out;
}

}  // namespace platform
