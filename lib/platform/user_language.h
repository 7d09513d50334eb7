// User language layer: the user's default interface language as a Windows primary language id, taken from
// the locale variables through the environment layer (headless: a fake environment, so a fixed answer).
#pragma once

#include <string_view>

namespace platform {

inline constexpr unsigned kLanguageEnglish = 9;

// The primary language id of a locale name such as "de_DE.UTF-8" or "nl_BE@euro": its code before '_', '.'
// or '@'; English for "C", "POSIX", an empty name or an unknown code.
unsigned languageIdOfLocale(std::string_view locale);

// The first non-empty of LC_ALL, LC_MESSAGES and LANG, mapped as above.
unsigned userDefaultLanguage();

}  // namespace platform
