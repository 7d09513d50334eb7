// Seed corpus of the session packet fuzz target: every control op and messages of several sizes, made by the
// encoders.
#include "platform/net_wire.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Encodes one set of session packets and writes each to a numbered seed file in the folder given
// on the command line. The control packets are made in two steps, a wire function for the content
// and wireEncodeControl for the bytes, while messages go straight through wireEncodeMessage. The
// message payloads are 1, 6 and kWireMessageMax bytes long.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  using namespace platform;
  const NetGuid app = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::vector<WireBytes> seeds = {
      wireEncodeControl(wireHello(app, 1, "Anna")),
      wireEncodeControl(wireRename("Bert")),
      wireEncodeControl(wireChat("hello")),
      wireEncodeControl(wireBye()),
      wireEncodeControl(wireWelcome(3, app, {{1, "Host"}, {2, "Anna"}, {3, "Bert"}})),
      wireEncodeControl(wireRefuse(WireRefuse::version)),
      wireEncodeControl(wireJoined(4, "Cleo")),
      wireEncodeControl(wireLeft(4)),
      wireEncodeControl(wireRenamed(2, "Dora")),
      wireEncodeControl(wireHostChat("hi")),
      wireEncodeMessage(0, WireBytes{9}),
      wireEncodeMessage(2, WireBytes{4, 1, 2, 3, 4, 5}),
      wireEncodeMessage(3, WireBytes(kWireMessageMax, 0x55)),
  };
  // The index is the file name, seed0 to seed12, so a packet inserted in the middle of the list
  // renames those after it.
  for (size_t i = 0; i < seeds.size(); ++i)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(i), std::ios::binary)
        .write(reinterpret_cast<const char*>(seeds[i].data()), std::streamsize(seeds[i].size()));
  return 0;
}
