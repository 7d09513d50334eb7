// Network natives on a test bed whose client is the program's instance: each session native against the
// layer's answer, messages built value by value to the exact wire bytes, stream items sent only when the next
// one begins or the stream ends, and messages that overflow the send buffer refused.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "natives/xsl_natives.h"
#include "script/xsl_kit.h"
#include "support/log_capture.h"
#include "support/net_testbed.h"

namespace {

using testsupport::NetRecord;
using Bytes = std::vector<uint8_t>;

// Runs the script's network natives as node 1 of an in-process test bed and checks what the host
// and the other client receive. The natives work on a global network instance, which the fixture
// points at node 1 and puts back afterwards. A message is begun with a target and a type, filled
// value by value and sent; a stream is started once, takes several begun items and is then ended.
// The small helpers spell out the expected bytes, so le(0x11223344) is 44 33 22 11.
Bytes le(uint32_t w) { return {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)}; }
Bytes lef(float f) {
  uint32_t w;
  std::memcpy(&w, &f, 4);
  return le(w);
}
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class NetNatives : public ::testing::Test {
 protected:
  void SetUp() override { previous = GLnetSetInstance(bed.node(1).net.get()); }
  void TearDown() override {
    // The old instance goes back before the bed is destroyed, or the global pointer would refer to
    // a network that no longer exists.
    GLnetSetInstance(previous);
    // The message being built is kept in globals. Resetting them, with -1 for no target or type,
    // keeps a half-built message out of the next test.
    GLslcppNettarget = GLslcppNettype = -1;
    GLslcppNetsize = 0;
    GLslcppNetbad = false;
  }
  // The reference points into one shared member, so it is good only until the next call of this
  // helper.
  TXslString& text(const char* t) {
    text_ = t;
    return *text_.s();
  }

  testsupport::NetTestbed bed{2};
  CXnetwork* previous = nullptr;
  SLstr<60> text_, out_;
};

TEST_F(NetNatives, SessionNativesGiveTheLayersAnswers) {
  CXnetwork& me = *bed.node(1).net;
  EXPECT_EQ(fC_netconnectionenum(0, *out_.s()), 1);
  EXPECT_EQ(out_.str(), "LOOPBACK (in-process)");
  EXPECT_EQ(fC_netconnectionenum(1, *out_.s()), 0);
  // Past the last connection the string is emptied and doesn't keep the previous name.
  EXPECT_EQ(out_.length, 0);
  EXPECT_EQ(fA_netownid(), int(me.ownId()));
  // Runs past the last player on purpose: where the layer has no name, the native must give 0.
  for (int i = 0; i < 4; ++i) {
    int id = 0;
    const char* name = me.playerEnum(i, nullptr);
    EXPECT_EQ(fD_netplayerenum(i, *out_.s(), id), name ? 1 : 0) << i;
    if (!name) continue;
    EXPECT_EQ(out_.str(), name);
    EXPECT_EQ(unsigned(id), me.players()[size_t(i)].id);
  }
  fB_netchangename(text("Renamed"));
  EXPECT_EQ(me.players()[1].name, "Renamed");
  EXPECT_EQ(fA_netreceive(), 1);
  EXPECT_EQ(fC_netclientcreate(0, text("Again")), 1);
  EXPECT_EQ(fC_netclientlist(0, *out_.s()), 1);
  EXPECT_EQ(out_.str(), "Testbed");
  EXPECT_EQ(fC_netclientlist(1, *out_.s()), 0);
  EXPECT_EQ(fB_netclientstart(0), 1);
  // An index outside the session list gives 2, not the 1 of a start that worked.
  EXPECT_EQ(fB_netclientstart(7), 2);
  EXPECT_EQ(fA_netownid(), -1);
  EXPECT_EQ(fD_netservercreate(0, 3, text("Mine")), 1);
  // The native was asked for 3 players and the session holds 4, one more than the argument.
  EXPECT_EQ(bed.fabric.allSessions().back().maxPlayers, 4);
  fA_netstop();
  EXPECT_EQ(fA_netownid(), -1);
  EXPECT_EQ(fA_netsync(), 1) << "nobody to wait for";
}

TEST_F(NetNatives, MessagesCarryTheValuesInOrderAsLittleEndianBytes) {
  const struct {
    const char* what;
    std::function<void()> build;
    Bytes wire;
  } cases[] = {
      {"nothing", [] {}, {}},
      {"fixed", [] { fB_netsendfixed(0x11223344); }, le(0x11223344)},
      {"negative fixed", [] { fB_netsendfixed(-2); }, le(0xFFFFFFFE)},
      {"float", [] { fB_netsendfloat(1.5f); }, lef(1.5f)},
      {"flag", [] { fB_netsendflag(-1); }, {0xFF}},
      {"string", [this] { fB_netsendstring(text("ab")); }, {'a', 'b', 0}},
      {"vector",
       [] {
         r_vector v{1, -2, 0.25f};
         fB_netsendvector(v);
       },
       lef(1) + lef(-2) + lef(0.25f)},
      {"colour then flag",
       [] {
         r_vector c{0.5f, 0.25f, 1};
         fB_netsendcolor(c);
         fB_netsendflag(1);
       },
       lef(0.5f) + lef(0.25f) + lef(1) + Bytes{1}},
  };
  for (const auto& c : cases) {
    bed.host().got.clear();
    fC_netsendbegin(int(bed.host().id()), 5);
    c.build();
    fA_netsend();
    // Sending closes the message by setting both back to -1, which is why the extra send after the
    // loop finds none begun.
    EXPECT_EQ(GLslcppNettarget, -1) << c.what;
    EXPECT_EQ(GLslcppNettype, -1) << c.what;
    ASSERT_TRUE(bed.pump());
    // A record holds the sender, the type and the bytes. The case that adds no values must still
    // arrive, with an empty body.
    EXPECT_EQ(bed.host().got, (std::vector<NetRecord>{{bed.node(1).id(), 5, c.wire}})) << c.what;
  }
  testsupport::LogCapture log;
  fA_netsend();
  EXPECT_TRUE(log.contains("no message begun"));
}

TEST_F(NetNatives, StreamItemsGoWhenTheNextBeginsOrTheStreamEnds) {
  platform::NetLoopback& mine = *bed.node(1).endpoint;
  // Target 0 reaches everyone else, as both the host and node 2 get the items below.
  fB_netstreamstart(0);
  fB_netstreambegin(7);
  fB_netsendfixed(1);
  fB_netstreambegin(8);
  fB_netsendstring(text("x"));
  EXPECT_EQ(mine.sendCalls(), 0u) << "one packet holds both: nothing is sent before the end";
  fA_netstreamend();
  ASSERT_TRUE(bed.pump());
  const unsigned me = bed.node(1).id();
  const std::vector<NetRecord> expected = {{me, 7, le(1)}, {me, 8, {'x', 0}}};
  EXPECT_EQ(bed.host().got, expected);
  EXPECT_EQ(bed.node(2).got, expected);
}

TEST_F(NetNatives, AMessageOverflowingTheSendBufferIsRefused) {
  // 314 words of 4 bytes are 1256 bytes, the full length expected to arrive.
  const Bytes longest(1256, 3);
  testsupport::LogCapture log;
  fB_netstreamstart(int(bed.host().id()));
  fB_netstreambegin(9);
  for (int i = 0; i < 314; ++i) fB_netsendfixed(0x03030303);  // the longest item the scripts send
  fB_netstreambegin(10);
  // 513 words are 2052 bytes, 4 more than a buffer of 2048 can hold.
  for (int i = 0; i < 513; ++i) fB_netsendfixed(i);  // one word past the buffer
  EXPECT_TRUE(GLslcppNetbad);
  fA_netstreamend();
  ASSERT_TRUE(bed.pump());
  // Item 9 was finished when item 10 began, so the overflow of the second item doesn't take the
  // first one with it.
  EXPECT_EQ(bed.host().got, (std::vector<NetRecord>{{bed.node(1).id(), 9, longest}}));
  EXPECT_EQ(log.lines().size(), 1u);

  fC_netsendbegin(0, 4);
  // Each string takes 52 bytes with its closing zero, so 50 of them need 2600 and overflow the
  // buffer.
  for (int i = 0; i < 50; ++i) fB_netsendstring(text("a long enough text to fill the buffer up to the end"));
  fA_netsend();
  EXPECT_TRUE(log.contains("netsend: message of type 4 does not fit"));
  // A new message must start clean after the refused one; the overflow mark may not carry over to
  // it.
  fC_netsendbegin(0, 4);
  for (int i = 0; i < 64; ++i) fB_netsendfixed(i);  // 256 bytes fit the buffer but not one message
  fA_netsend();
  EXPECT_TRUE(log.contains("Net: message of type 4 with 256 bytes refused"));
  ASSERT_TRUE(bed.pump());
  // Still only item 9 from the stream: neither message of type 4 reached the host.
  EXPECT_EQ(bed.host().got.size(), 1u);
}

}  // namespace
