// samplewav: writes a sample entry of BIT containers as a WAV file, decoded as the game decodes it, so that it
// can be heard with any audio player.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/xmem.h"
#include "data/xbit.h"
#include "sound/xsound_a3d.h"
#include "tools/lib/sound/sample_sources.h"
#include "tools/lib/text/number_text.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: samplewav id out.wav [!]file...\n"
               "  writes sample entry id (kind 2, class 9) of the merged containers as a WAV file\n"
               "  see docs/modding.md\n");
  return 2;
}

bool parseId(std::string_view text, unsigned& id) {
  const auto value = tools::parseUnsigned(text);
  if (value) id = *value;
  return value.has_value();
}

}  // namespace

int main(int argc, char** argv) {
  unsigned id = 0;
  if (argc < 4 || !parseId(argv[1], id)) return usage();
  GLmemInit(32 << 20);
  for (int i = 3; i < argc; ++i) GLbitFilePath(argv[i]);
  GLbitNoError = true;
  const void* entry = GLbitGet(id, 0, 2, 9);
  if (!entry) {
    std::fprintf(stderr, "samplewav: no entry %x\n", id);
    return 1;
  }
  std::string error;
  const tools::Bytes wav = tools::sampleWav(GLsoundSamplePayload(entry, GLmemLength(entry)), error);
  if (wav.empty()) {
    std::fprintf(stderr, "samplewav: entry %x: %s\n", id, error.c_str());
    return 1;
  }
  if (!tools::writeFile(argv[2], wav)) {
    std::fprintf(stderr, "samplewav: cannot write %s\n", argv[2]);
    return 1;
  }
  GLbitExit();
  GLmemExit();
  return 0;
}
