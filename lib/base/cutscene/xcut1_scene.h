// A cut scene while it plays: the current and next object records, the frames decoded so far with their sound
// events, the entity geometry of the scene's level, and one drawn picture at a fraction between two frames.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cutscene/xcut1_format.h"
#include "level/xlev1_draw.h"
#include "level/xlev1_entity.h"
#include "model/xlight.h"

inline constexpr int kCut1MaxLights = 50;

class CXcut1Scene {
 public:
  // The scene reads `view` and draws into `level` (loaded, current); the game's decals are drawn only with
  // gameDecals (they index the game level's blocks). Makes an entity record for every entity with geometry.
  CXcut1Scene(const CXcut1View& view, TXlev1Loaded& level, bool gameDecals, unsigned width, unsigned height);
  // Destroys the entity records and takes them out of the level.
  ~CXcut1Scene();
  CXcut1Scene(const CXcut1Scene&) = delete;
  CXcut1Scene& operator=(const CXcut1Scene&) = delete;

  // Decodes frame streams until `count` frames are decoded, playing each frame's sound events once.
  void decodeUntil(uint32_t count);
  uint32_t decoded() const { return decoded_; }
  // Interpolates the records at fraction f between the current and the next frame, moves entities and light
  // layers, and draws one picture (level, decals, objects, flares) for each camera.
  void draw(float f);
  // The records as last drawn.
  const std::vector<TXcut1Object>& shown() const { return shown_; }

 private:
  enum Fault : uint8_t { kParent = 1, kCamera = 2, kEntity = 4, kLayer = 8, kCycle = 16, kRange = 32 };
  void logOnce(int object, Fault fault, const char* format, int value);
  void interpolate(float f);
  void applyObjects();
  bool parentOk(int object);
  void drawCamera(int object, const TXviewport& viewport, int slot);
  void drawModel(int object, const CXmatTransform3& base);
  static void mergeCb(int key, const CXmatTransform3& marker, int arg);

  CXcut1View view_;
  TXlev1Loaded& level_;
  bool gameDecals_;
  unsigned width_, height_;
  uint32_t decoded_ = 0;
  std::vector<TXcut1Object> cur_, next_, shown_;
  std::vector<uint8_t> logged_;
  std::vector<std::unique_ptr<TXlev1EntityInfo>> entities_;
  TXlightSource lights_[kCut1MaxLights]{};
  TXlightSource* lightList_[kCut1MaxLights]{};
  int lightCount_ = 0;
  CXmatCamera cameras_[2]{};
  std::vector<TXlev1BlockInfo> rooms_;
  int drawing_ = -1;  // the object whose model is being drawn (for the part callback)
};
