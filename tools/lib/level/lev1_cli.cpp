// The level tools' command lines over the builder, the text reader, the engine's validation and the checks.
#include "tools/lib/level/lev1_cli.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>

#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "level/xlev1_format.h"
#include "level/xlev1_load.h"
#include "tools/lib/bit/bit_writer.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/level/lev1_bit.h"
#include "tools/lib/level/lev1_info.h"
#include "tools/lib/level/lev1_text.h"
#include "tools/lib/text/command_line.h"
#include "tools/lib/text/number_text.h"

namespace tools {
namespace lev1_cli {
namespace {

// Runs two command lines: one compiles a text description into a container, the other lists and
// checks a compiled level. lvlinfoMain parses the arguments and then lets the first bytes of the
// file decide between loading through the engine's container path and reading plain payloads; both
// ways end in report. Engine calls on either way run under a ThrowOnFatal hook, so that a fatal
// error arrives as an exception and becomes a message and exit code 1. Listings go to out,
// complaints to err.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The container stamp of a file's last change (local time), so a rebuild of the same description is
// byte-identical.
uint32_t stampOf(const std::string& path) {
  struct stat st {};
  // A file that cannot be queried gets stamp 0 instead of stopping the compile.
  if (::stat(path.c_str(), &st) != 0) return 0;
  std::tm t{};
  localtime_r(&st.st_mtime, &t);
  // The tm structure counts years from 1900 and months from 0, so December arrives as 11.
  return bitStamp(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

// Cuts the extension off a path. A dot counts only after the last slash: "maps/hall.lev" gives
// "maps/hall", but "maps.v2/hall" stays whole.
std::string stem(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

}  // namespace
}  // namespace lev1_cli

int lvlcMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  using namespace lev1_cli;
  if (args.size() != 2) {
    err << "usage: lvlc <description.txt> <output.bit>\n"
           "  see docs/modding.md\n";
    return 2;
  }
  std::vector<uint8_t> text;
  if (!readFile(args[0], text)) {
    err << "lvlc: cannot read " << args[0] << "\n";
    return 1;
  }
  try {
    // The view points into the bytes of text, so text must stay unchanged until the warnings have
    // been collected.
    const std::string_view description(reinterpret_cast<const char*>(text.data()), text.size());
    const std::vector<BitEntry> entries =
        lev1CompileDescription(description, stampOf(args[0]), std::filesystem::path(args[0]).filename().string());
    // Warnings are printed only once the compile has succeeded, and they leave the exit code
    // alone.
    for (const std::string& w : lev1DescriptionWarnings(description)) err << args[0] << ": warning: " << w << "\n";
    if (!writeFile(args[1], writeReleaseBit(entries))) {
      err << "lvlc: cannot write " << args[1] << "\n";
      return 1;
    }
    char id[16];
    std::snprintf(id, sizeof id, "%08x", entries[0].id);
    // The level entry comes first and the entity entry is the other one that is not a lightmap,
    // hence the - 2: five entries mean three lightmaps.
    out << args[0] << ": level #" << id << ", " << entries.size() - 2 << " lightmaps, " << args[1] << "\n";
  } catch (const Lev1Error& e) {
    err << args[0] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

namespace lev1_cli {
namespace {

struct InfoOptions {
  bool check = false;
  uint32_t levelId = 0;  // 0: the container's only level
  // One or two paths by the time lvlinfoMain passes them on; a second one is the entity payload of
  // a plain level.
  std::vector<std::string> files;
};

// Lists (and checks) a validated level; 1 when the check finds problems.
int report(const CXlev1View& view, const CXlev1EntityView& entities, bool check, std::ostream& out, std::ostream& err) {
  out << lev1Describe(view, entities);
  if (!check) return 0;
  // The check looks at the level view alone; the entities only take part in the listing.
  const std::vector<std::string> problems = lev1Check(view);
  for (const std::string& p : problems) err << "lvlinfo: " << p << "\n";
  if (!problems.empty()) return 1;
  out << "check: ok\n";
  return 0;
}

// Plain files: the level payload and the entity payload, read and validated as the loader would.
int infoPlain(const InfoOptions& o, std::ostream& out, std::ostream& err) {
  // Without a second file the entity payload is expected beside the level: "hall.lev" looks for
  // "hall.ent".
  const std::string entityPath = o.files.size() == 2 ? o.files[1] : stem(o.files[0]) + ".ent";
  std::vector<uint8_t> levelBytes, entityBytes;
  if (!readFile(o.files[0], levelBytes)) {
    err << "lvlinfo: cannot read " << o.files[0] << "\n";
    return 1;
  }
  // One file that is no container (a damaged one, say) is named as such, not by an entity file it never had.
  if (o.files.size() == 1 && !std::filesystem::exists(entityPath)) {
    err << "lvlinfo: " << o.files[0] << ": not a BIT container (a plain level needs " << entityPath << " beside it)\n";
    return 1;
  }
  if (!readFile(entityPath, entityBytes)) {
    err << "lvlinfo: cannot read " << entityPath << "\n";
    return 1;
  }
  // The engine reads levels 4-byte aligned.
  std::vector<uint32_t> aligned((levelBytes.size() + 3) / 4);
  // The buffer is rounded up to whole words, so 5 bytes take 2 words. An empty vector may give a
  // null pointer, which memcpy must not receive even for a length of 0.
  if (!levelBytes.empty()) std::memcpy(aligned.data(), levelBytes.data(), levelBytes.size());
  // The span keeps the byte length of the file, so the padding of the last word is not taken for
  // level data.
  const std::span<uint8_t> level(reinterpret_cast<uint8_t*>(aligned.data()), levelBytes.size());
  try {
    ThrowOnFatal hook;
    // The order matters: the level is validated before a view reads it, and the entities are
    // validated against that view. Plain files carry no ids, so the level counts as id 0 and the
    // entities as the offset alone.
    GLlev1Validate(0, level);
    const CXlev1View view(level);
    GLlev1CheckVersion(view.header());
    GLlev1ValidateEntities(kLev1EntityIdOffset, entityBytes, view);
    return report(view, CXlev1EntityView(entityBytes), o.check, out, err);
  } catch (const FatalError& e) {
    err << "lvlinfo: " << e.what() << "\n";
    return 1;
  }
}

// The level ids of a container: entries of kind 10, class 18.
std::vector<uint32_t> levelIds() {
  std::vector<uint32_t> ids;
  unsigned id = 0;
  for (int i = 0; GLbitEnum(i, id); ++i) {
    unsigned kind = 0, cls = 0;
    // The type is set back to 0 for each entry and tested only when the lookup succeeds, so an
    // entry never inherits the kind and class of the one before.
    if (id != kBitNameListId && GLbitGetType(id, 0, &kind, &cls) && kind == 10 && cls == 18) ids.push_back(id);
  }
  return ids;
}

// A container: opened and loaded through the engine's own path (GLbitFilePath, GLbitGet with the validation
// pass, GLlev1Load), then every lightmap texture the polygons name is made by the lightmap generator.
int infoBit(const InfoOptions& o, std::ostream& out, std::ostream& err) {
  if (o.files.size() != 1) {
    err << "lvlinfo: a container is listed on its own\n";
    return 2;
  }
  // Declared outside the try block so that it outlives the hook and the loaded level, which are
  // destroyed first.
  const EngineSession session;
  try {
    ThrowOnFatal hook;
    TXlev1Loaded loaded;
    const uint32_t levelId = lev1LoadContainer(o.files[0], o.levelId, loaded);
    char line[64];
    std::snprintf(line, sizeof line, "level #%08x, entities #%08x\n", levelId, levelId + kLev1EntityIdOffset);
    out << line;
    // Many polygons can name the same lightmap; the set visits each id once, in rising order. An
    // id of 0 means the polygon has none.
    std::set<uint32_t> lightmaps;
    for (const TXlev1Polygon& p : loaded.level.polygons())
      if (p.lightmap) lightmaps.insert(p.lightmap);
    int missing = 0;
    for (const uint32_t id : lightmaps) {
      // A missing entry is counted and the loop goes on, so one run names them all, whereas a
      // fatal error from the generator ends the run.
      if (!GLbitExist(id, 0)) {
        std::snprintf(line, sizeof line, "lightmap #%08x: no raw entry\n", id);
        err << "lvlinfo: " << line;
        ++missing;
        continue;
      }
      (void)GLbitGet(id, 0, 4, 12);  // the generator rejects a damaged raw entry
    }
    out << "lightmaps " << lightmaps.size() << "\n";
    const int result = report(loaded.level, loaded.entities, o.check, out, err);
    // A missing lightmap gives exit code 1 even without --check and even when the report found
    // nothing.
    return missing ? 1 : result;
  } catch (const FatalError& e) {
    err << "lvlinfo: " << e.what() << "\n";
    return 1;
  }
}

bool isContainer(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  // A file that cannot be opened or is shorter than four bytes fails the read and counts as plain;
  // infoPlain then reports what is wrong with it.
  return in.read(magic, 4) && std::memcmp(magic, "BITP", 4) == 0;
}

}  // namespace
}  // namespace lev1_cli

uint32_t lev1LoadContainer(const std::string& path, uint32_t levelId, TXlev1Loaded& loaded) {
  using namespace lev1_cli;
  GLbitFilePath(path.c_str());
  if (!GLbitFileEnum(0)) throw FatalError("cannot open " + path + " as a BIT container");
  if (!levelId) {
    const std::vector<uint32_t> ids = levelIds();
    // No level and several levels both end here, and the count in the message tells them apart.
    if (ids.size() != 1)
      throw FatalError(path + " holds " + std::to_string(ids.size()) + " levels; choose one with --level <hex id>");
    levelId = ids[0];
  }
  GLlev1Init();
  // The entity entry is found by its id alone, at a fixed distance from the level's, so the
  // container must keep the two paired that way.
  GLlev1Load(levelId, levelId + kLev1EntityIdOffset, loaded);
  return levelId;
}

int lvlinfoMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  using namespace lev1_cli;
  InfoOptions o;
  bool usage = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--check") {
      o.check = true;
    } else if (args[i] == "--level" && i + 1 < args.size()) {
      const auto id = parseHex(args[++i]);
      // Text that is not hex and a literal 0 both become 0, and both are refused, because 0
      // already stands for the only level in the container.
      o.levelId = id.value_or(0);
      usage |= o.levelId == 0;
    } else {
      // A --level without a value after it also lands here, since the branch above requires a
      // further argument.
      usage |= isOption(args[i]);
      o.files.push_back(args[i]);
    }
  }
  if (usage || o.files.empty() || o.files.size() > 2) {
    err << "usage: lvlinfo [--check] [--level <hex id>] <level.bit>\n"
           "       lvlinfo [--check] <level.lev> [<entities.ent>]\n"
           "  see docs/modding.md\n";
    return 2;
  }
  if (isContainer(o.files[0])) return infoBit(o, out, err);
  return infoPlain(o, out, err);
}

}  // namespace tools
