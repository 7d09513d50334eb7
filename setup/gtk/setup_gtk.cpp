// Installer wizard on GTK 3: background window, pages in a GtkFixed at dialog units, copy dialog, folder
// browser, questions, and the answers player that drives the widgets as a user would.
#include "setup/gtk/setup_gtk.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/dialog.h"
#include "platform/dialog_gtk.h"
#include "platform/notifier.h"
#include "setup/lib/setup_browse.h"
#include "setup/lib/setup_error.h"
#include "setup/lib/setup_files.h"
#include "setup/lib/setup_run.h"

namespace setup {
namespace {

// Goes into the unit conversion, the dialog frames and the installed look alike. Pictures scaled
// by px and py fit their places only while these use the same size.
constexpr int kFontPoints = 8;
// Kept apart from 0, because the copy dialog ends its run with end(0) when the copy is finished.
constexpr int kNoPress = -1;
// This label takes its text literally. Other labels go through the mnemonic conversion, which
// would change the text on its way to the widget and back.
constexpr int kStaticNoPrefix = 1005;
constexpr int kCopyProgressBar = 1021;
constexpr int kCopyProgressLine = 1022;

int px(int units) { return platform::dialogUnitsToPixelsX(units, kFontPoints); }
int py(int units) { return platform::dialogUnitsToPixelsY(units, kFontPoints); }

// The whole text has to be a number: for "12a" stoi reads two of three characters, so the result
// is empty. A value too large for int throws and is swallowed, which also gives no result.
// Negative numbers pass, so callers check the sign themselves.
std::optional<int> Number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  size_t used = 0;
  try {
    const int n = std::stoi(text, &used);
    if (used == text.size()) return n;
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace

// The state shared by the pages, the message boxes and the notifier: the position in the answers,
// the screenshot numbering and the background window. Signal handlers of the background and of the
// drawn side picture hold a plain pointer to it, so it must outlive those widgets.
struct GtkUiState {
  std::optional<std::vector<AnswerLine>> answers;
  // Index of the first answer line not yet used. runPage inserts the rest of an interrupted line
  // exactly here, so the next take finds it.
  size_t next = 0;
  // Set by a "*" line and not cleared again: from then on a dialog without its own line gets the
  // default answer.
  bool defaults = false;
  std::string screenshots;
  std::FILE* transcript = nullptr;
  // The number of the next picture. Layout files read it without advancing it, so a layout must be
  // written before the screenshot it belongs to, or the two get different numbers.
  int shots = 0;
  bool firstShotDone = false;
  GtkWidget* background = nullptr;
  // Set when the background window is asked to close and never reset. From then on pump returns
  // false.
  bool closeRequested = false;
  std::string title, subtitle, footer, baseFolder;

  // The next answer line for a dialog ("113", "ask", ...): its own line, the default, or fatal.
  std::optional<AnswerLine> take(const std::string& dialog) {
    // Star lines are consumed as they are met, even several in a row, so that the line compared
    // below belongs to a real dialog. The answers must be present here; callers test that first.
    while (next < answers->size() && (*answers)[next].dialog == "*") {
      defaults = true;
      ++next;
    }
    if (next < answers->size() && (*answers)[next].dialog == dialog) return (*answers)[next++];
    // The line that did not match stays in place and waits for its own dialog, so explicit lines
    // and defaults can be mixed.
    if (defaults) return std::nullopt;
    const std::string found = next < answers->size() ? "line " + std::to_string((*answers)[next].number) + " is for " +
                                                           (*answers)[next].dialog
                                                     : "no line left";
    // No value is returned after this call, so the function relies on SetupError not coming back.
    SetupError("answers", "dialog " + dialog + ": " + found);
  }

  void note(const std::string& text) const {
    if (transcript) std::fprintf(transcript, "%s\n", text.c_str());
  }

  // Lets what changed reach the screen: windows just shown are mapped after a round trip to the server, and
  // widgets repaint on the next tick of the frame clock, so the loop runs for a few frames.
  static void settle() {
    // The monotonic clock counts microseconds, so this waits 100 ms. With pauses of 5 ms the loop
    // makes at most about twenty rounds.
    const gint64 until = g_get_monotonic_time() + 100 * 1000;
    do {
      // The sync waits until the server has handled the requests sent so far. Events they cause
      // are then already queued when the pending loop looks for them.
      gdk_display_sync(gdk_display_get_default());
      while (gtk_events_pending()) gtk_main_iteration();
      g_usleep(5 * 1000);
    } while (g_get_monotonic_time() < until);
    // One more round picks up what arrived during the last pause.
    gdk_display_sync(gdk_display_get_default());
    while (gtk_events_pending()) gtk_main_iteration();
  }

  // Saves the screen as "NN-<dialog>.tga"; the background alone comes first as "00-0.tga".
  void screenshot(int dialog) { screenshot(std::to_string(dialog)); }

  // Saves the screen as "NN-<what>.tga".
  void screenshot(const std::string& what) {
    // Without a screenshot folder nothing is waited for or counted, so ordinary runs do not pay
    // for settle.
    if (screenshots.empty()) return;
    settle();
    GdkWindow* root = gdk_get_default_root_window();
    const int w = gdk_window_get_width(root), h = gdk_window_get_height(root);
    // Reads the root window, so the picture holds the whole screen with whatever lies on top. A
    // failed read returns before the number advances and leaves no gap in the sequence.
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, w, h);
    if (!shot) return;
    std::vector<uint8_t> bgra(size_t(w) * size_t(h) * 4);
    // Rows in the pixbuf may be padded and pixels may have three or four bytes, so addresses are
    // computed from the stride and channel count, not from the width.
    const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const guchar* p = pixels + size_t(y) * size_t(stride) + size_t(x) * size_t(channels);
        // The target has no padding: at width 100, pixel x=5, y=2 starts at byte (2 * 100 + 5) * 4
        // = 820.
        uint8_t* o = &bgra[(size_t(y) * size_t(w) + size_t(x)) * 4];
        // The pixbuf stores red first and the TGA file wants blue first, so the outer two bytes
        // are swapped. Alpha is forced to opaque.
        o[0] = p[2], o[1] = p[1], o[2] = p[0], o[3] = 255;
      }
    g_object_unref(shot);
    char name[64];
    // With shots at 3 and "113" this gives "03-113.tga" and moves the counter to 4.
    std::snprintf(name, sizeof name, "%02d-%s.tga", shots++, what.c_str());
    WriteTga32((std::filesystem::path(screenshots) / name).string(), w, h, bgra);
  }

  // Beside the screenshot about to be taken, "NN-<what>.layout": first "window <x> <y> <width> <height>", the
  // dialog's client area on the screen, then what `lines` writes.
  void writeLayout(const std::string& what, GtkWidget* window, const std::function<void(std::FILE*)>& lines) const {
    if (screenshots.empty() || !window) return;
    while (gtk_events_pending()) gtk_main_iteration();
    char name[64];
    // Uses the number without advancing it. The screenshot that follows takes the same number and
    // then counts on.
    std::snprintf(name, sizeof name, "%02d-%s.layout", shots, what.c_str());
    std::FILE* file = std::fopen((std::filesystem::path(screenshots) / name).c_str(), "w");
    if (!file) return;
    int x = 0, y = 0;
    // The origin is in root coordinates. Adding it to a control's offset gives the control's place
    // in the screenshot.
    gdk_window_get_origin(gtk_widget_get_window(window), &x, &y);
    std::fprintf(file, "window %d %d %d %d\n", x, y, gtk_widget_get_allocated_width(window),
                 gtk_widget_get_allocated_height(window));
    lines(file);
    std::fclose(file);
  }

  // A message box's layout: its message area as control 0 (the text, which may hold a path).
  void writeMessageLayout(const std::string& what, GtkWidget* box) const {
    // The line has the same fields as a page's control lines. The closing "1 1" stands for shown
    // and enabled, so one reader can handle both kinds of file.
    writeLayout(what, box, [box](std::FILE* file) {
      GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box));
      int x = 0, y = 0;
      gtk_widget_translate_coordinates(area, box, 0, 0, &x, &y);
      std::fprintf(file, "0 %d %d %d %d 1 1\n", x, y, gtk_widget_get_allocated_width(area),
                   gtk_widget_get_allocated_height(area));
    });
  }

  // Runs once per state, called before the first page or notice or when the background appears.
  // The flag is set before the picture is taken, because screenshot runs the event loop and a
  // handler started there may call this again.
  void firstShot() {
    if (firstShotDone) return;
    firstShotDone = true;
    screenshot(0);
  }

  // The picture for an id: "setup-<n>.png" beside setup.inf, else built in (100 is drawn by code).
  GtkWidget* picture(int id, int width, int height) {
    // A file beside the installer data takes precedence. It is stretched to exactly the requested
    // size, without keeping its proportions.
    const auto file = std::filesystem::path(baseFolder) / ("setup-" + std::to_string(id) + ".png");
    if (std::filesystem::exists(file)) {
      // A file that exists but cannot be loaded falls through to the built-in picture.
      if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_scale(file.c_str(), width, height, FALSE, nullptr)) {
        GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf);
        // The image widget holds its own reference, so the one from loading is dropped here.
        g_object_unref(pixbuf);
        return image;
      }
    }
    if (id == 100) {
      GtkWidget* area = gtk_drawing_area_new();
      // The handler draws the current title with this state, so the widget must be gone before the
      // state is destroyed.
      g_signal_connect(area, "draw", G_CALLBACK(&GtkUiState::drawSidePicture), this);
      return area;
    }
    return gtk_image_new_from_icon_name(id == 201 ? "folder-open" : "folder", GTK_ICON_SIZE_DIALOG);
  }

  // Paints a vertical gradient from full blue at the top to a quarter of it at the bottom, then
  // writes the title upwards along the picture.
  static gboolean drawSidePicture(GtkWidget* area, cairo_t* cr, gpointer self) {
    const auto* ui = static_cast<GtkUiState*>(self);
    const int w = gtk_widget_get_allocated_width(area), h = gtk_widget_get_allocated_height(area);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0, 0, 0.25);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    PangoLayout* layout = gtk_widget_create_pango_layout(area, ui->title.c_str());
    PangoFontDescription* font = pango_font_description_from_string("Sans Bold Italic 18px");
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Once turned, the text's height takes up horizontal space, so th does the centring. With a
    // width of 100 and a text height of 20 the text covers x from 40 to 60, starting 10 pixels
    // above the bottom edge.
    cairo_move_to(cr, (w - th) / 2.0, h - 10.0);
    // A quarter turn to the left makes the text run from bottom to top. The starting point was set
    // before the turn, in unrotated coordinates, and keeps its place on the picture.
    cairo_rotate(cr, -G_PI / 2);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    return FALSE;
  }

  // Fills the window with 256 bands from blue to black. Each band is the area between two
  // neighbouring boundaries from GetBandPolygon. The titles come last so that they lie on top.
  static gboolean drawBackground(GtkWidget* window, cairo_t* cr, gpointer self) {
    const auto* ui = static_cast<GtkUiState*>(self);
    const int w = gtk_widget_get_allocated_width(window), h = gtk_widget_get_allocated_height(window);
    // Neighbouring bands share an edge. Smoothing would blend both sides of it with what lies
    // beneath and leave faint seams.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    BandPoint previous[2], current[2];
    // Boundary 0 is where the first band starts. The arrays hold two points, so a boundary may
    // have no more than that.
    int previousCount = GetBandPolygon(w, h, 0, previous);
    for (int k = 1; k <= 256; ++k) {
      const int count = GetBandPolygon(w, h, k, current);
      cairo_new_path(cr);
      cairo_move_to(cr, previous[0].x, previous[0].y);
      for (int i = 1; i < previousCount; ++i) cairo_line_to(cr, previous[i].x, previous[i].y);
      for (int i = 0; i < count; ++i) cairo_line_to(cr, current[i].x, current[i].y);
      cairo_close_path(cr);
      // Band 1 gets 255/255, band 128 gets 128/255 and band 256 gets 0, which is black.
      cairo_set_source_rgb(cr, 0, 0, (255 - (k - 1)) / 255.0);
      cairo_fill(cr);
      // The end of this band is the start of the next one, so each boundary is computed once.
      std::copy(current, current + count, previous);
      previousCount = count;
    }
    // The title's bottom and the subtitle's top both sit at y = 50, so the two meet there whatever
    // their heights. The footer is anchored 10 pixels from the lower right corner.
    ui->drawTitle(window, cr, ui->title, "Sans Bold Italic 40px", 10, 50, false, false);
    ui->drawTitle(window, cr, ui->subtitle, "Sans Bold Italic 20px", 10, 50, true, false);
    ui->drawTitle(window, cr, ui->footer, "Sans Ultra-Light 16px", w - 10, h - 10, false, true);
    // TRUE tells GTK the drawing is done, so its own drawing does not follow.
    return TRUE;
  }

  // A title in white: its bottom (or top) edge at y, its left (or right) edge at x.
  void drawTitle(GtkWidget* window, cairo_t* cr, const std::string& text, const char* font, int x, int y, bool topAtY,
                 bool rightAtX) const {
    if (text.empty()) return;
    PangoLayout* layout = gtk_widget_create_pango_layout(window, text.c_str());
    PangoFontDescription* description = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // With rightAtX the measured width is subtracted: a footer 200 pixels wide on a 1024 pixel
    // window has x = 1014 and starts at 814.
    cairo_move_to(cr, rightAtX ? x - tw : x, topAtY ? y : y - th);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
  }

  // TRUE keeps GTK from destroying the window. The request is only remembered, and pump reports it
  // to the caller.
  static gboolean onBackgroundDelete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkUiState*>(self)->closeRequested = true;
    return TRUE;
  }

  // Creates the window on first use and does not show it; setBackgroundVisible does that. Pages
  // and questions call this too, because the look must be installed before their widgets are
  // built.
  void makeBackground() {
    if (background) return;
    // A static local runs its initialiser once per process, so a second GtkUi does not install the
    // look again.
    static GtkCssProvider* const look = platform::gtkInstallDialogLook(kFontPoints);  // kept for the run
    (void)look;
    background = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(background), FALSE);
    // This size stands when the display reports no monitor at all. Otherwise the primary monitor
    // decides, and failing that the first one.
    GdkRectangle area{0, 0, 1024, 768};
    if (GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default()))
      gdk_monitor_get_geometry(monitor, &area);
    else if (GdkMonitor* first = gdk_display_get_monitor(gdk_display_get_default(), 0))
      gdk_monitor_get_geometry(first, &area);
    gtk_window_set_default_size(GTK_WINDOW(background), area.width, area.height);
    gtk_window_move(GTK_WINDOW(background), area.x, area.y);
    gtk_window_set_resizable(GTK_WINDOW(background), FALSE);
    // Keeps the theme from painting its own background; the draw handler covers the whole window.
    gtk_widget_set_app_paintable(background, TRUE);
    g_signal_connect(background, "draw", G_CALLBACK(&GtkUiState::drawBackground), this);
    g_signal_connect(background, "delete-event", G_CALLBACK(&GtkUiState::onBackgroundDelete), this);
  }
};

namespace {

// One dialog on screen: the page's controls as widgets; a press, a double click or a drive change ends it.
class PageRun {
 public:
  // Keeps references only: the state and the page must outlive the run. Copying is ruled out
  // because signal handlers and timers hold the address of this object.
  PageRun(GtkUiState& ui, PageState& page) : ui_(ui), page_(page) {}
  PageRun(const PageRun&) = delete;
  PageRun& operator=(const PageRun&) = delete;
  // The sources go first, so no callback can run on destroyed widgets. The closing loop lets the
  // window vanish from the screen before the next dialog or screenshot.
  ~PageRun() {
    if (timer_) g_source_remove(timer_);
    if (idle_) g_source_remove(idle_);
    if (window_) gtk_widget_destroy(window_);
    while (gtk_events_pending()) gtk_main_iteration();
  }

  // Called every 50 ms while the dialog is open; false stops the timer.
  std::function<bool()> tick;
  // Called after each tick once the widgets show the page state.
  std::function<void()> ticked;
  // The answer line to play on the widgets (none: the user answers).
  std::optional<AnswerLine> answer;
  // Separate from the answer itself: a run that is answered but has no line still plays, pressing
  // the default button.
  bool answered = false;  // an answers file drives the run
  // A pick or a drive change ended the run before the line's press: the settings after it are left.
  bool interrupted = false;
  // The settings that came after the one that interrupted the run. runPage turns them into a new
  // answer line for the same page.
  std::vector<std::pair<std::string, std::string>> leftover;

  // Shows the dialog and blocks until end is called, then returns the id given there. The
  // callbacks and the answer must be set before this call, because it decides here which sources
  // to start.
  int run() {
    build();
    // The texts go in before the window is shown, so its first size is already computed from the
    // real contents.
    sync();
    // Hidden controls are never shown, not even for the first size negotiation: a wide one (a German label) would
    // widen the window for good.
    for (const Widget& w : widgets_)
      if (!w.state->visible) gtk_widget_set_no_show_all(w.outer, TRUE);
    gtk_widget_show_all(window_);
    for (const Widget& w : widgets_)
      if (!w.state->visible) gtk_widget_hide(w.outer);
    // The answer is played from an idle callback, so it acts on a window that is already shown and
    // inside a running loop that a press can end.
    if (answered) idle_ = g_idle_add(&PageRun::onIdle, this);
    if (tick) timer_ = g_timeout_add(50, &PageRun::onTimer, this);
    loop_ = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop_);
    g_main_loop_unref(loop_);
    // Events are still processed later, in the destructor. A cleared pointer keeps end from
    // touching a released loop.
    loop_ = nullptr;
    // Must happen while the widgets still exist; the caller sees the user's values only through
    // the page state.
    readBack();
    return pressed_;
  }

  void end(int id) {
    // The first press wins. Events still queued after it cannot change the result.
    if (pressed_ != kNoPress) return;
    pressed_ = id;
    if (loop_) g_main_loop_quit(loop_);
  }

  // The page as its widgets show it: texts, checks, shown and enabled controls, list items and selections
  // (pictures and progress figures keep the page state's values: the widgets hold no id or count).
  PageState shown() const {
    PageState out = page_;
    const char* title = gtk_window_get_title(GTK_WINDOW(window_));
    out.caption = title ? title : "";
    for (const Widget& w : widgets_) {
      // The lookup cannot fail, because each widget was built from a control of this same page.
      ControlState& c = *out.find(w.state->id);
      c.visible = gtk_widget_get_visible(w.outer);
      c.enabled = gtk_widget_get_sensitive(w.outer);
      switch (c.kind) {
        case ControlKind::text:
          // The label text has no mnemonic marks any more. For the other labels the raw label is
          // read and converted back, so the result compares with the page state's notation.
          c.text = c.id == kStaticNoPrefix ? gtk_label_get_text(GTK_LABEL(w.inner))
                                           : platform::fromToolkitMnemonic(gtk_label_get_label(GTK_LABEL(w.inner)));
          break;
        case ControlKind::push:
        case ControlKind::check:
        case ControlKind::radio:
          c.text = platform::fromToolkitMnemonic(gtk_button_get_label(GTK_BUTTON(w.inner)));
          if (c.kind != ControlKind::push) c.checked = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w.inner));
          break;
        case ControlKind::group: {
          // syncWidget sets no label at all for an empty text, so a null comes back here as an
          // empty string.
          const char* label = gtk_frame_get_label(GTK_FRAME(w.inner));
          c.text = label ? label : "";
          break;
        }
        case ControlKind::edit:
          c.text = gtk_entry_get_text(GTK_ENTRY(w.inner));
          break;
        case ControlKind::richText: {
          GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w.inner));
          GtkTextIter start, end;
          gtk_text_buffer_get_bounds(buffer, &start, &end);
          gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
          c.text = text;
          g_free(text);
          break;
        }
        case ControlKind::list:
          // The widget stores the indent in pixels. This must be the same 8 or 12 that fillList
          // multiplied by, or the depths come out wrong.
          c.items = shownItems(w, page_.dialog == kBrowserDialog ? 8 : 12);
          c.selection = selectedRow(w.inner);
          break;
        case ControlKind::combo:
          // An indent of 0 tells shownItems that column 2 is a combo's detail text and not a
          // padding number.
          c.items = shownItems(w, 0);
          c.selection = gtk_combo_box_get_active(GTK_COMBO_BOX(w.inner));
          break;
        case ControlKind::picture:
        case ControlKind::progress:
          break;
      }
    }
    return out;
  }

  // The dialog as shown, into the transcript.
  void transcribe() const {
    // Writes what the widgets show and not the page state, so a value that never reached the
    // screen shows up as a difference.
    if (ui_.transcript) WritePageTranscript(ui_.transcript, shown());
  }

  // The progress bar's filled share, or a negative value when the page has none.
  double barFraction() const {
    for (const Widget& w : widgets_)
      if (w.state->kind == ControlKind::progress) return gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(w.inner));
    return -1;
  }

  // A label's text as shown, empty when the page has no such label.
  std::string labelText(int id) const {
    for (const Widget& w : widgets_)
      if (w.state->id == id && w.state->kind == ControlKind::text) return gtk_label_get_text(GTK_LABEL(w.inner));
    return {};
  }

  // Pushes the page state to the widgets (the copy dialog after each tick).
  void sync() {
    // Filling a combo or changing its row emits the same signal as a user's choice. The flag makes
    // the handlers ignore it; without it a refresh would end the dialog.
    syncing_ = true;
    gtk_window_set_title(GTK_WINDOW(window_), page_.caption.c_str());
    for (Widget& w : widgets_) syncWidget(w);
    syncing_ = false;
  }

  // The screen with the dialog as it stands, and its layout file beside it.
  void takeScreenshot() const {
    // The order matters: the layout takes the current picture number, and the screenshot then
    // advances it.
    writeLayout();
    ui_.screenshot(page_.dialog);
  }

 private:
  struct Widget {
    // Points into the page's controls, which must stay where they are as long as the run lives.
    ControlState* state = nullptr;
    GtkWidget* outer = nullptr;  // what sits in the GtkFixed
    // The same as outer except for lists and rich text, whose control sits inside a scrolling
    // container. Signals and values belong to inner, position and visibility to outer.
    GtkWidget* inner = nullptr;  // the control itself
    // Set for lists and combos only; their rows are written and read through it.
    GtkListStore* store = nullptr;
    bool multiLine = false;  // a check box whose text wraps in its rectangle
  };

  // Joins the page's controls with the positions in the page layout. The widgets start without
  // texts, and sync fills them in.
  void build() {
    const PageSpec* layout = FindPageSpec(page_.dialog);
    if (!layout) SetupError("dialog", "no layout for dialog " + std::to_string(page_.dialog));
    frame_ = platform::gtkDialogFrame(layout->width, layout->height, kFontPoints);
    window_ = frame_.window;
    fixed_ = frame_.fixed;
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    // Tying the dialog to a hidden window would not help with stacking, so this is done only while
    // the background shows.
    if (ui_.background && gtk_widget_get_visible(ui_.background))
      gtk_window_set_transient_for(GTK_WINDOW(window_), GTK_WINDOW(ui_.background));
    g_signal_connect(window_, "delete-event", G_CALLBACK(&PageRun::onDelete), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(&PageRun::onKey), this);
    GSList* group = nullptr;
    // Radio buttons that follow one another share a group, and another kind of control in between
    // starts a new one. For radio, radio, text, radio the first two exclude each other and the
    // last stands alone.
    ControlKind previousKind = ControlKind::text;
    for (ControlState& control : page_.controls) {
      const ControlSpec* c = layout->find(control.id);
      // A control without a place in the layout gets no widget. It is then left out of display,
      // transcript and answers alike.
      if (!c) continue;
      Widget w = make(control, *c, previousKind == ControlKind::radio ? group : nullptr);
      if (control.kind == ControlKind::radio) group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(w.inner));
      previousKind = control.kind;
      platform::gtkPlaceControl(frame_, w.outer, c->x, c->y, c->width, c->height, control.kind == ControlKind::combo);
      // The handlers receive only the widget, so its control id travels with it. It goes on inner
      // because the signals come from there.
      g_object_set_data(G_OBJECT(w.inner), "quelm-id", GINT_TO_POINTER(control.id));
      widgets_.push_back(w);
    }
  }

  // Lists and rich text return early with their own outer container. The other kinds leave the
  // switch, and outer becomes the control itself.
  Widget make(ControlState& control, const ControlSpec& c, GSList* radioGroup) {
    Widget w;
    w.state = &control;
    switch (control.kind) {
      case ControlKind::text:
        w.inner = platform::gtkStaticText(c.height);
        break;
      case ControlKind::picture:
        // A control without a picture id gets picture 100, which is drawn by code unless a file
        // replaces it.
        w.inner = ui_.picture(control.picture ? control.picture : 100, px(c.width), py(c.height));
        break;
      case ControlKind::push:
        w.inner = gtk_button_new_with_mnemonic("");
        g_signal_connect(w.inner, "clicked", G_CALLBACK(&PageRun::onClicked), this);
        break;
      case ControlKind::check:
        w.inner = gtk_check_button_new_with_mnemonic("");
        // A check box taller than one line in the layout is meant to wrap. syncWidget passes this
        // on with each text.
        w.multiLine = c.height > platform::kDialogOneLineHeight;
        break;
      case ControlKind::radio:
        // A null group makes the button start a group of its own.
        w.inner = gtk_radio_button_new_with_mnemonic(radioGroup, "");
        break;
      case ControlKind::group:
        w.inner = gtk_frame_new(nullptr);
        break;
      case ControlKind::edit:
        w.inner = gtk_entry_new();
        gtk_entry_set_max_length(GTK_ENTRY(w.inner), 999);
        break;
      case ControlKind::richText: {
        const platform::GtkScrolledControl text = platform::gtkReadOnlyText();
        w.outer = text.outer, w.inner = text.inner;
        if (page_.dialog == kDiskSpacePage) {
          // Sets 32 left-aligned stops, 20 pixels apart: 20, 40 and so on up to 640. TRUE means
          // the positions are in pixels.
          PangoTabArray* tabs = pango_tab_array_new(32, TRUE);
          for (int i = 0; i < 32; ++i) pango_tab_array_set_tab(tabs, i, PANGO_TAB_LEFT, (i + 1) * 20);
          gtk_text_view_set_tabs(GTK_TEXT_VIEW(w.inner), tabs);
          // The view keeps its own copy, so the array is freed here.
          pango_tab_array_free(tabs);
        }
        return w;
      }
      case ControlKind::list: {
        const platform::GtkIconList list = platform::gtkIconList();
        w.outer = list.outer, w.inner = list.view, w.store = list.store;
        g_signal_connect(w.inner, "row-activated", G_CALLBACK(&PageRun::onRowActivated), this);
        return w;
      }
      case ControlKind::progress:
        w.inner = gtk_progress_bar_new();
        break;
      case ControlKind::combo: {
        const platform::GtkIconCombo combo = platform::gtkIconCombo();
        w.inner = combo.combo, w.store = combo.store;
        g_signal_connect(w.inner, "changed", G_CALLBACK(&PageRun::onComboChanged), this);
        break;
      }
    }
    w.outer = w.inner;
    return w;
  }

  // Copies one control's state to its widget. Visibility is not handled here: run applies it once,
  // so a change to it while the dialog is open does not reach the screen.
  void syncWidget(Widget& w) {
    const ControlState& s = *w.state;
    // Disabling the container also disables the control inside it. That is why usable asks for the
    // effective state of inner.
    gtk_widget_set_sensitive(w.outer, s.enabled);
    switch (s.kind) {
      case ControlKind::text:
        if (s.id == kStaticNoPrefix)
          gtk_label_set_text(GTK_LABEL(w.inner), s.text.c_str());
        else
          gtk_label_set_text_with_mnemonic(GTK_LABEL(w.inner), platform::toolkitMnemonic(s.text).c_str());
        break;
      case ControlKind::push:
      case ControlKind::check:
      case ControlKind::radio:
        platform::gtkSetButtonText(w.inner, s.text, w.multiLine);
        if (s.kind != ControlKind::push) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.inner), s.checked);
        break;
      case ControlKind::group:
        gtk_frame_set_label(GTK_FRAME(w.inner), s.text.empty() ? nullptr : s.text.c_str());
        break;
      case ControlKind::edit:
        // Setting the text again would reset the cursor, so an entry that already shows the right
        // text is left alone.
        if (s.text != gtk_entry_get_text(GTK_ENTRY(w.inner))) gtk_entry_set_text(GTK_ENTRY(w.inner), s.text.c_str());
        break;
      case ControlKind::richText:
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w.inner)), s.text.c_str(), -1);
        break;
      case ControlKind::list:
        fillList(w, s);
        break;
      case ControlKind::combo:
        fillCombo(w, s);
        break;
      case ControlKind::progress:
        // The position is capped at the range: 50 of 200 gives 0.25 and 300 of 200 gives 1.0. A
        // range of 0 would divide by zero, so the bar stays empty.
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(w.inner),
                                      s.range ? double(std::min(s.position, s.range)) / double(s.range) : 0.0);
        break;
      case ControlKind::picture:
        break;
    }
  }

  // Rebuilds all rows on each sync. The columns are icon name, label and left padding in pixels;
  // shownItems reads them in the same order.
  void fillList(Widget& w, const ControlState& s) {
    gtk_list_store_clear(w.store);
    // A folder at depth 3 gets 24 pixels in the browser and 36 on other pages.
    const int indent = page_.dialog == kBrowserDialog ? 8 : 12;
    for (const ListItem& item : s.items) {
      GtkTreeIter it;
      gtk_list_store_append(w.store, &it);
      gtk_list_store_set(w.store, &it, 0, item.open ? "folder-open" : "folder", 1, item.label.c_str(), 2,
                         item.depth * indent, -1);
    }
    // A selection of -1 or one past the end leaves the list without a selected row.
    if (s.selection >= 0 && size_t(s.selection) < s.items.size()) {
      GtkTreePath* path = gtk_tree_path_new_from_indices(s.selection, -1);
      gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(w.inner)), path);
      gtk_tree_path_free(path);
    }
  }

  // Here column 2 is a text, unlike the list's number. Clearing the rows can already emit
  // "changed", so this has to run under the syncing_ flag.
  void fillCombo(Widget& w, const ControlState& s) {
    gtk_list_store_clear(w.store);
    for (const ListItem& item : s.items) {
      GtkTreeIter it;
      gtk_list_store_append(w.store, &it);
      // A drive without detail text gets the network folder icon, the others the disk icon.
      const char* icon = item.detail.empty() ? "folder-remote" : "drive-harddisk";
      gtk_list_store_set(w.store, &it, 0, icon, 1, item.label.c_str(), 2, item.detail.c_str(), -1);
    }
    gtk_combo_box_set_active(GTK_COMBO_BOX(w.inner), s.selection);
  }

  // The user's values back into the page state.
  void readBack() {
    for (Widget& w : widgets_) {
      ControlState& s = *w.state;
      if (s.kind == ControlKind::check || s.kind == ControlKind::radio)
        s.checked = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w.inner));
      else if (s.kind == ControlKind::edit)
        s.text = gtk_entry_get_text(GTK_ENTRY(w.inner));
      else if (s.kind == ControlKind::list && pressed_ != s.id)
        s.selection = selectedRow(w.inner);
    }
  }

  // A list's or combo's rows: labels, the indent level (from the icon padding) and open folders; a combo's
  // detail column.
  static std::vector<ListItem> shownItems(const Widget& w, int indent) {
    std::vector<ListItem> items;
    GtkTreeModel* model = GTK_TREE_MODEL(w.store);
    GtkTreeIter it;
    for (bool more = gtk_tree_model_get_iter_first(model, &it); more; more = gtk_tree_model_iter_next(model, &it)) {
      gchar *icon = nullptr, *label = nullptr;
      ListItem item;
      if (indent > 0) {
        int pad = 0;
        // Column 2 is read as an int for lists and as a string for combos, so indent has to fit
        // the kind of store. The returned strings are copies and are freed below.
        gtk_tree_model_get(model, &it, 0, &icon, 1, &label, 2, &pad, -1);
        // Reverses fillList: a padding of 24 with an indent of 8 is depth 3.
        item.depth = pad / indent;
        item.open = icon && std::string(icon) == "folder-open";
      } else {
        gchar* detail = nullptr;
        gtk_tree_model_get(model, &it, 0, &icon, 1, &label, 2, &detail, -1);
        item.detail = detail ? detail : "";
        g_free(detail);
      }
      item.label = label ? label : "";
      g_free(icon);
      g_free(label);
      items.push_back(std::move(item));
    }
    return items;
  }

  // Returns -1 when nothing is selected. The rows have no children, so the first index of the path
  // is the row number. It must be read before the path that owns it is freed.
  static int selectedRow(GtkWidget* view) {
    GtkTreeModel* model = nullptr;
    GtkTreeIter it;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model, &it)) return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &it);
    const int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
  }

  // The pointer stays good during the run, because the vector grows only in build.
  Widget* widgetOf(int id) {
    for (Widget& w : widgets_)
      if (w.state->id == id) return &w;
    return nullptr;
  }

  // Accepts null, so the result of widgetOf can be passed straight in. An answer may touch only
  // what a user could reach.
  bool usable(const Widget* w) const {
    return w && gtk_widget_get_visible(w->outer) && gtk_widget_is_sensitive(w->inner);
  }

  // Beside the screenshot about to be taken, "NN-<dialog>.layout": after the window line, a line per control
  // as it stands on screen, "<id> <x> <y> <width> <height> <shown> <enabled>", in pixels from the dialog's
  // client area.
  void writeLayout() const {
    if (!fixed_) return;
    ui_.writeLayout(std::to_string(page_.dialog), window_, [this](std::FILE* file) {
      for (const Widget& w : widgets_) {
        int x = 0, y = 0;
        gtk_widget_translate_coordinates(w.outer, fixed_, 0, 0, &x, &y);
        std::fprintf(file, "%d %d %d %d %d %d %d\n", w.state->id, x, y, gtk_widget_get_allocated_width(w.outer),
                     gtk_widget_get_allocated_height(w.outer), gtk_widget_get_visible(w.outer) ? 1 : 0,
                     gtk_widget_is_sensitive(w.inner) ? 1 : 0);
        // The tab lines follow directly after their control's line, which is how a reader knows
        // where they belong.
        if (w.state->kind == ControlKind::richText) writeTabColumns(file, GTK_TEXT_VIEW(w.inner));
      }
    });
  }

  // For a text view: "tab <k> <dx>" for each text that starts a line after k tabs, dx its distance in pixels
  // from the line's start as laid out.
  static void writeTabColumns(std::FILE* file, GtkTextView* view) {
    // With stops every 20 pixels, a line that starts with two tabs before its text gives "tab 2
    // 40". The offset is measured from the line's own start, so scrolling and margins drop out.
    GtkTextIter line;
    gtk_text_buffer_get_start_iter(gtk_text_view_get_buffer(view), &line);
    do {
      GtkTextIter it = line;
      int tabs = 0;
      while (gtk_text_iter_get_char(&it) == '\t' && gtk_text_iter_forward_char(&it)) ++tabs;
      // Lines without leading tabs, or with nothing after them, have no column to measure. In a do
      // loop, continue still evaluates the condition, so the walk moves on to the next line.
      if (tabs == 0 || gtk_text_iter_ends_line(&it)) continue;
      GdkRectangle start{}, at{};
      gtk_text_view_get_iter_location(view, &line, &start);
      gtk_text_view_get_iter_location(view, &it, &at);
      std::fprintf(file, "tab %d %d\n", tabs, at.x - start.x);
    } while (gtk_text_iter_forward_line(&line));
  }

  // Plays the answer line on the widgets: settings, then a screenshot and the press.
  void play() {
    // Settings are applied in the order written. A pick or a drive change stops early and leaves
    // the rest in leftover; otherwise the line ends with its press. Without a line there are no
    // settings, only the default press.
    auto settings = answer ? answer->settings : std::vector<std::pair<std::string, std::string>>{};
    for (size_t i = 0; i < settings.size(); ++i) {
      const auto& [key, value] = settings[i];
      if (key == "pick") {
        // Only the browser and the menu folder page have a list to pick from. On another page the
        // id -1 finds no widget and the pick is refused.
        Widget* list = widgetOf(page_.dialog == kBrowserDialog || page_.dialog == kMenuFolderPage ? kFolderList : -1);
        const auto index = Number(value);
        if (!list || !index || *index < 0 || size_t(*index) >= list->state->items.size())
          SetupError("answers", "line " + std::to_string(answer->number) + ": no item " + value + " to pick");
        // If the pick is the second of four settings, the last two are kept for the page when it
        // comes back.
        leftover.assign(settings.begin() + std::ptrdiff_t(i) + 1, settings.end());
        interrupted = true;
        if (page_.dialog != kBrowserDialog) {  // the browser's picks stay inside its own logic
          transcribe();
          ui_.note("picked " + value);
        }
        // Taken before the activation, because that ends the run and the page is rebuilt
        // afterwards.
        takeScreenshot();
        GtkTreePath* path = gtk_tree_path_new_from_indices(*index, -1);
        // Emits the same signal as a user's double click, so the pick goes through onRowActivated.
        gtk_tree_view_row_activated(GTK_TREE_VIEW(list->inner), path,
                                    gtk_tree_view_get_column(GTK_TREE_VIEW(list->inner), 0));
        gtk_tree_path_free(path);
        return;
      }
      const auto id = Number(key);
      Widget* w = id ? widgetOf(*id) : nullptr;
      if (!usable(w))
        SetupError("answers", "line " + std::to_string(answer->number) + ": control " + key + " not available");
      if (w->state->kind == ControlKind::check || w->state->kind == ControlKind::radio) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w->inner), value == "1");
      } else if (w->state->kind == ControlKind::edit) {
        gtk_entry_set_text(GTK_ENTRY(w->inner), value.c_str());
      } else if (w->state->kind == ControlKind::combo) {
        // The value may be a row number or a label. A matching label overrides the number, and of
        // several equal labels the last one counts. If neither fits, -1 leaves the combo without a
        // choice.
        int index = Number(value).value_or(-1);
        for (size_t d = 0; d < w->state->items.size(); ++d)
          if (w->state->items[d].label == value) index = int(d);
        gtk_combo_box_set_active(GTK_COMBO_BOX(w->inner), index);
        // The change handler runs inside the call above and sets pressed_ at once. Choosing the
        // drive that is already active emits nothing, and the next setting follows on the same
        // page.
        if (pressed_ != kNoPress) {  // another drive: the browser rebuilds, the rest follows
          leftover.assign(settings.begin() + std::ptrdiff_t(i) + 1, settings.end());
          interrupted = true;
          return;
        }
      } else {
        SetupError("answers", "line " + std::to_string(answer->number) + ": control " + key + " takes no setting");
      }
    }
    // Recorded after the settings and before the press, so the transcript shows the page as it was
    // answered.
    transcribe();
    takeScreenshot();
    // An answer line must carry at least one action; only the first is used here.
    press(answer ? answer->actions.front() : std::string("default"));
  }

  void press(const std::string& action) {
    int id = kNoPress;
    if (action == "default") {
      // The first usable push button in this order is the default, so Next wins over Yes, and Yes
      // over OK.
      for (int candidate : {kButtonNext, kButtonYes, kButtonOk})
        if (Widget* w = widgetOf(candidate); usable(w) && w->state->kind == ControlKind::push) {
          id = candidate;
          break;
        }
    } else if (const auto n = Number(action); n && usable(widgetOf(*n))) {
      id = *n;
    }
    // Reached when the control is absent, hidden or disabled, or when the action is neither
    // "default" nor a number.
    if (id == kNoPress)
      SetupError("answers", "control " + action + " not available on dialog " + std::to_string(page_.dialog));
    ui_.note("pressed " + std::to_string(id));
    // Clicks the real button, so the run ends through onClicked just as it does for a user. The id
    // must therefore belong to a button.
    gtk_button_clicked(GTK_BUTTON(widgetOf(id)->inner));
  }

  static gboolean onIdle(gpointer self) {
    auto* run = static_cast<PageRun*>(self);
    // Cleared before playing: the source disappears when this function returns, and the destructor
    // must not remove it a second time.
    run->idle_ = 0;
    run->play();
    return G_SOURCE_REMOVE;
  }

  static gboolean onTimer(gpointer self) {
    auto* run = static_cast<PageRun*>(self);
    // Events may still be processed after the press. The timer then does nothing more, and the
    // destructor removes it.
    if (run->pressed_ != kNoPress) return G_SOURCE_CONTINUE;
    const bool more = run->tick();
    // Runs even when the tick has just ended the dialog, so the widgets show the final state for a
    // last transcript.
    run->sync();
    if (run->ticked) run->ticked();
    if (more) return G_SOURCE_CONTINUE;
    // Returning G_SOURCE_REMOVE destroys the source, so its id must not be left for the
    // destructor.
    run->timer_ = 0;
    return G_SOURCE_REMOVE;
  }

  static void onClicked(GtkWidget* widget, gpointer self) {
    auto* run = static_cast<PageRun*>(self);
    if (!run->syncing_) run->end(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "quelm-id")));
  }

  static void onRowActivated(GtkTreeView* view, GtkTreePath* path, GtkTreeViewColumn*, gpointer self) {
    auto* run = static_cast<PageRun*>(self);
    const int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), "quelm-id"));
    // Stored in the page state at once, because readBack leaves out the list that ended the run.
    if (Widget* w = run->widgetOf(id)) w->state->selection = gtk_tree_path_get_indices(path)[0];
    run->end(id);
  }

  static void onComboChanged(GtkComboBox* combo, gpointer self) {
    auto* run = static_cast<PageRun*>(self);
    if (run->syncing_) return;
    const int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(combo), "quelm-id"));
    if (Widget* w = run->widgetOf(id)) w->state->selection = gtk_combo_box_get_active(combo);
    run->end(id);
  }

  // The close button and Escape press Cancel when the page has it, else do nothing.
  void cancelIfListed() {
    // A page without a usable Cancel button cannot be closed this way, so the user has to choose
    // one of its buttons.
    if (Widget* w = widgetOf(kButtonCancel); usable(w) && w->state->kind == ControlKind::push) end(kButtonCancel);
  }

  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<PageRun*>(self)->cancelIfListed();
    // TRUE prevents the default destruction. The window has to live until the destructor, since
    // readBack still needs its widgets.
    return TRUE;
  }

  static gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer self) {
    // FALSE passes other keys on, so typing and keyboard navigation work as usual.
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    static_cast<PageRun*>(self)->cancelIfListed();
    return TRUE;
  }

  GtkUiState& ui_;
  PageState& page_;
  platform::GtkDialogFrame frame_;
  GtkWidget* window_ = nullptr;
  GtkWidget* fixed_ = nullptr;
  GMainLoop* loop_ = nullptr;
  guint idle_ = 0;
  guint timer_ = 0;
  // The id that ended the run, or 0 for a finished copy. While it is kNoPress the dialog is still
  // open.
  int pressed_ = kNoPress;
  bool syncing_ = false;
  std::vector<Widget> widgets_;
};

// Notices (the crash box above all) as a GtkMessageDialog; an answers run closes it after its screenshot.
class GtkNotifier final : public platform::Notifier {
 public:
  explicit GtkNotifier(GtkUiState& ui) : ui_(ui) {}
  void show(std::string_view text, std::string_view caption, platform::NoticeIcon icon) override {
    // A string view need not end in a zero byte, which the C functions below require, so both
    // texts are copied.
    const std::string body(text), title(caption);
    // Written before the box is built, so the message is on record even if the window never
    // appears.
    std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
    const GtkMessageType type = icon == platform::NoticeIcon::error     ? GTK_MESSAGE_ERROR
                                : icon == platform::NoticeIcon::warning ? GTK_MESSAGE_WARNING
                                                                        : GTK_MESSAGE_INFO;
    // The text goes in as an argument to "%s", so percent signs in a path or message are shown as
    // they are.
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s", body.c_str());
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    if (ui_.answers) {
      closing_ = box;
      // Queued before the dialog starts its own loop, which then runs it. Without an answers file
      // the user closes the box.
      g_idle_add(&GtkNotifier::onIdle, this);
    }
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    while (gtk_events_pending()) gtk_main_iteration();
  }

 private:
  static gboolean onIdle(gpointer self) {
    auto* notifier = static_cast<GtkNotifier*>(self);
    notifier->ui_.firstShot();
    notifier->ui_.writeMessageLayout("crash", notifier->closing_);
    // Layout first and picture second, so both carry the same number. The response after them ends
    // gtk_dialog_run in show.
    notifier->ui_.screenshot(std::string("crash"));
    gtk_dialog_response(GTK_DIALOG(notifier->closing_), GTK_RESPONSE_OK);
    return G_SOURCE_REMOVE;
  }

  GtkUiState& ui_;
  GtkWidget* closing_ = nullptr;
};

}  // namespace

// GTK must already be initialised, which Available does, because the settings object belongs to
// the default screen.
GtkUi::GtkUi(std::optional<std::vector<AnswerLine>> answers, std::string screenshots, std::FILE* transcript)
    : state_(std::make_unique<GtkUiState>()) {
  state_->transcript = transcript;
  state_->answers = std::move(answers);
  state_->screenshots = std::move(screenshots);
  if (!state_->screenshots.empty()) {
    std::filesystem::create_directories(state_->screenshots);
    // Screenshots compared with golden images: no blinking text cursor, no transitions half way.
    g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, "gtk-enable-animations", FALSE, nullptr);
  }
  // The seam holds only a pointer, so the notifier needs a fixed place. A new GtkUi replaces the
  // previous notifier, so two of them should not be alive at the same time.
  static std::optional<GtkNotifier> notifier;
  notifier.emplace(*state_);
  platform::notifierSeam().install(&*notifier);
}

GtkUi::~GtkUi() {
  // The notifier refers to this object's state, so it is taken out before that state goes away.
  platform::notifierSeam().install(nullptr);
  // Destroyed while the state still exists, because the window's handlers point to it.
  if (state_->background) gtk_widget_destroy(state_->background);
}

bool GtkUi::Available() {
  // GTK is initialised on the first call and the result is kept, so later calls are cheap and give
  // the same answer.
  static const bool available = gtk_init_check(nullptr, nullptr);
  return available;
}

// Processes waiting events without blocking and returns false once closing was requested. A close
// line in the answers is used up here, not in take.
bool GtkUi::pump() {
  GtkUiState& s = *state_;
  if (s.answers && s.next < s.answers->size() && (*s.answers)[s.next].dialog == kCloseAnswer) {
    ++s.next;
    if (s.background)
      gtk_window_close(GTK_WINDOW(s.background));
    else
      s.closeRequested = true;
  }
  while (gtk_events_pending()) gtk_main_iteration();
  return !s.closeRequested;
}

void GtkUi::setBackgroundTitles(const std::string& title, const std::string& subtitle, const std::string& footer,
                                const std::string& baseFolder) {
  // Only stores the texts. They appear at the next drawing, which setBackgroundVisible(true)
  // requests. The base folder is where picture looks for replacement files.
  state_->title = title, state_->subtitle = subtitle, state_->footer = footer, state_->baseFolder = baseFolder;
}

void GtkUi::setBackgroundVisible(bool visible) {
  state_->makeBackground();
  if (visible) {
    gtk_widget_show_all(state_->background);
    gtk_widget_queue_draw(state_->background);
    while (gtk_events_pending()) gtk_main_iteration();
    // The window was put on screen by the loop before, and no page lies over it yet, so this can
    // become the picture of the background alone.
    state_->firstShot();
    while (gtk_events_pending()) gtk_main_iteration();
    return;
  }
  // Remembered so that hiding an already hidden background adds no second "hidden" picture.
  const bool wasShown = gtk_widget_get_visible(state_->background);
  gtk_widget_hide(state_->background);
  while (gtk_events_pending()) gtk_main_iteration();
  // The screen as a program run starts, the background out of its way.
  if (wasShown) state_->screenshot(std::string("hidden"));
}

// Shows one page and returns the id that ended it, with the user's values written back into the
// page. The browser, the abort question and ordinary pages all come through here.
int GtkUi::runPage(PageState& page) {
  GtkUiState& s = *state_;
  s.makeBackground();
  s.firstShot();
  PageRun run(s, page);
  if (s.answers) {
    run.answered = true;
    // The line is taken before the dialog appears, so an answers file that does not fit stops the
    // run without showing it.
    run.answer = s.take(std::to_string(page.dialog));
  }
  const int pressed = run.run();
  if (run.interrupted && run.answer) {
    // The rest of the line answers the page as it comes back.
    AnswerLine rest = *run.answer;
    rest.settings = run.leftover;
    // The remainder keeps its actions. A line with a pick, a setting and a press thus runs in two
    // parts: the pick now, the setting and the press when the same dialog opens again. It is
    // inserted even without settings left, because the press is still due.
    s.answers->insert(s.answers->begin() + std::ptrdiff_t(s.next), rest);
  }
  return pressed;
}

// Escape and the close button also end the page as Cancel when it has that button, so closing the
// question counts as true too.
bool GtkUi::confirmAbort(PageState& question) { return runPage(question) == kButtonCancel; }

bool GtkUi::ask(const std::string& text, const std::string& caption) {
  GtkUiState& s = *state_;
  s.makeBackground();
  GtkWidget* box =
      gtk_message_dialog_new(s.background && gtk_widget_get_visible(s.background) ? GTK_WINDOW(s.background) : nullptr,
                             GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  // Lives on the stack of ask. That is enough, because the idle callback runs inside
  // gtk_dialog_run, before ask returns.
  struct Reply {
    GtkWidget* box;
    GtkUiState* ui;
    bool yes;
  } reply{box, &s, true};
  if (s.answers) {
    const auto line = s.take("ask");
    // Only a first action of "no" refuses. Other words, and a dialog answered by default, mean
    // yes.
    reply.yes = !line || line->actions.front() != "no";
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto* r = static_cast<Reply*>(data);
          gchar* shownText = nullptr;
          // Read back from the box, so the transcript records what is displayed. This copy must be
          // freed, while the title belongs to the window.
          g_object_get(r->box, "text", &shownText, nullptr);
          const char* shownCaption = gtk_window_get_title(GTK_WINDOW(r->box));
          r->ui->note("ask " + TranscriptQuoted(shownCaption ? shownCaption : "") + " " +
                      TranscriptQuoted(shownText ? shownText : "") + " -> " + (r->yes ? "yes" : "no"));
          g_free(shownText);
          r->ui->writeMessageLayout("ask", r->box);
          r->ui->screenshot(std::string("ask"));
          gtk_dialog_response(GTK_DIALOG(r->box), r->yes ? GTK_RESPONSE_YES : GTK_RESPONSE_NO);
          return G_SOURCE_REMOVE;
        },
        &reply);
  }
  const int response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  while (gtk_events_pending()) gtk_main_iteration();
  // Closing the box without choosing gives another response and therefore counts as no.
  return response == GTK_RESPONSE_YES;
}

// Returns true when everything is copied and false when a cancel was accepted. The job keeps its
// own progress, so the dialog can be closed and reopened in between.
bool GtkUi::runCopy(CopyJob& job) {
  GtkUiState& s = *state_;
  s.makeBackground();
  // Steps count from 0 upwards, so -1 never matches and no cancel is played.
  int cancelAfter = -1;
  if (s.answers) {
    const auto line = s.take(std::to_string(kCopyDialog));
    if (line && line->actions.front() == "cancel") {
      // With the actions "cancel" and "5", Cancel is pressed once five steps are done. A missing,
      // malformed or negative count is an error.
      cancelAfter = line->actions.size() > 1 ? Number(line->actions[1]).value_or(-1) : -1;
      if (cancelAfter < 0)
        SetupError("answers", "line " + std::to_string(line->number) + ": cancel needs a step count");
    }
  }
  int steps = 0;  // the steps that copied or opened something
  // Each round opens a new dialog. The step count and the planned cancel live outside the loop and
  // carry over.
  for (;;) {
    bool done = false;
    // The answered flag stays false here, so no line is played on the widgets. The tick plays the
    // planned cancel instead.
    PageRun run(s, job.page());
    // A tick copies for a while rather than one chunk: the progress shows at the timer's pace, the copy
    // runs at the disk's.
    run.tick = [&] {
      // The timer fires every 50 ms and copying takes about 30 of them, which leaves time for
      // drawing and for the Cancel button. A single long step can overrun this.
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
      do {
        // Tested before the step, so a count of 0 cancels before anything is copied.
        if (steps == cancelAfter) {
          // The cancel is played once. If the question is then declined, the copy goes on to its
          // end.
          cancelAfter = -1;
          // The timer updates the widgets only after the tick, so the transcript and the picture
          // need this extra sync to show the latest step.
          run.sync();
          run.transcribe();
          s.note("pressed " + std::to_string(kButtonCancel));
          run.takeScreenshot();
          run.end(kButtonCancel);
          return false;
        }
        if (!job.step()) {
          // The flag and not the returned id marks the end of the copy, and it is tested before
          // the id below.
          done = true;
          run.end(0);
          return false;
        }
        ++steps;
      } while (std::chrono::steady_clock::now() < until);
      return true;
    };
    run.ticked = [&] {
      char bar[32];
      // The share as the widget shows it, such as "0.2500", is noted beside the job's own position
      // and range, so the two can be compared.
      std::snprintf(bar, sizeof bar, "%.4f", run.barFraction());
      const ControlState* progress = job.page().find(kCopyProgressBar);
      s.note("tick " + TranscriptQuoted(run.labelText(kCopyProgressLine)) + " " + bar + " " +
             (progress ? std::to_string(progress->position) + "/" + std::to_string(progress->range) : "-"));
    };
    const int pressed = run.run();
    if (done) {
      // The window still exists here, since the run is destroyed only at the end of this round.
      run.transcribe();
      s.note("copied " + std::to_string(job.filesDone) + " files in " + std::to_string(steps) + " steps");
      return true;
    }
    // If the job does not accept the cancel, the loop opens the dialog again and copying
    // continues.
    if (pressed == kButtonCancel && job.requestCancel()) return false;
  }
}

// Shows the browser again after each pick or drive change, until a path is accepted or Cancel is
// pressed. Cancel returns before a typed path is handed to the state.
bool GtkUi::browse(BrowseState& state) {
  for (;;) {
    const int pressed = runPage(state.page());
    if (pressed == kButtonCancel) return false;
    if (pressed == kFolderList) {
      const ControlState* list = state.page().find(kFolderList);
      // The row was stored by onRowActivated, so it is the activated one even if another row was
      // highlighted.
      state.pickFolder(list->selection);
    } else if (pressed == kDriveList) {
      state.selectDrive(state.page().find(kDriveList)->selection);
    } else if (pressed == kButtonOk) {
      const ControlState* edit = state.page().find(kFolderEdit);
      // The typed text is taken over first, so that accept judges what the user sees in the field.
      if (edit) state.setPath(edit->text);
      // The state gets this interface and can show questions of its own through it. If it does not
      // accept, the browser opens again.
      if (state.accept(*this)) return true;
    }
  }
}

// Expects width * height * 4 bytes in the order blue, green, red, alpha, with the top row first.
// Returns false when the file cannot be opened or written completely.
bool WriteTga32(const std::string& path, int width, int height, const std::vector<uint8_t>& bgra) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  uint8_t header[18] = {};
  header[2] = 2;  // uncompressed true colour
  // Sizes are stored in 16 bits, low byte first: a width of 1920 is 0x0780 and becomes 0x80, 0x07.
  // Neither side can exceed 65535.
  header[12] = uint8_t(width & 0xff), header[13] = uint8_t(width >> 8);
  header[14] = uint8_t(height & 0xff), header[15] = uint8_t(height >> 8);
  header[16] = 32;
  header[17] = 0x28;  // top-left origin, 8 alpha bits
  bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
  ok = ok && std::fwrite(bgra.data(), 1, bgra.size(), file) == bgra.size();
  // The file is closed first, whatever ok says, so it is released after a failed write too.
  // Closing also flushes the buffer, so an error there counts as a failure.
  return std::fclose(file) == 0 && ok;
}

}  // namespace setup
