// Notifier layer: stderr and recording backends, and the layer's backend slot.
#include "platform/notifier.h"

#include <cstdio>

namespace platform {

void StderrNotifier::show(std::string_view text, std::string_view caption, NoticeIcon) {
  // The precisions bound the output, since a string_view need not end in a null byte.
  std::fprintf(stderr, "%.*s: %.*s\n", int(caption.size()), caption.data(), int(text.size()), text.data());
  std::fflush(stderr);
}

void RecordingNotifier::show(std::string_view text, std::string_view caption, NoticeIcon icon) {
  std::lock_guard lock(mutex_);
  // Copies both texts, because the views may dangle once the call returns.
  notices_.push_back({std::string(text), std::string(caption), icon});
}

std::vector<RecordingNotifier::Notice> RecordingNotifier::notices() const {
  std::lock_guard lock(mutex_);
  return notices_;
}

Seam<Notifier>& notifierSeam() {
  // Built before the seam that refers to it, and so destroyed after it.
  static StderrNotifier headless;
  static Seam<Notifier> seam(headless);
  return seam;
}

}  // namespace platform
