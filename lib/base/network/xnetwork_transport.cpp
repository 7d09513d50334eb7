// Network transport: single messages, streams split into packets under the session's limit and put back
// together per sender, the handler table, the receive poll with its budget, and the barrier. Peers may be
// hostile: every length is checked, a refused packet is logged once and the next one is handled as usual.
#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

#include "debug/lib/libmain.h"
#include "network/xnetwork.h"
#include "platform/clock.h"

namespace {

// Sends and receives the node's traffic and builds a ready barrier on it. A single message is a
// type byte and its payload; a stream packet starts with 224 and carries items, each a type, a
// two-byte length and bytes that may run on into later packets. receive polls the backend and
// routes each event to a handler, stream items only once they are whole. syncStep calls receive
// itself, so ordinary messages are still handled while the barrier waits. Handlers run inside
// receive and may stop the node or rebind types, so stream code looks its state up again after
// calling one.
CXnetwork* dispatchingNode = nullptr;

// Marks a node as receiving for the length of a receive call, also when a handler throws.
class ReceiveScope {
 public:
  // The previous node is kept because a handler of one node may call receive on another;
  // dispatching() then names the outer node again when the inner call ends.
  ReceiveScope(CXnetwork* node, bool& flag) : flag_(flag), previous_(std::exchange(dispatchingNode, node)) {
    flag_ = true;
  }
  ~ReceiveScope() {
    flag_ = false;
    dispatchingNode = previous_;
  }
  ReceiveScope(const ReceiveScope&) = delete;
  ReceiveScope& operator=(const ReceiveScope&) = delete;

 private:
  bool& flag_;
  CXnetwork* previous_;
};

uint32_t nowMs() { return platform::clock().milliseconds(); }

}  // namespace

CXnetwork* CXnetwork::dispatching() { return dispatchingNode; }

// ---------------------------------------------------------------- sending

bool CXnetwork::transmit(unsigned to, const uint8_t* bytes, size_t size, char site) {
  // The site letter only tells the log which caller sent the packet. A packet that was not sent is
  // not tried again here.
  const platform::NetSend result = backend().send(to, {bytes, size});
  if (result == platform::NetSend::lost) D_safelog("Net: connection lost [%c]\n", site);
  logNotes();
  return result == platform::NetSend::sent;
}

void CXnetwork::send(unsigned to, unsigned char type, int len, const void* data) {
  if (!on_) return;
  // Type 224 would be read as a stream packet.
  if (type == kNetTypeStream || len < 0 || len > kNetPayloadMax || (len > 0 && !data)) {
    D_safelog("Net: message of type %i with %i bytes refused\n", int(type), len);
    return;
  }
  // The length is not sent, since the receiver takes it from the packet size: a payload of 3 bytes
  // makes a frame of 4.
  uint8_t frame[1 + kNetPayloadMax];
  frame[0] = type;
  if (len > 0) std::memcpy(frame + 1, data, size_t(len));
  transmit(to, frame, size_t(len) + 1, 'A');
}

void CXnetwork::flushStream(char site) {
  transmit(streamTarget_, writer_.data(), size_t(streamFill_), site);
  // Byte 0 still holds the stream marker, so the next packet is filled from index 1.
  streamFill_ = 1;
}

void CXnetwork::sendStreamStart(unsigned to) {
  if (!on_) return;
  if (streamOpen_) {
    D_safelog("Net: stream started while one was open; the open one is ended\n");
    // The open stream gets its end mark first, so its receiver can release the record before the
    // new stream begins.
    sendStreamEnd();
  }
  writer_[0] = kNetTypeStream;
  streamTarget_ = to;
  streamFill_ = 1;
  streamOpen_ = true;
}

void CXnetwork::sendStream(unsigned char type, int len, const void* data) {
  if (!on_) return;
  // Types 224 and 225 would be read as a stream packet and its end.
  const bool reserved = type == kNetTypeStream || type == kNetTypeStreamEnd;
  if (!streamOpen_ || reserved || len < 0 || len > kNetItemMax || (len > 0 && !data)) {
    D_safelog("Net: stream item of type %i with %i bytes refused%s\n", int(type), len,
              streamOpen_ ? "" : " (no open stream)");
    return;
  }
  const int cap = packetLimit_;
  // A header is never split, as the receiver drops a stream with a cut one, and the last byte of a
  // packet is kept for the end mark. With a limit of 16, a fill of 11 takes the header up to 14
  // and one data byte to 15; a fill of 12 is flushed first.
  if (streamFill_ + 3 >= cap - 1) flushStream('C');
  uint8_t* out = writer_.data();
  out[streamFill_] = type;
  // Low byte first: a length of 300 is written as 44, 1.
  out[streamFill_ + 1] = uint8_t(len);
  out[streamFill_ + 2] = uint8_t(len >> 8);
  streamFill_ += 3;
  const auto* in = static_cast<const uint8_t*>(data);
  int remaining = len;
  while (remaining > 0) {
    // At least 1, because the header check left room for a data byte. With a limit of 16, a
    // 40-byte item at the start of a stream goes out in pieces of 11, 14, 14 and 1.
    const int n = std::min(remaining, cap - streamFill_ - 1);
    std::memcpy(out + streamFill_, in, size_t(n));
    in += n;
    remaining -= n;
    streamFill_ += n;
    // Flushed only when bytes remain, so the last piece waits in the buffer and shares its packet
    // with the next item or the end mark.
    if (remaining > 0) flushStream('D');
  }
}

void CXnetwork::sendStreamEnd() {
  if (!on_ || !streamOpen_) return;
  // This fits without a flush, because sendStream leaves one byte free below the limit.
  writer_[size_t(streamFill_)] = kNetTypeStreamEnd;
  ++streamFill_;
  flushStream('E');
  streamOpen_ = false;
  streamTarget_ = kNetNoPlayer;
}

// ---------------------------------------------------------------- the handler table

void CXnetwork::addEvent(unsigned char type, TXnetHandler handler, void* user, int capacity) {
  if (type == kNetTypeStream || type == kNetTypeSync) {
    D_safelog("Net: type %i belongs to the layer; handler not bound\n", int(type));
    return;
  }
  // A binding without a buffer, or with a negative capacity, gets 0. The stream code compares
  // capacity as unsigned, where a negative value would look huge.
  events_[type] = {handler, user, user ? std::max(capacity, 0) : 0};
}

// user and capacity stay behind but are not used: lookups test the handler first and fall back to
// the whole default entry, its buffer included.
void CXnetwork::removeEvent(unsigned char type) { events_[type].handler = nullptr; }

// The default handler gets the original type. Data is passed as given, not through the entry's
// user buffer, which serves stream items only.
void CXnetwork::dispatch(unsigned from, uint8_t type, int len, void* data) {
  const TXnetHandler h = events_[type].handler ? events_[type].handler : events_[kNetTypeDefault].handler;
  if (h) h(from, type, len, data);
}

// ---------------------------------------------------------------- receiving

bool CXnetwork::receive() {
  // A node that is off reports no loss, so a caller can poll without asking whether networking
  // runs.
  if (!on_) return true;
  if (inReceive_) {
    D_safelog("Net: receive called from inside a handler; ignored\n");
    return true;
  }
  ReceiveScope scope(this, inReceive_);
  // Dropped messages count against the budget too, so a flood of bad packets cannot hold the
  // caller in this loop.
  for (int handled = 0; handled < settings_.receiveBudget; ++handled) {
    platform::NetEvent e = backend().poll();
    logNotes();
    switch (e.kind) {
      case platform::NetEventKind::none:
        return true;
      case platform::NetEventKind::sessionLost:
        // The loss is told by the result alone; the player list and localId_ stay until the
        // session is left. Events still queued are not read in this call.
        return false;
      case platform::NetEventKind::message:
        handleMessage(e.from, e.bytes);
        break;
      case platform::NetEventKind::playerLeft:
        handlePlayerLeft(e.from);
        break;
      case platform::NetEventKind::renamed:
        handleRenamed(e.from, e.bytes);
        break;
      case platform::NetEventKind::chat:
        handleChat(e.bytes);
        break;
    }
  }
  return true;
}

void CXnetwork::handleMessage(unsigned from, std::vector<uint8_t>& bytes) {
  // Messages under the node's own id are ignored, which is why syncBegin marks the own entry ready
  // by itself.
  if (from == localId_) return;
  // Handlers take sender 0 for a notice of the layer, so no message may arrive under it.
  if (from == 0 || from == kNetNoPlayer) {
    D_safelog("Net: message from the invalid id %u dropped\n", from);
    return;
  }
  if (bytes.empty() || bytes.size() > size_t(kNetPacketMax)) {
    D_safelog("Net: message of %zu bytes from %u dropped\n", bytes.size(), from);
    return;
  }
  const uint8_t type = bytes[0];
  if (type == kNetTypeStream) return handleStream(from, bytes.data() + 1, bytes.size() - 1);
  if (type == kNetTypeSync) {
    // Outside a barrier the announcement is ignored. A peer still waiting repeats it, so a node
    // that enters later hears it then.
    if (syncActive_)
      for (TXnetNode& n : players_)
        if (n.id == from) n.ready = true;
    return;
  }
  dispatch(from, type, int(bytes.size() - 1), bytes.data() + 1);
}

void CXnetwork::handlePlayerLeft(unsigned id) {
  // Done before the list is searched, because a sender can hold a stream record without being a
  // listed player.
  releaseStreamRecord(id);
  const auto it = std::find_if(players_.begin(), players_.end(), [&](const TXnetNode& n) { return n.id == id; });
  if (it == players_.end()) return;
  // Removed before the notice, so the handler sees the list without this player. A barrier also
  // stops waiting for it.
  players_.erase(it);
  // Low byte first: id 0x01020304 is passed as 04 03 02 01.
  uint8_t data[4] = {uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
  dispatch(0, kNetTypePlayerLeft, 4, data);
}

void CXnetwork::handleRenamed(unsigned id, const std::vector<uint8_t>& name) {
  // Ends at the first zero byte, or takes all bytes when there is none.
  const std::string text(name.begin(), std::find(name.begin(), name.end(), uint8_t(0)));
  for (TXnetNode& n : players_)
    if (n.id == id) n.name = GLnetCleanName(text.c_str(), kNetPlayerNameMax);
}

void CXnetwork::handleChat(const std::vector<uint8_t>& text) {
  const auto end = std::find(text.begin(), text.end(), uint8_t(0));
  // Unlike a name, the text is refused without a zero byte, since the handler gets the raw bytes
  // and may read them as a C string.
  if (end == text.end()) {
    D_safelog("Net: chat text of %zu bytes without its end dropped\n", text.size());
    return;
  }
  // Includes the zero and drops what follows: "hi", a zero and more bytes give a length of 3. The
  // copy gives the handler writable bytes.
  std::vector<uint8_t> copy(text.begin(), end + 1);
  dispatch(0, kNetTypeChat, int(copy.size()), copy.data());
}

// ---------------------------------------------------------------- stream reassembly

TXnetStreamState* CXnetwork::streamRecord(unsigned from, bool create) {
  // Records in use fill the front of the array without gaps, so the count bounds the search and
  // names the next free slot.
  for (int i = 0; i < streamRecordCount_; ++i)
    if (streamRecords_[size_t(i)].from == from) return &streamRecords_[size_t(i)];
  if (!create || streamRecordCount_ >= kNetStreamRecords) return nullptr;
  TXnetStreamState& rec = streamRecords_[size_t(streamRecordCount_++)];
  rec.from = from;
  rec.inItem = rec.deliver = false;
  rec.toCome = 0;
  return &rec;
}

void CXnetwork::releaseStreamRecord(unsigned from) {
  for (int i = 0; i < streamRecordCount_; ++i) {
    if (streamRecords_[size_t(i)].from != from) continue;
    // Swapped, not overwritten, so both staging buffers keep their memory. The last record moves
    // into the gap, so a pointer held across a release may show another sender's stream.
    std::swap(streamRecords_[size_t(i)], streamRecords_[size_t(streamRecordCount_ - 1)]);
    --streamRecordCount_;
    return;
  }
}

void CXnetwork::beginItem(TXnetStreamState& rec, uint8_t type, uint32_t len) {
  rec.type = type;
  rec.len = rec.toCome = len;
  rec.inItem = true;
  // Stays false on each early return below. The item's bytes are then still counted off but not
  // stored, which keeps the stream in step for the items after it.
  rec.deliver = false;
  rec.staging.clear();
  const TXnetEvent& e = events_[type].handler ? events_[type] : events_[kNetTypeDefault];
  if (!e.handler) return;  // nobody takes this type: its bytes are passed over
  // An empty item needs no buffer; its handler is called with length 0.
  if (len > 0 && !e.user) {
    D_safelog("Net: stream item of type %i (%u bytes) from %u has no buffer; skipped\n", int(type), len, rec.from);
    return;
  }
  if (len > uint32_t(e.capacity)) {
    D_safelog("Net: stream item of type %i (%u bytes) from %u exceeds its buffer of %i; skipped\n", int(type), len,
              rec.from, e.capacity);
    return;
  }
  rec.deliver = true;
  // len comes from two bytes, so a peer can make this reserve at most 65535 bytes.
  rec.staging.reserve(len);
}

void CXnetwork::completeItem(TXnetStreamState& rec) {
  // Cleared before the handler runs, so the record already stands between items during the call.
  rec.inItem = false;
  if (!rec.deliver) return;
  rec.deliver = false;
  // The binding is read again: a handler may have changed it while the item came in.
  const TXnetEvent& e = events_[rec.type].handler ? events_[rec.type] : events_[kNetTypeDefault];
  if (!e.handler || (rec.len > 0 && (!e.user || rec.len > uint32_t(e.capacity)))) {
    D_safelog("Net: handler of type %i changed while an item came in; item dropped\n", int(rec.type));
    return;
  }
  if (rec.len > 0) std::memcpy(e.user, rec.staging.data(), rec.len);
  e.handler(rec.from, rec.type, int(rec.len), e.user);
}

void CXnetwork::handleStream(unsigned from, const uint8_t* data, size_t size) {
  // The first packet of a sender creates the record, and later ones find it with any unfinished
  // item still in it.
  TXnetStreamState* rec = streamRecord(from, true);
  if (!rec) {
    D_safelog("Net: stream packet from %u refused: %i streams under way\n", from, kNetStreamRecords);
    return;
  }
  // A handler that throws ends this sender's stream: what follows would be out of step.
  struct Guard {
    CXnetwork& net;
    unsigned from;
    bool armed = true;
    // Armed until the packet has been read to its end, so the early returns below also drop the
    // record.
    ~Guard() {
      if (armed) net.releaseStreamRecord(from);
    }
  } guard{*this, from};

  size_t i = 0;
  while (i < size) {
    if (rec->inItem) {
      // Takes what the packet holds but not past the item: with 29 bytes to come and 14 left here
      // it takes 14, and 15 wait for the next packet.
      const size_t n = std::min<size_t>(rec->toCome, size - i);
      if (rec->deliver) rec->staging.insert(rec->staging.end(), data + i, data + i + n);
      i += n;
      rec->toCome -= uint32_t(n);
      if (rec->toCome == 0) {
        completeItem(*rec);
        // The handler may have stopped the layer; find the record again.
        if (!(rec = streamRecord(from, false))) return;
      }
      continue;
    }
    const uint8_t type = data[i];
    if (type == kNetTypeStreamEnd) {
      if (i + 1 < size) D_safelog("Net: %zu bytes after the end of a stream from %u ignored\n", size - i - 1, from);
      return;  // the guard releases the record
    }
    // sendStream refuses this type, so finding it where a header should be means the bytes are out
    // of step.
    if (type == kNetTypeStream) {
      D_safelog("Net: stream from %u holds an item of type %i; stream dropped\n", from, int(type));
      return;
    }
    // Senders flush before a header that would not fit, so a stream in step has all three bytes
    // here.
    if (size - i < 3) {
      D_safelog("Net: stream from %u has an item header cut by the packet end; stream dropped\n", from);
      return;
    }
    // Bytes 44 and 1 give 44 + 256 = 300.
    beginItem(*rec, type, uint32_t(data[i + 1]) | uint32_t(data[i + 2]) << 8);
    i += 3;
    // An empty item is completed here. If its header ends the packet, the loop stops, and the item
    // would otherwise wait for the sender's next packet.
    if (rec->toCome == 0) {
      completeItem(*rec);
      if (!(rec = streamRecord(from, false))) return;
    }
  }
  // The packet is used up but the stream is still open, so the record is kept for the next one.
  guard.armed = false;
}

// ---------------------------------------------------------------- the barrier

void CXnetwork::announceSync() {
  const uint8_t request = kNetTypeSync;
  transmit(platform::kNetEveryone, &request, 1, 'F');
}

// True for an empty list, so a node without a session passes the barrier on its first step.
bool CXnetwork::allReady() const {
  return std::all_of(players_.begin(), players_.end(), [](const TXnetNode& n) { return n.ready; });
}

void CXnetwork::syncBegin() {
  // Flags from an earlier barrier are cleared, or this one could end before the peers have reached
  // it.
  for (TXnetNode& n : players_) n.ready = n.id == localId_;
  syncActive_ = true;
  syncStart_ = syncLastAnnounce_ = nowMs();
  if (on_) announceSync();
}

TXnetSyncStep CXnetwork::syncStep() {
  if (!syncActive_) return TXnetSyncStep::failed;
  bool received = false;
  try {
    received = receive();
  } catch (...) {
    // A handler's exception leaves through here; the barrier is closed first, so later steps fail
    // instead of going on with a stale one.
    endSync();
    throw;
  }
  if (!received) {
    endSync();
    return TXnetSyncStep::failed;
  }
  // Tested before the timeout, so a last announcement read in the same step still counts as
  // success.
  if (allReady()) {
    // Said once more on leaving, so that a peer that entered late hears of this node in any case.
    if (on_) announceSync();
    endSync();
    return TXnetSyncStep::done;
  }
  const uint32_t now = nowMs();
  // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
  if (now - syncStart_ >= settings_.syncTimeoutMs) {
    D_safelog("Net: sync timed out after %u ms\n", now - syncStart_);
    endSync();
    return TXnetSyncStep::failed;
  }
  // Repeated because peers that have not entered the barrier ignore the announcement; the interval
  // keeps a fast loop from sending one on each step.
  if (now - syncLastAnnounce_ >= kNetSyncIntervalMs) {
    announceSync();
    syncLastAnnounce_ = now;
  }
  return TXnetSyncStep::waiting;
}

// Blocks the caller until a step is done or has failed. Handlers for other messages run in the
// meantime, so the state they change may differ on return.
bool CXnetwork::sync() {
  syncBegin();
  TXnetSyncStep step;
  while ((step = syncStep()) == TXnetSyncStep::waiting) {
    backend().wait(1);
    std::this_thread::yield();
  }
  return step == TXnetSyncStep::done;
}

// ---------------------------------------------------------------- the program's instance

void GLnetSend(unsigned to, unsigned char type, int len, const void* data) {
  GLnetInstance().send(to, type, len, data);
}
void GLnetSendStreamStart(unsigned to) { GLnetInstance().sendStreamStart(to); }
void GLnetSendStream(unsigned char type, int len, const void* data) { GLnetInstance().sendStream(type, len, data); }
void GLnetSendStreamEnd() { GLnetInstance().sendStreamEnd(); }
void GLnetAddEvent(unsigned char type, TXnetHandler handler, void* user, int capacity) {
  GLnetInstance().addEvent(type, handler, user, capacity);
}
void GLnetRemoveEvent(unsigned char type) { GLnetInstance().removeEvent(type); }
bool GLnetReceive() { return GLnetInstance().receive(); }
bool GLnetSync() { return GLnetInstance().sync(); }
