// Installer format texts: filling a text's conversions from a checked list of values.
#include "setup/lib/setup_format.h"

#include "setup/lib/setup_error.h"

namespace setup {

// Fills texts of the string table with values, taking the arguments strictly in order and checking
// each conversion against the type actually passed. FormatText reports a mismatch by returning
// nothing, and FormatString turns that into a fatal error naming the slot.
std::optional<std::string> FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  const FormatArg* next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    // A single "%" at the end has no conversion and is refused.
    if (i + 1 >= format.size()) return std::nullopt;
    const char conversion = format[++i];
    if (conversion == '%') {
      out += '%';
      continue;
    }
    if (next == args.end()) return std::nullopt;
    const FormatArg& arg = *next++;
    if ((conversion == 'i' || conversion == 'd') && std::holds_alternative<int64_t>(arg))
      out += std::to_string(std::get<int64_t>(arg));
    else if (conversion == 's' && std::holds_alternative<std::string_view>(arg))
      out += std::get<std::string_view>(arg);
    else
      return std::nullopt;
  }
  // Arguments left over are no error, so a text may use fewer values than it is given.
  return out;
}

std::string FormatString(const StringTable& strings, int n, std::initializer_list<FormatArg> args) {
  auto text = FormatText(strings.getString(n), args);
  if (!text) SetupError("getString", "string " + std::to_string(n) + ": bad format");
  return std::move(*text);
}

}  // namespace setup
