// Test support: a network game in one process. A host and N clients as CXnetwork nodes on a loopback fabric,
// a manual clock, and recording handlers that keep what each node received, in order.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "network/xnetwork.h"
#include "platform/clock.h"
#include "platform/net_loopback.h"

namespace testsupport {

// One handler call as a node saw it.
struct NetRecord {
  unsigned from = 0;
  int type = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const NetRecord&) const = default;
};

struct NetNode {
  platform::NetLoopback* endpoint = nullptr;
  std::unique_ptr<CXnetwork> net;
  std::vector<NetRecord> got;
  std::map<int, std::vector<uint8_t>> buffers;  // the user buffer of each recorded type

  // Binds a recording handler to a type, with a buffer of `capacity` bytes (none at 0).
  void record(uint8_t type, int capacity);
  unsigned id() const { return net->ownId(); }
};

class NetTestbed {
 public:
  // The host opens "Testbed" for `clients` more players (at least); the clients join in turn; every node's
  // player list holds all, and every node records type 255 with a buffer of `capacity` bytes.
  explicit NetTestbed(int clients, uint32_t maxMessage = 1400, int capacity = 65535);
  ~NetTestbed();
  NetTestbed(const NetTestbed&) = delete;
  NetTestbed& operator=(const NetTestbed&) = delete;

  // A node that is on but in no session.
  NetNode& addNode();
  // A client that joins the host's session now (the others' lists are refreshed); maxMessage other than 0 is
  // its own largest message in place of the fabric's.
  NetNode& addClient(const std::string& name, uint32_t maxMessage = 0);
  // Joins the host's session again after leaving it.
  void rejoin(NetNode& node, uint32_t maxMessage = 0);

  NetNode& host() { return *nodes_[0]; }
  NetNode& node(size_t i) { return *nodes_[i]; }
  size_t size() const { return nodes_.size(); }

  // Receives on every node, in turn, until no queue holds anything; false when a node lost its session.
  bool pump();
  // Runs the barrier on every node in turn, the clock moving `stepMs` a round, until none waits.
  std::vector<TXnetSyncStep> syncAll(uint32_t stepMs = 10);
  void refreshAll();

  platform::NetFabric fabric;
  platform::ManualClock clock{1000};

 private:
  platform::ScopedBackend<platform::Clock> clockScope_{platform::clockSeam(), clock};
  std::vector<std::unique_ptr<NetNode>> nodes_;
  int capacity_;
};

}  // namespace testsupport
