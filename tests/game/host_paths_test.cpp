// Where the game works and keeps the player's settings: the XDG folders (or --home), never the program's folder.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/host/Gamemain_paths.h"
#include "platform/environment.h"
#include "platform/seam.h"
#include "support/temp_dir.h"

namespace {

// A writable program folder (a per-user install) is still not the player's: saves go under XDG_DATA_HOME, the
// settings under XDG_CONFIG_HOME (each defaulting below HOME, and a relative value is ignored as XDG asks); --home
// holds everything.
TEST(HostPaths, ThePlayersFilesGoToTheXdgFoldersEvenWhereTheProgramsFolderIsWritable) {
  testsupport::TempDir program;
  struct Case {
    const char* what;
    std::map<std::string, std::string> variables;
    std::string homeOption;
    std::string home, config;
  };
  const Case cases[] = {
      {"both XDG folders named",
       {{"HOME", "/h"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}},
       "",
       "/d/quelm",
       "/c/quelm"},
      {"neither named", {{"HOME", "/h"}}, "", "/h/.local/share/quelm", "/h/.config/quelm"},
      {"relative ones ignored",
       {{"HOME", "/h"}, {"XDG_DATA_HOME", "d"}, {"XDG_CONFIG_HOME", ""}},
       "",
       "/h/.local/share/quelm",
       "/h/.config/quelm"},
      {"--home", {{"HOME", "/h"}, {"XDG_DATA_HOME", "/d"}}, "/elsewhere/home", "/elsewhere/home", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::FakeEnvironment environment;
    for (const auto& [name, value] : c.variables) environment.set(name, value);
    platform::ScopedBackend<platform::Environment> scoped(platform::environmentSeam(), environment);
    TXhostOptions options;
    options.home = c.homeOption;
    EXPECT_EQ(GLhostHome(program.path().string(), options), c.home);
    EXPECT_EQ(GLhostConfigFolder(options), c.config);
  }
}

}  // namespace
