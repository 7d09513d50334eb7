// lvlprobe: loads a compiled level container as the engine does, then answers one collision query on it.
#include "tools/lib/level/lev1_probe.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/xrandom.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_decal.h"
#include "level/xlev1_format.h"
#include "level/xlev1_load.h"
#include "level/xlev1_split.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/level/lev1_cli.h"
#include "tools/lib/level/nav_probe.h"
#include "tools/lib/text/number_text.h"

namespace tools {
namespace lev1_probe {
namespace {

// Answers one query about a compiled level: the command line is checked in full, the engine
// session is started, the level is loaded, and a single engine call does the work whose result is
// printed as one line. The nav query branches off early and hands its remaining arguments to
// another probe. Small parsers turn text into numbers and report failure through their return
// value, so that bad input ends in exit code 2 before a level is opened. Fatal engine errors
// during load or query are caught as exceptions and become exit code 1.
bool number(const std::string& s, float& v) {
  const auto value = parseFloat(s);
  if (value) v = *value;
  return value.has_value();
}
// On text that does not parse, m keeps the value it had.
bool mask(const std::string& s, unsigned& m) {
  const auto value = parseUnsigned(s);
  if (value) m = *value;
  return value.has_value();
}

// Six significant digits at most, so a third prints as 0.333333.
std::string fmt(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(v));
  return text;
}

// Breaks the face the segment hits first: the solid found in front of the hit point, the fragments counted and their
// areas summed.
std::string splitReport(const TXlev1Loaded& level, const CXvec3& start, const CXvec3& delta, int count, unsigned seed) {
  TXlev1Border plane{};
  int entity = -1;
  const float t = GLlev1CDlineThroughLevel(level, start, delta, ~0u, &plane, &entity, nullptr);
  // t is the fraction of delta travelled, and 1 or more means nothing was hit. A hit on an entity
  // is refused too, because the lookup below searches only the level's own solids.
  if (t >= 1 || entity >= 0) return "split none";
  // Steps 0.002 back along the segment so that the point lies before the face, not on it: from x =
  // 0 with delta 10 and t = 0.5 it lands at 4.998.
  const CXvec3 hit = start + delta * t - delta.normalized() * 0.002f;
  int face = -1;
  CXvec3 onFace{0, 0, 0};
  const int solid = GLlev1FindSolidFromPoint(level.level, hit, face, onFace);
  if (solid < 0) return "split none";
  // Seeded just before the split, so that earlier draws cannot change the fragments a given seed
  // produces.
  GLrandomSeed(seed);
  double area = 0;
  const int n = GLlev1GenPolySplitter(level.level, solid, start, delta, false, 1.0f, count,
                                      [&](const CXvec3&, TXobj3Create& mesh) {
                                        const TXobj3CreateTriangle& tri = mesh.triangles[0];
                                        const CXvec3 a = mesh.vertices[size_t(tri.vertex[0])];
                                        const CXvec3 b = mesh.vertices[size_t(tri.vertex[1])];
                                        const CXvec3 c = mesh.vertices[size_t(tri.vertex[2])];
                                        // Half the length of the cross product of two edges is the
                                        // triangle's area: edges of 3 and 4 at a right angle add
                                        // 6. Only the first triangle of each fragment mesh is
                                        // counted.
                                        area += 0.5 * double((b - a).cross(c - a).length());
                                      });
  return "split solid=" + std::to_string(solid) + " fragments=" + std::to_string(n) + " area=" + fmt(float(area));
}

// The first two arguments are the level and the word nav; what follows goes to navProbe, whose
// return value becomes the exit code.
int navCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const EngineSession session;
  try {
    // Must be in place before the load, so that a fatal error there reaches the catch below. The
    // level is local to the try block and is therefore destroyed before the session.
    ThrowOnFatal hook;
    TXlev1Loaded level;
    lev1LoadContainer(args[0], 0, level);
    return navProbe(level.level, {args.begin() + 2, args.end()}, out, err);
  } catch (const FatalError& e) {
    err << "lvlprobe: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace
}  // namespace lev1_probe

int lvlprobeMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  using namespace lev1_probe;
  const auto usage = [&] {
    err << "usage: lvlprobe <level.bit> leaf x y z | solids x0 y0 z0 x1 y1 z1 | line sx sy sz dx dy dz [mask] |"
           " ellipse cx cy cz rx ry rz mx my mz [mask] | face x y z | split sx sy sz dx dy dz count [seed] | nav ...\n"
           "  see docs/modding.md\n";
    return 2;
  };
  if (args.size() < 2) return usage();
  const std::string& query = args[1];
  if (query == "nav") return navCommand(args, out, err);
  // How many numbers the query requires after its name; 0 marks an unknown query.
  const size_t want = query == "leaf" || query == "face"     ? 3
                      : query == "solids" || query == "line" ? 6
                      : query == "split"                     ? 7
                      : query == "ellipse"                   ? 9
                                                             : 0;
  const bool optional = query == "line" || query == "ellipse" || query == "split";
  // The level and the query name account for the 2. A line query thus takes 8 arguments, or 9 with
  // its mask, while leaf takes exactly 5.
  if (want == 0 || args.size() < want + 2 || args.size() > want + 3 || (!optional && args.size() != want + 2))
    return usage();
  std::vector<float> v(want);
  for (size_t i = 0; i < want; ++i)
    if (!number(args[i + 2], v[i])) return usage();
  // Without the optional argument a mask has all bits set and a split uses seed 1.
  unsigned m = query == "split" ? 1u : ~0u;  // split: the seed of the random generator
  if (args.size() == want + 3 && !mask(args.back(), m)) return usage();

  const EngineSession session;
  try {
    ThrowOnFatal hook;
    TXlev1Loaded level;
    lev1LoadContainer(args[0], 0, level);
    const CXvec3 a{v[0], v[1], v[2]};
    if (query == "leaf") {
      out << "leaf " << GLlev1GetLeafIndex(level.level, a) << "\n";
    } else if (query == "solids") {
      std::vector<int> list(10000);
      // The limit passed here must not exceed the size of the list.
      const int n = GLlev1GetSolidList(level.level, a, {v[3], v[4], v[5]}, list.data(), 10000);
      out << "solids " << n << ":";
      for (int i = 0; i < n; ++i) out << " " << list[size_t(i)];
      out << "\n";
    } else if (query == "face") {
      int face = -1;
      CXvec3 hit{0, 0, 0};
      const int solid = GLlev1FindSolidFromPoint(level.level, a, face, hit);
      if (solid < 0) {
        out << "face none\n";
      } else {
        // The face is numbered within its solid, so the solid's first plane is added: face 2 of a
        // solid starting at plane 40 is plane 42.
        const TXlev1Border& p = level.level.planes()[level.level.solids()[solid].firstPlane + face];
        out << "face solid=" << solid << " face=" << face << " normal=" << fmt(p.normal[0]) << "," << fmt(p.normal[1])
            << "," << fmt(p.normal[2]) << " hit=" << fmt(hit.x) << "," << fmt(hit.y) << "," << fmt(hit.z) << "\n";
      }
    } else if (query == "split") {
      // The count was parsed as a float like the other numbers and loses its fraction here: 7.9
      // becomes 7.
      out << splitReport(level, a, {v[3], v[4], v[5]}, int(v[6]), m) << "\n";
    } else if (query == "line") {
      TXlev1Border plane{};
      int entity = -1;
      const float t = GLlev1CDlineThroughLevel(level, a, {v[3], v[4], v[5]}, m, &plane, &entity, nullptr);
      out << "line t=" << fmt(t);
      // The plane is printed only after a hit; with a free path there is none to show.
      if (t < 1)
        out << " plane=" << fmt(plane.normal[0]) << "," << fmt(plane.normal[1]) << "," << fmt(plane.normal[2]) << ","
            << fmt(plane.d) << " material=" << plane.material;
      out << "\n";
    } else {
      CXgeoPlane plane{{0, 0, 0}, 0, 0};
      int entity = -1;
      const float t =
          GLlev1CDellipseMove(level, a, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}, m, &plane, &entity, nullptr);
      out << "ellipse t=" << fmt(t);
      if (t < 1)
        out << " plane=" << fmt(plane.n.x) << "," << fmt(plane.n.y) << "," << fmt(plane.n.z) << "," << fmt(plane.d);
      // Tests the ellipse at its starting position, independently of how far the move got.
      out << " inside=" << GLlev1CDellipseInLevel(level, a, {v[3], v[4], v[5]}, m) << "\n";
    }
  } catch (const FatalError& e) {
    err << "lvlprobe: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tools
