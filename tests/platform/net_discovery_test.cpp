// Session discovery without a host: addresses and host lists, the loopback guard, the responder's rate limit
// per source, and the searcher keeping only replies to its own queries, one per session, with clean names.
#include "platform/net_discovery.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/environment.h"

namespace {

using namespace platform;

// Drives discovery without a peer: addresses and environment settings are parsed, a responder is
// asked directly, and a searcher is handed encoded replies as if they had come from the network.
// Time is a millisecond argument to each call, so rates and expiry are tested with plain numbers
// and no waiting. A reply counts only if it carries the application id and a nonce the searcher
// sent, so those tests call update first and take the nonce from it.
const NetGuid kApp = {0xA1, 2, 3};
const NetGuid kOtherApp = {0xB2, 2, 3};

// Makes a distinct session id for each n; the remaining bytes are zero.
NetGuid instance(uint8_t n) { return NetGuid{n, 0x5E}; }

TEST(NetAddresses, AreReadWithOrWithoutTheirPort) {
  struct Case {
    const char* text;
    std::optional<NetAddress> want;
  };
  // A missing port takes the default passed in, 28470 here. An empty port, trailing characters, a
  // missing address or a port over 65535 makes the whole text invalid.
  const std::vector<Case> cases = {
      {"127.0.0.1", NetAddress{kNetLocalhost, 28470}},
      {"127.0.0.1:99", NetAddress{kNetLocalhost, 99}},
      {"10.1.2.3:65535", NetAddress{0x0A010203, 65535}},
      {"127.0.0.1:65536", std::nullopt},
      {"127.0.0.1:", std::nullopt},
      {"127.0.0.1:9x", std::nullopt},
      {":99", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(netParseAddress(c.text, 28470), c.want) << c.text;
  EXPECT_EQ(netAddressText({0x0A010203, 7}), "10.1.2.3:7");

  std::vector<std::string> notes;
  const std::vector<NetAddress> list = netParseHosts(" 127.0.0.1:5, bad:port ,,10.0.0.9", 28470, notes);
  // Blanks are trimmed and empty entries skipped without a note; only the entry that cannot be
  // read leaves one.
  EXPECT_EQ(list, (std::vector<NetAddress>{{kNetLocalhost, 5}, {0x0A000009, 28470}}));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("bad:port"), std::string::npos);
}

TEST(NetAddresses, TheLoopbackGuardRefusesOnlyOutsideAddressesWhenSet) {
  FakeEnvironment env;
  // Declared after env, so the seam is restored before the fake environment goes away.
  ScopedBackend<Environment> scope(environmentSeam(), env);
  std::vector<std::string> notes;
  EXPECT_TRUE(netSendAllowed({0x0A000001, 1}, notes)) << "unset: anything goes";
  env.set("QUELM_NET_LOOPBACK_ONLY", "1");
  EXPECT_TRUE(netSendAllowed({kNetLocalhost, 1}, notes));
  EXPECT_TRUE(netSendAllowed({0x7F0000FE, 1}, notes));
  EXPECT_TRUE(notes.empty());
  EXPECT_FALSE(netSendAllowed({0x0A000001, 1}, notes));
  // The broadcast address counts as outside too, and each refusal adds a note of its own.
  EXPECT_FALSE(netSendAllowed({0xFFFFFFFF, 1}, notes));
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[0].find("10.0.0.1:1"), std::string::npos);
}

TEST(NetAddresses, GamePortAndHostListComeFromTheEnvironment) {
  FakeEnvironment env;
  ScopedBackend<Environment> scope(environmentSeam(), env);
  std::vector<std::string> notes;
  EXPECT_EQ(netGamePort(), kNetDefaultPort);
  EXPECT_EQ(netDirectHosts(notes), (std::vector<NetAddress>{{kNetLocalhost, kNetDefaultPort}}));
  env.set("QUELM_NET_PORT", "4000");
  env.set("QUELM_NET_HOSTS", "127.0.0.2,127.0.0.3:9");
  EXPECT_EQ(netDirectHosts(notes), (std::vector<NetAddress>{{0x7F000002, 4000}, {0x7F000003, 9}}));
  env.set("QUELM_NET_PORT", "70000");
  EXPECT_EQ(netGamePort(), kNetDefaultPort) << "an unusable port falls back";
}

TEST(DiscoveryResponder, AnswersTenQueriesASecondPerSourceAndOnlyWholeOnes) {
  DiscoveryResponder responder(10);
  const DiscoveryReply self{kApp, 0, instance(1), 1, 8, "Arena"};
  const NetAddress a{kNetLocalhost, 1000}, b{kNetLocalhost, 1001};
  int answered = 0;
  // The hundred queries come within 5000 to 5099 ms, so they all fall into one second and only ten
  // are answered.
  for (uint32_t i = 0; i < 100; ++i)
    if (const auto reply = responder.answer(wireEncodeQuery({kApp, i}), a, self, 5000 + i)) {
      ++answered;
      EXPECT_EQ(wireDecodeReply(*reply)->nonce, i);
    }
  EXPECT_EQ(answered, 10);
  EXPECT_TRUE(responder.answer(wireEncodeQuery({kApp, 1}), b, self, 5100)) << "another source has its own rate";
  // 6000 is a full second after this source's first query at 5000, so it is answered again.
  EXPECT_TRUE(responder.answer(wireEncodeQuery({kApp, 1}), a, self, 6000)) << "a second later";

  const WireBytes query = wireEncodeQuery({kApp, 1});
  // By 9000 source b has long been quiet, so the refusals here and below come from the content and
  // not from the rate.
  EXPECT_FALSE(responder.answer(std::span(query).first(query.size() - 1), b, self, 9000)) << "short";
  EXPECT_FALSE(responder.answer(wireEncodeQuery({kOtherApp, 1}), b, self, 9000)) << "another game";
  const WireBytes reply = wireEncodeReply(self);
  EXPECT_LE(reply.size(), query.size()) << "never more out than in";
}

class DiscoverySearcher : public testing::Test {
 protected:
  // Under the guard a mistake in a target address cannot send a query off the machine.
  DiscoverySearcher() { env_.set("QUELM_NET_LOOPBACK_ONLY", "1"); }
  FakeEnvironment env_;
  ScopedBackend<Environment> scope_{environmentSeam(), env_};
};

TEST_F(DiscoverySearcher, KeepsRepliesToItsOwnQueriesOncePerSession) {
  // Nobody listens on this port: the queries go nowhere, the test hands the replies in itself.
  DiscoverySearch search(kApp, {{kNetLocalhost, 9}}, false);
  ASSERT_TRUE(search.open());
  search.update(1000);
  ASSERT_EQ(search.nonces().size(), 1u);
  const uint32_t nonce = search.nonces()[0];
  const NetAddress from{kNetLocalhost, 4000};
  search.take(wireEncodeReply({kApp, nonce + 1, instance(1), 1, 8, "stale"}), from, 1000);
  search.take(wireEncodeReply({kOtherApp, nonce, instance(1), 1, 8, "other"}), from, 1000);
  EXPECT_TRUE(search.found().empty()) << "another nonce or another game";
  // Three replies with the same instance make one entry; the player counts 0, 1 and 2 show that
  // the last one replaces the others.
  for (int i = 0; i < 3; ++i) search.take(wireEncodeReply({kApp, nonce, instance(1), uint8_t(i), 8, "A"}), from, 1000);
  search.take(wireEncodeReply({kApp, nonce, instance(2), 1, 8, "B"}), {kNetLocalhost, 4001}, 1000);
  ASSERT_EQ(search.found().size(), 2u);
  EXPECT_EQ(search.found()[0].reply.players, 2) << "the latest reply of a session counts";
  EXPECT_EQ(search.found()[1].address, (NetAddress{kNetLocalhost, 4001}));
  // 57 more instances would make 59 sessions, but the list stops growing at 32.
  for (uint8_t i = 3; i < 60; ++i) search.take(wireEncodeReply({kApp, nonce, instance(i), 1, 8, "x"}), from, 1000);
  EXPECT_EQ(search.found().size(), 32u);
}

TEST_F(DiscoverySearcher, SessionsOfNamedHostsStandInTheListsOrderHoweverTheyAnswer) {
  // Six named hosts answer last to first, one twice; a host the list does not name answers between them.
  std::vector<NetAddress> hosts;
  for (uint16_t i = 0; i < 6; ++i) hosts.push_back({kNetLocalhost, uint16_t(5000 + i)});
  DiscoverySearch search(kApp, hosts, false);
  search.update(1000);
  const uint32_t nonce = search.nonces()[0];
  // A negative host stands for a sender that is not in the list. The single nonce serves the whole
  // test, so replies to the first query still count after later updates.
  const auto answer = [&](int host, uint8_t id, uint32_t at) {
    const NetAddress from = host < 0 ? NetAddress{kNetLocalhost, 4000} : hosts[size_t(host)];
    search.take(wireEncodeReply({kApp, nonce, instance(id), 1, 8, "S" + std::to_string(id)}), from, at);
  };
  for (int host = 5; host >= 3; --host) answer(host, uint8_t(10 + host), 1000);
  answer(-1, 99, 1001);
  for (int host = 2; host >= 0; --host) answer(host, uint8_t(10 + host), 1002);
  answer(4, 14, 1003);
  std::vector<std::string> names;
  for (const FoundSession& f : search.found()) names.push_back(f.reply.name);
  // Named hosts stand by their place in the list, whatever the order of arrival, and S99 from the
  // unnamed host comes last.
  EXPECT_EQ(names, (std::vector<std::string>{"S10", "S11", "S12", "S13", "S14", "S15", "S99"}));
  // A session forgotten and found again goes back to its host's place.
  search.update(4002);
  for (const int host : {4, 1, 0}) answer(host, uint8_t(10 + host), 4002);
  search.update(4600);
  // S12, S13, S15 and S99 were last heard between 1000 and 1002 and are gone at 4600. S10, S11 and
  // S14 answered again at 4002 and stay.
  ASSERT_EQ(search.found().size(), 3u) << "four silent too long";
  answer(2, 12, 4600);
  names.clear();
  for (const FoundSession& f : search.found()) names.push_back(f.reply.name);
  EXPECT_EQ(names, (std::vector<std::string>{"S10", "S11", "S12", "S14"}));
}

// The update at 1500 comes only 500 ms after the first query and sends none; the one at 2000 sends
// the second, with its own nonce.
TEST_F(DiscoverySearcher, ResendsAtMostOnceASecondAndForgetsSilentSessions) {
  DiscoverySearch search(kApp, {{kNetLocalhost, 9}}, false);
  search.update(1000);
  search.update(1500);
  EXPECT_EQ(search.nonces().size(), 1u);
  search.update(2000);
  EXPECT_EQ(search.nonces().size(), 2u);
  search.take(wireEncodeReply({kApp, search.nonces()[1], instance(1), 1, 8, "A"}), {kNetLocalhost, 4000}, 2000);
  // Last heard at 2000, the session is still listed after 3400 ms and forgotten after 3500.
  search.update(5400);
  EXPECT_EQ(search.found().size(), 1u);
  search.update(5500);
  EXPECT_TRUE(search.found().empty());
}

TEST_F(DiscoverySearcher, ALanSearchUnderTheLoopbackGuardSendsNothingAndSaysSo) {
  const std::vector<NetAddress> targets = netBroadcastTargets(kNetDefaultPort);
  ASSERT_EQ(targets[0], (NetAddress{0xFFFFFFFF, kNetDefaultPort}));
  DiscoverySearch search(kApp, targets, true);
  search.update(1000);
  const std::vector<std::string> notes = search.takeNotes();
  // Each refused target leaves one note, in the order of the targets, and the note names both the
  // address and the setting that stopped it.
  ASSERT_EQ(notes.size(), targets.size());
  for (size_t i = 0; i < notes.size(); ++i) {
    EXPECT_NE(notes[i].find(netAddressText(targets[i])), std::string::npos);
    EXPECT_NE(notes[i].find("QUELM_NET_LOOPBACK_ONLY"), std::string::npos);
  }
}

}  // namespace
