// Scenario scripts: the .scn text that scenario_run plays on the game host, read into commands by frame. The reader
// is bounded (it reads files from outside the program): lines, names, numbers and counts all have limits, and any
// line it cannot take fails naming the file and the line.
//
//   level NAME.txt                      the level (tests/scenario/levels, else content/levels)
//   step MS | seed N | frames N         fixed step (default 33), GLrandom seed (default 1), frames to run
//   pawn NAME x y z [keys HEX]          a demo pawn standing at the point, holding those key and user bits
//   camera x y z yaw pitch              a camera at the point (degrees)
//   at F walk PAWN x y z SPEED          the pawn walks to the point
//   at F trigger NAME MODE [by PAWN]    NAME (an entity's "name" or a pawn) is triggered with the mode keyword
//   at F use PAWN NAME                  the pawn uses the entity
//   at F fire PAWN dx dy dz DAMAGE      a shot from the pawn's middle along the direction, DAMAGE a hit
//   at F key NAME down|up               a key held or let go
//   at F mouse DX DY                    the mouse moved by DX, DY (the input layer's units)
//   at F button N down|up               mouse button N (0..3) held or let go
//   gamepad                             the game controller's set-up (as quelm --gamepad) instead of the mouse's
//   at F pad AXIS POSITION              a scripted pad's axis moved (leftx, lefty, rightx, righty, lefttrigger,
//                                       righttrigger; POSITION -1..1)
//   at F pad button N down|up           the pad's button N (0..14: A, B, X, Y, Back, Guide, Start, the sticks'
//                                       buttons, left and right shoulder, the four directions) held or let go
//   at F save | at F load               the object world saved / loaded at the frame's end
//   enemies FILE.enemy                  the enemy definitions (tests/scenario/levels, else content/game) instead
//                                       of the content's (content/game/*.enemy), read before the level
//   models FILE.txt                     model texts served beside the level's (tests/scenario/levels, else
//                                       content/models); more than one line adds more
//   at F rand V ...                     the next random numbers are these values, then the seeded sequence
//   at F damage NAME AMOUNT [PART] [by NAME]   NAME's inflictDamage with the amount, the part (default -1) and
//                                       the attacker
//   at F water HEIGHT|off               the level-wide water surface at y = HEIGHT (y grows downwards), or none
//   at F visible NAME on|off|auto       NAME's visible bit (0x80000) set, or cleared, in every later pass after
//                                       the view pass and before the objects step; auto: left to the view pass
//   at F spawn NAME CLASS ARG...        an object of the class made with its init's arguments: whole numbers (or
//                                       0x hex), numbers, a vector as three numbers, a text, an earlier name or
//                                       `none`; NAME names it for later commands until it dies (a load gives
//                                       back the names of the objects living at the save)
//   print F|every N NAME state|position|flags|health|word N|float N|length N   (length: the element count of
//                                       the vector whose reference is word N)
//   print F|every N CLASS count|word N|float N|length N   the live objects of the class (is-a): how many, or the word
//   of
//                                       each in creation order (when CLASS names no entity, pawn or spawned object)
//   print F|every N sounds              the 3D and 2D one-shots asked for since the last such line and the ambient
//                                       sources started since then, by id in the order asked for
// Frames count from 0, the first frame the world spends in its game state. '#' starts a comment line.
// The output, by frame: each command played ("> COMMAND"), what it logged, "> step" and what the frame's pass
// logged (on frames without commands only the pass's lines), then the printed values.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace scenario {

// "FILE:LINE: what" for a line the reader or the runner cannot take.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr size_t kMaxScriptBytes = 1u << 20;
inline constexpr size_t kMaxLineBytes = 512;
inline constexpr size_t kMaxNameBytes = 63;
inline constexpr int kMaxFrames = 100000;
inline constexpr int kMaxPawns = 32;
inline constexpr int kMaxStepMs = 1000;
inline constexpr float kMaxCoordinate = 1e6f;

struct Point {
  float x = 0, y = 0, z = 0;
};

struct PawnDecl {
  int line = 0;
  std::string name;
  Point at;
  uint32_t keys = 0;
};

struct CameraDecl {
  int line = 0;
  Point at;
  float yaw = 0, pitch = 0;
};

enum class ActionKind {
  walk,
  trigger,
  use,
  fire,
  key,
  mouse,
  button,
  padAxis,
  padButton,
  save,
  load,
  spawn,
  rand,
  damage,
  water,
  visible
};

inline constexpr size_t kMaxSpawnArgs = 24;
inline constexpr size_t kMaxRandValues = 64;

inline constexpr int kMaxMouseStep = 100000;

struct Action {
  int line = 0;
  int frame = 0;
  ActionKind kind = ActionKind::save;
  std::string pawn;               // walk, use, fire; trigger: the "by" pawn (empty: none)
  std::string target;             // trigger, use: the entity or pawn; key: the key name; spawn: the new object's name
  std::string mode;               // trigger: the mode keyword; spawn: the class; visible: on, off or auto
  std::vector<std::string> args;  // spawn: the init's argument words, read by the init's types when played
  Point point;                    // walk: the goal; fire: the direction
  float amount = 0;               // walk: speed; fire: damage; water: the surface height
  bool off = false;               // water: no surface
  bool down = false;              // key, button, padButton
  int dx = 0, dy = 0;             // mouse
  int button = 0;                 // button, padButton; padAxis: the axis offset
  std::string text;               // the command as written after "at F", words joined by one blank
  std::vector<int> values;        // rand
  int part = -1;                  // damage
};

enum class Field { state, position, flags, health, word, floatWord, count, length, sounds };

struct Print {
  int line = 0;
  int frame = 0;  // the frame, or the first of every `every` frames
  int every = 0;  // 0: once at `frame`
  std::string name;
  Field field = Field::state;
  int word = 0;  // word, floatWord, length
};

struct Script {
  std::string file;  // as named in errors
  std::string level;
  int levelLine = 0;
  int stepMs = 33;
  uint32_t seed = 1;
  int frames = 0;
  bool gamepad = false;  // the controls of the game controller
  std::vector<PawnDecl> pawns;
  std::optional<CameraDecl> camera;
  std::vector<Action> actions;  // in line order
  std::vector<Print> prints;    // in line order
  std::string enemies;          // the definitions' file, empty: the content's
  int enemiesLine = 0;
  std::vector<std::pair<int, std::string>> models;  // (line, file)

  bool prints_at(const Print& p, int frame) const {
    return p.every > 0 ? frame >= p.frame && (frame - p.frame) % p.every == 0 : frame == p.frame;
  }
};

// Reads a script; throws ScriptError "FILE:LINE: ..." for the first line it cannot take (or "FILE: ..." for the
// whole text: too long, no level, no frames).
Script parseScript(std::string_view text, const std::string& file);

// Key code (the engine's keyboard scan code) of a key name ("up", "space", "a", "1", "f10", "rshift" ...); 0 when
// unknown.
uint8_t keyCode(std::string_view name);

// "FILE:LINE: what".
std::string where(const std::string& file, int line, const std::string& what);

}  // namespace scenario
