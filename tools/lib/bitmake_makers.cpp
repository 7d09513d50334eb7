// Tools: the base makers of bitmake: raw payloads, finished entries, colour tables and lookups from PPM,
// images and textures from PGM colour indices, samples from PCM WAV.
#include "tools/lib/bitmake_makers.h"

#include <charconv>
#include <stdexcept>

#include "tools/lib/bit_entries.h"
#include "tools/lib/bitmake_sources.h"

namespace tools {
namespace {

// Makers check how many sources they were given, read and check the files, then either fill a
// MadePayload directly or let an entry builder produce a stored entry, which payloadOf splits
// again into prefix and data. Picture sides, image class and level count are range-checked before
// they are narrowed to the builders' field types. Failures leave as std::runtime_error.
[[noreturn]] void bad(const std::string& what, const std::string& why) { throw std::runtime_error(what + ": " + why); }

// Returns a reference into the input, valid as long as the MakerInput lives.
const std::string& only(const MakerInput& in) {
  if (in.sources.size() != 1) throw std::runtime_error("one source expected");
  return in.sources[0];
}

// The first 256 pixels of a PPM as 768 red, green, blue bytes.
Bytes palette(const std::string& path) {
  const Picture p = parsePicture(readSource(path), path);
  if (p.channels != 3) bad(path, "a colour table needs a PPM");
  // The product is taken in size_t rather than unsigned. A 16 x 16 picture just passes with 256
  // pixels, and pixels past the first 256 are ignored.
  if (size_t(p.width) * p.height < 256) bad(path, "a colour table needs 256 pixels");
  return Bytes(p.samples.begin(), p.samples.begin() + 768);
}

// Grey samples serve as colour indices unchanged. The limit on the sides lets callers narrow them
// to uint16_t without loss.
Picture indices(const std::string& path) {
  Picture p = parsePicture(readSource(path), path);
  if (p.channels != 1) bad(path, "colour indices need a PGM");
  if (p.width > 65535 || p.height > 65535) bad(path, "too large");
  return p;
}

MadePayload makeRaw(const MakerInput& in) {
  MadePayload out;
  out.data = readSource(only(in));
  return out;
}

MadePayload makeEntry(const MakerInput& in) {
  const std::string& path = only(in);
  Bytes stored = readSource(path);
  if (stored.size() < 10) bad(path, "a stored entry has at least 10 bytes");
  MadePayload out;
  // The header fields are copied before the move below gives the bytes away. The whole file,
  // header included, ends up in stored, and data stays empty.
  out.kind = stored[1];
  out.cls = stored[2];
  out.colourIndex = stored[3];
  out.stored = std::move(stored);
  return out;
}

MadePayload makeColourTable(const MakerInput& in) {
  MadePayload out;
  out.cls = 0;
  out.data = palette(only(in));
  return out;
}

// Sources: the lookup palette, then colour table 0, 1 ... whose remap tables follow it.
MadePayload makeLookup(const MakerInput& in) {
  if (in.sources.size() < 2) throw std::runtime_error("a lookup needs its palette and at least one colour table");
  std::vector<Bytes> tables;
  for (size_t i = 1; i < in.sources.size(); ++i) tables.push_back(palette(in.sources[i]));
  return payloadOf(buildColourLookup(palette(in.sources[0]), tables));
}

MadePayload makeImage(const MakerInput& in) {
  const Picture p = indices(only(in));
  const unsigned cls = in.number("class", 2);
  if (cls < 2 || cls > 4) bad(only(in), "image class must be 2, 3 or 4");
  // Method 0 matters here: payloadOf splits the bytes as they stand and unpacks nothing.
  return payloadOf(buildImage({.cls = uint8_t(cls),
                               .width = uint16_t(p.width),
                               .height = uint16_t(p.height),
                               .texels = p.samples,
                               .colourIndex = 255,
                               .method = 0}));
}

MadePayload makeTexture(const MakerInput& in) {
  const Picture p = indices(only(in));
  // Counts the levels down to a side of 1, halving the longer side and rounding up: 256 allows 9
  // levels, and 5 goes 5, 3, 2, 1 and allows 4.
  unsigned full = 1;
  for (unsigned side = std::max(p.width, p.height); side > 1; side = (side + 1) / 2) ++full;
  const unsigned levels = in.number("levels", 1);
  if (levels < 1 || levels > full) bad(only(in), "levels must be 1-" + std::to_string(full));
  return payloadOf(buildTexture({.kind = 4,
                                 .width = uint16_t(p.width),
                                 .height = uint16_t(p.height),
                                 .levels = uint16_t(levels),
                                 .flags = in.number("flags", 0),
                                 .texels = p.samples,
                                 .given = {},
                                 .colourIndex = 255,
                                 .method = 0}));
}

MadePayload makeSample(const MakerInput& in) {
  const std::string& path = only(in);
  const Sound s = parseWav(readSource(path), path);
  SampleSpec spec{.rate = uint16_t(s.rate), .pcm8 = {}, .pcm16 = {}, .method = 0};
  if (s.bits == 8) {
    // 8-bit samples arrive as -128..127, so the narrowing keeps their values.
    for (const int16_t v : s.samples) spec.pcm8.push_back(int8_t(v));
    // Without this an 8-bit file with no samples would reach the builder with both sample lists
    // empty.
    if (spec.pcm8.empty()) bad(path, "no samples");
  } else {
    spec.pcm16 = s.samples;
  }
  return payloadOf(buildSample(spec));
}

constexpr MakerEntry kBaseMakers[] = {
    {"raw", makeRaw, "raw FILE: the file's bytes as the payload (kind 1 class 11)"},
    {"entry", makeEntry, "entry FILE: a finished stored entry, taken as it is"},
    {"colourtable", makeColourTable, "colourtable PPM: the first 256 pixels (kind 1 class 0)"},
    {"lookup", makeLookup, "lookup PPM,PPM0[,PPM1...]: lookup palette and the remap of each colour table"},
    {"image", makeImage, "image PGM [class=2|3|4]: 2D image of colour indices (kind 0)"},
    {"texture", makeTexture, "texture PGM [levels=N] [flags=N]: texture of colour indices (kind 4)"},
    {"sample", makeSample, "sample WAV: 8- or 16-bit mono PCM (kind 2 class 9)"},
};

}  // namespace

unsigned MakerInput::number(const std::string& key, unsigned fallback) const {
  const auto it = options.find(key);
  if (it == options.end()) return fallback;
  std::string_view text = it->second;
  int base = 10;
  // std::from_chars takes no base prefix, so it is cut off first: "0x1F" and "$1F" both give 31.
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  } else if (text.starts_with('$')) {
    text.remove_prefix(1);
    base = 16;
  }
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Trailing characters ("12a"), a sign, a value too large for unsigned and a bare "0x" are all
  // refused.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty())
    throw std::runtime_error("option " + key + "=" + it->second + " is not a number");
  return value;
}

std::span<const MakerEntry> baseMakers() { return kBaseMakers; }

MadePayload payloadOf(const Bytes& stored) {
  if (stored.size() < 10) throw std::runtime_error("stored entry too short");
  // The prefix length is stored low byte first. In a 40-byte entry with 4 and 0 here, the prefix
  // is bytes 10 to 13 and the data the 26 bytes from 14 on.
  const size_t prefix = stored[8] | stored[9] << 8;
  // Checked before the iterators below are formed. Equality is allowed and gives empty data.
  if (10 + prefix > stored.size()) throw std::runtime_error("stored entry prefix too long");
  MadePayload out;
  out.kind = stored[1];
  out.cls = stored[2];
  out.colourIndex = stored[3];
  out.prefix.assign(stored.begin() + 10, stored.begin() + std::ptrdiff_t(10 + prefix));
  out.data.assign(stored.begin() + std::ptrdiff_t(10 + prefix), stored.end());
  return out;
}

}  // namespace tools
