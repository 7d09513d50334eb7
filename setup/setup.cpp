// Installer entry point: installs and removes the game from its setup script.
#include <cstdio>

#include "debug/lib/libmain.h"

int main(int, char**) {
  std::puts("setup: the installer cannot run yet.");
  return 0;
}
