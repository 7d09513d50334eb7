// Fuzz target: bitmake's makers on a source file of any content: text lines, glyph sources, colour pictures
// (PPM and TGA against a fixed palette), WAV samples, made tones and cut-scene descriptions. Bad input must end in a
// maker error.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tools/lib/bit/bit_writer.h"
#include "tools/lib/bitmake/bitmake_manifest.h"
#include "tools/lib/render/font_entries.h"

namespace {

// The folder of the source files, with a 256-colour palette in it, for the life of the process; in memory
// where the system offers a memory file system (a file written per run is slow on disk).
struct Folder {
  std::string path;
  Folder() {
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    const auto dir = base / ("quelm-fuzz-makers-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string ppm = "P6 256 1 255\n";
    const tools::Bytes rgb = tools::testPalette();
    ppm.append(rgb.begin(), rgb.end());
    tools::writeFile((dir / "pal.ppm").string(), tools::Bytes(ppm.begin(), ppm.end()));
    path = dir.string();
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const std::string& folder() {
  static const Folder f;
  return f.path;
}

// The manifest line for each selector byte; "src" names the fuzz input written as a file.
constexpr const char* kLines[] = {
    "1 - - - auto - text src.txt",
    "1 - - - auto - font src.txt height=3",
    "1 - - - auto - font src.txt height=9 kind=8 palette=2",
    "1 - - - auto - image src.ppm,pal.ppm",
    "1 - - - auto - texture src.tga,pal.ppm levels=2",
    "1 - - - auto - image src.tga,pal.ppm class=3",
    "1 - - - auto - sample src.wav",
    "1 - - - auto - sample src.wav format=1",
    "1 - - - auto - sample src.wav format=0",
    "1 - - - auto - cutscene src.txt",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string line = kLines[data[0] % std::size(kLines)];
  const size_t at = line.find("src.");
  const std::string name = line.substr(at, line.find_first_of(" ,", at) - at);
  tools::writeFile(folder() + "/" + name, tools::Bytes(data + 1, data + size));
  tools::BuildOptions options;
  options.sourceDirs = {folder()};
  try {
    tools::writeReleaseBit(tools::buildEntries(tools::parseManifest(line, "fuzz"), options, "fuzz"));
  } catch (const std::runtime_error&) {
  }
  return 0;
}
