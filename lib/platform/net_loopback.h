// Network layer, in-process backend: a fabric (switchboard) whose endpoints are backends, one per node of a
// test. Delivery is deterministic: each endpoint has one FIFO queue, so messages stay in order per sender.
// Hooks let a test hold or refuse joins, lose sessions and connections, and inject what a hostile peer sends.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net.h"

namespace platform {

class NetFabric;

class NetLoopback final : public Net {
 public:
  explicit NetLoopback(NetFabric& fabric) : fabric_(fabric) {}

  std::vector<std::string> connections() override;
  NetId host(int connection, const NetGuid& application, const std::string& name, int maxPlayers) override;
  bool search(int connection, const NetGuid& application) override;
  std::vector<NetSessionInfo> sessions() override;
  NetJoin join(const NetGuid& instance, const std::string& name) override;
  NetId ownId() override { return session_ ? id_ : kNetNoId; }
  std::vector<NetPlayerInfo> players() override;
  NetSend rename(const std::string& name) override;
  void leave() override;
  void reset() override;
  uint32_t maxMessageSize() override;
  NetSend send(NetId to, std::span<const uint8_t> bytes) override;
  NetEvent poll() override;
  std::vector<std::string> takeNotes() override;

  // Test view.
  size_t queued() const { return queue_.size(); }
  bool inSession() const { return session_.has_value(); }
  // Counts the calls of send(), whatever became of them, and of every other operation but poll() and notes.
  uint64_t sendCalls() const { return sendCalls_; }
  uint64_t calls() const { return calls_; }
  void setLoseSends(bool lose) { loseSends_ = lose; }
  // This endpoint's own largest message in place of the fabric's (0: the fabric's).
  void setMaxMessageSize(uint32_t bytes) { maxMessage_ = bytes; }

 private:
  friend class NetFabric;
  void note(std::string text) { notes_.push_back(std::move(text)); }

  NetFabric& fabric_;
  std::optional<NetGuid> searching_;
  std::optional<NetGuid> session_;
  NetId id_ = kNetNoId;
  std::optional<NetGuid> pendingJoin_;
  bool joinReleased_ = false;
  bool loseSends_ = false;
  uint32_t maxMessage_ = 0;
  uint64_t sendCalls_ = 0;
  uint64_t calls_ = 0;
  std::deque<NetEvent> queue_;
  std::vector<std::string> notes_;
};

class NetFabric {
 public:
  static constexpr const char* kConnectionName = "LOOPBACK (in-process)";
  static constexpr NetId kFirstId = 0x101;
  enum class JoinMode { immediate, hold, refuse };

  NetFabric() = default;
  NetFabric(const NetFabric&) = delete;
  NetFabric& operator=(const NetFabric&) = delete;

  // A new endpoint; it lives as long as the fabric.
  NetLoopback& endpoint();

  void setMaxMessageSize(uint32_t bytes) { maxMessage_ = bytes; }
  uint32_t maxMessageSize() const { return maxMessage_; }
  // Joins started while holding stay pending until releaseJoins(); refused ones fail.
  void setJoinMode(JoinMode mode) { joinMode_ = mode; }
  void releaseJoins();

  // Queues an event at an endpoint as its transport would deliver it; a message from id 0 is refused (false).
  bool inject(NetLoopback& to, NetEvent event);
  bool injectMessage(NetLoopback& to, NetId from, std::vector<uint8_t> bytes) {
    return inject(to, {NetEventKind::message, from, std::move(bytes)});
  }
  // The endpoint's session is lost: it gets the notice and the others see it leave.
  void loseSession(NetLoopback& endpoint);
  // A player drops out without leaving: his session is lost to him, and the others see him leave.
  void dropPlayer(NetId id);

  // Every session, with its true player count (tests).
  std::vector<NetSessionInfo> allSessions() const;

 private:
  friend class NetLoopback;
  struct Member {
    NetId id;
    std::string name;
    NetLoopback* endpoint;
  };
  struct Session {
    NetGuid instance;
    NetGuid application;
    std::string name;
    int maxPlayers;
    std::vector<Member> members;
  };

  Session* find(const NetGuid& instance);
  NetId newId() { return nextId_++; }
  NetGuid newInstance();
  // Adds a member; the session must have room.
  NetId enter(Session& s, NetLoopback& endpoint, const std::string& name);
  // Removes a member and tells the others; an empty session ends.
  void remove(const NetGuid& instance, NetId id);

  std::vector<std::unique_ptr<NetLoopback>> endpoints_;
  std::vector<Session> sessions_;
  uint32_t maxMessage_ = 1400;
  JoinMode joinMode_ = JoinMode::immediate;
  NetId nextId_ = kFirstId;
  uint32_t instances_ = 0;
};

}  // namespace platform
