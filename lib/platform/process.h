// Process layer: replacing the running program by another, starting one and waiting for it, the running
// program's own path and whether it runs as root; headless: records the requests and answers as told.
#pragma once

#include <string>
#include <vector>

#include "platform/seam.h"

namespace platform {

class Process {
 public:
  virtual ~Process() = default;
  // Replaces the running program by path with the arguments (argument 0 is the path itself). Returns only
  // when that failed (the headless backend returns true when told the replacement happened).
  virtual bool exec(const std::string& path, const std::vector<std::string>& arguments) = 0;
  // Runs path with the arguments and waits for it: its exit code, or -1 when it could not run.
  virtual int spawnAndWait(const std::string& path, const std::vector<std::string>& arguments) = 0;
  // The running program's own file path.
  virtual std::string ownPath() = 0;
  virtual bool runningAsRoot() = 0;
};

// Real: execv, posix_spawn/waitpid, /proc/self/exe, the effective user id.
class SystemProcess final : public Process {
 public:
  bool exec(const std::string& path, const std::vector<std::string>& arguments) override;
  int spawnAndWait(const std::string& path, const std::vector<std::string>& arguments) override;
  std::string ownPath() override;
  bool runningAsRoot() override;
};

// Headless: every request recorded; the answers are what the test set.
class RecordingProcess final : public Process {
 public:
  struct Call {
    std::string kind;  // "exec" or "spawn"
    std::string path;
    std::vector<std::string> arguments;
  };
  bool exec(const std::string& path, const std::vector<std::string>& arguments) override;
  int spawnAndWait(const std::string& path, const std::vector<std::string>& arguments) override;
  std::string ownPath() override { return ownFile; }
  bool runningAsRoot() override { return asRoot; }

  std::vector<Call> calls;
  bool execReplaces = true;  // false: exec fails
  int spawnExitCode = 0;
  std::string ownFile = "/headless/setup";
  bool asRoot = false;
};

Seam<Process>& processSeam();
inline Process& process() { return processSeam().get(); }

}  // namespace platform
