// Seed corpus of the cut-scene entry fuzz target: builder scenes as bare payloads.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/lib/cutscene/cut1_builder.h"

namespace {

// Builds a handful of scenes in memory and writes each one's built payload to a numbered file. The
// builder hands out an index for each added object, and later calls use that index to attach
// values and keys, so an object has to be added before anything refers to it.
std::vector<tools::Cut1Builder> scenes() {
  std::vector<tools::Cut1Builder> out;
  tools::Cut1Builder walk(0x1000);
  const int camera = walk.addObject(7);
  walk.setInteger(camera, kCut1CameraA, camera);
  walk.key(camera, 0, 0.0, 0.0f).key(camera, 0, 1.0, 30.0f).key(camera, 7, 0.5, 90.0f, true);
  const int figure = walk.addObject(kCut1Model);
  walk.setInteger(figure, kCut1Id, 0x7001).integerKey(figure, kCut1Id, 0.4, 0x7002).sound(figure, 0.5);
  walk.integerKey(figure, 56, 0.2, 0x12345678);
  // Takes the index of figure, so it can only come after that object was added.
  const int child = walk.addObject(kCut1Model, figure, 3);
  walk.key(child, 12, 0.7, 2.0f);
  out.push_back(walk);
  tools::Cut1Builder empty(0x1000);
  empty.addObject(kCut1Model);
  // Covers the degenerate case: one object without keys and a frame count of zero.
  empty.frames(0);
  out.push_back(empty);
  tools::Cut1Builder lights(0x2000);
  for (int i = 0; i < 12; ++i) {
    // Even i adds kCut1LayerValue and odd i kCut1Light, while i % 3 cycles the key's second
    // argument: i = 5 gives a light with 2, 0.5 and 5.0f.
    const int o = lights.addObject(i % 2 ? kCut1Light : kCut1LayerValue);
    lights.key(o, i % 3, 0.1 * i, float(i)).setInteger(o, kCut1Layer, i);
  }
  out.push_back(lights);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  int n = 0;
  for (const tools::Cut1Builder& scene : scenes()) {
    const std::vector<uint8_t> payload = scene.build();
    std::ofstream file(std::string(argv[1]) + "/scene" + std::to_string(n++), std::ios::binary);
    file.write(reinterpret_cast<const char*>(payload.data()), std::streamsize(payload.size()));
  }
  return 0;
}
