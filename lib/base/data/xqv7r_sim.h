// Editor-tool simulation: "lev1bits.txt" says which converter makes which ids from which source file and
// into which container they belong; generators at 100020-100022 convert a missing id on demand, and the
// batch builder writes every simulated entry into development containers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TXqv7rRangeEntry {
  uint32_t lo;
  uint32_t hi;
};

// Id ranges written as hexadecimal ids or lo - hi pairs.
struct TXqv7rRange {
  std::vector<TXqv7rRangeEntry> ranges;
  void define(const char* text);
  bool in(unsigned id) const;
};

// A target container and the ids assigned to it.
struct TXqv7rSimBlock {
  std::string file;
  TXqv7rRange range;
  std::vector<uint32_t> ids;  // sorted
};

// One simulated id: offsets into the shared string pool, a run of the shared number pool.
struct TXqv7rSimEntry {
  int block;
  uint32_t id;
  uint32_t item;       // the converter's per-id number (index in its id list)
  uint32_t converter;  // string pool offsets
  uint32_t source;
  uint32_t params;  // "key=value" strings separated by '\n'
  uint32_t numberAt;
  uint32_t numberCount;
};

// An id the tool makes without a source line.
struct TXqv7rSimAutocreate {
  std::string text;  // converter*source*key=value...
  uint32_t id;
  bool fixed;
};

inline constexpr int kQv7rSimPriority = 100020;
inline constexpr uint32_t kQv7rAutoCreateBase = 0xE0000000u;

using TXqv7rInfoCallback = void (*)(int, const char*);

// Reads the definition file ('*' in front: keep the blocks defined before) and registers the generators.
void GLqv7rSimInit(const char* definitionFile, TXqv7rInfoCallback info, bool forceDebugDll);
void GLqv7rSimAdd(const char* line);
bool GLqv7rSimSeekEntry(const char* name, unsigned& id);
// Batch build: null on success, else the failing container's error text.
const char* GLqv7rSimWriteRaw(bool print, void (*progress)(int, const char*), bool pack);
// Removes the generators and empties every list (shutdown and tests); libraries stay loaded.
void GLqv7rSimExit();

// Inspection for tools and tests.
const std::vector<TXqv7rSimBlock>& GLqv7rSimBlocks();
const std::vector<TXqv7rSimEntry>& GLqv7rSimEntries();
const std::vector<TXqv7rSimAutocreate>& GLqv7rSimAutocreates();
const char* GLqv7rSimString(uint32_t offset);
std::vector<uint32_t> GLqv7rSimNumbers(const TXqv7rSimEntry& entry);
