// Natives: text files by handle (a table of open files; 0 = failure). Game paths may use backslashes and
// any case; CR LF reads as LF.
#include <cstdio>
#include <optional>
#include <string>

#include "natives/xsl_natives.h"
#include "platform/files.h"

namespace xsl_nat_textfile {
namespace {
constexpr TXslNativeName kNames[] = {
    {"fC_textfileopen", SL_nativeArity(&fC_textfileopen)},
    {"fB_textfileclose", SL_nativeArity(&fB_textfileclose)},
    {"fC_textfileread", SL_nativeArity(&fC_textfileread)},
    {"fC_textfilewrite", SL_nativeArity(&fC_textfilewrite)},
};
// 'C' - 'A' is 2, the parameter count of fC_textfileopen; a mismatch stops the build.
static_assert(SL_nativeNamesFit(kNames));

// Handle h owns slot h - 1; a null slot is free.
std::FILE* gFiles[kSlTextFiles] = {};

// Handle 0, the failed open, falls outside the range and gives null like a closed one.
std::FILE* fileOf(int handle) { return handle >= 1 && handle <= kSlTextFiles ? gFiles[handle - 1] : nullptr; }
}  // namespace
}  // namespace xsl_nat_textfile

int fC_textfileopen(TXslString& path, int mode) {
  using namespace xsl_nat_textfile;
  const TXslCText game(path);
  // The lowest free slot wins, so a closed handle's number can return for another file.
  int slot = 0;
  while (slot < kSlTextFiles && gFiles[slot]) ++slot;
  if (slot == kSlTextFiles) return 0;
  std::string real;
  if (mode == 0) {
    const std::optional<std::string> found = platform::resolveExisting(game.text);
    if (!found) return 0;
    real = *found;
  } else {
    real = platform::resolveForCreate(game.text);
  }
  // Binary modes keep the C library from translating line ends; fC_textfileread folds CR LF
  // itself.
  std::FILE* f = std::fopen(real.c_str(), mode == 0 ? "rb" : mode == 1 ? "wb" : "ab");
  if (!f) return 0;
  gFiles[slot] = f;
  return slot + 1;
}

void fB_textfileclose(int handle) {
  using namespace xsl_nat_textfile;
  if (std::FILE* f = fileOf(handle)) {
    std::fclose(f);
    // Frees the slot and turns a second close into a no-op.
    gFiles[handle - 1] = nullptr;
  }
}

int fC_textfileread(int handle, TXslString& line) {
  using namespace xsl_nat_textfile;
  // Reset before the handle check, so a bad handle also leaves the line empty.
  line.length = 0;
  std::FILE* f = fileOf(handle);
  if (!f) return 0;
  // With capacity 3, "abc\n" reads as "abc", then as "\n".
  while (line.length < line.capacity) {
    int c = std::getc(f);
    if (c == EOF) break;
    if (c == '\r') {
      const int next = std::getc(f);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        // A lone CR stays in the line; the byte read ahead goes back for the next turn.
        std::ungetc(next, f);
      }
    }
    line.text()[line.length++] = char(c);
    if (c == '\n') break;
  }
  // A blank line still holds its newline and gives 1.
  return line.length ? 1 : 0;
}

int fC_textfilewrite(int handle, TXslString& text) {
  using namespace xsl_nat_textfile;
  std::FILE* f = fileOf(handle);
  if (!f) return 0;
  // No newline is added; a short write gives 0, an empty text 1.
  return std::fwrite(text.text(), 1, text.length, f) == text.length ? 1 : 0;
}

void GLslTextFilesCloseAll() {
  for (int h = 1; h <= kSlTextFiles; ++h) fB_textfileclose(h);
}
