// A fuzzing program of several fuzz targets: run through its link fuzz_<target>, it hands libFuzzer that target's
// entry points (libFuzzer starts its worker processes by the same name).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

struct FuzzTarget {
  const char* name;
  int (*testOneInput)(const uint8_t*, size_t);
  int (*initialize)(int*, char***);
};

}  // namespace

#include "fuzz_targets.h"
#include "link_name.h"

namespace {

const FuzzTarget* chosen = nullptr;

// The target a program name fuzz_<target> (with or without its folder) names, or null.
const FuzzTarget* targetCalled(std::string_view program) {
  const std::string_view name = nameAfterPrefix(program, "fuzz_");
  for (const FuzzTarget& target : kFuzzTargets)
    if (name == target.name) return &target;
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const char* program = *argc > 0 ? (*argv)[0] : "";
  chosen = targetCalled(program);
  if (chosen == nullptr) {
    std::fprintf(stderr, "%s: run as fuzz_<target> (a link to this program); its targets:", program);
    for (const FuzzTarget& target : kFuzzTargets) std::fprintf(stderr, " %s", target.name);
    std::fprintf(stderr, "\n");
    std::exit(2);
  }
  return chosen->initialize != nullptr ? chosen->initialize(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return chosen->testOneInput(data, size); }
