// Authoring aids for setup.inf: encoding, scrambling with a comment line, and the listing with findings.
#include "setup/lib/setup_author.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "debug/lib/libmain.h"
#include "setup/lib/setup_expr.h"
#include "setup/lib/setup_run.h"
#include "setup/lib/setup_text.h"

namespace setup {
namespace {

std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\\' || c == '"')
      out += std::string("\\") + c;
    else
      out.push_back(c);
  }
  return out;
}

struct MixedSum : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The crash hook while an expression is checked: any fatal error leaves the check as an exception.
void throwingCrash(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  char message[1024];
  std::vsnprintf(message, sizeof message, fmt, args);
  va_end(args);
  throw MixedSum(message);
}

void quietLog(const char*, ...) {}

// The expression part of an e or j line, or nothing for the other commands.
std::optional<std::string_view> expressionOf(const ScriptLine& line) {
  const std::string_view argument = line.argument;
  if (line.opcode == Opcode::assign) return argument.size() > 2 ? argument.substr(2) : std::string_view();
  if (line.opcode == Opcode::jump) return argument.substr(0, argument.find(':'));
  return std::nullopt;
}

// A sum mixing texts and numbers is fatal when run; the check evaluates the expression with empty variables.
// Other fatal errors ("$b" naming a missing file) are no finding here.
bool mixesTypes(std::string_view expression, const std::string& baseFolder) {
  const SetupVariables variables;
  const ExpressionScope scope{variables, baseFolder};
  std::string text;
  int32_t number = 0;
  auto* const previousCrash = D_crash;
  auto* const previousLog = D_safelog;
  D_crash = throwingCrash;
  D_safelog = quietLog;
  bool mixed = false;
  try {
    EvalExpression(expression, scope, &text, number);
  } catch (const MixedSum& error) {
    mixed = std::string_view(error.what()).starts_with("EvalExpression:");
  }
  D_crash = previousCrash;
  D_safelog = previousLog;
  return mixed;
}

constexpr std::string_view kMultiLineMarkUtf8 = "\xc2\xb0";

// What the reader would silently lose of a multi-line text (one between degree signs): the rest of the line
// that opens it, and everything after a double quote the text holds without a backslash. inText: whether
// the line starts inside such a text; updated for the next line.
std::optional<std::string> multiLineMistake(std::string_view line, bool& inText) {
  size_t from = 0;
  if (!inText) {
    const size_t equals = line.find('=');
    if (line.empty() || line[0] != 's' || equals == std::string_view::npos ||
        !line.substr(equals + 1).starts_with(kMultiLineMarkUtf8))
      return std::nullopt;
    from = equals + 1 + kMultiLineMarkUtf8.size();
    const std::string_view rest = line.substr(from);
    const size_t close = rest.find(kMultiLineMarkUtf8);
    if (rest.substr(0, close).find_first_not_of(" \t") != std::string_view::npos)
      return "text after the opening degree sign is lost; start the text on the next line";
    if (close != std::string_view::npos) return std::nullopt;
    inText = true;
    return std::nullopt;
  }
  const size_t close = line.find(kMultiLineMarkUtf8);
  const std::string_view text = line.substr(0, close);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
      continue;
    }
    if (text[i] == '"') return "a double quote ends the text early; write \\\" for one";
  }
  inText = close == std::string_view::npos;
  return std::nullopt;
}

}  // namespace

EncodedInf EncodeSetupInf(std::string_view utf8) {
  EncodedInf result;
  size_t number = 1;
  bool inText = false;
  for (size_t start = 0; start < utf8.size(); ++number) {
    size_t end = utf8.find('\n', start);
    const bool lastLine = end == std::string_view::npos;
    if (lastLine) end = utf8.size();
    std::string_view line = utf8.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto bytes = Windows1252FromUtf8(line);
    if (!bytes) {
      result.error = "line " + std::to_string(number) + ": a character without a Windows-1252 byte";
      result.bytes.clear();
      return result;
    }
    if (const auto mistake = multiLineMistake(line, inText)) {
      result.error = "line " + std::to_string(number) + ": " + *mistake;
      result.bytes.clear();
      return result;
    }
    result.bytes += *bytes;
    if (!lastLine) result.bytes += "\r\n";
    start = end + 1;
  }
  return result;
}

std::string ScrambledSetupInf(std::string bytes) {
  if (bytes.empty() || bytes[0] != '~') bytes.insert(0, "~ scrambled setup script\r\n");
  ScrambleSetupInf(bytes);
  return bytes;
}

InfListing ListSetupInf(const SetupScript& script, const std::string& baseFolder) {
  InfListing listing;
  char buffer[64];
  for (int n = 1; n <= kStringSlots; ++n) {
    if (!script.strings.holdsText(n)) continue;
    std::snprintf(buffer, sizeof buffer, "%3d %-7s ", n, script.strings.hasString(n) ? "file" : "default");
    listing.strings.push_back(buffer + ("\"" + escaped(script.strings.getString(n)) + "\""));
  }
  std::map<int32_t, std::vector<size_t>> labels;
  for (size_t i = 0; i < script.program.size(); ++i) {
    const ScriptLine& line = script.program[i];
    std::snprintf(buffer, sizeof buffer, "%4zu %6d %-2s ", i, line.label,
                  std::string(CommandLetters(line.opcode)).c_str());
    listing.program.push_back(buffer + escaped(line.argument));
    if (line.label != 0) labels[line.label].push_back(i);
  }
  for (const auto& [label, lines] : labels)
    if (lines.size() > 1)
      listing.findings.push_back("label " + std::to_string(label) + " used by " + std::to_string(lines.size()) +
                                 " lines, first " + std::to_string(lines[0]) + ", then " + std::to_string(lines[1]));
  for (size_t i = 0; i < script.program.size(); ++i) {
    const ScriptLine& line = script.program[i];
    if (line.opcode == Opcode::jump) {
      for (const int32_t target : line.targets) {
        bool found = false;
        for (const ScriptLine& other : script.program) found = found || other.label == target;
        if (!found)
          listing.findings.push_back("line " + std::to_string(i) + ": target " + std::to_string(target) +
                                     " names no label");
      }
    }
    const auto expression = expressionOf(line);
    if (expression && mixesTypes(*expression, baseFolder))
      listing.findings.push_back("line " + std::to_string(i) +
                                 ": a sum mixes texts and numbers: " + std::string(*expression));
  }
  return listing;
}

}  // namespace setup
