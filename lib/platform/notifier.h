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

// Real: an SDL2 message box; also written to stderr so that logs keep it.
class SdlNotifier final : public Notifier {
 public:
  void show(std::string_view text, std::string_view caption, NoticeIcon icon) override;
};

Seam<Notifier>& notifierSeam();
inline Notifier& notifier() { return notifierSeam().get(); }

// Installs the SDL2 message box when a display exists (not under SDL's dummy video driver).
void installDesktopNotifier();

}  // namespace platform
