// CD-audio layer: the Ogg Vorbis decoder over libvorbisfile, reading through a byte source.
#include <vorbis/vorbisfile.h>

#include <cstring>

#include "platform/cdaudio_decoder.h"

namespace platform {
namespace {

// Decodes an Ogg Vorbis track to 16-bit PCM with libvorbisfile, which pulls its bytes from a
// ByteSource through the callbacks below. The source is read by absolute offset, so the cursor
// carries the current position that the library expects a file to have. openOggDecoder builds a
// decoder and runs open, which checks the stream and fills in the format and length that seek and
// read depend on.
struct Cursor {
  ByteSource* source;
  uint64_t at = 0;
};

size_t readCallback(void* out, size_t size, size_t count, void* data) {
  auto* c = static_cast<Cursor*>(data);
  if (size == 0) return 0;
  const size_t got = c->source->read(c->at, static_cast<uint8_t*>(out), size * count);
  c->at += got;
  return got / size;
}

int seekCallback(void* data, ogg_int64_t offset, int whence) {
  auto* c = static_cast<Cursor*>(data);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(c->at) : int64_t(c->source->size());
  const int64_t to = base + offset;
  // An offset equal to the size is allowed: seeking to the end and asking for the position is how
  // the library learns the length.
  if (to < 0 || uint64_t(to) > c->source->size()) return -1;
  c->at = uint64_t(to);
  return 0;
}

long tellCallback(void* data) { return long(static_cast<Cursor*>(data)->at); }

class OggDecoder final : public TrackDecoder {
 public:
  // The cursor borrows the source, which works because source_ is declared, and so initialised,
  // before cursor_. The library keeps a pointer to cursor_, so the decoder must stay at one
  // address once opened.
  explicit OggDecoder(std::unique_ptr<ByteSource> source) : source_(std::move(source)), cursor_{source_.get()} {}
  ~OggDecoder() override {
    if (opened_) ov_clear(&file_);
  }

  bool open(std::string& error) {
    const ov_callbacks callbacks{readCallback, seekCallback, nullptr, tellCallback};
    if (ov_open_callbacks(&cursor_, &file_, nullptr, 0, callbacks) != 0) {
      error = "not an Ogg Vorbis stream";
      return false;
    }
    // Set before the checks below, so a stream they refuse is still released by the destructor.
    // After a failed ov_open_callbacks there is nothing to clear.
    opened_ = true;
    const vorbis_info* first = ov_info(&file_, 0);
    if (!first || first->channels < 1 || first->channels > 2 || first->rate <= 0 || first->rate > 384000) {
      error = "unsupported Vorbis stream (channels or rate)";
      return false;
    }
    // Chained streams must share one format: the music stream is opened once per track.
    for (int link = 1; link < ov_streams(&file_); ++link) {
      const vorbis_info* other = ov_info(&file_, link);
      if (!other || other->channels != first->channels || other->rate != first->rate) {
        error = "chained Vorbis streams of different formats";
        return false;
      }
    }
    const ogg_int64_t total = ov_pcm_total(&file_, -1);
    if (total < 0) {
      error = "Vorbis stream of unknown length";
      return false;
    }
    format_ = {uint32_t(first->rate), 16, uint16_t(first->channels)};
    frames_ = uint64_t(total);
    return true;
  }

  AudioFormat format() const override { return format_; }
  uint64_t frames() const override { return frames_; }
  bool seek(uint64_t frame) override {
    if (frame > frames_) return false;
    // The end is handled here without a library seek; seeking to an earlier frame clears the flag
    // so reading can go on.
    ended_ = frame == frames_;
    return ended_ || ov_pcm_seek(&file_, ogg_int64_t(frame)) == 0;
  }
  size_t read(uint8_t* out, size_t frames) override {
    if (ended_ || failed_) return 0;
    const size_t width = format_.bytesPerFrame();
    size_t done = 0;
    while (done < frames) {
      int section = 0;
      // ov_read may return less than asked, hence the loop. The last arguments ask for
      // little-endian, 2-byte, signed samples.
      const long got =
          ov_read(&file_, reinterpret_cast<char*>(out + done * width), int((frames - done) * width), 0, 2, 1, &section);
      // A gap in the data: go on with what follows, unless the stream is nothing but gaps.
      if (got == OV_HOLE && ++holes_ < 64) continue;
      // Gaps are counted over the decoder's whole life: the first 63 are skipped, and the 64th
      // lands here like any other error. Frames decoded before the error are still returned.
      if (got < 0) {
        failed_ = true;
        break;
      }
      if (got == 0) {
        ended_ = true;
        break;
      }
      // The library counts bytes: 4096 bytes of 16-bit stereo, 4 bytes a frame, are 1024 frames.
      done += size_t(got) / width;
    }
    return done;
  }
  bool failed() const override { return failed_; }

 private:
  std::unique_ptr<ByteSource> source_;
  Cursor cursor_;
  OggVorbis_File file_{};
  bool opened_ = false, ended_ = false, failed_ = false;
  int holes_ = 0;
  AudioFormat format_;
  uint64_t frames_ = 0;
};

}  // namespace

// Takes the source over in either case: on failure it is destroyed with the decoder, and error
// holds the reason.
std::unique_ptr<TrackDecoder> openOggDecoder(std::unique_ptr<ByteSource> source, std::string& error) {
  auto decoder = std::make_unique<OggDecoder>(std::move(source));
  if (!decoder->open(error)) return nullptr;
  return decoder;
}

}  // namespace platform
