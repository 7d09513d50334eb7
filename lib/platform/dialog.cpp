// Dialog layer: the state of an open dialog, the scripted backend and the layer's backend slot.
#include "platform/dialog.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Keeps the state of a modal dialog's controls and replays scripted user actions against it. run
// builds a DialogState from the template, sends the handler an open event, then passes the
// script's steps through dialogDeliver, which decides whether the handler hears of them. The
// handler answers by changing the state, and a snapshot is recorded after opening and after each
// step until the dialog ends.
DialogState::DialogState(const DialogTemplate& layout) : caption_(layout.caption) {
  controls_.reserve(layout.controls.size());
  for (const DialogControl& c : layout.controls) {
    ControlState s;
    s.id = c.id;
    s.text = c.text;
    controls_.push_back(std::move(s));
  }
}

ControlState* DialogState::find(int id) {
  // -1 marks texts without an address and may occur many times, so it matches nothing. Setters
  // ignore an id that is not found, and getters return false or 0.
  if (id == -1) return nullptr;
  const auto it = std::find_if(controls_.begin(), controls_.end(), [&](const ControlState& c) { return c.id == id; });
  return it == controls_.end() ? nullptr : &*it;
}

const ControlState* DialogState::find(int id) const { return const_cast<DialogState*>(this)->find(id); }

void DialogState::check(int id, bool on) {
  if (ControlState* c = find(id)) c->checked = on;
}

bool DialogState::checked(int id) const {
  const ControlState* c = find(id);
  return c && c->checked;
}

void DialogState::enable(int id, bool on) {
  if (ControlState* c = find(id)) c->enabled = on;
}

bool DialogState::enabled(int id) const {
  const ControlState* c = find(id);
  return c && c->enabled;
}

void DialogState::setText(int id, std::string text) {
  if (ControlState* c = find(id)) c->text = std::move(text);
}

void DialogState::setRange(int id, int low, int high) {
  ControlState* c = find(id);
  if (!c) return;
  // Bounds may come in either order, and sorting them also meets std::clamp's need for low <=
  // high. A range given as 10, 1 becomes 1 to 10, and a position of 0 moves to 1.
  c->low = std::min(low, high);
  c->high = std::max(low, high);
  c->position = std::clamp(c->position, c->low, c->high);
}

void DialogState::setPosition(int id, int position) {
  // Until setRange is called the range is 0 to 0, so any position set before it becomes 0.
  if (ControlState* c = find(id)) c->position = std::clamp(position, c->low, c->high);
}

int DialogState::position(int id) const {
  const ControlState* c = find(id);
  return c ? c->position : 0;
}

void DialogState::end(int result) {
  // Lets callers end with -1 as a fallback without overwriting a result the handler has already
  // given.
  if (ended_) return;
  ended_ = true;
  result_ = result;
}

DialogSnapshot dialogSnapshot(const DialogState& state) { return {state.caption(), state.controls()}; }

int dialogDefaultButton(const DialogTemplate& layout) {
  for (const DialogControl& c : layout.controls)
    if (c.kind == ControlKind::defaultButton) return c.id;
  return 0;
}

bool dialogDeliver(DialogState& state, const DialogTemplate& layout, const DialogHandler& handler,
                   const DialogEvent& step) {
  if (state.ended()) return false;
  switch (step.kind) {
    // run sends open itself, so an open step inside a script does nothing.
    case DialogEventKind::open:
      return false;
    case DialogEventKind::click: {
      const bool exists = std::any_of(layout.controls.begin(), layout.controls.end(),
                                      [&](const DialogControl& c) { return c.id == step.id && c.id != -1; });
      if (!exists || !state.enabled(step.id)) return false;
      handler(state, step);
      return true;
    }
    case DialogEventKind::scroll: {
      // Compares the positions after clamping: at 10 in a range of 0 to 10, a scroll to 15 stays
      // at 10 and the handler is not called. Otherwise it receives the clamped value, not the
      // requested one.
      const int before = state.position(step.id);
      state.setPosition(step.id, step.position);
      const int after = state.position(step.id);
      if (after == before || !state.enabled(step.id)) return false;
      handler(state, {DialogEventKind::scroll, step.id, after});
      return true;
    }
    case DialogEventKind::close:
      // The handler goes first so that a result it sets stands; -1 applies only if it did not end
      // the dialog.
      handler(state, step);
      state.end(-1);
      return true;
  }
  return false;
}

int ScriptedDialogs::run(const DialogTemplate& layout, const DialogHandler& handler) {
  DialogRecord record;
  record.layout = layout;
  DialogState state(layout);
  handler(state, {DialogEventKind::open, -1, 0});
  record.snapshots.push_back(dialogSnapshot(state));
  for (const DialogEvent& step : script_) {
    if (state.ended()) break;
    dialogDeliver(state, layout, handler, step);
    // Recorded even when the step did nothing, so snapshot 0 is the opened dialog and snapshot n
    // follows step n. The default button press below adds no snapshot.
    record.snapshots.push_back(dialogSnapshot(state));
  }
  if (!state.ended()) dialogDeliver(state, layout, handler, dialogClick(dialogDefaultButton(layout)));
  state.end(-1);
  record.result = state.result();
  records_.push_back(std::move(record));
  return state.result();
}

namespace {
int scaled(int units, int fontPoints, double perUnitAt8) {
  // Halves round away from zero: 7 units across at 8 points are 10.5 and become 11 pixels.
  return int(std::lround(units * perUnitAt8 * fontPoints / 8.0));
}
}  // namespace

std::string toolkitMnemonic(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The doubled mark has to be tested before the single one, or "&&" would turn into two
    // underscores. "Save && &Quit" becomes "Save & _Quit".
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (text[i] == '&') {
      out += '_';
    } else if (text[i] == '_') {
      out += "__";
    } else {
      out += text[i];
    }
  }
  return out;
}

int dialogUnitsToPixelsX(int units, int fontPoints) { return scaled(units, fontPoints, 1.5); }
int dialogUnitsToPixelsY(int units, int fontPoints) { return scaled(units, fontPoints, 1.625); }

Seam<Dialogs>& dialogsSeam() {
  // The default backend has no script, so a dialog run on it is confirmed through its default
  // button.
  static ScriptedDialogs headless;
  static Seam<Dialogs> seam(headless);
  return seam;
}

}  // namespace platform
