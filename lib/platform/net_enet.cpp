// Network layer, ENet backend: hosting with relay and limits, joining with the handshake, discovery answers.
#include "platform/net_enet.h"

#include <enet/enet.h>

#include <algorithm>
#include <random>

#include "platform/clock.h"

namespace platform {

namespace {

// Runs one ENet host that is either a session's server or a joiner's single link to it. The server
// admits greeted peers, gives them ids and relays their packets; a joiner sends everything through
// the server. Sending merely marks a peer as too slow, and poll() drops it later, so peers_ does
// not change under a loop that sends. Events wait in queue_, which outlives the ENet host, so a
// lost session can still be reported after teardown. To join, call search(), then sessions() until
// the game appears, then join() repeatedly while it is pending.
constexpr uint8_t kChannel = 0;

// The backend whose ENet host is being serviced: the intercept callback has no user pointer of its own.
thread_local NetEnet* servicing = nullptr;

// ENet keeps the address in network byte order but the port in host order, so only the address is
// swapped.
NetAddress fromEnet(const ENetAddress& a) { return {ENET_NET_TO_HOST_32(a.host), a.port}; }
ENetAddress toEnet(const NetAddress& a) { return {ENET_HOST_TO_NET_32(a.ip), a.port}; }

// Builds the 16 bytes from four random 32-bit words. Each hosted session draws a new one, so a
// restarted session is not taken for the earlier one a searcher may still list.
NetGuid randomGuid() {
  std::random_device rd;
  NetGuid g{};
  for (size_t i = 0; i < g.size(); i += 4) {
    const uint32_t v = rd();
    for (size_t k = 0; k < 4; ++k) g[i + k] = uint8_t(v >> (8 * k));
  }
  return g;
}

// Used for chat events, whose text ends in a zero: empty text gives one byte. Rename events are
// queued without it.
std::vector<uint8_t> withZero(const std::string& text) {
  std::vector<uint8_t> out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

const char* refusalText(WireRefuse r) {
  switch (r) {
    case WireRefuse::application:
      return "another game";
    case WireRefuse::version:
      return "another version";
    case WireRefuse::full:
      return "the session is full";
    case WireRefuse::malformed:
      break;
  }
  // Reached for malformed and for any reason value that has no case above.
  return "no valid greeting";
}

}  // namespace

NetEnet::NetEnet(NetEnetSettings settings) : settings_(std::move(settings)), responder_(settings_.repliesPerSecond) {}

NetEnet::~NetEnet() { release(); }

uint32_t NetEnet::now() const { return clock().milliseconds(); }

bool NetEnet::ensureEnet() {
  if (enetReady_) return true;
  if (enet_initialize() != 0) {
    note("ENet cannot be initialised");
    return false;
  }
  enetReady_ = true;
  return true;
}

// The ENet host has to be destroyed before ENet itself is shut down, so reset() comes first. The
// flag lets the destructor run this again after an explicit call without a second shutdown.
void NetEnet::release() {
  reset();
  if (enetReady_) enet_deinitialize();
  enetReady_ = false;
}

std::vector<std::string> NetEnet::connections() { return {kLan, kDirect}; }

uint32_t NetEnet::maxMessageSize() { return uint32_t(kWireMessageMax); }

// The count belongs to the current ENet host, so it is 0 again once that host is destroyed.
uint64_t NetEnet::wireBytesSent() const { return host_ ? host_->totalSentData : 0; }
uint64_t NetEnet::wireBytesReceived() const { return host_ ? host_->totalReceivedData : 0; }

const std::vector<FoundSession>* NetEnet::found() const { return search_ ? &search_->found() : nullptr; }

// Announces this object to the intercept callback for the length of the call, then puts back the
// earlier value. ENet must be serviced through here, or discovery queries would reach no backend.
// The zero timeout makes it return at once.
int NetEnet::service(ENetEvent& event) {
  NetEnet* previous = std::exchange(servicing, this);
  const int result = enet_host_service(host_, &event, 0);
  servicing = previous;
  return result;
}

int NetEnet::interceptThunk(ENetHost*, ENetEvent*) { return servicing ? servicing->answerDiscovery() : 0; }

// Frees the ENet host, and with it every peer pointer held in peers_ and server_, so those are
// cleared together. queue_ and search_ are left alone: events already queued can still be polled,
// and the found sessions remain available for another join.
void NetEnet::destroyHost() {
  if (host_) enet_host_destroy(host_);
  host_ = nullptr;
  server_ = nullptr;
  peers_.clear();
  players_.clear();
  ownId_ = kNetNoId;
  boundPort_ = 0;
  state_ = State::idle;
}

void NetEnet::notePeer(Peer& p, const std::string& text) {
  // At most one line a second for each peer, so a flood cannot fill the log.
  const uint32_t t = now();
  // The flag lets the first line through whatever the clock reads, since lastLogMs means nothing
  // before then.
  if (p.logged && t - p.lastLogMs < 1000) return;
  p.logged = true;
  p.lastLogMs = t;
  note("peer " + netAddressText(fromEnet(p.peer->address)) + ": " + text);
}

// ---------------------------------------------------------------- sessions

NetId NetEnet::host(int connection, const NetGuid& application, const std::string& name, int maxPlayers) {
  if (connection < 0 || connection > 1 || !ensureEnet()) return 0;
  // Ends any earlier session first, with its farewell, since there is one host_ for both roles.
  leave();
  // Every player must fit into the WELCOME a joiner gets.
  limit_ = maxPlayers > 0 ? std::min(maxPlayers, kPlayersMax) : kPlayersWithoutLimit;
  const ENetAddress address{ENET_HOST_TO_NET_32(settings_.bindIp), settings_.port.value_or(netGamePort())};
  // The limit counts the host's own player, so a limit of 4 allows three remote players but
  // creates six slots. The spare ones let a further peer connect and be told that the session is
  // full. One channel is opened, with no bandwidth limits.
  host_ = enet_host_create(&address, size_t(limit_) + 2, 1, 0, 0);
  if (!host_) {
    note("cannot listen on port " + std::to_string(address.port));
    return 0;
  }
  host_->maximumPacketSize = kWirePacketMax;
  host_->maximumWaitingData = settings_.maximumWaitingData;
  host_->duplicatePeers = settings_.duplicatePeers;
  host_->intercept = &NetEnet::interceptThunk;
  ENetAddress bound{};
  // With port 0 the system picks the port, so the real one is asked of the socket.
  boundPort_ = enet_socket_get_address(host_->socket, &bound) == 0 ? bound.port : address.port;
  application_ = application;
  instance_ = randomGuid();
  sessionName_ = name.substr(0, kWireNameMax);
  // Ids start at 1 because 0 means everyone, or in peers_ a peer not yet admitted. The host takes
  // 1 and stands first in players_, which joiners rely on to recognise it.
  nextId_ = 1;
  ownId_ = nextId_++;
  players_ = {{ownId_, name.substr(0, kPlayerNameMax)}};
  connectingSince_.assign(host_->peerCount, 0);
  state_ = State::hosting;
  return ownId_;
}

bool NetEnet::search(int connection, const NetGuid& application) {
  if (connection < 0 || connection > 1) return false;
  application_ = application;
  std::vector<NetAddress> targets;
  if (connection == 0)
    targets = netBroadcastTargets(netGamePort());
  else
    targets = settings_.directHosts ? *settings_.directHosts : netDirectHosts(notes_);
  // Replaces any earlier search along with its results. A query goes out when sessions() is
  // called, not here.
  search_ = std::make_unique<DiscoverySearch>(application, std::move(targets), connection == 0, settings_.discovery);
  for (std::string& n : search_->takeNotes()) note(std::move(n));
  return search_->open();
}

std::vector<NetSessionInfo> NetEnet::sessions() {
  std::vector<NetSessionInfo> out;
  if (!search_) return out;
  // This call is what moves the search on, so the caller has to keep calling sessions() for
  // queries to be sent and replies to be read.
  search_->update(now());
  for (std::string& n : search_->takeNotes()) note(std::move(n));
  for (const FoundSession& f : search_->found())
    out.push_back({f.reply.instance, f.reply.name, f.reply.players, f.reply.maxPlayers});
  return out;
}

// Safe to repeat for the same instance: it reports joined, or continues the attempt under way. For
// any other instance, or after a failure, it leaves whatever is open and starts anew from the
// sessions found.
NetJoin NetEnet::join(const NetGuid& instance, const std::string& name) {
  if (state_ == State::joined && instance_ == instance) return NetJoin::joined;
  if (state_ == State::joining && joining_ == instance) return pollJoin();
  leave();
  const FoundSession* target = nullptr;
  if (search_)
    for (const FoundSession& f : search_->found())
      if (f.reply.instance == instance) target = &f;
  if (!target) {
    note("join: the session is not among those found");
    return NetJoin::failed;
  }
  if (!netSendAllowed(target->address, notes_) || !ensureEnet()) return NetJoin::failed;
  // A client host: no listening address and a single peer slot, which the server takes.
  host_ = enet_host_create(nullptr, 1, 1, 0, 0);
  if (!host_) {
    note("join: no socket");
    return NetJoin::failed;
  }
  host_->maximumPacketSize = kWirePacketMax;
  host_->maximumWaitingData = settings_.maximumWaitingData;
  const ENetAddress address = toEnet(target->address);
  server_ = enet_host_connect(host_, &address, 1, wireConnectData());
  if (!server_) {
    destroyHost();
    note("join: cannot connect");
    return NetJoin::failed;
  }
  // The 0 keeps ENet's default retry limit; equal minimum and maximum make the given time the one
  // that decides when a silent connection is lost.
  enet_peer_timeout(server_, 0, settings_.peerTimeoutMs, settings_.peerTimeoutMs);
  state_ = State::joining;
  joining_ = instance;
  joinName_ = name.substr(0, kPlayerNameMax);
  joinStartMs_ = now();
  joinFailed_ = false;
  return pollJoin();
}

NetJoin NetEnet::pollJoin() {
  ENetEvent event;
  // Stops as soon as the welcome or a failure arrives. Events behind the welcome stay in ENet for
  // poll(), which handles them as those of a joined session.
  for (int i = 0; i < settings_.eventsPerPoll && state_ == State::joining && !joinFailed_; ++i) {
    if (service(event) <= 0) break;
    clientEvent(event);
  }
  if (state_ == State::joined) return NetJoin::joined;
  if (!joinFailed_ && now() - joinStartMs_ >= settings_.joinTimeoutMs) {
    note("join timed out after " + std::to_string(now() - joinStartMs_) + " ms");
    joinFailed_ = true;
  }
  if (joinFailed_) {
    // A reset sends nothing and frees the slot at once. server_ is null here when the host has
    // already closed the connection.
    if (server_) enet_peer_reset(server_);
    destroyHost();
    return NetJoin::failed;
  }
  enet_host_flush(host_);
  return NetJoin::pending;
}

std::vector<NetPlayerInfo> NetEnet::players() {
  if (state_ != State::hosting && state_ != State::joined) return {};
  return players_;
}

NetSend NetEnet::rename(const std::string& name) {
  if (state_ != State::hosting && state_ != State::joined) return NetSend::refused;
  const std::string cut = name.substr(0, kPlayerNameMax);
  for (NetPlayerInfo& p : players_)
    if (p.id == ownId_) p.name = cut;
  // Names are cut to a byte limit and changed in the own list at once, because the host's
  // announcement of a rename skips the player who made it.
  if (state_ == State::hosting) {
    // The 0 leaves nobody out: peers with id 0 are skipped in any case.
    broadcastControl(wireRenamed(ownId_, cut), 0);
    return NetSend::sent;
  }
  return sendRaw(server_, wireEncodeControl(wireRename(cut))) ? NetSend::sent : NetSend::lost;
}

// The host sends chat to the peers directly, while a joiner sends it to the host, which passes it
// on to the others. Neither gets an event for its own text.
NetSend NetEnet::say(const std::string& text) {
  if (state_ == State::hosting) {
    broadcastControl(wireHostChat(text.substr(0, kWireTextMax)), 0);
    return NetSend::sent;
  }
  if (state_ != State::joined) return NetSend::refused;
  return sendRaw(server_, wireEncodeControl(wireChat(text.substr(0, kWireTextMax)))) ? NetSend::sent : NetSend::lost;
}

void NetEnet::leave() {
  if (!host_) {
    destroyHost();
    return;
  }
  // The farewell travels in order behind what was sent before it, so nothing is overtaken; a transport
  // disconnect would make the receiver drop packets it had not yet handed over. Should it be lost, the
  // peer's time-out ends the connection all the same.
  if (state_ == State::hosting)
    broadcastControl(wireLeft(ownId_), 0);
  else if (state_ == State::joined)
    sendControl(server_, wireBye());
  else if (server_)
    enet_peer_disconnect_now(server_, 0);
  // Must come before destroyHost(), which would discard the queued farewell.
  enet_host_flush(host_);
  destroyHost();
}

void NetEnet::reset() {
  leave();
  search_.reset();
  queue_.clear();
}

// ---------------------------------------------------------------- sending

bool NetEnet::sendRaw(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (!packet) return false;
  if (enet_peer_send(peer, kChannel, packet) != 0) {
    // ENet takes ownership of a packet only when the send succeeds, so a failed one has to be
    // freed here.
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

void NetEnet::sendControl(ENetPeer* peer, const WireControl& ctl) { sendRaw(peer, wireEncodeControl(ctl)); }

namespace {

// Bytes of the commands ENet still holds for a peer: queued, and sent but not yet acknowledged.
size_t queuedBytes(ENetPeer* peer) {
  size_t total = 0;
  // Both lists count because reliable data is kept until acknowledged: a peer that stops answering
  // builds up bytes in the second one. A large message appears as several fragments, whose lengths
  // add up.
  for (ENetList* list : {&peer->outgoingCommands, &peer->sentReliableCommands})
    for (ENetListIterator it = enet_list_begin(list); it != enet_list_end(list); it = enet_list_next(it))
      total += reinterpret_cast<const ENetOutgoingCommand*>(it)->fragmentLength;
  return total;
}

}  // namespace

// A send from the host to one of its peers, held to the peer's backlog bound.
bool NetEnet::sendTo(Peer& p, const std::vector<uint8_t>& bytes) {
  if (p.tooSlow) return false;
  // Walking ENet's lists for each send would be slow, so the size is measured once and then added
  // to. poll() clears the flag, and the next send measures again and sees what has been
  // acknowledged.
  if (!p.backlogKnown) {
    p.backlog = queuedBytes(p.peer);
    p.backlogKnown = true;
  }
  // With a bound of 1000 and 900 bytes waiting, 100 more still go out, but 101 mark the peer too
  // slow. The mark stops further sends to it until dropSlowPeers() removes it.
  if (p.backlog + bytes.size() > settings_.peerBacklogMax) {
    p.tooSlow = true;
    return false;
  }
  if (!sendRaw(p.peer, bytes)) return false;
  p.backlog += bytes.size();
  return true;
}

size_t NetEnet::peerBacklog(NetId id) {
  const Peer* p = findPlayer(id);
  return p ? queuedBytes(p->peer) : 0;
}

void NetEnet::dropSlowPeers() {
  // Searches from the start after each drop, since dropping erases from peers_ and tells the
  // others, which can push another peer over its bound. Each round removes one peer, so the loop
  // ends.
  for (;;) {
    const auto slow = std::find_if(peers_.begin(), peers_.end(), [](const Peer& p) { return p.tooSlow; });
    if (slow == peers_.end()) return;
    drop(*slow, "too slow: more than " + std::to_string(settings_.peerBacklogMax) + " bytes waiting for it");
  }
}

void NetEnet::broadcastControl(const WireControl& ctl, NetId except) {
  const std::vector<uint8_t> bytes = wireEncodeControl(ctl);
  // Encoded once for all. Peers that are not yet admitted or were refused get no session traffic.
  for (Peer& p : peers_)
    if (p.id != 0 && !p.refused && p.id != except) sendTo(p, bytes);
}

NetSend NetEnet::send(NetId to, std::span<const uint8_t> bytes) {
  if (state_ != State::hosting && state_ != State::joined) return NetSend::refused;
  // Checked before the role, so host and joiner refuse the same sizes. An empty message is refused
  // as well.
  if (to == kNetNoId || bytes.empty() || bytes.size() > kWireMessageMax) {
    note("send of " + std::to_string(bytes.size()) + " bytes to " + std::to_string(to) + " refused");
    return NetSend::refused;
  }
  // A joiner does not check the recipient: sent means handed to ENet, and the host drops a message
  // for an unknown player.
  if (state_ == State::joined) return sendRaw(server_, wireEncodeMessage(to, bytes)) ? NetSend::sent : NetSend::lost;
  // The host is not in peers_, so a message to its own id is refused here too.
  if (to != kNetEveryone && !findPlayer(to)) {
    note("send to unknown player " + std::to_string(to) + " refused");
    return NetSend::refused;
  }
  // The result does not tell of a peer found too slow on the way; that shows later as a playerLeft
  // event from poll().
  relay(ownId_, to, bytes);
  return NetSend::sent;
}

void NetEnet::relay(NetId from, NetId to, std::span<const uint8_t> message) {
  // The envelope names the recipient on the way to the host and the sender on the way out, so the
  // message is wrapped again with the sender's id.
  const std::vector<uint8_t> bytes = wireEncodeMessage(from, message);
  for (Peer& p : peers_) {
    if (p.id == 0 || p.refused || p.id == from) continue;
    if (to == kNetEveryone || to == p.id) sendTo(p, bytes);
  }
}

// ---------------------------------------------------------------- receiving

NetEvent NetEnet::poll() {
  // Works on the network only when nothing is queued, so the caller takes queued events first.
  // They are still handed out after the host is gone.
  if (queue_.empty() && host_ && (state_ == State::hosting || state_ == State::joined)) {
    if (state_ == State::hosting) {
      for (Peer& p : peers_) p.backlogKnown = false;
      dropSlowPeers();  // those the game's own sends found too slow
      checkHellos();
    }
    ENetEvent event;
    // Stops at the first event that queues something, and checks host_ each time because an event
    // can end the session. The event limit bounds one call even under steady traffic.
    for (int i = 0; i < settings_.eventsPerPoll && queue_.empty() && host_; ++i) {
      if (service(event) <= 0) break;
      if (state_ == State::hosting)
        hostEvent(event);
      else
        clientEvent(event);
    }
    // Relaying in the loop may have marked more peers, and these go before the call returns.
    if (state_ == State::hosting) dropSlowPeers();
    // Sends out what was queued since the last service call; without it, data would wait for the
    // next one.
    if (queue_.empty() && host_) enet_host_flush(host_);
  }
  if (queue_.empty()) return {};
  NetEvent e = std::move(queue_.front());
  queue_.pop_front();
  return e;
}

void NetEnet::wait(uint32_t ms) {
  if (!host_) return;
  enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
  // Only waits; whatever arrives is read by a later poll() or join().
  enet_socket_wait(host_->socket, &condition, ms);
}

NetEnet::Peer* NetEnet::findPeer(ENetPeer* peer) {
  for (Peer& p : peers_)
    if (p.peer == peer) return &p;
  return nullptr;
}

NetEnet::Peer* NetEnet::findPlayer(NetId id) {
  // Id 0 would match every peer not yet admitted, so it finds nobody.
  for (Peer& p : peers_)
    if (p.id == id && id != 0 && !p.refused) return &p;
  return nullptr;
}

void NetEnet::hostEvent(ENetEvent& event) {
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      if (!wireConnectDataValid(event.data)) {
        note("peer " + netAddressText(fromEnet(event.peer->address)) + ": wrong connect data; disconnected");
        enet_peer_disconnect_now(event.peer, 0);
        return;
      }
      enet_peer_timeout(event.peer, 0, settings_.peerTimeoutMs, settings_.peerTimeoutMs);
      // The peer enters with id 0 and the current time: it is not a player until its greeting is
      // accepted, and checkHellos() refuses it if that takes too long. Its token bucket starts
      // full.
      peers_.push_back({event.peer, 0, {}, now()});
      peers_.back().tokens = settings_.clientBurstBytes;
      peers_.back().tokensAtMs = now();
      return;
    case ENET_EVENT_TYPE_DISCONNECT:
      if (Peer* p = findPeer(event.peer)) {
        // The id is copied before the erase, which makes p invalid. A peer that was never admitted
        // leaves without an event, as nobody was told of it.
        const NetId id = p->refused ? 0 : p->id;
        std::erase_if(peers_, [&](const Peer& x) { return x.peer == event.peer; });
        if (id != 0) removePlayer(id);
      }
      return;
    case ENET_EVENT_TYPE_RECEIVE: {
      Peer* p = findPeer(event.peer);
      // Packets of a refused peer are ignored while its disconnect is under way, but still have to
      // be destroyed.
      if (p && !p->refused) hostReceive(*p, {event.packet->data, event.packet->dataLength});
      enet_packet_destroy(event.packet);
      return;
    }
    case ENET_EVENT_TYPE_NONE:
      return;
  }
}

// The caller must have erased the peer already, so the announcement goes to the remaining ones
// alone. Queues the event for the host's own game.
void NetEnet::removePlayer(NetId id) {
  std::erase_if(players_, [&](const NetPlayerInfo& p) { return p.id == id; });
  broadcastControl(wireLeft(id), id);
  queue_.push_back({NetEventKind::playerLeft, id, {}});
}

bool NetEnet::takeTokens(Peer& p, size_t bytes) {
  const uint32_t t = now();
  // Tokens are bytes the peer may still send. They grow with time up to the burst size: at 2000
  // bytes a second, 50 ms add 100. A packet that costs more than is there takes nothing and
  // returns false.
  p.tokens = std::min<double>(settings_.clientBurstBytes,
                              p.tokens + double(t - p.tokensAtMs) * settings_.clientBytesPerSecond / 1000.0);
  p.tokensAtMs = t;
  if (p.tokens < double(bytes)) return false;
  p.tokens -= double(bytes);
  return true;
}

void NetEnet::hostReceive(Peer& p, std::span<const uint8_t> bytes) {
  // Charged before decoding, so malformed packets count as well. drop() erases the peer, so p must
  // not be used afterwards; hence the direct returns here and below.
  if (!takeTokens(p, bytes.size()))
    return drop(p, "sends more than " + std::to_string(settings_.clientBytesPerSecond) + " bytes a second");
  if (bytes.size() < kWireEnvelope + 1) {
    notePeer(p, "packet of " + std::to_string(bytes.size()) + " bytes dropped");
    return;
  }
  const WirePacket packet = wireDecodeFromClient(bytes);
  if (!packet.ok()) return drop(p, packet.error);
  // Until it is admitted, a peer may send nothing but the greeting, so no message can carry sender
  // id 0.
  if (p.id == 0) {
    if (!packet.control || packet.ctl.op != WireOp::hello) return drop(p, "sent something before its greeting");
    return hostControl(p, packet.ctl);
  }
  if (packet.control) return hostControl(p, packet.ctl);
  const NetId to = packet.peer;
  // A message to oneself or to an unknown player costs the packet, not the connection: the
  // recipient may have left while it was on its way.
  if (to == p.id || (to != kNetEveryone && to != ownId_ && !findPlayer(to))) {
    notePeer(p, "message to " + std::to_string(to) + " dropped");
    return;
  }
  // A message to everyone takes both branches: it is queued for the host's game and relayed to the
  // other peers. One for the host alone is just queued, and one for another peer is just relayed.
  if (to == kNetEveryone || to == ownId_) queue_.push_back({NetEventKind::message, p.id, packet.message});
  if (to != ownId_) relay(p.id, to, packet.message);
}

void NetEnet::hostControl(Peer& p, const WireControl& ctl) {
  switch (ctl.op) {
    case WireOp::hello:
      if (p.id != 0) return notePeer(p, "second greeting ignored");
      if (ctl.guid != application_) return refuse(p, uint8_t(WireRefuse::application));
      if (ctl.version != settings_.gameVersion) return refuse(p, uint8_t(WireRefuse::version));
      // players_ includes the host, so with a limit of 4 the fourth remote greeting is refused.
      if (int(players_.size()) >= limit_) return refuse(p, uint8_t(WireRefuse::full));
      return admit(p, ctl.text.substr(0, kPlayerNameMax));
    case WireOp::rename: {
      const std::string name = ctl.text.substr(0, kPlayerNameMax);
      p.name = name;
      for (NetPlayerInfo& info : players_)
        if (info.id == p.id) info.name = name;
      broadcastControl(wireRenamed(p.id, name), p.id);
      queue_.push_back({NetEventKind::renamed, p.id, std::vector<uint8_t>(name.begin(), name.end())});
      return;
    }
    case WireOp::chat:
      broadcastControl(wireHostChat(ctl.text), p.id);
      queue_.push_back({NetEventKind::chat, p.id, withZero(ctl.text)});
      return;
    case WireOp::bye: {
      const NetId id = p.id;
      ENetPeer* peer = p.peer;
      // The peer is erased before removePlayer() announces it, so no farewell goes to the one who
      // left. The reset creates no disconnect event, so playerLeft is queued once.
      std::erase_if(peers_, [&](const Peer& x) { return x.peer == peer; });
      enet_peer_reset(peer);
      removePlayer(id);
      return;
    }
    default:
      return drop(p, "sent a host op");
  }
}

void NetEnet::admit(Peer& p, const std::string& name) {
  const NetId id = nextId_;
  std::vector<WirePlayer> list;
  for (const NetPlayerInfo& info : players_) list.push_back({info.id, info.name});
  // The joiner sees itself last and the host first. Nothing is changed until the welcome is on its
  // way, so a failed send leaves the list and the next id as they were.
  list.push_back({id, name});
  // A player who got no welcome is not one: the join is refused rather than listed.
  if (!sendTo(p, wireEncodeControl(wireWelcome(id, instance_, std::move(list))))) {
    // Clears the mark the failed send may have set, so that the peer goes through the ordinary
    // refusal and not through dropSlowPeers().
    p.tooSlow = false;
    return refuse(p, uint8_t(WireRefuse::full));
  }
  ++nextId_;
  // From here on broadcasts include the peer. The welcome is already queued, and delivery is in
  // order, so it has its player list before any other session traffic arrives.
  p.id = id;
  p.name = name;
  players_.push_back({id, name});
  broadcastControl(wireJoined(id, name), id);
}

void NetEnet::refuse(Peer& p, uint8_t reason) {
  notePeer(p, std::string("refused: ") + refusalText(WireRefuse(reason)));
  sendControl(p.peer, wireRefuse(WireRefuse(reason)));
  // Disconnects only after the queued refusal has gone out; an immediate disconnect would discard
  // the reason. The entry stays in peers_ with a new start time, and checkHellos() cuts it off if
  // it lingers.
  enet_peer_disconnect_later(p.peer, 0);
  p.refused = true;
  p.sinceMs = now();
}

void NetEnet::drop(Peer& p, const std::string& why) {
  note("peer " + netAddressText(fromEnet(p.peer->address)) + " dropped: " + why);
  // Reads what it needs before the erase, which ends the life of p. The immediate disconnect
  // produces no event on this side, so the player is removed here.
  const NetId id = p.refused ? 0 : p.id;
  ENetPeer* peer = p.peer;
  std::erase_if(peers_, [&](const Peer& x) { return x.peer == peer; });
  enet_peer_disconnect_now(peer, 0);
  if (id != 0) removePlayer(id);
}

size_t NetEnet::halfOpenPeers() const {
  if (!host_) return 0;
  return size_t(std::count_if(host_->peers, host_->peers + host_->peerCount, [](const ENetPeer& peer) {
    return peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || peer.state == ENET_PEER_STATE_CONNECTION_PENDING ||
           peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
  }));
}

// Peers that never finish ENet's handshake (a single CONNECT datagram, perhaps from a forged address) hold a
// slot and are answered until ENet gives up on them; they get the greeting's time to finish.
void NetEnet::resetHalfOpen() {
  const uint32_t t = now();
  for (size_t i = 0; i < host_->peerCount && i < connectingSince_.size(); ++i) {
    ENetPeer& peer = host_->peers[i];
    const bool halfOpen = peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
                          peer.state == ENET_PEER_STATE_CONNECTION_PENDING ||
                          peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
    if (!halfOpen) {
      // 0 means the slot is not in a handshake. Clearing it gives the next peer in this slot its
      // full time.
      connectingSince_[i] = 0;
      continue;
    }
    if (connectingSince_[i] == 0) {
      // A clock reading of 0 is stored as 1, since 0 would look like a handshake that has not
      // begun.
      connectingSince_[i] = t == 0 ? 1 : t;
    } else if (t - connectingSince_[i] >= settings_.helloTimeoutMs) {
      note("peer " + netAddressText(fromEnet(peer.address)) + ": handshake not finished in time; reset");
      // ENet has reported no connect event for such a peer, so it is not in peers_ and no player
      // has to be removed.
      enet_peer_reset(&peer);
      connectingSince_[i] = 0;
    }
  }
}

void NetEnet::checkHellos() {
  resetHalfOpen();
  const uint32_t t = now();
  for (size_t i = 0; i < peers_.size();) {
    Peer& p = peers_[i];
    if (p.refused && t - p.sinceMs >= settings_.helloTimeoutMs) {
      // A refused peer that does not go is cut off.
      enet_peer_reset(p.peer);
      peers_.erase(peers_.begin() + std::ptrdiff_t(i));
      continue;
    }
    // Refusing keeps the entry, so the index moves on; only the erase above leaves it in place for
    // the entry that slides in. A silent peer thus gets one period to greet and another to go.
    if (p.id == 0 && !p.refused && t - p.sinceMs >= settings_.helloTimeoutMs) refuse(p, uint8_t(WireRefuse::malformed));
    ++i;
  }
}

int NetEnet::answerDiscovery() {
  const std::span<const uint8_t> bytes(host_->receivedData, host_->receivedDataLength);
  WireReader r(bytes);
  // Returning 0 lets ENet process the datagram as its own; 1 tells it that the datagram has been
  // dealt with. Game and discovery traffic can so share one port.
  if (r.u32() != kWireDiscoveryMagic || !r.ok()) return 0;  // ENet's own traffic
  if (state_ != State::hosting) return 1;
  const NetAddress from = fromEnet(host_->receivedAddress);
  // Counts are capped at 255 to fit a byte. The nonce is left 0 because the responder fills it in
  // from the query.
  const DiscoveryReply self{
      application_, 0, instance_, uint8_t(std::min<size_t>(players_.size(), 255)), uint8_t(std::min(limit_, 255)),
      sessionName_};
  const std::optional<WireBytes> reply = responder_.answer(bytes, from, self, now());
  if (!reply || !netSendAllowed(from, notes_)) return 1;
  ENetBuffer buffer;
  buffer.data = const_cast<uint8_t*>(reply->data());
  buffer.dataLength = reply->size();
  // Sent on the game's own socket, so the reply's source address is the one a joiner has to
  // connect to.
  enet_socket_send(host_->socket, &host_->receivedAddress, &buffer, 1);
  return 1;
}

// ---------------------------------------------------------------- client side

void NetEnet::clientEvent(ENetEvent& event) {
  if (event.peer != server_) {
    // A client takes nothing from anyone but its host.
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    if (event.type == ENET_EVENT_TYPE_CONNECT) enet_peer_reset(event.peer);
    return;
  }
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      // ENet's connection is only the first half of joining; the state stays joining until the
      // host answers this greeting with a welcome.
      sendControl(server_, wireHello(application_, settings_.gameVersion, joinName_));
      return;
    case ENET_EVENT_TYPE_DISCONNECT:
      // ENet has already reset the peer, so the pointer is cleared to keep later steps from using
      // it. During a join, pollJoin() does the teardown; in a session it happens here.
      server_ = nullptr;
      if (state_ == State::joining) {
        note("join: the host closed the connection");
        joinFailed_ = true;
        return;
      }
      note("connection to the host lost");
      destroyHost();
      // Queued after the teardown; poll() delivers it although host_ is now null.
      queue_.push_back({NetEventKind::sessionLost, 0, {}});
      return;
    case ENET_EVENT_TYPE_RECEIVE:
      clientReceive({event.packet->data, event.packet->dataLength});
      enet_packet_destroy(event.packet);
      return;
    case ENET_EVENT_TYPE_NONE:
      return;
  }
}

void NetEnet::clientReceive(std::span<const uint8_t> bytes) {
  const WirePacket packet = wireDecodeFromHost(bytes);
  if (!packet.ok()) {
    const uint32_t t = now();
    if (!clientLogged_ || t - lastClientLogMs_ >= 1000)
      note(std::string("packet from the host dropped: ") + packet.error);
    clientLogged_ = true;
    lastClientLogMs_ = t;
    return;
  }
  const bool known =
      std::any_of(players_.begin(), players_.end(), [&](const NetPlayerInfo& p) { return p.id == packet.peer; });
  if (state_ == State::joining) {
    // Game messages before the welcome are ignored, as there is no player list to check their
    // sender against.
    if (!packet.control) return;
    if (packet.ctl.op == WireOp::refuse) {
      note(std::string("join refused: ") + refusalText(packet.ctl.reason));
      joinFailed_ = true;
    } else if (packet.ctl.op == WireOp::welcome) {
      ownId_ = packet.ctl.id;
      // The host puts itself first in the list. Its id is kept because its leaving ends the
      // session, unlike that of another player.
      hostId_ = packet.ctl.players.empty() ? 0 : packet.ctl.players.front().id;
      instance_ = packet.ctl.guid;
      players_.clear();
      for (const WirePlayer& p : packet.ctl.players) players_.push_back({p.id, p.name});
      state_ = State::joined;
    }
    return;
  }
  if (!packet.control) {
    // The sender must be a listed player other than this one, so the game gets no message from an
    // id it has not been told of.
    if (known && packet.peer != ownId_) queue_.push_back({NetEventKind::message, packet.peer, packet.message});
    return;
  }
  const WireControl& c = packet.ctl;
  switch (c.op) {
    case WireOp::joined:
      // An id already listed is not added twice. No event is queued; the game sees newcomers
      // through players().
      if (std::none_of(players_.begin(), players_.end(), [&](const NetPlayerInfo& p) { return p.id == c.id; }))
        players_.push_back({c.id, c.text});
      return;
    case WireOp::left: {
      if (c.id == hostId_) {
        note("the host left");
        destroyHost();
        queue_.push_back({NetEventKind::sessionLost, 0, {}});
        return;
      }
      const size_t before = players_.size();
      std::erase_if(players_, [&](const NetPlayerInfo& p) { return p.id == c.id; });
      // A farewell for an id not in the list gives no event, so the game hears of each departure
      // once.
      if (players_.size() != before) queue_.push_back({NetEventKind::playerLeft, c.id, {}});
      return;
    }
    case WireOp::renamed:
      for (NetPlayerInfo& p : players_)
        if (p.id == c.id) p.name = c.text;
      queue_.push_back({NetEventKind::renamed, c.id, std::vector<uint8_t>(c.text.begin(), c.text.end())});
      return;
    case WireOp::hostChat:
      // The host's chat op carries no sender, so the event has 0 in its place.
      queue_.push_back({NetEventKind::chat, 0, withZero(c.text)});
      return;
    case WireOp::refuse:
      note("the host ended the session");
      // In a session, a refusal from the host means the end of it. The immediate disconnect raises
      // no event, so sessionLost is queued by hand.
      enet_peer_disconnect_now(server_, 0);
      destroyHost();
      queue_.push_back({NetEventKind::sessionLost, 0, {}});
      return;
    default:
      return;  // a second welcome
  }
}

}  // namespace platform
