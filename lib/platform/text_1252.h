// UTF-8 to Windows-1252, the game's character set: one table for the event pump, the host and the data tools.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Strict: nothing when a character has no place in Windows-1252 or the UTF-8 is broken.
std::optional<std::string> utf8ToWindows1252Strict(std::string_view utf8);
// Lenient: characters it cannot hold and broken sequences are dropped.
std::string utf8ToWindows1252(std::string_view utf8);

}  // namespace platform
