// Model drawing: level of detail, box test, vertex transform, per-vertex light, face-normal culling, clipping and
// indexed batches for the driver. Cached entries are only read: texture-set values and materials (overrides and
// draw factors applied) are per-draw copies, so a fatal error mid-draw leaves the entry as it was.
#include "model/xspr3_draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/xprofile_sink.h"
#include "debug/lib/libmain.h"
#include "model/xclip.h"
#include "model/xlight.h"
#include "model/xspr3_anim.h"
#include "model/xspr3_lock.h"
#include "model/xspr3_material.h"
#include "model/xspr3_tess.h"
#include "model/xspr3_texanim.h"
#include "render/xrender.h"

// Packed with blue in the low byte and alpha in the top one. lightCode uses it for materials
// without specular and for full-bright ones, with the alpha replaced by the material's.
uint32_t GLspr3ObjSpecular = 0;
bool GLspr3LeaveOutBlended = false;
CXmat4 GLspr3EnvMatrix = CXmat4::_I;
const TXspr3* GLspr3Current = nullptr;
// A SprPose points this at its own copy of the phases, or at null, and puts the former value back
// when it ends.
const float* GLspr3CurrentVal = nullptr;

namespace {

constexpr int kMaxVertices = kObj3CodeVertexMask + 1;
constexpr unsigned kViewPlanes = 0x3F | kClipUserMask;
constexpr float kBehindDepth = 1e-10f;
constexpr uint32_t kEnvPass = 0x20;

// One stream code of the block being drawn, with what it carries into the batch.
struct CodeRec {
  uint16_t vertex;
  bool culled;     // the face decision in force at this code
  bool newNormal;  // the code brings a vertex normal: it is lit, the codes after it repeat its colours
  int32_t normalKey;
  CXvec3 normal;
  float color[4], specular[4];  // blue, green, red, alpha; 0..1
  float u, v;
  uint32_t gen;    // batch generation the vertex below belongs to
  uint16_t index;  // its place in that batch
};

// Half-open ranges into codes() and triangles(); a run of codes 12 to 14 has firstCode 12 and
// endCode 15.
struct RunRec {
  uint32_t firstCode, endCode, firstTri, endTri;
};

struct TexParams {
  float uScale, vScale, uOffset, vOffset;
};

// The output batch: screen vertices and triangle-list indices.
struct Batch {
  std::array<D3DTLVERTEX, kSpr3BatchVertices> v;
  std::array<uint16_t, kSpr3BatchIndices> i;
  int nv = 0, ni = 0;
  // Starts at 1 so that a new CodeRec, whose gen is 0, does not look as if it were already in the
  // batch.
  uint32_t gen = 1;

  // Raising gen, even when nothing was drawn, makes the indices handed out so far stale. Driver
  // states apply to the whole draw call, so callers flush before they change one.
  void flush() {
    if (ni > 0) GLrenderFunc.DrawIndex(kPrimTriangleList, v.data(), nv, i.data(), ni);
    nv = ni = 0;
    ++gen;
  }
  // Call it before taking indices or comparing gen, since it may flush. The request itself must
  // fit an empty batch.
  void reserve(int vertices, int indices) {
    if (nv + vertices > kSpr3BatchVertices || ni + indices > kSpr3BatchIndices) flush();
  }
};

// Per-vertex data of the vertex set being drawn.
struct VertexData {
  std::vector<CXvec3> object;
  std::array<CXvec3, kMaxVertices> view;
  std::array<unsigned, kMaxVertices> outcode;
  // Filled only for vertices with outcode 0; the others reach the batch through the clipper.
  std::array<D3DTLVERTEX, kMaxVertices> screen;
  // Light cache: a vertex lit with this normal under the current material activation keeps its colours.
  std::array<uint32_t, kMaxVertices> mark{};
  std::array<int32_t, kMaxVertices> markNormal{};
  std::array<std::array<float, 8>, kMaxVertices> lit;
};

uint32_t packColor(const float* bgra) {
  unsigned w;
  TXclipVec::toUnsigned(&w, bgra);
  return w;
}

// p.z must not be zero. With p = (2, 1, 4), x scale 400 and x offset 320, rhw is 0.25 and sx = 2 x
// 0.25 x 400 + 320 = 520.
void project(D3DTLVERTEX& out, const CXvec3& p, const CXmatCamera& c) {
  const float rhw = 1.0f / p.z;
  out.rhw = rhw;
  out.sx = p.x * rhw * c[CXmatCamera::kScaleX] + c[CXmatCamera::kOffsetX];
  out.sy = p.y * rhw * c[CXmatCamera::kScaleY] + c[CXmatCamera::kOffsetY];
  out.sz = rhw * c[CXmatCamera::kDepthScale] + c[CXmatCamera::kDepthOffset];
}

// The draw of one sub-object.
class MeshDraw {
 public:
  MeshDraw(const CXobj3View& mesh, unsigned meshId, float alpha) : mesh_(mesh), meshId_(meshId), alpha_(alpha) {}

  void run(int sub, unsigned textureKey, std::span<const uint8_t> textureSet, const CXmatTransform3& placement,
           float uFactor, float vFactor);

  // The stream visitor.
  bool block(const TXobj3BlockInfo& info);
  void code(const TXobj3Code& c);
  void triangle(const TXobj3Code& a, const TXobj3Code& b, const TXobj3Code& c);
  void finishBlock();

 private:
  void placementFor(const CXmatTransform3& placement);
  int chooseLod() const;
  bool boxTest(const TXobj3VertexSet& vs);
  void chooseTextureSet(unsigned key, std::span<const uint8_t> given, float uFactor, float vFactor);
  void applyOverrides();
  void transformVertices();
  void activateMaterial(int m);
  void activateEnvironment();
  void pass(bool environment);
  void lightCode(CodeRec& r);
  void emitTriangle(const CodeRec* rec[3]);
  void emitClipped(const CodeRec* rec[3]);
  void environmentUV(CodeRec& r) const;
  TexParams texParams(int material) const;
  bool seeThrough(const TXobj3Material& mat) const;

  const CXobj3View& mesh_;
  unsigned meshId_;
  float alpha_;
  CXmatTransform3 t_;
  const CXmatCamera* cam_ = nullptr;
  TXobj3Sub sub_{};
  int vertexCount_ = 0;
  bool needClip_ = false;
  CXvec3 camPos_;

  bool hasSet_ = false;
  TXobj3TextureBlock set_{};
  CXspr3Bytes setBytes_;
  uint64_t setCoords_ = 0;

  std::vector<TXobj3Material> materials_;
  std::vector<std::optional<TXobj3MaterialExt>> ext_;  // copies: an override may be replaced mid-draw

  // -1 means that the driver's state matches no material, so the next activation cannot be
  // skipped.
  int current_ = -1;
  uint32_t materialAlpha_ = 0;
  bool specular_ = false, fullbright_ = false, twoSided_ = false;

  TXobj3BlockInfo info_{};
  TexParams tex_{};
  bool culled_ = false;
  bool leftOut_ = false;  // the block's material is see-through and GLspr3LeaveOutBlended is set
  CXvec3 normal_{0, 0, 0};
  int32_t normalKey_ = -1;
  // Colours of the last code with a new normal; they carry over to later codes, runs and blocks.
  float prevColor_[4] = {1, 1, 1, 1}, prevSpecular_[4] = {0, 0, 0, 0};
};

Batch& batch() {
  static Batch b;
  return b;
}
VertexData& vertices() {
  static VertexData d;
  return d;
}
std::vector<CodeRec>& codes() {
  static std::vector<CodeRec> c;
  return c;
}
std::vector<RunRec>& runs() {
  static std::vector<RunRec> r;
  return r;
}
std::vector<std::array<uint32_t, 3>>& triangles() {
  static std::vector<std::array<uint32_t, 3>> t;
  return t;
}
// Raised per material activation and not reset between meshes, so light-cache marks of earlier
// activations do not match. Marks start at 0 and the first activation uses 1.
uint32_t countId = 0;

void MeshDraw::placementFor(const CXmatTransform3& placement) {
  t_ = placement;
  if (mesh_.header().flags & kObj3FlagBillboard) {
    // The rotation must leave O2C before O2V and C2O are recomputed, or they would still hold the
    // turned object.
    t_.update(CXmatTransform3::kO2C);
    t_.O2C.rotateOff();
    t_.updateO2V();
    t_.updateC2O();
    // Setting the flags afresh drops kW2O, so W2O is recomputed below.
    t_.flags = CXmatTransform3::kO2C | CXmatTransform3::kO2V | CXmatTransform3::kC2O;
  } else {
    t_.update(CXmatTransform3::kO2C | CXmatTransform3::kO2V | CXmatTransform3::kC2O);
  }
  if (!(t_.flags & CXmatTransform3::kW2O)) t_.updateW2O();
  cam_ = t_.camera;
}

// Projected size is the length of the object's x axis in view space times the x scale over depth:
// length 1, scale 400 and depth 10 give 40. From the coarsest level it steps to finer ones while
// the size reaches switchSize; with 20 for level 2 and 60 for level 1, a size of 40 stops at level
// 1.
int MeshDraw::chooseLod() const {
  const uint32_t count = std::min<uint32_t>(mesh_.header().lodCount, kObj3MaxLods);
  const float depth = t_.O2V.m[11];
  // Written as a negated comparison so that a NaN depth also gets level 0.
  if (!(depth >= kBehindDepth) || count == 0) return 0;
  const CXmat4& m = t_.O2V;
  const float column = std::sqrt(m.m[0] * m.m[0] + m.m[4] * m.m[4] + m.m[8] * m.m[8]);
  const float size = column * (*cam_)[CXmatCamera::kScaleX] / depth;
  int lod = int(count) - 1;
  while (lod > 0 && size >= mesh_.lod(uint32_t(lod)).switchSize) --lod;
  return lod;
}

// A plane bit set in all eight corners puts the box wholly beyond that plane, and the draw ends.
// No bit in any corner means that no vertex needs clipping. This relies on the stored box
// enclosing the vertices.
bool MeshDraw::boxTest(const TXobj3VertexSet& vs) {
  unsigned all = ~0u, any = 0;
  for (int c = 0; c < 8; ++c) {
    // Bits 0, 1 and 2 of c choose max or min for x, y and z: c = 5 is max x, min y, max z.
    const CXvec3 corner((c & 1) ? vs.boxMax[0] : vs.boxMin[0], (c & 2) ? vs.boxMax[1] : vs.boxMin[1],
                        (c & 4) ? vs.boxMax[2] : vs.boxMin[2]);
    CXvec3 p;
    t_.O2V.mulL(p, corner);
    const unsigned code = GLclipCalcOutcode(p) & kViewPlanes;
    all &= code;
    any |= code;
  }
  needClip_ = any != 0;
  return all == 0;
}

// A set handed in by the caller wins, then the mesh's set with this key, then set 0. Without any
// set hasSet_ stays false and code() gives zero coordinates.
void MeshDraw::chooseTextureSet(unsigned key, std::span<const uint8_t> given, float uFactor, float vFactor) {
  hasSet_ = false;
  if (!given.empty()) {
    setBytes_ = CXspr3Bytes(given);
    set_ = setBytes_.get<TXobj3TextureBlock>(0);
    setCoords_ = kObj3TexCoordsAt;
    hasSet_ = true;
  } else {
    const uint32_t count = mesh_.header().texSetCount;
    if (count > 0) {
      uint32_t chosen = 0;
      if (mesh_.textureSet(sub_, 0).key != key)
        for (uint32_t s = 1; s < count; ++s)
          if (mesh_.textureSet(sub_, s).key == key) {
            chosen = s;
            break;
          }
      setBytes_ = mesh_.bytes();
      set_ = mesh_.textureSet(sub_, chosen);
      setCoords_ = uint64_t(mesh_.textureSetOffset(sub_, chosen)) + kObj3TexCoordsAt;
      hasSet_ = true;
    }
  }
  set_.uScale *= uFactor;
  set_.vScale *= vFactor;
}

// Overrides match by material key. A replaced material keeps that key, so when several table
// entries share one, the last wins.
void MeshDraw::applyOverrides() {
  const uint32_t count = mesh_.header().materialCount;
  materials_.resize(count);
  ext_.assign(count, std::nullopt);
  for (uint32_t m = 0; m < count; ++m) materials_[m] = mesh_.material(m);
  const int n = GLspr3MaterialOverrideCount();
  const TXobj3MaterialExt* table = GLspr3MaterialOverrides();
  for (int o = 0; o < n; ++o) {
    const TXobj3MaterialExt& over = table[o];
    for (uint32_t m = 0; m < count; ++m) {
      if (materials_[m].key != over.material.key) continue;
      // Only the low four bits must agree; the environment bits above them may change with an
      // override.
      if ((materials_[m].texType & 0xF) != (over.material.texType & 0xF)) D_crash("tex type mismatch in %08x", meshId_);
      materials_[m] = over.material;
      ext_[m] = (over.material.ext & kObj3MatExtTexture) == kObj3MatExtTexture ? std::optional(over) : std::nullopt;
    }
  }
}

void MeshDraw::transformVertices() {
  VertexData& d = vertices();
  GLobj3UnpackVertices(mesh_, sub_, d.object);
  // A vertex set beyond the arrays' size is cut here; triangles that name a vertex past
  // vertexCount_ are dropped in pass().
  vertexCount_ = int(std::min<size_t>(d.object.size(), kMaxVertices));
  for (int i = 0; i < vertexCount_; ++i) {
    CXvec3& p = d.view[size_t(i)];
    t_.O2V.mulL(p, d.object[size_t(i)]);
    const unsigned code = needClip_ ? GLclipCalcOutcode(p) & kViewPlanes : 0;
    d.outcode[size_t(i)] = code;
    if (code == 0) project(d.screen[size_t(i)], p, *cam_);
  }
}

// An override's own scale and offset replace the set's entirely, including the factors given to
// run().
TexParams MeshDraw::texParams(int material) const {
  if (material >= 0 && ext_[size_t(material)]) {
    const TXobj3MaterialExt& e = *ext_[size_t(material)];
    return {e.uScale, e.vScale, e.uOffset, e.vOffset};
  }
  return {set_.uScale, set_.vScale, set_.uOffset, set_.vOffset};
}

// What a driver that blends nothing cannot show: a part added onto the frame (its destination factor one) at less
// than full strength (a tint, a flare), or one more see-through than not (object and material alpha below half).
// An added part at full strength (the HUD's digits, whose dark texels add nothing) and a mostly opaque blended part
// (a HUD picture) it draws as it can, opaque.
bool MeshDraw::seeThrough(const TXobj3Material& mat) const {
  // Both alpha tests are negated comparisons, so a NaN alpha counts as see-through there. Object
  // alpha 0.8 and material alpha 0.5 give 0.4, which makes an ordinary material see-through.
  const float a = alpha_ * mat.light[12];
  if ((mat.flags & kObj3MatBlend) && int((mat.flags >> 11) & 0xF) == kBlendOne) return !(a >= 1.0f);
  if ((mat.texType & 0xF0) == kEnvPass) return false;
  return !(a >= 0.5f);
}

void MeshDraw::activateMaterial(int m) {
  if (m == current_) return;
  batch().flush();
  current_ = m;
  ++countId;
  const TXobj3Material& mat = materials_[size_t(m)];
  TXlightMaterial lm{};
  std::memcpy(&lm, mat.light, sizeof(mat.light));
  lm.twoSided = (mat.flags & kObj3MatTwoSided) ? 1 : 0;
  twoSided_ = lm.twoSided != 0;
  GLlightMaterial(&lm);

  if ((mat.texType & 0xF0) == kEnvPass) {
    materialAlpha_ = 0xFF000000u;
  } else {
    // Alpha sits in the top byte: 0.5 gives 127.5, cut to 127, stored as 0x7F000000. A NaN passes
    // through clamp, and converting it to an integer is undefined, hence the test below.
    const float a = std::clamp(alpha_ * mat.light[12] * 255.0f, 0.0f, 255.0f);
    materialAlpha_ = std::isnan(a) ? 0 : uint32_t(a) << 24;
  }
  specular_ = (mat.flags & kObj3MatSpecular) != 0;
  GLrenderFunc.StateSpecular(specular_ ? 2 : 0);
  bool depthWrite;
  // Blended surfaces do not write depth, so what is drawn behind them later still shows. They are
  // full bright unless kObj3MatLightBlended is set.
  if (mat.flags & kObj3MatBlend) {
    GLrenderFunc.StateAlphaBlend(int((mat.flags >> 7) & 0xF), int((mat.flags >> 11) & 0xF));
    depthWrite = false, fullbright_ = true;
  } else if (materialAlpha_ > 0xF7FFFFFFu) {
    GLrenderFunc.StateAlphaBlend(kBlendOne, kBlendZero);
    depthWrite = true, fullbright_ = false;
  } else {
    GLrenderFunc.StateAlphaBlend(kBlendSrcAlpha, kBlendInvSrcAlpha);
    depthWrite = false, fullbright_ = true;
  }
  if (mat.flags & kObj3MatLightBlended) fullbright_ = false;
  GLrenderFunc.StateZWrite(depthWrite);
  GLrenderFunc.StateTexAddress((mat.flags & kObj3MatClamp) ? 1 : 0);
  const uint32_t texture = mat.texture ? GLspr3TexAnimFrame(mat.texture, GLspr3Current, GLspr3CurrentVal) : 0;
  GLrenderFunc.StateTexture(texture, 0);
}

// Needs current_ from a preceding activateMaterial. The flush sends the first pass out under its
// own states.
void MeshDraw::activateEnvironment() {
  batch().flush();
  const TXobj3Material& mat = materials_[size_t(current_)];
  GLrenderFunc.StateTexture(mat.envTexture, 0);
  GLrenderFunc.StateAlphaBlend(int((mat.texType >> 8) & 0xF), int((mat.texType >> 12) & 0xF));
  GLrenderFunc.StateZWrite(false);
  GLrenderFunc.StateTexAddress(0);
  current_ = -1;  // the next block activates its material again
}

bool MeshDraw::block(const TXobj3BlockInfo& info) {
  // Must come first: the previous block is drawn with the info_ and leftOut_ that are replaced
  // below.
  finishBlock();
  info_ = info;
  // An unknown material gives -1; codes collected for such a block are dropped in finishBlock.
  const int m = info.material < materials_.size() ? int(info.material) : -1;
  leftOut_ = GLspr3LeaveOutBlended && m >= 0 && seeThrough(materials_[size_t(m)]);
  if (leftOut_) return false;
  tex_ = texParams(m);
  if (m >= 0) twoSided_ = (materials_[size_t(m)].flags & kObj3MatTwoSided) != 0;
  return true;
}

// Codes form runs, and position 0 opens one. The face decision and the normal persist until a
// later code brings new ones, so codes must arrive in stream order.
void MeshDraw::code(const TXobj3Code& c) {
  auto& list = codes();
  if (c.position == 0) {
    runs().push_back(
        {uint32_t(list.size()), uint32_t(list.size()), uint32_t(triangles().size()), uint32_t(triangles().size())});
  }
  const VertexData& d = vertices();
  if (c.flags & (kObj3CodeFaceNormal >> 8)) {
    // The 2 skips the list's count: face 3 lies at faceNormals + 8.
    const uint16_t n = mesh_.bytes().u16(uint64_t(sub_.faceNormals) + 2 + 2ull * uint32_t(c.face));
    const auto table = GLspr3tess4();
    // Culled when the direction from camera to vertex points along the normal, both in object
    // space. An index beyond the table or the vertices leaves the face visible.
    culled_ = n < table.size() && c.vertex < vertexCount_ && (d.object[c.vertex] - camPos_) * table[n] > 0.0f;
  }
  if (c.flags & (kObj3CodeVertexNormal >> 8)) {
    const bool wide = info_.normalWidth == 2;
    const uint32_t n = wide ? mesh_.bytes().u16(c.normalAt) : mesh_.bytes().u8(c.normalAt);
    const auto table = wide ? GLspr3tess4() : GLspr3tess2();
    normal_ = n < table.size() ? table[n] : CXvec3(0, 0, 0);
    // Bit 16 separates the two tables, so entry 5 of one and entry 5 of the other do not share
    // cached light.
    normalKey_ = int32_t(n) | (wide ? 0x10000 : 0);
  }
  CodeRec r{};
  r.vertex = c.vertex;
  r.culled = culled_;
  r.normal = normal_;
  r.normalKey = normalKey_;
  r.newNormal = (c.flags & (kObj3CodeVertexNormal >> 8)) != 0;
  r.u = r.v = 0;
  if (c.tex >= 0 && hasSet_) {
    float u, v;
    // Format 16 packs a pair into four bytes, u in the low half: 0x00200040 gives u = 64 and v =
    // 32, and a scale of 1/64 turns them into 1 and 0.5.
    if (set_.format == 16) {
      const uint32_t w = setBytes_.u32(setCoords_ + 4ull * uint32_t(c.tex));
      u = float(w & 0xFFFF), v = float(w >> 16);
    } else {
      u = setBytes_.f32(setCoords_ + 8ull * uint32_t(c.tex));
      v = setBytes_.f32(setCoords_ + 8ull * uint32_t(c.tex) + 4);
    }
    r.u = u * tex_.uScale + tex_.uOffset;
    r.v = v * tex_.vScale + tex_.vOffset;
  }
  list.push_back(r);
  runs().back().endCode = uint32_t(list.size());
}

// Positions count from the start of the run; adding firstCode makes them indices into codes().
// With firstCode 12, position 2 is record 14.
void MeshDraw::triangle(const TXobj3Code& a, const TXobj3Code& b, const TXobj3Code& c) {
  const uint32_t base = runs().back().firstCode;
  triangles().push_back({base + uint32_t(a.position), base + uint32_t(b.position), base + uint32_t(c.position)});
  runs().back().endTri = uint32_t(triangles().size());
}

// Must be called in stream order: a code without a new normal takes the colours left by the one
// before.
void MeshDraw::lightCode(CodeRec& r) {
  if (r.newNormal) {
    const float alpha = float(materialAlpha_ >> 24) / 255.0f;
    if (fullbright_) {
      const float white[4] = {1, 1, 1, alpha};
      std::copy(white, white + 4, prevColor_);
    } else {
      VertexData& d = vertices();
      const int32_t key = r.normalKey;
      auto& cache = d.lit[r.vertex];
      // Both must match: the activation, as light depends on the material, and the normal, as a
      // vertex may be used with several.
      if (d.mark[r.vertex] != countId || d.markNormal[r.vertex] != key) {
        TXcolor col, specular;
        GLlightCalcGlobal(r.normal, col, specular);
        cache = {col.b, col.g, col.r, alpha, specular.b, specular.g, specular.r, alpha};
        d.mark[r.vertex] = countId;
        d.markNormal[r.vertex] = key;
      }
      // The cache keeps unclamped values; clamping happens on the way out.
      for (int k = 0; k < 4; ++k) prevColor_[k] = std::clamp(cache[size_t(k)], 0.0f, 1.0f);
      prevColor_[3] = alpha;
      if (specular_)
        for (int k = 0; k < 4; ++k) prevSpecular_[k] = std::clamp(cache[size_t(4 + k)], 0.0f, 1.0f);
    }
    if (!specular_ || fullbright_) {
      const uint32_t s = GLspr3ObjSpecular;
      const float specular[4] = {float(s & 0xFF) / 255.0f, float((s >> 8) & 0xFF) / 255.0f,
                                 float((s >> 16) & 0xFF) / 255.0f, float(s >> 24) / 255.0f};
      std::copy(specular, specular + 4, prevSpecular_);
    }
    prevSpecular_[3] = alpha;
  }
  std::copy(prevColor_, prevColor_ + 4, r.color);
  std::copy(prevSpecular_, prevSpecular_ + 4, r.specular);
}

// Reflects the line of sight at the normal, e - 2(e . n)n, in world space and maps the result to
// 0..1: x = 1 gives u = 0, x = -1 gives u = 1, and z = 0 gives v = 0.5.
void MeshDraw::environmentUV(CodeRec& r) const {
  const VertexData& d = vertices();
  CXvec3 e, n;
  t_.O2W.mulL3x3(e, d.object[r.vertex] - camPos_);
  t_.O2W.mulL3x3(n, r.normal);
  e = e.normalized(), n = n.normalized();
  CXvec3 reflected = (e - n * (2.0f * (e * n))).normalized();
  GLspr3EnvMatrix.mulL3x3(reflected, reflected);
  r.u = 0.5f - 0.5f * reflected.x;
  r.v = 0.5f * (reflected.z + 1.0f);
}

// Needs outcode 0 for the three corners, as their screen vertices are not filled otherwise. A
// record whose gen matches the batch reuses its index, so one shared by several triangles is
// copied once per batch.
void MeshDraw::emitTriangle(const CodeRec* rec[3]) {
  Batch& b = batch();
  b.reserve(3, 3);
  for (int k = 0; k < 3; ++k) {
    auto& r = const_cast<CodeRec&>(*rec[k]);
    if (r.gen != b.gen) {
      D3DTLVERTEX& out = b.v[size_t(b.nv)];
      out = vertices().screen[r.vertex];
      out.color = packColor(r.color);
      out.specular = packColor(r.specular);
      out.tu = r.u, out.tv = r.v;
      r.gen = b.gen;
      r.index = uint16_t(b.nv++);
    }
    b.i[size_t(b.ni++)] = r.index;
  }
}

void MeshDraw::emitClipped(const CodeRec* rec[3]) {
  const VertexData& d = vertices();
  const unsigned oa = d.outcode[rec[0]->vertex], ob = d.outcode[rec[1]->vertex], oc = d.outcode[rec[2]->vertex];
  if (oa & ob & oc) return;
  if ((oa | ob | oc) == 0) return emitTriangle(rec);
  TXclipVec corner[3];
  TXclipPoly poly;
  poly.n = 3;
  for (int k = 0; k < 3; ++k) {
    TXclipVec& c = corner[k];
    c = TXclipVec{};
    c.p = d.view[rec[k]->vertex];
    c.u = rec[k]->u, c.v = rec[k]->v;
    std::copy(rec[k]->color, rec[k]->color + 4, c.color);
    std::copy(rec[k]->specular, rec[k]->specular + 4, c.specular);
    c.outcode = d.outcode[rec[k]->vertex];
    poly.v[k] = &c;
  }
  // A flat block is not interpolated; each vertex of the clipped polygon gets the first corner's
  // colours instead.
  const bool flat = (info_.kind & kObj3BlockFlatClip) != 0;
  const unsigned flags = kClipLerpUV | kClipHaveOutcodes | (flat ? 0u : kClipLerpColor);
  TXclipPoly* out = GLclipPoly(&poly, flags);
  if (out == nullptr) return;
  Batch& b = batch();
  // A polygon of n corners makes a fan of n - 2 triangles: 5 corners need 9 indices. first is read
  // afterwards because a flush in here resets nv.
  b.reserve(out->n, 3 * (out->n - 2));
  const int first = b.nv;
  for (int k = 0; k < out->n; ++k) {
    TXclipVec& v = *out->v[k];
    if (flat) {
      std::copy(corner[0].color, corner[0].color + 4, v.color);
      std::copy(corner[0].specular, corner[0].specular + 4, v.specular);
    }
    v.toD3D(&b.v[size_t(b.nv++)], cam_, 7);
  }
  for (int k = 1; k + 1 < out->n; ++k) {
    b.i[size_t(b.ni++)] = uint16_t(first);
    b.i[size_t(b.ni++)] = uint16_t(first + k);
    b.i[size_t(b.ni++)] = uint16_t(first + k + 1);
  }
}

// Each run is tested as a whole: a common plane bit skips it, no bits at all sends its triangles
// straight to emitTriangle, and the rest go through emitClipped.
void MeshDraw::pass(bool environment) {
  auto& list = codes();
  const auto& tris = triangles();
  const VertexData& d = vertices();
  for (const RunRec& run : runs()) {
    unsigned all = ~0u, any = 0;
    for (uint32_t c = run.firstCode; c < run.endCode; ++c) {
      // A vertex number past the set has no outcode of its own; it gets a clip bit, so a run made
      // up of such codes is skipped.
      const unsigned code = list[c].vertex < vertexCount_ ? d.outcode[list[c].vertex] : kClipNear;
      all &= code, any |= code;
    }
    if (!environment) {
      // Colours carry from code to code, so a skipped run still lights its last new normal.
      if (all != 0) {
        for (uint32_t c = run.endCode; c-- > run.firstCode;)
          if (list[c].newNormal) {
            lightCode(list[c]);
            break;
          }
        continue;
      }
      for (uint32_t c = run.firstCode; c < run.endCode; ++c) lightCode(list[c]);
    } else {
      // Environment coordinates do not carry from code to code, so here a run can be skipped
      // outright.
      if (all != 0) continue;
      for (uint32_t c = run.firstCode; c < run.endCode; ++c) environmentUV(list[c]);
    }
    for (uint32_t t = run.firstTri; t < run.endTri; ++t) {
      const CodeRec* rec[3] = {&list[tris[t][0]], &list[tris[t][1]], &list[tris[t][2]]};
      if (!twoSided_ && rec[2]->culled) continue;
      if (rec[0]->vertex >= vertexCount_ || rec[1]->vertex >= vertexCount_ || rec[2]->vertex >= vertexCount_) continue;
      if (any == 0)
        emitTriangle(rec);
      else
        emitClipped(rec);
    }
  }
}

// Called from block() for the block before, and from run() for the last one. The buffers are
// cleared even if nothing was drawn, so codes of a left-out block do not run into the next.
void MeshDraw::finishBlock() {
  if (codes().empty()) return;
  if (info_.material < materials_.size() && !leftOut_) {
    const int m = int(info_.material);
    activateMaterial(m);
    GLrenderFunc.StateShading((info_.kind & kObj3BlockGouraud) != 0);
    pass(false);
    const TXobj3Material& mat = materials_[size_t(m)];
    if ((mat.texType & 0xF0) == kEnvPass) {
      const float alpha = std::clamp(mat.light[12], 0.0f, 1.0f);
      activateEnvironment();
      for (CodeRec& r : codes()) {
        r.color[3] = r.specular[3] = alpha;
        // No batch has generation 0, so the vertices are copied again with their new coordinates
        // and alpha.
        r.gen = 0;
      }
      pass(true);
    }
  }
  codes().clear();
  runs().clear();
  triangles().clear();
}

void MeshDraw::run(int sub, unsigned textureKey, std::span<const uint8_t> textureSet, const CXmatTransform3& placement,
                   float uFactor, float vFactor) {
  if (!mesh_.valid() || placement.camera == nullptr) return;
  const TXobj3 h = mesh_.header();
  if (sub < 0 || uint32_t(sub) >= h.subCount || h.lodCount == 0) {
    D_safelog("spr3: sub-object %i of %08x not there\n", sub, meshId_);
    return;
  }
  // Placement comes first: it sets cam_ and O2V, which the level choice, the clipper and the box
  // test read.
  placementFor(placement);
  const int lod = chooseLod();
  sub_ = mesh_.sub(uint32_t(lod), uint32_t(sub));
  const TXobj3VertexSet vs = mesh_.vertexSet(sub_);
  GLclipSetCamera(cam_);
  if (!boxTest(vs)) return;

  GLlightSet(nullptr, -1, t_);
  // The camera in object space, so that culling needs no transform per vertex.
  camPos_ = t_.C2O.translation();
  GLprofileSinkCount("spr: objects", 1);
  chooseTextureSet(textureKey, textureSet, uFactor, vFactor);
  applyOverrides();
  transformVertices();

  GLrenderFunc.StateZRead(kCmpLessEqual);
  GLrenderFunc.StateVertexAlpha(true);
  GLrenderFunc.alphaSort(2);
  GLrenderFunc.StateAlphaTest(kCmpGreater, -1);

  codes().clear(), runs().clear(), triangles().clear();
  batch().flush();
  GLobj3WalkStream(mesh_, sub_, *this);
  // No further block() call follows the last block, so it is finished here; the flush then sends
  // what is left in the batch.
  finishBlock();
  batch().flush();
}

// Clears the per-draw buffers when a draw ends early (a fatal error in a test).
struct DrawScope {
  ~DrawScope() {
    codes().clear(), runs().clear(), triangles().clear();
    Batch& b = batch();
    b.nv = b.ni = 0;
    ++b.gen;
  }
};

void drawObj(const CXobj3View& mesh, unsigned meshId, int sub, unsigned key, std::span<const uint8_t> set,
             const CXmatTransform3& placement, float u, float v, float alpha) {
  DrawScope scope;
  MeshDraw(mesh, meshId, alpha).run(sub, key, set, placement, u, v);
}

void drawObjById(unsigned meshId, int sub, unsigned key, std::span<const uint8_t> set, const CXmatTransform3& placement,
                 float u, float v, float alpha) {
  const void* entry = nullptr;
  const CXobj3View mesh = GLspr3GetObj3(meshId, &entry);
  if (!mesh.valid()) return;
  // Held for the whole draw, since mesh reads from the cached entry.
  CXspr3EntryLock lock(entry);
  drawObj(mesh, meshId, sub, key, set, placement, u, v, alpha);
}

// Part matrices for nested draws (a merge callback may draw another object).
CXmatTransform3* partMatrices(int depth) {
  static std::vector<std::unique_ptr<std::array<CXmatTransform3, kSpr3MaxParts + 1>>> pools;
  while (int(pools.size()) <= depth)
    pools.push_back(std::make_unique<std::array<CXmatTransform3, kSpr3MaxParts + 1>>());
  return pools[size_t(depth)]->data();
}
int sprDepth = 0;

// The current pose of an animated object, with the entry locked and the current object published.
class SprPose {
 public:
  SprPose(unsigned id, float time, const CXmatTransform3& placement, int varCount, const TXspr3Var* vars,
          const float* phases, bool checkFrame)
      : view_(GLspr3GetSpr3(id, &entry_)), lock_(entry_), prevObject_(GLspr3Current), prevPhases_(GLspr3CurrentVal) {
    // Comes before the early return because the destructor lowers the depth in either case.
    ++sprDepth;
    if (!view_.valid()) return;
    header_ = view_.header();
    GLspr3Current = &header_;
    // A copy: the caller's phases live in a script vector that a part callback may grow or free mid-draw.
    if (phases) std::copy(phases, phases + kSpr3TexAnimGroups, phases_.begin());
    GLspr3CurrentVal = phases ? phases_.data() : nullptr;
    const uint32_t frames = view_.frameCount();
    const uint32_t frame = GLspr3CurrentFrame(view_, time);
    // drawSpr treats a model without frames as fatal; the marker drawing passes false and gets a
    // pose with no parts.
    if (checkFrame && (frames == 0 || frame >= frames))
      D_crash("Internal error 001: %08x/%i/%i", id, int(frame), int(frames));
    if (frames == 0) return;
    matrices_ = partMatrices(sprDepth);
    count_ = GLspr3CalcMatrix(view_, frame, varCount, vars, placement, matrices_, 0, parts_);
  }
  ~SprPose() {
    GLspr3Current = prevObject_;
    GLspr3CurrentVal = prevPhases_;
    --sprDepth;
  }
  SprPose(const SprPose&) = delete;
  SprPose& operator=(const SprPose&) = delete;

  const CXspr3View& view() const { return view_; }
  int count() const { return count_; }
  TXspr3FrameObj part(int i) const { return view_.part(parts_[i]); }
  CXmatTransform3& matrix(int i) { return matrices_[i + 1]; }

 private:
  // Declaration order matters: view_'s initialiser fills entry_, and lock_ then takes it.
  const void* entry_ = nullptr;
  CXspr3View view_;
  CXspr3EntryLock lock_;
  const TXspr3* prevObject_;
  const float* prevPhases_;
  TXspr3 header_{};
  std::array<float, kSpr3TexAnimGroups> phases_{};
  CXmatTransform3* matrices_ = nullptr;
  int count_ = 0;
  uint32_t parts_[kSpr3MaxParts];
};

// Markers draw nothing themselves: part and merge markers hand their matrix to a callback, which
// may draw another object. A nested SprPose takes its own matrix array, so m and the rest of the
// loop stay intact.
void drawSpr(unsigned id, float time, const CXmatTransform3& placement, float uScale, float vScale, const float* phases,
             int varCount, const TXspr3Var* vars, TXspr3PartCallback partCallback, TXspr3MergeCallback mergeCallback,
             unsigned hideMask, bool counted) {
  if (counted) GLprofileSinkCount("spr: sprites", 1);
  SprPose pose(id, time, placement, varCount, vars, phases, true);
  const CXspr3View& v = pose.view();
  if (!v.valid()) return;
  const bool groups = (v.flags() & kSpr3FlagGroups) != 0;
  for (int i = 0; i < pose.count(); ++i) {
    const TXspr3FrameObj o = pose.part(i);
    CXmatTransform3& m = pose.matrix(i);
    if (o.marker()) {
      if (o.texKey == kSpr3MarkPart && partCallback) partCallback(o.sub, m);
      if (o.texKey == kSpr3MarkMerge && mergeCallback) mergeCallback(o.sub, m, o.alpha);
      continue;
    }
    // Bit g of hideMask hides group g: mask 4 hides group 2. Models without kSpr3FlagGroups ignore
    // the mask.
    if (groups && (hideMask & (1u << v.meshGroup(o.mesh)))) continue;
    m.update(CXmatTransform3::kO2C | CXmatTransform3::kO2V | CXmatTransform3::kC2O);
    drawObjById(v.meshId(o.mesh), o.sub, o.texKey, {}, m, uScale, vScale, float(o.alpha) / 255.0f);
  }
}

// Debug lines: view-space segments clipped, projected and drawn as one line list.
class LineList {
 public:
  explicit LineList(const CXmatCamera* cam) : cam_(cam) { GLclipSetCamera(cam); }
  void add(const CXvec3& a, const CXvec3& b) {
    TXclipVec va{}, vb{};
    va.p = a, vb.p = b;
    TXclipPoly seg;
    seg.n = 2;
    seg.v[0] = &va, seg.v[1] = &vb;
    TXclipPoly* out = GLclipLines(&seg, 0);
    if (out == nullptr || out->n < 2) return;
    // Converted at once, as out may refer to the local va and vb.
    for (int k = 0; k < 2; ++k) {
      D3DTLVERTEX d{};
      out->v[k]->toD3D(&d, cam_, 0);
      d.color = 0x80FFFFFFu;
      d.specular = 0;
      d.tu = d.tv = 0;
      vertices_.push_back(d);
    }
  }
  void draw() {
    GLrenderFunc.StateTexture(0, 0);
    // With the depth test off the lines show over everything drawn before; depth reading and
    // writing are switched back on below.
    GLrenderFunc.StateZRead(kCmpAlways);
    GLrenderFunc.StateZWrite(false);
    GLrenderFunc.StateAlphaBlend(kBlendOne, kBlendZero);
    if (!vertices_.empty()) GLrenderFunc.Draw(kPrimLineList, vertices_.data(), vertices_.size());
    GLrenderFunc.StateZRead(kCmpLessEqual);
    GLrenderFunc.StateZWrite(true);
  }

 private:
  const CXmatCamera* cam_;
  std::vector<D3DTLVERTEX> vertices_;
};

}  // namespace

void GLspr3DrawObj(unsigned meshId, int sub, unsigned textureKey, const CXmatTransform3& placement, float alpha) {
  drawObjById(meshId, sub, textureKey, {}, placement, 1.0f, 1.0f, alpha);
}

// No lock is taken here, so the caller keeps the mesh data alive; messages show id 0.
void GLspr3DrawObj(const CXobj3View& mesh, int sub, unsigned textureKey, const CXmatTransform3& placement,
                   float alpha) {
  drawObj(mesh, 0, sub, textureKey, {}, placement, 1.0f, 1.0f, alpha);
}

// An empty textureSet falls back to the mesh's own sets with key 0.
void GLspr3DrawObj(unsigned meshId, int sub, std::span<const uint8_t> textureSet, const CXmatTransform3& placement,
                   float alpha) {
  drawObjById(meshId, sub, 0, textureSet, placement, 1.0f, 1.0f, alpha);
}

void GLspr3DrawObj(const CXobj3View& mesh, int sub, std::span<const uint8_t> textureSet,
                   const CXmatTransform3& placement, float alpha) {
  drawObj(mesh, 0, sub, 0, textureSet, placement, 1.0f, 1.0f, alpha);
}

void GLspr3DrawObjScaleUV(unsigned meshId, int sub, unsigned textureKey, const CXmatTransform3& placement, float uScale,
                          float vScale, float alpha) {
  drawObjById(meshId, sub, textureKey, {}, placement, uScale, vScale, alpha);
}

void GLspr3DrawObjScaleUV(const CXobj3View& mesh, int sub, unsigned textureKey, const CXmatTransform3& placement,
                          float uScale, float vScale, float alpha) {
  drawObj(mesh, 0, sub, textureKey, {}, placement, uScale, vScale, alpha);
}

void GLspr3DrawSpr(unsigned id, float time, const CXmatTransform3& placement, const float* phases, int varCount,
                   const TXspr3Var* vars, TXspr3PartCallback partCallback, TXspr3MergeCallback mergeCallback,
                   unsigned hideMask) {
  drawSpr(id, time, placement, 1.0f, 1.0f, phases, varCount, vars, partCallback, mergeCallback, hideMask, true);
}

void GLspr3DrawSprScaleUV(unsigned id, float time, const CXmatTransform3& placement, float uScale, float vScale,
                          const float* phases, int varCount, const TXspr3Var* vars, TXspr3PartCallback partCallback,
                          TXspr3MergeCallback mergeCallback) {
  drawSpr(id, time, placement, uScale, vScale, phases, varCount, vars, partCallback, mergeCallback, 0, false);
}

void GLspr3DrawSprBound(unsigned id, float time, const CXmatTransform3& placement, int varCount,
                        const TXspr3Var* vars) {
  (void)time, (void)varCount, (void)vars;
  const CXspr3View v = GLspr3GetSpr3(id);
  if (!v.valid() || placement.camera == nullptr) return;
  const TXspr3 h = v.header();
  CXmatTransform3 t = placement;
  t.update(CXmatTransform3::kO2C | CXmatTransform3::kO2V);
  CXvec3 corner[8];
  for (int c = 0; c < 8; ++c) {
    const CXvec3 p((c & 1) ? h.boxMax[0] : h.boxMin[0], (c & 2) ? h.boxMax[1] : h.boxMin[1],
                   (c & 4) ? h.boxMax[2] : h.boxMin[2]);
    t.O2V.mulL(corner[c], p);
  }
  // The ends of each edge differ in one bit of the corner number: 1 and 3 differ in bit 1, the y
  // axis.
  static constexpr int kEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                        {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  LineList lines(t.camera);
  for (const auto& e : kEdges) lines.add(corner[e[0]], corner[e[1]]);
  lines.draw();
}

void GLspr3DrawSprCheck(unsigned id, float time, const CXmatTransform3& placement, int varCount, const TXspr3Var* vars,
                        TXspr3PartCallback partCallback, unsigned mask) {
  if (placement.camera == nullptr) return;
  SprPose pose(id, time, placement, varCount, vars, GLspr3CurrentVal, false);
  if (!pose.view().valid()) return;
  LineList lines(placement.camera);
  constexpr int kSegments = 32;
  for (int i = 0; i < pose.count(); ++i) {
    const TXspr3FrameObj o = pose.part(i);
    if (!o.marker()) continue;
    if (o.texKey == kSpr3MarkPart && partCallback) partCallback(o.sub, pose.matrix(i));
    // Bit 16 + sub of mask hides a check marker: 0x20000 hides sub 1. Markers with sub above 15
    // have no bit and are drawn.
    if (o.texKey != kSpr3MarkCheck || (o.sub <= 15 && (mask & (0x10000u << o.sub)))) continue;
    CXmatTransform3 t = pose.matrix(i);
    t.update(CXmatTransform3::kO2C);
    // With the rotation gone the circle faces the camera.
    t.O2C.rotateOff();
    t.updateO2V();
    CXvec3 prev;
    // 33 points make 32 segments; the last point falls on the first and closes the circle.
    for (int k = 0; k <= kSegments; ++k) {
      const float a = float(k) * 6.2831853f / kSegments;
      CXvec3 p;
      t.O2V.mulL(p, CXvec3(std::sin(a), std::cos(a), 0.0f));
      if (k > 0) lines.add(prev, p);
      prev = p;
    }
  }
  lines.draw();
}
