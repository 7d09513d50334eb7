// Cut-scene descriptions: a line reader over the cut-scene builder.
#include "tools/lib/cutscene/cut1_text.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/lib/text/number_text.h"

namespace tools {
namespace {

// cut1ParseDescription strips comments, splits each line into words and hands them to Reader,
// which records the items; Reader::build replays them into a Cut1Builder at the end. Initial
// values, keys and sounds attach to the latest object, and object names resolve at once against
// those given earlier, so the order of these lines matters. The cutscene, frames and preload lines
// may stand anywhere. Reader reports trouble as Fail without a position, and the parse loop adds
// the line number and throws Cut1TextError.
struct Fail {
  std::string what;
};

// Channels without a name here can still be given by number, see channel().
const std::map<std::string, int, std::less<>> kChannelNames = {{"x", 0},
                                                               {"y", 1},
                                                               {"z", 2},
                                                               {"rx", kCut1RotX},
                                                               {"ry", kCut1RotY},
                                                               {"rz", kCut1RotZ},
                                                               {"sx", 9},
                                                               {"sy", 10},
                                                               {"sz", 11},
                                                               {"time", kCut1AnimTime},
                                                               {"near", 13},
                                                               {"far", 14},
                                                               {"id", kCut1Id},
                                                               {"part", kCut1PartKey},
                                                               {"shown", kCut1Shown},
                                                               {"layer", 51},
                                                               {"parent", 52},
                                                               {"camera1", 53},
                                                               {"camera2", 54},
                                                               {"entity", 55},
                                                               {"lightflags", 56}};

// Types can be given by number too; object() tries these names first.
const std::map<std::string, uint32_t, std::less<>> kTypeNames = {{"model", kCut1Model},   {"camera", 1},
                                                                 {"light", kCut1Light},   {"sound", 3},
                                                                 {"entity", kCut1Entity}, {"layer", kCut1LayerValue}};

std::vector<std::string> wordsOf(std::string_view line) {
  std::vector<std::string> out;
  // Extraction splits at any white space, which includes the carriage return of a CRLF line.
  std::istringstream in{std::string(line)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

class Reader {
 public:
  Reader() = default;

  void line(const std::vector<std::string>& w) {
    // The caller skips lines without words, so w[0] exists.
    const std::string& item = w[0];
    if (item == "cutscene") {
      count(w, 2);
      // The optional tells an absent line from a level id of 0.
      if (level_) throw Fail{"a second cutscene line"};
      level_ = hex(w[1]);
    } else if (item == "frames") {
      count(w, 2);
      const auto n = parseUnsigned(w[1]);
      if (!n || *n > uint32_t(kCut1TextMaxSeconds * kCut1FramesPerSecond))
        throw Fail{"frames must be 0-" + std::to_string(int(kCut1TextMaxSeconds * kCut1FramesPerSecond))};
      frames_ = *n;
    } else if (item == "preload") {
      count(w, 2);
      preloads_.push_back(hex(w[1]));
    } else if (item == "object") {
      object(w);
    } else if (item == "model") {
      count(w, 2);
      // A short form of setting the id channel, except that the number is read as hexadecimal even
      // without "0x".
      current().initials.push_back({kCut1Id, int32_t(hex(w[1])), 0});
    } else if (item == "set") {
      count(w, 3);
      const int c = channel(w[1]);
      // The channel decides how the value is read and which field holds it; the other field stays
      // 0.
      current().initials.push_back(c < kCut1FloatChannels ? Initial{c, 0, number(w[2])} : Initial{c, integer(w[2]), 0});
    } else if (item == "key") {
      key(w);
    } else if (item == "sound") {
      count(w, 2);
      current().sounds.push_back(seconds(w[1]));
    } else {
      throw Fail{"unknown item '" + item + "'"};
    }
  }

  Cut1Builder build() const {
    if (!level_) throw Fail{"no cutscene line (the level id)"};
    Cut1Builder b(*level_);
    for (const Object& o : objects_) {
      // Objects are added in the order read, so n equals the position in objects_. Parents and
      // object names were already resolved to these positions.
      const int n = b.addObject(o.type, o.parent, o.part);
      // Values are applied in line order after addObject, so a later line wins over an earlier one
      // and over the parent= and part= words of the object line.
      for (const Initial& i : o.initials) {
        if (i.channel < kCut1FloatChannels)
          b.set(n, i.channel, i.value);
        else
          b.setInteger(n, i.channel, i.integer);
      }
      for (const Key& k : o.keys) {
        if (k.channel < kCut1FloatChannels)
          b.key(n, k.channel, k.seconds, k.value, k.jump);
        else
          b.integerKey(n, k.channel, k.seconds, k.integer);
      }
      for (double s : o.sounds) b.sound(n, s);
    }
    for (uint32_t id : preloads_) b.preload(id);
    // Without a frames line the builder works out the length from the last key or sound.
    if (frames_) b.frames(*frames_);
    return b;
  }

 private:
  struct Initial {
    int channel;
    int32_t integer;
    float value;
  };
  struct Key {
    int channel;
    double seconds;
    float value;
    int32_t integer;
    bool jump;
  };
  struct Object {
    std::string name;
    uint32_t type = 0;
    int parent = -1;
    int32_t part = 0;
    std::vector<Initial> initials;
    std::vector<Key> keys;
    std::vector<double> sounds;
  };

  // n includes the item word itself, so a line with two values is checked with 3.
  static void count(const std::vector<std::string>& w, size_t n) {
    if (w.size() < n) throw Fail{"'" + w[0] + "' needs " + std::to_string(n - 1) + " values"};
    if (w.size() > n) throw Fail{"unexpected '" + w[n] + "'"};
  }
  static uint32_t hex(const std::string& s) {
    const auto v = parseHex(s);
    if (!v) throw Fail{"not a hexadecimal number: '" + s + "'"};
    return *v;
  }
  static float number(const std::string& s) {
    const auto v = parseFloat(s);
    if (!v) throw Fail{"not a number: '" + s + "'"};
    return *v;
  }
  static double seconds(const std::string& s) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The range test is written as a negation so that NaN, which from_chars accepts and which
    // fails every comparison, is refused as well.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !(v >= 0 && v <= kCut1TextMaxSeconds))
      throw Fail{"not a time of 0-" + std::to_string(int(kCut1TextMaxSeconds)) + " seconds: '" + s + "'"};
    return v;
  }
  static int channel(const std::string& s) {
    if (const auto it = kChannelNames.find(s); it != kChannelNames.end()) return it->second;
    const auto n = parseUnsigned(s);
    if (!n || *n >= uint32_t(kCut1Channels)) throw Fail{"not a channel: '" + s + "'"};
    return int(*n);
  }
  // Decimal (signed), "0x" hex, or an earlier object's name.
  int32_t integer(const std::string& s) const {
    // Names come before numbers: with objects a, b and c, "b" gives 1, and an object named "7"
    // hides the number 7.
    if (const int n = find(s); n >= 0) return n;
    // The conversion goes through 32 unsigned bits, so 0xFFFFFFFF becomes -1.
    if (s.starts_with("0x") || s.starts_with("0X")) return int32_t(hex(s));
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
      throw Fail{"not an integer or object: '" + s + "'"};
    return v;
  }
  int find(const std::string& name) const {
    for (size_t i = 0; i < objects_.size(); ++i)
      if (objects_[i].name == name) return int(i);
    return -1;
  }
  Object& current() {
    if (objects_.empty()) throw Fail{"no object before this line"};
    // The reference holds only until the next object line, whose push_back may move the list.
    return objects_.back();
  }

  void object(const std::vector<std::string>& w) {
    if (w.size() < 3) throw Fail{"'object' needs a name and a type"};
    if (objects_.size() >= size_t(kCut1MaxObjects))
      throw Fail{"more than " + std::to_string(kCut1MaxObjects) + " objects"};
    Object o;
    o.name = w[1];
    if (find(o.name) >= 0) throw Fail{"object '" + o.name + "' given twice"};
    if (const auto it = kTypeNames.find(w[2]); it != kTypeNames.end()) {
      o.type = it->second;
    } else {
      const auto n = parseUnsigned(w[2]);
      if (!n) throw Fail{"not an object type: '" + w[2] + "'"};
      o.type = *n;
    }
    for (size_t i = 3; i < w.size(); ++i) {
      if (w[i].starts_with("parent=")) {
        // The new object is not in the list yet, so it cannot name itself as its parent, and a
        // parent always has a lower index than its child.
        o.parent = find(w[i].substr(7));
        if (o.parent < 0) throw Fail{"no earlier object '" + w[i].substr(7) + "'"};
      } else if (w[i].starts_with("part=")) {
        o.part = integer(w[i].substr(5));
      } else {
        throw Fail{"unexpected '" + w[i] + "'"};
      }
    }
    objects_.push_back(std::move(o));
  }

  void key(const std::vector<std::string>& w) {
    // A fifth word other than "jump" fails the count below and is reported as unexpected.
    const bool jump = w.size() == 5 && w[4] == "jump";
    if (!jump) count(w, 4);
    // Braced initialisers run from left to right, so a bad channel is reported before a bad time.
    // On integer channels the jump mark is accepted but build() does not pass it on.
    Key k{channel(w[1]), seconds(w[2]), 0, 0, jump};
    if (k.channel < kCut1FloatChannels)
      k.value = number(w[3]);
    else
      k.integer = integer(w[3]);
    current().keys.push_back(k);
  }

  std::optional<uint32_t> level_;
  std::optional<uint32_t> frames_;
  std::vector<uint32_t> preloads_;
  std::vector<Object> objects_;
};

}  // namespace

Cut1Builder cut1ParseDescription(std::string_view text) {
  Reader reader;
  int number = 0;
  for (size_t start = 0; start < text.size();) {
    // A last line without a newline ends at the end of the text; start then lies past the end and
    // the loop stops.
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank and comment lines are skipped, so messages match the line numbers of
    // the text.
    ++number;
    line = line.substr(0, line.find('#'));
    const std::vector<std::string> w = wordsOf(line);
    if (w.empty()) continue;
    try {
      reader.line(w);
    } catch (const Fail& f) {
      throw Cut1TextError("line " + std::to_string(number) + ": " + f.what);
    }
  }
  try {
    return reader.build();
  } catch (const Fail& f) {
    // A failure in build() concerns the whole description, so it carries no line number.
    throw Cut1TextError(f.what);
  } catch (const std::exception& e) {
    // Exceptions of the builder itself are turned into the same error type, so callers need to
    // handle only one.
    throw Cut1TextError(e.what());
  }
}

}  // namespace tools
