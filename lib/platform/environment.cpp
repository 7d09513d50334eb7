// Environment layer: the process and fake backends.
#include "platform/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

// Answers environment queries from the real process or from a map that tests fill, with the
// process backend as the seam's initial one. An unset variable gives nothing, which callers can
// tell from one set to an empty string.
std::optional<std::string> ProcessEnvironment::get(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string ProcessEnvironment::userName() {
  // Goes by the effective user id, not by a variable such as USER.
  const passwd* entry = getpwuid(geteuid());
  return entry && entry->pw_name ? std::string(entry->pw_name) : std::string();
}

std::optional<std::string> FakeEnvironment::get(const std::string& name) {
  const auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

Seam<Environment>& environmentSeam() {
  static ProcessEnvironment real;
  static Seam<Environment> seam(real);
  return seam;
}

}  // namespace platform
