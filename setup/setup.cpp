// Installer entry point: installs and removes a product as its setup.inf script says; with --unattended
// the dialogs are answered from a file, without a display.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "setup/lib/setup_answers.h"
#include "setup/lib/setup_run.h"

namespace {

// A transcript file closed at the end of the run.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto options = setup::ParseSetupCommandLine(arguments);
  std::unique_ptr<setup::WizardUi> ui = std::make_unique<setup::HeadlessWizardUi>();
  std::unique_ptr<std::FILE, FileCloser> transcript;
  if (options && options->answers) {
    std::ifstream in(*options->answers, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "setup: can't read answers file %s\n", options->answers->c_str());
      return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (options->transcript) {
      transcript.reset(std::fopen(options->transcript->c_str(), "w"));
      if (!transcript) {
        std::fprintf(stderr, "setup: can't write transcript %s\n", options->transcript->c_str());
        return 2;
      }
    }
    ui = std::make_unique<setup::ScriptedUi>(setup::ParseAnswers(text.str()), transcript.get());
  }
  return setup::SetupMain(arguments, *ui, setup::DefaultHandlers());
}
