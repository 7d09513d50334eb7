// Fuzz target: the config-record reader. The first 8 bytes choose the items to read (kind and string
// capacity), the rest is the record; reads never pass the data or a string's capacity.
#include <cstddef>
#include <cstdint>

#include "script/xsl_config_records.h"
#include "script/xsl_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  GLslConfigRecordsSetData(data + 8, size - 8);
  SLstr<254> wide;
  SLstr<5> narrow;
  for (int i = 0; i < 64; ++i) {
    const uint8_t plan = data[i % 8] >> (i / 8 % 4 * 2);
    int fixed = 0;
    float f = 0;
    switch (plan & 3) {
      case 0:
        fB_configloadfixed(fixed);
        break;
      case 1:
        fB_configloadfloat(f);
        break;
      case 2:
        fB_configloadstring(*wide.s());
        if (wide.length > 254) __builtin_trap();
        break;
      default:
        fB_configloadstring(*narrow.s());
        if (narrow.length > 5 || narrow.capacity != 5) __builtin_trap();
        break;
    }
  }
  return 0;
}
