// Fuzz target: the GLOPTIONS word test on arbitrary variable values and words.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/xoptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte says where the variable's value ends and the word looked for begins.
  if (size == 0) return 0;
  const size_t split = 1 + data[0] % size;
  const std::string value(reinterpret_cast<const char*>(data + 1), split - 1);
  const std::string word(reinterpret_cast<const char*>(data + split), size - split);
  const bool found = GLoptionsWordIn(value.c_str(), word.c_str());
  // The test must agree with a plain substring search of the texts up to their first NUL.
  const std::string v(value.c_str()), w(word.c_str());
  if (found != (v.find(w) != std::string::npos)) __builtin_trap();
  return 0;
}
