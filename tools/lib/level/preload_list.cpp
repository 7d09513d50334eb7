// preloadlist: runs the preload walk and lists what it loaded.
#include "tools/lib/level/preload_list.h"

#include <cstdio>
#include <optional>
#include <set>

#include "core/xoptions.h"
#include "core/xprofile_bar.h"
#include "data/xbit.h"
#include "level/xlev1_load.h"
#include "level/xpreload.h"
#include "model/xspr3_format.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/text/number_text.h"

namespace tools {
namespace preload_list {
namespace {

// Takes container paths and an entry id from the command line, opens the containers in an engine
// session, walks the preload list from that id and prints a line per listed entry. parse fills
// Options and run does the work, with Driver keeping the recording driver up meanwhile. The
// listing joins two sources at the end: the preload table gives the entries, and the recorded
// driver calls tell which of them the driver received. A fatal engine error ends as a message and
// exit code 1.
constexpr unsigned kLevelKind = 10;

struct Options {
  std::optional<int> texBits;
  std::vector<std::string> containers;
  uint32_t id = 0;
};

// The last argument left over is the id and those before it are containers: a.bit --tex-bits 2
// b.bit 5 gives two containers and id 5.
bool parse(const std::vector<std::string>& args, Options& o, std::ostream& err) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--tex-bits" && i + 1 < args.size()) {
      const auto n = parseUnsigned(args[++i]);
      if (!n || *n > 16) {
        err << "preloadlist: --tex-bits wants 0, 1 or 2\n";
        return false;
      }
      o.texBits = int(*n);
    } else {
      rest.push_back(args[i]);
    }
  }
  if (rest.size() < 2) {
    err << "usage: preloadlist [--tex-bits N] CONTAINER... ID\n"
           "  see docs/modding.md\n";
    return false;
  }
  const auto id = parseUnsigned(rest.back());
  if (!id) {
    err << "preloadlist: not an entry id: " << rest.back() << "\n";
    return false;
  }
  o.id = *id;
  rest.pop_back();
  o.containers = std::move(rest);
  return true;
}

// The recording driver for the run.
struct Driver {
  // GLrenderFind looks REC up by name, so the registration has to come first.
  Driver() {
    GLrenderRecReset();
    GLrenderRecRegister();
    GLrenderInit(0u);
    ok = GLrenderInit(nullptr, GLrenderFind("REC"), 2, 0);
  }
  ~Driver() {
    GLrenderExit();
    GLrenderRecUnregister();
  }
  bool ok = false;
};

int run(const Options& o, std::ostream& out, std::ostream& err) {
  // Declared first and so destroyed last, after the driver has been shut down, on the early
  // returns too.
  EngineSession session;
  GLspr3Init();
  GLlev1Init();
  for (size_t i = 0; i < o.containers.size(); ++i) {
    GLbitFilePath(o.containers[i].c_str());
    if (!GLbitFileEnum(int(i)) || GLbitFileDamaged(int(i))) {
      err << "preloadlist: cannot open " << o.containers[i] << " as a BIT container\n";
      return 1;
    }
  }
  Driver driver;
  if (!driver.ok) {
    err << "preloadlist: the recording driver did not start\n";
    return 1;
  }
  if (o.texBits) {
    GLoptionsDefine("render_tex_bits");
    GLoptionsSet("render_tex_bits", *o.texBits);
  }
  unsigned kind = 0;
  if (!GLbitGetType(o.id, 0, &kind, nullptr)) {
    err << "preloadlist: no entry " << o.id << "\n";
    return 1;
  }
  TXlev1Loaded level;
  if (kind == kLevelKind) GLlev1Load(o.id, o.id + 256, level);
  GLpreloadClear();
  GLpreloadAdd(o.id);
  // The count is read again on each pass, so entries that GLpreload appends during the walk are
  // visited as well.
  for (int i = 0; i < GLpreloadCount(); ++i) {
    GLpreload(i);
    GLprofileBarStep();  // one frame per entry, as a loading screen steps
  }
  std::set<std::string> handed;
  for (const std::string& call : GLrenderRec().callsNamed("preload ")) handed.insert(call);
  TXpreloadEntry e{};
  for (int i = 0; GLpreloadEntry(i, e); ++i) {
    char line[64], call[40];
    // Must match the recorder's text exactly, as the lookup compares whole strings: id 0x1234
    // gives "preload 00001234 0".
    std::snprintf(call, sizeof call, "preload %08x 0", e.id);
    const char* name = GLbitSeek(e.id);
    std::snprintf(line, sizeof line, "%4d %08x %3d ", i, e.id, e.type);
    out << line << (name ? name : "-") << (handed.count(call) ? " driver" : "") << "\n";
  }
  GLpreloadClear();
  GLlev1Unload(level);
  return 0;
}

}  // namespace
}  // namespace preload_list

int preloadlistMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  using namespace preload_list;
  Options o;
  if (!parse(args, o, err)) return 2;
  ThrowOnFatal fatal;
  try {
    return run(o, out, err);
  } catch (const FatalError& e) {
    err << "preloadlist: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace tools
