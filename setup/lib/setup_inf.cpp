// Installer script reader: setup.inf (optionally scrambled) into the string table and the command list.
#include "setup/lib/setup_inf.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "debug/lib/libmain.h"
#include "platform/files.h"
#include "platform/install_roots.h"
#include "platform/user_language.h"
#include "setup/lib/setup_error.h"
#include "setup/lib/setup_expr.h"
#include "setup/lib/setup_text.h"

namespace setup {
namespace {

// Reads setup.inf into a string table and a list of commands in one pass. ParseSetupInf loads the
// file, and ParseSetupInfBytes unscrambles it, cuts it into lines and passes each by its first
// letter to AddScriptLine or ParseStringLine; a line neither accepts is fatal. The cursor is
// shared with ParseStringLine, because a multi-line text uses up further lines. Bytes are compared
// as Windows-1252 and converted to UTF-8 when stored. InitDefaultPaths builds folders from strings
// 2 and 7, so the file must be parsed before it for its own names to count.
struct DefaultString {
  int slot;
  const char* text;
};

// The conversions in a text must fit the values its caller passes, in order: slot 54 gets three
// numbers, slots 41 to 43 a text and three numbers. A replacement from the file is held to the
// same rule.
constexpr DefaultString kDefaults[] = {
    {1, "Setup"},
    {2, "Setup"},
    {3, ""},
    {4, "Installer by Ormadyne"},
    {5,
     "This program runs under Windows 95 and 98 only. Your current windows version is not supported by this "
     "program. Do you still want to continue installing?"},
    {6, "*"},
    {7, "Ormadyne"},
    {10, "Start menu"},
    {11, "Next >"},
    {12, "Prev <"},
    {13, "Ok"},
    {14, "Cancel"},
    {15, "Yes"},
    {16, "No"},
    {17, "Search..."},
    {18, "Destination folder"},
    {19, "Continue"},
    {21, "Please choose a directory for installation."},
    {22, "&Path:"},
    {23, "&Directories:"},
    {24, "D&rives:"},
    {25, "Folder\n\n'%s'\n\nnot found. Should it be created?"},
    {26, "Question"},
    {31,
     "This program needs DirectX V%i.%i but your system has no DirectX installed. We recommand you install the "
     "version of DirectX that is included with this program."},
    {32,
     "This program needs DirectX V%i.%i but your system has only V%i.%i installed. We recommand you install the "
     "version of DirectX that is included with this program."},
    {33,
     "This program needs DirectX V%i.%i but your system has V%i.%i already installed. You may still install the "
     "version that is included with this program but in that case only updated components will be installed."},
    // The libraries the game loads, blank-separated: the page 130 probe asks for each of them.
    {34, "libSDL2-2.0.so.0 libepoxy.so.0 libopenal.so.1 libenet.so.7 libvorbisfile.so.3"},
    {41, "\t%s: %i files\n\t   %iM needed (%iM available)\n"},
    {42, "\t%s: %i files\n\t   %iM needed (%iM available)\n\t\t- might not be enough!\n"},
    {43, "\t%s: %i files\n\t   %iM needed but only %iM available!\n\t\t- definitely not enough!\n"},
    {44, "There is not enough space left to install %s:"},
    {45, "%s will use the following disk space on your system:"},
    {46, "Files to be copied:\n\n"},
    {51, "Copying files..."},
    {52, "Source file:"},
    {53, "Destination file:"},
    {54, "%i%% percent (%i of %i files)"},
    {61,
     "Setup has not been completed. If you abort now, the program will not be installed.\n\nYou may run setup "
     "later to complete the installation. Click on \"Continue\" to continue installing or \"Cancel\" to exit "
     "the setup."},
    {71, "Could not remove directory %s\n"},
    {72, "Could not remove all files from %s\n"},
    {73, "Could not remove registry entry %s\n"},
    {74, "Could not remove menu entry %s\n"},
};

// Opens and closes a multi-line text; compared with the raw file byte, before any conversion to
// UTF-8.
constexpr unsigned char kMultiLineMark = 0xB0;

struct Command {
  std::string_view letters;
  Opcode opcode;
};

// AddScriptLine takes the first entry whose letters begin the line, so an entry that is a prefix
// of another would have to stand after it. "l" with a digit and "x" are matched before this table
// is searched.
constexpr Command kCommands[] = {
    {"d", Opcode::dialog},          {"e", Opcode::assign},        {"j", Opcode::jump},
    {"J", Opcode::nothing},         {"lc", Opcode::listClear},    {"ld", Opcode::listFolder},
    {"lr", Opcode::listCopy},       {"m", Opcode::menuEntry},     {"r", Opcode::registryValue},
    {"cd", Opcode::deleteFiles},    {"cu", Opcode::removeFolder}, {"ct", Opcode::deleteTree},
    {"cr", Opcode::removeRegistry}, {"cm", Opcode::removeMenu},   {"cs", Opcode::selfDelete},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLeadDigit(char c) { return c >= '1' && c <= '9'; }

void checkSlot(int n, const char* where) {
  if (n < 1 || n > kStringSlots) SetupError(where, "invalid range");
}

// A decimal number starting with 1 to 9 at text[i], capped at cap + 1 so it cannot overflow.
int64_t readNumber(std::string_view text, size_t& i, int64_t cap) {
  int64_t value = 0;
  while (i < text.size() && isDigit(text[i])) {
    value = value * 10 + (text[i] - '0');
    // Further digits are still consumed but the value stays put: with a cap of INT32_MAX,
    // "99999999999" gives 2147483648, which the caller can tell is too large.
    if (value > cap) value = cap + 1;
    ++i;
  }
  return value;
}

// The language number of a code, or 0 when the code names none.
unsigned languageOfCode(std::string_view code) {
  // Only two-letter codes are known, so "deu" gives 0 and ParseStringLine refuses the line.
  if (code.size() != 2) return 0;
  const auto lower = [](char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  const std::string lowered{lower(code[0]), lower(code[1])};
  if (lowered == "de") return kLanguageGerman;
  if (lowered == "fr") return kLanguageFrench;
  if (lowered == "en") return kLanguageEnglish;
  return 0;
}

// A multi-line text from the line after the mark up to the next mark, as a quoted text; the cursor moves
// past the closing mark. A line break adds one blank unless the line ends in an escape.
std::string readMultiLineText(InfCursor& cursor) {
  // The quotes are added so that unquote can treat both forms alike. An unescaped quote inside the
  // text therefore ends it there.
  std::string quoted = "\"";
  size_t p = cursor.pos;
  const std::string_view b = cursor.bytes;
  while (p < b.size() && static_cast<unsigned char>(b[p]) != kMultiLineMark) {
    const char c = b[p++];
    if (c == '\r') {
      // Looks at the last two characters: a line ending in "\n" written as an escape gets no
      // blank, while "Hello" and "World" on two lines become "Hello World".
      const bool afterEscape = quoted.size() >= 2 && quoted[quoted.size() - 2] == '\\';
      if (!afterEscape) quoted.push_back(' ');
    } else if (c != '\n' && c != '\0') {
      quoted.push_back(c);
    }
  }
  // Without a closing mark the text runs to the end of the file, and the cursor stops there.
  cursor.pos = p < b.size() ? p + 1 : p;
  quoted.push_back('"');
  return quoted;
}

// A quoted text with its escapes applied; nothing when it does not start with a quote or has no closing one.
std::optional<std::string> unquote(std::string_view body) {
  if (body.empty() || body[0] != '"') return std::nullopt;
  std::string text;
  for (size_t j = 1; j < body.size(); ++j) {
    const char c = body[j];
    // Whatever follows the closing quote is ignored.
    if (c == '"') return text;
    if (c != '\\') {
      text.push_back(c);
      continue;
    }
    if (++j >= body.size()) return std::nullopt;
    // Other escaped characters stand for themselves, which is how a quote or a backslash gets into
    // a text.
    text.push_back(body[j] == 'n' ? '\n' : body[j] == 't' ? '\t' : body[j]);
  }
  return std::nullopt;
}

// One jump target: blanks, an optional sign and decimal digits within 32 bits.
bool readTarget(std::string_view text, size_t& i, int32_t& target) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  if (i >= text.size() || !isDigit(text[i])) return false;
  int64_t value = 0;
  while (i < text.size() && isDigit(text[i])) {
    value = value * 10 + (text[i++] - '0');
    // One more than INT32_MAX must pass here, because "-2147483648" is valid; the check after the
    // sign is applied refuses it when positive.
    if (value > int64_t(INT32_MAX) + 1) return false;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return false;
  target = int32_t(value);
  return true;
}

// "<expression>:<t1>,<t2>,<t3>" with only blanks after the third target.
bool readJumpTargets(std::string_view argument, std::array<int32_t, 3>& targets) {
  // The first colon ends the expression. "a:1,-2,+3" gives the targets 1, -2 and 3; blanks may
  // stand before a number but not before a comma.
  const size_t colon = argument.find(':');
  if (colon == std::string_view::npos) return false;
  size_t i = colon + 1;
  for (size_t k = 0; k < targets.size(); ++k) {
    if (k > 0) {
      if (i >= argument.size() || argument[i] != ',') return false;
      ++i;
    }
    if (!readTarget(argument, i, targets[k])) return false;
  }
  while (i < argument.size() && (argument[i] == ' ' || argument[i] == '\t')) ++i;
  return i == argument.size();
}

// The product and maker names become parts of paths, so a separator or ".." in them would lead to
// a different folder.
bool onePathPart(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

StringTable::StringTable() {
  for (const DefaultString& d : kDefaults) {
    Slot& slot = slots_[size_t(d.slot - 1)];
    slot.text = d.text;
    slot.present = true;
  }
}

void StringTable::defineString(int n, std::string text) {
  checkSlot(n, "defineString");
  Slot& slot = slots_[size_t(n - 1)];
  slot.text = std::move(text);
  slot.present = true;
  slot.fromFile = true;
}

const std::string& StringTable::getString(int n) const {
  checkSlot(n, "getString");
  const Slot& slot = slots_[size_t(n - 1)];
  if (!slot.present) SetupError("getString", "undefined string " + std::to_string(n));
  return slot.text;
}

bool StringTable::hasString(int n) const {
  checkSlot(n, "hasString");
  const Slot& slot = slots_[size_t(n - 1)];
  // A built-in default does not count, so the first line the file has for a slot replaces it,
  // whatever the language.
  return slot.present && slot.fromFile;
}

// Unlike getString and hasString, an out-of-range number is not fatal here but simply gives false.
bool StringTable::holdsText(int n) const { return n >= 1 && n <= kStringSlots && slots_[size_t(n - 1)].present; }

std::string_view CommandLetters(Opcode opcode) {
  if (opcode == Opcode::listAdd) return "l";
  if (opcode == Opcode::execute) return "x";
  for (const Command& c : kCommands)
    if (c.opcode == opcode) return c.letters;
  return "?";
}

void UnscrambleSetupInf(std::string& bytes) {
  // Plain text is left as it is; only the first byte decides.
  if (bytes.empty() || static_cast<unsigned char>(bytes[0]) != kScrambleMarker) return;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // The key depends on the position and repeats every 256 bytes, so the whole file must be
    // processed from its first byte. At position 0 the key is 4: 0xF9 becomes 0xFD, and adding
    // 0x66 wraps to 0x63.
    bytes[i] = char(static_cast<unsigned char>((b ^ static_cast<unsigned char>(i * 3 + 4)) + 0x66));
  }
}

void ScrambleSetupInf(std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // The exact reverse, so subtract first and then apply the key: 0x63 at position 0 becomes 0xFD
    // and then 0xF9.
    bytes[i] = char(static_cast<unsigned char>((b - 0x66) ^ static_cast<unsigned char>(i * 3 + 4)));
  }
}

bool ParseStringLine(InfCursor& cursor, std::string_view text, SetupScript& script) {
  size_t i = 0;
  if (text.empty() || !isLeadDigit(text[0])) return false;
  // A number that is too large becomes kStringSlots + 1, which the string table then rejects as a
  // fatal range error.
  const int slot = int(readNumber(text, i, kStringSlots));
  if (i >= text.size() || text[i] != ':') return false;
  const size_t equals = text.find('=', ++i);
  if (equals == std::string_view::npos) return false;
  const std::string_view code = text.substr(i, equals - i);
  const bool anyLanguage = !code.empty() && code[0] == '*';
  const unsigned language = anyLanguage ? 0 : languageOfCode(code);
  if (!anyLanguage && language == 0) return false;

  const std::string_view rest = text.substr(equals + 1);
  std::string multiLine;
  // Read even when the language is not wanted, since the cursor has to move past these lines or
  // they would be parsed as script lines.
  if (!rest.empty() && static_cast<unsigned char>(rest[0]) == kMultiLineMark) multiLine = readMultiLineText(cursor);
  const auto value = unquote(multiLine.empty() ? rest : std::string_view(multiLine));
  if (!value) return false;

  // The user's language always wins; among the others the first line in the file does.
  if ((!anyLanguage && language == script.language) || !script.strings.hasString(slot))
    script.strings.defineString(slot, Utf8FromWindows1252(*value));
  return true;
}

bool AddScriptLine(std::string_view text, ScriptProgram& program) {
  ScriptLine line;
  size_t i = 0;
  if (!text.empty() && isLeadDigit(text[0])) {
    const int64_t label = readNumber(text, i, INT32_MAX);
    // A leading number is only valid as a label with a colon: "10:lc12" gives label 10, opcode
    // listClear and argument "12".
    if (label > INT32_MAX || i >= text.size() || text[i] != ':') return false;
    line.label = int32_t(label);
    ++i;
  }
  const std::string_view rest = text.substr(i);
  std::string_view argument;
  if (rest.size() >= 2 && rest[0] == 'l' && isLeadDigit(rest[1])) {
    line.opcode = Opcode::listAdd;
    // The digit stays in the argument, because the list handlers read the list number from its
    // first character.
    argument = rest.substr(1);
  } else if (!rest.empty() && (rest[0] == 'x' || rest[0] == 'X')) {
    line.opcode = Opcode::execute;
    // The letter stays in the argument, as "x" and "X" share this opcode and could not be told
    // apart otherwise.
    argument = rest;
  } else {
    const Command* found = nullptr;
    for (const Command& c : kCommands) {
      if (rest.starts_with(c.letters)) {
        found = &c;
        break;
      }
    }
    if (!found) return false;
    line.opcode = found->opcode;
    // Anything written after "cs" is dropped.
    if (line.opcode != Opcode::selfDelete) argument = rest.substr(found->letters.size());
  }
  line.argument = Utf8FromWindows1252(argument);
  // Refused here already, so the fatal error names the line and no later reader nests that deep.
  if (ExpressionNesting(line.argument) > kMaxExpressionNesting) return false;
  // Targets are read once, here, so a malformed jump stops the parsing instead of failing when the
  // script runs.
  if (line.opcode == Opcode::jump && !readJumpTargets(line.argument, line.targets)) return false;
  program.push_back(std::move(line));
  return true;
}

void ParseSetupInfBytes(std::string bytes, SetupScript& script, std::optional<unsigned> language) {
  // The low ten bits are the primary language without the regional variant: 0x0407 and 0x0807 both
  // give 7. This has to be set before any string line is compared with it.
  script.language = (language ? *language : platform::userDefaultLanguage()) & 0x3FF;
  UnscrambleSetupInf(bytes);
  InfCursor cursor{bytes, 0};
  const std::string_view b = bytes;
  while (cursor.pos < b.size()) {
    size_t start = cursor.pos;
    while (start < b.size() && (b[start] == ' ' || b[start] == '\t')) ++start;
    size_t end = start;
    size_t comment = std::string_view::npos;
    // A "~" starts a comment even inside a quoted text, though not inside a multi-line one. The
    // line itself ends only at a carriage return.
    for (; end < b.size() && b[end] != '\r'; ++end)
      if (comment == std::string_view::npos && (b[end] == '~' || b[end] == '\0')) comment = end;
    cursor.pos = end;
    while (cursor.pos < b.size() && (b[cursor.pos] == '\r' || b[cursor.pos] == '\n')) ++cursor.pos;
    const std::string_view line = b.substr(start, (comment == std::string_view::npos ? end : comment) - start);
    if (line.empty()) continue;
    const bool ok = line[0] == 'c'   ? AddScriptLine(line.substr(1), script.program)
                    : line[0] == 's' ? ParseStringLine(cursor, line.substr(1), script)
                                     : false;
    if (!ok) SetupError("SETUP.INF invalid", Utf8FromWindows1252(line));
  }
}

void ParseSetupInf(const std::string& baseFolder, SetupScript& script, std::optional<unsigned> language) {
  const std::string path = baseFolder + "/setup.inf";
  const auto found = platform::resolveExisting(path);
  std::ifstream in;
  std::error_code ec;
  // A folder of that name is treated as not found, since opening it as a stream could succeed.
  if (found && std::filesystem::is_regular_file(*found, ec)) in.open(*found, std::ios::binary);
  if (!in.is_open()) {
    // Logged because the error message does not contain the path.
    D_safelog("%s\n", path.c_str());
    SetupError("ParseSetupInf", "SETUP.INF not found");
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  ParseSetupInfBytes(std::move(bytes).str(), script, language);
}

void InitDefaultPaths(const StringTable& strings, const std::string& baseFolder, bool system,
                      SetupVariables& variables) {
  const std::string& product = strings.getString(2);
  const std::string& maker = strings.getString(7);
  if (!onePathPart(product) || !onePathPart(maker)) SetupError("InitDefaultPaths", "invalid product name");
  const auto programs = platform::installRoots().programsRoot(system);
  if (!programs) SetupError("InitDefaultPaths", "no folder for programs");
  variables.text('P') = *programs + "/" + product;
  // Unlike P, which is a file-system path, M is written with backslashes: maker "Maker" and
  // product "Game" give "\Maker\Game".
  variables.text('M') = "\\" + maker + "\\" + product;
  variables.text('C') = baseFolder;
  variables.text('W').clear();
  variables.text('S').clear();
}

}  // namespace setup
