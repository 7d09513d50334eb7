// Dialog layer: modal dialogs laid out in dialog units (texts, radio buttons, check boxes, push buttons, an
// up-down), driven by a handler that ticks, enables and relabels controls and ends the dialog. Backends: a
// scripted one that replays clicks, spins and a close (headless default, tests) and GTK 3 (dialog_gtk.cpp).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/seam.h"

namespace platform {

// Radio buttons and check boxes never tick themselves: the handler does it.
enum class ControlKind { text, sunkenText, radio, check, button, defaultButton, upDown };

struct DialogControl {
  ControlKind kind = ControlKind::text;
  int id = -1;                              // -1: a text nobody addresses
  int x = 0, y = 0, width = 0, height = 0;  // dialog units
  std::string text;                         // '&' marks the mnemonic of a button
  bool centred = false;
  int group = 0;  // radio buttons of one group; a toolkit that ticks radios by group ticks one at a time
};

struct DialogTemplate {
  std::string caption;
  int width = 0, height = 0;  // dialog units
  int fontPoints = 8;
  bool boldFont = false;
  std::vector<DialogControl> controls;
};

// What happens to an open dialog; open comes first, once. A script is a list of click, scroll and close.
enum class DialogEventKind { open, click, scroll, close };
struct DialogEvent {
  DialogEventKind kind = DialogEventKind::open;
  int id = -1;
  int position = 0;  // scroll: the up-down's new position
};
using DialogScript = std::vector<DialogEvent>;
inline DialogEvent dialogClick(int id) { return {DialogEventKind::click, id, 0}; }
inline DialogEvent dialogScroll(int id, int position) { return {DialogEventKind::scroll, id, position}; }
inline DialogEvent dialogClose() { return {DialogEventKind::close, -1, 0}; }

// What a control shows.
struct ControlState {
  int id = -1;
  bool checked = false;
  bool enabled = true;
  std::string text;
  int low = 0, high = 0, position = 0;  // up-down
  bool operator==(const ControlState&) const = default;
};

// The open dialog's controls as the handler sets them; the backend shows them.
class DialogState {
 public:
  explicit DialogState(const DialogTemplate& layout);

  void check(int id, bool on);
  bool checked(int id) const;
  void enable(int id, bool on);
  bool enabled(int id) const;
  void setText(int id, std::string text);
  void setCaption(std::string caption) { caption_ = std::move(caption); }
  const std::string& caption() const { return caption_; }
  // The up-down's range; the position is kept inside it.
  void setRange(int id, int low, int high);
  void setPosition(int id, int position);
  int position(int id) const;
  // Ends the dialog with a result; the first end counts.
  void end(int result);
  bool ended() const { return ended_; }
  int result() const { return result_; }
  // Every control in template order (texts without id included).
  const std::vector<ControlState>& controls() const { return controls_; }

 private:
  ControlState* find(int id);
  const ControlState* find(int id) const;

  std::string caption_;
  std::vector<ControlState> controls_;
  bool ended_ = false;
  int result_ = -1;
};

using DialogHandler = std::function<void(DialogState&, const DialogEvent&)>;

// What the dialog showed after opening and after each step of a script.
struct DialogSnapshot {
  std::string caption;
  std::vector<ControlState> controls;
  bool operator==(const DialogSnapshot&) const = default;
};
struct DialogRecord {
  DialogTemplate layout;
  std::vector<DialogSnapshot> snapshots;
  int result = -1;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows the dialog modally: the handler gets open, then every user action. Returns the result the handler
  // ended it with; closing the window ends it with -1 unless the handler ended it itself.
  virtual int run(const DialogTemplate& layout, const DialogHandler& handler) = 0;
};

// Replays a script against every dialog it runs: a click on a missing or disabled control does nothing, a
// scroll moves the up-down (kept in its range) and reports the new position when it changed, a close closes.
// A script that runs out before the dialog ends presses the default button (without a script: the dialog
// opens and is confirmed as it opened); a dialog still open after that is closed.
class ScriptedDialogs final : public Dialogs {
 public:
  explicit ScriptedDialogs(DialogScript script = {}) : script_(std::move(script)) {}
  int run(const DialogTemplate& layout, const DialogHandler& handler) override;
  const std::vector<DialogRecord>& records() const { return records_; }

 private:
  DialogScript script_;
  std::vector<DialogRecord> records_;
};

// Real: GTK 3, a GtkFixed with controls at dialog units x (1.5, 1.625) pixels at an 8-point font, a
// GtkSpinButton as up-down. A script replays from an idle callback through the widgets and records what the
// widgets show. Without a display: the scripted run without a script (the dialog confirmed as it opened) and a
// line on stderr.
class GtkDialogs final : public Dialogs {
 public:
  // The user answers.
  GtkDialogs() = default;
  // The script answers (an empty one confirms the dialog as it opened).
  explicit GtkDialogs(DialogScript script) : script_(std::move(script)), scripted_(true) {}
  int run(const DialogTemplate& layout, const DialogHandler& handler) override;
  const std::vector<DialogRecord>& records() const { return records_; }
  // True when GTK could open the display.
  static bool displayAvailable();

 private:
  DialogScript script_;
  bool scripted_ = false;
  std::vector<DialogRecord> records_;
};

// The pixel position or size of a dialog-unit value at a font size (8 points: x 1.5, y 1.625).
// "&Next" -> "_Next": a '&' mnemonic mark in the toolkit's form ("&&" a literal '&', a literal '_' doubled).
std::string toolkitMnemonic(const std::string& text);

int dialogUnitsToPixelsX(int units, int fontPoints);
int dialogUnitsToPixelsY(int units, int fontPoints);

// What the dialog shows now (scripted backends record it after every step).
DialogSnapshot dialogSnapshot(const DialogState& state);
// Delivers one script step to an open dialog as the scripted backend does; false when it did nothing.
bool dialogDeliver(DialogState& state, const DialogTemplate& layout, const DialogHandler& handler,
                   const DialogEvent& step);
// The default button's id, or 0.
int dialogDefaultButton(const DialogTemplate& layout);

Seam<Dialogs>& dialogsSeam();
inline Dialogs& dialogs() { return dialogsSeam().get(); }

// Installs the GTK dialogs (programs with a desktop).
void installDesktopDialogs();

}  // namespace platform
