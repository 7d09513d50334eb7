// TGA reader (colour-mapped and true-colour, plain and run-length: types 1, 2, 9, 10) and a comparer that
// writes a difference image, for dump checks and golden images.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tools {

struct TgaImage {
  unsigned width = 0, height = 0;
  std::vector<uint32_t> pixels;        // 0xAARRGGBB, top row first
  std::vector<unsigned char> indices;  // colour-mapped images: the indices, top row first
  std::vector<uint32_t> palette;       // colour-mapped images: the map as 0xFFRRGGBB
  unsigned type = 0, bits = 0;
};

// Reads a TGA image; false with a message in `error` when the data is not one it understands or is cut short.
bool readTga(std::span<const unsigned char> data, TgaImage& out, std::string& error);
bool readTgaFile(const std::string& path, TgaImage& out, std::string& error);

// Writes an uncompressed 32-bit TGA (tools' own output: diffs and actual images).
bool writeTgaFile(const std::string& path, unsigned width, unsigned height, const std::vector<uint32_t>& pixels);

// Pixels that differ; diff gets white where they differ and a dimmed copy of a elsewhere.
size_t compareImages(const TgaImage& a, const TgaImage& b, std::vector<uint32_t>& diff);

}  // namespace tools
