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
// Writes a run-length 32-bit TGA (type 10): small files for golden screenshots with flat areas.
bool writeTgaRunLengthFile(const std::string& path, unsigned width, unsigned height,
                           const std::vector<uint32_t>& pixels);

// Pixels that differ by more than `tolerance` in some colour channel; diff gets white there and a dimmed copy
// of a elsewhere. Images of different sizes differ everywhere.
size_t compareImages(const TgaImage& a, const TgaImage& b, std::vector<uint32_t>& diff, int tolerance = 0);
// The largest difference of two 0xAARRGGBB pixels over red, green and blue.
int channelDistance(uint32_t a, uint32_t b);
// True when at most `fraction` of `total` pixels lie beyond the tolerance.
bool imagesMatch(size_t beyond, size_t total, double fraction);

}  // namespace tools
