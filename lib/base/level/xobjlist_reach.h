// How far the object grid's line search looks around each entry's box: what a line check tests may stand out of
// the box (a figure's check spheres reach past the box of its meshes). The reach holds for the lines searched while
// a GLobjlistLineReach lives, at most one cell; 0 outside.
#pragma once

class GLobjlistLineReach {
 public:
  explicit GLobjlistLineReach(float reach);
  ~GLobjlistLineReach();
  GLobjlistLineReach(const GLobjlistLineReach&) = delete;
  GLobjlistLineReach& operator=(const GLobjlistLineReach&) = delete;

  // The reach in force now.
  static float current();

 private:
  float saved_;
};
