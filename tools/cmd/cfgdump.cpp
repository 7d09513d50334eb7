// cfgdump: reads a flat configuration file or the grouped files of a pattern with the engine's readers and
// prints the bank; a syntax error ends it with the reader's fatal message and a non-zero exit code.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "core/xmem.h"
#include "core/xsl_id.h"
#include "data/xconfig.h"
#include "tools/lib/text/command_line.h"

namespace {

constexpr unsigned kDumpId = 0xFFFF0FF0;

uint32_t u32(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A name for a CRC from the name table, which reading the bank filled; the CRC in hex when unknown.
std::string nameOf(uint32_t crc) {
  if (const char* name = GLslIdGetFromCRC32(crc)) return name;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08x", crc);
  return buffer;
}

void printFlat(const unsigned char* block) {
  const unsigned char* payload = block + block[0];
  const uint32_t count = u32(payload + 4);
  std::printf("flat bank, %u entries\n", count);
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char* e = payload + 8 + i * 12;
    std::printf("%s(%d) = %u (0x%x)\n", nameOf(u32(e)).c_str(), int32_t(u32(e + 4)), u32(e + 8), u32(e + 8));
  }
}

void printExtEntry(const unsigned char* payload, const unsigned char* e) {
  const uint32_t value = u32(e + 12);
  std::printf("  %s(%d) = ", nameOf(u32(e)).c_str(), int32_t(u32(e + 4)));
  switch (u32(e + 8)) {
    case kConfigInt:
      std::printf("integer %d (0x%x)\n", int32_t(value), value);
      break;
    case kConfigFloat: {
      float f;
      std::memcpy(&f, &value, 4);
      std::printf("float %g\n", double(f));
      break;
    }
    case kConfigString:
      std::printf("string \"%s\"\n", reinterpret_cast<const char*>(payload + value));
      break;
    default:
      std::printf("reference %s\n", nameOf(value).c_str());
  }
}

void printGrouped(const unsigned char* block) {
  const unsigned char* payload = block + block[0];
  const uint32_t groups = u32(payload + 4);
  std::printf("grouped bank, %u groups\n", groups);
  for (uint32_t g = 0; g < groups; ++g) {
    const unsigned char* table = payload + u32(payload + 12 + g * 8);
    std::printf("%s:\n", nameOf(u32(payload + 8 + g * 8)).c_str());
    for (uint32_t i = 0; i < u32(table); ++i) printExtEntry(payload, table + 4 + i * 16);
  }
}

bool groupedByName(std::string_view target) {
  return target.find_first_of("*?") != std::string_view::npos ||
         (target.size() > 6 && target.substr(target.size() - 6) == ".enemy");
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view mode;
  if (argc == 3) mode = argv[1];
  const char* target = argv[argc - 1];
  // The last word is the file: one that reads as an option ("--help", "--bogus") is a usage error, as in the
  // other tools, not a missing file.
  if ((argc != 2 && argc != 3) || (argc == 3 && mode != "--flat" && mode != "--grouped") || tools::isOption(target)) {
    std::fprintf(stderr,
                 "usage: cfgdump [--flat|--grouped] FILE|PATTERN\n"
                 "  see docs/modding.md\n");
    return tools::kExitBadUsage;
  }
  const bool grouped = mode.empty() ? groupedByName(target) : mode == "--grouped";
  GLmemInit(1024 * 1024);  // banks are published in the memory cache
  const int code = tools::runTool("cfgdump", std::cerr, [&] {
    if (grouped) {
      GLconfigExtRead(kDumpId, target);
      printGrouped(GLconfigBlock(kDumpId));
    } else {
      GLconfigRead(kDumpId, target);
      printFlat(GLconfigBlock(kDumpId));
    }
    return 0;
  });
  configReadExit();
  GLmemExit();
  return code;
}
