// Notifier layer: the SDL2 message-box backend.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/notifier.h"

namespace platform {
namespace {

Uint32 sdlFlags(NoticeIcon icon) {
  switch (icon) {
    case NoticeIcon::error:
      return SDL_MESSAGEBOX_ERROR;
    case NoticeIcon::warning:
      return SDL_MESSAGEBOX_WARNING;
    default:
      return SDL_MESSAGEBOX_INFORMATION;
  }
}

bool displayExists() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return false;
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

}  // namespace

void SdlNotifier::show(std::string_view text, std::string_view caption, NoticeIcon icon) {
  StderrNotifier().show(text, caption, icon);
  const std::string t(text), c(caption);
  SDL_ShowSimpleMessageBox(sdlFlags(icon), c.c_str(), t.c_str(), nullptr);
}

void installDesktopNotifier() {
  if (!displayExists()) return;
  static SdlNotifier desktop;
  notifierSeam().install(&desktop);
}

}  // namespace platform
