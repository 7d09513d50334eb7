// GPU layer: the OpenGL 3.3 core device (functions through libepoxy). One shader program draws every stage
// setup; the target is a framebuffer object shown scaled into the window through a gamma lookup table.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gpu.h"
#include "platform/window.h"

namespace platform {
namespace {

// Pixel (0, 0) is the top-left pixel's centre for the caller, while GL puts centres at halves,
// hence the + 0.5: at width 640, x = 0 becomes 0.5 / 640 * 2 - 1, which the viewport maps back to
// 0.5. y is not flipped, so the frame's top row is row 0 of the texture and readbacks need no
// reversal. Multiplying by w cancels the later perspective division and gives perspective-correct
// texturing from the reciprocal w in aPos.w; a value of 0 or less counts as w = 1. Depth goes from
// 0..1 to -1..1.
const char* kDrawVertex = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec4 aSpecular;
layout(location = 3) in vec2 aTex0;
layout(location = 4) in vec2 aTex1;
uniform vec2 uSize;
uniform bool uHasDiffuse;
uniform bool uHasSpecular;
out vec4 vDiffuse;
flat out vec4 fDiffuse;
out vec4 vSpecular;
flat out vec4 fSpecular;
out vec2 vTex0;
out vec2 vTex1;
void main() {
  float w = aPos.w > 0.0 ? 1.0 / aPos.w : 1.0;
  vec2 ndc = (aPos.xy + 0.5) / uSize * 2.0 - 1.0;
  gl_Position = vec4(ndc * w, (aPos.z * 2.0 - 1.0) * w, w);
  vec4 d = uHasDiffuse ? aDiffuse : vec4(1.0);
  vec4 s = uHasSpecular ? aSpecular : vec4(0.0, 0.0, 0.0, 1.0);
  vDiffuse = d; fDiffuse = d; vSpecular = s; fSpecular = s;
  vTex0 = aTex0; vTex1 = aTex1;
}
)";

// Runs the two texture stages in order, each one feeding `current` to the next, then specular, fog
// and the alpha test. A colour operation of 1 ends the chain, while an alpha operation of 1 just
// passes the current alpha on. An unbound texture reads as opaque white, so modulating with it
// changes nothing. Specular alpha is the fog factor: 1 keeps the pixel's colour, 0 gives the pure
// fog colour. Fog and specular are skipped for vertices without a specular colour.
const char* kDrawFragment = R"(#version 330 core
in vec4 vDiffuse;
flat in vec4 fDiffuse;
in vec4 vSpecular;
flat in vec4 fSpecular;
in vec2 vTex0;
in vec2 vTex1;
uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform bool uBound[2];
uniform int uColorOp[2];
uniform int uColorArg1[2];
uniform int uColorArg2[2];
uniform int uAlphaOp[2];
uniform int uAlphaArg1[2];
uniform int uAlphaArg2[2];
uniform bool uFlat;
uniform bool uHasSpecular;
uniform bool uSpecularOn;
uniform bool uFogOn;
uniform vec3 uFogColor;
uniform bool uAlphaTest;
uniform int uAlphaFunc;
uniform float uAlphaRef;
out vec4 oColor;
vec4 arg(int a, vec4 diffuse, vec4 current, vec4 tex) {
  if (a == 1) return current;
  if (a == 2) return tex;
  return diffuse;
}
vec4 op(int o, vec4 a, vec4 b) {
  if (o == 2) return a;
  if (o == 3) return b;
  if (o == 5) return clamp(a * b * 2.0, 0.0, 1.0);
  if (o == 6) return clamp(a * b * 4.0, 0.0, 1.0);
  if (o == 7) return clamp(a + b, 0.0, 1.0);
  return a * b;
}
bool passes(int f, float v, float r) {
  if (f == 1) return false;
  if (f == 2) return v < r;
  if (f == 3) return v == r;
  if (f == 4) return v <= r;
  if (f == 5) return v > r;
  if (f == 6) return v != r;
  if (f == 7) return v >= r;
  return true;
}
void main() {
  vec4 diffuse = uFlat ? fDiffuse : vDiffuse;
  vec4 specular = uFlat ? fSpecular : vSpecular;
  vec4 current = diffuse;
  for (int s = 0; s < 2; ++s) {
    if (uColorOp[s] == 1) break;
    vec4 tex = vec4(1.0);
    if (uBound[s]) tex = s == 0 ? texture(uTex0, vTex0) : texture(uTex1, vTex1);
    vec4 c = op(uColorOp[s], arg(uColorArg1[s], diffuse, current, tex), arg(uColorArg2[s], diffuse, current, tex));
    float a = current.a;
    if (uAlphaOp[s] != 1)
      a = op(uAlphaOp[s], arg(uAlphaArg1[s], diffuse, current, tex), arg(uAlphaArg2[s], diffuse, current, tex)).a;
    current = vec4(c.rgb, a);
  }
  if (uSpecularOn && uHasSpecular) current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);
  if (uFogOn && uHasSpecular) current.rgb = mix(uFogColor, current.rgb, specular.a);
  if (uAlphaTest && !passes(uAlphaFunc, floor(current.a * 255.0 + 0.5), uAlphaRef)) discard;
  oColor = current;
}
)";

// Builds a quad from the vertex number alone, without any buffer: 0 to 3 give the corners (0,0),
// (1,0), (0,1) and (1,1) as a triangle strip. uRect holds the lower-left corner and the size in
// clip coordinates. v is reversed because the image's row 0 is its top row while clip y grows
// upwards.
const char* kShowVertex = R"(#version 330 core
uniform vec4 uRect;
out vec2 vUv;
void main() {
  vec2 c = vec2(gl_VertexID & 1, gl_VertexID >> 1);
  vUv = vec2(c.x, 1.0 - c.y);
  gl_Position = vec4(uRect.xy + c * uRect.zw, 0.0, 1.0);
}
)";

// Turns each channel back into its 0..255 value and uses it as the column in the ramp texture,
// with rows 0, 1 and 2 for red, green and blue. A channel of 0.5 gives floor(127.5 + 0.5) = 128.
// texelFetch takes whole texel numbers, so neighbouring ramp entries are not blended.
const char* kShowFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
uniform sampler2D uRamp;
out vec4 oColor;
void main() {
  vec3 c = texture(uImage, vUv).rgb;
  ivec3 i = ivec3(floor(c * 255.0 + 0.5));
  oColor = vec4(texelFetch(uRamp, ivec2(i.r, 0), 0).r, texelFetch(uRamp, ivec2(i.g, 1), 0).r,
                texelFetch(uRamp, ivec2(i.b, 2), 0).r, 1.0);
}
)";

// Messages go to stderr, cut to the size of the buffer, and the shader's name is returned in
// either case.
GLuint compile(GLenum kind, const char* source) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "gl: shader: %s\n", log);
  }
  return s;
}

GLuint link(const char* vs, const char* fs) {
  const GLuint p = glCreateProgram();
  const GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Deleting an attached shader only marks it; GL frees it together with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  return p;
}

// Maps comparison numbers 1..8 in table order, so 4 gives f[3], GL_LEQUAL. Other values compare as
// always true, as `passes` in the fragment shader also does for the alpha test.
GLenum compareFunc(uint32_t v) {
  constexpr GLenum f[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return v >= 1 && v <= 8 ? f[v - 1] : GL_ALWAYS;
}

// Maps blend factors 1..10 in table order: 5 and 6 give source alpha and one minus source alpha,
// the usual transparency pair. Other values become GL_ONE.
GLenum blendFactor(uint32_t v) {
  constexpr GLenum f[] = {GL_ZERO,      GL_ONE,
                          GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                          GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                          GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                          GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};
  return v >= 1 && v <= 10 ? f[v - 1] : GL_ONE;
}

// Numbers without a case of their own, 4 among them, draw as a triangle list.
GLenum primitiveMode(int p) {
  switch (p) {
    case 1:
      return GL_POINTS;
    case 2:
      return GL_LINES;
    case 3:
      return GL_LINE_STRIP;
    case 5:
      return GL_TRIANGLE_STRIP;
    case 6:
      return GL_TRIANGLE_FAN;
    default:
      return GL_TRIANGLES;
  }
}

// How GL stores a texture and reads its pixels; bytes is the size of one pixel, needed to turn a
// pitch into a row length.
struct GlFormat {
  GLenum internal, format, type;
  int bytes;
};
// Matches the whole description, flags, bit count and masks, against the four offered formats; out
// stays untouched when none fits. GL_BGRA with the _REV types reads each pixel as one packed word
// with alpha in the highest bits, which agrees with the masks, such as 0x8000 for the alpha of
// argb1555.
bool glFormatOf(const GpuTextureFormat& f, GlFormat& out) {
  if (f == GpuTextureFormat::rgb565())
    out = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
  else if (f == GpuTextureFormat::argb1555())
    out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
  else if (f == GpuTextureFormat::argb4444())
    out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2};
  else if (f == GpuTextureFormat::argb8888())
    out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4};
  else
    return false;
  return true;
}

// One stage's settings by the device's numbers. By default the stage is disabled, with texture and
// diffuse as its arguments; the GlGpu constructor turns stage 0 on.
struct StageState {
  uint32_t colorOp = 1, colorArg1 = 2, colorArg2 = 0, alphaOp = 1, alphaArg1 = 2, alphaArg2 = 0;
  uint32_t address = 1, minFilter = 1, magFilter = 1, mipFilter = 1, anisotropy = 1, texCoord = 0;
  GpuTexture texture = 0;
};

// A live texture. Its GL name is also the GpuTexture handle given to the caller, which works
// because GL never hands out the name 0.
struct TextureInfo {
  GLuint name = 0;
  GpuTextureDesc desc;
  GlFormat gl{};
};

// Draws into an off-screen target and shows a copy of it in the window. The state setters only
// store values; `prepare` turns them into GL state before each draw, so a change costs nothing
// until something is drawn. Outside of `prepare`, other methods may therefore alter blending,
// culling or bindings without restoring them, but they leave fbo_ bound. The context must be
// current for the whole life of the object, and createTarget must come before drawing or reading.
class GlGpu final : public Gpu {
 public:
  GlGpu(NativeWindow* window, bool ownsContext) : window_(window), ownsContext_(ownsContext) {
    drawProgram_ = link(kDrawVertex, kDrawFragment);
    showProgram_ = link(kShowVertex, kShowFragment);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glGenSamplers(2, samplers_);
    glGenTextures(1, &rampTex_);
    anisotropy_ = epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic") ||
                  epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture_);
    // Keeps primitives with a depth outside 0..1 from being cut at the near and far planes; their
    // depth is clamped instead.
    glEnable(GL_DEPTH_CLAMP);
    // Flat shading takes the colour of a primitive's first vertex; GL's own default is the last
    // one.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // Rows are tightly packed. With GL's default alignment of 4, a row of three 16-bit pixels
    // would be taken as 8 bytes instead of 6.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Starting states: depth test on with less-or-equal, source factor one and destination factor
    // zero, no culling, smooth shading, solid fill, alpha test function always. States not set
    // here start at 0, which leaves blending, fog and the alpha test off.
    rs_[gpurs::zEnable] = 1, rs_[gpurs::zWriteEnable] = 1, rs_[gpurs::zFunc] = 4, rs_[gpurs::srcBlend] = 2;
    rs_[gpurs::destBlend] = 1, rs_[gpurs::cullMode] = 1, rs_[gpurs::shadeMode] = 2, rs_[gpurs::fillMode] = 3;
    rs_[gpurs::specularEnable] = 0, rs_[gpurs::fogColor] = 0, rs_[gpurs::alphaFunc] = 8;
    // Stage 0 begins as texture times diffuse, using the default arguments 2 and 0; stage 1 stays
    // disabled.
    stages_[0].colorOp = stages_[0].alphaOp = 4;
    // Stage 1 reads the second coordinate set, if the vertices have one.
    stages_[1].texCoord = 1;
  }

  ~GlGpu() override {
    for (auto& t : textures_) glDeleteTextures(1, &t.name);
    destroyTarget();
    glDeleteTextures(1, &rampTex_);
    glDeleteSamplers(2, samplers_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(drawProgram_);
    glDeleteProgram(showProgram_);
    if (window_) {
      // The hook captured this object in createTarget, so it must be gone before the object is.
      // The context goes last, since the deletions above need it.
      window_->readFrame = nullptr;
      if (ownsContext_) windowSystem().destroyGlContext(*window_);
    }
  }

  std::vector<GpuTextureFormat> textureFormats() override {
    return {GpuTextureFormat::rgb565(), GpuTextureFormat::argb1555(), GpuTextureFormat::argb4444(),
            GpuTextureFormat::argb8888()};
  }
  std::vector<int> depthFormats() override { return {16, 24}; }

  // Replaces any earlier target, and the presented frame with it. Colour lives in a texture so
  // that writeTarget can upload into it; depth is a renderbuffer of 24 bits for any request above
  // 16, otherwise of 16.
  bool createTarget(int width, int height, int depthBits) override {
    destroyTarget();
    width_ = width, height_ = height, depthBits_ = depthBits;
    colorTex_ = makeColourTexture(width, height);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
    if (depthBits) {
      glGenRenderbuffers(1, &depthRb_);
      glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
      glRenderbufferStorage(GL_RENDERBUFFER, depthBits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, width,
                            height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    }
    // Must be asked while fbo_ is bound, before the presented framebuffer takes its place.
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    presentedTex_ = makeColourTexture(width, height);
    glGenFramebuffers(1, &presentedFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, presentedFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, presentedTex_, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width, height);
    // New storage has undefined content, so the target starts as opaque black at the farthest
    // depth.
    clear(true, depthBits != 0, 0, 1.0f);
    if (window_)
      window_->readFrame = [this](int& w, int& h, std::vector<uint32_t>& px) { return screenshot(w, h, px); };
    return ok;
  }

  void beginScene() override { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }
  void endScene() override {}

  // Numbers outside the table are ignored; the stored value takes effect with the next draw.
  void setRenderState(int state, uint32_t value) override {
    if (state >= 0 && state < int(std::size(rs_))) rs_[state] = value;
  }
  // Only stages 0 and 1 exist here, matching the two texture units in the shader. States without a
  // case, such as mipLodBias, are dropped.
  void setStageState(int stage, int state, uint32_t value) override {
    if (stage < 0 || stage > 1) return;
    StageState& s = stages_[stage];
    switch (state) {
      case gpuss::colorOp:
        s.colorOp = value;
        break;
      case gpuss::colorArg1:
        s.colorArg1 = value;
        break;
      case gpuss::colorArg2:
        s.colorArg2 = value;
        break;
      case gpuss::alphaOp:
        s.alphaOp = value;
        break;
      case gpuss::alphaArg1:
        s.alphaArg1 = value;
        break;
      case gpuss::alphaArg2:
        s.alphaArg2 = value;
        break;
      case gpuss::address:
        s.address = value;
        break;
      case gpuss::minFilter:
        s.minFilter = value;
        break;
      case gpuss::magFilter:
        s.magFilter = value;
        break;
      case gpuss::mipFilter:
        s.mipFilter = value;
        break;
      case gpuss::maxAnisotropy:
        s.anisotropy = value;
        break;
      case gpuss::texCoordIndex:
        s.texCoord = value;
        break;
      default:
        break;
    }
  }
  // The handle is not checked here: `prepare` looks it up at draw time and treats an unknown one
  // as no texture.
  void setTexture(int stage, GpuTexture texture) override {
    if (stage >= 0 && stage < 2) stages_[stage].texture = texture;
  }

  void draw(int primitive, unsigned fvf, const void* vertices, unsigned count) override {
    if (!prepare(fvf, vertices, count)) return;
    glDrawArrays(primitiveMode(primitive), 0, GLsizei(count));
  }
  void drawIndexed(int primitive, unsigned fvf, const void* vertices, unsigned nVertices, const uint16_t* indices,
                   unsigned nIndices) override {
    if (!prepare(fvf, vertices, nVertices)) return;
    // The element buffer binding belongs to the vertex array object, so it has to follow
    // `prepare`, which binds vao_.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(nIndices * 2), indices, GL_STREAM_DRAW);
    glDrawElements(primitiveMode(primitive), GLsizei(nIndices), GL_UNSIGNED_SHORT, nullptr);
  }

  // Accepts every stage setup and leaves the error argument untouched.
  bool validate(uint32_t&) override { return true; }

  // glClear obeys the write masks and the scissor, and a draw leaves alpha writes off and possibly
  // depth writes too, so these are set again first. The alpha byte of colour is ignored, as the
  // target stays opaque. A depth request without a depth buffer is skipped.
  void clear(bool target, bool depth, uint32_t colour, float z) override {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glDisable(GL_SCISSOR_TEST);
    GLbitfield bits = 0;
    if (target) {
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glClearColor(float((colour >> 16) & 255) / 255.0f, float((colour >> 8) & 255) / 255.0f,
                   float(colour & 255) / 255.0f, 1.0f);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth && depthBits_) {
      glDepthMask(GL_TRUE);
      glClearDepth(z);
      bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits) glClear(bits);
  }

  // The result is failed for a format that is not offered and tooBig for a side beyond the limit,
  // but also for a side of 0 or less. The texture argument is written only on success.
  GpuResult createTexture(const GpuTextureDesc& desc, GpuTexture& texture) override {
    GlFormat gl{};
    if (!glFormatOf(desc.format, gl)) return GpuResult::failed;
    if (desc.width > maxTexture_ || desc.height > maxTexture_ || desc.width <= 0 || desc.height <= 0)
      return GpuResult::tooBig;
    // Drops errors left by earlier calls, so that the check below reports only on this texture.
    while (glGetError() != GL_NO_ERROR) {
    }
    TextureInfo t{0, desc, gl};
    glGenTextures(1, &t.name);
    glBindTexture(GL_TEXTURE_2D, t.name);
    // Reserves each level without pixels. For 64 x 16, level 5 is 2 x 1: 16 >> 5 is 0 and is
    // raised to 1.
    for (int l = 0; l < desc.levels; ++l)
      glTexImage2D(GL_TEXTURE_2D, l, GLint(gl.internal), std::max(1, desc.width >> l), std::max(1, desc.height >> l), 0,
                   gl.format, gl.type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Without this limit GL expects a chain down to 1 x 1 and treats a texture with fewer levels
    // as incomplete when a mipmap filter is used.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, desc.levels - 1);
    if (glGetError() == GL_OUT_OF_MEMORY) {
      glDeleteTextures(1, &t.name);
      return GpuResult::outOfMemory;
    }
    textures_.push_back(t);
    texture = GpuTexture(t.name);
    return GpuResult::ok;
  }

  // An unknown handle is ignored. GL counts the row length in pixels, so the byte pitch is divided
  // by the pixel size: 128 bytes of a 16-bit format make 64 pixels. The pitch has to be a multiple
  // of the pixel size, since a remainder is lost.
  void uploadLevel(GpuTexture texture, int level, const void* pixels, unsigned pitch) override {
    const TextureInfo* t = find(texture);
    if (!t) return;
    glBindTexture(GL_TEXTURE_2D, t->name);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pitch / unsigned(t->gl.bytes)));
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, std::max(1, t->desc.width >> level),
                    std::max(1, t->desc.height >> level), t->gl.format, t->gl.type, pixels);
    // The setting is global to the context, and the frame uploads in writeColour and
    // writeTargetRect rely on tight rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }

  void releaseTexture(GpuTexture texture) override {
    for (size_t i = 0; i < textures_.size(); ++i)
      if (textures_[i].name == texture) {
        glDeleteTextures(1, &textures_[i].name);
        textures_.erase(textures_.begin() + ptrdiff_t(i));
        break;
      }
    // GL may give a deleted name to the next texture, which would then appear in a stage that
    // nobody set it on.
    for (auto& s : stages_)
      if (s.texture == texture) s.texture = 0;
  }

  void readTarget(std::vector<uint32_t>& pixels) override { readColour(fbo_, pixels); }

  void writeTarget(const std::vector<uint32_t>& pixels) override { writeColour(colorTex_, pixels); }
  // The result has w * h entries even for a rectangle that is not fully inside the target, in
  // which case they are all 0; nothing is clipped.
  void readTargetRect(int x, int y, int w, int h, std::vector<uint32_t>& pixels) override {
    pixels.assign(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), 0);
    if (!insideTarget(x, y, w, h)) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glReadPixels(x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    // Binds fbo_ for reading and drawing again, the state the other methods leave behind.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  }
  // Ignored as a whole when the rectangle is not fully inside or there are too few pixels; extra
  // pixels are not used.
  void writeTargetRect(int x, int y, int w, int h, const std::vector<uint32_t>& pixels) override {
    if (!insideTarget(x, y, w, h) || pixels.size() < size_t(w) * size_t(h)) return;
    const std::vector<uint32_t>& opaque = opaqueCopy(pixels, size_t(w) * size_t(h));
    glBindTexture(GL_TEXTURE_2D, colorTex_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, opaque.data());
  }

  // Copies the finished target one to one into a second framebuffer. Later drawing therefore
  // cannot change what readPresented returns or what a screenshot shows.
  void present(int x, int y, const GpuGammaRamp& ramp) override {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, presentedFbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    show(x, y, ramp);
  }

  void readPresented(std::vector<uint32_t>& pixels) override { readColour(presentedFbo_, pixels); }

  // Too few pixels leave the presented frame as it was, yet it is still shown again with the new
  // position and ramp.
  void writePresented(const std::vector<uint32_t>& pixels, int x, int y, const GpuGammaRamp& ramp) override {
    writeColour(presentedTex_, pixels);
    show(x, y, ramp);
  }

  void setSwapInterval(int interval) override { windowSystem().setSwapInterval(interval); }

 private:
  // Handle 0 matches no entry, so it gives null like any unknown one. The pointer is good only
  // until textures_ changes.
  const TextureInfo* find(GpuTexture t) const {
    for (const auto& i : textures_)
      if (i.name == t) return &i;
    return nullptr;
  }

  // Filters linearly because the presented frame may be scaled to the window, and clamps at the
  // edges so that opposite borders do not mix. Level 0 is the only one.
  static GLuint makeColourTexture(int w, int h) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return t;
  }

  void destroyTarget() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (presentedFbo_) glDeleteFramebuffers(1, &presentedFbo_);
    if (colorTex_) glDeleteTextures(1, &colorTex_);
    if (presentedTex_) glDeleteTextures(1, &presentedTex_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    // Zeroed names let createTarget and the destructor call this at any time, even with no target
    // made.
    fbo_ = presentedFbo_ = colorTex_ = presentedTex_ = depthRb_ = 0;
  }

  // An empty rectangle counts as outside. At width 640, x = 630 with w = 10 just fits, as 630 + 10
  // is 640.
  bool insideTarget(int x, int y, int w, int h) const {
    return w > 0 && h > 0 && x >= 0 && y >= 0 && x + w <= width_ && y + h <= height_;
  }

  // The first n pixels made opaque, in a buffer kept from call to call (a whole frame at a time).
  const std::vector<uint32_t>& opaqueCopy(const std::vector<uint32_t>& pixels, size_t n) {
    // The caller must have checked that there are at least n pixels. The returned reference is to
    // opaque_ and is overwritten by the next call.
    opaque_.assign(pixels.begin(), pixels.begin() + ptrdiff_t(n));
    for (auto& p : opaque_) p |= 0xFF000000u;
    return opaque_;
  }

  // Reads a whole frame, resizing pixels to fit. Row 0 comes first and is the top row, because
  // frames are stored that way round.
  void readColour(GLuint fbo, std::vector<uint32_t>& pixels) {
    pixels.assign(size_t(width_) * size_t(height_), 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  }

  void writeColour(GLuint tex, const std::vector<uint32_t>& pixels) {
    if (pixels.size() < size_t(width_) * size_t(height_)) return;
    const std::vector<uint32_t>& opaque = opaqueCopy(pixels, size_t(width_) * size_t(height_));
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, opaque.data());
  }

  // Packs the three channels as three rows of 256 entries. GL_R16 keeps all 16 bits of an entry,
  // and the shader reads them back as 0..1.
  void loadRamp(const GpuGammaRamp& ramp) {
    std::vector<uint16_t> data(256 * 3);
    for (size_t c = 0; c < 3; ++c) std::copy(ramp[c].begin(), ramp[c].end(), data.begin() + ptrdiff_t(256 * c));
    glBindTexture(GL_TEXTURE_2D, rampTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R16, 256, 3, 0, GL_RED, GL_UNSIGNED_SHORT, data.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }

  // Draws the presented frame through the ramp into the bound framebuffer of the drawable's size. Windowed the
  // frame keeps its size at (x, y) from the top left; full screen it is scaled with its aspect kept.
  void drawPresented(int dw, int dh, int x, int y) {
    // Undoes whatever the last `prepare` set: a wireframe fill, culling or blending would
    // otherwise spoil the picture. The black clear also fills the borders around the frame.
    glViewport(0, 0, dw, dh);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    float rx = 0, ry = 0, rw = float(width_), rh = float(height_);
    if (window_ && window_->fullscreen) {
      // The smaller factor makes the whole frame fit: 640 x 480 on 1920 x 1080 gives min(3, 2.25)
      // = 2.25, so 1440 x 1080 with rx = 240 on each side.
      const float s = std::min(float(dw) / float(width_), float(dh) / float(height_));
      rw = float(width_) * s, rh = float(height_) * s;
      rx = (float(dw) - rw) / 2, ry = (float(dh) - rh) / 2;
    } else {
      rx = float(x), ry = float(y);
    }
    glUseProgram(showProgram_);
    // Top-left origin: the rectangle's top edge is at ry from the top.
    glUniform4f(glGetUniformLocation(showProgram_, "uRect"), rx / float(dw) * 2 - 1, 1 - (ry + rh) / float(dh) * 2,
                rw / float(dw) * 2, rh / float(dh) * 2);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, presentedTex_);
    // Sampler objects left on the units by applySampler would override the textures' own filters.
    glBindSampler(0, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, rampTex_);
    glBindSampler(1, 0);
    glUniform1i(glGetUniformLocation(showProgram_, "uImage"), 0);
    glUniform1i(glGetUniformLocation(showProgram_, "uRamp"), 1);
    // A core context draws only with a vertex array object bound, even though this shader reads no
    // attributes.
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glActiveTexture(GL_TEXTURE0);
  }

  // Loads the ramp and keeps the position even without a window. With one, it draws into the
  // window's own framebuffer and swaps, then returns binding and viewport to the target.
  void show(int x, int y, const GpuGammaRamp& ramp) {
    loadRamp(ramp);
    // Kept so that a screenshot can repeat the same placement.
    showX_ = x, showY_ = y;
    if (window_) {
      int dw = 0, dh = 0;
      windowSystem().drawableSize(*window_, dw, dh);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      drawPresented(dw, dh, x, y);
      windowSystem().swapBuffers(*window_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
  }

  // What the window shows: the presented frame drawn again off screen, rows top-down.
  bool screenshot(int& w, int& h, std::vector<uint32_t>& px) {
    if (!window_) return false;
    windowSystem().drawableSize(*window_, w, h);
    // A temporary framebuffer is used because a window's back buffer has undefined content after a
    // swap. The ramp texture still holds the last ramp, so gamma is included.
    GLuint tex = makeColourTexture(w, h), fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    drawPresented(w, h, showX_, showY_);
    std::vector<uint32_t> up(size_t(w) * size_t(h));
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, up.data());
    px.resize(up.size());
    // drawPresented places the picture upright in GL's sense, with its bottom row first, unlike
    // the stored frames. The rows are therefore copied in reverse: row 0 comes from row h - 1.
    for (int row = 0; row < h; ++row)
      std::copy_n(up.data() + size_t(h - 1 - row) * size_t(w), size_t(w), px.data() + size_t(row) * size_t(w));
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
    return true;
  }

  // Uses a sampler object per stage rather than texture parameters, so one texture can sit in both
  // stages with different filters. Filter values from 2 up are linear; a mip filter of 2 picks the
  // nearest level, 3 blends two levels, and other values use no mipmaps. Addressing is clamp for
  // 3, mirror for 2 and repeat otherwise.
  void applySampler(int s) {
    const StageState& st = stages_[s];
    const GLuint sm = samplers_[s];
    const GLint wrap = st.address == 3 ? GL_CLAMP_TO_EDGE : st.address == 2 ? GL_MIRRORED_REPEAT : GL_REPEAT;
    glSamplerParameteri(sm, GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(sm, GL_TEXTURE_WRAP_T, wrap);
    const bool linearMin = st.minFilter >= 2, linearMag = st.magFilter >= 2;
    GLint minF = linearMin ? GL_LINEAR : GL_NEAREST;
    if (st.mipFilter == 2) minF = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (st.mipFilter == 3) minF = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(sm, GL_TEXTURE_MIN_FILTER, minF);
    glSamplerParameteri(sm, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
    // Anisotropy applies only with minification filter 5 and is at least 1; otherwise it is set
    // back to 1, since the sampler keeps its last value.
    if (anisotropy_)
      glSamplerParameterf(sm, GL_TEXTURE_MAX_ANISOTROPY,
                          st.minFilter == 5 ? float(std::max<uint32_t>(st.anisotropy, 1)) : 1.0f);
    glActiveTexture(GLenum(GL_TEXTURE0 + s));
    glBindTexture(GL_TEXTURE_2D, find(st.texture) ? st.texture : 0);
    glBindSampler(GLuint(s), sm);
  }

  void uniform1i(const char* name, int v) { glUniform1i(glGetUniformLocation(drawProgram_, name), v); }

  // Brings GL in line with the stored states and uploads the vertices; both draw methods stop when
  // it returns false. That happens for vertices without the transformed position (0x4), for an
  // empty draw and before a target exists.
  bool prepare(unsigned fvf, const void* vertices, unsigned count) {
    if (!(fvf & 0x4) || count == 0 || !fbo_) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
    glUseProgram(drawProgram_);
    // Fixed-function states.
    if (depthBits_ && rs_[gpurs::zEnable]) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(compareFunc(rs_[gpurs::zFunc]));
      glDepthMask(rs_[gpurs::zWriteEnable] ? GL_TRUE : GL_FALSE);
    } else {
      // GL also writes no depth while the test is disabled, so zWriteEnable has no effect here.
      glDisable(GL_DEPTH_TEST);
    }
    if (rs_[gpurs::alphaBlendEnable]) {
      glEnable(GL_BLEND);
      glBlendFunc(blendFactor(rs_[gpurs::srcBlend]), blendFactor(rs_[gpurs::destBlend]));
    } else {
      glDisable(GL_BLEND);
    }
    if (rs_[gpurs::cullMode] == 2 || rs_[gpurs::cullMode] == 3) {
      glEnable(GL_CULL_FACE);
      // Frames are stored top row first, so a triangle that looks clockwise is counter-clockwise
      // in GL's coordinates, which is its default front face. Mode 2 therefore removes clockwise
      // triangles and mode 3 the others.
      glCullFace(rs_[gpurs::cullMode] == 2 ? GL_FRONT : GL_BACK);
    } else {
      glDisable(GL_CULL_FACE);
    }
    glPolygonMode(GL_FRONT_AND_BACK, rs_[gpurs::fillMode] == 2 ? GL_LINE : GL_FILL);
    // Alpha stays unwritten so that the target remains opaque, whatever the blending or the
    // texture alpha produces.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // Shader states.
    const bool hasDiffuse = fvf & 0x40, hasSpecular = fvf & 0x80;
    glUniform2f(glGetUniformLocation(drawProgram_, "uSize"), float(width_), float(height_));
    uniform1i("uHasDiffuse", hasDiffuse);
    uniform1i("uHasSpecular", hasSpecular);
    uniform1i("uFlat", rs_[gpurs::shadeMode] == 1);
    uniform1i("uSpecularOn", rs_[gpurs::specularEnable] != 0);
    uniform1i("uFogOn", rs_[gpurs::fogEnable] != 0);
    const uint32_t fc = rs_[gpurs::fogColor];
    glUniform3f(glGetUniformLocation(drawProgram_, "uFogColor"), float((fc >> 16) & 255) / 255.0f,
                float((fc >> 8) & 255) / 255.0f, float(fc & 255) / 255.0f);
    uniform1i("uAlphaTest", rs_[gpurs::alphaTestEnable] != 0);
    uniform1i("uAlphaFunc", int(rs_[gpurs::alphaFunc]));
    glUniform1f(glGetUniformLocation(drawProgram_, "uAlphaRef"), float(rs_[gpurs::alphaRef]) / 256.0f);
    // Grouped by setting first and stage second, so that each row can be uploaded as one
    // two-element uniform array.
    int ops[6][2];
    int bound[2];
    for (int s = 0; s < 2; ++s) {
      const StageState& st = stages_[s];
      ops[0][s] = int(st.colorOp), ops[1][s] = int(st.colorArg1), ops[2][s] = int(st.colorArg2);
      ops[3][s] = int(st.alphaOp), ops[4][s] = int(st.alphaArg1), ops[5][s] = int(st.alphaArg2);
      // A handle that is no longer live counts as unbound, and the shader then uses white.
      bound[s] = find(st.texture) != nullptr;
      applySampler(s);
    }
    const char* names[6] = {"uColorOp", "uColorArg1", "uColorArg2", "uAlphaOp", "uAlphaArg1", "uAlphaArg2"};
    for (int k = 0; k < 6; ++k) glUniform1iv(glGetUniformLocation(drawProgram_, names[k]), 2, ops[k]);
    glUniform1iv(glGetUniformLocation(drawProgram_, "uBound"), 2, bound);
    uniform1i("uTex0", 0);
    uniform1i("uTex1", 1);
    // Vertices.
    const unsigned stride = gpuVertexWords(fvf) * 4;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(count) * stride), vertices, GL_STREAM_DRAW);
    // Running byte offset within a vertex, starting after the four position floats. The order must
    // match gpuVertexWords; for 0x1C4 diffuse is at 16, specular at 20 and the coordinates at 24.
    size_t at = 16;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, GLsizei(stride), nullptr);
    // A normal is stepped over, as the shader does not use it.
    if (fvf & 0x10) at += 12;
    // Sets up one packed 0xAARRGGBB colour and moves the offset past it. GL_BGRA as the size puts
    // the bytes in the shader's red, green, blue, alpha order. A missing colour does not move the
    // offset, and the shader substitutes its own default.
    const auto colour = [&](GLuint loc, bool has) {
      if (!has) return glDisableVertexAttribArray(loc);
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), reinterpret_cast<void*>(at));
      at += 4;
    };
    colour(1, hasDiffuse);
    colour(2, hasSpecular);
    const unsigned sets = (fvf >> 8) & 15;
    for (GLuint s = 0; s < 2; ++s) {
      // Limits the chosen set to those present: with a single set, stage 1 asking for set 1 reads
      // set 0 instead of running past the vertex.
      const unsigned set = std::min<unsigned>(stages_[s].texCoord, sets ? sets - 1 : 0);
      if (!sets) {
        glDisableVertexAttribArray(3 + s);
        continue;
      }
      glEnableVertexAttribArray(3 + s);
      glVertexAttribPointer(3 + s, 2, GL_FLOAT, GL_FALSE, GLsizei(stride), reinterpret_cast<void*>(at + 8 * set));
    }
    return true;
  }

  NativeWindow* window_;
  // True when the context was made for this device, which then destroys it.
  bool ownsContext_;
  GLuint drawProgram_ = 0, showProgram_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, samplers_[2] = {0, 0}, rampTex_ = 0;
  GLuint fbo_ = 0, colorTex_ = 0, depthRb_ = 0, presentedFbo_ = 0, presentedTex_ = 0;
  int width_ = 0, height_ = 0, depthBits_ = 0, showX_ = 0, showY_ = 0;
  GLint maxTexture_ = 0;
  bool anisotropy_ = false;
  // Indexed directly by the device's state number; the highest one named in gpurs is 41.
  uint32_t rs_[64] = {};
  StageState stages_[2];
  std::vector<TextureInfo> textures_;
  std::vector<uint32_t> opaque_;  // see opaqueCopy
};

// Checks for and opens OpenGL devices. Both paths make a context current before asking for its
// version, as epoxy needs one for that.
class GlGpuProvider final : public GpuProvider {
 public:
  // Uses a small throwaway window, which is destroyed on each path that created it, the context
  // before the window.
  GpuDeviceInfo probe() override {
    GpuDeviceInfo info;
    WindowSystem& ws = windowSystem();
    if (!ws.openGlCapable()) {
      info.failure = "no OpenGL video driver";
      return info;
    }
    NativeWindow* w = ws.create("probe", 16, 16, false);
    if (!w || !ws.createGlContext(*w)) {
      info.failure = "no OpenGL 3.3 core context";
      if (w) ws.destroy(w);
      return info;
    }
    ws.makeCurrent(*w);
    // epoxy gives the version as ten times the major number plus the minor one, so 33 is 3.3.
    if (epoxy_gl_version() < 33) {
      info.failure = "OpenGL " + std::to_string(epoxy_gl_version()) + " below 3.3";
    } else {
      info.usable = true;
      const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
      // glGetString may return null, which a std::string must not be built from.
      info.renderer = r ? r : "OpenGL";
      GLint max = 0;
      glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
      info.maxTextureSize = max;
    }
    ws.destroyGlContext(*w);
    ws.destroy(w);
    return info;
  }

  // A null window is replaced by a small hidden-from-the-device one that is created once and used
  // again by later calls, since a context needs some window. Returns null when the window or
  // context cannot be made or the version is below 3.3.
  std::unique_ptr<Gpu> open(NativeWindow* window) override {
    WindowSystem& ws = windowSystem();
    if (!window) {
      if (!offscreen_) offscreen_ = ws.create("offscreen", 16, 16, false);
      window = offscreen_;
      if (!window) return nullptr;
    }
    // Noted before the context is requested, so that only a context that was not there before is
    // destroyed, here on failure or later by the device.
    const bool had = window->glContext != nullptr;
    if (!ws.createGlContext(*window)) return nullptr;
    ws.makeCurrent(*window);
    if (epoxy_gl_version() < 33) {
      if (!had) ws.destroyGlContext(*window);
      return nullptr;
    }
    // The off-screen window is passed as null, so the device never draws into it or swaps it. The
    // context is already current, as the constructor calls GL at once.
    return std::make_unique<GlGpu>(window == offscreen_ ? nullptr : window, !had);
  }

 private:
  NativeWindow* offscreen_ = nullptr;
};

}  // namespace

void installGlGpu() {
  // Static, so the address given to the seam stays valid after this function returns. No GL call
  // is made until probe or open.
  static GlGpuProvider provider;
  gpuSeam().install(&provider);
}

}  // namespace platform
