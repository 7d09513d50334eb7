// scenedraw: loads a compiled level container as the engine does, draws one frame of it with its decals and flares
// through the recording driver (640 x 480) and prints a summary; or through a software driver into a TGA file.
#include "tools/lib/level/scene_draw.h"

#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

#include "data/xbit.h"
#include "level/xlev1_decal.h"
#include "level/xlev1_draw.h"
#include "level/xlev1_drawblock.h"
#include "level/xlev1_flare.h"
#include "level/xlev1_load.h"
#include "platform/present.h"
#include "render/soft/xrender_krx.h"
#include "render/soft/xrender_krz.h"
#include "render/xrender.h"
#include "render/xrender_clut.h"
#include "render/xrender_rec.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/level/lev1_cli.h"
#include "tools/lib/render/tga.h"
#include "tools/lib/text/number_text.h"

namespace tools {
namespace scene_draw {
namespace {

// Loads a level container, places an eye in it and draws one frame, either through the recording
// driver for a printed summary or through a software driver into a picture file. parse turns the
// arguments into Options, scenedrawMain loads the level and picks report or drawToFile by whether
// a driver was named. Both draw in the same order: GLlev1Draw fills the block infos and returns
// their count, then decals and flares are drawn from those infos. The driver structs start a
// driver in their constructor and shut it down in their destructor, so the drawing must happen
// while they live.
bool triple(const std::string& text, CXvec3& v) {
  std::stringstream in(text);
  std::string part;
  for (int k = 0; k < 3; ++k) {
    if (!std::getline(in, part, ',')) return false;
    const auto f = parseFloat(part);
    if (!f) return false;
    v[k] = *f;
  }
  // A fourth part makes the text invalid: 1,2,3,4 is rejected.
  return !std::getline(in, part, ',');
}

constexpr unsigned kWidth = 640, kHeight = 480;

struct Options {
  std::string path, driver, tga;
  bool haveEye = false, log = false;
  CXvec3 eye{0, 0, 0}, angles{0, 0, 0};
  std::optional<uint32_t> clut;
  uint32_t levelId = 0;  // 0: the only level the containers hold
};

// Options may come in any order, but a second argument without leading dashes fails, since the
// path is already taken.
bool parse(const std::vector<std::string>& args, Options& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--log") {
      o.log = true;
    } else if (a == "--eye" && i + 1 < args.size()) {
      if (!triple(args[++i], o.eye)) return false;
      o.haveEye = true;
    } else if (a == "--angles" && i + 1 < args.size()) {
      if (!triple(args[++i], o.angles)) return false;
    } else if (a == "--driver" && i + 1 < args.size()) {
      o.driver = args[++i];
      if (o.driver != "KRZ" && o.driver != "KRX") return false;
    } else if (a == "--tga" && i + 1 < args.size()) {
      o.tga = args[++i];
    } else if (a == "--clut" && i + 1 < args.size()) {
      o.clut = parseUnsigned(args[++i]);
      if (!o.clut) return false;
    } else if (a == "--level" && i + 1 < args.size()) {
      // Zero is reserved for "no level named", so an explicit 0 is refused just like text that is
      // not a number.
      o.levelId = parseUnsigned(args[++i]).value_or(0);
      if (!o.levelId) return false;
    } else if (o.path.empty() && a.rfind("--", 0) != 0) {
      o.path = a;
    } else {
      return false;
    }
  }
  // Checked after the loop because the options may come in any order. A driver and a picture file
  // are accepted together or not at all, and a colour lookup needs a driver: --tga out.tga alone
  // fails, as one string is empty and the other is not.
  return !o.path.empty() && o.driver.empty() == o.tga.empty() && (!o.clut || !o.driver.empty());
}

// The colour lookup the 8-bit driver draws through: the one asked for, else the smallest one the opened
// containers hold (as the game takes it).
std::optional<uint32_t> colourLookup(const Options& o) {
  if (o.clut) return o.clut;
  const unsigned found = GLrenderClutFind();
  return found ? std::optional<uint32_t>(found) : std::nullopt;
}

// The driver table for the run, restored afterwards.
struct RecordingDriver {
  RecordingDriver() {
    // Drops calls recorded earlier in the process, so the counts and the log start from this run.
    GLrenderRecReset();
    GLrenderRecRegister();
    GLrenderInit(0u);
    GLrenderInit(nullptr, GLrenderFind("REC"), 0, kRenderZBuffer);
  }
  ~RecordingDriver() {
    GLrenderExit();
    GLrenderRecUnregister();
    GLrenderRecReset();
  }
};

// A software driver started in a window of kWidth x kHeight, presented headless; stopped afterwards.
struct SoftwareDriver {
  explicit SoftwareDriver(const std::string& name) {
    GLrenderKRXRegister();
    GLrenderKRZRegister();
    // Both drivers are registered by now, so the lookup by name below can find either one.
    GLrenderInit(0x600u);
    started = GLrenderInitWindow(nullptr, GLrenderFind(name.c_str()), kWidth, kHeight, kRenderZBuffer);
  }
  ~SoftwareDriver() {
    GLrenderExit();
    GLrenderKRXUnregister();
    GLrenderKRZUnregister();
  }
  // As a member initializer this is in place before the constructor body starts the driver, and it
  // is removed after the destructor body has stopped it. The driver therefore has the headless
  // presenter for its whole run.
  platform::ScopedBackend<platform::PresenterProvider> presenter{platform::presenterSeam(),
                                                                 platform::headlessPresenterProvider()};
  bool started = false;
};

// One frame through the software driver, the presented picture written to o.tga.
int drawToFile(const TXlev1Loaded& level, const Options& o, std::ostream& out, std::ostream& err) {
  SoftwareDriver driver(o.driver);
  if (!driver.started) {
    err << "scenedraw: " << o.driver << " did not start\n";
    return 1;
  }
  // Tells whether the driver can draw at 8 bits, in which case a colour lookup has to be set
  // before the frame begins.
  const bool indexed = XRender::rend[GLrenderFind(o.driver.c_str())].renderDepths & kDepth8;
  if (indexed) {
    const std::optional<uint32_t> clut = colourLookup(o);
    if (!clut) {
      err << "scenedraw: " << o.path << " holds no colour lookup for " << o.driver << "; give one with --clut ID\n";
      return 1;
    }
    GLrenderFunc.Clut(*clut);
  }
  CXmatCamera camera;
  GLvectorCameraSetup(camera, o.eye, o.angles, {0, 0, float(kWidth), float(kHeight)}, 1, 10000);
  CXmatTransform3 t;
  t.init(CXmat4::_I, &camera);
  // Room for 256 reached blocks; the size is passed along as the limit. The first n entries are
  // what the decal and flare passes work from.
  std::vector<TXlev1BlockInfo> infos(256);
  GLrenderFunc.Begin();
  GLrenderFunc.Clear(false);
  const int n = GLlev1Draw(level, t, o.eye, nullptr, 0, infos.data(), int(infos.size()), 0);
  const int decals = GLlev1DrawDecals(level, n, infos.data());
  const int flares = GLlev1DrawLensflares(level, infos.data(), n);
  GLrenderFunc.End();
  GLrenderFunc.Swap(0, 0);
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  // The picture is read back after Swap has presented it. Its size comes from the presenter, and
  // the file is written only if a frame was there.
  if (!platform::headlessPresenterProvider().lastFrame(w, h, pixels) ||
      !writeTgaFile(o.tga, unsigned(w), unsigned(h), pixels)) {
    err << "scenedraw: cannot write " << o.tga << "\n";
    return 1;
  }
  out << "blocks " << n << "\ndecals " << decals << "\nflares " << flares << "\n";
  if (indexed) {
    char line[32];
    std::snprintf(line, sizeof line, "clut #%08x\n", GLrenderKRXStats().clut);
    out << line;
  }
  out << "wrote " << o.tga << " " << w << "x" << h << "\n";
  return 0;
}

void report(const TXlev1Loaded& level, const Options& o, std::ostream& out) {
  RecordingDriver driver;
  CXmatCamera camera;
  GLvectorCameraSetup(camera, o.eye, o.angles, {0, 0, float(kWidth), float(kHeight)}, 1, 10000);
  CXmatTransform3 t;
  t.init(CXmat4::_I, &camera);
  std::vector<TXlev1BlockInfo> infos(256);
  const int n = GLlev1Draw(level, t, o.eye, nullptr, 0, infos.data(), int(infos.size()), 0);
  // Copied before decals and flares are drawn, so the figures printed below belong to the blocks
  // alone.
  const TXlev1RenderStat stat = GLlev1RenderStat;
  // Marks where the block calls end in the recording. The per-name counts stop here, while --log
  // prints the full recording with the decal and flare calls.
  const size_t blockCalls = GLrenderRec().calls.size();
  const int decals = GLlev1DrawDecals(level, n, infos.data());
  const int flares = GLlev1DrawLensflares(level, infos.data(), n);
  char line[160];
  out << "blocks " << n << "\n";
  for (int k = 0; k < n; ++k) {
    // The argument is the position in the reached list, the same k that indexes infos, and not the
    // block number.
    const TXlev1DrawReach r = GLlev1DrawReachOf(k);
    std::snprintf(line, sizeof line, "  block %i rect %g %g %g %g mirrors %i\n", infos[size_t(k)].block,
                  double(r.rect[0]), double(r.rect[1]), double(r.rect[2]), double(r.rect[3]), r.mirrors);
    out << line;
  }
  out << "polygons drawn " << stat.drawn << " hidden " << stat.skipped << " facing away " << stat.facingAway
      << " clip vertices " << stat.clipped << " vertices " << stat.vertices << "\n";
  std::map<std::string, int> calls;
  for (size_t k = 0; k < blockCalls; ++k) {
    const std::string& c = GLrenderRec().calls[k];
    // The name is the text up to the first space; a call without one counts under its full text.
    ++calls[c.substr(0, c.find(' '))];
  }
  out << "calls";
  for (const auto& [name, count] : calls) out << " " << name << "=" << count;
  out << "\ndecals " << decals << "\nflares " << flares << "\n";
  if (o.log)
    for (const std::string& c : GLrenderRec().calls) out << c << "\n";
}

}  // namespace
}  // namespace scene_draw

int scenedrawMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  using namespace scene_draw;
  Options o;
  if (!parse(args, o)) {
    err << "usage: scenedraw <level.bit> [--level ID] [--eye X,Y,Z] [--angles A,B,C] [--log] [--driver KRZ|KRX "
           "--tga FILE [--clut ID]]\n"
           "  see docs/modding.md\n";
    return 2;
  }
  // Outlives the level declared inside the try block, so the level is destroyed while the engine
  // is still up.
  const EngineSession session;
  try {
    ThrowOnFatal hook;
    TXlev1Loaded level;
    lev1LoadContainer(o.path, o.levelId, level);
    if (!o.haveEye && !level.level.blocks().empty()) {
      const TXlev1Block& b = level.level.blocks()[0];
      // The midpoint of the box, per axis: -100 to 300 gives 100. A level without blocks leaves
      // the eye at the origin.
      for (int k = 0; k < 3; ++k) o.eye[k] = (b.boxMin[k] + b.boxMax[k]) * 0.5f;
    }
    if (!o.driver.empty()) return drawToFile(level, o, out, err);
    report(level, o, out);
    return 0;
  } catch (const FatalError& e) {
    err << "scenedraw: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace tools
