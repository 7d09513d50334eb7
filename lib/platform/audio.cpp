// Audio layer: the backend slot. The default is the null device; programs that play sound install the
// OpenAL Soft device (installDesktopBackends).
#include "platform/audio.h"

namespace platform {

bool Audio::open() {
  std::lock_guard lock(usersMutex_);
  if (users_ == 0 && !openDevice()) return false;
  ++users_;
  return true;
}

void Audio::close() {
  std::lock_guard lock(usersMutex_);
  if (users_ == 0) return;
  if (--users_ == 0) closeDevice();
}

int Audio::users() const {
  std::lock_guard lock(usersMutex_);
  return users_;
}

Seam<Audio>& audioSeam() {
  static NullAudio headless;
  static Seam<Audio> seam(headless);
  return seam;
}

}  // namespace platform
