// lvlprobe's navigation commands: builds the engine graph from the level's navigation records over the level box,
// then lists it, searches a path or looks points up by position.
#include "tools/lib/level/nav_probe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "level/xnav.h"
#include "tools/lib/level/nav_graph.h"
#include "tools/lib/text/number_text.h"

namespace tools {
namespace nav_probe {
namespace {

// Answers navigation questions about one level on the command line. navProbe loads the level's
// records into the engine's global tables, then reads the arguments and lists the graph, prints a
// path or looks up a position. The helpers read those same tables, so they work only after that
// setup. Results go to out with status 0; a command line it cannot use prints the usage to err and
// returns 2.
std::string fmt(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(v));
  return text;
}

std::string hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

// Tries record names first and a number second, so a point named "12" hides the index 12. An
// unknown name that is no number gives nullopt, which navProbe answers with the usage text.
std::optional<int> pointNamed(const CXlev1View& level, const std::string& name) {
  const auto records = level.navPoints();
  // strncmp stops at the field's size, so a longer name could match on its first characters alone;
  // the size test rules that out. A shorter name is compared through its ending zero, so "a" does
  // not match "ab".
  for (size_t i = 0; i < records.size(); ++i)
    if (strncmp(records[i].name, name.c_str(), sizeof records[i].name) == 0 && name.size() < sizeof records[i].name)
      return int(i);
  if (const auto index = parseUnsigned(name)) return int(*index);
  return std::nullopt;
}

void list(std::ostream& out) {
  for (int i = 0; i < GLnavPointCount(); ++i) {
    const TXnavPoint& p = GLnavPoint[i];
    out << "point " << i << " key=" << hex(p.key) << " flags=" << hex(p.flags) << " pos=" << fmt(p.pos.x) << ","
        << fmt(p.pos.y) << "," << fmt(p.pos.z) << " edges=" << p.edgeCount << "\n";
    for (int k = 0; k < p.edgeCount; ++k) {
      const TXnavEdge& e = GLnavEdge[p.firstEdge + k];
      out << "  edge " << k << " -> " << e.target << " width=" << fmt(e.width) << " flags=" << hex(e.flags) << "\n";
    }
  }
}

// The defaults for a plain "path A B"; pathOptions overwrites only what the command line names.
struct PathOptions {
  float width = 0;
  unsigned mask = 0, value = 0;
  int max = kNavMaxPoints;
  bool nearest = false;
};

bool pathOptions(const std::vector<std::string>& args, size_t from, PathOptions& o) {
  for (size_t i = from; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--nearest") {
      o.nearest = true;
      continue;
    }
    // Every option but --nearest takes the next word as its value, so one at the very end is an
    // error.
    if (i + 1 >= args.size()) return false;
    const std::string& v = args[++i];
    if (a == "--width") {
      const auto f = parseFloat(v);
      if (!f) return false;
      o.width = *f;
    } else if (a == "--mask" || a == "--value" || a == "--max") {
      const auto u = parseUnsigned(v);
      if (!u) return false;
      if (a == "--max")
        o.max = int(std::min(*u, uint32_t(kNavMaxPoints)));
      else
        (a == "--mask" ? o.mask : o.value) = *u;
    } else {
      return false;
    }
  }
  return true;
}

void path(int start, int goal, const PathOptions& o, std::ostream& out) {
  // Holds at least one pair even for --max 0, so data() points at real storage, while the search
  // still gets the limit as given.
  std::vector<TXnavPath> pairs(size_t(std::max(o.max, 1)));
  const int n = GLnavPath(start, 1, &goal, o.width, o.mask, o.value, 100.0f, o.max, pairs.data(), o.nearest);
  if (n == 0) {
    out << "path none\n";
    return;
  }
  double cost = 0;
  out << "path " << n << ":";
  for (int k = 0; k < n; ++k) {
    out << " " << pairs[size_t(k)].point << "/" << pairs[size_t(k)].edge;
    if (k > 0)
      cost += double((GLnavPoint[pairs[size_t(k)].point].pos - GLnavPoint[pairs[size_t(k - 1)].point].pos).length2());
  }
  out << " cost=" << fmt(float(cost)) << "\n";
}

}  // namespace
}  // namespace nav_probe

int navProbe(const CXlev1View& level, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  using namespace nav_probe;
  const auto usage = [&] {
    err << "usage: lvlprobe <level.bit> nav | nav path A B [--width W --mask M --value V --max N --nearest] |"
           " nav near x y z [R]\n"
           "  see docs/modding.md\n";
    return 2;
  };
  const TXlev1& h = level.header();
  // The tables are global, so GLnavClear must run before the records are added, or points of an
  // earlier graph would remain and shift the numbers.
  GLnavInit({h.boxMin[0], h.boxMin[1], h.boxMin[2]}, {h.boxMax[0], h.boxMax[1], h.boxMax[2]});
  GLnavClear();
  addNavRecords(level);
  if (args.empty()) {
    list(out);
    return 0;
  }
  if (args[0] == "path" && args.size() >= 3) {
    const auto a = pointNamed(level, args[1]), b = pointNamed(level, args[2]);
    PathOptions o;
    if (!a || !b || !pathOptions(args, 3, o)) return usage();
    path(*a, *b, o, out);
    return 0;
  }
  if (args[0] == "near" && (args.size() == 4 || args.size() == 5)) {
    float v[4] = {0, 0, 0, 0};
    for (size_t i = 1; i < args.size(); ++i) {
      const auto f = parseFloat(args[i]);
      if (!f) return usage();
      // Word 1 goes to v[0], so x, y and z fill the first three places and the optional radius
      // lands in v[3].
      v[i - 1] = *f;
    }
    const CXvec3 pos{v[0], v[1], v[2]};
    out << "cell " << GLnavFind(pos, 0u, 0u) << "\n";
    // The search by radius runs only when R was given, and its buffer matches the kNavMaxPoints
    // limit passed along with it.
    if (args.size() == 5) {
      std::vector<int> found(kNavMaxPoints);
      const int n = GLnavFind(pos, v[3], kNavMaxPoints, found.data(), 0u, 0u);
      out << "within " << fmt(v[3]) << ":";
      for (int k = 0; k < n; ++k) out << " " << found[size_t(k)];
      out << "\n";
    }
    return 0;
  }
  return usage();
}

}  // namespace tools
