// Network wire: the bounded reader's sticky error, session packets and discovery datagrams round-tripped and
// refused when short, long, of the wrong direction or trailing bytes, names cut and cleaned.
#include "platform/net_wire.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

const NetGuid kWireApp = {0xA1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xA0};
const NetGuid kInstance = {0x11, 0x22, 0x33};

TEST(WireReader, ReadsLittleEndianAndKeepsItsFirstError) {
  // Laid out as one u8, a u16 (34 12 gives 0x1234), a u32 (78 56 34 12 gives 0x12345678), then a
  // length byte of 2 and its two letters, with nothing left over.
  const uint8_t bytes[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x02, 'h', 'i'};
  WireReader r(bytes);
  EXPECT_EQ(r.u8(), 0x01);
  EXPECT_EQ(r.u16(), 0x1234);
  EXPECT_EQ(r.u32(), 0x12345678u);
  // The argument is the longest length accepted, not the number of letters to read; that comes
  // from the length byte.
  EXPECT_EQ(r.text(5), "hi");
  EXPECT_TRUE(r.ok());
  // A read that fails returns a value and records the error, so a run of reads can be checked once
  // at its end.
  EXPECT_EQ(r.u8(), 0) << "past the end reads zero";
  EXPECT_STREQ(r.error(), "packet ends early");
  r.fail("later");
  EXPECT_STREQ(r.error(), "packet ends early") << "the first error stays";
  EXPECT_TRUE(r.rest().empty());

  // All four letters are present, but the length byte 4 is over the limit of 3, so the text comes
  // back empty.
  const uint8_t longText[] = {4, 'a', 'b', 'c', 'd'};
  WireReader t(longText);
  EXPECT_EQ(t.text(3), "");
  EXPECT_STREQ(t.error(), "text too long");
  // Only the length byte and two of its four letters are in view. The limit of 10 would allow the
  // text, so the error comes from the end of the data.
  WireReader cut(std::span<const uint8_t>(longText, 3));
  cut.text(10);
  EXPECT_FALSE(cut.ok()) << "a text that runs past the end";
}

TEST(WireSession, ControlOpsRoundTripInTheirDirection) {
  // The welcome includes a player with an empty name, which must survive the trip like the others.
  const std::vector<WireControl> cases = {
      wireHello(kWireApp, 7, "Anna"),
      wireRename("Bert"),
      wireChat("hello all"),
      wireBye(),
      wireWelcome(3, kInstance, {{1, "Host"}, {2, "Anna"}, {3, ""}}),
      wireRefuse(WireRefuse::full),
      wireJoined(4, "Cleo"),
      wireLeft(4),
      wireRenamed(2, "Dora"),
      wireHostChat("x"),
  };
  for (const WireControl& c : cases) {
    SCOPED_TRACE(int(c.op));
    const WireBytes bytes = wireEncodeControl(c);
    const WirePacket right = wireHostOp(c.op) ? wireDecodeFromHost(bytes) : wireDecodeFromClient(bytes);
    ASSERT_TRUE(right.ok()) << right.error;
    EXPECT_TRUE(right.control);
    EXPECT_EQ(right.ctl, c);
    // The wrong decoder may refuse the packet or take it for a plain message; only a control
    // result fails the test.
    const WirePacket wrong = wireHostOp(c.op) ? wireDecodeFromClient(bytes) : wireDecodeFromHost(bytes);
    EXPECT_FALSE(wrong.ok() && wrong.control) << "an op read in the other direction is never a control op";
  }
}

TEST(WireSession, MessagesCarryTheirPeerAndBytesUnchanged) {
  const WireBytes msg = {9, 1, 2, 3};
  // The same envelope field is the destination when a client sends and the sender when the host
  // does, so one encoder serves both directions.
  const WirePacket toAll = wireDecodeFromClient(wireEncodeMessage(kNetEveryone, msg));
  ASSERT_TRUE(toAll.ok());
  EXPECT_FALSE(toAll.control);
  EXPECT_EQ(toAll.peer, kNetEveryone);
  EXPECT_EQ(toAll.message, msg);
  const WirePacket fromPlayer = wireDecodeFromHost(wireEncodeMessage(5, msg));
  ASSERT_TRUE(fromPlayer.ok());
  EXPECT_EQ(fromPlayer.peer, 5u);
  EXPECT_EQ(fromPlayer.message, msg);
  // A message of exactly the largest size is still accepted.
  EXPECT_TRUE(wireDecodeFromHost(wireEncodeMessage(5, WireBytes(kWireMessageMax, 1))).ok());
}

TEST(WireSession, RefusesMalformedPackets) {
  // Encoding an empty message leaves just the four-byte envelope, so the body's first byte lands
  // at index 4, where the op is read.
  auto control = [](NetId marker, std::initializer_list<uint8_t> body) {
    WireBytes b = wireEncodeMessage(marker, {});
    b.insert(b.end(), body);
    return b;
  };
  WireBytes welcomeBadId = wireEncodeControl(wireWelcome(3, kInstance, {}));
  // Bytes 0 to 3 are the envelope and byte 4 is the op, so 5 to 8 hold the player id, here changed
  // from 3 to 0.
  welcomeBadId[5] = welcomeBadId[6] = welcomeBadId[7] = welcomeBadId[8] = 0;
  WireBytes helloTrailing = wireEncodeControl(wireHello(kWireApp, 1, "A"));
  // The hello before this byte is complete, so it is refused only if the decoder insists on using
  // up the whole packet.
  helloTrailing.push_back(0);
  WireBytes welcomeTooMany = wireEncodeControl(wireWelcome(3, kInstance, {}));
  // With no players listed, the packet ends in the player count, so the last byte can be
  // overwritten to put it one over the limit.
  welcomeTooMany.back() = uint8_t(kWirePlayersMax + 1);
  struct Case {
    const char* what;
    WireBytes bytes;
    bool fromHost;
  };
  // The left op needs four id bytes after it: {1, 0} stops two short, while four zeros are long
  // enough but name no player.
  const std::vector<Case> cases = {
      {"empty", {}, false},
      {"one byte", {1}, false},
      {"envelope without a type", {0, 0, 0, 0}, true},
      {"over the largest message", WireBytes(kWirePacketMax + 1, 1), false},
      {"unknown op", control(kNetNoId, {0x40}), false},
      {"host op from a client", control(kNetNoId, {uint8_t(WireOp::welcome)}), false},
      {"client op from the host", control(0, {uint8_t(WireOp::hello)}), true},
      {"left without its id", control(0, {uint8_t(WireOp::left), 1, 0}), true},
      {"left naming id 0", control(0, {uint8_t(WireOp::left), 0, 0, 0, 0}), true},
      {"refuse with an unknown reason", control(0, {uint8_t(WireOp::refuse), 9}), true},
      {"name longer than allowed", control(kNetNoId, {uint8_t(WireOp::rename), 64}), false},
      {"welcome giving id 0", welcomeBadId, true},
      {"welcome listing too many", welcomeTooMany, true},
      {"hello with a byte after it", helloTrailing, false},
  };
  for (const Case& c : cases) {
    const WirePacket p = c.fromHost ? wireDecodeFromHost(c.bytes) : wireDecodeFromClient(c.bytes);
    EXPECT_FALSE(p.ok()) << c.what;
  }
}

TEST(WireSession, ConnectDataHoldsMagicAndVersion) {
  EXPECT_TRUE(wireConnectDataValid(wireConnectData()));
  EXPECT_FALSE(wireConnectDataValid(0));
  // The magic is kept and the version is one too high, so both parts have to be compared.
  EXPECT_FALSE(wireConnectDataValid(kWireConnectMagic | (kWireProtocolVersion + 1)));
}

TEST(WireDiscovery, QueriesArePaddedToTheLongestReplyAndShortOnesRefused) {
  const DiscoveryQuery q{kWireApp, 0xCAFEF00D};
  const WireBytes bytes = wireEncodeQuery(q);
  // With queries at least this long, answering one never sends back more bytes than arrived.
  EXPECT_GE(bytes.size(), kWireReplyMax);
  EXPECT_GE(bytes.size(), wireEncodeReply({kWireApp, 1, kInstance, 1, 2, std::string(200, 'n')}).size());
  EXPECT_EQ(wireDecodeQuery(bytes), q);
  // One byte under the minimum fails, so the length is enforced on receipt and not just by the
  // encoder.
  EXPECT_FALSE(wireDecodeQuery(std::span(bytes).first(kWireReplyMax - 1)));
  EXPECT_FALSE(wireDecodeReply(bytes)) << "a query is not a reply";
  // Flipping one bit at the front leaves the length and the other fields valid, so only the magic
  // can cause the refusal.
  WireBytes otherMagic = bytes;
  otherMagic[0] ^= 1;
  EXPECT_FALSE(wireDecodeQuery(otherMagic));
}

TEST(WireDiscovery, RepliesRoundTripWithTheirNameCutAndCleaned) {
  const DiscoveryReply r{kWireApp, 42, kInstance, 3, 9, "Deathmatch"};
  EXPECT_EQ(wireDecodeReply(wireEncodeReply(r)), r);
  EXPECT_FALSE(wireDecodeQuery(wireEncodeReply(r)));
  // The name is the last field and runs to the end of the datagram. Encoding it empty therefore
  // gives the offset where it starts, and growing the buffer makes a 300-letter name.
  WireBytes hostile = wireEncodeReply({kWireApp, 42, kInstance, 1, 2, ""});
  const size_t head = hostile.size();
  hostile.resize(head + 300, 'x');
  // The control characters at name offsets 0 and 5 each come back as a question mark, giving
  // "?xxxx?".
  hostile[head] = '\n';
  hostile[head + 5] = 0x7F;
  const std::optional<DiscoveryReply> got = wireDecodeReply(hostile);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->name.size(), kWireNameMax);
  EXPECT_EQ(got->name.substr(0, 6), "?xxxx?");
  EXPECT_FALSE(wireDecodeReply(std::span(hostile).first(20))) << "cut before the player counts";
}

}  // namespace
