// Installer script: the setup.inf reader, the string table and the compiled command list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

struct SetupVariables;

inline constexpr int kStringSlots = 999;
// Slots 1 to this one start with built-in defaults.
inline constexpr int kDefaultStringSlots = 74;

// Language numbers of the string lines' codes.
inline constexpr unsigned kLanguageGerman = 7;
inline constexpr unsigned kLanguageEnglish = 9;
inline constexpr unsigned kLanguageFrench = 12;

// Texts by slot 1 to 999 (UTF-8). A slot holds a built-in default, a text from setup.inf, or nothing.
class StringTable {
 public:
  StringTable();
  // Gives slot n the text and marks it as the file's; n outside 1 to 999 is fatal.
  void defineString(int n, std::string text);
  // The slot's text; fatal outside 1 to 999 or when the slot has none.
  const std::string& getString(int n) const;
  // True when setup.inf defined the slot (a default does not count); fatal outside 1 to 999.
  bool hasString(int n) const;
  // True when the slot holds any text (default or file); false outside 1 to 999.
  bool holdsText(int n) const;

 private:
  struct Slot {
    std::string text;
    bool present = false;
    bool fromFile = false;
  };
  std::array<Slot, kStringSlots> slots_;
};

// Commands by opcode; the letters are those of the script.
enum class Opcode : uint8_t {
  dialog = 1,      // d
  assign,          // e
  jump,            // j
  nothing,         // J
  listClear,       // lc
  listAdd,         // l1 .. l9
  listFolder,      // ld
  listCopy,        // lr
  menuEntry,       // m
  registryValue,   // r
  execute,         // x, X
  deleteFiles,     // cd
  removeFolder,    // cu
  deleteTree,      // ct
  removeRegistry,  // cr
  removeMenu,      // cm
  selfDelete,      // cs
};
inline constexpr size_t kOpcodeCount = 18;  // index 0 unused

// The letters of a command ("lr", "l" for the list adds, "x" for both program runs).
std::string_view CommandLetters(Opcode opcode);

struct ScriptLine {
  int32_t label = 0;  // 0: none
  Opcode opcode = Opcode::nothing;
  std::string argument;              // UTF-8, as written after the letters (empty for cs)
  std::array<int32_t, 3> targets{};  // j: the targets for a negative, zero and positive value
};
using ScriptProgram = std::vector<ScriptLine>;

struct SetupScript {
  StringTable strings;
  ScriptProgram program;
  unsigned language = kLanguageEnglish;  // the user's primary language, read when parsing starts
};

// Position in the file's bytes while it is parsed; a multi-line text moves it on.
struct InfCursor {
  std::string_view bytes;
  size_t pos = 0;
};

// Reads "<baseFolder>/setup.inf" (fatal when missing) and parses it into script.
void ParseSetupInf(const std::string& baseFolder, SetupScript& script, std::optional<unsigned> language = std::nullopt);
// Parses a file's bytes (unscrambling them first when they are scrambled); fatal on an invalid line. The
// user's language comes from the user-language layer unless one is given.
void ParseSetupInfBytes(std::string bytes, SetupScript& script, std::optional<unsigned> language = std::nullopt);

// One string line (the bytes after "s"); false when it is invalid.
bool ParseStringLine(InfCursor& cursor, std::string_view text, SetupScript& script);
// One code line (the bytes after "c") appended to program; false when it is invalid.
bool AddScriptLine(std::string_view text, ScriptProgram& program);

// The first byte of a scrambled file.
inline constexpr unsigned char kScrambleMarker = 0x1C;
// Undoes the scrambling in place (the marker becomes "~"); bytes without the marker are left alone.
void UnscrambleSetupInf(std::string& bytes);
// Scrambles bytes whose first byte is "~" (the inverse of UnscrambleSetupInf).
void ScrambleSetupInf(std::string& bytes);

// Presets P, M, C, W, S from strings 2 and 7 and the install roots (system: for every user); strings 2 and 7
// must each be one path part.
void InitDefaultPaths(const StringTable& strings, const std::string& baseFolder, bool system,
                      SetupVariables& variables);

}  // namespace setup
