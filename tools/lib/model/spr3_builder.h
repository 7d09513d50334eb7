// Tools: builders of model entries in code: static meshes (obj3) from shapes or explicit geometry, and animated
// objects (spr3) from explicit key frames of part records and op programs, with their extension tables.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "math/xvector.h"
#include "model/xspr3_format.h"
#include "tools/lib/bit/bit_writer.h"

namespace tools {

// ---- static meshes

struct Obj3MaterialSpec {
  std::string name;             // surface key = CRC-32 of the name
  std::optional<uint32_t> key;  // given key (0 allowed) in place of the name's
  std::array<float, 3> colour{1, 1, 1};
  float alpha = 1.0f;
  float power = 0.0f;
  uint32_t texture = 0;  // 0 = untextured
  uint32_t envTexture = 0;
  uint32_t flags = 0;
  uint32_t texType = 0;
};

// A material named name (key = its CRC-32), white, optionally textured.
Obj3MaterialSpec obj3Material(const std::string& name, uint32_t texture = 0, uint32_t flags = 0);

struct Obj3Triangle {
  std::array<uint16_t, 3> v;
  std::array<uint16_t, 3> uv;  // texture-coordinate indices, used when the material is textured
  uint8_t material = 0;
};

// An explicit fan (round its first vertex) or strip.
struct Obj3Run {
  bool fan = true;
  uint8_t material = 0;
  std::vector<uint16_t> v;
  std::vector<uint16_t> uv;  // as v when empty
};

struct Obj3Geometry {
  std::vector<CXvec3> vertices;
  std::vector<std::array<float, 2>> uvs;
  std::vector<Obj3Triangle> triangles;  // written as triangle lists, one block per material
  std::vector<Obj3Run> runs;            // written after them, one block each
  uint32_t vertexFormat = 32;           // 32, 16 or 10
  bool smooth = false;                  // vertex normals averaged over the faces, else each face's own
};

// Shapes in engine units (y down), centred as stated; one material each.
Obj3Geometry obj3Box(const CXvec3& min, const CXvec3& max, uint8_t material = 0);
// The same box with four vertices and texture coordinates of its own on each face, so a texture covers every
// face whole (the shared corners of obj3Box leave the side faces a line of texels).
Obj3Geometry obj3BoxFaces(const CXvec3& min, const CXvec3& max, uint8_t material = 0);
// A wedge: the box's top face (min y) shrunk to its back edge (max z), so it slopes from front to back.
Obj3Geometry obj3Wedge(const CXvec3& min, const CXvec3& max, uint8_t material = 0);
// Axis along y from y = 0 to -height, centred on x = z = 0.
Obj3Geometry obj3Cylinder(float radius, float height, int segments, uint8_t material = 0);
// The icosphere of subdivision level 0..4 (20 x 4^level triangles), smooth.
Obj3Geometry obj3Sphere(float radius, int level, uint8_t material = 0);
// A quad in the x-y plane facing -z, centred at the origin.
Obj3Geometry obj3Quad(float width, float height, uint8_t material = 0);

struct Obj3TextureSetSpec {
  uint32_t key = 0;
  bool packed = false;  // format 16 (packed) or 32 (floats)
};

class Obj3Builder {
 public:
  Obj3Builder& billboard(bool on = true);
  int material(const Obj3MaterialSpec& desc);
  // Every sub-object carries one texture set per call, made from its geometry's uvs.
  Obj3Builder& textureSet(const Obj3TextureSetSpec& desc);
  // A level of detail with its sub-objects (all levels need the same count); the first should have +infinity.
  int lod(float switchSize, std::vector<Obj3Geometry> subs);
  // A level that shares the sub-object records of an earlier one.
  int shareLod(int lod);
  Obj3Builder& sphere(uint32_t id, const CXvec3& centre, float radius);

  // The entry data (what follows the entry header), and the stored entry (kind 9 class 17).
  Bytes build() const;
  Bytes stored() const;

 private:
  struct Lod {
    float switchSize;
    int sharesWith;  // -1 own records
    std::vector<Obj3Geometry> subs;
  };
  uint32_t flags_ = 0;
  std::vector<Obj3MaterialSpec> materials_;
  std::vector<Obj3TextureSetSpec> sets_;
  std::vector<Lod> lods_;
  std::vector<TXobj3Sphere> spheres_;
};

// ---- animated objects

// An op word: the float with the code ORed into its low byte.
uint32_t spr3EncodeOp(uint32_t code, float value);

struct Spr3Op {
  uint32_t code = 0;
  float value = 0;
  uint32_t word() const { return spr3EncodeOp(code, value); }
};
// axis: 0 x, 1 y, 2 z.
Spr3Op spr3Translate(int axis, float value);
Spr3Op spr3Scale(int axis, float value);
Spr3Op spr3Rotate(int axis, float radians);
Spr3Op spr3FaceCamera();
// A variable op naming slot 0..31; unmapped, its word is used as it stands (code 1 | slot << 1).
Spr3Op spr3Variable(int slot, float value);

struct Spr3Record {
  uint8_t parent = 0;
  uint8_t mesh = 0;     // slot, 0xFF = marker
  uint8_t texKey = 0;   // marker: kind
  uint8_t sub = 0;      // marker: key
  uint8_t alpha = 255;  // marker: merge argument
  std::vector<Spr3Op> ops;
  std::vector<uint32_t> rawOps;  // written after ops, as they stand

  static Spr3Record part(uint8_t parent, uint8_t mesh, uint8_t sub, std::vector<Spr3Op> ops);
  static Spr3Record marker(uint8_t parent, int kind, uint8_t key, std::vector<Spr3Op> ops);
};

struct Spr3FrameSpec {
  float time = 0;
  std::vector<Spr3Record> records;
};

class Spr3Builder {
 public:
  Spr3Builder& duration(float seconds);
  // A mesh slot; its box feeds the header box.
  int mesh(uint32_t id, std::optional<std::array<CXvec3, 2>> box = std::nullopt, std::optional<uint32_t> group = {});
  int variable(uint32_t key, uint8_t op);
  Spr3Builder& frame(Spr3FrameSpec frame);
  Spr3Builder& sequence(uint32_t key, float start, float end, uint32_t flags = 0);
  Spr3Builder& shot(float time);
  Spr3Builder& sound(float time, uint32_t soundId, float value = 0, uint32_t flags = 0);
  // Texture animation: the base id of the object's group ids and group g (0..15) of them.
  Spr3Builder& texAnimBase(uint32_t base);
  Spr3Builder& texAnimGroup(int g, float start, float end, float speed, uint32_t count, uint32_t limit = 0,
                            uint32_t flags = 1);
  // Header box; computed over all frames from mesh boxes and marker positions when not given.
  Spr3Builder& box(const CXvec3& min, const CXvec3& max);

  Bytes build() const;
  Bytes stored() const;

 private:
  Bytes layout(const CXvec3& min, const CXvec3& max) const;
  float duration_ = 1.0f;
  std::vector<uint32_t> meshes_;
  std::vector<std::optional<std::array<CXvec3, 2>>> meshBoxes_;
  std::vector<uint32_t> groups_;
  bool anyGroup_ = false;
  std::vector<TXspr3VarSlot> vars_;
  std::vector<Spr3FrameSpec> frames_;
  std::vector<TXspr3Sequence> sequences_;
  std::vector<float> shots_;
  std::vector<TXspr3SoundFrame> sounds_;
  std::optional<std::array<CXvec3, 2>> box_;
  uint32_t texAnimBase_ = 0;
  std::array<std::array<uint32_t, 6>, 16> texAnim_{};
};

}  // namespace tools
