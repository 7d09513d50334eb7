// Debug text console: 80 x 24 cells drawn with the 4x8 font into the top-left 320 x 192 pixels of the front
// surface. The cells are kept so they can be redrawn; the area under the console is saved while it is shown and put
// back when it is hidden. One modal call reads a line from the keyboard.
#pragma once

#include <memory>

#include "render/xrendertypes.h"

inline constexpr int kConsoleColumns = 80;
inline constexpr int kConsoleRows = 24;
inline constexpr int kConsoleWidth = 320;   // pixels
inline constexpr int kConsoleHeight = 192;  // pixels
inline constexpr unsigned char kConsoleBlank = 0xF0;

// Keeps the surface (null: the cells only), clears the cells and homes the cursor.
void GLconsoleInit(std::shared_ptr<platform::Surface> surface);
// Lets go of the surface and the saved area (the console is hidden first when shown).
void GLconsoleExit();
// Shows the console: saves the area under it and draws every cell.
void GLconsoleView();
// Puts the saved area back.
void GLconsoleHide();
// Writes text at the cursor in colour byte a << 4 | b: glyphs in colour b on colour a. Tab, '\n' and '\r' move the
// cursor; the 81st character of a row goes on to the next, and writing below row 23 scrolls.
void GLconsolePuts(const char* text, int colourA, int colourB);
// Formats (cut at 2000 characters) and writes in colours 15 and 0.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void GLconsolePrintf(const char* fmt, ...);
// Moves the cursor (negative values count as 0).
void GLconsoleGoto(int column, int row);
// Clears the cells and homes the cursor; while shown, the console's area turns colour 0.
void GLconsoleCls();
// Reads a line into buffer (at most length - 1 characters and a NUL) with prompt, "_" as cursor: Backspace removes,
// Return or keypad Enter accepts (true), Escape cancels (false, the text kept). A quit request ends the call with
// false and stays pending. The window is not used.
bool GLconsoleInput(HWND window, const char* prompt, char* buffer, int length);

// The cells, for tests and the host's debug views: character and colour byte of (column, row).
unsigned char GLconsoleChar(int column, int row);
unsigned char GLconsoleColour(int column, int row);
int GLconsoleColumn();
int GLconsoleRow();
bool GLconsoleShown();
