// Benchmarks of the level format: the block of a point through the octree against testing every room's
// planes, and validation of a large level per MB against copying its entry.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "level/xlev1_format.h"
#include "level/xlev1_load.h"
#include "tools/lib/level/lev1_fixtures.h"

namespace bench_lev1 {
namespace {

// The view is laid over the buffer of `words`, so that vector must not be resized while the view
// is in use. `out` has to stay declared before `words`, whose initialiser reads its size.
struct Level {
  tools::Lev1Output out;
  std::vector<uint32_t> words;
  CXlev1View view;
  std::vector<CXvec3> points;
  // The entry is copied into 32-bit words to give it word alignment. The word count rounds up, so
  // 10 bytes take 3 words, but the view gets the exact byte count.
  explicit Level(int nx, int nz) : out(tools::lev1Grid(nx, nz).build()), words((out.level.size() + 3) / 4) {
    std::memcpy(words.data(), out.level.data(), out.level.size());
    view = CXlev1View({reinterpret_cast<uint8_t*>(words.data()), out.level.size()});
    std::mt19937 random(7);
    const TXlev1& h = view.header();
    std::uniform_real_distribution<float> x(h.boxMin[0], h.boxMax[0]), y(h.boxMin[1], h.boxMax[1]),
        z(h.boxMin[2], h.boxMax[2]);
    // The count is a power of two so that the benchmarks can wrap their index with `& 1023`;
    // change both together.
    for (int i = 0; i < 1024; ++i) points.push_back({x(random), y(random), z(random)});
  }
};

// Built on the first call, which the benchmarks make before their timed loops.
const Level& grid16() {
  static const Level level(16, 16);
  return level;
}
const Level& grid64() {
  static const Level level(64, 64);  // 4096 rooms
  return level;
}

// Stops at the first room in index order that contains the point; a point in none costs a test of
// every room and gives -1.
int allRooms(const CXlev1View& view, const CXvec3& p) {
  const int rooms = view.header().roomBlocks;
  for (int b = 0; b < rooms; ++b)
    if (GLlev1BlockContains(view, b, p)) return b;
  return -1;
}

// The results are summed and handed to DoNotOptimize so that the lookups cannot be dropped. Four
// rounds over 1024 points make 4096 queries between two clock reads.
template <class Find>
double nanosPerQuery(const Level& level, Find find) {
  const auto start = std::chrono::steady_clock::now();
  int sum = 0;
  for (int round = 0; round < 4; ++round)
    for (const CXvec3& p : level.points) sum += find(p);
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
         double(4 * level.points.size());
}

void BM_findBlockOctree(benchmark::State& state) {
  const Level& level = grid16();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(GLlev1FindBlockRaw(level.view, level.points[i++ & 1023]));
}
BENCHMARK(BM_findBlockOctree);

void BM_findBlockAllRooms(benchmark::State& state) {
  const Level& level = grid16();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(allRooms(level.view, level.points[i++ & 1023]));
}
BENCHMARK(BM_findBlockAllRooms);

// Both lookups timed in the same run: the counter is octree time / all-rooms time.
void BM_findBlockRatio(benchmark::State& state) {
  const Level& level = grid16();
  double octree = 0, all = 0;
  for (auto _ : state) {
    // The two lookups alternate, so a slow drift in machine speed falls on both sums; a ratio
    // below 1 means the octree is faster.
    octree += nanosPerQuery(level, [&](const CXvec3& p) { return GLlev1FindBlockRaw(level.view, p); });
    all += nanosPerQuery(level, [&](const CXvec3& p) { return allRooms(level.view, p); });
  }
  state.counters["octree_to_all_rooms"] = octree / all;
}
BENCHMARK(BM_findBlockRatio)->Iterations(20);

// Validation of a ~4000-room level with its entity entry, per byte of the level entry.
void BM_validate4096Rooms(benchmark::State& state) {
  const Level& level = grid64();
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(level.words.data()), level.out.level.size());
  for (auto _ : state) {
    GLlev1Validate(0x1000, bytes);
    // The view takes a mutable span, hence the const_cast; the vector's elements are not
    // themselves const objects.
    const CXlev1View view({reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(level.words.data())), bytes.size()});
    GLlev1CheckVersion(view.header());
    GLlev1ValidateEntities(0x1100, level.out.entities, view);
    benchmark::DoNotOptimize(view.blocks().size());
  }
  // Counts the level entry only, although the time includes checking the entities.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  state.counters["entry_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_validate4096Rooms)->Unit(benchmark::kMillisecond);

// The baseline: copying the same entry.
void BM_memcpy4096Rooms(benchmark::State& state) {
  const Level& level = grid64();
  // Allocated outside the loop, so only the copy is timed.
  std::vector<uint8_t> copy(level.out.level.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), level.out.level.data(), copy.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(copy.size()));
}
BENCHMARK(BM_memcpy4096Rooms)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench_lev1
