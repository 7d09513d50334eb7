// Network layer, ENet backend: a star over UDP. The host listens on the game port and relays; each client has
// one peer, the host. The project's own handshake (connect data, HELLO, WELCOME), the host's stamping of the
// sender and its limits against hostile peers; sessions are found by the discovery searcher.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net.h"
#include "platform/net_discovery.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace platform {

struct NetEnetSettings {
  std::optional<uint16_t> port;  // the host's port; unset: the game port. 0: any free one (tests)
  uint32_t bindIp = 0;           // the host's address; 0: every interface
  uint16_t gameVersion = 1;      // joiners of another version are refused
  uint32_t joinTimeoutMs = 5000;
  uint32_t helloTimeoutMs = 3000;
  uint32_t peerTimeoutMs = 5000;  // ENet's own time-out of a silent peer
  size_t maximumWaitingData = 256 * 1024;
  size_t duplicatePeers = 4;
  int eventsPerPoll = 64;  // transport events one poll handles at most before it yields
  int repliesPerSecond = 10;
  // What one client may send the host: a bucket of burst bytes refilled at the rate; past it the client is
  // dropped, so one flooder cannot delay every other player.
  uint32_t clientBytesPerSecond = 256 * 1024;
  uint32_t clientBurstBytes = 256 * 1024;
  // Bytes queued and in flight from the host towards one peer; a peer past it is dropped as too slow
  // instead of being queued for without end.
  size_t peerBacklogMax = 512 * 1024;
  std::optional<std::vector<NetAddress>> directHosts;  // unset: QUELM_NET_HOSTS
  DiscoverySettings discovery;
};

class NetEnet final : public Net {
 public:
  static constexpr const char* kLan = "LAN UDP (broadcast)";
  static constexpr const char* kDirect = "DIRECT address list";
  static constexpr int kPlayersWithoutLimit = 32;
  // A player's name as the host keeps and sends it (the session layer's length).
  static constexpr size_t kPlayerNameMax = 27;
  // The players one WELCOME lists with names of that length: the largest session the host opens.
  static constexpr int kPlayersMax =
      int((kWirePacketMax - (kWireEnvelope + 1 + 4 + 16 + 1)) / (4 + 1 + kPlayerNameMax));

  explicit NetEnet(NetEnetSettings settings = {});
  ~NetEnet() override;
  NetEnet(const NetEnet&) = delete;
  NetEnet& operator=(const NetEnet&) = delete;

  std::vector<std::string> connections() override;
  NetId host(int connection, const NetGuid& application, const std::string& name, int maxPlayers) override;
  bool search(int connection, const NetGuid& application) override;
  std::vector<NetSessionInfo> sessions() override;
  NetJoin join(const NetGuid& instance, const std::string& name) override;
  NetId ownId() override { return state_ == State::hosting || state_ == State::joined ? ownId_ : kNetNoId; }
  std::vector<NetPlayerInfo> players() override;
  NetSend rename(const std::string& name) override;
  void leave() override;
  void reset() override;
  void release() override;
  uint32_t maxMessageSize() override;
  NetSend send(NetId to, std::span<const uint8_t> bytes) override;
  NetEvent poll() override;
  void wait(uint32_t ms) override;
  std::vector<std::string> takeNotes() override { return std::exchange(notes_, {}); }

  // A chat line to the other players (they get it as a chat notice).
  NetSend say(const std::string& text);

  // Views: the host's port once open; the found sessions with their addresses; ENet's byte counters.
  uint16_t boundPort() const { return boundPort_; }
  const std::vector<FoundSession>* found() const;
  uint64_t wireBytesSent() const;
  uint64_t wireBytesReceived() const;
  NetEnetSettings& settings() { return settings_; }
  const NetGuid& application() const { return application_; }
  // The host's bytes queued and in flight towards a player; 0 for one it does not have.
  size_t peerBacklog(NetId id);
  // Peers the host holds that have not finished ENet's connection handshake.
  size_t halfOpenPeers() const;

 private:
  enum class State { idle, hosting, joining, joined };
  struct Peer {
    _ENetPeer* peer = nullptr;
    NetId id = 0;  // 0 until welcomed
    std::string name;
    uint32_t sinceMs = 0;
    bool refused = false;
    uint32_t lastLogMs = 0;
    bool logged = false;
    double tokens = 0;  // bytes the peer may still send; refilled from tokensAtMs on
    uint32_t tokensAtMs = 0;
    size_t backlog = 0;  // towards the peer, as counted at the start of this poll plus what was queued since
    bool backlogKnown = false;
    bool tooSlow = false;  // past the backlog bound: dropped at the end of the poll
  };

  static int interceptThunk(_ENetHost* host, _ENetEvent* event);
  int service(_ENetEvent& event);
  bool ensureEnet();
  void destroyHost();
  void note(std::string text) { notes_.push_back(std::move(text)); }
  void notePeer(Peer& p, const std::string& text);
  uint32_t now() const;

  // host side
  void hostEvent(_ENetEvent& event);
  void hostReceive(Peer& p, std::span<const uint8_t> bytes);
  void hostControl(Peer& p, const WireControl& ctl);
  void admit(Peer& p, const std::string& name);
  void refuse(Peer& p, uint8_t reason);
  void drop(Peer& p, const std::string& why);
  void relay(NetId from, NetId to, std::span<const uint8_t> message);
  void sendControl(_ENetPeer* peer, const WireControl& ctl);
  void broadcastControl(const WireControl& ctl, NetId except);
  bool sendRaw(_ENetPeer* peer, const std::vector<uint8_t>& bytes);
  bool sendTo(Peer& p, const std::vector<uint8_t>& bytes);
  bool takeTokens(Peer& p, size_t bytes);
  void dropSlowPeers();
  void resetHalfOpen();
  void checkHellos();
  void removePlayer(NetId id);
  Peer* findPeer(_ENetPeer* peer);
  Peer* findPlayer(NetId id);
  int answerDiscovery();

  // client side
  void clientEvent(_ENetEvent& event);
  void clientReceive(std::span<const uint8_t> bytes);
  NetJoin pollJoin();

  NetEnetSettings settings_;
  bool enetReady_ = false;
  State state_ = State::idle;
  _ENetHost* host_ = nullptr;
  _ENetPeer* server_ = nullptr;
  uint16_t boundPort_ = 0;
  NetGuid application_{};
  NetGuid instance_{};
  std::string sessionName_;
  int limit_ = 0;
  NetId ownId_ = kNetNoId;
  NetId nextId_ = 1;
  NetId hostId_ = 0;  // a client's view: the host is the first player
  std::vector<NetPlayerInfo> players_;
  std::vector<Peer> peers_;
  std::vector<uint32_t> connectingSince_;  // by ENet peer slot: when it was first seen connecting, 0 none
  DiscoveryResponder responder_;
  std::unique_ptr<DiscoverySearch> search_;
  NetGuid joining_{};
  std::string joinName_;
  uint32_t joinStartMs_ = 0;
  bool joinFailed_ = false;
  uint32_t lastClientLogMs_ = 0;
  bool clientLogged_ = false;
  std::deque<NetEvent> queue_;
  std::vector<std::string> notes_;
};

}  // namespace platform
