// Installer user interface: page contents, and the headless backend's refusal of dialogs.
#include "setup/lib/setup_ui.h"

#include "setup/lib/setup_error.h"

namespace setup {
namespace {

// Builds a dialog's page from its layout, gives access to its controls by id, and makes the
// headless backend stop fatally on any dialog. Since this helper never returns, the overrides
// below need no return statement.
[[noreturn]] void noDialogs(int dialog) {
  SetupError("RunScriptDialog", "dialog " + std::to_string(dialog) + " shown without a user interface");
}

}  // namespace

PageState PageState::FromLayout(const PageSpec& layout) {
  PageState page;
  page.dialog = layout.dialog;
  // Only id and kind come from the layout; the other fields keep their defaults, such as visible,
  // enabled and no selection.
  for (const ControlSpec& c : layout.controls) {
    ControlState control;
    control.id = c.id;
    control.kind = c.kind;
    page.controls.push_back(std::move(control));
  }
  return page;
}

// The pointer leads into the vector and is valid only until controls grows or shrinks. With
// duplicate ids the first control wins.
ControlState* PageState::find(int id) {
  for (ControlState& c : controls)
    if (c.id == id) return &c;
  return nullptr;
}

const ControlState* PageState::find(int id) const { return const_cast<PageState*>(this)->find(id); }

void PageState::setText(int id, const std::string& text) {
  if (ControlState* c = find(id)) c->text = text;
}

int HeadlessWizardUi::runPage(PageState& page) { noDialogs(page.dialog); }
bool HeadlessWizardUi::confirmAbort(PageState& question) { noDialogs(question.dialog); }
// A plain question has no dialog number, so 0 is reported.
bool HeadlessWizardUi::ask(const std::string&, const std::string&) { noDialogs(0); }
bool HeadlessWizardUi::runCopy(CopyJob&) { noDialogs(kCopyDialog); }
bool HeadlessWizardUi::browse(BrowseState&) { noDialogs(kBrowserDialog); }

}  // namespace setup
