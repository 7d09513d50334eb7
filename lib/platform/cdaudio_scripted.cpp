// CD-audio layer: the scripted drive. Positions run with the clock from the start of a play to its end.
#include "platform/cdaudio_scripted.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"

namespace platform {
namespace {

// Simulates a CD drive from a track list, with the disc laid out as one line of milliseconds
// running through the tracks in order. play turns its track positions into a range on that line
// and notes the clock; later queries work out the position from the time passed, so nothing runs
// in the background. The public methods take mutex_, and the private helpers expect it to be held
// already. Operations are logged before they are checked, so refused ones show up in calls() too.
std::string text(CdTmsf p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%u:%02u:%02u:%02u", unsigned(p.track), unsigned(p.minute), unsigned(p.second),
                unsigned(p.frame));
  return buf;
}

}  // namespace

ScriptedCdAudio::ScriptedCdAudio(std::vector<Track> tracks, bool drive) : drive_(drive), tracks_(std::move(tracks)) {}

// Must come first in a caller's condition: it also does the logging, which a short-circuit would
// skip.
bool ScriptedCdAudio::refused(const char* operation) {
  calls_.emplace_back(operation);
  return !open_ || failing_.count(operation) > 0;
}

// One past the last track gives the length of the disc. With tracks of 1000, 2000 and 3000 ms,
// track 3 starts at 3000 and "track 4" at 6000.
uint64_t ScriptedCdAudio::trackStartMs(int track) const {
  uint64_t ms = 0;
  for (int t = 1; t < track && t <= int(tracks_.size()); ++t) ms += tracks_[size_t(t - 1)].lengthMs;
  return ms;
}

uint64_t ScriptedCdAudio::discMs() const {
  if (!playing_) return stoppedMs_;
  // The clock difference is taken in 32 bits, so a counter that wraps during a play still gives
  // the right elapsed time: from 0xFFFFFFF0 to 0x10 is 32 ms. The minimum holds the position at
  // the end of the range.
  return std::min(toMs_, fromMs_ + (clock().milliseconds() - startClock_));
}

CdTmsf ScriptedCdAudio::tmsfAt(uint64_t ms) const {
  uint64_t start = 0;
  for (size_t i = 0; i < tracks_.size(); ++i) {
    // A track's end belongs to the next track: with 1000 and 2000 ms, position 1000 is track 2 at
    // offset 0. Tracks of length 0 are passed over. A position at or beyond the disc's end becomes
    // the end of the last track.
    if (ms < start + tracks_[i].lengthMs) return CdTmsf::at(int(i + 1), ms - start);
    start += tracks_[i].lengthMs;
  }
  if (tracks_.empty()) return CdTmsf::start(1);
  return CdTmsf::at(int(tracks_.size()), tracks_.back().lengthMs);
}

// A play that reached its end stops there.
void ScriptedCdAudio::advance() {
  if (playing_ && discMs() >= toMs_) {
    stoppedMs_ = toMs_;
    playing_ = false;
  }
}

bool ScriptedCdAudio::open() {
  std::lock_guard lock(mutex_);
  calls_.emplace_back("open");
  if (!drive_ || failing_.count("open")) return false;
  open_ = true;
  return true;
}

void ScriptedCdAudio::close() {
  std::lock_guard lock(mutex_);
  calls_.emplace_back("close");
  open_ = playing_ = false;
}

std::optional<CdMode> ScriptedCdAudio::mode() {
  std::lock_guard lock(mutex_);
  if (refused("mode")) return std::nullopt;
  if (doorOpen_) return CdMode::open;
  if (tracks_.empty()) return CdMode::notReady;
  // Without this a play whose time has run out would still be reported as playing.
  advance();
  return playing_ ? CdMode::playing : CdMode::stopped;
}

std::optional<bool> ScriptedCdAudio::mediaPresent() {
  std::lock_guard lock(mutex_);
  if (refused("mediaPresent")) return std::nullopt;
  // An open door or a missing disc is an answer here, false, while most other queries return
  // nullopt for it.
  return !doorOpen_ && !tracks_.empty();
}

std::optional<int> ScriptedCdAudio::trackCount() {
  std::lock_guard lock(mutex_);
  if (refused("trackCount") || doorOpen_ || tracks_.empty()) return std::nullopt;
  return int(tracks_.size());
}

std::optional<uint32_t> ScriptedCdAudio::length() {
  std::lock_guard lock(mutex_);
  if (refused("length") || doorOpen_ || tracks_.empty()) return std::nullopt;
  return uint32_t(trackStartMs(int(tracks_.size()) + 1));
}

std::optional<uint32_t> ScriptedCdAudio::trackLength(int track) {
  std::lock_guard lock(mutex_);
  if (refused("trackLength") || doorOpen_ || track < 1 || track > int(tracks_.size())) return std::nullopt;
  return tracks_[size_t(track - 1)].lengthMs;
}

std::optional<bool> ScriptedCdAudio::isAudio(int track) {
  std::lock_guard lock(mutex_);
  if (refused("isAudio") || doorOpen_ || track < 1 || track > int(tracks_.size())) return std::nullopt;
  return tracks_[size_t(track - 1)].audio;
}

std::optional<CdTmsf> ScriptedCdAudio::position() {
  std::lock_guard lock(mutex_);
  if (refused("position") || doorOpen_ || tracks_.empty()) return std::nullopt;
  advance();
  return tmsfAt(discMs());
}

std::optional<int> ScriptedCdAudio::currentTrack() {
  std::lock_guard lock(mutex_);
  if (refused("currentTrack") || doorOpen_ || tracks_.empty()) return std::nullopt;
  advance();
  return tmsfAt(discMs()).track;
}

bool ScriptedCdAudio::play(CdTmsf from, std::optional<CdTmsf> to) {
  std::lock_guard lock(mutex_);
  calls_.push_back("play " + text(from) + " -> " + (to ? text(*to) : std::string("end")));
  const int n = int(tracks_.size());
  if (!open_ || failing_.count("play") || doorOpen_ || from.track < 1 || from.track > n) return false;
  const Track& first = tracks_[size_t(from.track - 1)];
  // Only the starting track has to be audio; later tracks in the range are not checked.
  if (!first.audio || from.offsetMs() >= first.lengthMs) return false;
  const uint64_t fromMs = trackStartMs(from.track) + from.offsetMs();
  // Computed before to->track is checked, which works because trackStartMs stops at the ends of
  // the list. With tracks of 1000, 2000 and 3000 ms, playing from the start of track 2 to the
  // start of track 3 covers 1000 to 3000.
  const uint64_t toMs = to ? trackStartMs(to->track) + to->offsetMs() : trackStartMs(n + 1);
  if ((to && (to->track < 1 || to->track > n)) || toMs <= fromMs) return false;
  // State changes only after every check has passed, so a refused play leaves a running one as it
  // was.
  playing_ = true;
  fromMs_ = fromMs;
  toMs_ = toMs;
  startClock_ = clock().milliseconds();
  return true;
}

bool ScriptedCdAudio::stop() {
  std::lock_guard lock(mutex_);
  if (refused("stop")) return false;
  advance();
  // Read before playing_ is cleared, because discMs returns the old stoppedMs_ once nothing is
  // playing.
  stoppedMs_ = discMs();
  playing_ = false;
  return true;
}

bool ScriptedCdAudio::door(bool open) {
  std::lock_guard lock(mutex_);
  calls_.push_back(open ? "door open" : "door close");
  if (!open_ || failing_.count("door")) return false;
  // Opening the door ends the play and puts the position back to the start of the disc; closing it
  // changes neither.
  if (open) playing_ = false, stoppedMs_ = 0;
  doorOpen_ = open;
  return true;
}

void ScriptedCdAudio::setTracks(std::vector<Track> tracks) {
  std::lock_guard lock(mutex_);
  tracks_ = std::move(tracks);
  playing_ = false;
  stoppedMs_ = 0;
}

// Takes the bare operation name: "play" and "door" match whatever the arguments, although calls()
// shows them with arguments. close() does not look at this set.
void ScriptedCdAudio::setFailing(const std::string& operation, bool fail) {
  std::lock_guard lock(mutex_);
  if (fail)
    failing_.insert(operation);
  else
    failing_.erase(operation);
}

std::vector<std::string> ScriptedCdAudio::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void ScriptedCdAudio::clearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

bool ScriptedCdAudio::isOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

}  // namespace platform
