// Installer wizard pages: d lines, page set-ups, results, the abort question and the copy dialog.
#include "setup/lib/setup_pages.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "debug/lib/libmain.h"
#include "platform/dynlib.h"
#include "platform/install_roots.h"
#include "setup/lib/setup_browse.h"
#include "setup/lib/setup_error.h"
#include "setup/lib/setup_format.h"
#include "setup/lib/setup_manifest.h"
#include "setup/lib/setup_text.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

// Carries out a d line as a wizard page, asks the abort question and starts the file copy.
// RunScriptDialog splits the line into a text table and a button table, fills a PageState from the
// layout and shows it repeatedly until a button from the table leads away. PageVisit keeps what
// belongs to that one visit, while the installer's variables carry the answers on to later pages
// and commands. The CommandOutcome returned tells the script to jump, go on or end.
constexpr int kWizardPages[] = {100, 110, 120, 130, 140, 150, 190, 191, 192};
constexpr int kRequiredMajor = 132;
constexpr int kRequiredMinor = 133;
constexpr int kBrowseButton = 1004;

// A decimal number at the start of text (sign allowed); 0 when there is none.
int32_t leadingNumber(std::string_view text) {
  int32_t value = 0;
  const char* first = text.data();
  if (!text.empty() && text.front() == '+') ++first;
  // from_chars accepts a minus but no plus, hence the skip above. It stops at the first other
  // character, so "120=P" gives 120 and a whole item can be passed in; without digits or on
  // overflow it leaves value at 0.
  std::from_chars(first, text.data() + text.size(), value);
  return value;
}

// Reads "control=value" items separated by commas. A value starting with a variable's letter (text
// names in the text table, number names in the button table) is kept as that variable; anything
// else becomes a number, so the button item "2=-1" gives control 2 with value -1. An item without
// "=" gets the value 0.
std::vector<DialogLine::Entry> parseTable(std::string_view table, bool texts, const ScriptLine& line) {
  std::vector<DialogLine::Entry> entries;
  if (table.empty()) return entries;
  size_t start = 0;
  for (;;) {
    size_t end = table.find(',', start);
    const std::string_view item = table.substr(start, end == std::string_view::npos ? end : end - start);
    const size_t equals = item.find('=');
    DialogLine::Entry entry;
    entry.control = leadingNumber(item);
    const std::string_view value = equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
    const char first = value.empty() ? 0 : value.front();
    if (texts ? SetupVariables::isTextName(first) : SetupVariables::isNumberName(first))
      entry.variable = first;
    else
      entry.value = leadingNumber(value);
    if (texts && entry.value < 0) InvalidLine(line);
    entries.push_back(entry);
    // The test comes after the push, so a table with exactly the maximum number of entries still
    // passes.
    if (entries.size() > (texts ? kMaxTextEntries : kMaxButtonEntries)) InvalidLine(line);
    if (end == std::string_view::npos) return entries;
    start = end + 1;
  }
}

const DialogLine::Entry* textEntry(const DialogLine& d, int control) {
  for (const DialogLine::Entry& e : d.texts)
    if (e.control == control) return &e;
  return nullptr;
}

// Edits, lists, progress bars and combos are left out, so a text entry naming one of them does not
// overwrite its content.
bool takesText(ControlKind kind) {
  return kind == ControlKind::text || kind == ControlKind::push || kind == ControlKind::check ||
         kind == ControlKind::radio || kind == ControlKind::group || kind == ControlKind::richText;
}

// One visit of a page: the script's tables, the page as shown, and the folder paths of page 150.
struct PageVisit {
  Installer& installer;
  const ScriptLine& line;
  DialogLine tables;
  PageState page;
  // Runs parallel to the items of the folder list: entry i is the menu path of item i, so both are
  // cleared and filled together.
  std::vector<std::string> menuPaths;

  const StringTable& strings() const { return installer.script.strings; }
  SetupVariables& variables() { return installer.variables; }

  std::string menuRoot() const {
    const auto root = platform::installRoots().menuRoot(installer.system);
    return root ? *root : std::string();
  }

  void fillMenuFolders(int selection) {
    ControlState& list = *page.find(kFolderList);
    list.items.clear();
    menuPaths.clear();
    for (MenuFolderItem& f : MenuFolderItems(strings(), menuRoot(), variables().text('M'))) {
      list.items.push_back(std::move(f.item));
      menuPaths.push_back(std::move(f.path));
    }
    // The clamp needs at least one item, or its upper bound would be -1; MenuFolderItems
    // guarantees that by starting with the root entry.
    list.selection = std::clamp(selection, 0, int(list.items.size()) - 1);
  }

  // An item's depth is also its index once it is part of the opened chain. Picking a subfolder of
  // depth 2 makes it item 2 of the new list, below the root and its parent, so passing the depth
  // on keeps the picked folder selected. It is read before the refill, which clears the items.
  void pickMenuFolder() {
    const ControlState& list = *page.find(kFolderList);
    if (list.selection < 0 || size_t(list.selection) >= menuPaths.size()) return;
    const int depth = list.items[size_t(list.selection)].depth;
    variables().text('M') = menuPaths[size_t(list.selection)];
    page.setText(kFolderEdit, MenuFolderShown(variables().text('M')));
    fillMenuFolders(depth);
  }

  void setUpDirectX() {
    const auto number = [&](int control) {
      const DialogLine::Entry* e = textEntry(tables, control);
      return e && !e->variable ? e->value : 0;
    };
    // Versions are packed as major * 256 + minor so that they compare as plain numbers: 8 and 1
    // give 2049. Both parts come from the text table, where a missing entry or a variable counts
    // as 0.
    const int required = (number(kRequiredMajor) << 8) | (number(kRequiredMinor) & 0xFF);
    int32_t& x = variables().number('x');
    // The probe runs once per installer and its result is kept. The choice is preset only while x
    // is still 0, so coming back to the page keeps what the user chose.
    if (!installer.directXVersion) {
      installer.directXVersion = ProbeLibraryVersion(strings(), required);
      if (x == 0) x = *installer.directXVersion < required ? 1 : 2;
    }
    if (x == 1 || x == 2) page.find(130 + x - 1)->checked = true;
    const int installed = *installer.directXVersion;
    // Installing or going on without the libraries is a choice only while one is missing.
    if (installed >= required)
      for (const int choice : {130, 131}) page.find(choice)->visible = false;
    // ProbeLibraryVersion gives 0 or the required number itself, so the middle text applies when,
    // for example, the kept result came from a page with a lower requirement.
    const int slot = installed == 0 ? 31 : installed < required ? 32 : 33;
    page.setText(120, FormatString(strings(), slot,
                                   {int64_t(required >> 8), int64_t(required & 0xFF), int64_t(installed >> 8),
                                    int64_t(installed & 0xFF)}));
  }

  void setUpDiskSpace() {
    std::string report = strings().getString(46);
    bool fine = true;
    for (int n = 1; n <= kFileListCount; ++n) {
      std::string out;
      // The check stands left of && so that it runs for every list even after one has failed;
      // otherwise the report would lack the later lists.
      fine = CheckDiskSpace(installer.lists, n, strings(), out) && fine;
      report += out;
    }
    page.setText(1019, report);
    page.setText(120, FormatString(strings(), fine ? 45 : 44, {std::string_view(strings().getString(2))}));
    if (!fine) page.find(kButtonNext)->enabled = false;
  }

  // The order gives the script the last word: standard button texts first, then the page's own
  // set-up, then the text table over both, and finally the checks and radio buttons from the
  // variables.
  void setUp() {
    const std::pair<int, int> standard[] = {{kButtonOk, 13},   {kButtonCancel, 14}, {kButtonNext, 11},
                                            {kButtonPrev, 12}, {kButtonYes, 15},    {kButtonNo, 16}};
    for (const auto& [control, slot] : standard) page.setText(control, strings().getString(slot));
    switch (page.dialog) {
      case kDestinationPage:
        page.setText(1006, strings().getString(18));
        page.setText(kBrowseButton, strings().getString(17));
        page.setText(1005, variables().text('P'));
        break;
      case kDirectXPage:
        setUpDirectX();
        break;
      case kDiskSpacePage:
        setUpDiskSpace();
        break;
      case kMenuFolderPage:
        page.setText(kFolderEdit, MenuFolderShown(variables().text('M')));
        fillMenuFolders(0);
        break;
      default:
        break;
    }
    for (const DialogLine::Entry& e : tables.texts) {
      // On this page these two entries hold the required version for setUpDirectX and not string
      // slots.
      if (page.dialog == kDirectXPage && (e.control == kRequiredMajor || e.control == kRequiredMinor)) continue;
      // The text is fetched only when a branch needs it, because getString is fatal for slot 0,
      // which here means "hide the control", and a picture's value is no slot at all.
      const auto text = [&] { return e.variable ? variables().text(e.variable) : strings().getString(e.value); };
      if (e.control == 0) {
        page.caption = text();
        continue;
      }
      ControlState* c = page.find(e.control);
      if (!c) continue;
      if (e.value == 0 && !e.variable)
        c->visible = false;
      else if (c->kind == ControlKind::picture)
        c->picture = e.variable ? 0 : e.value;
      else if (takesText(c->kind))
        c->text = text();
    }
    for (size_t i = 0; i < tables.buttons.size(); ++i) {
      const DialogLine::Entry& b = tables.buttons[i];
      ControlState* c = page.find(b.control);
      if (!c || !b.variable) continue;
      const int32_t value = variables().number(b.variable);
      if (c->kind == ControlKind::check) c->checked = value != 0;
      // A radio group is described by two entries at the same index: the button entry names the
      // variable, the text entry the group's first radio button. With first id 130 and value 1,
      // button 131 gets checked; a value that leads outside the radio buttons checks nothing.
      if (c->kind == ControlKind::radio && i < tables.texts.size())
        if (ControlState* radio = page.find(tables.texts[i].control + value))
          if (radio->kind == ControlKind::radio) radio->checked = true;
    }
  }

  // The reverse of the last loop in setUp: it writes checks as 0 or 1 and radio groups as the
  // offset of the checked button, using the same pairing by index.
  void storeResults() {
    for (size_t i = 0; i < tables.buttons.size(); ++i) {
      const DialogLine::Entry& b = tables.buttons[i];
      const ControlState* c = page.find(b.control);
      if (!c || !b.variable) continue;
      if (c->kind == ControlKind::check) variables().number(b.variable) = c->checked ? 1 : 0;
      if (c->kind != ControlKind::radio || i >= tables.texts.size()) continue;
      // Count the group's buttons up to the checked one; none checked keeps the variable.
      for (int k = 0;; ++k) {
        const ControlState* radio = page.find(tables.texts[i].control + k);
        if (!radio || radio->kind != ControlKind::radio) break;
        if (radio->checked) {
          variables().number(b.variable) = k;
          break;
        }
      }
    }
    // Stands after the loop so that x ends as 1 or 2 on this page, the values setUpDirectX
    // expects, even if the table also stored an offset in x.
    if (page.dialog == kDirectXPage) variables().number('x') = page.find(130)->checked ? 1 : 2;
  }
};

}  // namespace

// The argument has the form dialog:texts:buttons, and both tables may be missing.
// "120:0=3,120=21:4=10,5=30" gives dialog 120, the caption from slot 3, control 120 from slot 21,
// and buttons 4 and 5 leading to labels 10 and 30.
DialogLine ParseDialogLine(const ScriptLine& line) {
  const std::string_view argument = line.argument;
  DialogLine d;
  d.dialog = leadingNumber(argument);
  const size_t first = argument.find(':');
  if (first == std::string_view::npos) return d;
  const size_t second = argument.find(':', first + 1);
  d.texts = parseTable(argument.substr(first + 1, second == std::string_view::npos ? second : second - first - 1), true,
                       line);
  if (second != std::string_view::npos) d.buttons = parseTable(argument.substr(second + 1), false, line);
  return d;
}

// True means the abort goes ahead. An uninstall gets that answer without a question.
bool ConfirmAbort(Installer& installer) {
  if (installer.uninstalling()) return true;
  const StringTable& strings = installer.script.strings;
  PageState question = PageState::FromLayout(*FindPageSpec(kAbortDialog));
  question.caption = strings.getString(1);
  question.setText(1010, strings.getString(61));
  question.setText(kButtonOk, strings.getString(19));
  question.setText(kButtonCancel, strings.getString(14));
  return installer.ui->confirmAbort(question);
}

CommandOutcome RunScriptDialog(Installer& installer, const ScriptLine& line) {
  DialogLine tables = ParseDialogLine(line);
  const PageSpec* layout = FindPageSpec(tables.dialog);
  // The layout table also holds the copy, abort and browser dialogs, which a d line must not open,
  // so a found layout alone is not enough.
  if (!layout || std::find(std::begin(kWizardPages), std::end(kWizardPages), tables.dialog) == std::end(kWizardPages))
    SetupError("RunScriptDialog", "dialog " + std::to_string(tables.dialog) + " unknown");
  PageVisit visit{installer, line, std::move(tables), PageState::FromLayout(*layout), {}};
  visit.setUp();
  for (;;) {
    const int pressed = installer.ui->runPage(visit.page);
    if (pressed == kBrowseButton && visit.page.dialog == kDestinationPage) {
      // The browser works on its own state, and P changes only when browse returns true; a
      // cancelled browse leaves the folder as it was.
      BrowseState browser(installer.script.strings, installer.variables.text('P'));
      if (installer.ui->browse(browser)) installer.variables.text('P') = browser.path();
      visit.page.setText(1005, installer.variables.text('P'));
      continue;
    }
    if (pressed == kFolderList && visit.page.dialog == kMenuFolderPage) {
      visit.pickMenuFolder();
      continue;
    }
    const auto entry = std::find_if(visit.tables.buttons.begin(), visit.tables.buttons.end(),
                                    [&](const DialogLine::Entry& b) { return b.control == pressed; });
    const ControlState* control = visit.page.find(pressed);
    // A press counts only if the script's button table lists it and it is a push button; anything
    // else shows the page again with its current state.
    if (entry == visit.tables.buttons.end() || !control || control->kind != ControlKind::push) continue;
    // The target is read before storeResults, so a target held in a variable is the value from
    // before this page's answers are stored.
    const int32_t target = entry->variable ? installer.variables.number(entry->variable) : entry->value;
    // A negative target leaves the setup. If the user declines, the loop goes on with the same
    // PageState, and nothing has been stored yet.
    if (target < 0 && !ConfirmAbort(installer)) continue;
    // The typed folder is taken over on Next only, so going back drops an edit. The text is cut to
    // the length a variable may hold.
    if (visit.page.dialog == kMenuFolderPage && pressed == kButtonNext)
      installer.variables.text('M') =
          MenuFolderFromShown(visit.page.find(kFolderEdit)->text).substr(0, kVariableTextMax);
    visit.storeResults();
    if (target < 0) return CommandOutcome::End(0);
    const auto& program = installer.script.program;
    // The label is looked up here, so a wrong target stops the run while the page that named it is
    // still known.
    if (std::none_of(program.begin(), program.end(), [&](const ScriptLine& l) { return l.label == target; })) {
      D_crash("line %i unknown", target);
      std::abort();
    }
    return CommandOutcome::JumpTo(target);
  }
}

// Checks the lists before a job is built from them, then lets the user interface run it, with
// ConfirmAbort deciding whether a cancel counts. A finished copy goes on to the next line, a
// cancelled one ends the script.
CommandOutcome CopyFileLists(Installer& installer, const ScriptLine& line) {
  CheckCopyLists(installer.lists, line);
  CopyJob job(installer.lists, line.argument, installer.baseFolder, installer.script.strings);
  job.confirmCancel = [&installer] { return ConfirmAbort(installer); };
  const bool finished = installer.ui->runCopy(job);
  // Also after a cancel: what was placed is recorded, so a later uninstall can take it away.
  const std::string manifest = ManifestPath(installer.script.strings, installer.system);
  if (!job.placed().empty() && !RecordInstalledFiles(manifest, installer.variables.text('P'), job.placed()))
    D_crash("Can't write '%s'", manifest.c_str());
  return finished ? CommandOutcome::Next() : CommandOutcome::End(0);
}

// Tries to open each library named in string 34. The result is no measured version: it is required
// when all open and 0 otherwise. The loop does not stop at the first failure, so each missing
// library reaches the log.
int ProbeLibraryVersion(const StringTable& strings, int required) {
  bool all = true;
  for (const std::string& name : SplitArguments(strings.getString(34))) {
    if (platform::libraryLoader().open(name)) continue;
    D_safelog("setup: library %s missing\n", name.c_str());
    all = false;
  }
  return all ? required : 0;
}

// Turns the stored form into the one shown in the edit: "\Games\Tools" becomes "Games/Tools", and
// the root becomes an empty text.
std::string MenuFolderShown(const std::string& menu) {
  std::string shown;
  for (const std::string_view part : SplitOutsideQuotes(menu, '\\')) {
    if (part.empty()) continue;
    if (!shown.empty()) shown += '/';
    shown += part;
  }
  return shown;
}

std::string MenuFolderFromShown(const std::string& shown) {
  std::string menu, part;
  // The added slash closes the last part, which would otherwise be lost. Empty parts vanish, so
  // "Games//Tools/" gives "\Games\Tools", and an empty text stays empty.
  for (const char c : shown + '/') {
    if (c != '/' && c != '\\') {
      part += c;
      continue;
    }
    if (!part.empty()) menu += "\\" + part;
    part.clear();
  }
  return menu;
}

// Builds the list in three steps: the root at depth 0, the opened folders along menu, each one
// deeper, and then the subfolders of the last one. For "\A\B" where only A exists, that is the
// root, A at depth 1 and A's subfolders at depth 2.
std::vector<MenuFolderItem> MenuFolderItems(const StringTable& strings, const std::string& menuRoot,
                                            const std::string& menu) {
  std::vector<MenuFolderItem> items{{{strings.getString(10), 0, true, {}}, "\\"}};
  std::string path;
  fs::path folder = menuRoot;
  std::error_code ec;
  for (const std::string_view part : SplitOutsideQuotes(menu, '\\')) {
    if (part.empty()) continue;
    // Stops at the first part that is no folder on disk, as a menu folder may not exist yet. Dot
    // steps stop it too, so they cannot lead the listing out of menuRoot.
    if (part == "." || part == ".." || !fs::is_directory(folder / std::string(part), ec)) break;
    folder /= std::string(part);
    path += "\\" + std::string(part);
    items.push_back({{std::string(part), int(items.size()), true, {}}, path});
  }
  const std::vector<std::string> names = SubfolderNames(folder.string());
  // Taken before the loop, since items grows in it and the subfolders must all share one depth.
  const int depth = int(items.size());
  for (const std::string& name : names) items.push_back({{name, depth, false, {}}, path + "\\" + name});
  return items;
}

}  // namespace setup
