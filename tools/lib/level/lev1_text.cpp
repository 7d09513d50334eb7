// Level descriptions: a line-based reader that fills a level builder, converting editor axes and units.
#include "tools/lib/level/lev1_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/text_1252.h"

namespace tools {
namespace lev1_text {
namespace {

// Turns the text of a level into calls on a Lev1Builder, one line at a time. readLines feeds
// Parser::line, which splits a line with a LineReader and picks a handler by its first word.
// Handlers pass their item to the builder at once, except for entities and portals: these wait in
// the Parser until the last line, because indented lines still add properties to an entity and a
// portal may name a door that is declared further down. An unreadable line ends the run with a
// Lev1Error that carries its number. Lengths are divided by kUnit, so 64 in the text becomes 2.
constexpr float kUnit = 32.0f;

// An indented "#" with exactly eight hex digits and a blank starts a property given by its key ("#FC3AEE7A 3");
// any other '#' starts a comment, so "  # 12 lamps" and "  #FC3AEE7A3" stay comments.
bool isHexKey(std::string_view text) {
  if (text.size() < 10 || text[0] != '#' || (text[9] != ' ' && text[9] != '\t')) return false;
  // The cast matters because isxdigit is undefined for a negative char, which a byte of a UTF-8
  // character can be.
  return std::all_of(text.begin() + 1, text.begin() + 9,
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

constexpr uint32_t kBlendedFlag = 0x1;  // a material's flag: drawn blended over what lies behind

// One line cut at blanks and tabs. It owns copies of its words, so the references from word() and
// option() live as long as the reader. The accessors that parse or require a value call fail() on
// bad input, so handlers need no error paths of their own.
class LineReader {
 public:
  LineReader(int number, std::string_view line) : number_(number) {
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      const size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
      // An option also stays in words_, so it counts as a position: in "portal a b width=64",
      // word(3) is "width=64".
      if (i > start) words_.emplace_back(line.substr(start, i - start));
    }
    // key=value words after the positional ones.
    for (const std::string& w : words_) {
      const size_t eq = w.find('=');
      // The first '=' splits the word, so a value may itself contain one. A word that starts with
      // '=' is no option, and when a key is repeated the last value wins.
      if (eq != std::string::npos && eq > 0) options_[w.substr(0, eq)] = w.substr(eq + 1);
    }
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw Lev1Error("line " + std::to_string(number_) + ": " + what);
  }
  size_t size() const { return words_.size(); }
  int line() const { return number_; }
  const std::string& word(size_t i) const {
    if (i >= words_.size()) fail("missing value after '" + words_.back() + "'");
    return words_[i];
  }
  float number(const std::string& text) const {
    float v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it cannot use, so the end check rejects "12abc". It
    // also accepts "inf" and "nan", which only the isfinite test keeps out.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
      fail("not a number: '" + text + "'");
    return v;
  }
  float number(size_t i) const { return number(word(i)); }
  uint32_t hex(const std::string& text) const {
    std::string_view t = text;
    // from_chars with base 16 does not take a "0x" prefix itself, so it is cut off first; "0x1F"
    // and "1F" both give 31. A value over 32 bits or a minus sign fails below.
    if (t.starts_with("0x") || t.starts_with("0X")) t.remove_prefix(2);
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
    if (ec != std::errc() || end != t.data() + t.size() || t.empty()) fail("not a hexadecimal number: '" + text + "'");
    return v;
  }
  int32_t integer(const std::string& text) const {
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) fail("not an integer: '" + text + "'");
    return v;
  }
  std::vector<float> numbers(const std::string& text, size_t count) const {
    std::vector<float> out;
    size_t start = 0;
    // With <= the empty piece after a trailing comma is still read, so "1,2," fails in number()
    // instead of passing as two values. An empty text fails the same way.
    while (start <= text.size()) {
      const size_t comma = std::min(text.find(',', start), text.size());
      out.push_back(number(text.substr(start, comma - start)));
      start = comma + 1;
    }
    if (out.size() != count) fail("'" + text + "' needs " + std::to_string(count) + " numbers");
    return out;
  }
  bool has(const std::string& key) const { return options_.count(key) != 0; }
  const std::string& option(const std::string& key) const {
    const auto it = options_.find(key);
    if (it == options_.end()) fail("missing " + key + "=");
    return it->second;
  }
  std::string optionOr(const std::string& key, const std::string& fallback) const {
    return has(key) ? option(key) : fallback;
  }
  float numberOr(const std::string& key, float fallback) const { return has(key) ? number(option(key)) : fallback; }
  CXvec3 point(size_t i) const { return lev1EditorPoint(number(i), number(i + 1), number(i + 2)); }
  // Swaps the axes as lev1EditorPoint does but lets the caller choose the divisor: kUnit for a
  // force, 1 for a light's direction, whose length is no distance.
  CXvec3 vector(const std::string& text, float scale) const {
    const auto v = numbers(text, 3);
    return {v[0] / scale, -v[2] / scale, v[1] / scale};
  }
  // An editor-axis box: corner words i .. i+5.
  void box(size_t i, CXvec3& lo, CXvec3& hi) const {
    const CXvec3 a = point(i), b = point(i + 3);
    // The corners may come in either order, and negating editor z swaps low and high anyway: z
    // from 0 to 64 becomes y from 0 to -2, so lo.y must be -2. Sorting each axis settles both
    // cases.
    lo = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    hi = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    // A side of zero length is refused too, since each axis needs lo strictly below hi.
    if (!(lo.x < hi.x && lo.y < hi.y && lo.z < hi.z)) fail("the box is empty");
  }
  // An editor direction word to an engine axis and sign.
  CXvec3 direction(const std::string& word) const {
    // The same axis swap as for points: editor y becomes engine z, and editor z becomes engine y
    // with its sign turned, so "+z" is (0, -1, 0).
    static const std::map<std::string, CXvec3> directions = {{"+x", {1, 0, 0}},  {"-x", {-1, 0, 0}}, {"+y", {0, 0, 1}},
                                                             {"-y", {0, 0, -1}}, {"+z", {0, -1, 0}}, {"-z", {0, 1, 0}}};
    const auto it = directions.find(word);
    if (it == directions.end()) fail("not a direction (+x, -x, +y, -y, +z, -z): '" + word + "'");
    return it->second;
  }

 private:
  int number_;
  std::vector<std::string> words_;
  std::map<std::string, std::string> options_;
};

// Holds everything that has to outlive a single line. An entity's place in entities is its number:
// entityLabels stores it for doors, and currentEntity uses it to find where property lines go,
// with -1 meaning that no entity is open.
struct Parser {
  Lev1Builder builder;
  std::map<std::string, int> entityLabels;
  // Keeps the door's label and the line number until all entities are known, so that an unknown
  // label can still be reported at the portal's own line.
  struct PendingPortal {
    Lev1Portal portal;
    std::string door;
    int line;
  };
  std::vector<PendingPortal> portals;
  std::vector<std::string> warnings;
  int currentEntity = -1;
  std::vector<Lev1Entity> entities;

  void material(const LineReader& r) {
    Lev1Material m;
    m.name = r.word(1);
    m.texture = r.hex(r.option("texture"));
    if (r.has("flags")) m.flags = r.hex(r.option("flags"));
    if (r.has("group")) m.groupMask = r.hex(r.option("group"));
    m.friction = r.numberOr("friction", 1.0f);
    if (r.has("sound")) m.sound = r.integer(r.option("sound"));
    if (r.has("alpha")) m.alpha = uint32_t(r.integer(r.option("alpha")));
    m.replacement = r.optionOr("replace", "");
    // Only a warning, because the texture may bring its own alpha. The test runs after alpha= was
    // read, so a blended material with alpha=128 passes silently, while one that leaves alpha at
    // 255 is listed.
    if ((m.flags & kBlendedFlag) && m.alpha >= 255)
      warnings.push_back("line " + std::to_string(r.line()) + ": material '" + m.name +
                         "' is drawn blended (flag 1) at alpha 255: opaque unless its texture has alpha; give it "
                         "alpha=<0..254>");
    builder.addMaterial(m);
  }

  void medium(const LineReader& r) {
    Lev1Medium m;
    m.name = r.word(1);
    if (r.has("content")) m.content = r.integer(r.option("content"));
    if (r.has("fog")) {
      const auto c = r.numbers(r.option("fog"), 3);
      m.fogColour = {c[0], c[1], c[2]};
    }
    m.fogStart = r.numberOr("start", 0) / kUnit;
    m.fogEnd = r.numberOr("end", 0) / kUnit;
    if (r.has("force")) m.force = r.vector(r.option("force"), kUnit);
    if (r.has("rain")) m.rain = r.integer(r.option("rain"));
    if (r.has("sample")) m.sample = r.integer(r.option("sample"));
    if (r.has("params")) {
      const auto p = r.numbers(r.option("params"), 2);
      // The pair is read as floats and cut towards zero, so params=2.9,-2.9 stores 2 and -2.
      m.param1 = int32_t(p[0]), m.param2 = int32_t(p[1]);
    }
    builder.addMedium(m);
  }

  // box x0 y0 z0 x1 y1 z1 | wedge x0 y0 z0 x1 y1 z1 <dir>, starting at word i.
  std::vector<Lev1Plane> brush(const LineReader& r, size_t i) const {
    CXvec3 lo, hi;
    if (r.word(i) == "box") {
      r.box(i + 1, lo, hi);
      return lev1BoxPlanes(lo, hi);
    }
    if (r.word(i) == "wedge") {
      r.box(i + 1, lo, hi);
      const CXvec3 d = r.direction(r.word(i + 7));
      // Only the four level directions are left: "+z" and "-z" are the ones that map to engine y.
      // The axis is therefore 0 for editor x and 2 for editor y.
      if (d.y != 0) r.fail("a wedge rises towards +x, -x, +y or -y");
      const int axis = d.x != 0 ? 0 : 2;
      return lev1WedgePlanes(lo, hi, axis, (d.x + d.z) < 0);  // the low edge lies opposite the rise
    }
    if (r.word(i) == "planes") {
      // a,b,c,d per plane: a·x + b·y + c·z + d = 0 in editor axes and units, the normal pointing out.
      std::vector<Lev1Plane> planes;
      // Plane words run up to the first key=value word. A bare word before that is read as a plane
      // and fails, so an entity made of planes must put "inward" after its material=.
      for (size_t k = i + 1; k < r.size() && r.word(k).find('=') == std::string::npos; ++k) {
        const auto v = r.numbers(r.word(k), 4);
        // Putting x = 32X, y = 32Z, z = -32Y into the editor equation and dividing by 32 gives the
        // normal (a, -c, b) and the distance d/32. For example 0,0,1,-64, the plane z = 64,
        // becomes normal (0, -1, 0) with distance -2, which is Y = -2. The normal is not scaled to
        // unit length here.
        planes.push_back({{v[0], -v[2], v[1]}, v[3] / kUnit});
      }
      // Fewer than four planes cannot enclose a bounded volume.
      if (planes.size() < 4) r.fail("a brush needs at least 4 planes");
      return planes;
    }
    r.fail("expected 'box', 'wedge' or 'planes', found '" + r.word(i) + "'");
  }

  void room(const LineReader& r) {
    Lev1Room room;
    room.name = r.word(1);
    room.planes = brush(r, 2);
    room.material = r.option("material");
    room.wall = r.numberOr("wall", 256) / kUnit;
    room.medium = r.optionOr("medium", "");
    builder.addRoom(room);
  }

  void portal(const LineReader& r, int line) {
    Lev1Portal p;
    p.roomA = r.word(1);
    p.roomB = r.word(2);
    p.width = r.numberOr("width", 2048) / kUnit;
    p.height = r.numberOr("height", 3072) / kUnit;
    // The room names go along as written; only the door has to wait, and an empty label, also from
    // a bare "door=", means no door.
    portals.push_back({p, r.optionOr("door", ""), line});
  }

  void mirror(const LineReader& r) {
    Lev1Mirror m;
    m.room = r.word(1);
    m.facing = r.direction(r.word(2));
    m.material = r.option("material");
    m.width = r.numberOr("width", 2048) / kUnit;
    m.height = r.numberOr("height", 2048) / kUnit;
    builder.addMirror(m);
  }

  void solid(const LineReader& r) {
    const int32_t group = r.has("group") ? r.integer(r.option("group")) : 0;
    // Checked before the cast to uint8_t, which would otherwise turn 256 into group 0 without a
    // word.
    if (group < 0 || group > 31) r.fail("group not 0..31");
    builder.addSolid(
        {.room = r.word(1), .planes = brush(r, 2), .material = r.option("material"), .group = uint8_t(group)});
  }

  void visGroup(const LineReader& r) {
    builder.addVisGroup({.viewer = r.word(1), .room = r.word(2), .mask = r.hex(r.option("mask"))});
  }

  void light(const LineReader& r) {
    Lev1Light l;
    l.pos = r.point(1);
    l.range = r.numberOr("range", 8192) / kUnit;
    l.intensity = r.numberOr("intensity", 1);
    if (r.has("colour")) {
      const auto c = r.numbers(r.option("colour"), 3);
      // One colour= sets both of the light's colours; without it both keep the defaults of
      // Lev1Light.
      l.colour = l.colour2 = {c[0], c[1], c[2]};
    }
    if (r.has("dir")) l.dir = r.vector(r.option("dir"), 1.0f);
    l.cone = r.numberOr("cone", 0);
    l.exponent = r.numberOr("exponent", 1);
    if (r.has("style")) l.style = r.integer(r.option("style"));
    if (l.style < 0 || l.style > 255) r.fail("style not 0..255");
    if (r.has("flare")) {
      const std::string& f = r.option("flare");
      const size_t comma = f.find(',');
      // The value mixes number formats, so it is split at the first comma: flare=1A,4,2 gives
      // texture 0x1A in hexadecimal and the sizes 4 and 2 in decimal.
      if (comma == std::string::npos) r.fail("flare=<texture>,<size1>,<size10>");
      l.flare = true;
      l.flareTexture = r.hex(f.substr(0, comma));
      const auto sizes = r.numbers(f.substr(comma + 1), 2);
      l.flareSize1 = sizes[0], l.flareSize10 = sizes[1];
    }
    builder.addLight(l);
  }

  void nav(const LineReader& r) {
    Lev1NavPoint p;
    p.name = r.word(1);
    p.pos = r.point(2);
    if (r.has("values")) {
      const auto v = r.numbers(r.option("values"), 2);
      p.value1 = int32_t(v[0]), p.value2 = int32_t(v[1]);
    }
    // Read after values=, so flags= replaces its second number: "values=5,2 flags=40" ends with
    // value1 5 and value2 0x40.
    if (r.has("flags")) p.value2 = int32_t(r.hex(r.option("flags")));
    builder.addNavPoint(p);
  }

  // A plain link joins both ways with flags 0 and width 0; flags, a width or "oneway" make edges of their own.
  void link(const LineReader& r) {
    bool oneWay = false;
    for (size_t i = 3; i < r.size(); ++i) oneWay |= r.word(i) == "oneway";
    // Naming an option is enough to leave the plain form, even at its default: "flags=0" already
    // makes two separate edges, one for each direction, with the same flags and width.
    if (!r.has("flags") && !r.has("width") && !oneWay) {
      builder.addNavLink(r.word(1), r.word(2));
      return;
    }
    const uint32_t flags = r.has("flags") ? r.hex(r.option("flags")) : 0;
    const float width = r.numberOr("width", 0) / kUnit;
    builder.addNavEdge(r.word(1), r.word(2), flags, width);
    if (!oneWay) builder.addNavEdge(r.word(2), r.word(1), flags, width);
  }

  void entity(const LineReader& r) {
    const std::string& label = r.word(1);
    if (entityLabels.count(label)) r.fail("entity label '" + label + "' used twice");
    Lev1Entity e;
    e.className = r.word(2);
    // Whatever follows the class must begin a shape, and a shape requires material=. With only a
    // label and a class the entity has no geometry.
    if (r.size() > 3) {
      e.geometry = brush(r, 3);
      e.material = r.option("material");
      for (size_t i = 4; i < r.size(); ++i) e.inward |= r.word(i) == "inward";
      // The option form is read last and wins over the bare word: inward=0 turns it off, any other
      // value turns it on.
      if (r.has("inward")) e.inward = r.option("inward") != "0";
    }
    entityLabels[label] = int(entities.size());
    currentEntity = int(entities.size());
    entities.push_back(e);
  }

  // Works on the raw line instead of the reader's words, because splitting would lose runs of
  // blanks inside the value. The reader serves only for error messages. A key without a value
  // stores an empty string, and a hexadecimal key keeps its '#'.
  void property(const LineReader& r, std::string_view line) {
    if (currentEntity < 0) r.fail("a property line outside an entity");
    size_t i = line.find_first_not_of(" \t");
    const size_t keyEnd = line.find_first_of(" \t", i);
    const std::string key(line.substr(i, keyEnd == std::string_view::npos ? std::string_view::npos : keyEnd - i));
    std::string value;
    if (keyEnd != std::string_view::npos) {
      const size_t v = line.find_first_not_of(" \t", keyEnd);
      if (v != std::string_view::npos) value = std::string(line.substr(v));
    }
    // The game's texts are Windows-1252 (its font and upper-casing read them so); the description is UTF-8.
    std::optional<std::string> ansi = platform::utf8ToWindows1252Strict(value);
    if (!ansi) r.fail("a character outside Windows-1252 in '" + key + "'");
    entities[size_t(currentEntity)].props.emplace_back(key, *ansi);
  }

  void line(int number, std::string_view text) {
    // readLines cuts at the line feed only, so a file with Windows line ends leaves a carriage
    // return that would otherwise become part of the last word or value.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return;
    // Blank and comment lines return before currentEntity is touched, so they may stand between an
    // entity and its properties.
    if (text[first] == '#' && !(first > 0 && isHexKey(text.substr(first)))) return;
    const LineReader r(number, text);
    if (first > 0) return property(r, text);
    // Any item that starts in the first column closes the open entity; entity() then opens the new
    // one. A property line after a room, say, is refused instead of landing in an earlier entity.
    currentEntity = -1;
    const std::string& kind = r.word(0);
    if (kind == "level") {
      builder.setLevelId(r.hex(r.word(1)));
    } else if (kind == "lightmaps") {
      bool half = false;
      for (size_t i = 2; i < r.size(); ++i) half |= r.word(i) == "half";
      builder.bakeLightmaps(r.hex(r.word(1)), half, r.numberOr("texel", 512) / kUnit);
    } else if (kind == "material") {
      material(r);
    } else if (kind == "medium") {
      medium(r);
    } else if (kind == "room") {
      room(r);
    } else if (kind == "portal") {
      portal(r, number);
    } else if (kind == "mirror") {
      mirror(r);
    } else if (kind == "solid") {
      solid(r);
    } else if (kind == "visgroup") {
      visGroup(r);
    } else if (kind == "light") {
      light(r);
    } else if (kind == "nav") {
      nav(r);
    } else if (kind == "link") {
      link(r);
    } else if (kind == "entity") {
      entity(r);
    } else {
      r.fail("unknown item '" + kind + "'");
    }
  }
};

}  // namespace
}  // namespace lev1_text

// Editor z becomes negative engine y and editor y becomes engine z: (32, 64, 96) gives (1, -3, 2).
CXvec3 lev1EditorPoint(float a, float b, float c) {
  using namespace lev1_text;
  return {a / kUnit, -c / kUnit, b / kUnit};
}

namespace lev1_text {
namespace {
// Blank lines and comments count too, so the numbers in messages match those of a text editor. A
// last line without a line feed is still read, and empty text yields no lines at all.
void readLines(Parser& p, std::string_view text) {
  int number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    p.line(number, text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
}
}  // namespace
}  // namespace lev1_text

// Runs the full reader and drops the builder, so an unreadable line throws here as well. Door
// labels are not looked up, since that happens only in lev1ParseDescription.
std::vector<std::string> lev1DescriptionWarnings(std::string_view text) {
  lev1_text::Parser p;
  lev1_text::readLines(p, text);
  return std::move(p.warnings);
}

Lev1Builder lev1ParseDescription(std::string_view text) {
  using namespace lev1_text;
  Parser p;
  readLines(p, text);
  // Entities are handed over in the order they were read, which keeps the numbers in entityLabels
  // in step with the builder's order. Sorting or skipping one here would send portals to the wrong
  // door.
  for (Lev1Entity& e : p.entities) p.builder.addEntity(std::move(e));
  for (Parser::PendingPortal& pp : p.portals) {
    if (!pp.door.empty()) {
      const auto it = p.entityLabels.find(pp.door);
      if (it == p.entityLabels.end())
        throw Lev1Error("line " + std::to_string(pp.line) + ": unknown door entity '" + pp.door + "'");
      pp.portal.door = it->second;
    }
    p.builder.addPortal(pp.portal);
  }
  // The builder is a member of p, not a local of its own, so without std::move it would be copied.
  return std::move(p.builder);
}

}  // namespace tools
