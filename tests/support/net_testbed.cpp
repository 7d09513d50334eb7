// Test support: the in-process network game: nodes on the fabric and the recording handler.
#include "support/net_testbed.h"

#include <algorithm>
#include <stdexcept>

namespace testsupport {
namespace {

// Builds a host and its clients as nodes on one fabric and moves their messages only when a test
// pumps them. Handlers receive no node argument, so this process-wide map leads from the
// dispatching CXnetwork back to the node whose record list gets the call. A node is entered when
// it is made and taken out by the testbed's destructor.
std::map<const CXnetwork*, NetNode*>& registry() {
  static std::map<const CXnetwork*, NetNode*> nodes;
  return nodes;
}

void recordCall(unsigned from, unsigned char type, int len, void* data) {
  CXnetwork* net = CXnetwork::dispatching();
  const auto it = registry().find(net);
  if (it == registry().end()) throw std::logic_error("a recording handler ran outside a testbed node");
  const auto* bytes = static_cast<const uint8_t*>(data);
  // A positive length with no data is kept as that many zero bytes, so the length still shows.
  it->second->got.push_back(
      {from, type,
       len > 0 && bytes ? std::vector<uint8_t>(bytes, bytes + len) : std::vector<uint8_t>(size_t(std::max(len, 0)))});
}

}  // namespace

void NetNode::record(uint8_t type, int capacity) {
  std::vector<uint8_t>& buffer = buffers[type];
  // The network is handed this vector's storage. Map entries do not move, so recording further
  // types leaves the address valid.
  buffer.assign(size_t(std::max(capacity, 0)), 0);
  net->addEvent(type, recordCall, capacity > 0 ? buffer.data() : nullptr, capacity);
}

NetTestbed::NetTestbed(int clients, uint32_t maxMessage, int capacity) : capacity_(capacity) {
  fabric.setMaxMessageSize(maxMessage);
  NetNode& h = addNode();
  // Room for at least 8 lets tests add clients later: 2 clients ask for 8, 12 ask for 12.
  if (!h.net->serverCreate(0, std::max(clients, 8), "Testbed")) throw std::runtime_error("the host cannot open");
  for (int i = 0; i < clients; ++i) addClient("client " + std::to_string(i + 1));
}

NetTestbed::~NetTestbed() {
  for (const auto& n : nodes_) registry().erase(n->net.get());
}

NetNode& NetTestbed::addNode() {
  auto n = std::make_unique<NetNode>();
  n->endpoint = &fabric.endpoint();
  n->net = std::make_unique<CXnetwork>(n->endpoint);
  n->net->init(&quelmGuid, true);
  registry()[n->net.get()] = n.get();
  n->record(kNetTypeDefault, capacity_);
  // The nodes are held by pointer, so references and registry entries survive growth of the
  // vector.
  nodes_.push_back(std::move(n));
  return *nodes_.back();
}

NetNode& NetTestbed::addClient(const std::string& name, uint32_t maxMessage) {
  NetNode& c = addNode();
  if (!c.net->clientCreate(0, name.c_str())) throw std::runtime_error("the client cannot search");
  rejoin(c, maxMessage);
  return c;
}

void NetTestbed::rejoin(NetNode& node, uint32_t maxMessage) {
  node.endpoint->setMaxMessageSize(maxMessage);
  node.net->clientListRefresh();
  if (node.net->clientStart(0) != 1) throw std::runtime_error("the client cannot join");
  refreshAll();
}

void NetTestbed::refreshAll() {
  for (const auto& n : nodes_) n->net->playerEnumRefresh();
}

bool NetTestbed::pump() {
  bool ok = true;
  // Handling a message may queue another on a node already visited, so rounds repeat until one
  // finds every queue empty.
  for (bool busy = true; busy;) {
    busy = false;
    for (const auto& n : nodes_) {
      if (n->endpoint->queued() == 0) continue;
      busy = true;
      // receive() stands before the && so it still runs after an earlier failure.
      ok = n->net->receive() && ok;
    }
  }
  return ok;
}

std::vector<TXnetSyncStep> NetTestbed::syncAll(uint32_t stepMs) {
  std::vector<TXnetSyncStep> steps(nodes_.size(), TXnetSyncStep::waiting);
  // Every node begins before any node steps.
  for (const auto& n : nodes_) n->net->syncBegin();
  while (std::count(steps.begin(), steps.end(), TXnetSyncStep::waiting) > 0) {
    for (size_t i = 0; i < nodes_.size(); ++i)
      if (steps[i] == TXnetSyncStep::waiting) steps[i] = nodes_[i]->net->syncStep();
    // Time moves once a round, after all waiting nodes have stepped.
    clock.advance(stepMs);
  }
  return steps;
}

}  // namespace testsupport
