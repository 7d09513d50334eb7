// cutinfo's work: validation, listing and sampling of a cut-scene payload.
#include "tools/lib/cutscene/cut1_info.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "core/xmem.h"
#include "cutscene/xcut1_format.h"
#include "data/xbit.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/text/number_text.h"

namespace tools {

namespace {

// cutinfoMain parses the arguments and chooses the input: a single path is read as a bare payload,
// while an id with containers is looked up in an engine session and its entry header is cut off.
// Both ways copy the bytes into aligned storage and meet in describe(), which turns fatal engine
// errors into exit code 1. The two printing functions validate before they build a view, because
// their walk over the records and streams checks no bounds itself. Text is formatted in pieces of
// at most 159 characters.
std::string line(const char* fmt, auto... args) {
  char text[160];
  std::snprintf(text, sizeof text, fmt, args...);
  return text;
}

std::string wordText(uint32_t w) {
  const TXcut1Word d = GLcut1DecodeWord(w);
  float f;
  std::memcpy(&f, &d.value, 4);
  switch (d.kind) {
    case TXcut1WordKind::kFloat:
      // A clear flag means the value is not interpolated towards, so it is shown as a jump.
      return line("c%d=%g%s", d.channel, double(f), d.flag ? "" : " jump");
    case TXcut1WordKind::kLow:
      return line("c%d.low=0x%04x", d.channel, d.value);
    case TXcut1WordKind::kHigh:
      return line("c%d.high=0x%04x", d.channel, d.value);
    case TXcut1WordKind::kWhole:
      return line("c%d=%d", d.channel, int32_t(d.value));
    case TXcut1WordKind::kEvent:
      return "sound";
    case TXcut1WordKind::kSilentEvent:
      return "event (silent)";
  }
  return "";
}

std::vector<TXcut1Object> initialRecords(const CXcut1View& view) {
  std::vector<TXcut1Object> objects;
  for (uint32_t n = 0; n < view.header().objects; ++n) objects.push_back(view.record(n));
  return objects;
}

}  // namespace

void cut1Describe(std::span<const uint8_t> payload, std::ostream& out, uint32_t id) {
  GLcut1Validate(id, payload);
  const CXcut1View view(payload);
  const TXcut1Header h = view.header();
  out << line("level #%08x, frames %u, objects %u, ids %u\n", h.level, h.frames, h.objects, view.idCount());
  for (uint32_t n = 0; n < h.objects; ++n) {
    const TXcut1Object o = view.record(n);
    out << line("object %u: type %u id #%08x parent %d key %d shown %d pos %g %g %g\n", n, o.type, o.channel[kCut1Id],
                o.integer(kCut1Parent), o.integer(kCut1PartKey), o.integer(kCut1Shown) & 1, double(o.value(0)),
                double(o.value(1)), double(o.value(2)));
  }
  for (uint32_t i = 0; i < view.idCount(); ++i) out << line("id #%08x\n", view.id(i));
  for (uint32_t f = 0; f < h.frames; ++f) {
    const TXcut1FrameEntry e = view.frame(f);
    if (!e.groups) continue;
    out << line("frame %u:", f);
    uint64_t at = e.stream;
    uint32_t index = 0;
    for (uint32_t g = 0; g < e.groups; ++g) {
      const uint32_t group = view.word(at);
      at += 4;
      // Steps add up within a frame: groups with steps 0, 2 and 0 belong to objects 0, 2 and 2.
      // The index restarts at 0 for the next frame.
      index += group & 0xFF;
      out << line(" [%u]", index);
      for (uint32_t k = (group >> 8) & 0xFF; k > 0; --k, at += 4) out << " " << wordText(view.word(at));
    }
    out << "\n";
  }
}

void cut1DescribeAt(std::span<const uint8_t> payload, double seconds, std::ostream& out, uint32_t id) {
  GLcut1Validate(id, payload);
  const CXcut1View view(payload);
  const TXcut1Header h = view.header();
  const double t = std::max(0.0, seconds * kCut1FramesPerSecond);
  // The end itself is outside: 60 frames cover times from 0 to just under 2 s.
  if (h.frames == 0 || t >= h.frames) {
    out << "past the end\n";
    return;
  }
  const uint32_t frame = uint32_t(std::floor(t));
  const double f = t - frame;
  std::vector<TXcut1Object> next = initialRecords(view), cur = next;
  // Streams hold only changes, so every frame from 0 on has to be applied in order. Afterwards cur
  // holds the values at the start of the wanted frame and next those at its end.
  for (uint32_t i = 0; i <= frame; ++i) {
    cur = next;
    // Clearing the flags before each frame leaves set only those the last applied frame sets;
    // stale ones would make held channels interpolate.
    for (TXcut1Object& o : next) std::memset(o.flag, 0, sizeof o.flag);
    view.applyFrame(i, next, [](uint32_t) {});
  }
  for (uint32_t n = 0; n < h.objects; ++n) {
    out << line("object %u:", n);
    for (int c = 0; c < kCut1FloatChannels; ++c) {
      // At 0.55 s t is 16.5, so frame is 16 and f 0.5, and a flagged channel going from 2 to 4
      // prints 3. An unflagged one keeps its old value until the next frame.
      const double v = next[n].flag[c] ? f * next[n].value(c) + (1 - f) * cur[n].value(c) : cur[n].value(c);
      out << line(" %.9g", v);
    }
    // Integer channels are never blended, so they show the value at the start of the frame.
    for (int c = kCut1FloatChannels; c < kCut1Channels; ++c) out << line(" %d", cur[n].integer(c));
    out << "\n";
  }
}

namespace {

// The payload bytes in 4-byte aligned storage.
struct AlignedPayload {
  std::vector<uint32_t> words;
  size_t size = 0;
  // Rounds up to whole words, so 5 bytes take 2. The true length is kept apart so that bytes()
  // leaves out the padding.
  explicit AlignedPayload(std::span<const uint8_t> bytes) : words((bytes.size() + 3) / 4), size(bytes.size()) {
    if (size) std::memcpy(words.data(), bytes.data(), size);
  }
  std::span<const uint8_t> bytes() const { return {reinterpret_cast<const uint8_t*>(words.data()), size}; }
};

int describe(uint32_t id, std::span<const uint8_t> payload, double at, std::ostream& out, std::ostream& err) {
  try {
    // The hook has to stay in scope while the engine code runs, so that its fatal errors arrive as
    // the FatalError caught below.
    ThrowOnFatal hook;
    if (at >= 0)
      cut1DescribeAt(payload, at, out, id);
    else
      cut1Describe(payload, out, id);
  } catch (const FatalError& e) {
    err << "cutinfo: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

int describeFile(const std::string& file, double at, std::ostream& out, std::ostream& err) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  // The buffer iterators leave the stream state alone, so this detects a file that did not open.
  if (!in.good() && !in.eof()) {
    err << "cutinfo: cannot read " << file << "\n";
    return 1;
  }
  // The temporary lives until describe returns, which keeps the span valid during the call.
  return describe(0, AlignedPayload(bytes).bytes(), at, out, err);
}

int describeEntry(uint32_t id, const std::vector<std::string>& containers, double at, std::ostream& out,
                  std::ostream& err) {
  EngineSession session;
  for (const std::string& c : containers) GLbitFilePath(c.c_str());
  unsigned kind = 0, cls = 0;
  if (!GLbitGetType(id, 0, &kind, &cls)) {
    err << line("cutinfo: no entry 0x%x\n", id);
    return 1;
  }
  if (kind != kCut1Kind || cls != kCut1Class) {
    err << line("cutinfo: entry 0x%x is kind %u class %u, not a cut scene\n", id, kind, cls);
    return 1;
  }
  std::optional<AlignedPayload> payload;
  try {
    ThrowOnFatal hook;
    const auto* entry = static_cast<const uint8_t*>(GLbitGet(id, 0, kCut1Kind, kCut1Class));
    const unsigned length = entry ? GLmemLength(entry) : 0;
    // The first byte of an entry is its header length. An entry shorter than that is refused,
    // since the unsigned subtraction below would wrap.
    if (!entry || length < entry[0]) throw FatalError(line("entry 0x%x cannot be read", id));
    payload.emplace(std::span<const uint8_t>(entry + entry[0], length - entry[0]));
  } catch (const FatalError& e) {
    err << "cutinfo: " << e.what() << "\n";
    return 1;
  }
  return describe(id, payload->bytes(), at, out, err);
}

}  // namespace

int cutinfoMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> files;
  // A negative value stands for "no time given", which is why --at refuses negative numbers.
  double at = -1;
  bool usage = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // --at as the last word has no value; it falls to the other branch, where its dash leads to
    // the usage text.
    if (args[i] == "--at" && i + 1 < args.size()) {
      char* end = nullptr;
      at = std::strtod(args[++i].c_str(), &end);
      usage |= *end != 0 || !std::isfinite(at) || at < 0;
    } else {
      usage |= args[i].starts_with("-");
      files.push_back(args[i]);
    }
  }
  // An id is looked for only when containers follow, so a lone argument is a file even if its name
  // is a number.
  const std::optional<uint32_t> id = files.size() > 1 ? parseUnsigned(files[0]) : std::nullopt;
  if (usage || files.empty() || (files.size() > 1 && !id)) {
    err << "usage: cutinfo [--at SECONDS] <cut-scene payload>\n"
           "       cutinfo [--at SECONDS] ID CONTAINER...\n"
           "  see docs/modding.md\n";
    return 2;
  }
  if (!id) return describeFile(files[0], at, out, err);
  return describeEntry(*id, {files.begin() + 1, files.end()}, at, out, err);
}

}  // namespace tools
