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

// An answers file that cannot be read or understood is bad input: a message naming it, and exit code 1.
std::optional<std::vector<setup::AnswerLine>> ReadAnswers(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "setup: can't read answers file %s\n", path.c_str());
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  auto lines = setup::ReadAnswerLines(text.str(), error);
  if (!lines) std::fprintf(stderr, "setup: answers file %s, %s\n", path.c_str(), error.c_str());
  return lines;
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
    if (!answers) return 1;
    ui = std::make_unique<setup::ScriptedUi>(std::move(*answers), transcript.get());
  } else if (options) {
    if (!setup::GtkUi::Available()) {
      std::fputs("setup: no display; use --unattended ANSWERS to install without one\n", stderr);
      return 1;
    }
    std::optional<std::vector<setup::AnswerLine>> replay;
    if (options->replay) {
      replay = ReadAnswers(*options->replay);
      if (!replay) return 1;
    }
    ui = std::make_unique<setup::GtkUi>(std::move(replay), options->screenshots.value_or(""), transcript.get());
  }
  return setup::SetupMain(arguments, *ui, setup::DefaultHandlers());
}
