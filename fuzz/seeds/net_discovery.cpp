// Seed corpus of the discovery fuzz target: queries and replies made by the encoders, one with a long name.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/net_wire.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  using namespace platform;
  const NetGuid app = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const NetGuid instance = {7, 7, 7};
  std::vector<WireBytes> seeds = {
      wireEncodeQuery({app, 1}),
      wireEncodeQuery({app, 0xFFFFFFFF}),
      wireEncodeReply({app, 1, instance, 2, 9, "Deathmatch"}),
      wireEncodeReply({app, 5, instance, 0, 0, ""}),
      wireEncodeReply({app, 5, instance, 8, 8, std::string(63, 'n')}),
  };
  for (size_t i = 0; i < seeds.size(); ++i)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(i), std::ios::binary)
        .write(reinterpret_cast<const char*>(seeds[i].data()), std::streamsize(seeds[i].size()));
  return 0;
}
