// Level builder: turns a description of rooms, portals, solids, lights, navigation points and entities
// (engine units) into the level entry, the entity entry and the raw lightmaps the engine loads.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "math/xvector.h"

namespace tools {

// A bad description: names the item at fault.
class Lev1Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// n·p + d = 0, the normal pointing out of the brush.
struct Lev1Plane {
  CXvec3 n;
  float d;
};

// The six planes of an axis-aligned box.
std::vector<Lev1Plane> lev1BoxPlanes(const CXvec3& min, const CXvec3& max);
// A box cut by the plane through its lower edge on side `axis`/`upper` and the opposite upper edge: a ramp
// rising towards the other side (engine y grows downwards, so "lower" is the larger y).
std::vector<Lev1Plane> lev1WedgePlanes(const CXvec3& min, const CXvec3& max, int axis, bool upper);

struct Lev1Material {
  std::string name{};
  uint32_t texture = 0;
  uint32_t flags = 0;
  uint32_t groupMask = 0;
  float friction = 1.0f;
  int32_t sound = 0;
  uint32_t alpha = 255;
  std::string replacement{};  // material of a destroyed mirror, "" none
};

struct Lev1Medium {
  std::string name{};
  int32_t content = 0;
  CXvec3 fogColour{0, 0, 0};
  float fogStart = 0, fogEnd = 0;
  CXvec3 force{0, 0, 0};
  int32_t rain = 0, sample = 0, param1 = 0, param2 = 0;
};

// A room: a convex brush that is its block; walls of the given thickness lie inside it along its faces.
struct Lev1Room {
  std::string name{};
  std::vector<Lev1Plane> planes{};
  float wall = 8.0f;
  std::string material{};
  std::string medium{};  // "" none
};

// An opening cut through the touching walls of two rooms; each room gets its own portal polygon.
struct Lev1Portal {
  std::string roomA{}, roomB{};
  float width = 64, height = 96;
  int door = -1;  // entity index of a door that closes it
};

// A portal into its own room on the inner face of the wall whose outward normal is nearest `facing`.
struct Lev1Mirror {
  std::string room{};
  CXvec3 facing{0, 0, 1};
  float width = 64, height = 64;
  std::string material{};
};

// A further solid inside a room (a pillar, a crate).
struct Lev1Solid {
  std::string room{};
  std::vector<Lev1Plane> planes{};
  std::string material{};
  uint8_t group = 0;  // visibility group 0..31 of its drawn faces
};

struct Lev1Light {
  CXvec3 pos{0, 0, 0};
  CXvec3 dir{0, 0, 0};
  float cone = 0, range = 256, exponent = 1, intensity = 1;
  CXvec3 colour{1, 1, 1}, colour2{1, 1, 1};
  int style = 0;  // 0 unstyled, else light layer 1..255
  bool flare = false;
  uint32_t flareTexture = 0;
  float flareSize1 = 1, flareSize10 = 1;
};

struct Lev1NavPoint {
  std::string name{};  // at most 15 characters
  CXvec3 pos{0, 0, 0};
  std::optional<int32_t> value1{};  // word 0; the CRC-32 of the name when not given
  int32_t value2 = 0;               // the point's flag word (0x40 a hiding point, 0x02..0x10 content it needs)
};

// The class key of an entity class name: "#" and 8 hex digits give the key itself (for classes known only by
// their key), any other name its CRC-32.
uint32_t Lev1ClassKey(const std::string& className);
// The key of an entity property, by the same rule: "#FC3AEE7A" is the key 0xFC3AEE7A, "origin" its CRC-32.
uint32_t Lev1PropertyKey(const std::string& key);
// The text of a property key the tools know only by its key's value when they write it ("template" for
// 0x97601F83); nullptr for any other key.
const char* Lev1KnownPropertyText(uint32_t key);

struct Lev1Entity {
  std::string className{};  // its key is the CRC-32 of the name, or the hex after "#" (Lev1ClassKey)
  std::vector<std::pair<std::string, std::string>> props{};  // stored verbatim, in order; keys by Lev1PropertyKey
  std::vector<Lev1Plane> geometry{};                         // a convex brush; empty = no geometry
  std::string material{};
  bool inward = false;  // faces drawn on the inside (a sky box around the eye); never solid
};

// Every leaf of room `viewer` records that block `room` shows only the polygon groups of `mask`.
struct Lev1VisGroup {
  std::string viewer{}, room{};
  uint32_t mask = 0xFFFFFFFFu;
};

struct Lev1Lightmap {
  uint32_t id;  // the texture id a polygon names; its raw entry is id + 0x08000000
  std::vector<uint8_t> raw{};
};

// The compiled level: payloads without the container's entry header.
struct Lev1Output {
  std::vector<uint8_t> level{};
  std::vector<uint8_t> entities{};
  std::vector<Lev1Lightmap> lightmaps{};
};

class Lev1Builder {
 public:
  int addMaterial(Lev1Material material);
  int addMedium(Lev1Medium medium);
  int addRoom(Lev1Room room);
  void addPortal(Lev1Portal portal) { portals_.push_back(std::move(portal)); }
  void addMirror(Lev1Mirror mirror) { mirrors_.push_back(std::move(mirror)); }
  void addSolid(Lev1Solid solid) { solids_.push_back(std::move(solid)); }
  void addVisGroup(Lev1VisGroup group) { visGroups_.push_back(std::move(group)); }
  int addLight(Lev1Light light);
  void addNavPoint(Lev1NavPoint point) { navPoints_.push_back(std::move(point)); }
  // Connects two points both ways.
  void addNavLink(const std::string& a, const std::string& b, int32_t valueA = 0, int32_t valueB = 0);
  // Connects `from` to `to` only, with the link's flags and width.
  void addNavEdge(const std::string& from, const std::string& to, uint32_t flags, float width);
  int addEntity(Lev1Entity entity);
  // Bakes lightmaps (no shadows) with ids from `idBase` (0xC0000000 .. 0xC3FFFFFF).
  void bakeLightmaps(uint32_t idBase, bool halfIntensity = false, float texel = 16.0f);

  // The level's BIT id L (entities at L + 256), carried for the container writer; 0 when not given.
  void setLevelId(uint32_t id) { levelId_ = id; }
  uint32_t levelId() const { return levelId_; }

  int roomCount() const { return int(rooms_.size()); }
  int entityCount() const { return int(entities_.size()); }

  // Throws Lev1Error for a description that cannot be built.
  Lev1Output build() const;

 private:
  friend class Lev1Assembler;
  std::vector<Lev1Material> materials_{};
  std::vector<Lev1Medium> media_{};
  std::vector<Lev1Room> rooms_{};
  std::vector<Lev1Portal> portals_{};
  std::vector<Lev1Mirror> mirrors_{};
  std::vector<Lev1Solid> solids_{};
  std::vector<Lev1VisGroup> visGroups_{};
  std::vector<Lev1Light> lights_{};
  std::vector<Lev1NavPoint> navPoints_{};
  struct Link {
    std::string a, b;
    int32_t va, vb;
    bool oneWay = false;
  };
  std::vector<Link> navLinks_{};
  std::vector<Lev1Entity> entities_{};
  uint32_t levelId_ = 0;
  bool bake_ = false;
  bool halfIntensity_ = false;
  uint32_t lightmapBase_ = 0xC0000000u;
  float texel_ = 16.0f;
};

}  // namespace tools
