// Dialog layer, GTK side: the dialog window with its client area in dialog units and the controls placed in
// it. The dialog runner (dialog_gtk.cpp) and the installer's wizard both build their dialogs from these.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace platform {

// The look of dialogs for the whole screen: Sans at the given points, buttons, entries, combo boxes and
// progress bars without extra height or padding, so stock themes fit controls into their rectangles.
// Undo with gtkRemoveDialogLook (or keep it for the program's life).
GtkCssProvider* gtkInstallDialogLook(int fontPoints, bool bold = false);
void gtkRemoveDialogLook(GtkCssProvider* look);

// A dialog window whose client area is a GtkFixed of the dialog's size in dialog units; the window keeps that
// size (a GtkFixed alone would ask for its widest text on one line).
struct GtkDialogFrame {
  GtkWidget* window = nullptr;
  GtkWidget* fixed = nullptr;
  int fontPoints = 8;
};
GtkDialogFrame gtkDialogFrame(int width, int height, int fontPoints);

// Puts a control into the frame at a rectangle in dialog units; with naturalHeight the control keeps its own
// height (a combo box, whose rectangle holds its drop-down list too).
void gtkPlaceControl(const GtkDialogFrame& frame, GtkWidget* control, int x, int y, int width, int height,
                     bool naturalHeight = false);

// Dialog units: a text or button this high holds one line.
inline constexpr int kDialogOneLineHeight = 10;

// A static text that fits its rectangle: a text one line high is cut with an ellipsis, a taller one wraps,
// inside words where it must, so a long path never widens the dialog.
GtkWidget* gtkStaticText(int heightUnits, float xalign = 0.0f, float yalign = 0.0f);
// Sets a button's text ('&' marks the mnemonic); a multi-line button wraps it (the button makes a new label
// for each text).
void gtkSetButtonText(GtkWidget* button, const std::string& text, bool multiLine = false);

// Controls inside a scrolled window: `outer` sits in the frame, `inner` is the control.
struct GtkScrolledControl {
  GtkWidget* outer = nullptr;
  GtkWidget* inner = nullptr;
};
// A read-only text view that wraps at words.
GtkScrolledControl gtkReadOnlyText();

// Lists of items with an icon, drawn from the icon theme by name.
enum IconListColumn { kIconColumn = 0, kLabelColumn = 1, kExtraColumn = 2 };
// A list without headers: icon name, label, and the icon's left padding in pixels (the item's indent).
struct GtkIconList {
  GtkWidget* outer = nullptr;
  GtkWidget* view = nullptr;
  GtkListStore* store = nullptr;  // owned by the view
};
GtkIconList gtkIconList();
// A drop-down list: icon name, label and a detail shown right-aligned (strings).
struct GtkIconCombo {
  GtkWidget* combo = nullptr;
  GtkListStore* store = nullptr;  // owned by the combo
};
GtkIconCombo gtkIconCombo();

// The '&' form of a toolkit mnemonic text: "_Next" -> "&Next", "__" a literal '_', '&' becomes "&&".
std::string fromToolkitMnemonic(const char* label);

}  // namespace platform
