// Screen dumps as run-length TGA files and AVI capture of presented frames, under automatically numbered names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/xdxhelp.h"

// The first name prefix + number + suffix (3 digits below 1000, else 6) that names no existing file.
std::string GLscrdumpGenName(const char* prefix, const char* suffix);

// Direct-colour dump (2, 3 or 4 bytes per pixel); name null: the next ".\dump###.tga". False when the file
// cannot be written (logged).
bool GLscrdumpDumpTGA(const void* pixels, unsigned width, unsigned height, unsigned pitch, const TXdxhelpColor& colour,
                      const char* name);
// 8-bit dump with a palette of 256 red, green, blue triplets.
bool GLscrdumpDumpTGA(const void* pixels, unsigned width, unsigned height, unsigned pitch,
                      const unsigned char* rgbPalette, const char* name);
// Run-length encoding of one TGA row of `count` pixels of pixelSize bytes, appended to out.
void GLscrdumpEncodeRow(const unsigned char* row, unsigned count, unsigned pixelSize, std::vector<unsigned char>& out);

// Opens a capture; name null: the next ".\dump###.avi". False (logged, nothing open) when it cannot be written.
bool GLscrdumpAVIBegin(unsigned width, unsigned height, int rate, const char* name);
bool GLscrdumpAVIActive();
// Adds a frame of the capture's size from a screen of 2 or 4 bytes per pixel (top row first).
void GLscrdumpAVIAdd(const void* pixels, unsigned pitch, const TXdxhelpColor& colour);
void GLscrdumpAVIClose();
// File size at which a capture goes on in the next numbered file (1 GiB; tests lower it).
void GLscrdumpAVISetLimit(uint64_t bytes);
// The file the capture is writing, empty when none.
std::string GLscrdumpAVIFile();
