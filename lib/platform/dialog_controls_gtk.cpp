// Dialog layer, GTK side: the dialog look, the dialog-unit frame and the control widgets.
#include "platform/dialog.h"
#include "platform/dialog_gtk.h"

namespace platform {
// Builds the GTK widgets of a dialog and fits them into rectangles given in dialog units. The
// style rules apply to the whole screen and stay until the returned provider goes to
// gtkRemoveDialogLook. A frame carries its font size, and gtkPlaceControl uses it to scale each
// rectangle, so frame and controls agree on pixels. The list and combo builders bind their columns
// once; callers then only fill rows into the returned store. Button texts swap '&' for GTK's
// underscore on the way in, and fromToolkitMnemonic turns them back on reading.
GtkCssProvider* gtkInstallDialogLook(int fontPoints, bool bold) {
  GtkCssProvider* css = gtk_css_provider_new();
  const std::string rules = "* { font-family: Sans; font-size: " + std::to_string(fontPoints) + "pt; " +
                            (bold ? "font-weight: bold; " : "") +
                            "}\n"
                            "button, entry, combobox button, progressbar trough { min-height: 0; "
                            "padding-top: 0; padding-bottom: 0; }\n";
  gtk_css_provider_load_from_data(css, rules.c_str(), -1, nullptr);
  // Application priority ranks above the theme, so these heights and paddings win over the theme's
  // own.
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  return css;
}

void gtkRemoveDialogLook(GtkCssProvider* look) {
  // Null is accepted, so an owner can call this even when it never installed a look.
  if (!look) return;
  gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(look));
  // Drops the reference the installer returned; the caller's pointer is dead from here on.
  g_object_unref(look);
}

GtkDialogFrame gtkDialogFrame(int width, int height, int fontPoints) {
  GtkDialogFrame frame;
  frame.fontPoints = fontPoints;
  const int w = dialogUnitsToPixelsX(width, fontPoints), h = dialogUnitsToPixelsY(height, fontPoints);
  frame.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_modal(GTK_WINDOW(frame.window), TRUE);
  // Resizable, but held at one size: a window that is not resizable takes its content's natural size.
  GdkGeometry size{};
  size.min_width = size.max_width = w;
  size.min_height = size.max_height = h;
  gtk_window_set_geometry_hints(GTK_WINDOW(frame.window), nullptr, &size,
                                GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  gtk_window_set_default_size(GTK_WINDOW(frame.window), w, h);
  frame.fixed = gtk_fixed_new();
  // The fixed asks for the full client area itself, so the size does not depend on how far the
  // controls reach.
  gtk_widget_set_size_request(frame.fixed, w, h);
  gtk_container_add(GTK_CONTAINER(frame.window), frame.fixed);
  return frame;
}

void gtkPlaceControl(const GtkDialogFrame& frame, GtkWidget* control, int x, int y, int width, int height,
                     bool naturalHeight) {
  const int points = frame.fontPoints;
  // A size request of -1 leaves the height to GTK, while the width still follows the rectangle.
  gtk_widget_set_size_request(control, dialogUnitsToPixelsX(width, points),
                              naturalHeight ? -1 : dialogUnitsToPixelsY(height, points));
  gtk_fixed_put(GTK_FIXED(frame.fixed), control, dialogUnitsToPixelsX(x, points), dialogUnitsToPixelsY(y, points));
}

GtkWidget* gtkStaticText(int heightUnits, float xalign, float yalign) {
  GtkWidget* label = gtk_label_new(nullptr);
  // The limit counts as one line: a height of 10 gives an ellipsis, 11 gives wrapping. Either mode
  // lets the label become narrower than its full text.
  if (heightUnits <= kDialogOneLineHeight) {
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  } else {
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  }
  gtk_label_set_xalign(GTK_LABEL(label), xalign);
  gtk_label_set_yalign(GTK_LABEL(label), yalign);
  return label;
}

void gtkSetButtonText(GtkWidget* button, const std::string& text, bool multiLine) {
  gtk_button_set_label(GTK_BUTTON(button), toolkitMnemonic(text).c_str());
  if (!multiLine) return;
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
  // The child need not be a bare label, for instance when the button also shows an image. The text
  // is set by then and only the wrapping is left out.
  if (!GTK_IS_LABEL(label)) return;
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
}

GtkScrolledControl gtkReadOnlyText() {
  GtkScrolledControl c;
  c.inner = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(c.inner), FALSE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(c.inner), GTK_WRAP_WORD);
  c.outer = gtk_scrolled_window_new(nullptr, nullptr);
  // A text view scrolls natively, so it goes straight into the scrolled window without a viewport
  // between them.
  gtk_container_add(GTK_CONTAINER(c.outer), c.inner);
  return c;
}

GtkIconList gtkIconList() {
  GtkIconList list;
  // The column order must match IconListColumn. The third column is an int because it feeds the
  // renderer's "xpad", which is an int property.
  list.store = gtk_list_store_new(3, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_INT);
  list.view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(list.store));
  // The view holds its own reference by now. Dropping ours makes it the owner, so list.store is
  // valid only while the view keeps this model.
  g_object_unref(list.store);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(list.view), FALSE);
  GtkTreeViewColumn* column = gtk_tree_view_column_new();
  GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
  g_object_set(icon, "xalign", 0.0, nullptr);  // the padding indents the icon
  GtkCellRenderer* label = gtk_cell_renderer_text_new();
  g_object_set(label, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
  gtk_tree_view_column_pack_start(column, icon, FALSE);
  // Only the label expands: it takes the width the icon leaves and is cut with an ellipsis there.
  gtk_tree_view_column_pack_start(column, label, TRUE);
  gtk_tree_view_column_add_attribute(column, icon, "icon-name", kIconColumn);
  gtk_tree_view_column_add_attribute(column, label, "text", kLabelColumn);
  gtk_tree_view_column_add_attribute(column, icon, "xpad", kExtraColumn);
  gtk_tree_view_append_column(GTK_TREE_VIEW(list.view), column);
  list.outer = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(list.outer), list.view);
  return list;
}

GtkIconCombo gtkIconCombo() {
  GtkIconCombo c;
  // Unlike in the icon list, the third column is a string here, since it is shown as the detail
  // text.
  c.store = gtk_list_store_new(3, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
  c.combo = gtk_combo_box_new_with_model(GTK_TREE_MODEL(c.store));
  g_object_unref(c.store);
  GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
  GtkCellRenderer* label = gtk_cell_renderer_text_new();
  GtkCellRenderer* detail = gtk_cell_renderer_text_new();
  g_object_set(label, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
  g_object_set(detail, "xalign", 1.0, nullptr);
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(c.combo), icon, FALSE);
  // Pack order is the order on screen. The expanding label takes the spare width and so pushes the
  // detail to the right edge.
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(c.combo), label, TRUE);
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(c.combo), detail, FALSE);
  gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(c.combo), icon, "icon-name", kIconColumn);
  gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(c.combo), label, "text", kLabelColumn);
  gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(c.combo), detail, "text", kExtraColumn);
  return c;
}

std::string fromToolkitMnemonic(const char* label) {
  std::string out;
  // A null label, which a button without text returns, gives an empty string.
  for (const char* c = label ? label : ""; *c; ++c) {
    // The pair must be tested before the single underscore, or "__" would become "&&". For example
    // "_Save__as & go" gives "&Save_as && go". At the end of the text c[1] is the terminating
    // zero, so the look ahead stays inside the string.
    if (*c == '_' && c[1] == '_') {
      out += '_';
      ++c;
    } else if (*c == '_') {
      out += '&';
    } else if (*c == '&') {
      out += "&&";
    } else {
      out += *c;
    }
  }
  return out;
}

}  // namespace platform
