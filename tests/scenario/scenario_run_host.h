// The scenario runner: plays a .scn script on the game host (headless, fixed step, level drawing on the recording
// driver, seeded random numbers). The world enters the level by its test path (options.txt: testVersion 1,
// show_menu 0, load_level L); frames count from the first the world spends in "game". The printed values and every
// "trig" log line, by frame, are compared with the golden text beside the script (NAME.golden).
#pragma once

#include <filesystem>
#include <string>

namespace scenario {

struct RunRequest {
  std::filesystem::path script;
  std::filesystem::path golden;  // empty: the script's path with ".golden" in place of ".scn"
};

// Exit codes of scenario_run.
inline constexpr int kRunMatches = 0;
inline constexpr int kRunFails = 1;
inline constexpr int kRunUsage = 2;

// Plays the script once (one per process: the host and the script world are the process's). Writes the output to
// stdout and what went wrong (the script's file and line, or the first golden line that differs) to stderr.
int runScenario(const RunRequest& request);

}  // namespace scenario
