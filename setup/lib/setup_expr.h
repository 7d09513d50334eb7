// Installer script values: the text and number variables and the expression language of the commands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace setup {

class StringTable;

// Longest texts in bytes: a variable, the operand of "+" or of a choice, the file name of "$b".
inline constexpr size_t kVariableTextMax = 999;
inline constexpr size_t kScratchTextMax = 499;
inline constexpr size_t kFileNameTextMax = 399;
// Deepest nesting of parentheses (and "$b(" forms) an expression may have; deeper is fatal, so a hostile
// script cannot exhaust the stack.
inline constexpr size_t kMaxExpressionNesting = 200;

// Text variables A to Z (UTF-8, backslashes as the script wrote them) and number variables a to z.
struct SetupVariables {
  std::array<std::string, 26> texts;
  std::array<int32_t, 26> numbers{};

  static bool isTextName(char letter) { return letter >= 'A' && letter <= 'Z'; }
  static bool isNumberName(char letter) { return letter >= 'a' && letter <= 'z'; }

  std::string& text(char letter) { return texts[size_t(letter - 'A')]; }
  const std::string& text(char letter) const { return texts[size_t(letter - 'A')]; }
  int32_t& number(char letter) { return numbers[size_t(letter - 'a')]; }
  int32_t number(char letter) const { return numbers[size_t(letter - 'a')]; }
};

// What an expression reads besides itself: the variables, the folder relative "$b" paths start from, and the
// string table "$s" reads (none: "$s" ends the evaluation).
struct ExpressionScope {
  const SetupVariables& variables;
  std::string_view baseFolder;
  const StringTable* strings = nullptr;
};

// Evaluates an expression: its text into *text (when text is not null, at most kVariableTextMax bytes) and
// its number into number. True when the result is a text. Evaluation stops at the first character no rule
// takes; a sum mixing texts and numbers is fatal, and so is nesting deeper than kMaxExpressionNesting. Besides the
// script file's terms, "$s(<n>)" is the text of string slot n in the user's language (a slot without text is
// fatal), so that names the installer gives things, such as a menu entry's, follow the language of its pages.
bool EvalExpression(std::string_view expression, const ExpressionScope& scope, std::string* text, int32_t& number);

// The deepest nesting of parentheses in an expression, quoted literals skipped.
size_t ExpressionNesting(std::string_view expression);

// True when the BIT container at path (relative paths from baseFolder) holds an entry with that id. A file
// that cannot be opened is fatal; a damaged one gives false and a log line.
bool BitFileHasEntry(std::string_view path, uint32_t id, std::string_view baseFolder);

}  // namespace setup
