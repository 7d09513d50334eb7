// CD-audio layer: the drive operations the CD music module uses (open, mode, medium, tracks, lengths, position,
// play a range, stop, door). Backends: a scripted disc on the clock (tests) and a folder of track files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/seam.h"

namespace platform {

inline constexpr uint32_t kCdFramesPerSecond = 75;

// A disc position as track, minute, second and frame (75 a second) within the track. Packed as the drive
// reports it: track in the low byte, then minute, second, frame.
struct CdTmsf {
  uint8_t track = 0, minute = 0, second = 0, frame = 0;

  uint32_t pack() const {
    return uint32_t(track) | uint32_t(minute) << 8 | uint32_t(second) << 16 | uint32_t(frame) << 24;
  }
  static CdTmsf unpack(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
  // The track start.
  static CdTmsf start(int track) { return {uint8_t(track), 0, 0, 0}; }
  // The position `ms` into a track.
  static CdTmsf at(int track, uint64_t ms);
  // Time into the track; frames count 1/75 s.
  uint64_t offsetMs() const { return (uint64_t(minute) * 60 + second) * 1000 + uint64_t(frame) * 1000 / 75; }
  // Sample frames into the track at a sample rate.
  uint64_t offsetFrames(uint32_t rate) const {
    return (uint64_t(minute) * 60 + second) * rate + uint64_t(frame) * rate / kCdFramesPerSecond;
  }
  bool operator==(const CdTmsf&) const = default;
};

enum class CdMode { notReady, stopped, playing, seeking, paused, open };

// Every query returns nothing when the drive refuses it (not open, no medium, a bad track).
class CdAudio {
 public:
  virtual ~CdAudio() = default;

  // Opens the drive (and reads the disc); opening again reads the disc again.
  virtual bool open() = 0;
  virtual void close() = 0;
  virtual std::optional<CdMode> mode() = 0;
  virtual std::optional<bool> mediaPresent() = 0;
  virtual std::optional<int> trackCount() = 0;
  // Lengths in milliseconds: the whole disc, one track.
  virtual std::optional<uint32_t> length() = 0;
  virtual std::optional<uint32_t> trackLength(int track) = 0;
  virtual std::optional<bool> isAudio(int track) = 0;
  virtual std::optional<CdTmsf> position() = 0;
  virtual std::optional<int> currentTrack() = 0;
  // Plays from `from` up to `to` (the start of a later track), or to the end of the disc without `to`. The
  // drive reports stopped when it gets there. False, the drive unchanged, when the range is refused.
  virtual bool play(CdTmsf from, std::optional<CdTmsf> to) = 0;
  virtual bool stop() = 0;
  virtual bool door(bool open) = 0;
  // Notes on what was read at open (files refused and why), for the caller's log; cleared by the call.
  virtual std::vector<std::string> takeNotes() { return {}; }
};

Seam<CdAudio>& cdAudioSeam();
inline CdAudio& cdAudio() { return cdAudioSeam().get(); }

}  // namespace platform
