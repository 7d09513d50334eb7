// Input layer: key names by key code.
#include "platform/input_keys.h"

#include <array>

namespace platform {
namespace {

// Keeps a single list of key codes with names and serves it in two forms: a 256-slot table built
// at compile time for lookup by code, and a list of button objects for a keyboard device to
// expose. Both come from the same list, so a key added there appears in each.
struct KeyName {
  uint8_t code;
  const char* name;
};

// Keep the codes rising and unique. keyboardObjects passes this order on unchanged, and a repeated
// code would give two objects while the lookup table kept only the later name.
constexpr KeyName kKeys[] = {
    {1, "Esc"},
    {2, "1"},
    {3, "2"},
    {4, "3"},
    {5, "4"},
    {6, "5"},
    {7, "6"},
    {8, "7"},
    {9, "8"},
    {10, "9"},
    {11, "0"},
    {12, "-"},
    {13, "="},
    {14, "Backspace"},
    {15, "Tab"},
    {16, "Q"},
    {17, "W"},
    {18, "E"},
    {19, "R"},
    {20, "T"},
    {21, "Y"},
    {22, "U"},
    {23, "I"},
    {24, "O"},
    {25, "P"},
    {26, "["},
    {27, "]"},
    {28, "Enter"},
    {29, "Ctrl"},
    {30, "A"},
    {31, "S"},
    {32, "D"},
    {33, "F"},
    {34, "G"},
    {35, "H"},
    {36, "J"},
    {37, "K"},
    {38, "L"},
    {39, ";"},
    {40, "'"},
    {41, "`"},
    {42, "Shift"},
    {43, "\\"},
    {44, "Z"},
    {45, "X"},
    {46, "C"},
    {47, "V"},
    {48, "B"},
    {49, "N"},
    {50, "M"},
    {51, ","},
    {52, "."},
    {53, "/"},
    {54, "Right Shift"},
    {55, "Num *"},
    {56, "Alt"},
    {57, "Space"},
    {58, "Caps Lock"},
    {59, "F1"},
    {60, "F2"},
    {61, "F3"},
    {62, "F4"},
    {63, "F5"},
    {64, "F6"},
    {65, "F7"},
    {66, "F8"},
    {67, "F9"},
    {68, "F10"},
    {69, "Num Lock"},
    {70, "Scroll Lock"},
    {71, "Num 7"},
    {72, "Num 8"},
    {73, "Num 9"},
    {74, "Num -"},
    {75, "Num 4"},
    {76, "Num 5"},
    {77, "Num 6"},
    {78, "Num +"},
    {79, "Num 1"},
    {80, "Num 2"},
    {81, "Num 3"},
    {82, "Num 0"},
    {83, "Num Del"},
    {86, "<"},
    {87, "F11"},
    {88, "F12"},
    {156, "Num Enter"},
    {157, "Right Ctrl"},
    {181, "Num /"},
    {183, "Print Screen"},
    {184, "Right Alt"},
    {197, "Pause"},
    {199, "Home"},
    {200, "Up"},
    {201, "Page Up"},
    {203, "Left"},
    {205, "Right"},
    {207, "End"},
    {208, "Down"},
    {209, "Page Down"},
    {210, "Insert"},
    {211, "Delete"},
    {219, "Left Windows"},
    {220, "Right Windows"},
    {221, "Application"},
};

constexpr std::array<const char*, 256> makeTable() {
  // The empty braces set each slot to null, so a code that the list skips, such as 84, yields null
  // from keyName.
  std::array<const char*, 256> table{};
  for (const KeyName& key : kKeys) table[key.code] = key.name;
  return table;
}

constexpr std::array<const char*, 256> kTable = makeTable();

}  // namespace

// An 8-bit code cannot exceed 255, so the index needs no range check.
const char* keyName(uint8_t code) { return kTable[code]; }

// Each object's offset is the key code itself, so an event with offset 1 belongs to Esc.
std::vector<InputObject> keyboardObjects() {
  std::vector<InputObject> objects;
  for (const KeyName& key : kKeys)
    objects.push_back({key.code, InputObjectKind::pushButton, InputObjectClass::key, key.name});
  return objects;
}

}  // namespace platform
