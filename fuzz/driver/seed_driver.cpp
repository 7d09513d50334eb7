// The program of every fuzz target's seed writer: run through its link fuzzseed_<target> <corpus folder>, it runs
// that target's seed writer.
#include <cstdio>
#include <string_view>

namespace {

struct SeedProgram {
  const char* name;
  int (*run)(int, char**);
};

}  // namespace

#include "seed_programs.h"

int main(int argc, char** argv) {
  std::string_view program = argc > 0 ? argv[0] : "";
  const size_t slash = program.rfind('/');
  if (slash != std::string_view::npos) program.remove_prefix(slash + 1);
  constexpr std::string_view prefix = "fuzzseed_";
  if (program.starts_with(prefix)) {
    program.remove_prefix(prefix.size());
    for (const SeedProgram& seeds : kSeedPrograms)
      if (program == seeds.name) return seeds.run(argc, argv);
  }
  std::fprintf(stderr, "%s: run as fuzzseed_<target> <corpus folder> (a link to this program); its targets:",
               argc > 0 ? argv[0] : "");
  for (const SeedProgram& seeds : kSeedPrograms) std::fprintf(stderr, " %s", seeds.name);
  std::fprintf(stderr, "\n");
  return 2;
}
