// Network layer, in-process backend: sessions, joins, delivery and the test hooks of the loopback fabric.
#include "platform/net_loopback.h"

#include <algorithm>
#include <utility>

namespace platform {

// ---------------------------------------------------------------- endpoint

std::vector<std::string> NetLoopback::connections() {
  ++calls_;
  return {NetFabric::kConnectionName};
}

// Only connection 0 exists here; any other returns 0 and leaves a current session untouched. The
// nested leave() also raises calls_, so a successful host counts as two calls.
NetId NetLoopback::host(int connection, const NetGuid& application, const std::string& name, int maxPlayers) {
  ++calls_;
  if (connection != 0) return 0;
  leave();
  // A negative limit becomes 0, which join() reads as no limit.
  NetFabric::Session s{fabric_.newInstance(), application, name, std::max(maxPlayers, 0), {}};
  fabric_.sessions_.push_back(std::move(s));
  // s has been moved from, so the instance is read back from the stored session.
  session_ = fabric_.sessions_.back().instance;
  id_ = fabric_.enter(fabric_.sessions_.back(), *this, name);
  return id_;
}

bool NetLoopback::search(int connection, const NetGuid& application) {
  ++calls_;
  if (connection != 0) return false;
  searching_ = application;
  return true;
}

std::vector<NetSessionInfo> NetLoopback::sessions() {
  ++calls_;
  std::vector<NetSessionInfo> out;
  if (!searching_) return out;
  for (const NetFabric::Session& s : fabric_.sessions_)
    if (s.application == *searching_) out.push_back({s.instance, s.name, int(s.members.size()), s.maxPlayers});
  return out;
}

// Meant to be called again with the same instance until it stops returning pending. The first call
// leaves the old session and records the wait; a later one enters once joinReleased_ is set. In
// immediate mode both happen in one call.
NetJoin NetLoopback::join(const NetGuid& instance, const std::string& name) {
  ++calls_;
  if (session_ && *session_ == instance) return NetJoin::joined;
  if (pendingJoin_ != instance) {
    // Must come before pendingJoin_ is set, because leave() clears it.
    leave();
    if (fabric_.joinMode_ == NetFabric::JoinMode::refuse) return NetJoin::failed;
    pendingJoin_ = instance;
    joinReleased_ = fabric_.joinMode_ == NetFabric::JoinMode::immediate;
  }
  if (!joinReleased_) return NetJoin::pending;
  // Cleared before the outcome is known, so a retry after a failure starts a new attempt.
  pendingJoin_.reset();
  NetFabric::Session* s = fabric_.find(instance);
  // The session may have closed or filled up while the join was pending. With a limit of 2 and two
  // members the join fails; with 0 it never fails for size.
  if (!s || (s->maxPlayers != 0 && int(s->members.size()) >= s->maxPlayers)) return NetJoin::failed;
  session_ = instance;
  id_ = fabric_.enter(*s, *this, name);
  return NetJoin::joined;
}

std::vector<NetPlayerInfo> NetLoopback::players() {
  ++calls_;
  std::vector<NetPlayerInfo> out;
  if (NetFabric::Session* s = session_ ? fabric_.find(*session_) : nullptr)
    for (const NetFabric::Member& m : s->members) out.push_back({m.id, m.name});
  return out;
}

NetSend NetLoopback::rename(const std::string& name) {
  ++calls_;
  NetFabric::Session* s = session_ ? fabric_.find(*session_) : nullptr;
  if (!s) return NetSend::refused;
  if (loseSends_) return NetSend::lost;
  // The caller's own roster entry changes in place and it gets no event; every other member gets a
  // renamed event carrying the new name as bytes.
  for (NetFabric::Member& m : s->members) {
    if (m.id == id_)
      m.name = name;
    else
      m.endpoint->queue_.push_back({NetEventKind::renamed, id_, std::vector<uint8_t>(name.begin(), name.end())});
  }
  return NetSend::sent;
}

void NetLoopback::leave() {
  ++calls_;
  pendingJoin_.reset();
  if (!session_) return;
  // Copied because the reset on the next line destroys the value that remove() still needs.
  const NetGuid instance = *session_;
  session_.reset();
  fabric_.remove(instance, id_);
  id_ = kNetNoId;
}

void NetLoopback::reset() {
  ++calls_;
  leave();
  searching_.reset();
  // After leave(), which keeps events already queued; only a reset discards them.
  queue_.clear();
  loseSends_ = false;
}

uint32_t NetLoopback::maxMessageSize() { return maxMessage_ ? maxMessage_ : fabric_.maxMessage_; }

NetSend NetLoopback::send(NetId to, std::span<const uint8_t> bytes) {
  ++calls_;
  ++sendCalls_;
  NetFabric::Session* s = session_ ? fabric_.find(*session_) : nullptr;
  if (!s) return NetSend::refused;
  // Checked before the target and size, so an oversized send reports lost rather than refused
  // while this is set.
  if (loseSends_) return NetSend::lost;
  if (to == kNetNoId || bytes.size() > maxMessageSize()) {
    note("send of " + std::to_string(bytes.size()) + " bytes to " + std::to_string(to) + " refused");
    return NetSend::refused;
  }
  bool delivered = false;
  for (const NetFabric::Member& m : s->members) {
    // A broadcast skips the sender, while a direct send matches one id, even the sender's own.
    // With players 1, 2 and 3, a broadcast from 2 reaches 1 and 3.
    if (to == kNetEveryone ? m.id == id_ : m.id != to) continue;
    m.endpoint->queue_.push_back({NetEventKind::message, id_, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    delivered = true;
  }
  // A broadcast with nobody else in the session still counts as sent.
  if (!delivered && to != kNetEveryone) {
    note("send to unknown player " + std::to_string(to) + " refused");
    return NetSend::refused;
  }
  return NetSend::sent;
}

NetEvent NetLoopback::poll() {
  if (queue_.empty()) return {};
  NetEvent e = std::move(queue_.front());
  queue_.pop_front();
  return e;
}

std::vector<std::string> NetLoopback::takeNotes() { return std::exchange(notes_, {}); }

// ---------------------------------------------------------------- fabric

NetLoopback& NetFabric::endpoint() {
  endpoints_.push_back(std::make_unique<NetLoopback>(*this));
  return *endpoints_.back();
}

// Only marks the waiting joins; each endpoint enters, or fails, on its next join() call.
void NetFabric::releaseJoins() {
  for (auto& e : endpoints_)
    if (e->pendingJoin_) e->joinReleased_ = true;
}

bool NetFabric::inject(NetLoopback& to, NetEvent event) {
  if (event.kind == NetEventKind::message && event.from == kNetEveryone) return false;
  to.queue_.push_back(std::move(event));
  return true;
}

void NetFabric::loseSession(NetLoopback& endpoint) {
  // Leaving first tells the other members; sessionLost then queues behind events this endpoint has
  // not polled yet.
  endpoint.leave();
  endpoint.queue_.push_back({NetEventKind::sessionLost, 0, {}});
}

void NetFabric::dropPlayer(NetId id) {
  for (auto& e : endpoints_)
    if (e->session_ && e->id_ == id) return loseSession(*e);
}

std::vector<NetSessionInfo> NetFabric::allSessions() const {
  std::vector<NetSessionInfo> out;
  for (const Session& s : sessions_) out.push_back({s.instance, s.name, int(s.members.size()), s.maxPlayers});
  return out;
}

// The pointer refers into sessions_, so it must not be kept once that session may be removed.
NetFabric::Session* NetFabric::find(const NetGuid& instance) {
  for (Session& s : sessions_)
    if (s.instance == instance) return &s;
  return nullptr;
}

NetGuid NetFabric::newInstance() {
  NetGuid g{};
  const uint32_t n = ++instances_;
  // Lowest byte first: instance 258 gives g[0] = 2 and g[1] = 1.
  for (int i = 0; i < 4; ++i) g[size_t(i)] = uint8_t(n >> (8 * i));
  g[15] = 0x5E;
  return g;
}

NetId NetFabric::enter(Session& s, NetLoopback& endpoint, const std::string& name) {
  const NetId id = newId();
  s.members.push_back({id, name, &endpoint});
  return id;
}

void NetFabric::remove(const NetGuid& instance, NetId id) {
  Session* s = find(instance);
  if (!s) return;
  // The member goes first, so only those who remain get playerLeft. The last one out closes the
  // session.
  std::erase_if(s->members, [&](const Member& m) { return m.id == id; });
  for (const Member& m : s->members) m.endpoint->queue_.push_back({NetEventKind::playerLeft, id, {}});
  if (s->members.empty()) std::erase_if(sessions_, [&](const Session& x) { return x.instance == instance; });
}

}  // namespace platform
