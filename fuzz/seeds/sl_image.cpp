// Seed corpus of the world-image fuzz target: saved toy worlds (empty, the fixture world, a larger one) and
// a cut image.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/slruntime/toy_classes.cpp"  // NOLINT: the toy classes make the saved worlds
#include "tests/slruntime/toy_world.h"

namespace {

void write(const std::string& path, const std::vector<uint32_t>& image, size_t words) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(words * 4));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<uint32_t> image;
  toys::ensureRegistered();
  GLslcppSave(image);
  write(dir + "/empty", image, image.size());
  toys::buildWorld();
  GLslcppSave(image);
  write(dir + "/toyworld", image, image.size());
  write(dir + "/toyworld_cut", image, image.size() / 2);
  for (int i = 0; i < 6; ++i) toys::makeB("more")->target = GLslcppEnumObject(i);
  GLslcppSave(image);
  write(dir + "/toyworld_more", image, image.size());
  GLslcppDestroyAllObjects();
  return 0;
}
