// Installer scripted user interface: plays an answers file, a line per dialog, without a display, and can
// write a transcript of every dialog as shown.
//
// A line: the dialog id, settings "<control>=<value>" (a check box or radio button 1 or 0, an edit's text,
// "pick=N" double-clicks item N of the page's list; in the folder browser 1009=<N or mount point> chooses a
// drive), then the control pressed. "113 run" copies to the end, "113 cancel N" presses Cancel after N
// steps; "ask yes" or "ask no" answers a question. From a line "* default" on, a dialog without its own line
// presses 5, else 6, else 1 (the copy runs, questions are answered yes). A line "close" alone asks to close
// the background window while the script runs on: the next command ends the run with 0. Blanks separate,
// double quotes group.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "setup/lib/setup_ui.h"

namespace setup {

inline constexpr const char* kCloseAnswer = "close";

struct AnswerLine {
  int number = 0;      // line in the file, from 1
  std::string dialog;  // a dialog id, "ask" or "*"
  std::vector<std::pair<std::string, std::string>> settings;
  std::vector<std::string> actions;  // the control pressed and what follows it ("cancel", "3")
};

// The lines of an answers file (empty lines and lines starting with '#' skipped); a line without an action
// is fatal ("answers", "line %i: ...").
std::vector<AnswerLine> ParseAnswers(std::string_view text);
// The same without the fatal error: nothing, and the reason in error ("line %i: ..."), for a bad file.
std::optional<std::vector<AnswerLine>> ReadAnswerLines(std::string_view text, std::string& error);

// A dialog as a transcript shows it: "dialog <id> <caption>", then a line per control (kind, hidden,
// disabled, checked, picture, text, progress) and its list items, the selected one starred.
void WritePageTranscript(std::FILE* transcript, const PageState& page);
// A text in double quotes with quotes, backslashes, tabs and line breaks escaped.
std::string TranscriptQuoted(std::string_view text);

class ScriptedUi final : public HeadlessWizardUi {
 public:
  explicit ScriptedUi(std::vector<AnswerLine> answers, std::FILE* transcript = nullptr);

  // Takes a "close" line that is next, as the close request.
  bool pump() override;
  int runPage(PageState& page) override;
  bool confirmAbort(PageState& question) override;
  bool ask(const std::string& text, const std::string& caption) override;
  bool runCopy(CopyJob& job) override;
  bool browse(BrowseState& state) override;

  // True when every line was played.
  bool finished() const { return next_ == answers_.size() && !resume_; }

 private:
  // The next line for that dialog (or the default); fatal when the next line names another one.
  AnswerLine take(const std::string& dialog);
  // Applies a line's settings from the first one not yet applied; a pick interrupts it (the rest is kept
  // for the next call). The control to report.
  int play(PageState& page, AnswerLine line, BrowseState* browser);
  int pressedControl(const PageState& page, const AnswerLine& line) const;
  void writePage(const PageState& page) const;
  void note(const std::string& text) const;

  std::vector<AnswerLine> answers_;
  size_t next_ = 0;
  bool defaults_ = false;
  std::optional<AnswerLine> resume_;
  const PageState* lastDefaultPage_ = nullptr;
  std::FILE* transcript_;
};

}  // namespace setup
