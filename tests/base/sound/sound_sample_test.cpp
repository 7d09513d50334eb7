// Sound samples from the BIT containers: entries read through GLbitGet, the silent stand-in for a missing one,
// entries that are not samples, and the sample builder's formats as the module plays them.
#include "core/xmem.h"
#include "sound_fixture.h"
#include "support/crash_hook.h"
#include "support/temp_dir.h"
#include "tools/lib/bit/bit_writer.h"
#include "tools/lib/sound/sample_sources.h"

namespace {

using soundtest::SoundTest;

// Follows samples from stored bytes to the device. The fixture tests write a container into a
// temporary working directory, name it to GLbitFilePath and play its ids, then read the format
// from the master behind the newest voice. Ids found nowhere lead to the silent default sample or,
// under GLbitNoError, to no play. The plain tests at the end call the payload, parse and decode
// functions directly on bytes, with no device or cache.
class SoundSamples : public SoundTest {
 protected:
  // Needs at least one one-shot in the table, since back() on an empty vector is undefined.
  platform::NullAudio::Voice lastOneShot() { return audio.voice(GLsoundStats().oneShots.back().voice); }
  platform::AudioFormat lastFormat() { return audio.masterFormat(lastOneShot().master); }

  // The directory is declared before cwd because cwd is built from its path; destruction runs the
  // other way, so cwd goes first.
  testsupport::TempDir dir;
  testsupport::ScopedWorkingDir cwd{dir.path()};
};

TEST_F(SoundSamples, EntriesOfAContainerFilePlayInTheirFormat) {
  const std::vector<int16_t> tone = tools::toneSamples(11025, 440, 101);  // 1113 samples: an odd count
  ASSERT_EQ(tone.size() % 2, 1u);
  std::vector<tools::BitEntry> entries = {
      {0x70, 1, tools::buildSample({.rate = 11025, .pcm8 = {}, .pcm16 = tone, .method = 2}), {}},
      {0x71, 1, tools::buildSample({.rate = 8000, .pcm8 = tools::toPcm8(tone), .pcm16 = {}, .method = 1}), {}},
  };
  ASSERT_TRUE(tools::writeFile(dir.file("sounds.bit"), tools::writeReleaseBit(entries)));
  GLbitFilePath("sounds.bit");

  GLsoundPlay(0x70, 0, 0, 0, false);
  EXPECT_EQ(lastFormat().rate, 11025u);
  // The ADPCM entry reaches the device decoded to 16 bits, while the 8-bit PCM entry below stays
  // at 8.
  EXPECT_EQ(lastFormat().bits, 16);
  GLsoundPlay(0x71, 0, 0, 0, false);
  EXPECT_EQ(lastFormat().rate, 8000u);
  EXPECT_EQ(lastFormat().bits, 8);

  // The builder stores the encoder's leading zero sample in an even count: one sample more than given.
  int h = -1;
  GLsoundAlloc(&h, false, false, false);
  GLsoundQueue(h, 0x70, 0);
  const TXsoundChannelInfo info = GLsoundChannelInfo(h);
  ASSERT_EQ(info.queueCount, 1);
  GLsoundStep();
  GLsoundStep();
  // The extra sample shows in the time: 1114 * 1000 / 11025 is 101 in whole milliseconds, where
  // 1113 would give 100. Less the 100 ms lead, the next service is due 1 ms from now.
  EXPECT_EQ(GLsoundChannelInfo(h).nextTime, now() + 1114 * 1000 / 11025 - 100);
  for (const std::string& line : log.lines())  // only the start-up sample is missing
    EXPECT_TRUE(line.find("not found") == std::string::npos || line.find("fffffffe") != std::string::npos) << line;
}

TEST_F(SoundSamples, AMissingEntryPlaysAsTheSilentDefaultSample) {
  GLsoundPlay(0xDEAD, 0, 0, 0, false);
  ASSERT_EQ(GLsoundStats().oneShots.size(), 1u);
  EXPECT_EQ(lastFormat().rate, 22050u);
  EXPECT_EQ(lastFormat().bits, 8);
  EXPECT_TRUE(log.contains("BIT #00000000.0000dead not found (2)\n"));
  clock.advance(12);  // 256 samples at 22050 Hz last 11.6 ms
  EXPECT_FALSE(lastOneShot().playing);
  EXPECT_NE(GLmemFind(0xDEAD, 0), nullptr) << "the stand-in stays cached under the request's key";
}

TEST_F(SoundSamples, UnderNoErrorAMissingEntryPlaysNothing) {
  GLbitNoError = true;
  GLsoundPlay(0xDEAD, 0, 0, 0, false);
  int h = -1;
  GLsoundAlloc(&h, false, false, false);
  GLsoundSample(h, 0xDEAD, false);
  // The flag is global, so it is put back before the checks and cannot carry over into later
  // tests.
  GLbitNoError = false;
  EXPECT_TRUE(GLsoundStats().oneShots.empty());
  EXPECT_EQ(GLsoundChannelInfo(h).queueCount, 0);
  EXPECT_TRUE(log.contains("xsound: sample dead not found\n"));
}

TEST_F(SoundSamples, AnEntryOfAnotherKindIsADamagedSample) {
  // The hook turns the fatal error into an exception, which lets the test read its text and carry
  // on.
  testsupport::ThrowingCrashHook hook;
  const std::vector<uint8_t> sample = soundtest::pcmSample(22050, 100);
  std::vector<tools::BitEntry> entries = {
      {0x72, 1, tools::makeStoredEntry(0, 1, 11, 255, {}, sample), {}},  // a sample's bytes as a data entry
  };
  ASSERT_TRUE(tools::writeFile(dir.file("sounds.bit"), tools::writeReleaseBit(entries)));
  GLbitFilePath("sounds.bit");
  try {
    GLsoundPlay(0x72, 0, 0, 0, false);
    ADD_FAILURE() << "no fatal error";
  } catch (const testsupport::CrashError& e) {
    EXPECT_STREQ(e.what(), "sample 72 damaged");
  }
  // The error comes before a table entry is made, so no half-started one-shot is left.
  EXPECT_TRUE(GLsoundStats().oneShots.empty());
}

TEST(SoundSamplePayload, IsFoundBehindTheHeaderOfSampleEntriesOnly) {
  // Byte 0 is the header length and byte 2 the class. With a length of 12, the payload is the last
  // 20 - 12 = 8 bytes, starting at 0xAA.
  uint8_t entry[20] = {12, 2, 9, 255, 0, 0, 0, 0, 1, 0, 0, 0, 0xAA};
  EXPECT_EQ(GLsoundSamplePayload(entry, sizeof entry).size(), 8u);
  EXPECT_EQ(GLsoundSamplePayload(entry, sizeof entry)[0], 0xAA);
  EXPECT_TRUE(GLsoundSamplePayload(entry, 11).empty()) << "shorter than its header";
  entry[0] = 21;
  EXPECT_TRUE(GLsoundSamplePayload(entry, sizeof entry).empty()) << "header length past the entry";
  // The length is made valid again so that the class alone causes the next refusal.
  entry[0] = 12;
  entry[2] = 11;
  EXPECT_TRUE(GLsoundSamplePayload(entry, sizeof entry).empty()) << "not class 9";
  EXPECT_TRUE(GLsoundSamplePayload(nullptr, 0).empty());
}

TEST(SoundSampleBuilder, StoresAdpcmWithTheEncodersPadInAnEvenCount) {
  const std::vector<uint8_t> p = soundtest::adpcmSample(8000, 3);
  // Three samples and the pad make four 4-bit codes, which fill 2 bytes behind the 7-byte payload
  // header. Decoding gives four 16-bit samples, 8 bytes.
  ASSERT_EQ(p.size(), 7u + 2u);
  TXsoundSampleInfo info;
  ASSERT_TRUE(GLsoundSampleParse(p, info));
  EXPECT_EQ(info.rate, 8000u);
  EXPECT_EQ(info.format, 1);
  EXPECT_EQ(info.count, 4u);
  const std::vector<uint8_t> pcm = GLsoundSampleDecode(info);
  ASSERT_EQ(pcm.size(), 8u);
  EXPECT_EQ(pcm[0] | pcm[1] << 8, 0) << "the leading pad sample";
}

}  // namespace
