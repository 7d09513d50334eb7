// Tools: animated figures as a tree of parts with channel keys per named sequence, sampled into the key frames of
// an animated object (the engine steps frames, it does not blend them).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/lib/model/spr3_builder.h"

namespace tools {

// Channels a sequence can key; rotations are applied y, then x, then z.
enum class Spr3Channel { Tx, Ty, Tz, Ry, Rx, Rz, Scale };

struct Spr3FigurePart {
  std::string name;
  std::string parent;   // empty: the object itself
  int markerKind = -1;  // -1 mesh part, else 0 motion root, 1 check point, 2 part callback, 3 merge callback
  uint8_t mesh = 0;     // mesh slot
  uint8_t sub = 0;      // sub-object (marker: key)
  uint8_t texKey = 0;
  uint8_t alpha = 255;  // merge callback: its argument
  CXvec3 translate{0, 0, 0};
  CXvec3 rotate{0, 0, 0};  // radians about x, y, z
  float scale = 1.0f;      // check points: the radius
  int variable = -1;       // a caller's variable (the figure's variable slot) turning the part after its own keys
};

struct Spr3Key {
  float time;  // seconds from the sequence's start
  float value;
};

struct Spr3Track {
  std::string part;
  Spr3Channel channel;
  std::vector<Spr3Key> keys;  // ascending times; linear between them, held outside them
};

struct Spr3SoundMark {
  float time;
  uint32_t sound;
  float value = 0;
  uint32_t flags = 0;
};

struct Spr3SequenceDef {
  std::string name;             // key = CRC-32 of the name, unless given
  std::optional<uint32_t> key;  // for a sequence known only by its key
  std::optional<float> start;   // on the figure's timeline; empty: right after the sequence before it
  float length = 1.0f;
  uint32_t flags = 0;
  std::vector<Spr3Track> tracks;
  std::vector<float> shots;  // times from the sequence's start
  std::vector<Spr3SoundMark> sounds;
};

class Spr3Figure {
 public:
  // A mesh slot; `group` (0..15) puts it in a group a caller's hide mask can take out of the drawing.
  int mesh(uint32_t id, std::optional<std::array<CXvec3, 2>> box = std::nullopt,
           std::optional<uint32_t> group = std::nullopt);
  Spr3Figure& part(Spr3FigurePart part);
  Spr3Figure& variable(uint32_t key, uint8_t op);
  Spr3Figure& sequence(Spr3SequenceDef sequence);
  // Key frames a second.
  Spr3Figure& rate(float framesPerSecond);

  // The sequences on one timeline (back to back unless they give their start; a gap holds the frame before it),
  // sampled at the rate, each followed by a frame of its last pose at its end (the last one's closing the period).
  // Throws std::invalid_argument for an unknown part, a parent defined after its child, a sequence without length,
  // a negative start or two sequences overlapping.
  Spr3Builder builder() const;

 private:
  std::vector<uint32_t> meshes_;
  std::vector<std::optional<std::array<CXvec3, 2>>> boxes_;
  std::vector<std::optional<uint32_t>> groups_;
  std::vector<Spr3FigurePart> parts_;
  std::vector<std::pair<uint32_t, uint8_t>> vars_;
  std::vector<Spr3SequenceDef> sequences_;
  float rate_ = 10.0f;
};

}  // namespace tools
