// Every script function and class the game's code asks for by a written name resolves once the game has
// registered its classes and functions, the functions with the signature their caller asks with: a lookup under a
// name or signature nothing registers gives null, and the caller silently does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/xsl_id.h"
#include "game/scripts/root/sl_root.h"
#include "game/scripts/world/sl_initexit.h"
#include "quelm_paths.h"
#include "script/xsl_kit.h"

namespace name_lookup_test {
namespace {

// A lookup found in a source file: a function (with the signature it is asked with) or a class.
struct Lookup {
  std::string file;
  std::string name;
  std::string signature;  // empty for a class
};

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A signature named by an alias declared in the sources (`using Builder = void(...);`) is the aliased type.
std::string resolveAlias(const std::string& signature, const std::map<std::string, std::string>& aliases) {
  const auto it = aliases.find(signature);
  return it == aliases.end() ? signature : it->second;
}

// The lookups written with a literal name in the given sources: functions through SL_getfunction and the
// helpers that wrap it, classes through SL_newByName, GLslcppObjectIsA and GLslcppClassFind.
std::vector<Lookup> scan(const std::vector<std::pair<std::string, std::string>>& sources) {
  static const std::regex function(
      R"((?:SL_getfunction|callByName|scriptFunction)\s*<\s*((?:[^<>]|<[^<>]*>)+?)\s*>\s*\(\s*(?:std::string_view\s*\(\s*)?"([A-Za-z0-9_]+)\")");
  static const std::regex klass(
      R"((?:SL_newByName\s*(?:<(?:[^<>]|<[^<>]*>)*>)?\s*\(|GLslcppObjectIsA\s*\([^,;()]*(?:\([^()]*\))?[^,;()]*,|GLslcppClassFind\s*\(\s*GLcrc32\s*\()\s*"([A-Za-z0-9_]+)\")");
  static const std::regex alias(R"(using\s+([A-Za-z_][A-Za-z0-9_]*)\s*=\s*([^;{}]+\([^;{}]*\))\s*;)");
  std::map<std::string, std::string> aliases;
  for (const auto& [file, text] : sources)
    for (std::sregex_iterator it(text.begin(), text.end(), alias), end; it != end; ++it) aliases[(*it)[1]] = (*it)[2];
  std::vector<Lookup> found;
  for (const auto& [file, text] : sources) {
    for (std::sregex_iterator it(text.begin(), text.end(), function), end; it != end; ++it)
      found.push_back({file, (*it)[2], resolveAlias((*it)[1], aliases)});
    for (std::sregex_iterator it(text.begin(), text.end(), klass), end; it != end; ++it)
      found.push_back({file, (*it)[1], ""});
  }
  return found;
}

// Type names the compiler spells otherwise than the sources (aliases of built-in types); every other name is
// spelled as written (the script records and classes are structs of the global namespace).
const std::map<std::string, std::string>& spellings() {
  static const std::map<std::string, std::string> table = {
      {"uint32_t", std::string(SL_typeText<uint32_t>())}, {"int32_t", std::string(SL_typeText<int32_t>())},
      {"uint16_t", std::string(SL_typeText<uint16_t>())}, {"uint8_t", std::string(SL_typeText<uint8_t>())},
      {"size_t", std::string(SL_typeText<size_t>())},
  };
  return table;
}

// Without blanks and line breaks.
std::string squeezed(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
  return s;
}

// A parameter without its name: the last word goes when a type stands before it and it is no word of a type.
std::string withoutName(const std::string& parameter) {
  static const std::regex named(R"(^(.*[A-Za-z0-9_>*&])\s+([A-Za-z_][A-Za-z0-9_]*)\s*$)");
  static const std::set<std::string> typeWords = {"int",  "char", "short",    "long",   "float", "double",
                                                  "bool", "void", "unsigned", "signed", "const"};
  std::smatch m;
  if (!std::regex_match(parameter, m, named) || typeWords.count(m[2])) return parameter;
  return m[1];
}

// The written signature as the compiler spells it, without blanks: aliases replaced, parameter names dropped
// (`void(o_baseenemy* self, int event)` is `void(o_baseenemy*,int)`).
std::string canonical(const std::string& written) {
  static const std::regex word(R"([A-Za-z_][A-Za-z0-9_:]*)");
  std::string unnamed;
  const size_t open = written.find('('), close = written.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) {
    unnamed = written;
  } else {
    unnamed = written.substr(0, open + 1);
    int depth = 0;
    std::string parameter;
    for (size_t i = open + 1; i <= close; ++i) {
      const char c = written[i];
      if ((c == ',' && depth == 0) || i == close) {
        unnamed += withoutName(parameter) + (i == close ? ")" : ",");
        parameter.clear();
        continue;
      }
      depth += c == '<' || c == '(' ? 1 : c == '>' || c == ')' ? -1 : 0;
      parameter += c;
    }
    unnamed += written.substr(close + 1);
  }
  std::string out;
  size_t at = 0;
  for (std::sregex_iterator it(unnamed.begin(), unnamed.end(), word), end; it != end; ++it) {
    out += unnamed.substr(at, size_t(it->position()) - at);
    const auto s = spellings().find(it->str());
    out += s == spellings().end() ? it->str() : s->second;
    at = size_t(it->position() + it->length());
  }
  out += unnamed.substr(at);
  return squeezed(out);
}

// What does not resolve, one line each: "file: name (what is wrong)".
std::vector<std::string> unresolved(const std::vector<Lookup>& lookups) {
  std::vector<std::string> faults;
  for (const Lookup& l : lookups) {
    if (l.signature.empty()) {
      if (!GLslcppClassFind(GLcrc32(l.name))) faults.push_back(l.file + ": class " + l.name + " (not registered)");
      continue;
    }
    const std::vector<std::string> registered = SL_functionSignatures(GLcrc32(l.name));
    if (registered.empty()) {
      faults.push_back(l.file + ": function " + l.name + " (not registered)");
      continue;
    }
    const std::string asked = canonical(l.signature);
    bool match = false;
    for (const std::string& r : registered) match = match || squeezed(r) == asked;
    if (!match)
      faults.push_back(l.file + ": function " + l.name + " asked as " + l.signature + ", registered as " +
                       registered.front());
  }
  std::sort(faults.begin(), faults.end());
  faults.erase(std::unique(faults.begin(), faults.end()), faults.end());
  return faults;
}

// The game's sources below game/, relative paths with their text.
std::vector<std::pair<std::string, std::string>> gameSources() {
  const std::filesystem::path root(QUELM_SOURCE_DIR);
  std::vector<std::pair<std::string, std::string>> sources;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root / "game")) {
    const auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    sources.emplace_back(std::filesystem::relative(e.path(), root).string(), slurp(e.path()));
  }
  std::sort(sources.begin(), sources.end());
  return sources;
}

void registerGame() {
  static const bool done = [] {
    GLgameAddRootClasses();
    GLgameAddHostClasses();
    GLslcppInit();
    return true;
  }();
  (void)done;
}

TEST(NameLookups, EveryNameTheGameAsksForResolvesWithItsCallersSignature) {
  registerGame();
  const std::vector<Lookup> lookups = scan(gameSources());
  ASSERT_GT(lookups.size(), 100u) << "the scan no longer finds the game's lookups";
  const std::vector<std::string> faults = unresolved(lookups);
  std::string listing;
  for (const std::string& f : faults) listing += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << faults.size() << " lookups do not resolve:" << listing;
}

// The check itself: a planted unregistered function, a function asked with another signature, an unknown class,
// an aliased signature and the registered ones it must pass.
TEST(NameLookups, TheCheckNamesAPlantedUnregisteredNameAndAWrongSignature) {
  registerGame();
  const std::vector<std::pair<std::string, std::string>> planted = {
      {"planted.cpp",
       "using Crumble = void(int, r_vector&, r_vector&, int);\n"
       "auto* a = SL_getfunction<Crumble>(std::string_view(\"dematerializeObject\"));\n"
       "auto* b = SL_getfunction<void(int, r_vector&, r_vector&, int)>(\"dematerializeObject\");\n"
       "auto* c = SL_getfunction<void(int)>(std::string_view(\"dematerializeObject\"));\n"
       "auto* d = SL_getfunction<void()>(\"nothingRegistersThis\");\n"
       "SL_newByName<r_vector&, int>(\"no_such_class\", at, 1);\n"
       "if (GLslcppObjectIsA(o, \"world\")) {}\n"
       "if (GLslcppObjectIsA(self->target.get(), \"nor_this_class\")) {}\n"}};
  const std::vector<Lookup> lookups = scan(planted);
  ASSERT_EQ(lookups.size(), 7u);
  const std::vector<std::string> expected = {
      "planted.cpp: class no_such_class (not registered)",
      "planted.cpp: class nor_this_class (not registered)",
      "planted.cpp: function dematerializeObject asked as void(int), registered as " +
          SL_functionSignatures(GLcrc32("dematerializeObject")).front(),
      "planted.cpp: function nothingRegistersThis (not registered)",
  };
  EXPECT_EQ(unresolved(lookups), expected);
}

}  // namespace
}  // namespace name_lookup_test
