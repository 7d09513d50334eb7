// Notifier layer: the GTK 3 message box, the first choice of the desktop notifier (it needs no helper program and
// draws with the fonts GTK brings).
#include <gtk/gtk.h>

#include <string>

#include "platform/dialog.h"
#include "platform/notifier.h"

namespace platform {
namespace {

GtkMessageType gtkType(NoticeIcon icon) {
  switch (icon) {
    case NoticeIcon::error:
      return GTK_MESSAGE_ERROR;
    case NoticeIcon::warning:
      return GTK_MESSAGE_WARNING;
    case NoticeIcon::information:
      return GTK_MESSAGE_INFO;
    default:
      return GTK_MESSAGE_OTHER;
  }
}

}  // namespace

bool showGtkMessageBox(std::string_view text, std::string_view caption, NoticeIcon icon) {
  if (!GtkDialogs::displayAvailable()) return false;
  const std::string t(text), c(caption);
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, gtkType(icon), GTK_BUTTONS_OK, "%s", t.c_str());
  gtk_window_set_title(GTK_WINDOW(box), c.c_str());
  // Over a full-screen game window, which may keep the keyboard.
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  while (gtk_events_pending()) gtk_main_iteration();
  return true;
}

}  // namespace platform
