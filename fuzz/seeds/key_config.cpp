// Seed corpus of the key-page fuzz target: each category over the game's movement, interaction, weapon and drone
// signals with a stored binding written as the game writes it, a stored binding of a wrong size, names of three
// characters and control signals (which the page leaves out), and a capture of a key, a mouse button and an
// object the device does not have.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "input/xinput.h"
#include "input/xinput_records.h"

namespace {

std::string signal(int number, int mode, const std::string& name) {
  return std::string{char(number >> 8), char(number & 0xFF), char(mode)} + name + "\n";
}

std::string stored(const std::string& name, uint32_t code) {
  TXinputSigRecord r;
  r.name = name;
  r.src[0].code = code;
  const auto value = GLinputSigValue(r);
  return "=" + name + "\t" + std::string(value.begin(), value.end()) + "\n";
}

std::string head(int category, int device, int object, int cursorX) {
  return std::string{char(category), char(device), char(object), char(cursorX)};
}

const std::string kGameSignals = signal(3, kInputHeld, "m_Vor") + signal(4, kInputHeld, "m_Zurueck") +
                                 signal(1, kInputDirect, "m_Links_Drehen_Rechts_Drehen") +
                                 signal(2, kInputDirect, "m_Hoch_Drehen_Runter_Drehen") +
                                 signal(39, kInputHeld, "b_Schiessen") + signal(28, kInputPressed, "w_Blaster") +
                                 signal(20, kInputPressed, "d_Folgen") + signal(14, kInputPressed, "c_select") +
                                 signal(9, kInputHeld, " c_left") + signal(50, kInputHeld, " Listed");

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> seeds{
      head(1, 0, 17, -32) + kGameSignals + stored("m_Vor", 0x01000011u),
      head(2, 1, 1, 0) + kGameSignals + stored("b_Schiessen", 0x0200000Du),
      head(3, 0, 2, 64) + kGameSignals,
      head(4, 2, 200, 100) + kGameSignals + "=d_Folgen\tshort\n",
      head(1, 0, 30, 0) + signal(3, 9, "m_") + signal(4, -1, "m_Xy") + signal(1023, kInputHeld, "m_Last"),
  };
  int n = 0;
  for (const std::string& seed : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
        .write(seed.data(), std::streamsize(seed.size()));
  return 0;
}
