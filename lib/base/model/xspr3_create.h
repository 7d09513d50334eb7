// Run-time meshes: a static mesh described in memory (vertices, texture coordinates, triangles, materials) laid out
// as an obj3 entry that can be cached under an id and drawn or line-tested like a loaded one.
#pragma once

#include <cstdint>
#include <vector>

#include "math/xvector.h"
#include "model/xspr3_format.h"

// A triangle of a mesh description: its material, its face normal, and per corner a vertex and a texture-coordinate
// index (the latter read only for a textured material).
struct TXobj3CreateTriangle {
  int material;
  CXvec3 normal;
  int vertex[3];
  int tex[3];
};

// A mesh description. Triangles of one material should follow each other: each change of material opens a new
// primitive block.
struct TXobj3Create {
  std::vector<TXobj3Material> materials;
  std::vector<CXvec3> vertices;
  std::vector<CXvec2> coords;
  std::vector<TXobj3CreateTriangle> triangles;

  // Index of a vertex with bit-identical coordinates, else of the vertex appended. The int is not used.
  int addVertex(const CXvec3& v, int unused = 0);
  // The same for texture coordinates.
  int addTex(const CXvec2& t, int unused = 0);
};

inline constexpr int kObj3CreateMaxVertices = 1024;
inline constexpr int kObj3CreateMaxMaterials = 256;

// The obj3 entry of a description: a 12-byte entry header (12, 9, 17, 255, ...) and then data GLobj3Validate
// accepts. Empty, with a log line, for a description that cannot be laid out (more than 1024 vertices or 256
// materials, an index outside its table).
std::vector<uint8_t> GLspr3CreateObj3(const TXobj3Create& create);
// Index of the entry of the 2562-entry normal table nearest to n; 0 for a zero or non-finite normal.
int GLspr3QuantiseNormal(const CXvec3& n);
