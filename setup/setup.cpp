// Installer entry point: installs and removes a product as its setup.inf script says.
#include <string>
#include <vector>

#include "setup/lib/setup_run.h"

int main(int argc, char** argv) {
  setup::HeadlessWizardUi ui;
  return setup::SetupMain(std::vector<std::string>(argv + 1, argv + argc), ui, setup::DefaultHandlers());
}
