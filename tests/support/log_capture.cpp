// Test support: the D_safelog capture. Calls may come from the sound thread, so they are locked.
#include "support/log_capture.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "debug/lib/libmain.h"
#include "platform/text_format.h"

namespace testsupport {
namespace {

// While a LogCapture lives, D_safelog points at a function that formats each call and appends it
// to one list under this mutex. The list belongs to the process, so a new capture empties what an
// earlier one gathered.
std::mutex captureMutex;
std::vector<std::string> captured;

void captureLog(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  // Formatting happens before the lock, which then covers only the append.
  std::string text = platform::formatTextV(fmt, args);
  va_end(args);
  std::lock_guard lock(captureMutex);
  captured.push_back(std::move(text));
}

}  // namespace

std::string logLineText(const char* fmt, va_list args) {
  std::string line = platform::formatTextV(fmt, args);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

LogCapture::LogCapture() : previous_(D_safelog) {
  // Clearing before the hook goes in keeps a line logged meanwhile by another thread from being
  // erased.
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
