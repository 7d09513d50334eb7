// Fuzz target: the tools' TGA reader on arbitrary files; a read either fails cleanly or gives a whole image.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tools/lib/render/tga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tools::TgaImage img;
  std::string error;
  if (tools::readTga(std::span<const unsigned char>(data, size), img, error) &&
      img.pixels.size() != size_t(img.width) * img.height)
    __builtin_trap();
  return 0;
}
