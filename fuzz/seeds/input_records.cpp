// Seed corpus of the input configuration fuzz target: record streams and store values made by the tools.
#include "tools/lib/input/input_records.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Describes three devices and a few bindings, has the tools library encode them, and writes the
// resulting bytes to numbered files. The seeds draw on the same binding list, either whole or by
// position.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // The keyboard and mouse identifiers share most of their bytes but differ in the first and
  // eighth and in the tail, so a comparison has to cover more than the common middle.
  const tools::InputGuid keyboard = {0x01, 0x00, 0x4c, 0x51, 0x55, 0x45, 0x4d, 0x4b,
                                     'q',  'u',  'e',  'l',  'm',  'k',  'b',  'd'};
  const tools::InputGuid mouse = {0x02, 0x00, 0x4c, 0x51, 0x55, 0x45, 0x4d, 0x4d,
                                  'q',  'u',  'e',  'l',  'm',  'm',  's',  'e'};
  const tools::InputGuid pad = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Seeds below pick entries by index: 0 is the first "fire", 2 and 3 are the two "turn" entries.
  // Reordering the list changes what those seeds contain.
  const std::vector<tools::InputBinding> bindings = {
      {"fire", 0, keyboard, 30, 0},
      {"fire", 2, keyboard, 42, 0},
      {"turn", 0, mouse, 0, 0},
      {"turn", 1, mouse, 0, tools::kInputNegativeHalf},
      {"look", 0, pad, 4, tools::kInputIntegrate | tools::kInputInactive},
  };
  // The first three are record streams: bindings with device data, one binding alone, and device
  // data with no bindings. The last two are single store values, one for a signal and one for a
  // device.
  const std::vector<std::vector<uint8_t>> seeds = {
      tools::makeInputRecords(bindings, {{mouse, {1, 0.001f, 0, 0.001f}}, {pad, {1, 0, 1, 0}}}),
      tools::makeInputRecords({bindings[0]}),
      tools::makeInputRecords({}, {{keyboard, {2, 0, 0, 0}}}),
      tools::makeInputSigValue({bindings[2], bindings[3]}),
      tools::makeInputDevValue({mouse, {1, 2, 3, 4}}),
  };
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(i), std::ios::binary);
    out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
  }
  return 0;
}
