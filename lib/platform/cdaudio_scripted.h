// CD-audio layer: the scripted drive for tests. A track list plays on platform::clock(); every call is recorded,
// and any operation can be made to fail.
#pragma once

#include <mutex>
#include <set>

#include "platform/cdaudio.h"

namespace platform {

class ScriptedCdAudio final : public CdAudio {
 public:
  struct Track {
    bool audio = true;
    uint32_t lengthMs = 0;
  };

  // `drive` false: there is no drive, open() fails.
  explicit ScriptedCdAudio(std::vector<Track> tracks = {}, bool drive = true);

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

  // Script: the disc (an empty list is no medium) and operations that fail, by the names calls() shows.
  void setTracks(std::vector<Track> tracks);
  void setFailing(const std::string& operation, bool fail);
  // Inspection.
  std::vector<std::string> calls() const;
  void clearCalls();
  bool isOpen() const;

 private:
  bool refused(const char* operation);
  uint64_t trackStartMs(int track) const;
  uint64_t discMs() const;
  CdTmsf tmsfAt(uint64_t discMs) const;
  void advance();

  mutable std::mutex mutex_;
  bool drive_;
  bool open_ = false, doorOpen_ = false;
  std::vector<Track> tracks_;
  std::set<std::string> failing_;
  std::vector<std::string> calls_;
  // Play state: a range of the disc in ms, started at a clock time; the position where it stopped.
  bool playing_ = false;
  uint64_t fromMs_ = 0, toMs_ = 0, stoppedMs_ = 0;
  uint32_t startClock_ = 0;
};

}  // namespace platform
