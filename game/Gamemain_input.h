// Game host, scripted input: window events by frame from a text file (headless runs and tests).
//   # comment
//   <frame> key <code>     a key-down and its key-up (key code of the input layer's table, 1..255)
//   <frame> text <chars>   typed text (the rest of the line, Windows-1252)
//   <frame> focus 0|1      the window lost or gained the focus
//   <frame> quit           the window was closed
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events.h"

struct TXhostInputEvent {
  int frame = 0;
  platform::PumpEvent event;
};

// Reads the whole text; false with "line N: ..." in `error` for the first bad line (events stays empty).
bool GLhostReadInput(std::string_view text, std::vector<TXhostInputEvent>& events, std::string& error);
// Reads a file; false with a message when it cannot be read or holds a bad line.
bool GLhostLoadInput(const std::string& path, std::string& error);
