// Music tracks for the CD music folder: a short note list rendered to PCM and written as WAV or Ogg Vorbis.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// A note: a pitch in semitones from A4 (440 Hz), or a rest; its length in milliseconds.
struct MusicNote {
  int semitones = 0;
  bool rest = false;
  uint32_t ms = 0;
};

enum class MusicFileFormat { wav, ogg };

struct MusicTrackSpec {
  std::vector<MusicNote> notes;
  uint32_t rate = 22050;
  uint16_t channels = 2;
  uint16_t bits = 16;  // WAV only: 8 or 16; Ogg is always 16-bit
  float volume = 0.3f;
};

// Interleaved PCM of the notes (16-bit signed little-endian or 8-bit unsigned): ceil(total ms x rate / 1000)
// frames, so that the track's length in whole milliseconds is the notes' total.
std::vector<uint8_t> renderMusicPcm(const MusicTrackSpec& desc);
// A complete RIFF WAVE file of PCM frames.
std::vector<uint8_t> wavFile(const std::vector<uint8_t>& pcm, uint32_t rate, uint16_t channels, uint16_t bits);
// The notes as a WAV or Ogg Vorbis file.
std::vector<uint8_t> makeMusicTrack(const MusicTrackSpec& desc, MusicFileFormat format);

// Reads a note list: lines "rate N", "channels N", "volume F" and notes such as "A4 250", "C#5 125", "Bb3 500",
// "- 250" (a rest); '#' at a line start or after a blank starts a comment. False with a message naming the line on a
// bad line.
bool parseNoteList(std::string_view text, MusicTrackSpec& desc, std::string& error);

}  // namespace tools
