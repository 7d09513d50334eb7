// Installer scripted user interface: answers files, playing them against dialogs, transcripts.
#include "setup/lib/setup_answers.h"

#include <charconv>

#include "setup/lib/setup_browse.h"
#include "setup/lib/setup_error.h"
#include "setup/lib/setup_files.h"
#include "setup/lib/setup_text.h"

namespace setup {
namespace {

// Must not return: callers dereference the optional or pointer they have just tested right after
// calling it, as pressedControl() does with the control id.
[[noreturn]] void answerError(int line, const std::string& what) {
  SetupError("answers", "line " + std::to_string(line) + ": " + what);
}

// The whole text must be a decimal int. An empty text, a trailing character as in "12a", a leading
// blank or plus sign, or a value beyond int all give nothing.
std::optional<int> number(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// Escaping line breaks keeps a control with a multi-line text on one transcript line.
std::string TranscriptQuoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '"' || c == '\\')
      out += std::string("\\") + c;
    else
      out += c;
  }
  return out + "\"";
}

namespace {

// Takes null, so the result of a find() can be passed straight in.
bool usable(const ControlState* c) { return c && c->visible && c->enabled; }

}  // namespace

std::vector<AnswerLine> ParseAnswers(std::string_view text) {
  std::string error;
  auto lines = ReadAnswerLines(text, error);
  if (!lines) SetupError("answers", error);
  return std::move(*lines);
}

std::optional<std::vector<AnswerLine>> ReadAnswerLines(std::string_view text, std::string& error) {
  const auto bad = [&](int line, const std::string& what) {
    error = "line " + std::to_string(line) + ": " + what;
    return std::nullopt;
  };
  std::vector<AnswerLine> lines;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    // The last line may lack a line break. Then end is npos, and end + 1 would wrap to 0, remove
    // nothing and loop forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before blank and comment lines are skipped, so messages give the real line of the
    // file. Counting from 1 leaves 0 free for the default answer that take() makes up.
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::vector<std::string> words = SplitArguments(raw);
    if (words.empty() || words[0].starts_with("#")) continue;
    AnswerLine line{number, words[0], {}, {}};
    for (size_t i = 1; i < words.size(); ++i) {
      const size_t equals = words[i].find('=');
      // Settings end at the first word that is not one, and the split is at the first equals sign.
      // "110 1001=a=b 5 x=1" gives the setting 1001 with "a=b", then the actions "5" and "x=1".
      if (line.actions.empty() && equals != std::string::npos && equals > 0)
        line.settings.emplace_back(words[i].substr(0, equals), words[i].substr(equals + 1));
      else
        line.actions.push_back(words[i]);
    }
    if (line.dialog == kCloseAnswer && !line.actions.empty()) return bad(number, "close takes nothing after it");
    // pressedControl(), ask() and runCopy() read actions.front() without a test and rely on this
    // check.
    if (line.dialog != kCloseAnswer && line.actions.empty()) return bad(number, "no control pressed");
    lines.push_back(std::move(line));
  }
  return lines;
}

ScriptedUi::ScriptedUi(std::vector<AnswerLine> answers, std::FILE* transcript)
    : answers_(std::move(answers)), transcript_(transcript) {}

void ScriptedUi::note(const std::string& text) const {
  if (transcript_) std::fprintf(transcript_, "%s\n", text.c_str());
}

void WritePageTranscript(std::FILE* transcript, const PageState& page) {
  if (!transcript) return;
  std::string out = "dialog " + std::to_string(page.dialog) + " " + TranscriptQuoted(page.caption) + "\n";
  for (const ControlState& c : page.controls) {
    out += "  " + std::to_string(c.id) + " " + std::string(ControlKindName(c.kind));
    if (!c.visible) out += " hidden";
    if (!c.enabled) out += " disabled";
    if (c.checked) out += " checked";
    if (c.picture) out += " picture=" + std::to_string(c.picture);
    if (!c.text.empty()) out += " " + TranscriptQuoted(c.text);
    if (c.kind == ControlKind::progress) out += " " + std::to_string(c.position) + "/" + std::to_string(c.range);
    out += "\n";
    for (size_t i = 0; i < c.items.size(); ++i) {
      const ListItem& item = c.items[i];
      // The star replaces the last of four blanks, so selected and other items stay aligned. Depth
      // adds two blanks a level and an open item stands in brackets.
      out += std::string(int(i) == c.selection ? "   *" : "    ") + std::string(size_t(item.depth) * 2, ' ') +
             (item.open ? "[" : "") + item.label + (item.open ? "]" : "");
      if (!item.detail.empty()) out += " (" + item.detail + ")";
      out += "\n";
    }
  }
  std::fputs(out.c_str(), transcript);
}

void ScriptedUi::writePage(const PageState& page) const { WritePageTranscript(transcript_, page); }

bool ScriptedUi::pump() {
  // A close line waits while the rest of a picked line is pending, because that rest comes before
  // it in the script. One call takes at most one close line.
  if (next_ < answers_.size() && !resume_ && answers_[next_].dialog == kCloseAnswer) {
    ++next_;
    closeRequested = true;
  }
  return HeadlessWizardUi::pump();
}

// Lines are used strictly in order: one naming another dialog is fatal even after a "*" line, so
// default answers start only when the lines have run out.
AnswerLine ScriptedUi::take(const std::string& dialog) {
  while (next_ < answers_.size() && answers_[next_].dialog == "*") {
    defaults_ = true;
    ++next_;
  }
  if (next_ < answers_.size()) {
    const AnswerLine& line = answers_[next_];
    if (line.dialog != dialog)
      answerError(line.number, "answers dialog " + line.dialog + " but dialog " + dialog + " is shown");
    ++next_;
    return line;
  }
  if (!defaults_) SetupError("answers", "no answer left for dialog " + dialog);
  // Line number 0 marks an answer that is not from the file; runPage() tests for it.
  return AnswerLine{0, dialog, {}, {"default"}};
}

int ScriptedUi::pressedControl(const PageState& page, const AnswerLine& line) const {
  const std::string& action = line.actions.front();
  if (action == "default") {
    for (const int id : {kButtonNext, kButtonYes, kButtonOk})
      if (usable(page.find(id))) return id;
    answerError(line.number, "no default button on dialog " + std::to_string(page.dialog));
  }
  const auto id = number(action);
  if (!id || !usable(page.find(*id)))
    answerError(line.number, "control " + action + " not available on dialog " + std::to_string(page.dialog));
  return *id;
}

// Settings are applied from left to right, then the page is written and the press is looked up, so
// the transcript shows the dialog as it was when pressed.
int ScriptedUi::play(PageState& page, AnswerLine line, BrowseState* browser) {
  for (size_t i = 0; i < line.settings.size(); ++i) {
    const auto [key, value] = line.settings[i];  // a copy: a pick drops the settings it passed
    if (key == "pick") {
      const auto index = number(value);
      ControlState* list = page.find(kFolderList);
      if (!index || !list || *index < 0 || size_t(*index) >= list->items.size())
        answerError(line.number, "no item " + value + " to pick");
      // Drops everything up to and including the pick. With "1001=x pick=2 1002=1" the pick is at
      // i = 1, two entries go and "1002=1" is left to play.
      line.settings.erase(line.settings.begin(), line.settings.begin() + std::ptrdiff_t(i) + 1);
      if (browser) {
        browser->pickFolder(*index);
        // The browser needs no return to its caller after a pick, so the remaining settings are
        // played at once on the same page.
        return play(page, std::move(line), browser);
      }
      writePage(page);
      note("picked " + value);
      list->selection = *index;
      // The caller sees a press of the list and can react to it; the next runPage() call goes on
      // with the rest of this line instead of taking a new one.
      resume_ = std::move(line);
      return kFolderList;
    }
    const auto id = number(key);
    ControlState* c = id ? page.find(*id) : nullptr;
    if (!usable(c)) answerError(line.number, "control " + key + " not available");
    if (browser && c->id == kFolderEdit) {
      browser->setPath(value);
    } else if (browser && c->id == kDriveList) {
      // A label equal to the value wins over reading it as an index. When neither fits, -1 is
      // passed on.
      int drive = number(value).value_or(-1);
      for (size_t d = 0; d < c->items.size(); ++d)
        if (c->items[d].label == value) drive = int(d);
      browser->selectDrive(drive);
    } else if (c->kind == ControlKind::check) {
      c->checked = value == "1";
    } else if (c->kind == ControlKind::radio) {
      // All radio buttons of the page count as one group, so the last one set to 1 stays checked
      // alone.
      for (ControlState& other : page.controls)
        if (other.kind == ControlKind::radio) other.checked = false;
      c->checked = value == "1";
    } else if (c->kind == ControlKind::edit) {
      c->text = value;
    } else {
      answerError(line.number, "control " + key + " takes no setting");
    }
  }
  writePage(page);
  const int pressed = pressedControl(page, line);
  note("pressed " + std::to_string(pressed));
  return pressed;
}

int ScriptedUi::runPage(PageState& page) {
  // Resuming skips take(), so a line with picks still uses up a single answer.
  if (resume_) {
    AnswerLine line = std::move(*resume_);
    resume_.reset();
    return play(page, std::move(line), nullptr);
  }
  AnswerLine line = take(std::to_string(page.dialog));
  if (line.number == 0) {
    // The same page answered by default twice: its default button does not end it.
    if (lastDefaultPage_ == &page) SetupError("answers", "the default button does not end dialog " + line.dialog);
    lastDefaultPage_ = &page;
  } else {
    lastDefaultPage_ = nullptr;
  }
  return play(page, std::move(line), nullptr);
}

// A default answer never presses Cancel, so it does not confirm the abort.
bool ScriptedUi::confirmAbort(PageState& question) { return runPage(question) == kButtonCancel; }

bool ScriptedUi::ask(const std::string& text, const std::string& caption) {
  const AnswerLine line = take("ask");
  const std::string& action = line.actions.front();
  if (action != "yes" && action != "no" && action != "default") answerError(line.number, "ask takes yes or no");
  note("ask " + TranscriptQuoted(caption) + " " + TranscriptQuoted(text) + " -> " + (action == "no" ? "no" : "yes"));
  return action != "no";
}

bool ScriptedUi::runCopy(CopyJob& job) {
  const AnswerLine line = take(std::to_string(kCopyDialog));
  const std::string& action = line.actions.front();
  int cancelAfter = -1;  // none
  if (action == "cancel") {
    // A missing or unreadable count becomes -1 and is refused below, like a negative one.
    cancelAfter = line.actions.size() > 1 ? number(line.actions[1]).value_or(-1) : -1;
    if (cancelAfter < 0) answerError(line.number, "cancel needs a step count");
  } else if (action != "run" && action != "default") {
    answerError(line.number, "113 takes run or cancel N");
  }
  int steps = 0;
  for (;;) {
    // Tested before the step: "cancel 3" presses after three steps and "cancel 0" before the
    // first. A copy that ends sooner is never cancelled and returns true.
    if (steps == cancelAfter) {
      writePage(job.page());
      note("pressed 2");
      if (job.requestCancel()) return false;
      cancelAfter = -1;
    }
    // The call that reports the end is not counted as a step.
    if (!job.step()) break;
    ++steps;
  }
  writePage(job.page());
  note("copied " + std::to_string(job.filesDone) + " files in " + std::to_string(steps) + " steps");
  return true;
}

bool ScriptedUi::browse(BrowseState& state) {
  for (;;) {
    // Each round takes a new answer line, so a refused OK or a press of another control needs a
    // further line for the browser.
    const int pressed = play(state.page(), take(std::to_string(kBrowserDialog)), &state);
    if (pressed == kButtonCancel) return false;
    if (pressed == kButtonOk && state.accept(*this)) return true;
  }
}

}  // namespace setup
