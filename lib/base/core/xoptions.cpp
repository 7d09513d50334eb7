// Named options and the GLOPTIONS switches.
#include "core/xoptions.h"

#include <cstring>
#include <string>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "platform/environment.h"

namespace {

// Keeps options in a fixed table of CRC and value, searched from the front; names are hashed on
// the way in and not stored. Defining does not look for duplicates: a set by name or CRC writes
// all matching records, while a get returns the first. The index from GLoptionsDefine skips the
// search.
struct TXoption {
  uint32_t crc;
  int32_t value;
};

TXoption options[kOptionsMax];
int optionCount = 0;

// Also turns away the -1 of a refused define: a fast set then does nothing and a fast get returns
// kOptionUndefined.
bool validIndex(int index) { return index >= 0 && index < optionCount; }

}  // namespace

int GLoptionsDefine(const char* name) {
  if (optionCount >= kOptionsMax) {
    D_safelog("GLoptionsDefine: table full, option %s refused\n", name);
    return -1;
  }
  options[optionCount] = {GLslIdGetCRC32Fast(name), 0};
  return optionCount++;
}

void GLoptionsSet(unsigned crc, int value) {
  for (int i = 0; i < optionCount; ++i)
    if (options[i].crc == crc) options[i].value = value;
}

void GLoptionsSet(const char* name, int value) { GLoptionsSet(GLslIdGetCRC32Fast(name), value); }

void GLoptionsSetFast(int index, int value) {
  if (validIndex(index)) options[index].value = value;
}

int GLoptionsGetFast(int index) { return validIndex(index) ? options[index].value : kOptionUndefined; }

int GLoptionsGet(unsigned crc) {
  for (int i = 0; i < optionCount; ++i)
    if (options[i].crc == crc) return options[i].value;
  return kOptionUndefined;
}

int GLoptionsGet(const char* name) { return GLoptionsGet(GLslIdGetCRC32Fast(name)); }

// Old records stay in the array but fail validIndex; an index handed out earlier will refer to
// whatever is defined there next.
void GLoptionsReset() { optionCount = 0; }

bool GLoptionsWordIn(const char* value, const char* word) {
  return value && word && std::strstr(value, word) != nullptr;
}

bool GLoptionsEnvWord(const char* word) {
  const auto value = platform::environment().get("GLOPTIONS");
  return GLoptionsWordIn(value ? value->c_str() : nullptr, word);
}
