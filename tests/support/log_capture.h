// Test support: captures the lines the engine logs through D_safelog while the object lives.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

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
