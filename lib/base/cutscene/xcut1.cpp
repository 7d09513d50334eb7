// Cut-scene player: the validation pass and preload walk of cut-scene entries, the play loop with its own level,
// and the fallback screen of a scene that cannot be shown.
#include "cutscene/xcut1.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <span>

#include "core/xmem.h"
#include "core/xtime.h"
#include "cutscene/xcut1_format.h"
#include "cutscene/xcut1_scene.h"
#include "debug/lib/libmain.h"
#include "input/xinput.h"
#include "level/xlev1_load.h"
#include "level/xpreload.h"
#include "model/xspr3_texanim.h"
#include "platform/events.h"
#include "render/xfont.h"
#include "render/xrender.h"
#include "sound/xsound_a3d.h"

namespace {

constexpr int kKindEntities = 1, kKindLevel = 10;
constexpr uint8_t kKeyEscape = 1, kKeySpace = 57;
constexpr unsigned kFallbackMs = 5000;

bool bInit = false;
TXcut1PassHook gHook;

std::span<const uint8_t> payloadOf(const void* entry) {
  const auto* bytes = static_cast<const uint8_t*>(entry);
  const unsigned length = GLmemLength(entry);
  if (length == 0 || length < bytes[0]) D_crash("Cutscene: not a cache item with a header (%u bytes)", length);
  return {bytes + bytes[0], length - bytes[0]};
}

// Gives the game its level back, whatever the scene loaded in between.
class GameLevelKeeper {
 public:
  GameLevelKeeper() : loaded_(pLoaded), bit_(GLlev1LoadedBit) {}
  ~GameLevelKeeper() {
    pLoaded = loaded_;
    GLlev1LoadedBit = bit_;
  }
  GameLevelKeeper(const GameLevelKeeper&) = delete;
  GameLevelKeeper& operator=(const GameLevelKeeper&) = delete;
  TXlev1Loaded* loaded() const { return loaded_; }
  unsigned bit() const { return bit_; }

 private:
  TXlev1Loaded* loaded_;
  unsigned bit_;
};

enum class PassEnd { none, viewer, quit };

// The end of every pass: hook, sound, window events, input, the clock; why the pass ends the loop.
PassEnd endPass(const TXcut1Pass& pass) {
  if (gHook) gHook(pass);
  GLsoundStep();
  platform::pumpEvents();
  GLinputUpdate();
  GLtimeStep();
  if (platform::quitRequested()) return PassEnd::quit;
  const unsigned char* down = GLinputKeyboardDown();
  return down[kKeyEscape] || down[kKeySpace] ? PassEnd::viewer : PassEnd::none;
}

// The fallback screen: the text for up to 5 s; true unless a quit was requested.
bool displayNone(unsigned id, bool levelMissing) {
  GLrenderFunc.Begin();
  GLrenderFunc.Clear(false);
  GLrenderFunc.End();
  if (std::unique_ptr<CXbuf> back = GLrenderFunc.GetBackBuffer()) {
    char text[96];
    std::snprintf(text, sizeof text, "Cutscene 0x%x not found%s", id,
                  levelMissing ? " [cutscene ok, but level not found!]" : "");
    back->lock();
    GLfontPuts4x8(*back, CXpoint{0, 0}, text, 0xFFFFFFFFu, 0);
    back->unlock();
  }
  GLrenderFunc.Swap(0, 0);
  const unsigned start = GLtimeGet();
  for (int pass = 0; GLtimeGet() - start < kFallbackMs; ++pass) {
    const PassEnd end = endPass({pass, -1, 0.0f});
    if (end == PassEnd::quit) return false;
    if (end == PassEnd::viewer) break;
  }
  return true;
}

void preloadScene(unsigned id) {
  GLpreloadClear();
  GLpreloadAdd(id);
  for (int i = 0; i < GLpreloadCount(); ++i) GLpreload(i);
}

// Lightmap textures are cached by id and remade only when a layer's stamp passes the one they were made with. On
// the game's own level the scene therefore starts from the game's colours and stamps, and afterwards every layer
// it changed gets a stamp past all of the scene's, so the game's colours come back on the next draw.
void takeLayers(TXlev1Loaded& scene, const TXlev1Loaded& game) {
  std::copy(std::begin(game.layers), std::end(game.layers), std::begin(scene.layers));
  scene.lightChange = game.lightChange;
}

void giveLayersBack(const TXlev1Loaded& scene, TXlev1Loaded& game) {
  game.lightChange = std::max(game.lightChange, scene.lightChange);
  for (size_t k = 0; k < std::size(game.layers); ++k)
    if (scene.layers[k].stamp != game.layers[k].stamp) game.layers[k].stamp = ++game.lightChange;
}

// The scene's loop over its own level; true when it ran to its last frame.
bool playLoaded(unsigned id, const CXcut1View& view, const GameLevelKeeper& game) {
  const TXcut1Header h = view.header();
  TXlev1Loaded* gameLevel = game.loaded() && game.bit() == h.level ? game.loaded() : nullptr;
  TXlev1Loaded level;
  GLlev1Load(h.level, h.level + 256, level);
  if (gameLevel) takeLayers(level, *gameLevel);
  preloadScene(id);
  unsigned width = 0, height = 0;
  GLrenderFunc.Size(width, height);
  bool complete = false;
  {
    CXcut1Scene scene(view, level, gameLevel != nullptr, width, height);
    const unsigned start = GLtimeGet();
    double previous = 0;
    for (int pass = 0;; ++pass) {
      // 30 frames a second: whole frames and the fraction in exact integer steps.
      const uint64_t scaled = uint64_t(GLtimeGet() - start) * 3;
      const uint64_t frame = scaled / 100;
      if (frame >= h.frames) {
        complete = true;
        break;
      }
      const double t = double(scaled) / 100.0;
      GLspr3GlobalTexAnimStep(float((t - previous) / 30.0));
      previous = t;
      scene.decodeUntil(uint32_t(frame) + 1);
      const float fraction = float(scaled % 100) / 100.0f;
      scene.draw(fraction);
      if (endPass({pass, int(frame), fraction}) != PassEnd::none) break;
    }
  }
  if (gameLevel) giveLayersBack(level, *gameLevel);
  GLlev1Unload(level);
  return complete;
}

bool play(unsigned id) {
  const GameLevelKeeper game;
  if (!GLbitExist(id, 0)) return displayNone(id, false);
  void* entry = GLbitGet(id, 0, kCut1Kind, kCut1Class);
  if (!entry) return displayNone(id, false);
  const CXmemHardLock keep(entry);
  const auto* header = static_cast<const uint8_t*>(entry);
  if (header[1] != kCut1Kind || header[2] != kCut1Class)
    D_crash("Cutscene: entry #%08x has kind %u class %u, not %u/%u", id, header[1], header[2], kCut1Kind, kCut1Class);
  const std::span<const uint8_t> payload = payloadOf(entry);
  if (!bInit) GLcut1Validate(id, payload);
  const CXcut1View view(payload);
  const uint32_t level = view.header().level;
  if (!GLbitExist(level, 0) || !GLbitExist(level + 256, 0)) return displayNone(id, true);
  return playLoaded(id, view, game);
}

}  // namespace

void GLcut1Init() {
  GLbitGenRemove(kCut1ValidatePriority);
  GLbitGenAdd(kCut1ValidatePriority, modifyCut1);
  GLpreloadSetWalker(kCut1Kind, GLcut1PreloadWalk);
  bInit = true;
}

bool GLcut1Initialized() { return bInit; }

void* modifyCut1(TXbitPar* par) {
  if (par->mode != kBitModeAfterLoad || !par->data) return nullptr;
  const auto* entry = static_cast<const uint8_t*>(par->data);
  if (entry[1] != kCut1Kind || entry[2] != kCut1Class) return nullptr;
  const unsigned length = GLmemLength(entry);
  if (length == 0 || length < entry[0])
    D_crash("Cutscene 0x%x: not a cache item with a header (%u bytes)", par->id, length);
  GLcut1Validate(par->id, std::span<const uint8_t>(entry + entry[0], length - entry[0]));
  return nullptr;
}

void GLcut1PreloadWalk(unsigned, const uint8_t* data, unsigned size) {
  const CXcut1View view({data, size});
  const TXcut1Header h = view.header();
  GLpreloadAddTyped(h.level, kKindLevel);
  GLpreloadAddTyped(h.level + 256, kKindEntities);
  for (uint32_t n = 0; n < h.objects; ++n)
    if (const uint32_t id = view.record(n).channel[kCut1Id]) GLpreloadAdd(id);
  for (uint32_t i = 0; i < view.idCount(); ++i) GLpreloadAdd(view.id(i));
}

bool GLcut1Play(unsigned id) {
  GLpreloadSetWalker(kCut1Kind, GLcut1PreloadWalk);
  const bool result = play(id);
  GLsoundClear();
  return result;
}

void GLcut1SetPassHook(TXcut1PassHook hook) { gHook = std::move(hook); }
