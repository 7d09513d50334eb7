// Installer user interface: the background window and the dialogs the user sees. The page logic fills a
// PageState and reads it back; a backend only shows it and reports what the user did. The program picks a
// backend at start; the headless one answers as a test sets it up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "setup/lib/setup_layout.h"

namespace setup {

class CopyJob;
class BrowseState;

// An item of a folder list or drive list.
struct ListItem {
  std::string label;
  int depth = 0;       // folder lists: the indent level
  bool open = false;   // folder lists: a folder on the path (drawn open) rather than inside it
  std::string detail;  // drive lists: the free space or the network source
  bool operator==(const ListItem&) const = default;
};

struct ControlState {
  int id = 0;
  ControlKind kind = ControlKind::text;
  std::string text;
  bool visible = true;
  bool enabled = true;
  bool checked = false;         // check and radio
  int picture = 0;              // picture: the picture's id, 0 none
  std::vector<ListItem> items;  // list and combo
  int selection = -1;           // list and combo: the selected item, -1 none
  uint64_t position = 0;        // progress
  uint64_t range = 0;
};

// One dialog as shown: its controls in layout order with their current contents.
struct PageState {
  int dialog = 0;
  std::string caption;
  std::vector<ControlState> controls;

  // A page with every control of the dialog's layout, empty and visible.
  static PageState FromLayout(const PageSpec& layout);
  ControlState* find(int id);
  const ControlState* find(int id) const;
  // Sets a control's text when the page has that control.
  void setText(int id, const std::string& text);
};

class WizardUi {
 public:
  virtual ~WizardUi() = default;
  // Handles the waiting window events; false once the user asked to close the installer.
  virtual bool pump() = 0;
  // Shows or hides the full-screen background behind the wizard.
  virtual void setBackgroundVisible(bool visible) = 0;
  // The background's titles (strings 2, 3 and 4) and the folder of setup.inf, given once before it shows.
  virtual void setBackgroundTitles(const std::string& /*title*/, const std::string& /*subtitle*/,
                                   const std::string& /*footer*/, const std::string& /*baseFolder*/) {}
  // Shows a wizard page until the user presses a control and returns its id, with the page's controls as
  // the user left them. A double click on a list item returns the list's id with that item selected.
  virtual int runPage(PageState& page) = 0;
  // The abort question (dialog 114, filled in): true when the user chose to leave (button 2).
  virtual bool confirmAbort(PageState& question) = 0;
  // A yes/no question; true for yes.
  virtual bool ask(const std::string& text, const std::string& caption) = 0;
  // Shows the copy dialog and steps the job until it is done (true) or cancelled (false).
  virtual bool runCopy(CopyJob& job) = 0;
  // Runs the folder browser; true when it ended with an accepted OK.
  virtual bool browse(BrowseState& state) = 0;
};

// Headless: no window; a close request comes when the test asks for it, at once or at a given pump. A
// dialog is fatal here: the scripted backend answers dialogs.
class HeadlessWizardUi : public WizardUi {
 public:
  bool pump() override {
    ++pumps;
    if (closeAtPump && pumps >= *closeAtPump) closeRequested = true;
    return !closeRequested;
  }
  void setBackgroundVisible(bool visible) override { backgroundVisible = visible; }
  int runPage(PageState& page) override;
  bool confirmAbort(PageState& question) override;
  bool ask(const std::string& text, const std::string& caption) override;
  bool runCopy(CopyJob& job) override;
  bool browse(BrowseState& state) override;

  int pumps = 0;
  std::optional<int> closeAtPump;  // 1: the first pump sees the close request
  bool closeRequested = false;
  bool backgroundVisible = false;
};

}  // namespace setup
