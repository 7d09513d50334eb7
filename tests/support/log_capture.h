// Test support: captures the lines the engine logs through D_safelog while the object lives.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

namespace testsupport {

// A printf-style log line as text without its line ends (for log hooks that trace lines).
std::string logLineText(const char* fmt, va_list args);

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Everything logged so far, joined, and as the separate calls.
  std::string text() const;
  std::vector<std::string> lines() const;
  bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }
  void clear();

 private:
  void (*previous_)(const char*, ...);
};

}  // namespace testsupport
