// Music tracks: a soft square-ish tone per note with short fades, encoded by the project's WAV writer or by
// libvorbisenc.
#include "tools/lib/sound/music_track.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>

namespace tools {
namespace {

// Turns a text note list into a sound file. parseNoteList fills a MusicTrackSpec, renderSamples
// makes one mono float signal from it, and that signal becomes either PCM in a WAV file or an Ogg
// Vorbis stream. Channels are made by copying the mono signal at the last step. The put helpers
// write little-endian whatever the host's byte order.
void put16(std::vector<uint8_t>& out, uint16_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void put32(std::vector<uint8_t>& out, uint32_t v) {
  out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

// Samples in -1..1 per frame (mono); channels are copies.
std::vector<float> renderSamples(const MusicTrackSpec& desc) {
  uint64_t totalMs = 0;
  for (const MusicNote& n : desc.notes) totalMs += n.ms;
  // Rounded up so the length in whole milliseconds survives: 1 ms at 22050 Hz is 22.05 frames,
  // stored as 23, which still reads as 1 ms; 22 would read as 0.
  const uint64_t frames = (totalMs * desc.rate + 999) / 1000;
  std::vector<float> out(frames, 0.0f);
  uint64_t startMs = 0;
  for (const MusicNote& n : desc.notes) {
    // Both ends come from the running time, not from a rounded note length, so rounding errors do
    // not add up over a long track and each note starts where the last one ended.
    const uint64_t from = startMs * desc.rate / 1000,
                   to = std::min<uint64_t>(frames, (startMs + n.ms) * desc.rate / 1000);
    startMs += n.ms;
    // The start time has already moved on, and the buffer is zero-filled, so a rest needs no
    // samples.
    if (n.rest) continue;
    // Twelve semitones double the frequency: 12 gives 880 Hz, -12 gives 220 Hz.
    const double hz = 440.0 * std::pow(2.0, n.semitones / 12.0);
    const double fade = desc.rate * 0.01;
    for (uint64_t i = from; i < to; ++i) {
      const double t = double(i - from) / desc.rate;
      const double phase = 2 * std::numbers::pi * hz * t;
      // Fundamental plus two odd harmonics: a mellow square.
      const double wave = std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5;
      // Ramps of 10 ms at both ends avoid clicks where notes meet. A note shorter than 20 ms does
      // not reach full level.
      const double envelope = std::min({1.0, double(i - from) / fade, double(to - i) / fade});
      // The wave peaks near 0.93 (0.5 + 0.333 + 0.1 at a phase of pi/6), so a volume up to 1 does
      // not clip.
      out[i] = float(desc.volume * wave * envelope);
    }
  }
  return out;
}

std::vector<uint8_t> encodeOgg(const std::vector<float>& samples, uint32_t rate, uint16_t channels) {
  std::vector<uint8_t> file;
  vorbis_info info;
  vorbis_info_init(&info);
  // The encoder refuses some combinations of rate and channels; the caller then gets an empty
  // file.
  if (vorbis_encode_init_vbr(&info, channels, long(rate), 0.3f) != 0) {
    vorbis_info_clear(&info);
    return file;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "quelm makeMusicTrack");
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x5175656c);  // fixed serial: the same notes give the same file
  ogg_page page;
  ogg_packet packet;
  auto writePage = [&] {
    // The page points into memory owned by the stream, so it is copied before the next libogg
    // call.
    file.insert(file.end(), page.header, page.header + page.header_len);
    file.insert(file.end(), page.body, page.body + page.body_len);
  };
  // Vorbis wants its three header packets first, and audio must begin on a fresh page, hence the
  // flush after them.
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  while (ogg_stream_flush(&stream, &page) != 0) writePage();

  constexpr size_t kBlock = 1024;
  for (size_t at = 0;; at += kBlock) {
    // The test comes before the subtraction, which would wrap once `at` is past the end. 2500
    // samples give blocks of 1024, 1024, 452 and then 0.
    const size_t n = at < samples.size() ? std::min(kBlock, samples.size() - at) : 0;
    if (n == 0) {
      // Zero samples tell the encoder that the input is over; the inner loops then drain what it
      // still holds, and the last packet is marked as the end of the stream.
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, int(n));
      for (uint16_t c = 0; c < channels; ++c) std::memcpy(buffer[c], samples.data() + at, n * sizeof(float));
      vorbis_analysis_wrote(&dsp, int(n));
    }
    bool end = false;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      // No packet is taken here: the bitrate manager gets the block and hands out the packets
      // below.
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          writePage();
          end = ogg_page_eos(&page) != 0;
        }
      }
    }
    if (n == 0 || end) break;
  }
  while (ogg_stream_flush(&stream, &page) != 0) writePage();
  ogg_stream_clear(&stream);
  // The block goes before the dsp state it was made from, and the info last, since the dsp state
  // refers to it.
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return file;
}

// "A4", "C#5", "Bb3": semitones from A4.
bool parsePitch(std::string_view name, int& semitones) {
  // Semitones above the C of the same octave, because octave numbers change at C, not at A.
  static constexpr int kFromC[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2) return false;
  // Clearing this bit makes a lower-case letter upper case. The flat sign below is accepted only
  // as a small b.
  const char letter = char(name[0] & ~0x20);
  if (letter < 'A' || letter > 'G') return false;
  int pitch = kFromC[letter - 'A'];
  size_t i = 1;
  if (name[i] == '#')
    ++pitch, ++i;
  else if (name[i] == 'b')
    --pitch, ++i;
  int octave = 0;
  const auto [end, ec] = std::from_chars(name.data() + i, name.data() + name.size(), octave);
  if (ec != std::errc() || end != name.data() + name.size() || octave < 0 || octave > 8) return false;
  // C#5 has pitch 1, so 12 + 1 - 9 = 4 semitones above A4; Bb3 has pitch 10, so -12 + 10 - 9 =
  // -11.
  semitones = (octave - 4) * 12 + pitch - 9;
  return true;
}

// The words are views into the line and last only as long as its text. A carriage return counts as
// a blank, so files with CRLF line ends work.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

template <class T>
bool number(std::string_view s, T& v) {
  // The whole word must be a number that fits T: "250ms" fails, and so does 70000 for a 16-bit
  // field.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::vector<uint8_t> renderMusicPcm(const MusicTrackSpec& desc) {
  const std::vector<float> samples = renderSamples(desc);
  std::vector<uint8_t> pcm;
  pcm.reserve(samples.size() * desc.channels * (desc.bits / 8));
  for (const float s : samples) {
    // A volume set directly in the spec may exceed 1, so samples are limited before the conversion
    // to integers.
    const float c = std::clamp(s, -1.0f, 1.0f);
    for (uint16_t ch = 0; ch < desc.channels; ++ch) {
      if (desc.bits == 8)
        pcm.push_back(uint8_t(std::lround(128 + c * 127)));
      else
        put16(pcm, uint16_t(int16_t(std::lround(c * 32767))));
    }
  }
  return pcm;
}

std::vector<uint8_t> wavFile(const std::vector<uint8_t>& pcm, uint32_t rate, uint16_t channels, uint16_t bits) {
  std::vector<uint8_t> out;
  const uint32_t data = uint32_t(pcm.size());
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // 36 is the 4 bytes of "WAVE", 24 of the format chunk and 8 of the data chunk's head. The pad
  // byte counts here but not in the data size: 5 bytes of PCM give 42 here and 5 there.
  put32(out, 36 + data + (data & 1));
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(out, 16);
  put16(out, 1);
  put16(out, channels);
  put32(out, rate);
  put32(out, rate * channels * (bits / 8));
  put16(out, uint16_t(channels * (bits / 8)));
  put16(out, bits);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(out, data);
  out.insert(out.end(), pcm.begin(), pcm.end());
  if (data & 1) out.push_back(0);
  return out;
}

std::vector<uint8_t> makeMusicTrack(const MusicTrackSpec& desc, MusicFileFormat format) {
  if (format == MusicFileFormat::wav) return wavFile(renderMusicPcm(desc), desc.rate, desc.channels, desc.bits);
  return encodeOgg(renderSamples(desc), desc.rate, desc.channels);
}

// Settings and notes go straight into desc: notes are added to those it already has, and on
// failure it keeps what was read so far. A setting holds for the whole track wherever it stands,
// and the last one wins.
bool parseNoteList(std::string_view text, MusicTrackSpec& desc, std::string& error) {
  int lineNo = 0;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    ++lineNo;
    // A comment starts with '#' at the line start or after a blank ("C#5" is a note).
    for (size_t i = 0; i < line.size(); ++i)
      if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
        line = line.substr(0, i);
        break;
      }
    const auto w = words(line);
    if (w.empty()) continue;
    // Every line that is not blank needs exactly two words; otherwise the branches are skipped and
    // the error below is reported.
    bool ok = w.size() == 2;
    if (ok && w[0] == "rate") {
      ok = number(w[1], desc.rate) && desc.rate >= 8000 && desc.rate <= 96000;
    } else if (ok && w[0] == "channels") {
      ok = number(w[1], desc.channels) && desc.channels >= 1 && desc.channels <= 2;
    } else if (ok && w[0] == "volume") {
      ok = number(w[1], desc.volume) && desc.volume > 0 && desc.volume <= 1;
    } else if (ok) {
      MusicNote note;
      note.rest = w[0] == "-";
      ok = (note.rest || parsePitch(w[0], note.semitones)) && number(w[1], note.ms) && note.ms > 0 && note.ms <= 60000;
      if (ok) desc.notes.push_back(note);
    }
    if (!ok) {
      error = "line " + std::to_string(lineNo) + ": cannot read \"" + std::string(line) + "\"";
      return false;
    }
  }
  if (desc.notes.empty()) {
    error = "no notes";
    return false;
  }
  return true;
}

}  // namespace tools
