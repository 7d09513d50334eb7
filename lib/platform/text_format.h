// printf into a std::string of the length the text needs (no fixed buffer, nothing cut).
#pragma once

#include <cstdarg>
#include <string>

namespace platform {

std::string formatText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string formatTextV(const char* fmt, va_list args);

}  // namespace platform
