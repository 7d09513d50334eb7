// Tools: the base makers of bitmake: raw payloads, finished entries, colour tables and lookups from PPM,
// images and textures from PGM colour indices, samples from PCM WAV.
#include "tools/lib/bitmake/bitmake_makers.h"

#include <charconv>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bitmake/bitmake_sources.h"
#include "tools/lib/sound/sample_sources.h"
#include "tools/lib/text/number_text.h"

namespace tools {
namespace {

[[noreturn]] void bad(const std::string& what, const std::string& why) { throw std::runtime_error(what + ": " + why); }

const std::string& only(const MakerInput& in) {
  if (in.sources.size() != 1) throw std::runtime_error("one source expected");
  return in.path(0);
}

// The first 256 pixels of a PPM as 768 red, green, blue bytes.
Bytes palette(const std::string& path) {
  const Picture p = parsePicture(readSource(path), path);
  if (p.channels != 3) bad(path, "a colour table needs a PPM");
  if (size_t(p.width) * p.height < 256) bad(path, "a colour table needs 256 pixels");
  return Bytes(p.samples.begin(), p.samples.begin() + 768);
}

// Colour indices: a PGM, or a TGA or PPM (with a palette PPM as second source for true colour).
Picture indices(const MakerInput& in) {
  if (in.sources.empty() || in.sources.size() > 2) throw std::runtime_error("one source (and a palette) expected");
  const std::string& path = in.path(0);
  if (isColourPicture(path)) {
    Picture p = colourIndices(path, in.sources.size() == 2 ? in.path(1) : std::string());
    if (p.width > 65535 || p.height > 65535) bad(path, "too large");
    return p;
  }
  if (in.sources.size() != 1) bad(path, "a PGM takes no palette");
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
  for (size_t i = 1; i < in.sources.size(); ++i) tables.push_back(palette(in.path(i)));
  return payloadOf(buildColourLookup(palette(in.path(0)), tables));
}

MadePayload makeImage(const MakerInput& in) {
  const Picture p = indices(in);
  const unsigned cls = in.number("class", 2);
  if (cls < 2 || cls > 4) bad(in.words[0], "image class must be 2, 3 or 4");
  return payloadOf(buildImage({.cls = uint8_t(cls),
                               .width = uint16_t(p.width),
                               .height = uint16_t(p.height),
                               .texels = p.samples,
                               .colourIndex = 255,
                               .method = 0}));
}

MadePayload makeTexture(const MakerInput& in) {
  const Picture p = indices(in);
  unsigned full = 1;
  for (unsigned side = std::max(p.width, p.height); side > 1; side = (side + 1) / 2) ++full;
  const unsigned levels = in.number("levels", 1);
  if (levels < 1 || levels > full) bad(in.words[0], "levels must be 1-" + std::to_string(full));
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

// 16-bit samples of the source: a WAV file, or the word "tone" or "noise" made at `rate` for `ms`.
Sound sampleSource(const MakerInput& in) {
  if (in.sources.size() != 1) throw std::runtime_error("one source expected");
  const std::string& word = in.words[0];
  if (word == "tone" || word == "noise") {
    const unsigned rate = in.number("rate", 22050), ms = in.number("ms", 300);
    const unsigned amplitude = in.number("amplitude", word == "tone" ? 12000 : 8000);
    if (rate < 1000 || rate > 65535) bad(word, "rate must be 1000-65535");
    if (ms < 1 || ms > 60000) bad(word, "ms must be 1-60000");
    if (amplitude > 32767) bad(word, "amplitude must be 0-32767");
    Sound s{.rate = rate, .bits = 16, .samples = {}};
    if (word == "tone") {
      const unsigned hz = in.number("hz", 440);
      if (hz < 1 || hz >= rate / 2) bad(word, "hz must lie between 1 and half the rate");
      s.samples = toneSamples(rate, hz, ms, int(amplitude));
    } else {
      s.samples = noiseSamples(rate, ms, int(amplitude), in.number("seed", 1));
    }
    return s;
  }
  const std::string& path = in.path(0);
  Sound s = parseWav(readSource(path), path);
  if (s.rate < 1 || s.rate > 65535) bad(path, "rate outside 1-65535");
  if (s.bits == 8)
    for (int16_t& v : s.samples) v = int16_t(v * 256);
  return s;
}

// format=0 stores 8-bit PCM, format=1 ADPCM; without the option 8-bit WAVs and made sounds stay 8-bit and
// 16-bit WAVs are ADPCM-coded.
MadePayload makeSample(const MakerInput& in) {
  const Sound s = sampleSource(in);
  const std::string& what = in.words[0];
  if (s.samples.empty()) bad(what, "no samples");
  const bool wav = !(what == "tone" || what == "noise");
  const unsigned format = in.number("format", wav && s.bits == 16 ? 1 : 0);
  if (format > 1) bad(what, "format must be 0 (8-bit PCM) or 1 (ADPCM)");
  SampleSpec desc{.rate = uint16_t(s.rate), .pcm8 = {}, .pcm16 = {}, .method = 0};
  if (format == 0)
    desc.pcm8 = toPcm8(s.samples);
  else
    desc.pcm16 = s.samples;
  return payloadOf(buildSample(desc));
}

constexpr MakerEntry kBaseMakers[] = {
    {"raw", makeRaw, "raw FILE: the file's bytes as the payload (kind 1 class 11)"},
    {"entry", makeEntry, "entry FILE: a finished stored entry, taken as it is"},
    {"colourtable", makeColourTable, "colourtable PPM: the first 256 pixels (kind 1 class 0)"},
    {"lookup", makeLookup, "lookup PPM,PPM0[,PPM1...]: lookup palette and the remap of each colour table"},
    {"image", makeImage,
     "image PGM|TGA|PPM[,PALETTE.ppm] [class=2|3|4]: 2D image of colour indices, magenta index 0 (kind 0)"},
    {"texture", makeTexture,
     "texture PGM|TGA|PPM[,PALETTE.ppm] [levels=N] [flags=N]: texture of colour indices (kind 4)"},
    {"sample", makeSample,
     "sample WAV|tone|noise [format=0|1] [rate=N ms=N hz=N amplitude=N seed=N]: 8-bit PCM or ADPCM (kind 2 class 9)"},
};

}  // namespace

const std::string& MakerInput::path(size_t i) const {
  if (i >= sources.size()) throw std::runtime_error("source " + std::to_string(i + 1) + " missing");
  if (sources[i].empty()) throw std::runtime_error(words[i] + ": not found");
  return sources[i];
}

unsigned MakerInput::number(const std::string& key, unsigned fallback) const {
  read_.insert(key);
  const auto it = options.find(key);
  if (it == options.end()) return fallback;
  const auto value = parseUnsigned(it->second, true);
  if (!value) throw std::runtime_error("option " + key + "=" + it->second + " is not a number");
  return *value;
}

void MakerInput::requireAllOptionsRead() const {
  for (const auto& [key, value] : options)
    if (!read_.contains(key)) throw std::runtime_error("unknown option '" + key + "'");
}

std::span<const MakerEntry> baseMakers() { return kBaseMakers; }

MadePayload payloadOf(const Bytes& stored) {
  if (stored.size() < 10) throw std::runtime_error("stored entry too short");
  const size_t prefix = stored[8] | stored[9] << 8;
  if (10 + prefix > stored.size()) throw std::runtime_error("stored entry prefix too long");
  MadePayload out;
  out.kind = stored[1];
  out.cls = stored[2];
  out.colourIndex = stored[3];
  out.prefix.assign(stored.begin() + 10, stored.begin() + std::ptrdiff_t(10 + prefix));
  out.data.assign(stored.begin() + std::ptrdiff_t(10 + prefix), stored.end());
  return out;
}

MadePayload splitMade(std::vector<BitEntry> made, uint32_t id) {
  MadePayload out;
  std::string list;
  std::set<uint32_t> seen;
  for (BitEntry& e : made) {
    char text[16];
    std::snprintf(text, sizeof text, " %08x", e.id);
    list += text;
    if (!seen.insert(e.id).second) throw std::runtime_error(std::string("entry") + text + " made twice");
    if (e.id == id && !out.stored) {
      out.kind = e.stored.size() > 1 ? e.stored[1] : 0;
      out.cls = e.stored.size() > 2 ? e.stored[2] : 0;
      out.colourIndex = e.stored.size() > 3 ? e.stored[3] : 255;
      out.stored = std::move(e.stored);
    } else {
      out.also.push_back(std::move(e));
    }
  }
  if (!out.stored) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", id);
    throw std::runtime_error(std::string("the line's id ") + text + " is none of the entries made:" + list);
  }
  return out;
}

}  // namespace tools
