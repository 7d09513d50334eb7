// wavtone: writes a mono PCM WAV of a sine tone that fades out; the content build makes its demo sound with it.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "tools/lib/bitmake/bitmake_sources.h"

namespace {

// Synthesises a sine tone whose amplitude falls in a straight line towards zero and saves it as a
// WAV. main checks the arguments with parse, fills the samples, then leaves the file format to
// makeWav.
bool parse(std::string_view text, unsigned& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  unsigned rate = 0, hertz = 0, ms = 0, bits = 0;
  if (argc != 6 || !parse(argv[2], rate) || !parse(argv[3], hertz) || !parse(argv[4], ms) || !parse(argv[5], bits) ||
      rate < 1000 || rate > 65535 || ms > 10000 || (bits != 8 && bits != 16)) {
    std::fprintf(stderr,
                 "usage: wavtone OUT.wav RATE HERTZ MILLISECONDS 8|16\n"
                 "  see docs/modding.md\n");
    return 2;
  }
  tools::Sound s;
  s.rate = rate;
  s.bits = bits;
  // The argument limits keep the product at or below 655,350,000, within 32 bits. 22050 Hz for 500
  // ms gives 11025 samples.
  const unsigned count = rate * ms / 1000;
  // The 8-bit peak stays inside a signed byte although samples are held as int16_t.
  const double peak = bits == 8 ? 100.0 : 26000.0;
  for (unsigned i = 0; i < count; ++i) {
    // A count of zero skips the loop, so the division never sees it.
    const double fade = 1.0 - double(i) / count;
    s.samples.push_back(int16_t(std::lround(peak * fade * std::sin(2 * M_PI * hertz * i / rate))));
  }
  if (!tools::writeFile(argv[1], tools::makeWav(s))) {
    std::fprintf(stderr, "wavtone: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
