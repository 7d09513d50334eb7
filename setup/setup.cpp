// Installer entry point: installs and removes a product as its setup.inf script says. With a display the
// wizard runs on GTK (--answers plays a file on its widgets); --unattended answers from a file without one.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "setup/gtk/setup_gtk.h"
#include "setup/lib/setup_answers.h"
#include "setup/lib/setup_run.h"

namespace {

// A transcript file closed at the end of the run.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::optional<std::vector<setup::AnswerLine>> ReadAnswers(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return setup::ParseAnswers(text.str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto options = setup::ParseSetupCommandLine(arguments);
  std::unique_ptr<setup::WizardUi> ui = std::make_unique<setup::HeadlessWizardUi>();
  std::unique_ptr<std::FILE, FileCloser> transcript;
  if (options && options->transcript) {
    transcript.reset(std::fopen(options->transcript->c_str(), "w"));
    if (!transcript) {
      std::fprintf(stderr, "setup: can't write transcript %s\n", options->transcript->c_str());
      return 2;
    }
  }
  if (options && options->answers) {
    auto answers = ReadAnswers(*options->answers);
    if (!answers) {
      std::fprintf(stderr, "setup: can't read answers file %s\n", options->answers->c_str());
      return 2;
    }
    ui = std::make_unique<setup::ScriptedUi>(std::move(*answers), transcript.get());
  } else if (options) {
    if (!setup::GtkUi::Available()) {
      std::fputs("setup: no display; use --unattended ANSWERS to install without one\n", stderr);
      return 1;
    }
    std::optional<std::vector<setup::AnswerLine>> replay;
    if (options->replay) {
      replay = ReadAnswers(*options->replay);
      if (!replay) {
        std::fprintf(stderr, "setup: can't read answers file %s\n", options->replay->c_str());
        return 2;
      }
    }
    ui = std::make_unique<setup::GtkUi>(std::move(replay), options->screenshots.value_or(""), transcript.get());
  }
  return setup::SetupMain(arguments, *ui, setup::DefaultHandlers());
}
