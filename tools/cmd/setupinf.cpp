// setupinf: authoring tool for the installer's setup.inf: scrambling, encoding and a checked listing.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "setup/lib/setup_author.h"
#include "setup/lib/setup_inf.h"
#include "tools/lib/bit/engine_session.h"

namespace {

// Turns an installer script into its scrambled, plain or encoded form, or lists its content with
// findings. main picks the command by argument count and name; convert and dump both take the
// whole file into memory through readBytes, and convert calls writeBytes only once the conversion
// has succeeded, so a refused input leaves the output file untouched. Messages go to stderr, the
// listing to stdout. The exit code is 1 for a file that cannot be handled or has findings, and 2
// for a wrong command line.
constexpr const char* kUsage =
    "usage: setupinf scramble IN OUT      scrambles (a comment line first unless IN begins with \"~\")\n"
    "       setupinf unscramble IN OUT    undoes it\n"
    "       setupinf encode IN OUT        UTF-8 with LF to Windows-1252 with CR LF\n"
    "       setupinf dump FILE [--lang N] strings, program and findings (exit 1 on a finding)\n"
    "  see docs/modding.md\n";

// The folder test comes first because on some systems a folder opens as a stream and fails only
// when read. The error_code overload does not throw for a missing path, which then fails at the
// open. bytes changes only on success.
bool readBytes(const std::string& path, std::string& bytes) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    std::fprintf(stderr, "setupinf: %s: is a folder\n", path.c_str());
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "setupinf: cannot read %s\n", path.c_str());
    return false;
  }
  std::ostringstream content;
  // An empty file leaves the copy with nothing to do, which streams count as a failure.
  if (in.peek() != std::ifstream::traits_type::eof() && !(content << in.rdbuf())) {
    std::fprintf(stderr, "setupinf: cannot read %s\n", path.c_str());
    return false;
  }
  bytes = std::move(content).str();
  return true;
}

bool writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  if (!out.write(bytes.data(), std::streamsize(bytes.size()))) {
    std::fprintf(stderr, "setupinf: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

int convert(const std::string& command, const std::string& in, const std::string& out) {
  std::string bytes;
  if (!readBytes(in, bytes)) return 1;
  if (command == "scramble") {
    bytes = setup::ScrambledSetupInf(std::move(bytes));
  } else if (command == "unscramble") {
    // The empty test guards bytes[0]. Plain char may be signed, so without the cast a byte of 0x80
    // or more would compare as negative.
    if (bytes.empty() || static_cast<unsigned char>(bytes[0]) != setup::kScrambleMarker) {
      std::fprintf(stderr, "setupinf: %s is not scrambled\n", in.c_str());
      return 1;
    }
    setup::UnscrambleSetupInf(bytes);
  } else {
    const setup::EncodedInf encoded = setup::EncodeSetupInf(bytes);
    if (!encoded.error.empty()) {
      std::fprintf(stderr, "setupinf: %s: %s\n", in.c_str(), encoded.error.c_str());
      return 1;
    }
    bytes = encoded.bytes;
  }
  return writeBytes(out, bytes) ? 0 : 1;
}

int dump(const std::string& file, std::optional<unsigned> language) {
  std::string bytes;
  if (!readBytes(file, bytes)) return 1;
  setup::SetupScript script;
  const std::filesystem::path parent = std::filesystem::path(file).parent_path();
  // A bare name such as "setup.inf" has an empty parent and gives ".", while "disk/setup.inf"
  // gives "disk".
  const std::string folder = parent.empty() ? std::filesystem::path(".").string() : parent.string();
  setup::InfListing listing;
  try {
    // Declared ahead of both calls so that it is alive during the parse and the listing; a
    // FatalError from either ends in the handler below.
    const tools::ThrowOnFatal fatal;
    setup::ParseSetupInfBytes(std::move(bytes), script, language);
    listing = setup::ListSetupInf(script, folder);
  } catch (const tools::FatalError& error) {
    std::fprintf(stderr, "setupinf: %s: %s\n", file.c_str(), error.what());
    return 1;
  }
  // Without program lines the installer stops at once: an empty or NUL-filled file is no script.
  if (listing.program.empty()) {
    std::fprintf(stderr, "setupinf: %s holds no installer program\n", file.c_str());
    return 1;
  }
  std::printf("strings:\n");
  for (const std::string& line : listing.strings) std::printf("%s\n", line.c_str());
  std::printf("program:\n");
  for (const std::string& line : listing.program) std::printf("%s\n", line.c_str());
  std::printf("findings:\n");
  for (const std::string& line : listing.findings) std::printf("%s\n", line.c_str());
  return listing.findings.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && (args[0] == "scramble" || args[0] == "unscramble" || args[0] == "encode"))
    return convert(args[0], args[1], args[2]);
  if (args.size() == 2 && args[0] == "dump") return dump(args[1], std::nullopt);
  if (args.size() == 4 && args[0] == "dump" && args[2] == "--lang") {
    char* end = nullptr;
    const unsigned long language = std::strtoul(args[3].c_str(), &end, 10);
    // The whole argument must be a number from 0 to 1023: "12x" stops at the x, and "-1" wraps to
    // a huge value that the limit refuses. Both end at the usage text.
    if (!args[3].empty() && *end == '\0' && language < 0x400) return dump(args[1], unsigned(language));
  }
  std::fputs(kUsage, stderr);
  return 2;
}
