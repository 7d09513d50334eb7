// Game host entry point: starts the engine services and runs the game.
#include <cstdio>

#include "debug/lib/libmain.h"
#include "platform/desktop.h"

int main(int, char**) {
  platform::installDesktopBackends();
  std::puts("Quelm: the engine services are built, but the game cannot start yet (no world, renderer or level).");
  return 0;
}
