// lvlprobe: loads a compiled level container as the engine does, then answers one collision query on it.
#include "tools/lib/level/lev1_probe.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "level/xlev1_cd.h"
#include "level/xlev1_format.h"
#include "level/xlev1_load.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/level/lev1_cli.h"
#include "tools/lib/text/number_text.h"

namespace tools {
namespace {

bool number(const std::string& s, float& v) {
  const auto value = parseFloat(s);
  if (value) v = *value;
  return value.has_value();
}
bool mask(const std::string& s, unsigned& m) {
  const auto value = parseUnsigned(s);
  if (value) m = *value;
  return value.has_value();
}

std::string fmt(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(v));
  return text;
}

}  // namespace

int lvlprobeMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto usage = [&] {
    err << "usage: lvlprobe <level.bit> leaf x y z | solids x0 y0 z0 x1 y1 z1 | line sx sy sz dx dy dz [mask] |"
           " ellipse cx cy cz rx ry rz mx my mz [mask]\n";
    return 2;
  };
  if (args.size() < 2) return usage();
  const std::string& query = args[1];
  const size_t want = query == "leaf" ? 3 : query == "solids" || query == "line" ? 6 : query == "ellipse" ? 9 : 0;
  if (want == 0 || args.size() < want + 2 || args.size() > want + 3 ||
      (query != "line" && query != "ellipse" && args.size() != want + 2))
    return usage();
  std::vector<float> v(want);
  for (size_t i = 0; i < want; ++i)
    if (!number(args[i + 2], v[i])) return usage();
  unsigned m = ~0u;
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
      const int n = GLlev1GetSolidList(level.level, a, {v[3], v[4], v[5]}, list.data(), 10000);
      out << "solids " << n << ":";
      for (int i = 0; i < n; ++i) out << " " << list[size_t(i)];
      out << "\n";
    } else if (query == "line") {
      TXlev1Border plane{};
      int entity = -1;
      const float t = GLlev1CDlineThroughLevel(level, a, {v[3], v[4], v[5]}, m, &plane, &entity, nullptr);
      out << "line t=" << fmt(t);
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
      out << " inside=" << GLlev1CDellipseInLevel(level, a, {v[3], v[4], v[5]}, m) << "\n";
    }
  } catch (const FatalError& e) {
    err << "lvlprobe: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tools
