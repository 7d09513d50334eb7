// Music track files: the WAV reader on damaged files, both decoders' lengths and seeking, and note lists.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/cdaudio_decoder.h"
#include "platform/desktop.h"
#include "platform/wav_reader.h"
#include "tools/lib/sound/music_track.h"

namespace {

// Ogg tracks play through the real decoder in these tests.
[[maybe_unused]] const bool oggDecoderRegistered = (platform::registerOggDecoder(), true);

using platform::TrackKind;

// The tests patch this file at fixed offsets, which they take as: format chunk id at 12, its size
// at 16, format tag at 20, channels at 22, rate at 24, bits at 34 and the data chunk id at 36. The
// defaults give 8000 * 100 / 1000 = 800 frames.
std::vector<uint8_t> sampleWav(uint16_t bits = 16, uint16_t channels = 2, uint32_t ms = 100) {
  tools::MusicTrackSpec desc;
  desc.rate = 8000;
  desc.bits = bits;
  desc.channels = channels;
  desc.notes = {{0, false, ms}};
  return tools::makeMusicTrack(desc, tools::MusicFileFormat::wav);
}

// Overwrites four bytes in place, lowest byte first as RIFF stores its numbers. The vector is not
// grown, so at + 3 must lie inside it.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

std::unique_ptr<platform::TrackDecoder> open(TrackKind kind, const std::vector<uint8_t>& bytes, std::string& error) {
  return platform::openTrackDecoder(kind, platform::memorySource(bytes), error);
}

TEST(WavReader, RefusesDamagedAndUnplayableFilesWithAReason) {
  // The format chunk needs 16 bytes: a stated size of 8 is too small, and a cut at 30 leaves only
  // 10 after the chunk header ends at 20. Renaming a chunk hides it from the reader, so a renamed
  // "data" is missing and a renamed "fmt " leaves the data chunk first. With size 0xFFFFFFF0, 20 +
  // size wraps to 4 in 32 bits, back into the file; the reader must instead find that no data
  // chunk follows.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* error;
  } cases[] = {
      {"not RIFF", [](auto& b) { b[0] = 'X'; }, "not a RIFF WAVE file"},
      {"shorter than a header", [](auto& b) { b.resize(10); }, "not a RIFF WAVE file"},
      {"compressed", [](auto& b) { b[20] = 2; }, "not PCM (format 2)"},
      {"24-bit", [](auto& b) { b[34] = 24; }, "unsupported PCM: 24 bits, 2 channels, 8000 Hz"},
      {"six channels", [](auto& b) { b[22] = 6; }, "unsupported PCM: 16 bits, 6 channels, 8000 Hz"},
      {"rate 0", [](auto& b) { put32(b, 24, 0); }, "unsupported PCM: 16 bits, 2 channels, 0 Hz"},
      {"format chunk cut short", [](auto& b) { put32(b, 16, 8); }, "format chunk too short"},
      {"format chunk past the end", [](auto& b) { b.resize(30); }, "format chunk too short"},
      {"no data chunk", [](auto& b) { b[36] = 'x'; }, "no data chunk"},
      {"data before format", [](auto& b) { std::memcpy(&b[12], "junk", 4); }, "data chunk before the format chunk"},
      {"chunk size past the end", [](auto& b) { put32(b, 16, 0xFFFFFFF0); }, "no data chunk"},
  };
  for (const Case& c : cases) {
    // Each case damages a new copy, so no case sees the damage of the one before.
    std::vector<uint8_t> bytes = sampleWav();
    c.damage(bytes);
    std::string error;
    EXPECT_FALSE(open(TrackKind::wav, bytes, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST(WavReader, ReadsPaddedChunksAndCountsTheFramesThatAreThere) {
  // An odd-sized chunk before the data is padded to an even size.
  std::vector<uint8_t> bytes = sampleWav(16, 1, 100);  // 800 frames
  // The stated size is 3 and the fourth body byte is padding. A reader that skipped only 3 bytes
  // would look for the next chunk one byte too early.
  const std::vector<uint8_t> odd = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // Offset 36 is where the format chunk ends: 12 + 8 bytes of chunk header + 16 of body.
  bytes.insert(bytes.begin() + 36, odd.begin(), odd.end());
  // The RIFF size counts all that follows its own first 8 bytes, so it has to grow with the
  // inserted chunk.
  put32(bytes, 4, uint32_t(bytes.size() - 8));
  std::string error;
  auto decoder = open(TrackKind::wav, bytes, error);
  ASSERT_TRUE(decoder) << error;
  EXPECT_EQ(decoder->frames(), 800u);
  // A data chunk cut short plays what is there, whole frames only.
  bytes.resize(bytes.size() - 101);
  decoder = open(TrackKind::wav, bytes, error);
  ASSERT_TRUE(decoder) << error;
  // 800 mono frames take 1600 bytes; 1600 - 101 = 1499 bytes, which is 749 frames and one odd byte
  // that is dropped.
  EXPECT_EQ(decoder->frames(), 749u);
  std::vector<uint8_t> out(800 * 2);
  EXPECT_EQ(decoder->read(out.data(), 800), 749u);
  // At the end a read gives 0 frames, and failed() stays false: running out of track is not an
  // error.
  EXPECT_EQ(decoder->read(out.data(), 800), 0u);
  EXPECT_FALSE(decoder->failed());
}

TEST(TrackDecoders, LengthFormatAndSeekingOfWavAndOgg) {
  struct Case {
    tools::MusicFileFormat file;
    TrackKind kind;
    uint16_t bits, channels;
  } cases[] = {{tools::MusicFileFormat::wav, TrackKind::wav, 8, 1},
               {tools::MusicFileFormat::wav, TrackKind::wav, 16, 2},
               {tools::MusicFileFormat::ogg, TrackKind::ogg, 16, 1},
               {tools::MusicFileFormat::ogg, TrackKind::ogg, 16, 2}};
  for (const Case& c : cases) {
    tools::MusicTrackSpec desc;
    desc.rate = 22050;
    desc.bits = c.bits;
    desc.channels = c.channels;
    // The notes add up to 733 ms, and the rest lies from 300 to 500 ms.
    desc.notes = {{0, false, 300}, {0, true, 200}, {7, false, 233}};
    const std::vector<uint8_t> file = tools::makeMusicTrack(desc, c.file);
    std::string error;
    auto decoder = open(c.kind, file, error);
    ASSERT_TRUE(decoder) << error;
    // A part frame at the end rounds up: 733 * 22050 / 1000 = 16162.65, so 16163 frames.
    const uint64_t frames = (733ull * 22050 + 999) / 1000;
    EXPECT_EQ(decoder->frames(), frames);
    EXPECT_EQ(decoder->format().rate, 22050u);
    EXPECT_EQ(decoder->format().bits, c.bits);
    EXPECT_EQ(decoder->format().channels, c.channels);
    // Decoding from a point gives the rest of the track; the rest in the middle is silent.
    const size_t width = decoder->format().bytesPerFrame();
    // Asking for 2000 frames from 1000 before the end must give exactly 1000, which ties the
    // reported length to what is really decoded.
    ASSERT_TRUE(decoder->seek(frames - 1000));
    std::vector<uint8_t> out(2000 * width);
    EXPECT_EQ(decoder->read(out.data(), 2000), 1000u);
    // 400 ms is frame 8820, the middle of the rest, so the 100 frames read stay clear of both
    // notes. It also makes the decoder seek backwards after reaching the end.
    ASSERT_TRUE(decoder->seek(22050 * 400 / 1000));
    ASSERT_EQ(decoder->read(out.data(), 100), 100u);
    // 8-bit WAV samples are unsigned with silence at 128; 16-bit ones are signed around 0.
    const int silence = c.bits == 8 ? 128 : 0;
    // The index counts bytes and moves one sample at a time, so the samples of both channels are
    // checked in stereo.
    for (size_t i = 0; i < 100 * width; i += c.bits / 8) {
      // Joins the low and high byte, then the cast brings back the sign: FF FF is 65535 and
      // becomes -1.
      const int v = c.bits == 8 ? out[i] : int(int16_t(out[i] | out[i + 1] << 8));
      // Vorbis is lossy, so decoded silence is only near zero; 300 is under one percent of the
      // 16-bit range.
      EXPECT_NEAR(v, silence, c.bits == 8 ? 1 : 300) << int(c.kind);
    }
    EXPECT_FALSE(decoder->seek(frames + 1));
    EXPECT_FALSE(decoder->failed());
  }
}

TEST(TrackDecoders, OggRefusesWhatIsNotVorbis) {
  std::string error;
  EXPECT_FALSE(open(TrackKind::ogg, sampleWav(), error));
  EXPECT_EQ(error, "not an Ogg Vorbis stream");
  tools::MusicTrackSpec desc;
  desc.notes = {{0, false, 200}};
  std::vector<uint8_t> file = tools::makeMusicTrack(desc, tools::MusicFileFormat::ogg);
  file.resize(60);  // the first header page cut short
  // Only the refusal is checked here; the text of the error is left open.
  EXPECT_FALSE(open(TrackKind::ogg, file, error));
}

TEST(NoteLists, ReadNotesRestsAndSettingsAndNameTheBadLine) {
  tools::MusicTrackSpec desc;
  std::string error;
  ASSERT_TRUE(
      tools::parseNoteList("# tune\nrate 11025\nchannels 1\nvolume 0.5\nA4 250\nC#5 125  # sharp\n"
                           "Bb3 500\n- 100\n\nc4 20\n",
                           desc, error))
      << error;
  EXPECT_EQ(desc.rate, 11025u);
  EXPECT_EQ(desc.channels, 1);
  EXPECT_FLOAT_EQ(desc.volume, 0.5f);
  ASSERT_EQ(desc.notes.size(), 5u);
  // Semitones count from A4: C#5 is 4 above, Bb3 is an octave down and one up (-12 + 1 = -11), and
  // C4 is 9 below. The 0 at index 3 only fills the place of the rest, whose pitch is not compared.
  const int semitones[] = {0, 4, -11, 0, -9};
  const uint32_t ms[] = {250, 125, 500, 100, 20};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(desc.notes[i].ms, ms[i]) << i;
    if (i != 3) {
      EXPECT_EQ(desc.notes[i].semitones, semitones[i]) << i;
    }
  }
  EXPECT_TRUE(desc.notes[3].rest);
  // Lines count from 1 and the message quotes the whole line. A bad line is reported ahead of the
  // lack of notes, as "channels 3" shows; "no notes" is for a list whose lines are all readable.
  // Zero lengths and trailing characters such as 25x are refused.
  struct Case {
    const char* text;
    const char* error;
  } bad[] = {{"A4 250\nH4 100\n", "line 2: cannot read \"H4 100\""},
             {"A4\n", "line 1: cannot read \"A4\""},
             {"A4 0\n", "line 1: cannot read \"A4 0\""},
             {"A4 25x\n", "line 1: cannot read \"A4 25x\""},
             {"rate 100\nA4 10\n", "line 1: cannot read \"rate 100\""},
             {"channels 3\n", "line 1: cannot read \"channels 3\""},
             {"# nothing\n", "no notes"}};
  for (const Case& c : bad) {
    // A new spec for each case keeps settings and notes from carrying over.
    tools::MusicTrackSpec s;
    EXPECT_FALSE(tools::parseNoteList(c.text, s, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
