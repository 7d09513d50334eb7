// Benchmark: parsing a grouped configuration text and looking values up in its bank.
#include <benchmark/benchmark.h>

#include <string>

#include "core/xcrc32.h"
#include "data/xconfig.h"

namespace bench_config {
namespace {

// 100 groups of 10 entries of every type, as a large set of enemy definitions would hold.
std::string groupedText() {
  std::string text;
  for (int g = 0; g < 100; ++g) {
    text += "enemy" + std::to_string(g) + ":\n";
    for (int e = 0; e < 10; ++e) {
      text += "  int" + std::to_string(e) + " = " + std::to_string(g * e) + "\n";
      text += "  speed(" + std::to_string(e) + ") = " + std::to_string(e) + ".5\n";
    }
    text += "  name = \"Enemy " + std::to_string(g) + "\"\n  next = enemy" + std::to_string((g + 1) % 100) + "\n";
  }
  return text;
}

void BM_configParseGrouped(benchmark::State& state) {
  const std::string text = groupedText();
  for (auto _ : state) {
    CXconfigExtParser parser;
    parser.addFile(text, "bench.enemy");
    benchmark::DoNotOptimize(parser.build());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_configParseGrouped);

void BM_configLookupGrouped(benchmark::State& state) {
  CXconfigExtParser parser;
  parser.addFile(groupedText(), "bench.enemy");
  const TXconfigBank bank = parser.build();
  const uint32_t groups[2] = {GLcrc32("enemy17"), GLcrc32("enemy83")};
  const uint32_t name = GLcrc32("int7");
  int i = 0;
  for (auto _ : state) {
    TXconfigExtEntry entry;
    benchmark::DoNotOptimize(GLconfigExtEntry(GLconfigExtGroup(bank.block.data(), groups[i++ & 1]), name, 0, &entry));
  }
}
BENCHMARK(BM_configLookupGrouped);

}  // namespace
}  // namespace bench_config
