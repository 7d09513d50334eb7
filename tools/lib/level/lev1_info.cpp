// Level inspection: the listing and the builder-invariant check behind lvlinfo.
#include "tools/lib/level/lev1_info.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "level/xlev1_load.h"
#include "platform/text_format.h"
#include "tools/lib/level/lev1_builder.h"

namespace tools {
namespace lev1_info {
namespace {

// Two read-only passes over a loaded level view: one appends its header, tables and entities to a
// string as text, the other gathers a line of text for each geometric rule it finds broken. Both
// walk the blocks in index order and take each block's own slice of the shared tables from the
// view. The check measures everything as signed distance to a plane, so an ordinary block's inside
// is the negative side of its planes, with 0.05 as tolerance. Neither pass tests table indices
// before using them, so the level must have passed validation first.
void add(std::string& out, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  out += platform::formatTextV(fmt, args);
  va_end(args);
}

CXvec3 vec(const TXlev1Vertex& v) { return {v.x, v.y, v.z}; }
CXvec3 normal(const TXlev1Border& b) { return {b.normal[0], b.normal[1], b.normal[2]}; }
// The dot product plus d is a true distance only while the normal has unit length. It is positive
// on the side the normal points to: normal (1, 0, 0) with d = -256 gives 4 for a point at x = 260.
float dist(const TXlev1Border& b, const CXvec3& p) { return normal(b) * p + b.d; }

}  // namespace
}  // namespace lev1_info

std::string lev1Describe(const CXlev1View& level, const CXlev1EntityView& entities) {
  using namespace lev1_info;
  std::string out;
  const TXlev1& h = level.header();
  add(out, "version %u, flags 0x%x\n", h.version, h.flags);
  add(out, "box (%g, %g, %g) .. (%g, %g, %g)\n", h.boxMin[0], h.boxMin[1], h.boxMin[2], h.boxMax[0], h.boxMax[1],
      h.boxMax[2]);
  add(out, "rooms %d, entity slots %d, lights %d, materials %d, navigation points %d\n", h.roomBlocks, h.entitySlots,
      h.lightCount, h.materialCount, h.navCount);
  add(out, "tables:");
  // Tables with no extent are left out; for the rest the extent divided by the record size gives
  // the number of records.
  for (int s = 0; s < kLev1SectionCount; ++s)
    if (level.sectionExtent(s))
      add(out, " %s %llu;", GLlev1SectionName(s),
          static_cast<unsigned long long>(level.sectionExtent(s) / kLev1RecordSize[s]));
  add(out, "\n");
  const auto blocks = level.blocks();
  for (uint32_t i = 0; i < blocks.size(); ++i) {
    const TXlev1Block& b = blocks[i];
    add(out, "block %u key 0x%08x: vertices %d, polygons %d, portals %d, solids %d, planes %d, medium %d\n", i, b.key,
        b.vertexCount, b.polygonCount, b.portalCount, b.solidCount, b.planeCount, b.medium);
    // A portal that leads back to its own block's index is a mirror, so no separate flag is read
    // for it.
    for (const TXlev1Portal& p : level.blockPortals(b))
      add(out, "  portal polygon %d -> block %d%s, door %d\n", p.polygon, p.target,
          p.target == int32_t(i) ? " (mirror)" : "", p.door);
  }
  for (const TXlev1Material& m : level.materials())
    add(out, "material key 0x%08x texture 0x%08x flags 0x%x friction %g sound %d replacement %d\n", m.key, m.texture,
        m.flags, m.friction, m.sound, m.replacement);
  for (const TXlev1Medium& m : level.media())
    add(out, "medium content %d fog (%g, %g, %g) %g..%g\n", m.content, m.fog.colour[0], m.fog.colour[1],
        m.fog.colour[2], m.fog.start, m.fog.end);
  for (const TXlev1Light& l : level.lights())
    add(out, "light (%g, %g, %g) range %g intensity %g colour (%g, %g, %g) style %d\n", l.pos[0], l.pos[1], l.pos[2],
        l.range, l.intensity, l.colour[0], l.colour[1], l.colour[2], l.style);
  for (const TXlev1NavPoint& p : level.navPoints())
    add(out, "navigation point \"%s\" (%g, %g, %g) values %d %d, %d connections\n", p.name, p.pos[0], p.pos[1],
        p.pos[2], p.value1, p.value2, p.linkCount);
  // An entity view that is not valid counts as zero entities, so a level can be listed without its
  // entity records.
  const int n = entities.valid() ? entities.count() : 0;
  add(out, "entities %d\n", n);
  for (int e = 0; e < n; ++e) {
    const TXlev1EntityRecord r = entities.record(e);
    add(out, "entity %d class 0x%08x geometry %u\n", e, r.classKey, r.geometry);
    for (uint32_t k = 0; k < r.propCount; ++k) {
      const TXlev1Prop p = entities.prop(r, k);
      out += "  0x";
      add(out, "%08x", p.key);
      out += " = \"";
      // Appended without escaping: a quote or line break within a value shows up in the listing as
      // it is.
      out += entities.value(p);
      out += "\"";
      if (const char* text = Lev1KnownPropertyText(p.key)) add(out, " (%s)", text);
      out += "\n";
    }
  }
  return out;
}

// An empty result means every rule held. The check carries on after a problem, so a single bad
// plane can give several lines.
std::vector<std::string> lev1Check(const CXlev1View& level) {
  using namespace lev1_info;
  std::vector<std::string> problems;
  // Formats into a fixed buffer, so a problem line is cut at 255 characters.
  auto problem = [&](const char* fmt, auto... args) {
    char line[256];
    std::snprintf(line, sizeof line, fmt, args...);
    problems.emplace_back(line);
  };
  const auto blocks = level.blocks();
  const auto planes = level.planes();
  const auto vertices = level.vertices();
  // Takes an index into the whole polygon table, not one relative to a block. It stops at the
  // first vertex off the plane, so the winding is judged only for flat polygons; at least three
  // vertices are needed for that.
  auto polygonOk = [&](int32_t index, const char* what) {
    const TXlev1Polygon& p = level.polygons()[index];
    const TXlev1Border& plane = planes[p.plane];
    const auto tv = level.polygonTexVertices(p);
    for (const TXlev1TexVertex& t : tv)
      if (std::fabs(dist(plane, vec(vertices[t.vertex]))) > 0.05f) {
        problem("%s polygon %d: a vertex lies off its plane", what, index);
        return;
      }
    // The plane through the first three vertices, (a - b) × (c - b), faces as the polygon's plane.
    const CXvec3 a = vec(vertices[tv[0].vertex]), b = vec(vertices[tv[1].vertex]), c = vec(vertices[tv[2].vertex]);
    // For a (0,0,0), b (1,0,0), c (1,1,0) the product is (-1,0,0) × (0,1,0) = (0,0,-1), which
    // agrees with a plane normal of (0,0,-1) and is reported for (0,0,1). Three vertices in one
    // line give zero and are reported too.
    if ((a - b).cross(c - b) * normal(plane) <= 0) problem("%s polygon %d: winds against its plane", what, index);
  };
  for (uint32_t i = 0; i < blocks.size(); ++i) {
    const TXlev1Block& b = blocks[i];
    // The middle of the bounding box stands for a point inside the block in the facing tests
    // below.
    const CXvec3 centre{(b.boxMin[0] + b.boxMax[0]) / 2, (b.boxMin[1] + b.boxMax[1]) / 2,
                        (b.boxMin[2] + b.boxMax[2]) / 2};
    for (int32_t k = 0; k < b.polygonCount; ++k) polygonOk(b.firstPolygon + k, "drawn");
    // A block built inside out (a sky box seen from within) has its centre in front of every plane: its
    // vertices and its solid lie behind none of them by design.
    const auto bounds = level.blockPlanes(b);
    // The size test matters because all_of is true for an empty range: without it a block with no
    // planes would count as inside out.
    const bool insideOut = bounds.size() > 0 && std::all_of(bounds.begin(), bounds.end(), [&](const TXlev1Border& pl) {
                             return dist(pl, centre) > 0.05f;
                           });
    // Such a block has had only its drawn polygons checked; its portals, solids and octree samples
    // are skipped as well.
    if (insideOut) continue;
    // The break leaves only the plane loop, so each stray vertex is reported once, however many
    // planes it crosses.
    for (const TXlev1Vertex& v : vertices.range(b.firstVertex, b.vertexCount))
      for (const TXlev1Border& pl : level.blockPlanes(b))
        if (dist(pl, vec(v)) > 0.05f) {
          problem("block %u: a vertex lies outside the block", i);
          break;
        }
    for (const TXlev1Portal& p : level.blockPortals(b)) {
      polygonOk(p.polygon, "portal");
      // Portal polygons must stay out of the drawn range, which is half open: first 10 and count 6
      // cover 10 to 15, so 16 is accepted.
      if (p.polygon >= b.firstPolygon && p.polygon < b.firstPolygon + b.polygonCount)
        problem("block %u: portal polygon %d inside the drawn polygons", i, p.polygon);
      // A portal's plane must have the block's centre strictly behind it; a centre lying on the
      // plane is reported too.
      if (dist(planes[level.polygons()[p.polygon].plane], centre) >= 0)
        problem("block %u: portal polygon %d does not face out of the block", i, p.polygon);
    }
    for (const TXlev1Solid& s : level.blockSolids(b)) {
      const CXvec3 c{s.centre[0], s.centre[1], s.centre[2]};
      for (const TXlev1Border& pl : planes.range(s.firstPlane, s.planeCount))
        if (dist(pl, c) > 0.05f) {
          problem("block %u: a solid's centre lies outside it", i);
          break;
        }
    }
    // Block indices from roomBlocks upwards are not sampled; only the rooms before them take the
    // octree test.
    if (int32_t(i) >= level.header().roomBlocks) continue;
    // Octree completeness: sampled points of the room are found in some block that contains them.
    for (int s = 0; s < 27; ++s) {
      // The 27 samples form a 3 x 3 x 3 grid at 0.02, 0.5 and 0.98 of each side, which keeps them
      // off the box faces. For s = 14 the factors are 0.98, 0.5 and 0.5.
      const float t[3] = {0.02f + 0.48f * float(s % 3), 0.02f + 0.48f * float(s / 3 % 3), 0.02f + 0.48f * float(s / 9)};
      const CXvec3 p{b.boxMin[0] + t[0] * (b.boxMax[0] - b.boxMin[0]), b.boxMin[1] + t[1] * (b.boxMax[1] - b.boxMin[1]),
                     b.boxMin[2] + t[2] * (b.boxMax[2] - b.boxMin[2])};
      // A room need not fill its bounding box, so samples outside its planes are dropped rather
      // than reported.
      if (!GLlev1BlockContains(level, int(i), p)) continue;
      const int found = GLlev1FindBlockRaw(level, p);
      if (found < 0) problem("block %u: the octree finds no block at (%g, %g, %g)", i, p.x, p.y, p.z);
    }
  }
  return problems;
}

}  // namespace tools
