// bitmake: builds a BIT container (release or development form) from a manifest of entries and their
// sources; the content build runs it for every container under content/.
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/xmem.h"
#include "data/xbit.h"
#include "data/xbitfile.h"
#include "data/xqv7r_sim.h"
#include "debug/lib/libmain.h"
#include "tools/lib/bitmake/bitmake_manifest.h"
#include "tools/lib/bitmake/bitmake_sources.h"

namespace {

// Reads a manifest, has the library build its entries from their sources, and writes them as a
// release or development container. Two other modes bypass that path: --makers prints the known
// makers, and --editor runs the batch conversion, which sets up the engine's memory and containers
// itself. The command line is read completely before a build starts. A bad command line or a bad
// SOURCE_DATE_EPOCH returns 2, a failed build 1.
int usage() {
  std::fprintf(stderr,
               "usage: bitmake [--release | --dev] [--window N] [--stamp EPOCH] [-I DIR]... -o OUT.bit MANIFEST\n"
               "       bitmake --editor DEFINITIONS [--pack] [--force-debug]\n"
               "       bitmake --makers\n"
               "  see docs/modding.md\n"
               "  --release      packed form (default); --dev: development form\n"
               "  --window N     packer window, 1-65535 (default %d)\n"
               "  --stamp EPOCH  entry stamps from these seconds since 1970 (UTC); SOURCE_DATE_EPOCH does the same;\n"
               "                 without either the stamps are local time now\n"
               "  -I DIR         another folder to find sources in (after the manifest's own)\n"
               "  --editor F     runs the editor-tool batch build of definition file F (lev1bits.txt) with the\n"
               "                 converter libraries beside this program, listing each entry; --pack packs\n"
               "                 entries over 1000 bytes; --force-debug takes the \"-d\" libraries\n",
               tools::kDefaultPackWindow);
  return 2;
}

// Accepts only a text that is a number from end to end: "12x", " 12" and "+12" are refused, and so
// is a value too large for T. A minus sign passes for the signed types used here, so callers check
// the range themselves.
template <class T>
bool parseNumber(std::string_view text, T& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// The split is done in UTC so that the same seconds give the same stamp in any time zone. tm
// counts years from 1900 and months from 0, hence the additions: 315532800 becomes 1980, 1, 1, 0,
// 0, 0.
uint32_t stampOfEpoch(long long seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  return GLbitFileStamp(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

void printLog(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::vprintf(fmt, args);
  va_end(args);
}

// Goes to stderr, apart from the log lines that printLog sends to stdout.
void printInfo(int, const char* text) { std::fprintf(stderr, "%s\n", text); }

// The batch builder: converts every simulated entry into the development containers its definitions name.
int runEditor(const std::string& definitions, bool pack, bool forceDebug) {
  // The simulation takes a missing definition file for an empty one; here it is a mistyped name.
  std::error_code ec;
  // The error_code forms keep a path that cannot be examined from throwing; it is then treated as
  // no regular file.
  if (!std::filesystem::is_regular_file(definitions, ec)) {
    std::fprintf(stderr, "bitmake: %s: %s\n", definitions.c_str(),
                 std::filesystem::exists(definitions, ec) ? "is a folder" : "no such file");
    return 1;
  }
  D_safelog = printLog;
  // Memory is set up first, then the containers, then the simulation, and they are taken down in
  // the reverse order.
  GLmemInit(32 * 1024 * 1024);
  GLbitFilePath("!*.bit");
  GLbitFilePath("bit\\*.bit");
  GLqv7rSimInit(definitions.c_str(), printInfo, forceDebug);
  // A null result means success; otherwise it is the message printed below.
  const char* error = GLqv7rSimWriteRaw(true, nullptr, pack);
  GLqv7rSimExit();
  GLbitExit();
  GLmemExit();
  if (error) {
    std::fprintf(stderr, "bitmake: %s\n", error);
    return 1;
  }
  return 0;
}

int listMakers() {
  for (const tools::MakerEntry& m : tools::allMakers()) std::printf("%-12s %s\n", m.name, m.help);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool dev = false;
  int window = tools::kDefaultPackWindow;
  std::optional<long long> epoch;
  std::vector<std::string> dirs;
  std::string out, manifest, editor;
  bool pack = false, forceDebug = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option that needs a value but stands last matches none of its branches and, as it begins
    // with "-", not the manifest branch either, so it ends in usage.
    const bool hasValue = i + 1 < argc;
    if (arg == "--release") {
      dev = false;
    } else if (arg == "--dev") {
      dev = true;
    } else if (arg == "--editor" && hasValue) {
      editor = argv[++i];
    } else if (arg == "--pack") {
      pack = true;
    } else if (arg == "--force-debug") {
      forceDebug = true;
    } else if (arg == "--makers") {
      return listMakers();
    } else if (arg == "--window" && hasValue) {
      if (!parseNumber(argv[++i], window) || window < 1 || window > kBackPackMaxWindow) return usage();
    } else if (arg == "--stamp" && hasValue) {
      long long value = 0;
      // Stamps count their years from 1980, so an earlier time has no form in them.
      if (!parseNumber(argv[++i], value) || value < 315532800) return usage();  // not before 1980
      epoch = value;
    } else if (arg == "-I" && hasValue) {
      dirs.emplace_back(argv[++i]);
    } else if (arg == "-o" && hasValue) {
      out = argv[++i];
    } else if (!arg.starts_with("-") && manifest.empty()) {
      manifest = arg;
    } else {
      return usage();
    }
  }
  // The editor mode takes its outputs from the definition file, so a manifest or -o beside it is
  // refused.
  if (!editor.empty()) return manifest.empty() && out.empty() ? runEditor(editor, pack, forceDebug) : usage();
  if (out.empty() || manifest.empty()) return usage();
  // The environment is looked at only without --stamp, so the option wins and a bad variable does
  // no harm beside it.
  if (!epoch)
    if (const char* env = std::getenv("SOURCE_DATE_EPOCH")) {
      long long value = 0;
      if (!parseNumber(env, value) || value < 315532800) {
        std::fprintf(stderr, "bitmake: SOURCE_DATE_EPOCH '%s' is not a time after 1980\n", env);
        return 2;
      }
      epoch = value;
    }

  try {
    const tools::Bytes text = tools::readSource(manifest);
    const auto entries =
        tools::parseManifest(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), manifest);
    tools::BuildOptions options;
    // The manifest's own folder comes before the -I folders. For a bare name such as "demo.txt"
    // the parent path is empty, and "." takes its place.
    options.sourceDirs.push_back(std::filesystem::path(manifest).parent_path().string());
    if (options.sourceDirs.back().empty()) options.sourceDirs.back() = ".";
    options.sourceDirs.insert(options.sourceDirs.end(), dirs.begin(), dirs.end());
    options.window = window;
    options.stamp = epoch ? stampOfEpoch(*epoch) : GLbitFileStampNow();
    const std::vector<tools::BitEntry> built = tools::buildEntries(entries, options, manifest);
    if (dev) {
      const std::string error = tools::writeDevBitFile(out, built, tools::kStandardDevLayout);
      // One writer returns an error text and the other a bool. Both failures are thrown, so they
      // share the message and clean-up below.
      if (!error.empty()) throw std::runtime_error(out + ": " + error);
    } else if (!tools::writeFile(out, tools::writeReleaseBit(built))) {
      throw std::runtime_error(out + ": cannot write");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bitmake: %s\n", e.what());
    // A failed build leaves no partial container that a later step could take for a finished one.
    // This also removes an output from an earlier run, even when the failure came before any
    // writing.
    std::remove(out.c_str());
    return 1;
  }
  return 0;
}
