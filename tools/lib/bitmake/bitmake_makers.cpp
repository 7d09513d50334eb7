// Tools: the base makers of bitmake: raw payloads, finished entries, colour tables and lookups from PPM,
// images and textures from PGM colour indices, samples from PCM WAV.
#include "tools/lib/bitmake/bitmake_makers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bitmake/bitmake_sources.h"
#include "tools/lib/render/tga.h"
#include "tools/lib/sound/sample_sources.h"
#include "tools/lib/text/number_text.h"

namespace tools {
namespace bitmake_makers {
namespace {

// Turns one manifest line, held in a MakerInput, into a MadePayload. Each maker reads its sources
// and options through MakerInput, checks them and throws a runtime_error naming the culprit. Raw
// files and colour tables fill in the payload data directly; images, lookups and samples are built
// as stored entries and taken apart again by payloadOf. Textures can yield several entries, which
// splitMade divides into the line's own entry and the extra ones. MakerInput notes each option key
// that is asked for, so requireAllOptionsRead makes sense only after the maker has run.
[[noreturn]] void bad(const std::string& what, const std::string& why) { throw std::runtime_error(what + ": " + why); }

// The returned reference points into the input's sources and lives only as long as they do.
const std::string& only(const MakerInput& in) {
  if (in.sources.size() != 1) throw std::runtime_error("one source expected");
  return in.path(0);
}

// The first 256 pixels of a PPM as 768 red, green, blue bytes.
Bytes palette(const std::string& path) {
  const Picture p = parsePicture(readSource(path), path);
  if (p.channels != 3) bad(path, "a colour table needs a PPM");
  if (size_t(p.width) * p.height < 256) bad(path, "a colour table needs 256 pixels");
  // 256 pixels of three bytes; further pixels are ignored. The size check above keeps the range
  // inside the samples.
  return Bytes(p.samples.begin(), p.samples.begin() + 768);
}

// Colour indices: a PGM, or a TGA or PPM (with a palette PPM as second source for true colour).
Picture indices(const MakerInput& in) {
  if (in.sources.empty() || in.sources.size() > 2) throw std::runtime_error("one source (and a palette) expected");
  const std::string& path = in.path(0);
  if (isColourPicture(path)) {
    // An empty palette path is enough for a TGA that already holds indices; colourIndices refuses
    // true colour without a palette.
    Picture p = colourIndices(path, in.sources.size() == 2 ? in.path(1) : std::string());
    if (p.width > 65535 || p.height > 65535) bad(path, "too large");
    return p;
  }
  if (in.sources.size() != 1) bad(path, "a PGM takes no palette");
  Picture p = parsePicture(readSource(path), path);
  if (p.channels != 1) bad(path, "colour indices need a PGM");
  // Image and texture headers hold 16-bit sizes, so larger pictures must stop here, before
  // makeImage narrows them.
  if (p.width > 65535 || p.height > 65535) bad(path, "too large");
  return p;
}

MadePayload makeRaw(const MakerInput& in) {
  MadePayload out;
  // Only the data is set; kind, class and colour index keep the defaults of MadePayload.
  out.data = readSource(only(in));
  return out;
}

MadePayload makeEntry(const MakerInput& in) {
  const std::string& path = only(in);
  Bytes stored = readSource(path);
  // Makes sure that the header bytes read below exist.
  if (stored.size() < 10) bad(path, "a stored entry has at least 10 bytes");
  MadePayload out;
  out.kind = stored[1];
  out.cls = stored[2];
  out.colourIndex = stored[3];
  // Must follow the header reads, since the move takes the bytes away.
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
  // Source 0 is the lookup palette, so source i supplies colour table i - 1.
  for (size_t i = 1; i < in.sources.size(); ++i) tables.push_back(palette(in.path(i)));
  return payloadOf(buildColourLookup(palette(in.path(0)), tables));
}

MadePayload makeImage(const MakerInput& in) {
  const Picture p = indices(in);
  const unsigned cls = in.number("class", 2);
  // Checked as a full unsigned number, because a cast to one byte first would let 258 pass as 2.
  if (cls < 2 || cls > 4) bad(in.words[0], "image class must be 2, 3 or 4");
  // Method 0 stores the data as it is, so payloadOf can cut the finished entry back into prefix
  // and plain data.
  return payloadOf(buildImage({.cls = uint8_t(cls),
                               .width = uint16_t(p.width),
                               .height = uint16_t(p.height),
                               .texels = p.samples,
                               .colourIndex = 255,
                               .method = 0}));
}

// True-colour pixels (0xAARRGGBB) of a TGA or PPM; a PPM is opaque.
std::vector<uint32_t> colourPixels(const std::string& path, unsigned& w, unsigned& h) {
  std::vector<uint32_t> px;
  if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".tga") == 0) {
    TgaImage tga;
    std::string error;
    if (!readTgaFile(path, tga, error)) bad(path, error);
    // A TGA with indices is refused, because direct colour needs the pixel colours themselves.
    if (!tga.indices.empty()) bad(path, "a direct-colour texture needs a true-colour TGA");
    w = tga.width, h = tga.height;
    return tga.pixels;
  }
  const Picture p = parsePicture(readSource(path), path);
  if (p.channels != 3) bad(path, "a direct-colour texture needs a PPM or TGA");
  w = p.width, h = p.height;
  for (size_t i = 0; i + 2 < p.samples.size(); i += 3)
    px.push_back(0xFF000000u | uint32_t(p.samples[i]) << 16 | uint32_t(p.samples[i + 1]) << 8 | p.samples[i + 2]);
  return px;
}

// The second source's grey as the alpha of every pixel (a picture with its own alpha keeps none of it).
void withAlpha(std::vector<uint32_t>& px, unsigned w, unsigned h, const std::string& path) {
  const Picture a = parsePicture(readSource(path), path);
  // Equal sizes let the loop below use one index for both pictures.
  if (a.channels != 1 || a.width != w || a.height != h) bad(path, "the alpha must be a PGM of the picture's size");
  for (size_t i = 0; i < px.size(); ++i) px[i] = (px[i] & 0xFFFFFFu) | uint32_t(a.samples[i]) << 24;
}

// Direct-colour texels of a texture kind (flag 0x10000 5-6-5, 0x20000 1-5-5-5, 0x40000 4-4-4-4, 0x80000 8-8-8-8).
Bytes directTexels(const std::vector<uint32_t>& px, uint32_t flag) {
  // Keeps the top bits of each channel and drops the rest. For 5-6-5, 0xFFFF8040 has red 255,
  // green 128 and blue 64, which become 31, 32 and 8, so the texel is 0xFC08.
  Bytes out;
  for (const uint32_t c : px) {
    const uint32_t a = c >> 24, r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    // No case below matches 8-8-8-8, so the pixel keeps this value.
    uint32_t v = c;
    if (flag == 0x10000) v = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    if (flag == 0x20000) v = (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    if (flag == 0x40000) v = (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
    // Writes the low byte first: 0xFC08 is stored as 08 FC, and an 8-8-8-8 texel as blue, green,
    // red, alpha.
    for (unsigned k = 0; k < (flag == 0x80000 ? 4u : 2u); ++k) out.push_back(uint8_t(v >> (8 * k)));
  }
  return out;
}

// A picture on its way to buildTexture. The flags decide how many bytes a texel takes, so they
// must stay in step with the texels; halved relies on this to find its source bytes.
struct TexelImage {
  unsigned width = 0, height = 0;
  uint32_t flags = 0;
  Bytes texels;
};

// The texels the options ask for: colour indices (with format=alpha, pairs of index and the second source's
// grey as alpha), or direct colour in format=565|1555|4444|8888.
TexelImage texelsOf(const MakerInput& in) {
  const std::string format = in.text("format");
  TexelImage t;
  t.flags = in.number("flags", 0);
  // Without a format the samples are one-byte colour indices, and the flags option is passed on
  // unchanged.
  if (format.empty()) {
    const Picture p = indices(in);
    return {p.width, p.height, t.flags, p.samples};
  }
  if (format == "alpha") {
    if (in.sources.size() != 2) bad(in.words[0], "format=alpha needs the indices and an alpha PGM");
    const Picture p = parsePicture(readSource(in.path(0)), in.path(0));
    const Picture a = parsePicture(readSource(in.path(1)), in.path(1));
    if (p.channels != 1 || a.channels != 1 || p.width != a.width || p.height != a.height)
      bad(in.words[0], "format=alpha needs two PGMs of one size");
    // Flag 2 makes textureTexelBytes count two bytes per texel, matching the pairs pushed below.
    t.width = p.width, t.height = p.height, t.flags |= 2;
    // Interleaves the two pictures: indices 5, 6 with alphas 255, 0 become 5, 255, 6, 0.
    for (size_t i = 0; i < p.samples.size(); ++i) t.texels.push_back(p.samples[i]), t.texels.push_back(a.samples[i]);
    return t;
  }
  const std::pair<const char*, uint32_t> kinds[] = {
      {"565", 0x10000}, {"1555", 0x20000}, {"4444", 0x40000}, {"8888", 0x80000}};
  for (const auto& [name, flag] : kinds)
    if (format == name) {
      if (in.sources.size() > 2) bad(in.words[0], "a direct-colour texture takes a picture and an alpha PGM");
      // Also sets the width and height, which withAlpha then compares with the alpha picture.
      auto px = colourPixels(in.path(0), t.width, t.height);
      if (in.sources.size() == 2) withAlpha(px, t.width, t.height, in.path(1));
      t.flags |= flag;
      t.texels = directTexels(px, flag);
      return t;
    }
  // Reached only when no format name matched; bad never returns, so no value is needed here.
  bad(in.words[0], "format must be 565, 1555, 4444, 8888 or alpha");
}

// Every second texel of every second row.
TexelImage halved(const TexelImage& t) {
  const unsigned bytes = textureTexelBytes(t.flags);
  // A side of 1 stays 1. Odd sides round down: width 5 gives 2, taken from columns 0 and 2. Texels
  // are copied whole and not averaged, so colour indices remain valid.
  TexelImage h{std::max(1u, t.width / 2), std::max(1u, t.height / 2), t.flags, {}};
  for (unsigned y = 0; y < h.height; ++y)
    for (unsigned x = 0; x < h.width; ++x)
      for (unsigned b = 0; b < bytes; ++b) h.texels.push_back(t.texels[(size_t(2 * y) * t.width + 2 * x) * bytes + b]);
  return h;
}

Bytes storedTexture(const TexelImage& t, unsigned levels) {
  unsigned full = 1;
  // Counts the levels down to a side of 1, rounding halves up: 5, 3, 2, 1 makes four.
  for (unsigned side = std::max(t.width, t.height); side > 1; side = (side + 1) / 2) ++full;
  if (t.width > 65535 || t.height > 65535) throw std::runtime_error("texture too large");
  // The level count is capped for this picture's own size, because makeTexture checks it only
  // against the finest one. With levels=4 an 8x8 source has all four, but its 4x4 half gets three.
  return buildTexture({.kind = 4,
                       .width = uint16_t(t.width),
                       .height = uint16_t(t.height),
                       .levels = uint16_t(std::min(levels, full)),
                       .flags = t.flags,
                       .texels = t.texels,
                       .given = {},
                       .colourIndex = 255,
                       .method = 0});
}

// variants=N (1 or 2): the source is the finest image; the line's id gets it halved N times and the ids
// + 0x2000000 (and + 0x4000000) the finer ones, the variants the engine picks by its texture-bits option.
MadePayload makeTexture(const MakerInput& in) {
  TexelImage t = texelsOf(in);
  unsigned full = 1;
  for (unsigned side = std::max(t.width, t.height); side > 1; side = (side + 1) / 2) ++full;
  const unsigned levels = in.number("levels", 1);
  // The limit comes from the source picture, before any halving.
  if (levels < 1 || levels > full) bad(in.words[0], "levels must be 1-" + std::to_string(full));
  const unsigned variants = in.number("variants", 0);
  if (variants > 2) bad(in.words[0], "variants must be 0, 1 or 2");
  std::vector<BitEntry> made;
  // Goes from finest to coarsest, storing each picture before halving it. With variants=2 the
  // source goes to id + 0x4000000, its half to id + 0x2000000, and the quarter is left for the
  // line's own id.
  for (unsigned v = variants; v > 0; --v) {
    made.push_back({in.id + v * 0x2000000u, 0, storedTexture(t, levels), {}});
    t = halved(t);
  }
  made.push_back({in.id, 0, storedTexture(t, levels), {}});
  // The entry under the line's id becomes the main result and any variants travel beside it.
  return splitMade(std::move(made), in.id);
}

// 16-bit samples of the source: a WAV file, or the word "tone" or "noise" made at `rate` for `ms`.
Sound sampleSource(const MakerInput& in) {
  if (in.sources.size() != 1) throw std::runtime_error("one source expected");
  const std::string& word = in.words[0];
  // The words are tested before path is called, since path throws for a source that was not found
  // as a file.
  if (word == "tone" || word == "noise") {
    const unsigned rate = in.number("rate", 22050), ms = in.number("ms", 300);
    const unsigned amplitude = in.number("amplitude", word == "tone" ? 12000 : 8000);
    if (rate < 1000 || rate > 65535) bad(word, "rate must be 1000-65535");
    if (ms < 1 || ms > 60000) bad(word, "ms must be 1-60000");
    if (amplitude > 32767) bad(word, "amplitude must be 0-32767");
    Sound s{.rate = rate, .bits = 16, .samples = {}};
    if (word == "tone") {
      const unsigned hz = in.number("hz", 440);
      // The bound is exclusive: at rate 22050 the highest tone is 11024 Hz.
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
  // Widens 8-bit samples to the 16-bit range, so 100 becomes 25600. The bits field stays 8, which
  // makeSample uses to choose the default format.
  if (s.bits == 8)
    for (int16_t& v : s.samples) v = int16_t(v * 256);
  return s;
}

// format=0 stores 8-bit PCM, format=1 ADPCM; without the option 8-bit WAVs and made sounds stay 8-bit and
// 16-bit WAVs are ADPCM-coded.
MadePayload makeSample(const MakerInput& in) {
  const Sound s = sampleSource(in);
  const std::string& what = in.words[0];
  // An empty list must stop here: buildSample takes an empty pcm8 as a request for ADPCM.
  if (s.samples.empty()) bad(what, "no samples");
  const bool wav = !(what == "tone" || what == "noise");
  // Made sounds carry 16 bits as well, so the bit depth alone would send them to ADPCM; the wav
  // test keeps their default at 8-bit.
  const unsigned format = in.number("format", wav && s.bits == 16 ? 1 : 0);
  if (format > 1) bad(what, "format must be 0 (8-bit PCM) or 1 (ADPCM)");
  SampleSpec desc{.rate = uint16_t(s.rate), .pcm8 = {}, .pcm16 = {}, .method = 0};
  // Fills just one of the two lists, because buildSample chooses the format by whether pcm8 is
  // empty.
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
     "texture PGM|TGA|PPM[,PALETTE.ppm|,ALPHA.pgm] [levels=N] [flags=N] [format=565|1555|4444|8888|alpha] "
     "[variants=1|2]: texture (kind 4) of colour indices, index and alpha pairs or direct colour (its alpha from "
     "the PGM when one follows); variants also "
     "under id + 0x2000000 (and + 0x4000000) at twice (four times) the size"},
    {"sample", makeSample,
     "sample WAV|tone|noise [format=0|1] [rate=N ms=N hz=N amplitude=N seed=N]: 8-bit PCM or ADPCM (kind 2 class 9)"},
};

}  // namespace
}  // namespace bitmake_makers

// Sources and words run in parallel: an empty source means that the word at the same index was not
// found. The number in the first error counts from 1.
const std::string& MakerInput::path(size_t i) const {
  if (i >= sources.size()) throw std::runtime_error("source " + std::to_string(i + 1) + " missing");
  if (sources[i].empty()) throw std::runtime_error(words[i] + ": not found");
  return sources[i];
}

unsigned MakerInput::number(const std::string& key, unsigned fallback) const {
  // Noted before the lookup, so a key counts as known whether or not the line gives it.
  read_.insert(key);
  const auto it = options.find(key);
  if (it == options.end()) return fallback;
  const auto value = parseUnsigned(it->second, true);
  // A malformed value is an error and does not fall back to the default.
  if (!value) throw std::runtime_error("option " + key + "=" + it->second + " is not a number");
  return *value;
}

std::string MakerInput::text(const std::string& key, const std::string& fallback) const {
  read_.insert(key);
  const auto it = options.find(key);
  return it == options.end() ? fallback : it->second;
}

// Rejects options that the maker did not ask for on the path it took. For example, hz is read only
// for a tone, so hz=440 on a noise line is refused.
void MakerInput::requireAllOptionsRead() const {
  for (const auto& [key, value] : options)
    if (!read_.contains(key)) throw std::runtime_error("unknown option '" + key + "'");
}

std::span<const MakerEntry> baseMakers() {
  using namespace bitmake_makers;
  return kBaseMakers;
}

// The data is copied without unpacking, so the entry should have been built with method 0.
MadePayload payloadOf(const Bytes& stored) {
  if (stored.size() < 10) throw std::runtime_error("stored entry too short");
  // The prefix length is 16 bits, low byte first. An image's 24-byte prefix gives 24, so its data
  // starts at byte 34.
  const size_t prefix = stored[8] | stored[9] << 8;
  // Without this check the prefix copy could run past the end of the entry.
  if (10 + prefix > stored.size()) throw std::runtime_error("stored entry prefix too long");
  MadePayload out;
  out.kind = stored[1];
  out.cls = stored[2];
  out.colourIndex = stored[3];
  out.prefix.assign(stored.begin() + 10, stored.begin() + std::ptrdiff_t(10 + prefix));
  out.data.assign(stored.begin() + std::ptrdiff_t(10 + prefix), stored.end());
  return out;
}

// Moves the entry with the wanted id into the main result and the others, in the order made, into
// the also list. Ids must be unique and one must match, otherwise it throws.
MadePayload splitMade(std::vector<BitEntry> made, uint32_t id) {
  MadePayload out;
  std::string list;
  std::set<uint32_t> seen;
  for (BitEntry& e : made) {
    char text[16];
    std::snprintf(text, sizeof text, " %08x", e.id);
    // Collects each id for the error at the end, which shows what was made instead of the wanted
    // id.
    list += text;
    if (!seen.insert(e.id).second) throw std::runtime_error(std::string("entry") + text + " made twice");
    if (e.id == id && !out.stored) {
      // Header fields are read before the move below; an entry too short for them gets kind 0,
      // class 0 and colour index 255.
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
