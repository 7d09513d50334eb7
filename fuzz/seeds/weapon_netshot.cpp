// Seed corpus of the network shot fuzz target: one valid record per shot kind (the weapons 0..7 and the gripper's
// blow 4711) and for the launcher one per launcher kind 0..7, each as its kind and 15 little-endian words.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

void put(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void putFloat(std::vector<uint8_t>& out, float f) {
  uint32_t v = 0;
  std::memcpy(&v, &f, 4);
  put(out, v);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // The shot kind and the launcher kind of each record.
  std::vector<std::pair<int, int>> records;
  for (const int kind : {0, 1, 2, 3, 4, 5, 6, 4711}) records.emplace_back(kind, 0);
  for (int launcherKind = 0; launcherKind < 8; ++launcherKind) records.emplace_back(7, launcherKind);
  int n = 0;
  for (const auto& [kind, launcherKind] : records) {
    std::vector<uint8_t> s;
    put(s, uint32_t(kind));
    put(s, uint32_t(kind == 4711 ? 0 : kind));            // the weapon index
    for (float f : {4.0f, -1.0f, 10.0f}) putFloat(s, f);  // hit or aim point
    for (float f : {4.0f, -1.5f, 4.5f}) putFloat(s, f);   // muzzle
    for (float f : {0.0f, 0.0f, 0.0f}) putFloat(s, f);    // view angles
    for (float f : {0.0f, 0.0f, 1.0f}) putFloat(s, f);    // direction
    put(s, uint32_t(launcherKind));                       // launcher kind
    put(s, 1);                                            // hit flag
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(reinterpret_cast<const char*>(s.data()), std::streamsize(s.size()));
  }
  return 0;
}
