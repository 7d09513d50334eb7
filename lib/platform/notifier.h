// Notifier layer: message boxes (text, caption, icon) for fatal errors and notices.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/seam.h"

namespace platform {

enum class NoticeIcon { none, information, warning, error };

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Shows the message and returns when the user has seen it (at once without a display).
  virtual void show(std::string_view text, std::string_view caption, NoticeIcon icon) = 0;
};

// Headless: the message goes to stderr as "caption: text".
class StderrNotifier final : public Notifier {
 public:
  void show(std::string_view text, std::string_view caption, NoticeIcon icon) override;
};

// Records every message (tests).
class RecordingNotifier final : public Notifier {
 public:
  struct Notice {
    std::string text, caption;
    NoticeIcon icon;
  };
  void show(std::string_view text, std::string_view caption, NoticeIcon icon) override;
  std::vector<Notice> notices() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Notice> notices_;
};

// Real: written to stderr once (logs keep it), then shown in a GTK 3 message box; where GTK cannot open the
// display, an SDL2 message box; where that fails too (no helper program, no fonts), stderr alone.
class DesktopNotifier final : public Notifier {
 public:
  void show(std::string_view text, std::string_view caption, NoticeIcon icon) override;
};

// The GTK 3 message box; false when GTK cannot open the display.
bool showGtkMessageBox(std::string_view text, std::string_view caption, NoticeIcon icon);

Seam<Notifier>& notifierSeam();
inline Notifier& notifier() { return notifierSeam().get(); }

// Installs the desktop notifier when a display exists (not under SDL's dummy video driver).
void installDesktopNotifier();

}  // namespace platform
