// CD-audio layer: the music folder as a disc. "trackNN.ogg" or "trackNN.wav" are the audio tracks; the highest
// NN is the track count and a missing number (track 1, the data track, as a rule) is a non-audio track of
// length 0. Playback feeds the audio layer's music stream; a feeder thread keeps about a second queued.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/cdaudio.h"
#include "platform/cdaudio_decoder.h"

namespace platform {

class FolderCdAudio final : public CdAudio {
 public:
  // `folder` is a game path. Without the feeder thread the queue is topped up by calls only (tests).
  explicit FolderCdAudio(std::string folder = "music", bool feederThread = true);
  ~FolderCdAudio() override;

  bool open() override;
  void close() override;
  std::optional<CdMode> mode() override;
  std::optional<bool> mediaPresent() override;
  std::optional<int> trackCount() override;
  std::optional<uint32_t> length() override;
  std::optional<uint32_t> trackLength(int track) override;
  std::optional<bool> isAudio(int track) override;
  std::optional<CdTmsf> position() override;
  std::optional<int> currentTrack() override;
  bool play(CdTmsf from, std::optional<CdTmsf> to) override;
  bool stop() override;
  bool door(bool open) override;
  std::vector<std::string> takeNotes() override;

  // Tops the music stream up to about a second of sound.
  void feed();

 private:
  struct TrackFile {
    std::string path;
    TrackKind kind = TrackKind::wav;
    AudioFormat format;
    uint64_t frames = 0;
    bool audio = false;
  };
  // A piece of one track to play, in sample frames of that track.
  struct Segment {
    int track;
    uint64_t from, to;
  };
  // Where queued frames of the stream came from.
  struct Span {
    uint64_t streamStart, frames;
    int track;
    uint64_t trackStart;
  };

  void scan();
  bool ready() const { return open_ && !doorOpen_ && !tracks_.empty(); }
  const TrackFile* track(int n) const;
  uint32_t lengthMs(const TrackFile& t) const;
  CdTmsf tmsf(int track, uint64_t frame) const;
  void feedLocked();
  bool startNextSegment();
  void settle();
  CdTmsf positionLocked();
  void stopLocked();
  void startThread();
  void endThread();

  std::mutex mutex_;
  std::string folder_;
  bool useThread_;
  bool open_ = false, doorOpen_ = false;
  std::vector<TrackFile> tracks_;  // track n at n - 1
  std::vector<std::string> notes_;
  // Playback: the pieces still to decode, the one decoding, what the stream holds.
  bool active_ = false;
  std::deque<Segment> segments_;
  std::unique_ptr<TrackDecoder> decoder_;
  Segment current_{0, 0, 0};
  bool streamOpen_ = false;
  AudioFormat streamFormat_;
  uint64_t streamBase_ = 0;    // frames of earlier streams of this play (a format change reopens it)
  uint64_t streamQueued_ = 0;  // frames queued in this play, all streams
  std::vector<Span> spans_;
  CdTmsf stoppedAt_ = CdTmsf::start(1);
  // Feeder thread.
  std::thread thread_;
  std::condition_variable wake_;
  bool quit_ = false;
};

}  // namespace platform
