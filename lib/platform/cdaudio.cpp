// CD-audio layer: position helpers and the backend slot; the game's default is the "music" folder.
#include "platform/cdaudio.h"

#include "platform/cdaudio_folder.h"

namespace platform {

CdTmsf CdTmsf::at(int track, uint64_t ms) {
  const uint64_t frames = ms * kCdFramesPerSecond / 1000;
  const uint64_t seconds = frames / kCdFramesPerSecond;
  return {uint8_t(track), uint8_t(std::min<uint64_t>(seconds / 60, 255)), uint8_t(seconds % 60),
          uint8_t(frames % kCdFramesPerSecond)};
}

Seam<CdAudio>& cdAudioSeam() {
  static FolderCdAudio real;
  static Seam<CdAudio> seam(real);
  return seam;
}

}  // namespace platform
