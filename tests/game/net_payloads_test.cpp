// The network messages' bytes: golden payloads per type, round trips, names cut to 32, and the refusals of
// hostile payloads (each dropped whole: the decoder gives no record).
#include "game/scripts/net/net_payloads.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <string>

namespace net_payloads_test {

using namespace netmsg;

// Puts a blank before every fourth byte except the first, so a group is one 32-bit word in stream
// order, not in reading order: 1.0f, whose bits are 3f800000, shows as 0000803f. A name whose
// bytes do not fill a word leaves a short last group, as 416200 for "Ab" and its terminator.
std::string hexOf(const std::vector<uint8_t>& bytes) {
  std::string s;
  // Two digits and the terminator need three of the four places.
  char b[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 && i % 4 == 0) s += ' ';
    std::snprintf(b, sizeof b, "%02x", bytes[i]);
    s += b;
  }
  return s;
}

// Shifting writes the low byte first whatever the host's byte order, so hand-built streams match
// the golden bytes: 5 becomes 05 00 00 00, and -1 becomes four ff bytes.
void putWord(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The index counts 32-bit words from the start of the payload, not bytes, so index 7 reads bytes
// 28 to 31. Nothing checks the range; the caller must know that the payload is long enough, which
// is why the block test asserts the size first.
uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t index) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(bytes[index * 4 + i]) << (8 * i);
  return v;
}

// The values differ between neighbouring fields where order matters, so that two swapped words
// show up in the layout test. The animation words 0x22 and 0x33, 0x44 and 0x55, 0x66 and 0x77 tell
// the player, upper body and weapon apart.
Block sampleBlock(int slot, int change) {
  Block b;
  b.slot = slot;
  b.position = {1, 2, 3};
  b.angles = {0, 90, 0};
  b.animation = {0x3F800000u, 0x22, 0x33};  // time 1.0, then two plain words
  b.state = 5;
  b.upperAngleX = -10;
  b.upperAnimation = {0x40000000u, 0x44, 0x55};
  b.weaponAnimation = {0, 0x66, 0x77};
  b.weaponModel = 0xA000FC11u;
  b.change = change;
  if (change != 0) {  // the shot record travels only with a change
    b.shot.vectors = {Vec{1, 1, 1}, Vec{2, 2, 2}, Vec{3, 3, 3}, Vec{0, 0, 1}};
    b.shot.words = {4, 1};
  }
  b.deathMark = 0;
  b.killer = 0;
  b.frags = 3;
  b.team = -1;
  return b;
}

// Leaves position, angles, colours and counts at their defaults, so a test varies just the fields
// the decoder judges: slot, mode, person and name.
Player playerIn(int slot, int mode, int person = 0, std::string name = "") {
  Player p;
  p.slot = slot;
  p.mode = mode;
  p.person = person;
  p.name = std::move(name);
  return p;
}

// Compares against written-out bytes because a round trip alone would still pass if encoder and
// decoder changed their layout together. A default PlayerDead gives an empty payload, which keeps
// it distinct from a message that carries a slot.
TEST(NetPayloads, GoldenBytesOfTheFixedMessages) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* hex;
  } cases[] = {
      {"type 1", encode(Init{3, {1, 2, 3}, {0, 45, 0}, 2, 1}),
       "03000000 0000803f 00000040 00004040 00000000 00003442 00000000 02000000 01000000"},
      {"type 2", encode(InitAnswer{2, 1, {Colour{1, 0, 0}, {0, 1, 0}, {0, 0, 0.5f}}, "Ab"}),
       "02000000 01000000 0000803f 00000000 00000000 00000000 0000803f 00000000 00000000 00000000 0000003f 416200"},
      {"type 3", encode(Player{{1, 0, 0}, {0, 0, 0}, 7, 2, 1, -1, {}, 4, 5, -2, 1, "C"}),
       "0000803f 00000000 00000000 00000000 00000000 00000000 07000000 02000000 01000000 ffffffff 00000000 "
       "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 04000000 05000000 feffffff "
       "01000000 4300"},
      {"type 5", encode(Goodie{2, 12, {0.5f, 0, -1}}), "02000000 0c000000 0000003f 00000000 000080bf"},
      {"type 240 empty", encode(PlayerDead{}), ""},
      {"type 240 slot", encode(PlayerDead{3}), "03000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(hexOf(c.bytes), c.hex) << c.what;
  // The size constants are checked against default records. Where a message ends in a name, the
  // empty name still costs its terminator, hence the extra 1.
  EXPECT_EQ(encode(Init{}).size(), kInitBytes);
  EXPECT_EQ(encode(InitAnswer{}).size(), kInitAnswerFixedBytes + 1);
  EXPECT_EQ(encode(Player{}).size(), kPlayerFixedBytes + 1);
  EXPECT_EQ(encode(Goodie{}).size(), kGoodieBytes);
}

// Reads one encoded block word by word: slot at 0, position 1 to 3, angles 4 to 6, then the
// animation, state, weapon and change words. The first animation word travels in the middle, so
// {0x3F800000, 0x22, 0x33} arrives as 0x22, 0x3F800000, 0x33.
TEST(NetPayloads, APlayerDataBlockSendsAnimationWordsSecondFirstThird) {
  const std::vector<uint8_t> bytes = encode(PlayerData{{sampleBlock(2, 0)}, 7});
  // The 4 is the slot word in front of the block, the 8 the end mark and the counter behind the
  // list. The last index read below is 26, so the payload must hold 27 words, or 108 bytes.
  ASSERT_EQ(bytes.size(), 4 + kBlockBytes + 8);
  EXPECT_EQ(wordAt(bytes, 0), 2u) << "the slot first";
  EXPECT_EQ(std::bit_cast<float>(wordAt(bytes, 1)), 1.0f);
  EXPECT_EQ(std::bit_cast<float>(wordAt(bytes, 5)), 90.0f);
  EXPECT_EQ(wordAt(bytes, 7), 0x22u) << "the player's second word";
  EXPECT_EQ(wordAt(bytes, 8), 0x3F800000u) << "then its first";
  EXPECT_EQ(wordAt(bytes, 9), 0x33u) << "then its third";
  EXPECT_EQ(wordAt(bytes, 10), 5u) << "the state word";
  EXPECT_EQ(std::bit_cast<float>(wordAt(bytes, 11)), -10.0f) << "the upper body's pitch";
  EXPECT_EQ(wordAt(bytes, 12), 0x44u);
  EXPECT_EQ(wordAt(bytes, 13), 0x40000000u);
  EXPECT_EQ(wordAt(bytes, 14), 0x55u);
  EXPECT_EQ(wordAt(bytes, 15), 0x66u) << "the weapon's words in the same order";
  EXPECT_EQ(wordAt(bytes, 16), 0u);
  EXPECT_EQ(wordAt(bytes, 17), 0x77u);
  EXPECT_EQ(wordAt(bytes, 18), 0xA000FC11u) << "then its model";
  EXPECT_EQ(wordAt(bytes, 19), 0u) << "no weapon change";
  EXPECT_EQ(wordAt(bytes, 23), 3u) << "frags";
  EXPECT_EQ(wordAt(bytes, 24), 0xFFFFFFFFu) << "team";
  EXPECT_EQ(wordAt(bytes, 25), 0xFFFFFFFFu) << "the list's end";
  EXPECT_EQ(wordAt(bytes, 26), 7u) << "the counter";

  const std::vector<uint8_t> changed = encode(PlayerData{{sampleBlock(2, 3)}, 7});
  // The record is four vectors of three floats plus two words, 12 + 2 = 14 words or 56 bytes. It
  // sits at words 20 to 33 and pushes everything after the change word back by that much.
  EXPECT_EQ(changed.size() - bytes.size(), kBlockChangeBytes) << "a change word 0 leaves 14 words out";
  EXPECT_EQ(wordAt(changed, 19), 3u);
  EXPECT_EQ(std::bit_cast<float>(wordAt(changed, 20)), 1.0f) << "the shot's vectors follow the change word";
  EXPECT_EQ(wordAt(changed, 32), 4u);
  EXPECT_EQ(wordAt(changed, 33), 1u);
  EXPECT_EQ(hexOf(encode(PlayerData{{}, 0})), "ffffffff 00000000") << "no blocks, only the counter";
  // Two blocks repeat the slot word and the block bytes, but the end mark and counter come once
  // for the whole list.
  EXPECT_EQ(encode(PlayerData{{sampleBlock(0, 0), sampleBlock(1, 0)}, 0}).size(), 2 * (4 + kBlockBytes) + 8);
}

// The comparisons cover whole records, floats included, and can be exact because a float's bits
// travel unchanged.
TEST(NetPayloads, EveryTypeRoundTrips) {
  const Init init{18, {1, -2, 3}, {10, 20, 30}, 4, 7};
  EXPECT_EQ(decodeInit(encode(init)).value, init);
  const InitAnswer answer{2, 3, {Colour{0.1f, 0.2f, 0.3f}, {}, {1, 1, 1}}, "Spieler Eins"};
  EXPECT_EQ(decodeInitAnswer(encode(answer)).value, answer);
  // The person must be one that the decoder keeps for the mode, otherwise it would read back as 0
  // and the records would differ. Mode 0 therefore gets kPersonLeft and the other modes -1.
  for (int mode = 0; mode < 4; ++mode) {
    const Player p{{1, 2, 3}, {4, 5, 6}, 1, 7, mode, mode == 0 ? kPersonLeft : -1, {}, 9, 8, 0, 2, "X"};
    const auto d = decodePlayer(encode(p));
    ASSERT_TRUE(d) << d.refusal;
    EXPECT_EQ(d.value, p) << "mode " << mode;
  }
  // Slots must differ, since a repeated one is refused; 0 and 7 are the ends of the accepted
  // range. The first block has no shot record and the last one has, so the decoder must find what
  // follows a block of either length.
  PlayerData data{{sampleBlock(0, 0), sampleBlock(3, kChangeGripper), sampleBlock(7, 7)}, 41};
  data.blocks[0].deathMark = kDeathKilled;
  data.blocks[0].killer = 3;
  const auto d = decodePlayerData(encode(data));
  ASSERT_TRUE(d) << d.refusal;
  EXPECT_EQ(d.value, data);
  EXPECT_EQ(decodePlayerData(encode(PlayerData{{}, 5})).value.counter, 5);
  const Goodie g{1, 33, {1, 2, 3}};
  EXPECT_EQ(decodeGoodie(encode(g)).value, g);
  EXPECT_EQ(decodePlayerDead(encode(PlayerDead{6})).value, PlayerDead{6});
  EXPECT_EQ(decodePlayerDead(encode(PlayerDead{})).value, PlayerDead{});
}

// Values outside the range are mended here rather than refused: the decode succeeds, with the name
// shortened or the person set to 0.
TEST(NetPayloads, NamesAreCutTo32AndPersonsOutsideTheModelsReadAsZero) {
  const std::string forty(40, 'n');
  const auto answer = decodeInitAnswer(encode(InitAnswer{7, 0, {}, forty}));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer.value.name, std::string(32, 'n'));
  EXPECT_EQ(answer.value.person, 0);
  EXPECT_EQ(decodeInitAnswer(encode(InitAnswer{-1, 0, {}, ""})).value.person, 0) << "the answer names a model";
  EXPECT_EQ(decodePlayer(encode(playerIn(1, 1, 0, forty))).value.name.size(), 32u);
  struct Case {
    int mode, person, reads;
  } cases[] = {{1, -1, -1}, {1, 2, 2}, {1, 3, 0}, {2, -2, 0}, {3, 4711, 0}, {0, 4711, 4711}, {0, 99, 0}};
  for (const Case& c : cases) {
    const auto d = decodePlayer(encode(playerIn(1, c.mode, c.person)));
    ASSERT_TRUE(d);
    EXPECT_EQ(d.value.person, c.reads) << "mode " << c.mode << " person " << c.person;
  }
}

// Hostile payloads: each is refused whole with its reason.
TEST(NetPayloads, HostilePayloadsAreRefusedWhole) {
  // Works on its own copy and keeps the length, so a refusal comes from the changed word and not
  // from a missing or extra byte. The index counts words: 8 is the slot of a type 1 message, and
  // 19 the change word of a single type 4 block.
  const auto withWord = [](std::vector<uint8_t> bytes, size_t index, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[index * 4 + i] = uint8_t(v >> (8 * i));
    return bytes;
  };
  // Written as bit patterns because withWord stores raw words.
  const uint32_t nan = 0x7FC00000u, inf = 0x7F800000u;
  const std::vector<uint8_t> init = encode(Init{1, {}, {}, 0, 1});
  const std::vector<uint8_t> answer = encode(InitAnswer{0, 0, {}, "Ab"});
  const std::vector<uint8_t> player = encode(playerIn(1, 1, 0, "Ab"));
  const std::vector<uint8_t> data = encode(PlayerData{{sampleBlock(1, 0)}, 0});
  const std::vector<uint8_t> changed = encode(PlayerData{{sampleBlock(1, 2)}, 0});
  const std::vector<uint8_t> goodie = encode(Goodie{1, 2, {}});
  std::vector<uint8_t> twice;
  for (int i = 0; i < 2; ++i) {
    const std::vector<uint8_t> one = encode(PlayerData{{sampleBlock(4, 0)}, 0});
    // Dropping the last 8 bytes removes the end mark and the counter, so the second block for slot
    // 4 follows directly on the first. One mark and one counter are put back after the loop,
    // leaving the repeated slot as the sole fault.
    twice.insert(twice.end(), one.begin(), one.end() - 8);
  }
  putWord(twice, uint32_t(-1));
  putWord(twice, 0);
  // Without the end mark the decoder looks for another slot after the block and runs out of bytes.
  std::vector<uint8_t> noEnd(data.begin(), data.end() - 8);
  struct Case {
    const char* what;
    int type;
    std::vector<uint8_t> bytes;
    // A fragment to be found in the decoder's reason, not the full text, so rewording a message is
    // fine as long as this part stays.
    const char* refusal;
  } cases[] = {
      {"type 1 short", 1, std::vector<uint8_t>(init.begin(), init.end() - 1), "ends early"},
      {"type 1 trailing", 1,
       [&] {
         auto b = init;
         b.push_back(0);
         return b;
       }(),
       "follow"},
      {"type 1 slot 8", 1, withWord(init, 8, 8), "slot"},
      {"type 1 slot -1", 1, withWord(init, 8, uint32_t(-1)), "slot"},
      {"type 1 NaN position", 1, withWord(init, 1, nan), "finite"},
      {"type 2 unterminated", 2, std::vector<uint8_t>(answer.begin(), answer.end() - 1), "no end"},
      {"type 2 trailing", 2,
       [&] {
         // The name ends at its terminator, so this byte counts as trailing data and not as part
         // of the name.
         auto b = answer;
         b.push_back('x');
         return b;
       }(),
       "follow"},
      {"type 2 infinite colour", 2, withWord(answer, 4, inf), "finite"},
      {"type 2 empty", 2, {}, "ends early"},
      {"type 3 slot 9", 3, withWord(player, 7, 9), "slot"},
      {"type 3 mode 4", 3, withWord(player, 8, 4), "mode"},
      {"type 3 mode -1", 3, withWord(player, 8, uint32_t(-1)), "mode"},
      {"type 3 NaN angle", 3, withWord(player, 4, nan), "finite"},
      {"type 3 unterminated", 3, std::vector<uint8_t>(player.begin(), player.end() - 1), "no end"},
      {"type 4 slot 8", 4, withWord(data, 0, 8), "slot"},
      {"type 4 slot -2", 4, withWord(data, 0, uint32_t(-2)), "slot"},
      {"type 4 slot twice", 4, twice, "twice"},
      {"type 4 unknown weapon model", 4, withWord(data, 18, 0xA000FC16u), "model"},
      {"type 4 change word 8", 4, withWord(data, 19, 8), "change"},
      {"type 4 change word -1", 4, withWord(data, 19, uint32_t(-1)), "change"},
      {"type 4 change without its record", 4, withWord(data, 19, 2), ""},
      {"type 4 NaN shot vector", 4, withWord(changed, 25, nan), "finite"},
      {"type 4 NaN animation time", 4, withWord(data, 8, nan), "finite"},
      {"type 4 no list end", 4, noEnd, "ends early"},
      {"type 4 trailing", 4,
       [&] {
         auto b = data;
         b.push_back(1);
         return b;
       }(),
       "follow"},
      {"type 4 empty", 4, {}, "ends early"},
      {"type 5 short", 5, std::vector<uint8_t>(goodie.begin(), goodie.end() - 4), "ends early"},
      {"type 5 NaN position", 5, withWord(goodie, 3, nan), "finite"},
      {"type 240 two bytes", 240, {1, 0}, "ends early"},
      {"type 240 eight bytes", 240, std::vector<uint8_t>(8, 0), "follow"},
  };
  for (const Case& c : cases) {
    const std::span<const uint8_t> b(c.bytes);
    const char* refusal = nullptr;
    switch (c.type) {
      case 1:
        refusal = decodeInit(b).refusal;
        break;
      case 2:
        refusal = decodeInitAnswer(b).refusal;
        break;
      case 3:
        refusal = decodePlayer(b).refusal;
        break;
      case 4:
        refusal = decodePlayerData(b).refusal;
        break;
      case 5:
        refusal = decodeGoodie(b).refusal;
        break;
      default:
        refusal = decodePlayerDead(b).refusal;
        break;
    }
    // A null reason means that the payload was accepted. The assertion must stop the test here,
    // because the next line builds a std::string from the pointer.
    ASSERT_NE(refusal, nullptr) << c.what;
    EXPECT_NE(std::string(refusal).find(c.refusal), std::string::npos) << c.what << ": " << refusal;
  }
  // Word 19 is 0 already, so this writes back the same bytes. It proves that the base stream is
  // valid and that the type 4 rows built from it fail because of their change.
  EXPECT_TRUE(decodePlayerData(withWord(data, 19, 0))) << "the unchanged stream itself decodes";
}

}  // namespace net_payloads_test
