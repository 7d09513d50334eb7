// Notifier layer: the desktop backend: stderr, then a GTK 3 box, else SDL2's.
#include <SDL.h>

#include <cstdio>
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
    // SDL has no plain box, so none is shown as information too.
    default:
      return SDL_MESSAGEBOX_INFORMATION;
  }
}

bool displayExists() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // Tested before the display variables, so a run under these drivers opens no box even on a
  // desktop with DISPLAY set.
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return false;
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

}  // namespace

void DesktopNotifier::show(std::string_view text, std::string_view caption, NoticeIcon icon) {
  // Comes first because the boxes block until dismissed, and the log should have the text by then.
  StderrNotifier().show(text, caption, icon);
  if (showGtkMessageBox(text, caption, icon)) return;
  const std::string t(text), c(caption);
  if (SDL_ShowSimpleMessageBox(sdlFlags(icon), c.c_str(), t.c_str(), nullptr) != 0)
    std::fprintf(stderr, "(no message box: %s)\n", SDL_GetError());
}

void installDesktopNotifier() {
  if (!displayExists()) return;
  // Static because the slot is given its address, which must stay valid after this function
  // returns.
  static DesktopNotifier desktop;
  notifierSeam().install(&desktop);
}

}  // namespace platform
