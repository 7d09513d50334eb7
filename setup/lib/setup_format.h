// Installer format texts: texts from setup.inf filled with values. A text may use only the conversions its
// caller passes ("%i" or "%d" for a number, "%s" for a text), in that order, and "%%"; anything else in a
// text from the file would read values that are not there.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "setup/lib/setup_inf.h"

namespace setup {

using FormatArg = std::variant<int64_t, std::string_view>;

// The filled text; nothing when the format uses a conversion the arguments do not give in that place.
std::optional<std::string> FormatText(std::string_view format, std::initializer_list<FormatArg> args);

// String slot n filled with the arguments; a bad format is fatal ("getString", "string %i: bad format").
std::string FormatString(const StringTable& strings, int n, std::initializer_list<FormatArg> args);

}  // namespace setup
