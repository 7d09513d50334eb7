// Installer wizard on GTK 3: the full-screen background with its bands and titles, the pages as modal
// dialogs laid out from the page table in dialog units, the copy dialog and the folder browser. An answers
// file can drive the real widgets (values set, controls clicked from an idle callback) and the screen can be
// saved before each answer.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "setup/lib/setup_answers.h"
#include "setup/lib/setup_ui.h"

namespace setup {

struct GtkUiState;

class GtkUi final : public WizardUi {
 public:
  // answers: played on the widgets when given; screenshots: a folder for "NN-<dialog>.tga" (and
  // "NN-hidden.tga" when the background hides for a program run), or empty;
  // transcript: when given, each dialog as read back from its widgets before a press, as the scripted
  // backend writes it, and after each copy tick a "tick" line with the progress line and bar.
  GtkUi(std::optional<std::vector<AnswerLine>> answers, std::string screenshots, std::FILE* transcript = nullptr);
  ~GtkUi() override;
  GtkUi(const GtkUi&) = delete;
  GtkUi& operator=(const GtkUi&) = delete;

  // True when GTK can open the display.
  static bool Available();

  bool pump() override;
  void setBackgroundVisible(bool visible) override;
  void setBackgroundTitles(const std::string& title, const std::string& subtitle, const std::string& footer,
                           const std::string& baseFolder) override;
  int runPage(PageState& page) override;
  bool confirmAbort(PageState& question) override;
  bool ask(const std::string& text, const std::string& caption) override;
  bool runCopy(CopyJob& job) override;
  bool browse(BrowseState& state) override;

 private:
  std::unique_ptr<GtkUiState> state_;
};

// Writes 32-bit BGRA pixels (top row first) as an uncompressed TGA; false when the file can't be written.
bool WriteTga32(const std::string& path, int width, int height, const std::vector<uint8_t>& bgra);

}  // namespace setup
