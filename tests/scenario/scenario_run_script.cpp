// Scenario scripts: the bounded reader of .scn texts.
#include "scenario_run_script.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "platform/input.h"

namespace scenario {

namespace {

// The returned views point into the line, so they are good only as long as its text. No word is
// ever empty, which lets callers read a word's first character unchecked.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Trailing blanks bring the scan to the end with i equal to start; without this test they
    // would add an empty word.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Reads the words of one line, each through a checked conversion; the first failure is the line's error.
class LineReader {
 public:
  // Keeps a reference to the file name and views of the script text, so both must outlive the
  // reader. parseScript builds one per line and drops it before its own arguments go away.
  LineReader(const std::string& file, int line, std::vector<std::string_view> w)
      : file_(file), line_(line), w_(std::move(w)) {}

  // Being noreturn, it lets a caller such as fieldOf end on a call to it without returning a
  // value.
  [[noreturn]] void fail(const std::string& what) const { throw ScriptError(where(file_, line_, what)); }
  size_t size() const { return w_.size(); }
  // An index past the end gives an empty view, so optional words can be compared without a size
  // check, and a missing word fails in the conversion that reads it.
  std::string_view at(size_t i) const { return i < w_.size() ? w_[i] : std::string_view(); }

  // Callers whose allowed counts are not one range test them first and then pass 0, 0. A line that
  // reaches a reader has at least one word, so that call always fails with the usage text.
  void expectCount(size_t lo, size_t hi, const char* usage) const {
    if (w_.size() < lo || w_.size() > hi) fail(std::string("expected \"") + usage + "\"");
  }

  std::string name(size_t i) const {
    const std::string_view s = at(i);
    if (s.empty() || s.size() > kMaxNameBytes) fail("a name of 1 to 63 characters expected, got \"" + str(s) + "\"");
    return std::string(s);
  }

  // Reads word i as a whole number within lo..hi, both ends included. In base 16 a leading 0x is
  // optional and is dropped here because from_chars does not take it. A bare "0x" keeps its
  // prefix, stops at the x and is refused.
  long long integer(size_t i, long long lo, long long hi, int base = 10) const {
    std::string_view s = at(i);
    if (base == 16 && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // The end must be the word's end, or "12ab" would pass as 12. A value too big for long long is
    // refused here through ec, before the range test.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
      fail("a whole number expected, got \"" + str(at(i)) + "\"");
    if (v < lo || v > hi) fail(str(at(i)) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return v;
  }

  float number(size_t i, float limit = kMaxCoordinate) const {
    const std::string_view s = at(i);
    float v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars accepts "inf" and "nan" for floats, so isfinite has to turn them away; a nan
    // would also slip through the limit test below, as its comparisons are false.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
      fail("a number expected, got \"" + str(s) + "\"");
    if (std::fabs(v) > limit) fail(str(s) + " is beyond +-" + std::to_string(int(limit)));
    return v;
  }

  // Braces evaluate left to right, so the first bad coordinate is the one reported.
  Point point(size_t i) const { return {number(i), number(i + 1), number(i + 2)}; }

 private:
  // Cuts a quoted word so that an overlong one does not flood the error message.
  static std::string str(std::string_view s) { return std::string(s.substr(0, kMaxNameBytes)); }
  const std::string& file_;
  int line_;
  std::vector<std::string_view> w_;
};

bool isPawn(const Script& s, std::string_view name) {
  for (const PawnDecl& p : s.pawns)
    if (p.name == name) return true;
  return false;
}

// Searches the pawns read so far, so a pawn line must stand above the actions that use it.
std::string knownPawn(const Script& s, const LineReader& r, size_t i) {
  std::string name = r.name(i);
  if (!isPawn(s, name)) r.fail("no pawn named " + name);
  return name;
}

// The field must end the line. For "print 10 door word 3" the field is at i = 3 and takes two
// words, which matches the line's size of 5. The word argument is set only for word, float and
// length, and otherwise keeps the caller's value.
Field fieldOf(const LineReader& r, size_t i, int& word) {
  const std::string_view f = r.at(i);
  const size_t extra = (f == "word" || f == "float" || f == "length") ? 2 : 1;
  if (r.size() != i + extra)
    r.fail("expected one field: state, position, flags, health, count, word N, float N or length N");
  if (f == "count") return Field::count;
  if (f == "state") return Field::state;
  if (f == "position") return Field::position;
  if (f == "flags") return Field::flags;
  if (f == "health") return Field::health;
  if (f == "word" || f == "float" || f == "length") {
    word = int(r.integer(i + 1, 0, 4095));
    return f == "word" ? Field::word : f == "float" ? Field::floatWord : Field::length;
  }
  r.fail("unknown field \"" + std::string(f.substr(0, kMaxNameBytes)) + "\"");
}

void readPrint(Script& s, const LineReader& r, int line) {
  Print p;
  p.line = line;
  size_t i = 1;
  if (r.at(1) == "every") {
    p.every = int(r.integer(2, 1, kMaxFrames));
    i = 3;
  } else {
    p.frame = int(r.integer(1, 0, kMaxFrames - 1));
    i = 2;
  }
  // Only a closing "sounds" asks for the sounds; with more words after it, it is read as an
  // object's name.
  if (r.at(i) == "sounds" && r.size() == i + 1) {
    p.field = Field::sounds;
    s.prints.push_back(std::move(p));
    return;
  }
  if (r.size() < i + 2) r.fail("expected \"print F|every N NAME FIELD\" or \"print F|every N sounds\"");
  p.name = r.name(i);
  p.field = fieldOf(r, i + 1, p.word);
  s.prints.push_back(std::move(p));
}

// Reads one "at" line. The command decides which members of the Action are filled and the rest
// keep their defaults. The action is appended at the very end, so a line that fails adds nothing
// to the script.
void readAction(Script& s, const LineReader& r, int line) {
  Action a;
  a.line = line;
  if (r.size() < 3) r.fail("expected \"at F COMMAND ...\"");
  a.frame = int(r.integer(1, 0, kMaxFrames - 1));
  // Rebuilds the command from its words with single spaces, so the script's own spacing and tabs
  // are not kept.
  for (size_t i = 2; i < r.size(); ++i) a.text += (i > 2 ? " " : "") + std::string(r.at(i));
  const std::string_view cmd = r.at(2);
  if (cmd == "walk") {
    r.expectCount(8, 8, "at F walk PAWN x y z SPEED");
    a.kind = ActionKind::walk;
    a.pawn = knownPawn(s, r, 3);
    a.point = r.point(4);
    a.amount = r.number(7, 1000);
    if (a.amount <= 0) r.fail("the speed must be above 0");
  } else if (cmd == "trigger") {
    if (r.size() != 5 && !(r.size() == 7 && r.at(5) == "by")) r.expectCount(0, 0, "at F trigger NAME MODE [by PAWN]");
    a.kind = ActionKind::trigger;
    a.target = r.name(3);
    a.mode = r.name(4);
    if (r.size() == 7) a.pawn = knownPawn(s, r, 6);
  } else if (cmd == "use") {
    r.expectCount(5, 5, "at F use PAWN NAME");
    a.kind = ActionKind::use;
    a.pawn = knownPawn(s, r, 3);
    a.target = r.name(4);
  } else if (cmd == "fire") {
    r.expectCount(8, 8, "at F fire PAWN dx dy dz DAMAGE");
    a.kind = ActionKind::fire;
    a.pawn = knownPawn(s, r, 3);
    a.point = r.point(4);
    if (a.point.x == 0 && a.point.y == 0 && a.point.z == 0) r.fail("the direction must not be 0 0 0");
    // Whole numbers up to 1000000 fit a float exactly, so the conversion loses nothing.
    a.amount = float(r.integer(7, 0, 1000000));
  } else if (cmd == "key") {
    r.expectCount(5, 5, "at F key NAME down|up");
    a.kind = ActionKind::key;
    a.target = r.name(3);
    // keyCode gives 0 for a name it does not know, so 0 can never be a usable key.
    if (keyCode(a.target) == 0) r.fail("unknown key " + a.target);
    if (r.at(4) != "down" && r.at(4) != "up") r.fail("expected down or up, got \"" + r.name(4) + "\"");
    a.down = r.at(4) == "down";
  } else if (cmd == "mouse") {
    r.expectCount(5, 5, "at F mouse DX DY");
    a.kind = ActionKind::mouse;
    a.dx = int(r.integer(3, -kMaxMouseStep, kMaxMouseStep));
    a.dy = int(r.integer(4, -kMaxMouseStep, kMaxMouseStep));
  } else if (cmd == "button") {
    r.expectCount(5, 5, "at F button N down|up");
    a.kind = ActionKind::button;
    a.button = int(r.integer(3, 0, 3));
    if (r.at(4) != "down" && r.at(4) != "up") r.fail("expected down or up, got \"" + r.name(4) + "\"");
    a.down = r.at(4) == "down";
  } else if (cmd == "pad") {
    if (r.size() == 6 && r.at(3) == "button") {
      a.kind = ActionKind::padButton;
      a.button = int(r.integer(4, 0, platform::kPadButtons - 1));
      if (r.at(5) != "down" && r.at(5) != "up") r.fail("expected down or up, got \"" + r.name(5) + "\"");
      a.down = r.at(5) == "down";
    } else {
      r.expectCount(5, 5, "at F pad AXIS POSITION or at F pad button N down|up");
      a.kind = ActionKind::padAxis;
      uint32_t offset = 0;
      if (!platform::padAxisOffset(r.at(3), offset)) r.fail("unknown pad axis " + r.name(3));
      // For an axis, button carries the offset that padAxisOffset found, and amount carries the
      // position from -1 to 1.
      a.button = int(offset);
      a.amount = float(r.number(4, 1));
    }
  } else if (cmd == "spawn") {
    if (r.size() < 5 || r.size() > 5 + kMaxSpawnArgs) r.expectCount(0, 0, "at F spawn NAME CLASS ARG...");
    a.kind = ActionKind::spawn;
    a.target = r.name(3);
    if (a.target == "none") r.fail("none names no object");
    a.mode = r.name(4);
    // Numbers are checked here; what each word must be comes from the init's types when the spawn is played.
    for (size_t i = 5; i < r.size(); ++i) {
      const std::string_view w = r.at(i);
      // A word that starts like a number must be one in full, so "12abc" fails while reading the
      // script. Words with 0x are held to 32 bits, others to the coordinate limit. Either way the
      // text itself is stored, not the value.
      if (w[0] == '-' || w[0] == '.' || (w[0] >= '0' && w[0] <= '9')) {
        if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X'))
          (void)r.integer(i, 0, 0xFFFFFFFFll, 16);
        else
          (void)r.number(i);
      }
      a.args.push_back(r.name(i));
    }
  } else if (cmd == "save" || cmd == "load") {
    r.expectCount(3, 3, cmd == "save" ? "at F save" : "at F load");
    a.kind = cmd == "save" ? ActionKind::save : ActionKind::load;
  } else if (cmd == "rand") {
    r.expectCount(4, 3 + kMaxRandValues, "at F rand V ... (1 to 64 values)");
    a.kind = ActionKind::rand;
    for (size_t i = 3; i < r.size(); ++i) a.values.push_back(int(r.integer(i, 0, 32767)));
  } else if (cmd == "damage") {
    // Asks for 7 words so that the five required ones remain once "by NAME" is set aside. In "at 5
    // damage door 10 2 by bob" there are 8 words, plain is 6, the part is word 5 and the name is
    // word 7.
    const bool by = r.size() >= 7 && r.at(r.size() - 2) == "by";
    const size_t plain = by ? r.size() - 2 : r.size();
    if (plain != 5 && plain != 6) r.expectCount(0, 0, "at F damage NAME AMOUNT [PART] [by NAME]");
    a.kind = ActionKind::damage;
    a.target = r.name(3);
    a.amount = r.number(4);
    if (plain == 6) a.part = int(r.integer(5, -1, 255));
    // Unlike the other commands' pawns, this name is not checked against the declared ones.
    if (by) a.pawn = r.name(r.size() - 1);
  } else if (cmd == "water") {
    r.expectCount(4, 4, "at F water HEIGHT|off");
    a.kind = ActionKind::water;
    a.off = r.at(3) == "off";
    if (!a.off) a.amount = r.number(3);
  } else if (cmd == "visible") {
    r.expectCount(5, 5, "at F visible NAME on|off|auto");
    a.kind = ActionKind::visible;
    a.target = r.name(3);
    a.mode = r.name(4);
    if (a.mode != "on" && a.mode != "off" && a.mode != "auto")
      r.fail("expected on, off or auto, got \"" + a.mode + "\"");
  } else {
    r.fail("unknown command \"" + std::string(cmd.substr(0, kMaxNameBytes)) + "\"");
  }
  s.actions.push_back(std::move(a));
}

// Handles one line by its first word. A second level or enemies line is an error, whereas a
// repeated step, seed, frames or camera line replaces the earlier one.
void readLine(Script& s, const LineReader& r, int line) {
  const std::string_view cmd = r.at(0);
  if (cmd == "level") {
    r.expectCount(2, 2, "level NAME.txt");
    if (!s.level.empty()) r.fail("a second level");
    s.level = r.name(1);
    // Refuses paths as well as "." and "..". Reading the first character is fine because name()
    // has already refused an empty word.
    if (s.level.find('/') != std::string::npos || s.level.find('\\') != std::string::npos || s.level[0] == '.')
      r.fail("a level is named by its file name alone");
    s.levelLine = line;
  } else if (cmd == "step") {
    r.expectCount(2, 2, "step MS");
    s.stepMs = int(r.integer(1, 1, kMaxStepMs));
  } else if (cmd == "seed") {
    r.expectCount(2, 2, "seed N");
    s.seed = uint32_t(r.integer(1, 0, 0xFFFFFFFFll));
  } else if (cmd == "frames") {
    r.expectCount(2, 2, "frames N");
    s.frames = int(r.integer(1, 1, kMaxFrames));
  } else if (cmd == "gamepad") {
    r.expectCount(1, 1, "gamepad");
    s.gamepad = true;
  } else if (cmd == "pawn") {
    if (r.size() != 5 && !(r.size() == 7 && r.at(5) == "keys")) r.expectCount(0, 0, "pawn NAME x y z [keys HEX]");
    PawnDecl p;
    p.line = line;
    p.name = r.name(1);
    if (isPawn(s, p.name)) r.fail("a second pawn named " + p.name);
    if (int(s.pawns.size()) >= kMaxPawns) r.fail("more than " + std::to_string(kMaxPawns) + " pawns");
    p.at = r.point(2);
    if (r.size() == 7) p.keys = uint32_t(r.integer(6, 0, 0xFF, 16));
    s.pawns.push_back(std::move(p));
  } else if (cmd == "camera") {
    r.expectCount(6, 6, "camera x y z yaw pitch");
    s.camera = CameraDecl{line, r.point(1), r.number(4, 360), r.number(5, 90)};
  } else if (cmd == "enemies" || cmd == "models") {
    r.expectCount(2, 2, cmd == "enemies" ? "enemies FILE.enemy" : "models FILE.txt");
    const std::string file = r.name(1);
    if (file.find('/') != std::string::npos || file.find('\\') != std::string::npos || file[0] == '.')
      r.fail("a file is named by its file name alone");
    // Models lines add up, each kept with its line number; the enemies file may be given only
    // once.
    if (cmd == "models") {
      s.models.emplace_back(line, file);
    } else {
      if (!s.enemies.empty()) r.fail("a second enemies file");
      s.enemies = file;
      s.enemiesLine = line;
    }
  } else if (cmd == "at") {
    readAction(s, r, line);
  } else if (cmd == "print") {
    readPrint(s, r, line);
  } else {
    r.fail("unknown command \"" + std::string(cmd.substr(0, kMaxNameBytes)) + "\"");
  }
}

}  // namespace

std::string where(const std::string& file, int line, const std::string& what) {
  return file + ":" + std::to_string(line) + ": " + what;
}

// Reads the text line by line and throws ScriptError at the first problem, so a returned script
// has passed every check here. Blank and comment lines are counted too, which keeps reported line
// numbers true to the file.
Script parseScript(std::string_view text, const std::string& file) {
  if (text.size() > kMaxScriptBytes) throw ScriptError(file + ": longer than " + std::to_string(kMaxScriptBytes));
  Script s;
  s.file = file;
  int line = 0;
  while (!text.empty()) {
    ++line;
    const size_t end = text.find('\n');
    std::string_view l = text.substr(0, end);
    // A last line without a newline is still read: find returns npos and the whole rest is
    // removed, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Must come before the control character test, which would otherwise refuse every line of a
    // file with CRLF endings.
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (l.size() > kMaxLineBytes) throw ScriptError(where(file, line, "a line longer than 512 characters"));
    // The cast matters where char is signed: bytes from 0x80 up would be negative and be taken for
    // control characters.
    for (const char c : l)
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
        throw ScriptError(where(file, line, "a control character in the line"));
    const std::vector<std::string_view> w = words(l);
    // A # makes a comment only at the start of the first word; later in a line it is part of an
    // ordinary word.
    if (w.empty() || w[0][0] == '#') continue;
    readLine(s, LineReader(file, line, w), line);
  }
  if (s.level.empty()) throw ScriptError(file + ": no level line");
  if (s.frames == 0) throw ScriptError(file + ": no frames line");
  // Checked after the whole text is read because the frames line may come below the actions.
  // Frames count from 0, so "frames 100" allows 0 to 99.
  for (const Action& a : s.actions)
    if (a.frame >= s.frames)
      throw ScriptError(where(file, a.line, "frame " + std::to_string(a.frame) + " is past the last frame"));
  for (const Print& p : s.prints)
    if (p.frame >= s.frames)
      throw ScriptError(where(file, p.line, "frame " + std::to_string(p.frame) + " is past the last frame"));
  return s;
}

// Matching is exact, so only lower case names are known, and 0 means no such key.
uint8_t keyCode(std::string_view name) {
  static constexpr std::pair<std::string_view, uint8_t> kNamed[] = {
      {"escape", 1},  {"backspace", 14}, {"tab", 15},    {"enter", 28}, {"ctrl", 29},      {"shift", 42},
      {"rshift", 54}, {"space", 57},     {"f1", 59},     {"f2", 60},    {"f3", 61},        {"f4", 62},
      {"f5", 63},     {"f6", 64},        {"f7", 65},     {"f8", 66},    {"f9", 67},        {"f10", 68},
      {"f11", 87},    {"f12", 88},       {"rctrl", 157}, {"home", 199}, {"up", 200},       {"pageup", 201},
      {"left", 203},  {"right", 205},    {"end", 207},   {"down", 208}, {"pagedown", 209}, {"insert", 210},
      {"minus", 12},  {"equals", 13}};
  for (const auto& [n, code] : kNamed)
    if (n == name) return code;
  if (name.size() != 1) return 0;
  const char c = name[0];
  // Scan codes by keyboard row.
  static constexpr std::string_view kRows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t kRowStart[] = {2, 16, 30, 44};
  // A key's code is its row's first code plus its place in the row: "r" is at 3 in the second row,
  // giving 16 + 3 = 19, and "0" is at 9 in the first, giving 2 + 9 = 11.
  for (size_t r = 0; r < 4; ++r)
    if (const size_t at = kRows[r].find(c); at != std::string_view::npos) return uint8_t(kRowStart[r] + at);
  return 0;
}

}  // namespace scenario
