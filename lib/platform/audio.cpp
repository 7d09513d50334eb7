// Audio layer: the backend slot; the game's default is the OpenAL Soft device.
#include "platform/audio.h"

#include "platform/audio_openal.h"

namespace platform {

Seam<Audio>& audioSeam() {
  static OpenAlAudio real;
  static Seam<Audio> seam(real);
  return seam;
}

}  // namespace platform
