// A playing cut scene: frame decoding with its sound events, interpolation of the object channels, light
// objects, moving entities and light layers, and the picture of each camera.
#include "cutscene/xcut1_scene.h"

#include <cmath>
#include <cstring>

#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "level/xlev1_decal.h"
#include "level/xlev1_flare.h"
#include "level/xlev1_lightmap.h"
#include "model/xclip.h"
#include "model/xspr3_draw.h"
#include "render/xrender.h"
#include "sound/xsound_a3d.h"

namespace {

// Keeps two object states a frame apart and draws a mix of them. decodeUntil copies next_ into
// cur_ and applies one frame's updates to next_; draw blends the two into shown_, from which the
// rest of the drawing reads. applyObjects then fills the light list and pushes entity and layer
// values into the level, before one or two cameras are drawn. Models are drawn from the roots
// down: drawModel hands mergeCb to the figure drawer, and mergeCb calls drawModel for the
// children, with gDrawing and drawing_ telling it which scene and parent it serves.
constexpr float kDegToRad = 6.2831853f / 360.0f;
constexpr float kAspect = 1.333f;
constexpr int kMaxRooms = 256;
constexpr unsigned kKindFigure = 7, kKindMesh = 9;

// The scene whose models are being drawn: the part callback has no argument that could carry it.
CXcut1Scene* gDrawing = nullptr;

CXvec3 vec(const TXcut1Object& o, int first) { return {o.value(first), o.value(first + 1), o.value(first + 2)}; }

}  // namespace

CXcut1Scene::CXcut1Scene(const CXcut1View& view, TXlev1Loaded& level, bool gameDecals, unsigned width, unsigned height)
    : view_(view), level_(level), gameDecals_(gameDecals), width_(width), height_(height) {
  const uint32_t n = view_.header().objects;
  for (uint32_t i = 0; i < n; ++i) next_.push_back(view_.record(i));
  // All three lists get the same length here and keep it, so one index fits each of them. A draw
  // before any decoding shows the initial records.
  cur_ = shown_ = next_;
  logged_.assign(n, 0);
  for (size_t slot = 0; slot < level_.infos.size(); ++slot) {
    auto info = std::make_unique<TXlev1EntityInfo>();
    info->create(level_, &level_.entities, int(slot));
    if (!GLlev1GeometryGet(*info)) continue;
    // The level gets a bare pointer while entities_ owns the record, so the level must outlive the
    // scene, whose destructor empties these slots again.
    level_.infos[slot] = info.get();
    entities_.push_back(std::move(info));
  }
  // The list points into the scene's own array, which stays put because the scene cannot be
  // copied.
  for (int i = 0; i < kCut1MaxLights; ++i) lightList_[i] = &lights_[i];
}

CXcut1Scene::~CXcut1Scene() {
  for (auto& info : entities_) {
    for (TXlev1EntityInfo*& slot : level_.infos)
      if (slot == info.get()) slot = nullptr;
    info->destroy();
  }
}

// Each object has one byte with a bit per fault: kParent and then kRange on the same object give 1
// | 32 = 33, one line for each. The format must take two ints, object first.
void CXcut1Scene::logOnce(int object, Fault fault, const char* format, int value) {
  if (logged_[size_t(object)] & fault) return;
  logged_[size_t(object)] |= fault;
  D_safelog(format, object, value);
}

// Only goes forward: with decoded_ at 1, decodeUntil(3) applies frames 1 and 2, leaving cur_ as
// after frame 1 and next_ as after frame 2. A smaller count does nothing, and a larger one stops
// at the last frame.
void CXcut1Scene::decodeUntil(uint32_t count) {
  while (decoded_ < count && decoded_ < view_.header().frames) {
    cur_ = next_;
    for (TXcut1Object& o : next_) std::memset(o.flag, 0, sizeof o.flag);
    view_.applyFrame(decoded_, next_, [this](uint32_t object) {
      // Read from next_ after the event word was applied, so an id set earlier in the same stream
      // already counts. Id 0 and ids that do not exist stay silent.
      const uint32_t sample = next_[object].channel[kCut1Id];
      if (sample && GLbitExist(sample, 0)) GLsoundPlay(sample, 0, 0, 0, true);
    });
    ++decoded_;
  }
}

void CXcut1Scene::interpolate(float f) {
  for (size_t i = 0; i < next_.size(); ++i) {
    TXcut1Object& s = shown_[i];
    // Starting from the current record makes integers and unflagged floats hold until the next
    // frame is decoded. At f = 0.25 with 10 now and 20 next, a flagged channel shows 12.5 and an
    // unflagged one 10.
    s = cur_[i];
    const TXcut1Object& n = next_[i];
    // The flag of channel c is byte c of the flag bytes, set by the update that gave the next frame its value.
    for (int c = 0; c < kCut1FloatChannels; ++c)
      if (n.flag[c]) s.setValue(c, f * n.value(c) + (1.0f - f) * s.value(c));
  }
}

void CXcut1Scene::applyObjects() {
  lightCount_ = 0;
  for (size_t i = 0; i < shown_.size(); ++i) {
    const TXcut1Object& o = shown_[i];
    // A hidden entity is not put back: it stays where its last shown frame left it.
    if (!o.shown()) continue;
    // Lights past the 50th match none of the branches and are dropped without a log line.
    if (o.type == kCut1Light && lightCount_ < kCut1MaxLights) {
      // Light record by words: 0..2 position, 3 flags, 4..6 rotation, 7..21 channels 15..29; 22
      // words in all, checked against the struct's size.
      uint32_t words[22];
      static_assert(sizeof words == sizeof(TXlightSource));
      std::memcpy(words, &o.channel[0], 12);
      words[3] = o.channel[kCut1LightFlags];
      std::memcpy(words + 4, &o.channel[kCut1RotX], 12);
      std::memcpy(words + 7, &o.channel[kCut1LightWords], 15 * 4);
      std::memcpy(&lights_[lightCount_++], words, sizeof words);
    } else if (o.type == kCut1Entity && o.integer(kCut1EntityIndex) >= 0) {
      const int e = o.integer(kCut1EntityIndex);
      TXlev1EntityInfo* info = size_t(e) < level_.infos.size() ? level_.infos[size_t(e)] : nullptr;
      if (!info) {
        logOnce(int(i), kEntity, "Cutscene: object %i names entity %i, which has no geometry\n", e);
        continue;
      }
      const CXvec3 p = vec(o, kCut1PosX), a = vec(o, kCut1RotX);
      for (int k = 0; k < 3; ++k) info->position[k] = p[k], info->angle[k] = a[k];
      info->setDirty();
      info->update(level_);
    } else if (o.type == kCut1LayerValue && o.integer(kCut1Layer) >= 0) {
      const int layer = o.integer(kCut1Layer);
      if (layer > 255) {
        logOnce(int(i), kLayer, "Cutscene: object %i names light layer %i, outside 0..255\n", layer);
        continue;
      }
      // For this type channels 0..2, a position elsewhere, carry the colour.
      GLlev1LayerColourSet(level_, layer, o.value(0), o.value(1), o.value(2));
    }
  }
}

// True when the object hangs on an object of the scene through a chain that ends at a root.
bool CXcut1Scene::parentOk(int object) {
  const int n = int(shown_.size());
  int at = object;
  // A chain without a repeat reaches -1 within n reads, so using up all n + 1 proves a cycle. With
  // n = 3, the chain 2, 1, 0 ends on the third read.
  for (int steps = 0; steps <= n; ++steps) {
    const int parent = shown_[size_t(at)].integer(kCut1Parent);
    if (parent == -1) return true;
    if (parent < -1 || parent >= n) {
      // Logged against the object that holds the bad index, not the one asked about, so all its
      // descendants share one line.
      logOnce(at, kParent, "Cutscene: object %i names parent %i, outside the scene\n", parent);
      return false;
    }
    at = parent;
  }
  // One line for the whole cycle: the objects on it are marked as told.
  if (logged_[size_t(object)] & kCycle) return false;
  logOnce(object, kCycle, "Cutscene: object %i hangs in a parent cycle (parent %i)\n",
          shown_[size_t(object)].integer(kCut1Parent));
  // After n + 1 hops at lies on the cycle itself, even if the start only hung from it, and n + 1
  // more go all the way round. For 0 and 1 naming each other, the call for 0 marks both and the
  // call for 1 stays quiet.
  for (int steps = 0; steps <= n; ++steps) {
    at = shown_[size_t(at)].integer(kCut1Parent);
    logged_[size_t(at)] |= kCycle;
  }
  return false;
}

// base is the camera view for a root and the part's matrix for a child. The order of move, turns
// and scale matters, as each builds on the one before.
void CXcut1Scene::drawModel(int object, const CXmatTransform3& base) {
  const TXcut1Object& o = shown_[size_t(object)];
  CXmatTransform3 t = base;
  t.rT(vec(o, kCut1PosX));
  t.rRy(o.value(kCut1RotY) * kDegToRad);
  t.rRx(o.value(kCut1RotX) * kDegToRad);
  t.rRz(o.value(kCut1RotZ) * kDegToRad);
  t.rS(vec(o, kCut1ScaleX));
  GLlightSet(lightList_, lightCount_, t);
  const uint32_t id = o.channel[kCut1Id];
  unsigned kind = 0;
  if (!id || !GLbitGetType(id, 0, &kind, nullptr)) return;
  // A mesh is drawn without the callback, so objects that name it as parent are not drawn; the
  // same goes for children of a model whose id is 0 or unknown.
  if (kind == kKindMesh) {
    GLspr3DrawObj(id, 0, 0, t, 1.0f);
  } else if (kind == kKindFigure) {
    // Children drawn through the callback set drawing_ to themselves. Restoring it lets later
    // parts of this figure find their own children again.
    const int outer = drawing_;
    drawing_ = object;
    GLspr3DrawSpr(id, o.value(kCut1AnimTime), t, nullptr, 0, nullptr, nullptr, &CXcut1Scene::mergeCb, 0);
    drawing_ = outer;
  }
}

// Draws each shown model hanging on the object being drawn at this part key, placed by the part's matrix.
void CXcut1Scene::mergeCb(int key, const CXmatTransform3& marker, int) {
  CXcut1Scene* s = gDrawing;
  if (!s || s->drawing_ < 0) return;
  const int parent = s->drawing_;
  for (size_t i = 0; i < s->shown_.size(); ++i) {
    const TXcut1Object& o = s->shown_[i];
    if (o.type != kCut1Model || !o.shown() || o.integer(kCut1Parent) != parent || o.integer(kCut1PartKey) != key)
      continue;
    s->drawModel(int(i), marker);
  }
}

void CXcut1Scene::drawCamera(int object, const TXviewport& viewport, int slot) {
  const TXcut1Object& c = shown_[size_t(object)];
  const float nearDistance = c.value(kCut1Near), farDistance = c.value(kCut1Far);
  // Written as negated comparisons so that a NaN distance is refused too.
  if (!(nearDistance > 0.0f) || !(farDistance > nearDistance)) {
    logOnce(object, kRange, "Cutscene: camera %i needs a near distance above 0 and a far one beyond it (near %i)\n",
            int(nearDistance));
    return;
  }
  CXmatCamera& camera = cameras_[slot];
  const CXvec3 eye = vec(c, kCut1PosX);
  const CXvec3 angles = vec(c, kCut1RotX) * kDegToRad;
  GLvectorCameraSetup(camera, eye, angles, viewport, nearDistance, farDistance);
  camera.setW2c(CXmat4::S(vec(c, kCut1ScaleX)) * camera.w2c());
  // The aspect of a 4:3 screen, kept for a half-height view, so both halves show undistorted strips.
  camera[CXmatCamera::kYSize] = kAspect * float(height_) / viewport.height;
  camera.updateW2V();
  GLspr3EnvMatrix = CXmat4::_I;
  CXmatTransform3 view;
  view.init(CXmat4::_I, &camera);

  GLclipSetCamera(&camera);
  GLlightSet(lightList_, lightCount_, view);
  rooms_.resize(kMaxRooms);
  // The first n entries of rooms_ are this camera's rooms; decals and flares below reuse them, so
  // they must follow this call.
  const int n = GLlev1Draw(level_, view, eye, lightList_, lightCount_, rooms_.data(), kMaxRooms, 0);
  GLrenderFunc.StateFog(0);
  if (gameDecals_) GLlev1DrawDecals(level_, n, rooms_.data());
  gDrawing = this;
  for (size_t i = 0; i < shown_.size(); ++i) {
    const TXcut1Object& o = shown_[i];
    // Starting from roots alone also keeps the recursion finite: an object in a parent cycle is
    // never reached.
    if (o.type == kCut1Model && o.shown() && o.integer(kCut1Parent) == -1) drawModel(int(i), view);
  }
  gDrawing = nullptr;
  GLlev1DrawLensflares(level_, rooms_.data(), n);
}

void CXcut1Scene::draw(float f) {
  interpolate(f);
  applyObjects();
  // Called for its log lines only; the result is not needed, since drawing starts at the roots.
  for (size_t i = 0; i < shown_.size(); ++i)
    if (shown_[i].integer(kCut1Parent) != -1) parentOk(int(i));

  int cameras[2], count = 0;
  if (!shown_.empty())
    for (int channel : {kCut1CameraA, kCut1CameraB}) {
      const int c = shown_[0].integer(channel);
      if (c == -1) continue;
      if (c < 0 || c >= int(shown_.size())) {
        logOnce(0, kCamera, "Cutscene: object %i names camera %i, outside the scene\n", c);
        continue;
      }
      // Usable cameras are packed to the front: with A at -1 and B at 4, count is 1 and camera 4
      // gets the whole picture.
      cameras[count++] = c;
    }

  // Runs even with no usable camera, which then shows a cleared picture. With two cameras at
  // 640x480, each gets 640x240, the second from y = 240.
  GLrenderFunc.Begin();
  GLrenderFunc.Clear(false);
  const float w = float(width_), h = float(height_);
  if (count == 1) drawCamera(cameras[0], {0, 0, w, h}, 0);
  if (count == 2) {
    drawCamera(cameras[0], {0, 0, w, h * 0.5f}, 0);
    drawCamera(cameras[1], {0, h * 0.5f, w, h * 0.5f}, 1);
  }
  GLrenderFunc.End();
  GLrenderFunc.Swap(0, 0);
}
