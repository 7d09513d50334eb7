// Network layer: sessions, players and reliable messages between the machines of one game. Backends: the
// in-process loopback fabric (tests) and, by default until a real one exists, a backend with no connections.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/seam.h"

namespace platform {

// A player id. Never 0 (which addresses everyone but the sender) nor kNetNoId.
using NetId = uint32_t;
inline constexpr NetId kNetEveryone = 0;
inline constexpr NetId kNetNoId = 0xFFFFFFFF;

// Names a game (the application id) or one hosted session (the instance id).
using NetGuid = std::array<uint8_t, 16>;

struct NetSessionInfo {
  NetGuid instance{};
  std::string name;
  int players = 0;
  int maxPlayers = 0;  // 0: no limit
};

struct NetPlayerInfo {
  NetId id = 0;
  std::string name;
};

enum class NetJoin { pending, joined, failed };
enum class NetSend { sent, lost, refused };

// What poll() hands over. A message comes from a player id, never from 0; for playerLeft and renamed `from` is
// the player concerned; renamed carries the new name, chat the text, as the peer sent them (no zero promised).
enum class NetEventKind : uint8_t { none, message, playerLeft, renamed, chat, sessionLost };
struct NetEvent {
  NetEventKind kind = NetEventKind::none;
  NetId from = 0;
  std::vector<uint8_t> bytes;
};

class Net {
 public:
  virtual ~Net() = default;

  // The connections (transports) this backend offers, by name.
  virtual std::vector<std::string> connections() = 0;
  // Opens a session of the application over a connection; the own player is created under `name`.
  // maxPlayers 0: no limit. The own id, or 0 when the session cannot be opened.
  virtual NetId host(int connection, const NetGuid& application, const std::string& name, int maxPlayers) = 0;
  // Starts looking for sessions of the application; false when the connection cannot be used.
  virtual bool search(int connection, const NetGuid& application) = 0;
  // The sessions found so far.
  virtual std::vector<NetSessionInfo> sessions() = 0;
  // Starts or goes on with joining a session as player `name`. Calling again with the same instance polls the
  // join under way; another instance abandons it.
  virtual NetJoin join(const NetGuid& instance, const std::string& name) = 0;
  // The own id while in a session, else kNetNoId.
  virtual NetId ownId() = 0;
  // The players of the session, in the order they came.
  virtual std::vector<NetPlayerInfo> players() = 0;
  virtual NetSend rename(const std::string& name) = 0;
  // Leaves the session (or abandons a join); the connection stays chosen.
  virtual void leave() = 0;
  // Back to the state after start: no session, no search, nothing queued.
  virtual void reset() = 0;
  // Program end: as reset, and the transport's own resources are freed.
  virtual void release() { reset(); }
  // The largest message the session carries.
  virtual uint32_t maxMessageSize() = 0;
  // Reliable and ordered per sender; to 0 = every player but the sender.
  virtual NetSend send(NetId to, std::span<const uint8_t> bytes) = 0;
  // The next thing that happened, or kind none.
  virtual NetEvent poll() = 0;
  // Waits up to `ms` for traffic to arrive, so that a caller polling in a loop does not spin.
  virtual void wait(uint32_t /*ms*/) {}
  // Notes for the engine's log (refused sends, transport trouble); cleared by the call.
  virtual std::vector<std::string> takeNotes() { return {}; }
};

// The backend without connections, as when networking is switched off.
class NoNet final : public Net {
 public:
  std::vector<std::string> connections() override { return {}; }
  NetId host(int, const NetGuid&, const std::string&, int) override { return 0; }
  bool search(int, const NetGuid&) override { return false; }
  std::vector<NetSessionInfo> sessions() override { return {}; }
  NetJoin join(const NetGuid&, const std::string&) override { return NetJoin::failed; }
  NetId ownId() override { return kNetNoId; }
  std::vector<NetPlayerInfo> players() override { return {}; }
  NetSend rename(const std::string&) override { return NetSend::refused; }
  void leave() override {}
  void reset() override {}
  uint32_t maxMessageSize() override { return 0; }
  NetSend send(NetId, std::span<const uint8_t>) override { return NetSend::refused; }
  NetEvent poll() override { return {}; }
};

Seam<Net>& netSeam();
inline Net& net() { return netSeam().get(); }

}  // namespace platform
