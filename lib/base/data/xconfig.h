// Configuration banks: text configuration files parsed once into packed blocks published under a BIT id
// (kind 1, class 11): flat files of numbered integers ("sound.txt") and grouped files of typed values
// ("*.enemy"). Names are kept as the CRC-32 of their text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kConfigLineMax = 200;
inline constexpr size_t kConfigFlatMax = 1001;
inline constexpr size_t kConfigHeaderSize = 12;
inline constexpr size_t kConfigFlatBlockSize = 12032;

struct TXconfigFileEntry {
  uint32_t crc;
  int32_t index;
  uint32_t value;
};
static_assert(sizeof(TXconfigFileEntry) == 12);

struct TXconfigExtEntry {
  uint32_t crc;
  int32_t index;
  uint32_t type;   // kConfigInt, kConfigFloat, kConfigString, kConfigRef
  uint32_t value;  // the integer, the float's bits, the string's payload offset or the group's name CRC
};
static_assert(sizeof(TXconfigExtEntry) == 16);

inline constexpr unsigned kConfigInt = 0;
inline constexpr unsigned kConfigFloat = 1;
inline constexpr unsigned kConfigString = 2;
inline constexpr unsigned kConfigRef = 3;

// Reads a flat file into the bank of id (replacing one there). Fatal: "Config-Datei %s nicht gefunden".
void GLconfigRead(unsigned id, const char* path);
// The value of (name, index) in the flat bank of id; 0 when absent.
unsigned GLconfigGet(unsigned id, unsigned nameCrc, int index);

// Reads every file matching the pattern, in name order without case, into the grouped bank of id.
void GLconfigExtRead(unsigned id, const char* pattern);
// nameCrc 0: whether the group exists; otherwise whether the entry exists, its type through type.
bool GLconfigExtFind(unsigned id, unsigned groupCrc, unsigned nameCrc, int index, unsigned* type);
// An integer entry's value, a float's value truncated; 0 otherwise.
int GLconfigExtInt(unsigned id, unsigned groupCrc, unsigned nameCrc, int index);
unsigned GLconfigExtUnsigned(unsigned id, unsigned groupCrc, unsigned nameCrc, int index);
// A float entry's value or an integer's converted; 0 otherwise.
float GLconfigExtFloat(unsigned id, unsigned groupCrc, unsigned nameCrc, int index);
// A string entry's text; null otherwise.
const char* GLconfigExtString(unsigned id, unsigned groupCrc, unsigned nameCrc, int index);
// A reference entry's group CRC; 0 otherwise.
unsigned GLconfigExtRef(unsigned id, unsigned groupCrc, unsigned nameCrc, int index);

// The block of the bank of id, or null (tools that print a bank).
const unsigned char* GLconfigBlock(unsigned id);

// Frees every bank and forgets the last group found.
void configReadExit();

// --- The parsers and bank builders, pure functions over text (also used by tools and fuzzers). ---

// A parsed bank: the block to publish (entry header included) and the names its CRCs stand for.
struct TXconfigBank {
  std::vector<unsigned char> block;
  std::vector<std::string> names;
};

// Parses one flat file's text. Fatal on a bad line ("%s, Zeile %i: ungültiger Eintrag"), a line over 200
// characters ("%s, Zeile %i: Zeile zu lang") and a 1002nd entry; a repeated (name, index) keeps the first.
TXconfigBank GLconfigParseFlat(std::string_view text, const char* fileName);

// Collects grouped files one by one, then builds their bank.
class CXconfigExtParser {
 public:
  struct Token;
  // Fatal on the errors of the grouped form (messages name the file and line).
  void addFile(std::string_view text, const char* fileName);
  TXconfigBank build() const;

 private:
  struct Group {
    uint32_t crc = 0;
    std::vector<TXconfigExtEntry> entries;  // string values hold their index in strings_ until build
    std::set<std::pair<uint32_t, int32_t>> keys;
  };
  void beginGroup(std::string_view name, const char* fileName, int line);
  void addLine(std::string_view line, const char* fileName, int number);
  void addEntry(const std::vector<Token>& tokens, const char* fileName, int line);
  uint32_t nameCrc(std::string_view name);

  std::vector<Group> groups_;
  std::map<uint32_t, size_t> groupIndex_;
  int open_ = -1;  // the group entries go to; -1 before the first group of a file
  std::vector<std::string> strings_;
  std::vector<std::string> names_;
};

// Ends the program on the first reference to a group the bank does not hold:
// "%s.%s(%i) zeigt auf unbekannte Gruppe %s", names given by nameOf (a CRC's text, or null).
void GLconfigExtCheckRefs(const unsigned char* block, const std::function<const char*(uint32_t)>& nameOf);

// Lookups on a block.
unsigned GLconfigFlatFind(const unsigned char* block, uint32_t nameCrc, int index);
// The group's table ({u32 count, entries}) or null.
const unsigned char* GLconfigExtGroup(const unsigned char* block, uint32_t groupCrc);
// The entry in a group's table, or nothing.
bool GLconfigExtEntry(const unsigned char* table, uint32_t nameCrc, int index, TXconfigExtEntry* out);
