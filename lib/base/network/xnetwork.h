// Network play: sessions (connections, hosting, searching, joining, players) and the message transport (single
// messages, streams, the handler table, the receive poll and the barrier) over the platform network layer.
// The state is one CXnetwork; the GLnet* functions act on the program's instance, tests make several nodes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/net.h"

// A 16-byte application or instance id, laid out as its four fields.
struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

// The game's application id: every copy of the game finds the sessions of the others under it.
extern const GUID quelmGuid;

// A message handler: sender (0 for notices the layer makes), type, payload length and payload. The payload is
// valid only during the call.
using TXnetHandler = void (*)(unsigned from, unsigned char type, int len, void* data);

inline constexpr unsigned kNetNoPlayer = 0xFFFFFFFF;
inline constexpr int kNetPlayerNameMax = 27;
inline constexpr int kNetSessionNameMax = 63;
inline constexpr int kNetPayloadMax = 255;
inline constexpr int kNetItemMax = 65535;
inline constexpr int kNetPacketMin = 16;
inline constexpr int kNetPacketMax = 65536;
inline constexpr int kNetStreamRecords = 20;
inline constexpr uint32_t kNetSyncIntervalMs = 51;

inline constexpr uint8_t kNetTypeStream = 224;
inline constexpr uint8_t kNetTypeStreamEnd = 225;
inline constexpr uint8_t kNetTypeSync = 226;
inline constexpr uint8_t kNetTypePlayerLeft = 240;
inline constexpr uint8_t kNetTypeChat = 241;
inline constexpr uint8_t kNetTypeDefault = 255;

struct TXnetSession {
  platform::NetGuid instance{};
  std::string name;
};

struct TXnetNode {
  std::string name;
  unsigned id = kNetNoPlayer;
  bool ready = false;
};

// One entry of the handler table. `user` receives stream items of up to `capacity` bytes.
struct TXnetEvent {
  TXnetHandler handler = nullptr;
  void* user = nullptr;
  int capacity = 0;
};

// Reassembly of one sender's stream. An item is put together in the record's own buffer and copied to the
// handler's buffer when whole, so that senders streaming the same type at once do not mix their bytes.
struct TXnetStreamState {
  unsigned from = 0;
  uint8_t type = 0;              // the item under way
  uint32_t len = 0;              // its length
  uint32_t toCome = 0;           // its bytes still to come
  bool inItem = false;           // a header was read and the item is not complete
  bool deliver = false;          // a handler gets the item when it is complete
  std::vector<uint8_t> staging;  // the item's bytes so far (kept between items: no allocation per item)
};

struct TXnetSettings {
  int receiveBudget = 1024;        // events one receive call handles at most; the rest wait for the next
  uint32_t syncTimeoutMs = 10000;  // the barrier gives up after this long
};

enum class TXnetSyncStep { waiting, done, failed };

class CXnetwork {
 public:
  // A node over the given backend; without one it uses the platform layer's current backend.
  explicit CXnetwork(platform::Net* backend = nullptr);
  CXnetwork(const CXnetwork&) = delete;
  CXnetwork& operator=(const CXnetwork&) = delete;

  // ---- sessions
  // Networking stays off when "GLOPTIONS" holds "nonet" or no application id is given.
  void init(const GUID* application, bool listAll);
  // Leaves the session and switches networking off (program end).
  void exit();
  const char* enumConnection(int index) const;
  bool serverCreate(int connection, int maxPlayers, const char* sessionName);
  void serverStart() { refillPlayers(); }
  bool clientCreate(int connection, const char* playerName);
  void clientListRefresh();
  const char* clientList(int index) const;
  // 0 while the join is pending (call again with the same index), 1 joined or nothing to do, 2 failed.
  int clientStart(int session);
  void playerEnumRefresh() { refillPlayers(); }
  const char* playerEnum(int index, unsigned* id) const;
  unsigned ownId() const { return localId_; }
  void changeName(const char* name);
  // Back to ready: no session, no lists, no stream records; the connections stay.
  void stop();

  // ---- transport
  void send(unsigned to, unsigned char type, int len, const void* data);
  void sendStreamStart(unsigned to);
  void sendStream(unsigned char type, int len, const void* data);
  void sendStreamEnd();
  void addEvent(unsigned char type, TXnetHandler handler, void* user, int capacity);
  void removeEvent(unsigned char type);
  // Handles queued events up to the budget. False when the session is lost.
  bool receive();
  // The barrier: true when every listed player reached it, false when the session was lost or time ran out.
  bool sync();
  void syncBegin();
  TXnetSyncStep syncStep();

  // ---- views and settings
  bool on() const { return on_; }
  bool hosting() const { return hosting_; }
  bool client() const { return client_; }
  int currentSession() const { return currentSession_; }
  int packetLimit() const { return packetLimit_; }
  const std::vector<std::string>& connections() const { return connections_; }
  const std::vector<TXnetSession>& sessions() const { return sessions_; }
  const std::vector<TXnetNode>& players() const { return players_; }
  int streamRecordsInUse() const { return streamRecordCount_; }
  const TXnetEvent& event(unsigned char type) const { return events_[type]; }
  TXnetSettings& settings() { return settings_; }
  // The node whose receive call is running (handlers use it to tell nodes apart), or null.
  static CXnetwork* dispatching();

 private:
  platform::Net& backend() const;
  void logNotes() const;
  void refillPlayers();
  void leaveSession();
  int pollJoin(int session);
  void readPacketLimit();

  bool transmit(unsigned to, const uint8_t* bytes, size_t size, char site);
  void flushStream(char site);
  void handleMessage(unsigned from, std::vector<uint8_t>& bytes);
  void handlePlayerLeft(unsigned id);
  void handleRenamed(unsigned id, const std::vector<uint8_t>& name);
  void handleChat(const std::vector<uint8_t>& text);
  void dispatch(unsigned from, uint8_t type, int len, void* data);
  void handleStream(unsigned from, const uint8_t* data, size_t size);
  TXnetStreamState* streamRecord(unsigned from, bool create);
  void releaseStreamRecord(unsigned from);
  void beginItem(TXnetStreamState& rec, uint8_t type, uint32_t len);
  void completeItem(TXnetStreamState& rec);
  void announceSync();
  void endSync() { syncActive_ = false; }
  bool allReady() const;

  platform::Net* backend_;
  bool on_ = false;
  GUID application_{};
  std::vector<std::string> connections_;
  std::vector<TXnetSession> sessions_;
  std::vector<TXnetNode> players_;
  bool hosting_ = false, client_ = false;
  unsigned localId_ = kNetNoPlayer;
  int currentSession_ = -1;
  std::optional<platform::NetGuid> joined_, joining_;
  std::string playerName_;
  int packetLimit_ = kNetPacketMax;
  TXnetSettings settings_;

  std::array<TXnetEvent, 256> events_{};
  std::vector<uint8_t> writer_;
  unsigned streamTarget_ = kNetNoPlayer;
  bool streamOpen_ = false;
  int streamFill_ = 0;
  std::array<TXnetStreamState, kNetStreamRecords> streamRecords_{};
  int streamRecordCount_ = 0;
  bool inReceive_ = false;

  bool syncActive_ = false;
  uint32_t syncStart_ = 0, syncLastAnnounce_ = 0;
};

// The program's instance, and a swap for tests (null puts the program's own back). Returns the one replaced.
CXnetwork& GLnetInstance();
CXnetwork* GLnetSetInstance(CXnetwork* node);

void GLnetInit(const GUID* application, bool listAll);
void GLnetExit();
const char* GLnetEnum(int index);
bool GLnetServerCreate(int connection, int maxPlayers, const char* sessionName);
void GLnetServerStart();
bool GLnetClientCreate(int connection, const char* playerName);
void GLnetClientListRefresh();
const char* GLnetClientList(int index);
int GLnetClientStart(int session);
void GLnetPlayerEnumRefresh();
const char* GLnetPlayerEnum(int index, unsigned* id);
unsigned GLnetOwnId();
void GLnetChangeName(const char* name);
void GLnetStop();

void GLnetSend(unsigned to, unsigned char type, int len, const void* data);
void GLnetSendStreamStart(unsigned to);
void GLnetSendStream(unsigned char type, int len, const void* data);
void GLnetSendStreamEnd();
// capacity: the size of the user buffer, 0 without one.
void GLnetAddEvent(unsigned char type, TXnetHandler handler, void* user, int capacity);
void GLnetRemoveEvent(unsigned char type);
bool GLnetReceive();
bool GLnetSync();

// A name as the layer keeps it: cut to `max` bytes, control bytes replaced by '?'.
std::string GLnetCleanName(const char* name, int max);
