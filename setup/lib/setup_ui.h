// Installer user interface: the background window and, with the later wizard pages, everything the user
// sees. The program picks a backend at start; the headless one answers as a test sets it up.
#pragma once

#include <optional>

namespace setup {

class WizardUi {
 public:
  virtual ~WizardUi() = default;
  // Handles the waiting window events; false once the user asked to close the installer.
  virtual bool pump() = 0;
  // Shows or hides the full-screen background behind the wizard.
  virtual void setBackgroundVisible(bool visible) = 0;
};

// Headless: no window; a close request comes when the test asks for it, at once or at a given pump.
class HeadlessWizardUi final : public WizardUi {
 public:
  bool pump() override {
    ++pumps;
    if (closeAtPump && pumps >= *closeAtPump) closeRequested = true;
    return !closeRequested;
  }
  void setBackgroundVisible(bool visible) override { backgroundVisible = visible; }

  int pumps = 0;
  std::optional<int> closeAtPump;  // 1: the first pump sees the close request
  bool closeRequested = false;
  bool backgroundVisible = false;
};

}  // namespace setup
