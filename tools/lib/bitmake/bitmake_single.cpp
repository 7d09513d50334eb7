// Tools: a single maker run into a one-entry container, for the thin maker commands.
#include "tools/lib/bitmake/bitmake_single.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "data/xbitfile.h"
#include "tools/lib/bitmake/bitmake_manifest.h"
#include "tools/lib/text/number_text.h"

namespace tools {

// Builds one ManifestEntry straight from command-line arguments, runs it through buildEntries and
// writes the resulting container. Arguments are checked before any maker runs and give code 2;
// failures after that give 1. Kind, class, colour index and method stay unset, so the maker's
// defaults and automatic packing apply.
int runSingleMaker(std::string_view program, const std::string& maker, const std::vector<std::string>& args,
                   std::ostream& err) {
  if (args.size() < 3) return 2;
  const auto id = parseUnsigned(args[0]);
  if (!id || *id == 0xFFFFFFFFu) {
    err << program << ": bad id '" << args[0] << "'\n";
    return 2;
  }
  ManifestEntry entry;
  entry.id = *id;
  entry.maker = maker;
  std::stringstream sources(args[1]);
  for (std::string part; std::getline(sources, part, ',');)
    if (!part.empty()) entry.sources.push_back(part);
  if (entry.sources.empty()) return 2;
  entry.name = std::filesystem::path(entry.sources[0]).filename().string();
  // Must agree with the ":1: " that is stripped from error messages below.
  entry.line = 1;
  for (size_t i = 3; i < args.size(); ++i) {
    const size_t eq = args[i].find('=');
    if (eq == std::string::npos || eq == 0) {
      err << program << ": option '" << args[i] << "' is not key=value\n";
      return 2;
    }
    entry.options[args[i].substr(0, eq)] = args[i].substr(eq + 1);
  }
  const std::string& out = args[2];
  try {
    BuildOptions options;
    options.sourceDirs = {""};  // paths as the user gave them, from the working folder
    options.stamp = GLbitFileStampNow();
    // The entries are built before writeFile is called, so a maker that throws leaves an existing
    // output file untouched; only a failed write removes it.
    if (!writeFile(out, writeReleaseBit(buildEntries({entry}, options, std::string(program))))) {
      err << program << ": " << out << ": cannot write\n";
      std::remove(out.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    // The one "line" of the run needs no number.
    std::string_view message = e.what();
    const std::string where = std::string(program) + ":1: ";
    // Turns "imgbit:1: a.ppm: not found" into "a.ppm: not found", as the program name is printed
    // again below. Messages from outside buildEntries lack the prefix and pass unchanged.
    if (message.starts_with(where)) message.remove_prefix(where.size());
    err << program << ": " << message << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tools
