// Process layer: the POSIX and recording backends.
#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform {
namespace {

// Runs other programs for real or only records the request, behind one seam that starts out with
// the system backend. The real exec and spawnAndWait pass on a null-terminated pointer array built
// here; its pointers borrow the caller's strings, which must stay alive and unchanged until the
// call is over.
std::vector<char*> argumentPointers(const std::vector<std::string>& arguments) {
  std::vector<char*> pointers;
  pointers.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

bool SystemProcess::exec(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<char*> argv = argumentPointers(arguments);
  ::execv(path.c_str(), argv.data());
  return false;
}

int SystemProcess::spawnAndWait(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<char*> argv = argumentPointers(arguments);
  // posix_spawn reports a program that cannot be started as an error, not as an exit code of the child.
  pid_t child = 0;
  if (::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // A signal handler can interrupt the wait, so EINTR tries again instead of leaving the child
  // unreaped.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal has no exit code and gives -1 as well.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string SystemProcess::ownPath() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  // readlink writes no terminating null, so the length has to come from n.
  return std::string(buffer, size_t(n));
}

bool SystemProcess::runningAsRoot() { return ::geteuid() == 0; }

bool RecordingProcess::exec(const std::string& path, const std::vector<std::string>& arguments) {
  calls.push_back({"exec", path, arguments});
  return execReplaces;
}

int RecordingProcess::spawnAndWait(const std::string& path, const std::vector<std::string>& arguments) {
  calls.push_back({"spawn", path, arguments});
  return spawnExitCode;
}

Seam<Process>& processSeam() {
  static SystemProcess real;
  static Seam<Process> seam(real);
  return seam;
}

}  // namespace platform
