// Driver and screen-mode choice: the dialog that picks a render driver, a screen size and three options before
// the driver starts, and the per-driver mode lists with option ticks it keeps in the settings store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/xrendertypes.h"

inline constexpr int kRenderConfigMax = 100;
inline constexpr size_t kRenderConfigBytes = 8 + 12 * kRenderConfigMax;
// Option word of the choice (as the Init options).
inline constexpr int kChooseTriple = kRenderTriple;
inline constexpr int kChooseTrueColor = kRenderTrueColor;
inline constexpr int kChooseZ32 = kRenderZ32;

// One stored mode of a driver: its size and option ticks (bytes 0/1); marker only while the list is rebuilt.
struct TXrenderConfigMode {
  uint32_t width = 0, height = 0;
  uint8_t triple = 0, truecolor = 0, z32 = 0, marker = 0;
};

// A driver's stored configuration: count x 12 + 8 bytes, little-endian (count, selected index, records).
struct TXrenderConfig {
  int32_t count = 0;
  int32_t selected = -1;  // -1: none
  TXrenderConfigMode mode[kRenderConfigMax];
};

// Set by the host (a "*" on the command line): the choice is the one the dialog would open with, unseen.
extern bool GLrenderChooseSkip;

// The choice dialog. Returns the driver index with mode (index into its mode list) and flags (1 triple
// buffering, 2 truecolor, 0x40 24/32-bit Z); -1 on cancel, on close, without a driver, or when the chosen
// size is not in the driver's list (mode then -1). Enumerates the drivers first when that was not done yet.
int GLrenderChoose(HWND parent, int& mode, int& flags);
// The simple chooser: a driver only, by an up-down. The driver index, or -1.
int GLrenderChoose(HWND parent);

// The pieces of the dialog, open for tests.
namespace XRenderChoose {

// Dialog control ids.
inline constexpr int kIdOk = 1, kIdCancel = 2;
inline constexpr int kIdDriver = 100, kIdSize = 200;
inline constexpr int kIdTriple = 300, kIdTrueColor = 301, kIdZ32 = 302;
inline constexpr int kIdSimpleUpDown = 1001, kIdSimpleKind = 1002, kIdSimpleDescription = 1003;

// A size of the dialog's list.
struct TXrenderModeList {
  unsigned width = 0, height = 0;
  char label[32] = {};  // "%i x %i"
};

// The driver's name with every '/' and '\' made '-': its value name in the settings store.
std::string renderId(int driver);
// Whether the dialog offers a driver's mode: hardware drivers from 400 x 300, and six bytes a pixel within
// the video memory.
bool modeAllowed(int driver, unsigned width, unsigned height);
// The drivers the dialog lists (those with the zBuffer flag).
std::vector<int> listedDrivers();
// Every allowed size of the listed drivers, once each, smallest area first.
std::vector<TXrenderModeList> sizeList();

// The stored bytes of a configuration, and a configuration from stored bytes: the count is capped by the
// bytes given and by 100, a selected index outside the records reads as none. False (cfg empty) for fewer
// than 8 bytes.
std::vector<unsigned char> encodeModeConfig(const TXrenderConfig& cfg);
bool decodeModeConfig(const unsigned char* data, size_t size, TXrenderConfig& cfg);
// Reads a driver's configuration and rebuilds it against the driver's allowed modes: records of sizes the
// driver lacks go, new sizes are appended with options off; the selected record stays the one of the same
// size (640 x 480 when nothing was stored), else record 0.
void readModeConfig(int driver, TXrenderConfig& cfg);
void writeModeConfig(int driver, const TXrenderConfig& cfg);
// Index of the record of a size, or -1.
int findMode(const TXrenderConfig& cfg, unsigned width, unsigned height);
// The stored "default" driver id (at most 100 bytes, always terminated); empty when there is none.
std::string readDefault();
// The driver the dialog opens with: the listed driver whose id is "default" (any case), else the last
// listed hardware driver, else the last listed driver; -1 without one.
int openingDriver();

// The option boxes for a record at a size on a driver with video memory M: which may be ticked, and the
// record's ticks after the rules cleared what does not fit.
struct TXrenderOptionBoxes {
  bool enabled[3] = {};       // triple, truecolor, Z; a box not enabled is unticked
  bool checked[3] = {};       // enabled and ticked in the record
  TXrenderConfigMode record;  // with the ticks the rules cleared
};
TXrenderOptionBoxes optionBoxes(const TXrenderInfo& info, unsigned videoMemory, unsigned width, unsigned height,
                                const TXrenderConfigMode& record);

}  // namespace XRenderChoose
