// Tools: figure sampling into key frames.
#include "tools/lib/model/spr3_figure.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/xcrc32.h"

namespace tools {
namespace {

// Samples a figure, made of named parts with keyed tracks grouped in sequences, into the explicit
// key frames of a Spr3Builder. The setters only store what they are given; builder() checks it and
// throws std::invalid_argument on bad input. It resolves parents, finds the channels each part
// needs, lays the sequences on one timeline and poses all parts once per frame. Channels 0 to 2
// are translation x, y, z, 3 to 5 rotation about y, x, z, and 6 is scale.
constexpr int kChannels = 7;
constexpr double kMaxFrames = 65536;

float baseValue(const Spr3FigurePart& p, int c) {
  switch (c) {
    case 0:
      return p.translate.x;
    case 1:
      return p.translate.y;
    case 2:
      return p.translate.z;
    case 3:
      return p.rotate.y;
    case 4:
      return p.rotate.x;
    case 5:
      return p.rotate.z;
    default:
      return p.scale;
  }
}

// Linear between keys and held flat outside them. Keys must be in time order and not empty, which
// builder() checks before sampling. Keys (0, 0) and (2, 10) give 2.5 at t = 0.5.
float sample(const std::vector<Spr3Key>& keys, float t) {
  if (t <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].time) {
      const Spr3Key &a = keys[i - 1], &b = keys[i];
      const float span = b.time - a.time;
      return span > 0 ? a.value + (b.value - a.value) * (t - a.time) / span : b.value;
    }
  return keys.back().value;
}

// Points into the vector passed to timeline(), so it is valid only while that vector stays
// unchanged.
struct Placed {
  const Spr3SequenceDef* sequence;
  float start;
};

// The sequences in time order at their starts: one without a start follows the one given before it.
std::vector<Placed> timeline(const std::vector<Spr3SequenceDef>& sequences) {
  std::vector<Placed> out;
  float next = 0;
  for (const Spr3SequenceDef& s : sequences) {
    // The negated test also rejects NaN.
    if (!(s.length > 0)) throw std::invalid_argument("figure: sequence '" + s.name + "' without length");
    const float start = s.start.value_or(next);
    if (!(start >= 0) || !std::isfinite(start))
      throw std::invalid_argument("figure: sequence '" + s.name + "' starts before 0");
    out.push_back({&s, start});
    // Follows the order given, not time order: after a sequence at 10 of length 2, one without a
    // start begins at 12.
    next = start + s.length;
  }
  std::stable_sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) { return a.start < b.start; });
  // Once sorted, checking neighbours is enough; a sequence may start exactly where the one before
  // ends.
  for (size_t i = 1; i < out.size(); ++i)
    if (out[i].start < out[i - 1].start + out[i - 1].sequence->length)
      throw std::invalid_argument("figure: sequence '" + out[i].sequence->name + "' overlaps '" +
                                  out[i - 1].sequence->name + "'");
  return out;
}

}  // namespace

// The returned index is the mesh slot that parts refer to.
int Spr3Figure::mesh(uint32_t id, std::optional<std::array<CXvec3, 2>> box, std::optional<uint32_t> group) {
  meshes_.push_back(id);
  boxes_.push_back(box);
  groups_.push_back(group);
  return int(meshes_.size() - 1);
}
Spr3Figure& Spr3Figure::part(Spr3FigurePart p) {
  parts_.push_back(std::move(p));
  return *this;
}
Spr3Figure& Spr3Figure::variable(uint32_t key, uint8_t op) {
  vars_.push_back({key, op});
  return *this;
}
Spr3Figure& Spr3Figure::sequence(Spr3SequenceDef s) {
  sequences_.push_back(std::move(s));
  return *this;
}
Spr3Figure& Spr3Figure::rate(float fps) {
  rate_ = fps;
  return *this;
}

Spr3Builder Spr3Figure::builder() const {
  if (parts_.size() > size_t(kSpr3MaxParts)) throw std::invalid_argument("figure: more than 255 parts");
  if (!(rate_ > 0)) throw std::invalid_argument("figure: rate must be above 0");
  auto indexOf = [&](const std::string& name) {
    for (size_t i = 0; i < parts_.size(); ++i)
      if (parts_[i].name == name) return int(i);
    throw std::invalid_argument("figure: unknown part '" + name + "'");
  };
  // 0 means no parent and other values are the part index plus one, so a child of part 2 stores 3.
  // The limit of 255 parts keeps this within a byte.
  std::vector<uint8_t> parent(parts_.size(), 0);
  for (size_t i = 0; i < parts_.size(); ++i) {
    if (parts_[i].parent.empty()) continue;
    const int p = indexOf(parts_[i].parent);
    // Requiring parents first also rules out cycles and a part being its own parent.
    if (p >= int(i)) throw std::invalid_argument("figure: part '" + parts_[i].name + "' before its parent");
    parent[i] = uint8_t(p + 1);
  }
  // Which channels each part needs: those with a base value off the identity or keyed anywhere.
  std::vector<std::array<bool, kChannels>> used(parts_.size());
  // Decided once for the whole figure, so a part has the same op list in every frame, even in
  // sequences that leave a channel unkeyed.
  for (size_t i = 0; i < parts_.size(); ++i)
    for (int c = 0; c < kChannels; ++c) used[i][size_t(c)] = baseValue(parts_[i], c) != (c == 6 ? 1.0f : 0.0f);
  for (const Spr3SequenceDef& s : sequences_)
    for (const Spr3Track& t : s.tracks) {
      if (t.keys.empty()) throw std::invalid_argument("figure: a track without keys");
      used[size_t(indexOf(t.part))][size_t(t.channel)] = true;
    }
  for (size_t i = 0; i < parts_.size(); ++i)
    if (parts_[i].markerKind == kSpr3MarkCheck) used[i][6] = true;  // the radius

  Spr3Builder b;
  for (size_t m = 0; m < meshes_.size(); ++m) b.mesh(meshes_[m], boxes_[m], groups_[m]);
  for (const Spr3FigurePart& p : parts_)
    if (p.variable >= int(vars_.size())) throw std::invalid_argument("figure: part '" + p.name + "' names no variable");
  for (const auto& [key, op] : vars_) b.variable(key, op);
  // Starts from the base values; a track replaces its channel's value rather than adding to it,
  // and the last of several tracks on one channel wins. A null s gives the base pose.
  auto pose = [&](const Spr3SequenceDef* s, float local, float frameTime) {
    Spr3FrameSpec frame{frameTime, {}};
    for (size_t i = 0; i < parts_.size(); ++i) {
      const Spr3FigurePart& p = parts_[i];
      float v[kChannels];
      for (int c = 0; c < kChannels; ++c) v[c] = baseValue(p, c);
      if (s)
        for (const Spr3Track& t : s->tracks)
          if (t.part == p.name) v[int(t.channel)] = sample(t.keys, local);
      std::vector<Spr3Op> ops;
      for (int c = 0; c < 3; ++c)
        if (used[i][size_t(c)]) ops.push_back(spr3Translate(c, v[c]));
      // Channel order to axis, matching baseValue(): channel 3 turns about y (axis 1), 4 about x,
      // 5 about z.
      const int rotAxis[3] = {1, 0, 2};
      for (int c = 3; c < 6; ++c)
        if (used[i][size_t(c)]) ops.push_back(spr3Rotate(rotAxis[c - 3], v[c]));
      if (p.variable >= 0) ops.push_back(spr3Variable(p.variable, 0));
      if (used[i][6]) {
        // A check marker carries its radius in a single z scale op; everything else scales evenly
        // on three axes.
        if (p.markerKind == kSpr3MarkCheck) {
          ops.push_back(spr3Scale(2, v[6]));
        } else {
          for (int k = 0; k < 3; ++k) ops.push_back(spr3Scale(k, v[6]));
        }
      }
      Spr3Record r = p.markerKind < 0 ? Spr3Record::part(parent[i], p.mesh, p.sub, ops)
                                      : Spr3Record::marker(parent[i], p.markerKind, p.sub, ops);
      // A marker keeps its kind in texKey, so only mesh parts may overwrite it.
      if (p.markerKind < 0) r.texKey = p.texKey;
      if (p.markerKind < 0 || p.markerKind == kSpr3MarkMerge) r.alpha = p.alpha;
      frame.records.push_back(std::move(r));
    }
    return frame;
  };
  const std::vector<Placed> placed = timeline(sequences_);
  // An upper estimate made before any frame is built, in double so that huge lengths are caught
  // before the int conversion below. 2 s at 30 counts 61.
  double frames = 0;
  for (const Placed& p : placed) frames += std::ceil(double(p.sequence->length) * rate_) + 1;
  if (frames > kMaxFrames) throw std::invalid_argument("figure: more than 65536 frames (lengths times the rate)");
  float end = 0;
  for (const Placed& p : placed) {
    const Spr3SequenceDef& s = *p.sequence;
    // The small subtraction keeps rounding from adding a frame: a product of 3.00001 gives 3, not
    // 4. Very short sequences still get one.
    const int count = std::max(1, int(std::ceil(s.length * rate_ - 1e-4f)));
    for (int k = 0; k < count; ++k) {
      // Worked out from k instead of summed up, so rounding does not build up.
      const float local = float(k) / rate_;
      b.frame(pose(&s, local, p.start + local));
    }
    // The sequence's last pose at its end, never current (the next sequence's first frame shares the time, or it
    // closes the period): a loop's root motion reads its stride from it.
    b.frame(pose(&s, s.length, p.start + s.length));
    // A given key is used even when it is 0.
    b.sequence(s.key ? *s.key : GLslIdGetCRC32Fast(s.name.c_str()), p.start, p.start + s.length, s.flags);
    // Shot and sound times count from the sequence's start and are shifted onto the common
    // timeline here.
    for (const float t : s.shots) b.shot(p.start + t);
    for (const Spr3SoundMark& m : s.sounds) b.sound(p.start + m.time, m.sound, m.value, m.flags);
    // Sequences are sorted and do not overlap, so the last one placed has the latest end.
    end = p.start + s.length;
  }
  if (placed.empty()) {
    // One still pose and the frame closing the period.
    b.frame(pose(nullptr, 0, 0));
    b.frame(pose(nullptr, 0, 1.0f));
    end = 1.0f;
  }
  // The last sequence's end frame closes the period.
  b.duration(end);
  return b;
}

}  // namespace tools
