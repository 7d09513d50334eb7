// Seed corpus of the model entry fuzz target: sample models as {u32 mesh length, mesh, figure}.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/lib/model/spr3_fixtures.h"

// Writes model0 to model3 into the folder given as the only argument, each joining a different
// mesh with the same animated figure, which is built once.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const tools::Bytes figure = tools::spr3SampleFigure()
                                  .texAnimBase(0x00700000u)
                                  .texAnimGroup(0, 0, 1, 8, 4)
                                  .texAnimGroup(3, 0.25f, 0.75f, 2, 8, 2, 0x2)
                                  .build();
  const tools::Bytes meshes[] = {tools::spr3SampleCrate(32).build(), tools::spr3SampleCrate(16).build(),
                                 tools::spr3SampleCrate(10).build(), tools::spr3SampleSphere(16).build()};
  int n = 0;
  for (const tools::Bytes& mesh : meshes) {
    // The mesh length goes first because nothing else marks where the figure begins: with a
    // 100-byte mesh, bytes 0 to 3 hold 100, the mesh fills 4 to 103 and the figure runs from 104
    // to the end.
    const uint32_t size = uint32_t(mesh.size());
    std::ofstream file(std::string(argv[1]) + "/model" + std::to_string(n++), std::ios::binary);
    file.write(reinterpret_cast<const char*>(&size), 4);
    file.write(reinterpret_cast<const char*>(mesh.data()), std::streamsize(mesh.size()));
    file.write(reinterpret_cast<const char*>(figure.data()), std::streamsize(figure.size()));
  }
  return 0;
}
