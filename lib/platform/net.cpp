// Network layer: the backend slot. The default lists no connections until a real transport is chosen.
#include "platform/net.h"

namespace platform {

Seam<Net>& netSeam() {
  static NoNet none;
  static Seam<Net> seam(none);
  return seam;
}

}  // namespace platform
