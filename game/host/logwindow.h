// Log window: a developer console over the lower half of the game screen. Script code writes tagged lines to it;
// only ids the developer switched on are kept. A ring of 500 lines of 256 characters with a colour per character.
#pragma once

#include <cstdint>
#include <string>

class CXbuf;

inline constexpr int kLogLines = 500, kLogWidth = 256, kLogIds = 50, kLogScrollMax = 450;

void GLlogwindowInit();
void GLlogwindowExit();
void GLlogwindowShow(bool on);
void GLlogwindowActivate(bool on);
bool GLlogwindowVisible();
bool GLlogwindowActive();

// One character in a colour byte (low nibble text, high nibble background): "\r" returns to column 0, "\n" or
// the line width starts the next ring line.
void ioputch(char c, uint8_t colour);
void ioputs(const char* text, uint8_t colour);
// Formatted text (at most 1000 characters) in colour 7.
void ioprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A log text under an id (a name's CRC-32): unknown ids are added disabled, disabled ids drop the text, texts of
// different ids never share a line.
void logwindowAdd(uint32_t id, const char* text);
// Takes the key queue and edits or runs the input line.
void GLlogwindowRun();
void GLlogwindowDraw(const CXbuf& buf);

// Inspection (tests): ring line i counted back from the current one (0 the current), its colours, the line
// width, the input line, the scroll offset, whether an id is known and enabled.
std::string GLlogwindowLine(int back);
std::string GLlogwindowColours(int back);
int GLlogwindowLineWidth();
void GLlogwindowSetLineWidth(int width);
const std::string& GLlogwindowInput();
int GLlogwindowScroll();
bool GLlogwindowIdKnown(uint32_t id);
bool GLlogwindowIdEnabled(uint32_t id);
// The RGB of a palette index 0..15.
uint32_t GLlogwindowPalette(int index);
// Back to the state before GLlogwindowInit (tests).
void GLlogwindowReset();
