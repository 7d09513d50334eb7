// CD-audio layer: the music-folder drive. Track files are read at open; a play is a list of track pieces that
// is decoded into the music stream a little ahead of the listener.
#include "platform/cdaudio_folder.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <utility>

#include "platform/audio.h"
#include "platform/files.h"

namespace platform {
namespace {

// "trackNN.ogg" / "trackNN.wav" in any case: the track number and kind.
std::optional<std::pair<int, TrackKind>> trackName(std::string name) {
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  // Exactly two digits: "Track07.OGG" is track 7, while "track7.ogg" is too short and refused.
  if (name.size() != 11 || name.compare(0, 5, "track") != 0 || !std::isdigit(static_cast<unsigned char>(name[5])) ||
      !std::isdigit(static_cast<unsigned char>(name[6])))
    return std::nullopt;
  const int n = (name[5] - '0') * 10 + (name[6] - '0');
  const std::string ext = name.substr(7);
  if (n < 1 || (ext != ".ogg" && ext != ".wav")) return std::nullopt;
  return std::pair{n, ext == ".ogg" ? TrackKind::ogg : TrackKind::wav};
}

}  // namespace

FolderCdAudio::FolderCdAudio(std::string folder, bool feederThread)
    : folder_(std::move(folder)), useThread_(feederThread) {}

FolderCdAudio::~FolderCdAudio() { close(); }

void FolderCdAudio::scan() {
  tracks_.clear();
  for (const FoundFile& f : findFiles(folder_ + "/track*.*")) {
    const auto named = trackName(f.name);
    if (!named) continue;
    const auto [n, kind] = *named;
    // The list is as long as the highest number found, and gaps stay in it as tracks without
    // audio. With only track02 and track05 present the disc has 5 tracks.
    if (int(tracks_.size()) < n) tracks_.resize(size_t(n));
    TrackFile& t = tracks_[size_t(n - 1)];
    // The first readable file takes the number. One that failed to open leaves the slot free, so a
    // .wav can still stand in for a broken .ogg of the same number.
    if (t.audio) {
      notes_.push_back(folder_ + "/" + f.name + ": track " + std::to_string(n) + " already read, ignored");
      continue;
    }
    std::string error;
    // Opened only to check the file and learn its format and length; playing opens a new decoder
    // for each piece.
    const auto decoder = openTrackDecoder(kind, fileSource(f.path), error);
    if (!decoder) {
      notes_.push_back(folder_ + "/" + f.name + ": " + error);
      continue;
    }
    t = {f.path, kind, decoder->format(), decoder->frames(), true};
  }
}

const FolderCdAudio::TrackFile* FolderCdAudio::track(int n) const {
  return n >= 1 && n <= int(tracks_.size()) ? &tracks_[size_t(n - 1)] : nullptr;
}

// A track without audio counts as 0 ms, so gaps add nothing to the disc length.
uint32_t FolderCdAudio::lengthMs(const TrackFile& t) const {
  return t.audio ? uint32_t(t.frames * 1000 / t.format.rate) : 0;
}

CdTmsf FolderCdAudio::tmsf(int n, uint64_t frame) const {
  const TrackFile* t = track(n);
  if (!t || !t->audio) return CdTmsf::start(n);
  // At 44100 Hz, frame 66150 (1.5 s) is CD frame 112, which gives second 1, frame 37.
  const uint64_t cdFrames = frame * kCdFramesPerSecond / t->format.rate, seconds = cdFrames / kCdFramesPerSecond;
  return {uint8_t(n), uint8_t(std::min<uint64_t>(seconds / 60, 255)), uint8_t(seconds % 60),
          uint8_t(cdFrames % kCdFramesPerSecond)};
}

bool FolderCdAudio::open() {
  std::unique_lock lock(mutex_);
  // One open of the shared audio device per open drive; close gives it back.
  if (!open_ && !audio().open()) return false;
  // Must come before scan, since the pieces being played refer to tracks_ by number.
  stopLocked();
  scan();
  doorOpen_ = false;
  open_ = true;
  lock.unlock();
  startThread();
  return true;
}

void FolderCdAudio::close() {
  // Joined before the mutex is taken: the feeder needs the mutex to see quit_, so waiting for it
  // with the lock held would deadlock.
  endThread();
  std::lock_guard lock(mutex_);
  // Only an open drive holds an open of the audio device, so a second close gives nothing back.
  if (!open_) return;
  stopLocked();
  open_ = false;
  audio().close();
}

std::vector<std::string> FolderCdAudio::takeNotes() {
  std::lock_guard lock(mutex_);
  return std::exchange(notes_, {});
}

std::optional<CdMode> FolderCdAudio::mode() {
  std::lock_guard lock(mutex_);
  if (!open_) return std::nullopt;
  if (doorOpen_) return CdMode::open;
  if (tracks_.empty()) return CdMode::notReady;
  // Feeding comes first so that settle judges the end of the play with the pieces already moved
  // on. Without a feeder thread, these queries are what keeps the stream filled.
  feedLocked();
  settle();
  return active_ ? CdMode::playing : CdMode::stopped;
}

std::optional<bool> FolderCdAudio::mediaPresent() {
  std::lock_guard lock(mutex_);
  if (!open_) return std::nullopt;
  return ready();
}

std::optional<int> FolderCdAudio::trackCount() {
  std::lock_guard lock(mutex_);
  if (!ready()) return std::nullopt;
  return int(tracks_.size());
}

std::optional<uint32_t> FolderCdAudio::length() {
  std::lock_guard lock(mutex_);
  if (!ready()) return std::nullopt;
  uint32_t total = 0;
  for (const TrackFile& t : tracks_) total += lengthMs(t);
  return total;
}

std::optional<uint32_t> FolderCdAudio::trackLength(int n) {
  std::lock_guard lock(mutex_);
  const TrackFile* t = ready() ? track(n) : nullptr;
  if (!t) return std::nullopt;
  return lengthMs(*t);
}

std::optional<bool> FolderCdAudio::isAudio(int n) {
  std::lock_guard lock(mutex_);
  const TrackFile* t = ready() ? track(n) : nullptr;
  if (!t) return std::nullopt;
  return t->audio;
}

std::optional<CdTmsf> FolderCdAudio::position() {
  std::lock_guard lock(mutex_);
  if (!ready()) return std::nullopt;
  feedLocked();
  settle();
  return positionLocked();
}

std::optional<int> FolderCdAudio::currentTrack() {
  std::lock_guard lock(mutex_);
  if (!ready()) return std::nullopt;
  settle();
  return positionLocked().track;
}

CdTmsf FolderCdAudio::positionLocked() {
  if (!active_) return stoppedAt_;
  // The audio layer counts from the start of the current stream; streamBase_ adds the frames
  // queued to the streams before it, giving the same scale as the spans.
  const uint64_t played = streamBase_ + (streamOpen_ ? audio().streamPosition() : 0);
  // Finds the span being heard. For a span of 1000 frames at stream frame 0 that began at track
  // frame 500, 600 frames played means track frame 1100.
  for (const Span& s : spans_)
    if (played < s.streamStart + s.frames) return tmsf(s.track, s.trackStart + (played - s.streamStart));
  if (!spans_.empty()) return tmsf(spans_.back().track, spans_.back().trackStart + spans_.back().frames);
  // Nothing has been queued yet, so the position is where the current piece begins.
  return tmsf(current_.track, current_.from);
}

bool FolderCdAudio::play(CdTmsf from, std::optional<CdTmsf> to) {
  std::lock_guard lock(mutex_);
  const TrackFile* first = ready() ? track(from.track) : nullptr;
  if (!first || !first->audio) return false;
  const uint64_t start = from.offsetFrames(first->format.rate);
  if (start >= first->frames) return false;
  const int last = to ? to->track : int(tracks_.size());
  if (to && (last < from.track || last > int(tracks_.size()))) return false;
  // Built aside while the old play runs on, so a refused range leaves the drive as it was.
  std::deque<Segment> pieces;
  for (int n = from.track; n <= last; ++n) {
    const TrackFile& t = tracks_[size_t(n - 1)];
    if (!t.audio) continue;
    const uint64_t begin = n == from.track ? start : 0;
    // A `to` at the start of a track makes its end 0, so that track yields no piece: from track 1
    // to the start of track 3 plays tracks 1 and 2.
    const uint64_t end = to && n == last ? std::min(t.frames, to->offsetFrames(t.format.rate)) : t.frames;
    if (end > begin) pieces.push_back({n, begin, end});
  }
  // Also catches a `to` at or before `from` within the same track.
  if (pieces.empty()) return false;
  stopLocked();
  segments_ = std::move(pieces);
  active_ = true;
  // Queues the first sound before returning, without waiting for the feeder's next round.
  feedLocked();
  wake_.notify_all();
  return true;
}

bool FolderCdAudio::stop() {
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  stopLocked();
  return true;
}

void FolderCdAudio::stopLocked() {
  // Has to be read first, as the spans and the stream it is worked out from are dropped below.
  if (active_) stoppedAt_ = positionLocked();
  active_ = false;
  segments_.clear();
  decoder_.reset();
  spans_.clear();
  if (streamOpen_) audio().streamStop();
  streamOpen_ = false;
  streamBase_ = streamQueued_ = 0;
}

bool FolderCdAudio::door(bool open) {
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  if (open) {
    stopLocked();
    // Set after stopLocked, which would otherwise leave the place where the play stopped.
    stoppedAt_ = CdTmsf::start(1);
  }
  doorOpen_ = open;
  return true;
}

// Opens the decoder of the next piece; false when none is left.
bool FolderCdAudio::startNextSegment() {
  // A piece that cannot be opened or positioned is noted and skipped, so one bad file does not end
  // the whole play.
  while (!segments_.empty()) {
    current_ = segments_.front();
    segments_.pop_front();
    const TrackFile& t = tracks_[size_t(current_.track - 1)];
    std::string error;
    decoder_ = openTrackDecoder(t.kind, fileSource(t.path), error);
    if (decoder_ && decoder_->seek(current_.from)) return true;
    notes_.push_back(t.path + ": " + (decoder_ ? "cannot seek" : error));
    decoder_.reset();
  }
  return false;
}

void FolderCdAudio::feed() {
  std::lock_guard lock(mutex_);
  feedLocked();
}

void FolderCdAudio::feedLocked() {
  if (!active_) return;
  Audio& out = audio();
  std::vector<uint8_t> chunk;
  for (;;) {
    // Returning here does not end the play: what is queued is still being heard, and settle ends
    // it once that has run out.
    if (!decoder_ && !startNextSegment()) return;
    const AudioFormat f = decoder_->format();
    if (!streamOpen_ || f.rate != streamFormat_.rate || f.bits != streamFormat_.bits ||
        f.channels != streamFormat_.channels) {
      // A new format needs a new stream: let the old one play out first.
      if (streamOpen_ && out.streamPending() > 0) return;
      if (streamOpen_) out.streamStop();
      // The new stream counts from 0 again, so all frames queued so far become its base.
      streamBase_ = streamQueued_;
      streamOpen_ = out.streamOpen(f);
      streamFormat_ = f;
      if (!streamOpen_) {
        notes_.push_back("music stream refused the format of track " + std::to_string(current_.track));
        // With no pieces and no decoder left, the next settle ends the play.
        segments_.clear();
        decoder_.reset();
        return;
      }
    }
    // About a second ahead, in pieces of an eighth.
    const size_t width = f.bytesPerFrame();
    // Pending data is counted in bytes: for 16-bit stereo at 44100 Hz the limit is 176400.
    if (out.streamPending() >= size_t(f.rate) * width) return;
    // Adding 1 keeps the request above zero at very low rates; at 44100 Hz it is 5513 frames, or
    // fewer at the end of the piece.
    const size_t want = size_t(std::min<uint64_t>(f.rate / 8 + 1, current_.to - current_.from));
    chunk.resize(want * width);
    const size_t got = want ? decoder_->read(chunk.data(), want) : 0;
    if (got > 0) {
      if (!out.streamQueue(chunk.data(), got * width)) {
        notes_.push_back("music stream refused data of track " + std::to_string(current_.track));
        segments_.clear();
        decoder_.reset();
        return;
      }
      Span* last = spans_.empty() ? nullptr : &spans_.back();
      // Data that follows on in both track and stream extends the last span, so a track played
      // through takes one span instead of one per chunk.
      if (last && last->track == current_.track && last->trackStart + last->frames == current_.from &&
          last->streamStart + last->frames == streamQueued_)
        last->frames += got;
      else
        spans_.push_back({streamQueued_, got, current_.track, current_.from});
      streamQueued_ += got;
      current_.from += got;
    }
    // A short read ends the piece too, whether from a decode error or a file shorter than
    // announced. The loop then starts the next piece at once, in the same stream if the format
    // matches.
    if (got < want || current_.from >= current_.to) {
      if (decoder_->failed()) notes_.push_back(tracks_[size_t(current_.track - 1)].path + ": decode error");
      decoder_.reset();
    }
  }
}

// A play whose pieces are all decoded and heard is over.
void FolderCdAudio::settle() {
  if (!active_ || decoder_ || !segments_.empty()) return;
  if (streamOpen_ && audio().streamPending() > 0) return;
  // Read while active_ is still set, since positionLocked returns the old stoppedAt_ otherwise.
  stoppedAt_ = positionLocked();
  active_ = false;
  spans_.clear();
  if (streamOpen_) audio().streamStop();
  streamOpen_ = false;
}

void FolderCdAudio::startThread() {
  // A drive that is opened again keeps the thread it has.
  if (!useThread_ || thread_.joinable()) return;
  quit_ = false;
  thread_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (!quit_) {
      feedLocked();
      // The wait releases the mutex so other calls can get in. Waking every 50 ms is ample for a
      // stream kept about a second ahead.
      wake_.wait_for(lock, std::chrono::milliseconds(50));
    }
  });
}

void FolderCdAudio::endThread() {
  {
    // quit_ is set under the mutex so that the feeder cannot miss the wake between testing it and
    // starting to wait.
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform
