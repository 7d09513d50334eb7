// bitdump: lists BIT containers as the game sees them (one file, or the merged view of several) and
// extracts entries, unpacked or as stored.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/xmem.h"
#include "data/xbit.h"
#include "tools/lib/text/command_line.h"
#include "tools/lib/text/number_text.h"

namespace {

// Opens the named containers in order into one merged view, then either lists its entries or
// writes a single entry out. Before any output, the run checks that every file opened and that
// none is damaged. Extraction takes one of two paths: -x goes through the engine's loader and
// gives the loaded entry, while -r reads the bytes straight from the container at the entry's
// offset. Bad usage returns 2, a failed run 1.
int usage() {
  std::fprintf(stderr,
               "usage: bitdump [-x id | -r id] [-o FILE] [!]file...\n"
               "  lists the merged entries of the files in open order ('!' marks a priority file)\n"
               "  -x id  writes the entry as the game loads it (no display format) to FILE or redirected stdout\n"
               "  -r id  writes the stored bytes of the entry to FILE or redirected stdout\n"
               "  see docs/modding.md\n");
  return 2;
}

// Leaves id untouched when the text is refused. A hex id needs its 0x, although the listing prints
// ids without one: "1f" is refused and "0x1f" is 31.
bool parseId(std::string_view text, unsigned& id) {
  const auto value = tools::parseUnsigned(text);
  if (value) id = *value;
  return value.has_value();
}

// Unpacks a stamp held in 32 bits, from the top: 7 bits of years since 1980, 4 of month counted
// from 0, 5 of day, 5 of hour, 6 of minute and 5 of seconds in steps of two. A year field of 44
// with a month field of 0 prints as 2024-01, and a seconds field of 15 as 30.
std::string date(unsigned s) {
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", (s >> 25) + 1980, ((s >> 21) & 15) + 1,
                (s >> 16) & 31, (s >> 11) & 31, (s >> 5) & 63, (s & 31) * 2);
  return text;
}

// Writes an entry's bytes to FILE, or to stdout when it is not a terminal (binary there would garble it).
bool writeAll(const void* data, size_t size, const std::string& path) {
  // Flushing here brings out a write error that would otherwise show up only after success had
  // been returned.
  if (path.empty()) return std::fwrite(data, 1, size, stdout) == size && std::fflush(stdout) == 0;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "bitdump: cannot write %s\n", path.c_str());
    return false;
  }
  const bool ok = std::fwrite(data, 1, size, f) == size;
  // The close comes first in the condition so that it runs even after a short write. It can fail
  // itself, since buffered bytes may reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

void list() {
  std::printf("%-8s %4s %5s %6s %6s %8s %8s %-19s %s\n", "id", "kind", "class", "method", "colour", "stored",
              "unpacked", "stamp", "file / name");
  TXbitEntryInfo e;
  for (int i = 0; GLbitEntryInfo(i, e); ++i) {
    unsigned char head[10] = {};
    unsigned size = 0;
    const int fd = GLbitFind(e.id, &size);
    // The kind, class, method, colour and unpacked size come from the entry's first ten stored
    // bytes. If those cannot be read in full, the unpacked column shows "?".
    const bool known = fd >= 0 && size >= sizeof head && ::pread(fd, head, sizeof head, off_t(e.offset)) == 10;
    // The size is stored low byte first: 10 27 00 00 in hex is 10000. The top byte is made
    // unsigned before its shift, so a value of 128 or more does not run into an int's sign bit.
    const unsigned unpacked = head[4] | head[5] << 8 | head[6] << 16 | unsigned(head[7]) << 24;
    const char* name = GLbitSeek(e.id);
    std::printf("%08x %4u %5u %6u %6u %8u %8s %-19s %s%s  %s\n", e.id, head[1], head[2], head[0], head[3], e.size,
                known ? std::to_string(unpacked).c_str() : "?", date(e.stamp).c_str(),
                GLbitFilePriority(e.file) ? "!" : "", GLbitFileEnum(e.file), name ? name : "-");
  }
}

}  // namespace

int run(int argc, char** argv) {
  char mode = 0;
  unsigned id = 0;
  std::vector<std::string> files;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-x" || arg == "-r") {
      if (++i == argc || !parseId(argv[i], id)) return usage();
      mode = arg[1];
    } else if (arg == "-o") {
      if (++i == argc) return usage();
      out = argv[i];
    } else if (tools::isOption(arg)) {
      return usage();
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.empty() || (!out.empty() && mode == 0)) return usage();
  if (mode != 0 && out.empty() && ::isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "bitdump: -%c writes binary: redirect stdout or give -o FILE\n", mode);
    return 2;
  }
  GLmemInit(64 * 1024 * 1024);
  for (const std::string& file : files) {
    // The open call's result is not used here. The files already open are counted first, and the
    // new one must then appear at that index.
    int count = 0;
    while (GLbitFileEnum(count)) ++count;
    GLbitFilePath(file.c_str());
    if (!GLbitFileEnum(count)) {
      std::fprintf(stderr, "bitdump: %s: not found or not a BIT container\n", file.c_str());
      return 1;
    }
  }
  // Goes through all the files before giving up, so one run names every damaged one.
  int failed = 0;
  for (int i = 0; GLbitFileEnum(i); ++i)
    if (GLbitFileDamaged(i)) {
      std::fprintf(stderr, "bitdump: %s: damaged\n", GLbitFileEnum(i));
      failed = 1;
    }
  if (failed) return 1;

  if (mode == 'x') {
    GLbitNoError = true;
    void* entry = GLbitGet(id, 0, kBitAny, kBitAny);
    if (!entry) {
      std::fprintf(stderr, "bitdump: entry %08x missing or damaged\n", id);
      return 1;
    }
    return writeAll(entry, GLmemLength(entry), out) ? 0 : 1;
  }
  if (mode == 'r') {
    unsigned size = 0;
    const int fd = GLbitFind(id, &size);
    TXbitEntryInfo e{};
    // The empty body is intended: the loop stops with e on the wanted entry, or at the end of the
    // list, which the id comparison below detects.
    for (int i = 0; GLbitEntryInfo(i, e) && e.id != id; ++i) {
    }
    std::vector<unsigned char> bytes(size);
    if (fd < 0 || e.id != id || ::pread(fd, bytes.data(), size, off_t(e.offset)) != ssize_t(size)) {
      std::fprintf(stderr, "bitdump: entry %08x missing or unreadable\n", id);
      return 1;
    }
    return writeAll(bytes.data(), bytes.size(), out) ? 0 : 1;
  }
  list();
  GLbitExit();
  GLmemExit();
  return 0;
}

int main(int argc, char** argv) {
  return tools::runTool("bitdump", std::cerr, [&] { return run(argc, argv); });
}
