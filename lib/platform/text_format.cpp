// printf into a std::string: the length measured first, then the text written.
#include "platform/text_format.h"

#include <cstdio>

namespace platform {

std::string formatTextV(const char* fmt, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, measure);
  va_end(measure);
  if (n <= 0) return {};
  std::string text(size_t(n), '\0');
  std::vsnprintf(text.data(), text.size() + 1, fmt, args);
  return text;
}

std::string formatText(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = formatTextV(fmt, args);
  va_end(args);
  return text;
}

}  // namespace platform
