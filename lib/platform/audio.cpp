// Audio layer: the backend slot. The default is the null device; programs that play sound install the
// OpenAL Soft device (installDesktopBackends).
#include "platform/audio.h"

namespace platform {

Seam<Audio>& audioSeam() {
  static NullAudio headless;
  static Seam<Audio> seam(headless);
  return seam;
}

}  // namespace platform
