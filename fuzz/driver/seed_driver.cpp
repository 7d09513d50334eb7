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

#include "link_name.h"
#include "seed_programs.h"

int main(int argc, char** argv) {
  const std::string_view name = nameAfterPrefix(argc > 0 ? argv[0] : "", "fuzzseed_");
  for (const SeedProgram& seeds : kSeedPrograms)
    if (name == seeds.name) return seeds.run(argc, argv);
  std::fprintf(stderr, "%s: run as fuzzseed_<target> <corpus folder> (a link to this program); its targets:",
               argc > 0 ? argv[0] : "");
  for (const SeedProgram& seeds : kSeedPrograms) std::fprintf(stderr, " %s", seeds.name);
  std::fprintf(stderr, "\n");
  return 2;
}
