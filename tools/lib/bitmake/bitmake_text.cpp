// Tools: bitmake's text maker: UTF-8 lines "key language text" into one text entry (kind 1, class 5) of
// Windows-1252 texts.
#include <stdexcept>
#include <string>

#include "tools/lib/bitmake/bitmake_makers.h"
#include "tools/lib/bitmake/bitmake_sources.h"
#include "tools/lib/text/text_entry.h"

namespace tools {
namespace bitmake_text {
namespace {

// One source file is parsed into records, these are encoded as a single payload, and the payload
// is returned as data with an empty prefix and the default colour index. Parse errors and texts
// too large for the encoding throw with the path in front.
MadePayload makeText(const MakerInput& in) {
  if (in.sources.size() != 1) throw std::runtime_error("one source expected");
  const std::string& path = in.path(0);
  const Bytes file = readSource(path);
  std::string error;
  // The view covers the bytes of file without copying them, so file has to outlive the parse.
  const auto records = parseTextLines(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()), error);
  if (!records) throw std::runtime_error(path + ": " + error);
  const auto payload = buildTextEntry(*records);
  if (!payload) throw std::runtime_error(path + ": the texts pass the reach of 16-bit offsets");
  MadePayload out;
  out.kind = 1;
  out.cls = 5;
  out.data.assign(payload->begin(), payload->end());
  return out;
}

constexpr MakerEntry kTextMakers[] = {
    {"text", makeText, "text TXT: UTF-8 lines \"key language text\" as Windows-1252 texts (kind 1 class 5)"},
};

}  // namespace
}  // namespace bitmake_text

std::span<const MakerEntry> textMakers() {
  using namespace bitmake_text;
  // The array has static storage, so the span stays valid for the whole run.
  return kTextMakers;
}

}  // namespace tools
