// Dialog layer: the GTK 3 backend. Controls sit in a GtkFixed at dialog units x (1.5, 1.625) pixels at an
// 8-point font; the handler's state is pushed to the widgets after every event, and a script replays from an
// idle callback through the widgets themselves.
#include "platform/dialog_gtk.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/dialog.h"

namespace platform {
namespace {

// Runs one dialog template as a modal GTK window and blocks until the handler ends it or the
// window is closed. state_ is the truth: a widget signal becomes an event, dispatch hands it to
// the handler, and sync then writes the state back to the widgets. syncing_ is set during that
// write, so signals raised by it are not taken for user input. A script drives the same widgets
// from an idle callback and so takes the same path as a user. widgets_ and state_.controls() are
// paired by index and must keep the template's order.
class GtkDialogRun {
 public:
  // Layout, handler, script and record are held by reference and must outlive the run.
  GtkDialogRun(const DialogTemplate& layout, const DialogHandler& handler, const DialogScript& script,
               DialogRecord& record)
      : layout_(layout), handler_(handler), script_(script), record_(record), state_(layout) {}
  ~GtkDialogRun() { gtkRemoveDialogLook(look_); }
  GtkDialogRun(const GtkDialogRun&) = delete;
  GtkDialogRun& operator=(const GtkDialogRun&) = delete;

  int run() {
    build();
    // The handler fills in its starting values before the window is shown. loop_ is still null
    // here, so a handler that ends the dialog at once is caught by the ended() test below, and no
    // window appears.
    dispatch({DialogEventKind::open, -1, 0});
    record_.snapshots.push_back(snapshot());
    if (!state_.ended()) {
      gtk_widget_show_all(window_);
      // gtk_widget_show_all also shows the hidden radio buttons, so they have to be hidden again
      // after it.
      for (GtkWidget* hidden : noneButtons_) gtk_widget_hide(hidden);
      if (replaying_) idle_ = g_idle_add(&GtkDialogRun::onIdle, this);
      loop_ = g_main_loop_new(nullptr, FALSE);
      g_main_loop_run(loop_);
      g_main_loop_unref(loop_);
      // Still set when the dialog ended with the idle source attached. onIdle clears idle_
      // whenever it removes itself, because removing a source id twice makes GLib complain.
      if (idle_) g_source_remove(idle_);
    }
    // The loop has stopped, so the pending events are worked off by hand next; otherwise the
    // window could linger on screen until the caller runs GTK again.
    gtk_widget_destroy(window_);
    while (gtk_events_pending()) gtk_main_iteration();
    state_.end(-1);
    record_.result = state_.result();
    return state_.result();
  }

  // Must be called before run, which reads the flag once when it decides whether to add the idle
  // source.
  void setReplay(bool on) { replaying_ = on; }

 private:
  // For a sunken text, widget is the outer frame and the label is its child; sync and snapshot
  // reach through the frame for the text.
  struct Widget {
    GtkWidget* widget = nullptr;
    ControlKind kind = ControlKind::text;
    GtkWidget* none = nullptr;  // radio: the hidden button of its group that stands for "none ticked"
  };

  void build() {
    look_ = gtkInstallDialogLook(layout_.fontPoints, layout_.boldFont);
    frame_ = gtkDialogFrame(layout_.width, layout_.height, layout_.fontPoints);
    window_ = frame_.window;
    gtk_window_set_title(GTK_WINDOW(window_), state_.caption().c_str());
    g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkDialogRun::onDelete), this);
    for (const DialogControl& c : layout_.controls) {
      Widget w = make(c);
      gtkPlaceControl(frame_, w.widget, c.x, c.y, c.width, c.height);
      if (c.kind == ControlKind::defaultButton) {
        // GTK accepts a widget as the window's default only when it can be one, so this comes
        // first.
        gtk_widget_set_can_default(w.widget, TRUE);
        gtk_window_set_default(GTK_WINDOW(window_), w.widget);
      }
      widgets_.push_back(w);
    }
    // Gives the fresh widgets their real state, such as the spin buttons' ranges, before the open
    // event.
    sync();
  }

  // Makes the widget but does not place it. Texts and spin buttons return early; the button kinds
  // leave the switch for the shared end, which stores the id and connects "clicked".
  Widget make(const DialogControl& c) {
    Widget w;
    w.kind = c.kind;
    switch (c.kind) {
      case ControlKind::text:
      case ControlKind::sunkenText: {
        GtkWidget* label = gtk_label_new(c.text.c_str());
        gtk_label_set_xalign(GTK_LABEL(label), c.centred ? 0.5f : 0.0f);
        if (c.kind == ControlKind::sunkenText) {
          w.widget = gtk_frame_new(nullptr);
          gtk_frame_set_shadow_type(GTK_FRAME(w.widget), GTK_SHADOW_IN);
          gtk_container_add(GTK_CONTAINER(w.widget), label);
        } else {
          w.widget = label;
        }
        return w;
      }
      case ControlKind::radio: {
        // A reference into the map: the first radio of a group creates the hidden button and
        // stores it here, and later ones of that group find it.
        GtkWidget*& none = groupNone_[c.group];
        if (!none) {
          // A GTK radio group does not let the user or the program simply switch its last active
          // button off. This extra member can be active instead, which leaves the visible ones
          // unticked.
          none = gtk_radio_button_new(nullptr);
          noneButtons_.push_back(none);
          gtk_fixed_put(GTK_FIXED(frame_.fixed), none, 0, 0);
        }
        w.none = none;
        w.widget =
            gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(none), toolkitMnemonic(c.text).c_str());
        break;
      }
      case ControlKind::check:
        w.widget = gtk_check_button_new_with_mnemonic(toolkitMnemonic(c.text).c_str());
        break;
      case ControlKind::button:
      case ControlKind::defaultButton:
        w.widget = gtk_button_new_with_mnemonic(toolkitMnemonic(c.text).c_str());
        break;
      case ControlKind::upDown: {
        // The range is a placeholder until sync sets the real one; the step of 1 stays.
        w.widget = gtk_spin_button_new_with_range(0, 0, 1);
        // Signal handlers receive only the widget, so it carries its control id, packed into the
        // pointer.
        g_object_set_data(G_OBJECT(w.widget), "quelm-id", GINT_TO_POINTER(c.id));
        g_signal_connect(w.widget, "value-changed", G_CALLBACK(&GtkDialogRun::onSpin), this);
        return w;
      }
    }
    g_object_set_data(G_OBJECT(w.widget), "quelm-id", GINT_TO_POINTER(c.id));
    g_signal_connect(w.widget, "clicked", G_CALLBACK(&GtkDialogRun::onClicked), this);
    return w;
  }

  // Pushes the handler's state to the widgets; the signals this raises are not user actions.
  void sync() {
    syncing_ = true;
    gtk_window_set_title(GTK_WINDOW(window_), state_.caption().c_str());
    std::map<GtkWidget*, bool> groupTicked;
    const auto& controls = state_.controls();
    for (size_t i = 0; i < widgets_.size(); ++i) {
      const Widget& w = widgets_[i];
      const ControlState& s = controls[i];
      gtk_widget_set_sensitive(w.widget, s.enabled);
      switch (w.kind) {
        case ControlKind::text:
          gtk_label_set_text(GTK_LABEL(w.widget), s.text.c_str());
          break;
        case ControlKind::sunkenText:
          gtk_label_set_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(w.widget))), s.text.c_str());
          break;
        case ControlKind::radio:
          if (s.checked) groupTicked[w.none] = true;
          // Only the ticked radio is written, since GTK unticks the rest of its group.
          if (s.checked) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.widget), TRUE);
          break;
        case ControlKind::check:
          gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.widget), s.checked);
          break;
        case ControlKind::button:
        case ControlKind::defaultButton:
          gtk_button_set_label(GTK_BUTTON(w.widget), toolkitMnemonic(s.text).c_str());
          break;
        case ControlKind::upDown:
          // The range must come before the value, because GTK clamps a value to the current range.
          // On a new button with range 0 to 0, setting 5 first would give 0, and a later range of
          // 1 to 9 would lift that to 1, not 5.
          gtk_spin_button_set_range(GTK_SPIN_BUTTON(w.widget), s.low, s.high);
          gtk_spin_button_set_value(GTK_SPIN_BUTTON(w.widget), s.position);
          break;
      }
    }
    // Runs after the loop, when all ticked radios are known. A group without one reads as false
    // here and gets its hidden button activated.
    for (const auto& [group, none] : groupNone_)
      if (!groupTicked[none]) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(none), TRUE);
    syncing_ = false;
  }

  // What the widgets show.
  DialogSnapshot snapshot() const {
    DialogSnapshot shot;
    shot.caption = gtk_window_get_title(GTK_WINDOW(window_));
    for (size_t i = 0; i < widgets_.size(); ++i) {
      const Widget& w = widgets_[i];
      ControlState s;
      // Labels carry no id of their own, so it is taken from the state entry at the same index.
      s.id = state_.controls()[i].id;
      s.enabled = gtk_widget_get_sensitive(w.widget);
      switch (w.kind) {
        case ControlKind::text:
          s.text = gtk_label_get_text(GTK_LABEL(w.widget));
          break;
        case ControlKind::sunkenText:
          s.text = gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(w.widget))));
          break;
        case ControlKind::radio:
        case ControlKind::check:
        case ControlKind::button:
        case ControlKind::defaultButton:
          // Turned back to the '&' form, so the snapshot's text is in the notation of the
          // template.
          s.text = fromToolkitMnemonic(gtk_button_get_label(GTK_BUTTON(w.widget)));
          if (w.kind == ControlKind::radio || w.kind == ControlKind::check)
            s.checked = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w.widget));
          break;
        case ControlKind::upDown: {
          double low = 0, high = 0;
          gtk_spin_button_get_range(GTK_SPIN_BUTTON(w.widget), &low, &high);
          s.low = int(low), s.high = int(high);
          s.position = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(w.widget));
          break;
        }
      }
      shot.controls.push_back(std::move(s));
    }
    return shot;
  }

  // Syncs even when the handler has ended the dialog, so a snapshot taken afterwards shows the
  // final state.
  void dispatch(const DialogEvent& e) {
    handler_(state_, e);
    sync();
    if (state_.ended() && loop_) g_main_loop_quit(loop_);
  }

  // An id of -1 finds nothing, even if controls carry it. With duplicate ids the first control
  // wins, and an unknown id gives null.
  GtkWidget* widgetOf(int id) const {
    for (size_t i = 0; i < widgets_.size(); ++i)
      if (id != -1 && state_.controls()[i].id == id) return widgets_[i].widget;
    return nullptr;
  }

  // One script step through the widgets, as a user would make it.
  void replay(const DialogEvent& step) {
    GtkWidget* w = widgetOf(step.id);
    switch (step.kind) {
      case DialogEventKind::click:
        // A disabled button ignores the step, as it would ignore a user. The call emits "clicked",
        // so the handler has run by the time it returns.
        if (w && gtk_widget_is_sensitive(w)) gtk_button_clicked(GTK_BUTTON(w));
        break;
      case DialogEventKind::scroll:
        // GTK clamps the position to the range and emits nothing when the value does not change,
        // so such a step raises no event.
        if (w && gtk_widget_is_sensitive(w)) gtk_spin_button_set_value(GTK_SPIN_BUTTON(w), step.position);
        break;
      case DialogEventKind::close:
        // This only schedules the delete-event; onDelete runs later from the main loop, after the
        // current onIdle call has returned.
        gtk_window_close(GTK_WINDOW(window_));
        break;
      case DialogEventKind::open:
        break;
    }
  }

  // Plays one step per call and then returns to the main loop, so GTK can handle what the step
  // caused before the next one.
  static gboolean onIdle(gpointer self) {
    auto* run = static_cast<GtkDialogRun*>(self);
    // The dialog may have ended since the last call, for example through a scheduled close.
    if (run->state_.ended()) {
      run->idle_ = 0;
      return G_SOURCE_REMOVE;
    }
    if (run->next_ < run->script_.size()) {
      run->replay(run->script_[run->next_++]);
      run->record_.snapshots.push_back(run->snapshot());
      return G_SOURCE_CONTINUE;
    }
    // The script ran out: the default button, then the window's close.
    run->idle_ = 0;
    if (GtkWidget* ok = run->widgetOf(dialogDefaultButton(run->layout_)); ok && gtk_widget_is_sensitive(ok))
      gtk_button_clicked(GTK_BUTTON(ok));
    // Reached with the dialog still open when the default button is absent, disabled or did not
    // end it. Neither of these closing moves adds a snapshot.
    if (!run->state_.ended()) gtk_window_close(GTK_WINDOW(run->window_));
    return G_SOURCE_REMOVE;
  }

  static void onClicked(GtkWidget* widget, gpointer self) {
    auto* run = static_cast<GtkDialogRun*>(self);
    if (run->syncing_ || run->state_.ended()) return;
    run->dispatch({DialogEventKind::click, GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "quelm-id")), 0});
  }

  static void onSpin(GtkSpinButton* spin, gpointer self) {
    auto* run = static_cast<GtkDialogRun*>(self);
    if (run->syncing_ || run->state_.ended()) return;
    const int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(spin), "quelm-id"));
    const int position = gtk_spin_button_get_value_as_int(spin);
    // GTK can report a value the state already holds; no event is sent for it.
    if (position == run->state_.position(id)) return;
    // Stored before the dispatch, so the handler finds the new position in the state, and sync
    // does not put the old one back.
    run->state_.setPosition(id, position);
    run->dispatch({DialogEventKind::scroll, id, run->state_.position(id)});
  }

  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* run = static_cast<GtkDialogRun*>(self);
    if (!run->state_.ended()) {
      // The handler is called directly, without a sync, as the window is about to go.
      run->handler_(run->state_, dialogClose());
      run->state_.end(-1);
    }
    if (run->loop_) g_main_loop_quit(run->loop_);
    return TRUE;  // the run destroys the window itself
  }

 private:
  const DialogTemplate& layout_;
  const DialogHandler& handler_;
  const DialogScript& script_;
  DialogRecord& record_;
  DialogState state_;
  GtkDialogFrame frame_;
  GtkWidget* window_ = nullptr;
  GtkCssProvider* look_ = nullptr;
  GMainLoop* loop_ = nullptr;
  guint idle_ = 0;
  size_t next_ = 0;
  bool syncing_ = false;
  bool replaying_ = false;
  std::vector<Widget> widgets_;
  // Group number to the hidden button of that group.
  std::map<int, GtkWidget*> groupNone_;
  std::vector<GtkWidget*> noneButtons_;
};

}  // namespace

bool GtkDialogs::displayAvailable() {
  // Asked once, and the answer holds for the rest of the program. Unlike gtk_init, this check
  // returns false without a display and does not exit.
  static const bool available = gtk_init_check(nullptr, nullptr);
  return available;
}

int GtkDialogs::run(const DialogTemplate& layout, const DialogHandler& handler) {
  if (!displayAvailable()) {
    std::fprintf(stderr, "dialog: no display for \"%s\", the stored choice stands\n", layout.caption.c_str());
    ScriptedDialogs headless;
    // This path returns before a record is made, so records_ gains nothing from it.
    return headless.run(layout, handler);
  }
  DialogRecord record;
  record.layout = layout;
  // The run writes into record through a reference, so record is moved away only after run() has
  // returned.
  GtkDialogRun run(layout, handler, script_, record);
  run.setReplay(scripted_);
  const int result = run.run();
  records_.push_back(std::move(record));
  return result;
}

void installDesktopDialogs() {
  // Static, so the pointer given to the seam stays valid after this function returns. A second
  // call installs the same object.
  static GtkDialogs desktop;
  dialogsSeam().install(&desktop);
}

}  // namespace platform
