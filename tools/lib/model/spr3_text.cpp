// Model descriptions: a line reader over the model builders.
#include "tools/lib/model/spr3_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "core/xcrc32.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/model/spr3_figure.h"

namespace tools {
namespace {

// Reads a model description line by line and turns it into finished model entries. Each line is
// stripped of its comment, split into words and passed to Parser::item, which feeds the mesh or
// figure now open. A line that starts another mesh, figure or alias first closes the open one,
// which builds its data and adds it to the output. Meshes leave their id and box behind under
// their name, so a figure must come after the meshes it uses by name. Helpers report bad input by
// throwing Fail, to which Parser::run adds the line number.
struct Fail {
  std::string what;
};

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A word of '#' and eight hex digits ending at a blank or the line's end is a key ("sequence #0D0D67B3"); any other
// '#' starts a comment, so "# 12 frames", "#0D0D67B3x" and "a#0D0D67B3" end the line there.
size_t hexKeyLength(std::string_view line, size_t hash) {
  if (hash > 0 && !blank(line[hash - 1])) return 0;
  if (line.size() < hash + 9) return 0;
  for (size_t i = hash + 1; i < hash + 9; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(line[i]))) return 0;
  // 9 is the '#' and its eight digits, the length the caller has to step over.
  return line.size() == hash + 9 || blank(line[hash + 9]) ? 9 : 0;
}

// Steps over keys and cuts at the first '#' that is none. In "sequence #0D0D67B3 length=1 # walk"
// the '#' at 9 is a key, the search goes on from 18, and the one at 28 ends the line.
std::string_view withoutComment(std::string_view line) {
  for (size_t at = line.find('#'); at != std::string_view::npos; at = line.find('#', at)) {
    const size_t key = hexKeyLength(line, at);
    if (key == 0) return line.substr(0, at);
    at += key;
  }
  return line;
}

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The whole word must be used up, so "1.5x" fails. from_chars would also read "nan" and "-inf",
// which the isfinite check refuses; plain "inf" is let through above, so callers that need a
// finite value must check for it.
float number(const std::string& s) {
  if (s == "inf") return std::numeric_limits<float>::infinity();
  float v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) throw Fail{"not a number: '" + s + "'"};
  return v;
}

// from_chars takes no 0x prefix, so it is cut off first. More than 32 bits of value is an error
// and is not cut down to fit.
uint32_t hex(std::string s) {
  if (s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0) s = s.substr(2);
  uint32_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) throw Fail{"not a hex number: '" + s + "'"};
  return v;
}

// Both bounds are allowed values. With hi below lo nothing passes, which figurePart relies on for
// a figure without meshes.
int integer(const std::string& s, int lo, int hi) {
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi)
    throw Fail{"not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ": '" + s + "'"};
  return v;
}

CXvec3 triple(const std::string& s) {
  std::vector<float> v;
  size_t at = 0;
  // With <= a trailing comma still yields an empty last piece, which number() refuses: "1,2,"
  // fails there and does not pass as two numbers.
  while (at <= s.size()) {
    const size_t comma = s.find(',', at);
    v.push_back(number(s.substr(at, comma == std::string::npos ? std::string::npos : comma - at)));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (v.size() != 3) throw Fail{"three comma-separated numbers wanted: '" + s + "'"};
  return {v[0], v[1], v[2]};
}

// key=value options after the positional words.
struct Options {
  std::map<std::string, std::string> values;
  std::vector<std::string> flags;
  Options(const std::vector<std::string>& w, size_t from) {
    for (size_t i = from; i < w.size(); ++i) {
      // Splits at the first '=', so a value may hold more of them. A key given twice keeps its
      // last value.
      const size_t eq = w[i].find('=');
      if (eq == std::string::npos)
        flags.push_back(w[i]);
      else
        values[w[i].substr(0, eq)] = w[i].substr(eq + 1);
    }
  }
  // Points into the options: never ask a temporary.
  const std::string* get(const std::string& k) const& {
    const auto it = values.find(k);
    return it == values.end() ? nullptr : &it->second;
  }
  const std::string* get(const std::string& k) const&& = delete;
  bool has(const std::string& f) const { return std::find(flags.begin(), flags.end(), f) != flags.end(); }
};

// n counts the item word itself: need(w, 7) for a box asks for six values after it.
void need(const std::vector<std::string>& w, size_t n) {
  if (w.size() < n) throw Fail{"'" + w[0] + "' needs " + std::to_string(n - 1) + " values"};
}

struct MeshState {
  uint32_t id;
  std::string name;
  Obj3Builder builder;
  std::map<std::string, int> materials;
  // Shapes of the level now open; the builder gets them together in flushLod.
  std::vector<Obj3Geometry> lodSubs;
  float lodSwitch = 0;
  bool inLod = false;
  std::array<CXvec3, 2> box{CXvec3(INFINITY, INFINITY, INFINITY), CXvec3(-INFINITY, -INFINITY, -INFINITY)};
  // Hands the open level to the builder. It has to run before the next level starts, before a
  // share and before the mesh is built; a second call finds inLod false and adds nothing.
  void flushLod() {
    if (inLod) builder.lod(lodSwitch, lodSubs);
    lodSubs.clear();
    inLod = false;
  }
};

// Where a sequence lies on the figure's timeline and which line gave it, for the overlap and key checks.
struct SequenceSpan {
  // Seconds on the figure's timeline. The end is not part of the span, so another sequence may
  // start exactly there.
  float start, end;
  uint32_t key;
  size_t line;
};

struct FigureState {
  uint32_t id;
  std::string name;
  Spr3Figure figure;
  // Held back until finish(), because the key, shot and sound lines that follow still add to the
  // last one.
  std::vector<Spr3SequenceDef> sequences;
  // Number of mesh slots given out so far, which is also the number of the next one.
  int slots = 0;
  std::vector<SequenceSpan> spans;
};

// Later times lose the frames' spacing in a float.
constexpr float kLatestEnd = 100000.0f;

// A stream prints 0.5 as "0.5", where std::to_string would give "0.500000".
std::string seconds(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

class Parser {
 public:
  // Good for one text, since the result is moved out at the end. An error found while building a
  // mesh or figure carries the number of the line that closed it, or "end" for the last one, and
  // not that of the line at fault.
  std::vector<ModelEntry> run(std::string_view text) {
    size_t lineNo = 0, at = 0;
    // With <= a last line without a line break is still read; setting at to size + 1 is what ends
    // the loop.
    while (at <= text.size()) {
      const size_t nl = text.find('\n', at);
      std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
      at = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
      ++lineNo;
      const std::vector<std::string> w = words(withoutComment(line));
      if (w.empty()) continue;
      try {
        lineNo_ = lineNo;
        item(w);
      } catch (const Fail& f) {
        throw Spr3TextError("line " + std::to_string(lineNo) + ": " + f.what);
      } catch (const std::invalid_argument& e) {
        throw Spr3TextError("line " + std::to_string(lineNo) + ": " + e.what());
      }
    }
    try {
      finish();
    } catch (const std::invalid_argument& e) {
      throw Spr3TextError(std::string("end: ") + e.what());
    }
    return std::move(out_);
  }

 private:
  // Builds what is open and adds it to the output. At most one of the two is set, as a mesh or
  // figure line calls this before it opens its own.
  void finish() {
    if (mesh_) {
      mesh_->flushLod();
      out_.push_back({mesh_->id, mesh_->name, false, mesh_->builder.build()});
      // Recorded only when the mesh is closed, and kept across figures, so later ones can find it
      // by name.
      meshBoxes_[mesh_->name] = {mesh_->id, mesh_->box};
      mesh_.reset();
    }
    if (figure_) {
      // The sequences are complete only now and go in by the order of their lines, which gives
      // those without a start their place.
      for (const Spr3SequenceDef& s : figure_->sequences) figure_->figure.sequence(s);
      out_.push_back({figure_->id, figure_->name, true, figure_->figure.builder().build()});
      figure_.reset();
    }
  }

  // The figure named (or of that hex id) stored again under another id: one figure serving several ids.
  void alias(uint32_t id, const std::string& figure) {
    const ModelEntry* source = nullptr;
    // Runs on after a match, so among figures of the same name the last one above the alias line
    // is taken.
    for (const ModelEntry& m : out_)
      if (m.figure && (m.name == figure || figure == hexText(m.id))) source = &m;
    if (!source) throw Fail{"alias: no figure '" + figure + "' above this line"};
    for (const ModelEntry& m : out_)
      if (m.id == id) throw Fail{"alias: " + hexText(id) + " is taken by '" + m.name + "'"};
    // Copied before the push_back, which may move the elements of out_ and leave source dangling.
    ModelEntry copy = *source;
    copy.id = id;
    out_.push_back(std::move(copy));
  }
  // The one spelling of an id that alias() compares with: "0x00300010" finds the figure, "300010"
  // does not.
  static std::string hexText(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(id));
    return text;
  }

  MeshState& mesh(const std::string& item) {
    if (!mesh_) throw Fail{"'" + item + "' outside a mesh"};
    return *mesh_;
  }
  FigureState& figure(const std::string& item) {
    if (!figure_) throw Fail{"'" + item + "' outside a figure"};
    return *figure_;
  }

  // Reads the numbers for the shape first, then the options after them, and adds the result to the
  // open level. next marks where the options begin, which differs from shape to shape.
  void shape(const std::vector<std::string>& w) {
    MeshState& m = mesh(w[0]);
    if (!m.inLod) throw Fail{"a shape before the first 'lod'"};
    size_t next = 1;
    Obj3Geometry g;
    auto opts = [&](size_t from) { return Options(w, from); };
    std::optional<Options> o;
    uint8_t material = 0;
    if (w[0] == "box" || w[0] == "wedge") {
      need(w, 7);
      const CXvec3 lo(number(w[1]), number(w[2]), number(w[3])), hi(number(w[4]), number(w[5]), number(w[6]));
      next = 7;
      if (w[0] == "wedge")
        g = obj3Wedge(lo, hi);
      else
        g = opts(next).has("faces") ? obj3BoxFaces(lo, hi) : obj3Box(lo, hi);
    } else if (w[0] == "cylinder") {
      need(w, 4);
      g = obj3Cylinder(number(w[1]), number(w[2]), integer(w[3], 3, 255));
      next = 4;
    } else if (w[0] == "sphere") {
      need(w, 3);
      // The second value is the level of subdivision: each step makes four triangles of one, so
      // level 3 gives 20 * 4 * 4 * 4 = 1280.
      g = obj3Sphere(number(w[1]), integer(w[2], 0, 3));
      next = 3;
    } else {
      need(w, 3);
      g = obj3Quad(number(w[1]), number(w[2]));
      next = 3;
    }
    o.emplace(opts(next));
    if (const std::string* name = o->get("material")) {
      const auto it = m.materials.find(*name);
      if (it == m.materials.end()) throw Fail{"unknown material '" + *name + "'"};
      material = uint8_t(it->second);
    } else if (m.materials.empty()) {
      throw Fail{"a shape before any material"};
    }
    for (Obj3Triangle& t : g.triangles) t.material = material;
    for (Obj3Run& r : g.runs) r.material = material;
    if (const std::string* f = o->get("format")) g.vertexFormat = uint32_t(integer(*f, 10, 32));
    // Tests the geometry's format whether or not it was given, since the range above also lets
    // through numbers such as 12.
    if (g.vertexFormat != 10 && g.vertexFormat != 16 && g.vertexFormat != 32) throw Fail{"format must be 32, 16 or 10"};
    if (o->has("smooth")) g.smooth = true;
    // Read after "smooth", so "flat" wins when both are given.
    if (o->has("flat")) g.smooth = false;
    // Vertices of all levels go into the same box, which finish() stores for the figures.
    for (const CXvec3& p : g.vertices)
      for (int k = 0; k < 3; ++k) m.box[0][k] = std::min(m.box[0][k], p[k]), m.box[1][k] = std::max(m.box[1][k], p[k]);
    m.lodSubs.push_back(std::move(g));
  }

  // Fields change meaning with the kind: for markers sub is the key, for a check point scale is
  // the radius, and for a merge callback alpha is its argument. Needs an open figure, because
  // figure_ is used here without a test.
  Spr3FigurePart figurePart(const std::vector<std::string>& w, int kind) {
    need(w, 3);
    Spr3FigurePart p;
    p.name = w[1];
    p.parent = w[2] == "-" ? "" : w[2];
    p.markerKind = kind;
    const Options o(w, 3);
    if (const std::string* t = o.get("t")) p.translate = triple(*t);
    // Degrees in the text, radians in the part: r=0,90,0 turns it by 1.5708 about y.
    if (const std::string* r = o.get("r")) p.rotate = triple(*r) * float(M_PI / 180.0);
    if (const std::string* s = o.get("s")) p.scale = number(*s);
    if (const std::string* v = o.get("var")) p.variable = integer(*v, 0, kSpr3MaxVariables - 1);
    if (kind >= 1) {
      const std::string* key = o.get("key");
      if (!key) throw Fail{"'" + w[0] + "' needs key=<n>"};
      p.sub = uint8_t(integer(*key, 0, 255));
    }
    // Read after s=, so the radius replaces a scale given on the same line.
    if (kind == kSpr3MarkCheck) {
      const std::string* r = o.get("radius");
      if (!r) throw Fail{"'check' needs radius=<f>"};
      p.scale = number(*r);
    }
    if (kind == kSpr3MarkMerge)
      if (const std::string* a = o.get("arg")) p.alpha = uint8_t(integer(*a, 0, 255));
    if (kind < 0) {
      const std::string* mesh = o.get("mesh");
      if (!mesh) throw Fail{"'part' needs mesh=<name or slot>"};
      // A name from a 'uses' line goes before a slot number. Without such lines the range is 0 to
      // -1, so no number is accepted.
      const auto it = slots_.find(*mesh);
      p.mesh = uint8_t(it != slots_.end() ? it->second : integer(*mesh, 0, figure_->slots - 1));
      if (const std::string* s = o.get("sub")) p.sub = uint8_t(integer(*s, 0, 255));
      if (const std::string* s = o.get("tex")) p.texKey = uint8_t(integer(*s, 0, 255));
      if (const std::string* s = o.get("alpha")) p.alpha = uint8_t(integer(*s, 0, 255));
    }
    return p;
  }

  // sequence <name or #key> [at=<seconds>] length=<seconds> [flags=<hex>]: without at= it follows the sequence
  // given before it; it may not overlap another or repeat a key.
  void sequence(FigureState& f, const std::vector<std::string>& w) {
    const Options o(w, 2);
    Spr3SequenceDef s;
    s.name = w[1];
    // A word that still starts with '#' after the comment was cut can only be a key, so the digits
    // are used as they are and not hashed.
    if (w[1].size() == 9 && w[1][0] == '#') s.key = hex(w[1].substr(1));
    const std::string* len = o.get("length");
    if (!len) throw Fail{"'sequence' needs length=<seconds>"};
    s.length = number(*len);
    if (!(s.length > 0)) throw Fail{"a sequence's length must be above 0"};
    if (const std::string* at = o.get("at")) {
      s.start = number(*at);
      if (*s.start < 0) throw Fail{"a sequence cannot start before 0"};
    }
    if (const std::string* fl = o.get("flags")) s.flags = hex(*fl);
    // Compared by key and not by name, so a name and the '#' form of its own CRC-32 count as the
    // same sequence.
    const uint32_t key = s.key ? *s.key : GLslIdGetCRC32Fast(s.name.c_str());
    // Follows the sequence of the line before, not the latest on the timeline: after at=5 length=1
    // and then at=0 length=1, the next one starts at 1.
    const float start = s.start.value_or(f.spans.empty() ? 0.0f : f.spans.back().end), end = start + s.length;
    // Also stops an infinite start or length, which number() lets through; written with ! so that
    // a NaN would fail as well.
    if (!(end <= kLatestEnd)) throw Fail{"a sequence must end by " + seconds(kLatestEnd) + " s"};
    for (const SequenceSpan& other : f.spans) {
      if (other.key == key)
        throw Fail{"sequence '" + s.name + "': its key is taken on line " + std::to_string(other.line)};
      // 0 .. 0.5 and 0.5 .. 1 may touch, as 0.5 < 0.5 is false.
      if (start < other.end && other.start < end)
        throw Fail{"sequence '" + s.name + "' (" + seconds(start) + " .. " + seconds(end) +
                   ") overlaps the one of line " + std::to_string(other.line) + " (" + seconds(other.start) + " .. " +
                   seconds(other.end) + ")"};
    }
    f.spans.push_back({start, end, key, lineNo_});
    f.sequences.push_back(s);
  }

  void item(const std::vector<std::string>& w) {
    const std::string& k = w[0];
    if (k == "mesh" || k == "figure") {
      need(w, 3);
      // Runs after the word count check and before the new state is made, so the finished model
      // goes out ahead of the next one.
      finish();
      if (k == "mesh")
        mesh_ = std::make_unique<MeshState>(MeshState{hex(w[1]), w[2], {}, {}, {}, 0, false, {}});
      else
        figure_ = std::make_unique<FigureState>(FigureState{hex(w[1]), w[2], {}, {}, 0, {}});
      // Slot names belong to one figure; names left over would point at slots of the figure
      // before.
      if (k == "figure") slots_.clear();
    } else if (k == "alias") {
      need(w, 3);
      // Closes the open figure first, so an alias can name the one described just above it.
      // Afterwards nothing is open, and further mesh or figure items need a new start line.
      finish();
      alias(hex(w[1]), w[2]);
    } else if (k == "billboard") {
      mesh(k).builder.billboard();
    } else if (k == "material") {
      need(w, 2);
      MeshState& m = mesh(k);
      const Options o(w, 2);
      Obj3MaterialSpec desc = obj3Material(w[1]);
      // A textured material is of texture type 1: the engine refuses a script's texture on a material of type 0.
      if (const std::string* v = o.get("texture")) desc.texture = hex(*v), desc.texType = 1;
      if (const std::string* v = o.get("flags")) desc.flags = hex(*v);
      if (const std::string* v = o.get("key")) desc.key = hex(*v);
      if (const std::string* v = o.get("alpha")) desc.alpha = number(*v);
      if (const std::string* v = o.get("colour")) {
        const CXvec3 c = triple(*v);
        desc.colour = {c.x, c.y, c.z};
      }
      // Shapes keep the material number in 8 bits.
      if (m.materials.size() >= 255) throw Fail{"more than 255 materials"};
      m.materials[w[1]] = m.builder.material(desc);
    } else if (k == "texset") {
      need(w, 2);
      mesh(k).builder.textureSet({hex(w[1]), Options(w, 2).has("packed")});
    } else if (k == "lod") {
      need(w, 2);
      MeshState& m = mesh(k);
      // Must come before lodSwitch is set, or the level before would be stored with the new switch
      // size.
      m.flushLod();
      m.inLod = true;
      m.lodSwitch = number(w[1]);
    } else if (k == "share") {
      need(w, 2);
      MeshState& m = mesh(k);
      // The open level goes to the builder first, so it already has its number when it is the one
      // to be shared. Shapes after this line need a new 'lod'.
      m.flushLod();
      m.builder.shareLod(integer(w[1], 0, 7));
    } else if (k == "box" || k == "wedge" || k == "cylinder" || k == "sphere" || k == "quad") {
      shape(w);
    } else if (k == "collide") {
      need(w, 6);
      mesh(k).builder.sphere(uint32_t(integer(w[1], 0, 0x7FFFFFFF)), CXvec3(number(w[2]), number(w[3]), number(w[4])),
                             number(w[5]));
    } else if (k == "rate") {
      need(w, 2);
      figure(k).figure.rate(number(w[1]));
    } else if (k == "uses") {
      need(w, 2);
      FigureState& f = figure(k);
      // A mesh described above brings its id and box; any other word has to be a hex id, and such
      // a mesh goes in without a box.
      const auto it = meshBoxes_.find(w[1]);
      std::optional<uint32_t> group;
      const Options options(w, 2);
      if (const std::string* g = options.get("group")) group = uint32_t(integer(*g, 0, 15));
      if (it != meshBoxes_.end())
        f.figure.mesh(it->second.first, it->second.second, group);
      else
        f.figure.mesh(hex(w[1]), std::nullopt, group);
      // Counts in step with the calls of figure.mesh above, so the name stands for the slot just
      // added.
      slots_[w[1]] = f.slots++;
    } else if (k == "part" || k == "root" || k == "check" || k == "callback" || k == "merge") {
      // Called for its check alone: it throws outside a figure, before figurePart and the next use
      // of figure_ would follow a null pointer.
      figure(k);
      const int kind = k == "part" ? -1 : k == "root" ? 0 : k == "check" ? 1 : k == "callback" ? 2 : 3;
      figure_->figure.part(figurePart(w, kind));
    } else if (k == "variable") {
      need(w, 2);
      const Options options(w, 2);
      const std::string* op = options.get("op");
      if (!op) throw Fail{"'variable' needs op=<hex>"};
      figure(k).figure.variable(hex(w[1]), uint8_t(hex(*op)));
    } else if (k == "sequence") {
      need(w, 2);
      sequence(figure(k), w);
    } else if (k == "key" || k == "shot" || k == "sound") {
      FigureState& f = figure(k);
      if (f.sequences.empty()) throw Fail{"'" + k + "' outside a sequence"};
      // These lines belong to the sequence line above them, and their times count from that
      // sequence's start.
      Spr3SequenceDef& s = f.sequences.back();
      if (k == "shot") {
        need(w, 2);
        s.shots.push_back(number(w[1]));
      } else if (k == "sound") {
        need(w, 3);
        const Options o(w, 3);
        Spr3SoundMark m{number(w[1]), hex(w[2])};
        if (const std::string* v = o.get("value")) m.value = number(*v);
        if (const std::string* v = o.get("flags")) m.flags = hex(*v);
        s.sounds.push_back(m);
      } else {
        need(w, 5);
        static const std::map<std::string, Spr3Channel> channels = {
            {"tx", Spr3Channel::Tx}, {"ty", Spr3Channel::Ty}, {"tz", Spr3Channel::Tz},  {"rx", Spr3Channel::Rx},
            {"ry", Spr3Channel::Ry}, {"rz", Spr3Channel::Rz}, {"s", Spr3Channel::Scale}};
        const auto c = channels.find(w[2]);
        if (c == channels.end()) throw Fail{"unknown channel '" + w[2] + "'"};
        const bool degrees =
            c->second == Spr3Channel::Rx || c->second == Spr3Channel::Ry || c->second == Spr3Channel::Rz;
        // Rotations are given in degrees: "key head ry 0.5 90" stores 1.5708. Moves and scale are
        // stored as given.
        const Spr3Key key{number(w[3]), number(w[4]) * (degrees ? float(M_PI / 180.0) : 1.0f)};
        // One track for each part and channel of the sequence, so the keys of different channels
        // may be mixed in the text; only within a track must times not go back. Equal times are
        // accepted.
        Spr3Track* track = nullptr;
        for (Spr3Track& t : s.tracks)
          if (t.part == w[1] && t.channel == c->second) track = &t;
        if (!track) track = &s.tracks.emplace_back(Spr3Track{w[1], c->second, {}});
        if (!track->keys.empty() && key.time < track->keys.back().time) throw Fail{"key times must ascend"};
        track->keys.push_back(key);
      }
    } else {
      throw Fail{"unknown item '" + k + "'"};
    }
  }

  std::unique_ptr<MeshState> mesh_;
  std::unique_ptr<FigureState> figure_;
  std::map<std::string, std::pair<uint32_t, std::array<CXvec3, 2>>> meshBoxes_;
  std::map<std::string, int> slots_;
  std::vector<ModelEntry> out_;
  size_t lineNo_ = 0;
};

}  // namespace

std::vector<ModelEntry> spr3ParseDescription(std::string_view text) { return Parser().run(text); }

// Keeps the order of the models; the figure flag alone decides the kind and class stored with each
// entry.
std::vector<BitEntry> spr3Entries(const std::vector<ModelEntry>& models) {
  std::vector<BitEntry> out;
  for (const ModelEntry& m : models)
    out.push_back({m.id, 0,
                   makeStoredEntry(0, uint8_t(m.figure ? kSpr3Kind : kObj3Kind),
                                   uint8_t(m.figure ? kSpr3Class : kObj3Class), 255, {}, m.data),
                   m.name});
  return out;
}

}  // namespace tools
