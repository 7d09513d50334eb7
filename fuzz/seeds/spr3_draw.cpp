// Seed corpus of the model drawing fuzz target: sample models as {eye, angles, u32 mesh length, mesh, figure}
// from a few cameras.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/lib/model/spr3_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const tools::Bytes figure = tools::spr3SampleFigure().build();
  const tools::Bytes meshes[] = {tools::spr3SampleCrate(32).build(), tools::spr3SampleCrate(16).build(),
                                 tools::spr3SampleCrate(10).build(), tools::spr3SampleSphere(16).build()};
  // Eye and angles: looking at the model from afar, from close by through it, from the side.
  const float cameras[][6] = {{0, -30, -300, 0, 0, 0}, {0, -30, -20, 0.3f, 0, 0}, {200, -30, 0, 0, -1.5f, 0}};
  int n = 0;
  for (const tools::Bytes& mesh : meshes)
    for (const auto& camera : cameras) {
      const uint32_t size = uint32_t(mesh.size());
      std::ofstream file(std::string(argv[1]) + "/draw" + std::to_string(n++), std::ios::binary);
      file.write(reinterpret_cast<const char*>(camera), sizeof camera);
      file.write(reinterpret_cast<const char*>(&size), 4);
      file.write(reinterpret_cast<const char*>(mesh.data()), std::streamsize(mesh.size()));
      file.write(reinterpret_cast<const char*>(figure.data()), std::streamsize(figure.size()));
    }
  return 0;
}
