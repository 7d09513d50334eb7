// Model boxes: animated models from their header, static meshes from their first vertex set.
#include "model/xspr3_box.h"

#include <algorithm>
#include <vector>

#include "data/xbit.h"
#include "model/xspr3_line.h"

// k and c are compared only once GLbitGetType has returned true, so a failed lookup gives false
// even for kind 0 and class 0.
bool GLspr3IsKind(unsigned id, unsigned kind, unsigned cls) {
  unsigned k = 0, c = 0;
  return GLbitGetType(id, 0, &k, &c) && k == kind && c == cls;
}

void GLobj3VertexSetBox(const CXobj3View& mesh, CXvec3& min, CXvec3& max) {
  const TXobj3Sub sub = mesh.sub(0, 0);
  const TXobj3VertexSet s = mesh.vertexSet(sub);
  const CXvec3 offset{s.offset[0], s.offset[1], s.offset[2]};
  if (s.format % 32 != 0) {
    // Format 32 leaves remainder 0 and takes the vertex path below. Format 10 gives top = 1023:
    // with scale 0.5 and offset -100 the side runs from -100 to 411.5.
    const float top = float((1u << (s.format % 32)) - 1);
    min = offset;
    max = CXvec3(top * s.scale[0], top * s.scale[1], top * s.scale[2]) + offset;
    return;
  }
  std::vector<CXvec3> vertices;
  GLobj3UnpackVertices(mesh, sub, vertices);
  if (vertices.empty()) {
    min = max = offset;
    return;
  }
  // Starting from the first vertex instead of zero keeps the origin out of the box of a mesh that
  // lies away from it.
  min = max = vertices[0];
  for (const CXvec3& v : vertices) {
    min = CXvec3(std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z));
    max = CXvec3(std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z));
  }
}

bool GLspr3GetModelBox(unsigned id, CXvec3& min, CXvec3& max) {
  if (GLspr3IsKind(id, kSpr3Kind, kSpr3Class)) {
    const TXspr3 h = GLspr3GetSpr3(id).header();
    min = CXvec3(h.boxMin[0], h.boxMin[1], h.boxMin[2]);
    max = CXvec3(h.boxMax[0], h.boxMax[1], h.boxMax[2]);
    return true;
  }
  if (!GLspr3IsKind(id, kObj3Kind, kObj3Class)) return false;
  GLobj3VertexSetBox(GLspr3GetObj3(id), min, max);
  return true;
}
