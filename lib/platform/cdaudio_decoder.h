// CD-audio layer: decoders of the music track files (WAV by the project's reader, Ogg Vorbis by libvorbisfile),
// giving 16- or 8-bit PCM frames from any point of the track.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/wav_reader.h"

namespace platform {

class TrackDecoder {
 public:
  virtual ~TrackDecoder() = default;
  virtual AudioFormat format() const = 0;
  // Length in sample frames.
  virtual uint64_t frames() const = 0;
  virtual bool seek(uint64_t frame) = 0;
  // Decodes up to `frames` frames into `out`; the number decoded, 0 at the end or after a decode error.
  virtual size_t read(uint8_t* out, size_t frames) = 0;
  // A decode error ended the track early.
  virtual bool failed() const = 0;
};

enum class TrackKind { wav, ogg };

// Null with the reason in `error` when the bytes are not a track we play (Ogg: mono or stereo, one format).
std::unique_ptr<TrackDecoder> openTrackDecoder(TrackKind kind, std::unique_ptr<ByteSource> source, std::string& error);

// The Ogg Vorbis decoder lives with the real backends (libvorbisfile); a program that plays Ogg tracks
// registers it (registerOggDecoder in platform/desktop.h). Without it an Ogg track is refused with a reason.
using OggDecoderOpener = std::unique_ptr<TrackDecoder> (*)(std::unique_ptr<ByteSource> source, std::string& error);
void setOggDecoderOpener(OggDecoderOpener opener);

}  // namespace platform
