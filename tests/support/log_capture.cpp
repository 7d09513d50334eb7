// Test support: the D_safelog capture. Calls may come from the sound thread, so they are locked.
#include "support/log_capture.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "debug/lib/libmain.h"

namespace testsupport {
namespace {

std::mutex captureMutex;
std::vector<std::string> captured;

void captureLog(const char* fmt, ...) {
  char buffer[4000];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  std::lock_guard lock(captureMutex);
  captured.emplace_back(buffer);
}

}  // namespace

LogCapture::LogCapture() : previous_(D_safelog) {
  clear();
  D_safelog = captureLog;
}

LogCapture::~LogCapture() { D_safelog = previous_; }

std::string LogCapture::text() const {
  std::lock_guard lock(captureMutex);
  std::string out;
  for (const std::string& line : captured) out += line;
  return out;
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(captureMutex);
  return captured;
}

void LogCapture::clear() {
  std::lock_guard lock(captureMutex);
  captured.clear();
}

}  // namespace testsupport
