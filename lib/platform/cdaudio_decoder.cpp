// CD-audio layer: the WAV decoder and the choice of decoder.
#include "platform/cdaudio_decoder.h"

#include <atomic>

namespace platform {

namespace {

// Null until a program registers the Ogg decoder; atomic, so registering may overlap with opening
// tracks on another thread.
std::atomic<OggDecoderOpener> oggOpener{nullptr};

class WavDecoder final : public TrackDecoder {
 public:
  WavDecoder(std::unique_ptr<ByteSource> source, const WavInfo& info) : source_(std::move(source)), info_(info) {}
  AudioFormat format() const override { return info_.format; }
  uint64_t frames() const override { return info_.frames; }
  bool seek(uint64_t frame) override {
    // The track length itself is accepted: it puts the decoder at the end, where read gives 0.
    // next_ therefore stays within the length, and the subtraction in read cannot wrap.
    if (frame > info_.frames) return false;
    next_ = frame;
    return true;
  }
  size_t read(uint8_t* out, size_t frames) override {
    const uint32_t width = info_.format.bytesPerFrame();
    const size_t want = size_t(std::min<uint64_t>(frames, info_.frames - next_));
    // The division drops a partial last frame: 10 bytes of 16-bit stereo count as 2 frames.
    const size_t got = source_->read(info_.dataOffset + next_ * width, out, want * width) / width;
    if (got < want) failed_ = true;  // the file shrank under us
    next_ += got;
    return got;
  }
  bool failed() const override { return failed_; }

 private:
  std::unique_ptr<ByteSource> source_;
  WavInfo info_;
  uint64_t next_ = 0;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<TrackDecoder> openTrackDecoder(TrackKind kind, std::unique_ptr<ByteSource> source, std::string& error) {
  if (!source) {
    error = "cannot open";
    return nullptr;
  }
  if (kind == TrackKind::ogg) {
    // Loaded once, so the pointer tested is the pointer called.
    if (const OggDecoderOpener open = oggOpener.load()) return open(std::move(source), error);
    error = "Ogg Vorbis tracks are not supported by this program";
    return nullptr;
  }
  WavInfo info;
  // The header is read through the source before ownership moves to the decoder.
  if (!readWavHeader(*source, info, error)) return nullptr;
  return std::make_unique<WavDecoder>(std::move(source), info);
}

void setOggDecoderOpener(OggDecoderOpener opener) { oggOpener.store(opener); }

}  // namespace platform
