// Network sessions: connections, hosting, searching and joining (polled, never blocking the frame), the local
// player and the player list, stopping; the program's instance and the GLnet* session functions.
#include "network/xnetwork.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/xoptions.h"
#include "debug/lib/libmain.h"

// Runs the session half of a node, from switching networking on to leaving a session. init takes
// the connection list whose indexes serverCreate and clientCreate accept; clientCreate begins a
// search, clientListRefresh copies its results, and clientStart joins by an index into that copy.
// Hosting and joining both drop the old session first, then set localId_, read the packet limit
// and refill players_. The GLnet* functions forward to the node GLnetInstance picks.
const GUID quelmGuid = {0x5B1C9A4E, 0x2F7D, 0x4E63, {0x9A, 0x1B, 0x7C, 0x3E, 0x8D, 0x2F, 0x6A, 0x10}};

namespace {

// Shifts fix the byte order whatever the host CPU: Data1 0x5B1C9A4E becomes 4E 9A 1C 5B. Data4 is
// already bytes and is copied as it stands.
platform::NetGuid guidBytes(const GUID& g) {
  platform::NetGuid out{};
  for (int i = 0; i < 4; ++i) out[size_t(i)] = uint8_t(g.Data1 >> (8 * i));
  for (int i = 0; i < 2; ++i) out[size_t(4 + i)] = uint8_t(g.Data2 >> (8 * i));
  for (int i = 0; i < 2; ++i) out[size_t(6 + i)] = uint8_t(g.Data3 >> (8 * i));
  std::memcpy(out.data() + 8, g.Data4, 8);
  return out;
}

}  // namespace

// A null name or a max of 0 gives an empty string. Bytes from 0x80 up pass unchanged; without the
// unsigned cast they could be negative and count as control bytes.
std::string GLnetCleanName(const char* name, int max) {
  std::string out;
  if (!name) return out;
  for (const char* p = name; *p && int(out.size()) < max; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    out.push_back(c < 0x20 || c == 0x7F ? '?' : char(c));
  }
  return out;
}

CXnetwork::CXnetwork(platform::Net* backend) : backend_(backend), writer_(kNetPacketMax) {}

// Looked up on each call, so a node made without a backend follows a change of the platform's
// current one.
platform::Net& CXnetwork::backend() const { return backend_ ? *backend_ : platform::net(); }

void CXnetwork::logNotes() const {
  for (const std::string& note : backend().takeNotes()) D_safelog("Net: %s\n", note.c_str());
}

void CXnetwork::init(const GUID* application, bool /*listAll: every connection the layer lists works*/) {
  // A second init ends the running session before its checks, so a refused one leaves the node
  // off.
  if (on_) exit();
  if (GLoptionsEnvWord("nonet")) return;
  if (!application) {
    D_safelog("Net: no application id, networking off\n");
    return;
  }
  application_ = *application;
  connections_ = backend().connections();
  logNotes();
  on_ = true;
}

void CXnetwork::exit() {
  if (!on_) return;
  // stop must come while on_ is still set, because it returns at once on a node that is off.
  stop();
  backend().release();
  on_ = false;
  connections_.clear();
}

const char* CXnetwork::enumConnection(int index) const {
  if (!on_ || index < 0 || index >= int(connections_.size())) return nullptr;
  return connections_[size_t(index)].c_str();
}

// A backend limit of 1400 is kept, 8 becomes 16 and 100000 becomes 65536. The upper bound is also
// the size of writer_, so a stream packet within the limit fits the buffer.
void CXnetwork::readPacketLimit() {
  packetLimit_ = int(std::clamp<uint32_t>(backend().maxMessageSize(), kNetPacketMin, kNetPacketMax));
}

bool CXnetwork::serverCreate(int connection, int maxPlayers, const char* sessionName) {
  if (!on_) return false;
  if (connection < 0 || connection >= int(connections_.size())) {
    D_safelog("Net: connection %i not in the list\n", connection);
    return false;
  }
  // A bad index has returned by now and leaves the running session alone; a host call that fails
  // later does not bring it back.
  leaveSession();
  const std::string session = GLnetCleanName(sessionName, kNetSessionNameMax);
  playerName_ = GLnetCleanName(session.c_str(), kNetPlayerNameMax);
  // One place more than asked: 3 becomes 4, while zero or less is passed as 0.
  const int limit = maxPlayers > 0 ? maxPlayers + 1 : 0;
  const platform::NetId id = backend().host(connection, guidBytes(application_), session, limit);
  logNotes();
  // Neither value can be a player: handlers read 0 as a notice of the layer, and kNetNoPlayer
  // means no session.
  if (id == 0 || id == kNetNoPlayer) return false;
  localId_ = id;
  hosting_ = true;
  readPacketLimit();
  refillPlayers();
  return true;
}

bool CXnetwork::clientCreate(int connection, const char* playerName) {
  if (!on_) return false;
  if (connection < 0 || connection >= int(connections_.size())) {
    D_safelog("Net: connection %i not in the list\n", connection);
    return false;
  }
  const bool ok = backend().search(connection, guidBytes(application_));
  logNotes();
  if (!ok) return false;
  client_ = true;
  clientListRefresh();
  playerName_ = GLnetCleanName(playerName, kNetPlayerNameMax);
  // The list was just rebuilt, so an old index no longer counts. joined_ stays, and clientStart
  // can still recognise the session by its instance.
  currentSession_ = -1;
  return true;
}

// Rebuilds the list, so indexes and name pointers taken from it earlier no longer hold.
void CXnetwork::clientListRefresh() {
  if (!on_) return;
  sessions_.clear();
  for (const platform::NetSessionInfo& s : backend().sessions()) {
    // A session with 4 of 4 players is left out; a maximum of 0 is never full.
    if (s.maxPlayers != 0 && s.players >= s.maxPlayers) continue;
    sessions_.push_back({s.instance, GLnetCleanName(s.name.c_str(), kNetSessionNameMax)});
  }
}

const char* CXnetwork::clientList(int index) const {
  if (index < 0 || index >= int(sessions_.size())) return nullptr;
  return sessions_[size_t(index)].name.c_str();
}

void CXnetwork::leaveSession() {
  // A pending join also has to be left, although localId_ is not set yet.
  if (joining_ || joined_ || hosting_ || localId_ != kNetNoPlayer) backend().leave();
  joining_.reset();
  joined_.reset();
  hosting_ = false;
  localId_ = kNetNoPlayer;
  currentSession_ = -1;
  players_.clear();
}

int CXnetwork::clientStart(int session) {
  if (!on_) return 2;
  const bool listed = session >= 0 && session < int(sessions_.size());
  const platform::NetGuid* chosen = listed ? &sessions_[size_t(session)].instance : nullptr;
  // Compared by instance, not by index, so a refresh that moves the session to another row does
  // not cause a second join.
  if (chosen && joined_ == *chosen) {
    currentSession_ = session;
    return 1;
  }
  // A repeated call carries on with the same join; falling through to leaveSession would cancel
  // it.
  if (chosen && joining_ == *chosen) return pollJoin(session);
  leaveSession();
  // -1 asks only to leave, so it succeeds; other unlisted indexes fail, but they too have left the
  // session.
  if (session == -1) return 1;
  if (!chosen) {
    D_safelog("Net: session %i not in the list\n", session);
    return 2;
  }
  joining_ = *chosen;
  return pollJoin(session);
}

// Needs joining_ set. While the backend reports pending it stays set, and the next clientStart
// gets back here.
int CXnetwork::pollJoin(int session) {
  const platform::NetJoin result = backend().join(*joining_, playerName_);
  logNotes();
  if (result == platform::NetJoin::pending) return 0;
  const platform::NetGuid instance = *joining_;
  joining_.reset();
  if (result == platform::NetJoin::failed) return 2;
  localId_ = backend().ownId();
  joined_ = instance;
  currentSession_ = session;
  readPacketLimit();
  refillPlayers();
  return 1;
}

// localId_ must be set before this, as it decides which entry is the own one. That entry starts
// ready and the others do not.
void CXnetwork::refillPlayers() {
  players_.clear();
  if (!on_) return;
  for (const platform::NetPlayerInfo& p : backend().players())
    players_.push_back({GLnetCleanName(p.name.c_str(), kNetPlayerNameMax), p.id, p.id == localId_});
}

const char* CXnetwork::playerEnum(int index, unsigned* id) const {
  if (index < 0 || index >= int(players_.size())) return nullptr;
  if (id) *id = players_[size_t(index)].id;
  return players_[size_t(index)].name.c_str();
}

void CXnetwork::changeName(const char* name) {
  if (!on_) return;
  const std::string clean = GLnetCleanName(name, kNetPlayerNameMax);
  if (clean == playerName_) return;
  playerName_ = clean;
  // Outside a session the name is only kept, and pollJoin hands it to the backend with the next
  // join.
  if (localId_ == kNetNoPlayer) return;
  if (backend().rename(playerName_) == platform::NetSend::lost) D_safelog("Net: connection lost [B]\n");
  logNotes();
  refillPlayers();
}

void CXnetwork::stop() {
  if (!on_) return;
  leaveSession();
  client_ = false;
  sessions_.clear();
  // handleStream relies on this count: when a handler calls stop, the sender's record is no longer
  // found and the rest of the packet is left.
  streamRecordCount_ = 0;
  streamOpen_ = false;
  streamTarget_ = kNetNoPlayer;
  syncActive_ = false;
  backend().reset();
  logNotes();
}

// ---------------------------------------------------------------- the program's instance

namespace {
CXnetwork* installed = nullptr;
}

CXnetwork& GLnetInstance() {
  static CXnetwork program;
  return installed ? *installed : program;
}

// The node is not owned. The result is null when the program's own was in use, so passing it back
// restores that state.
CXnetwork* GLnetSetInstance(CXnetwork* node) { return std::exchange(installed, node); }

void GLnetInit(const GUID* application, bool listAll) { GLnetInstance().init(application, listAll); }
void GLnetExit() { GLnetInstance().exit(); }
const char* GLnetEnum(int index) { return GLnetInstance().enumConnection(index); }
bool GLnetServerCreate(int connection, int maxPlayers, const char* sessionName) {
  return GLnetInstance().serverCreate(connection, maxPlayers, sessionName);
}
void GLnetServerStart() { GLnetInstance().serverStart(); }
bool GLnetClientCreate(int connection, const char* playerName) {
  return GLnetInstance().clientCreate(connection, playerName);
}
void GLnetClientListRefresh() { GLnetInstance().clientListRefresh(); }
const char* GLnetClientList(int index) { return GLnetInstance().clientList(index); }
int GLnetClientStart(int session) { return GLnetInstance().clientStart(session); }
void GLnetPlayerEnumRefresh() { GLnetInstance().playerEnumRefresh(); }
const char* GLnetPlayerEnum(int index, unsigned* id) { return GLnetInstance().playerEnum(index, id); }
unsigned GLnetOwnId() { return GLnetInstance().ownId(); }
void GLnetChangeName(const char* name) { GLnetInstance().changeName(name); }
void GLnetStop() { GLnetInstance().stop(); }
