// User language layer: locale names to Windows primary language ids.
#include "platform/user_language.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/environment.h"

namespace platform {
namespace {

// Turns a locale name into a numeric language id by searching a fixed table, and chooses which
// environment variable supplies that name. Both functions fall back to English, so callers get a
// usable id.
struct LanguageCode {
  std::string_view code;
  unsigned id;
};

// Several codes may share an id ("no", "nb" and "nn" all give 20), but the lookup stops at the
// first matching code.
constexpr LanguageCode kCodes[] = {
    {"ar", 1},  {"bg", 2},  {"ca", 3},  {"zh", 4},  {"cs", 5},  {"da", 6},  {"de", 7},  {"el", 8},
    {"en", 9},  {"es", 10}, {"fi", 11}, {"fr", 12}, {"he", 13}, {"hu", 14}, {"is", 15}, {"it", 16},
    {"ja", 17}, {"ko", 18}, {"nl", 19}, {"no", 20}, {"nb", 20}, {"nn", 20}, {"pl", 21}, {"pt", 22},
    {"ro", 24}, {"ru", 25}, {"hr", 26}, {"sk", 27}, {"sq", 28}, {"sv", 29}, {"th", 30}, {"tr", 31},
    {"id", 33}, {"uk", 34}, {"be", 35}, {"sl", 36}, {"et", 37}, {"lv", 38}, {"lt", 39},
};

}  // namespace

unsigned languageIdOfLocale(std::string_view locale) {
  // Without a separator the whole name is kept; "pt_BR.UTF-8" is cut to "pt" and gives 22.
  std::string code(locale.substr(0, locale.find_first_of("_.@")));
  std::transform(code.begin(), code.end(), code.begin(),
                 [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
  for (const LanguageCode& entry : kCodes)
    if (entry.code == code) return entry.id;
  return kLanguageEnglish;
}

unsigned userDefaultLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto value = environment().get(name);
    // The first non-empty variable decides alone: LC_ALL=C gives English even if LANG is de_DE.
    if (value && !value->empty()) return languageIdOfLocale(*value);
  }
  return kLanguageEnglish;
}

}  // namespace platform
