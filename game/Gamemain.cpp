// Game host entry point: starts the engine services and runs the game.
#include <cstdio>
#include <cstdlib>

#include "core/xprofile_stat.h"
#include "debug/lib/libmain.h"
#include "game/scripts/sl_root.h"
#include "platform/desktop.h"
#include "platform/environment.h"

int main(int, char**) {
  // First, as the statistics count from the start; the log is written below the working directory at exit.
  if (GLprofileStatStart(platform::environment(), ".")) std::atexit(_GLprofileStatExit);
  platform::installDesktopBackends();
  GLgameAddRootClasses();
  std::puts(
      "Quelm: the engine, its render drivers and network layer are built, but the game cannot start yet (no host, "
      "world or level).");
  return 0;
}
