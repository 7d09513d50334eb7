// The keys the developer tools (script debugger, marker editor) read: the keys pushed in the latest input update,
// as characters where they type one and as 256 + virtual-key code where they do not.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kDevKeyBackspace = 8, kDevKeyReturn = 13, kDevKeyEsc = 27;
inline constexpr int kDevKeyPgUp = 256 + 0x21, kDevKeyPgDn = 256 + 0x22, kDevKeyEnd = 256 + 0x23,
                     kDevKeyHome = 256 + 0x24, kDevKeyLeft = 256 + 0x25, kDevKeyUp = 256 + 0x26,
                     kDevKeyRight = 256 + 0x27, kDevKeyDown = 256 + 0x28, kDevKeyInsert = 256 + 0x2D,
                     kDevKeyDelete = 256 + 0x2E;

// The code of a keyboard scan code with or without shift held; 0 for keys the tools do not read.
int GLdevKeyCode(uint8_t scan, bool shift);
// The codes of the keys pushed in the latest input update, in scan-code order.
std::vector<int> GLdevKeysPushed();
// Whether the key of that scan code was pushed in the latest input update.
bool GLdevScanPushed(uint8_t scan);
