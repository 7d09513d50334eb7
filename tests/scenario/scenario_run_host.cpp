// The scenario runner on the game host: level and models served, pawns placed, commands played by frame, output
// compared with the golden text.
#include "scenario_run_host.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "core/xsl_id.h"
#include "data/xbit.h"
#include "data/xconfig.h"
#include "debug/lib/libmain.h"
#include "game/host/Gamemain.h"
#include "game/physics/moves.h"
#include "game/physics/physics.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/root/sl_demo.h"
#include "game/scripts/root/sl_root.h"
#include "game/scripts/world/sl_basetrigger.h"
#include "game/scripts/world/sl_trigger_core.h"
#include "game/natives/sl_func.h"
#include "level/xlev1_load.h"
#include "natives/xsl_nat_hooks.h"
#include "natives/xsl_natives.h"
#include "quelm_paths.h"
#include "scenario_run_script.h"
#include "sound/xsound_ambient.h"
#include "sound/xsound_record.h"
#include "support/HostHarness.h"
#include "support/crash_hook.h"
#include "support/golden_text.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/level/lev1_text.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/model/spr3_text.h"

// The runner's shot: flown by the motion pass, its owner the pawn that fired it, dying on what it meets.
struct o_scenario_shot : o_baseshot {
  int32_t damage;
  int32_t spent;  // it has met something
};
static_assert(sizeof(o_scenario_shot) == 37 * 4);

namespace scenario {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxPassesToGame = 600;
constexpr float kShotSpeed = 30.0f;
const uint32_t kTrigChannel = GLcrc32("trig");

// ------------------------------------------------------------------ the runner's shot class

// What it meets hears of it first (an entity's touchedShot comes after the shot's touchedEntity): it stops and
// dies at its next step.
void stop(o_scenario_shot* self) {
  GLshotVelocity(self) = {0, 0, 0};
  self->spent = 1;
}
void fC_scenario_shot_touched(o_scenario_shot* self, TXslObject*) { stop(self); }
void fB_scenario_shot_touchedLevel(o_scenario_shot* self) { stop(self); }
void s1_scenario_shot_start(o_scenario_shot* self) {
  if (self->spent) SL_die(self);
}
int fC_scenario_shot_calcEntityDamage(o_scenario_shot* self, TXslObject*) { return self->damage; }

void registerRunnerClasses() {
  SLclass<o_scenario_shot, o_baseshot>("scenario_shot", 2)
      .method<&fC_scenario_shot_touched>(slot_baseshot_touchedObject)
      .method<&fC_scenario_shot_touched>(slot_baseshot_touchedEntity)
      .method<&fB_scenario_shot_touchedLevel>(slot_baseshot_touchedLevel)
      .method<&fC_scenario_shot_calcEntityDamage>(slot_baseshot_calcEntityDamage)
      .state<nullptr, &s1_scenario_shot_start>("start")
      .slots(13)
      .add();
}

// ------------------------------------------------------------------ output by frame

struct Output {
  std::string text;
  std::string frameLabel = "load";
  std::string openTrig;  // a "trig" line not yet ended

  void line(const std::string& what) { text += "frame " + frameLabel + ": " + what + "\n"; }
  void trig(const char* part) {
    openTrig += part;
    for (size_t end; (end = openTrig.find('\n')) != std::string::npos;) {
      line("trig " + openTrig.substr(0, end));
      openTrig.erase(0, end + 1);
    }
  }
  // A line left open at the end of a frame is written as it stands.
  void closeFrame() {
    if (!openTrig.empty()) line("trig " + openTrig);
    openTrig.clear();
  }
};

Output* gOutput = nullptr;

void captureLog(uint32_t channel, const char* text) {
  if (gOutput && text && channel == kTrigChannel) gOutput->trig(text);
}

// ------------------------------------------------------------------ names

TXslObject* pawnNamed(const std::string& name) {
  const uint32_t crc = GLcrc32(name.c_str());
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "demo_pawn") && static_cast<o_demo_pawn*>(o)->nameId == crc) return o;
  return nullptr;
}

// As target strings name them: a `basetrigger` of that name first, then the level entity's object, then a pawn.
TXslObject* objectNamed(const std::string& name) {
  const uint32_t crc = GLcrc32(name.c_str());
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "basetrigger") && uint32_t(static_cast<o_basetrigger*>(o)->nameId) == crc) return o;
  if (pLoaded && pLoaded->entities.valid()) {
    SLstr<64> wanted;
    wanted = name;
    const int index = fD_lev1entityfindpropvalue(GLcrc32("name"), *wanted.s(), -1);
    if (index >= 0)
      if (TXslObject* o = SL_resolve(fB_lev1entitygetdescr(index))) return o;
  }
  // An enemy or another person the level named ("name" gives a person its name id).
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "person") && uint32_t(static_cast<o_person*>(o)->name_id) == crc) return o;
  return pawnNamed(name);
}

// As target strings give modes ("start" and "stop" too), -1 for none.
int modeCode(const std::string& keyword) { return GLtriggerModeOf(keyword); }

std::string fixed3(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", double(v));
  return text;
}

std::string hex8(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", v);
  return text;
}

// ------------------------------------------------------------------ spawn: an init called by its types

// The argument words of one spawn, read in order by the types of the class's init.
class SpawnArgs {
 public:
  SpawnArgs(const Action& a, TXslObject* (*resolve)(const std::string&, const void*), const void* context)
      : a_(a), resolve_(resolve), context_(context) {}

  const std::string& next(const char* wanted) {
    if (at_ >= a_.args.size()) throw std::invalid_argument(std::string("too few arguments: ") + wanted + " missing");
    return a_.args[at_++];
  }
  bool allRead() const { return at_ == a_.args.size(); }

  int integer() {
    const std::string& w = next("a whole number");
    const bool hex = w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X');
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(w.c_str(), &end, hex ? 16 : 10);
    if (end != w.c_str() + w.size() || errno != 0 || v < INT32_MIN || v > UINT32_MAX)
      throw std::invalid_argument("a whole number expected, got \"" + w + "\"");
    return int32_t(uint32_t(v));
  }
  float number() {
    const std::string& w = next("a number");
    char* end = nullptr;
    const float v = std::strtof(w.c_str(), &end);
    if (end != w.c_str() + w.size() || !std::isfinite(v))
      throw std::invalid_argument("a number expected, got \"" + w + "\"");
    return v;
  }
  r_vector vector() {
    const float x = number(), y = number(), z = number();
    return {x, y, z};
  }
  TXslObject* object() {
    const std::string& w = next("an object");
    if (w == "none") return nullptr;
    if (TXslObject* o = resolve_(w, context_)) return o;
    throw std::invalid_argument("no object named " + w);
  }
  const std::string& text() { return next("a text"); }

 private:
  const Action& a_;
  TXslObject* (*resolve_)(const std::string&, const void*);
  const void* context_;
  size_t at_ = 0;
};

// A value of an init argument's type, read from the words and held for the call.
template <class T>
struct SpawnValue;
template <>
struct SpawnValue<int> {
  explicit SpawnValue(SpawnArgs& in) : v(in.integer()) {}
  int get() { return v; }
  int v;
};
template <>
struct SpawnValue<float> {
  explicit SpawnValue(SpawnArgs& in) : v(in.number()) {}
  float get() { return v; }
  float v;
};
template <>
struct SpawnValue<r_vector> {
  explicit SpawnValue(SpawnArgs& in) : v(in.vector()) {}
  r_vector get() { return v; }
  r_vector v;
};
template <>
struct SpawnValue<r_vector&> {
  explicit SpawnValue(SpawnArgs& in) : v(in.vector()) {}
  r_vector& get() { return v; }
  r_vector v;
};
template <>
struct SpawnValue<TXslObject*> {
  explicit SpawnValue(SpawnArgs& in) : v(in.object()) {}
  TXslObject* get() { return v; }
  TXslObject* v;
};
template <>
struct SpawnValue<TXslString*> {
  explicit SpawnValue(SpawnArgs& in) { v = in.text(); }
  TXslString* get() { return v.s(); }
  SLstr<64> v;
};

// Makes the object when the class's init takes exactly A...; false when it takes others.
template <class... A>
struct SpawnInit {
  static bool make(uint32_t index, SpawnArgs& in, TXslObject*& made) {
    const TXslClass* c = GLslcppClass(index);
    if (c->slots[1].signature != SL_signature<TXslObject*(A...)>()) return false;
    std::tuple<SpawnValue<A>...> values{SpawnValue<A>(in)...};  // braces: read left to right
    if (!in.allRead()) throw std::invalid_argument("more arguments than " + c->name + "'s init takes");
    TXslObject* o = SL_create(index);
    made = std::apply(
        [&](auto&... v) { return reinterpret_cast<TXslObject* (*)(TXslObject*, A...)>(c->slots[1].fn)(o, v.get()...); },
        values);
    return true;
  }
};

// The inits a script may call: those of the shot and effect classes (add a line for a new one).
template <class... Inits>
bool spawnByInit(uint32_t index, SpawnArgs& in, TXslObject*& made) {
  return (Inits::make(index, in, made) || ...);
}
using V = r_vector&;
using Obj = TXslObject*;
bool spawnWithInit(uint32_t index, SpawnArgs& in, TXslObject*& made) {
  return spawnByInit<SpawnInit<>, SpawnInit<V>, SpawnInit<V, V>, SpawnInit<V, float>, SpawnInit<V, int, float>,
                     SpawnInit<V, Obj>, SpawnInit<r_vector, int>, SpawnInit<int, V>, SpawnInit<int, V, V>,
                     SpawnInit<int, V, float>, SpawnInit<int, int, V>, SpawnInit<int, int, V, float>,
                     SpawnInit<int, r_vector, Obj>, SpawnInit<r_vector, Obj, Obj, int>,
                     SpawnInit<int, V, V, int, float>, SpawnInit<int, V, float, float, float, float>,
                     SpawnInit<V, int, int, float, float, Obj>, SpawnInit<V, V, Obj, Obj, int>,
                     SpawnInit<V, V, Obj, Obj, int, float>, SpawnInit<V, V, Obj, Obj, int, float, V>,
                     SpawnInit<V, TXslString*, int, int, int, int>, SpawnInit<V, Obj, int, float, V, int>>(index, in,
                                                                                                           made);
}

// ------------------------------------------------------------------ the run

class Runner;
const Runner* gRunner = nullptr;  // the running script, for the host's move hook

class Runner {
 public:
  explicit Runner(Script script) : s_(std::move(script)) {}

  // The output text; throws ScriptError for a line that cannot be played.
  std::string run();
  // True when the run ended in a fatal error: the host is left as it stands (no shutdown after half a frame).
  bool endedFatally() const { return fatal_; }

 private:
  [[noreturn]] void fail(int line, const std::string& what) const { throw ScriptError(where(s_.file, line, what)); }
  void serveLevel(testsupport::HostHarness& h);
  void serveEnemiesAndModels();
  uint32_t levelIdOf(const std::string& text, int line) const;
  void checkNames() const;
  void placePawnsAndCamera();
  void play(const Action& a, testsupport::HostHarness& h);
  std::string value(const Print& p);
  std::string soundsValue();
  std::vector<std::pair<int, uint32_t>> ambientSeen_;  // (handle, loop sample) of the sources in use at the last
                                                       // sounds line
  o_demo_pawn* pawn(const std::string& name, int line) const;
  TXslObject* named(const std::string& name) const;
  bool spawns(const std::string& name) const;
  void spawn(const Action& a);
  std::string classValue(const Print& p) const;

  // Objects the script made by name: the object while it is listed with the serial it was made with.
  struct Spawned {
    std::string name;
    TXslObject* object = nullptr;
    uint32_t serial = 0;
  };

  Script s_;
  std::vector<Spawned> spawned_;
  // At a save, each living spawned object's place in the object list: a load rebuilds the list in that order, so
  // the names find their objects again.
  std::vector<std::pair<std::string, int>> savedPlaces_;
  bool saved_ = false, loaded_ = false;  // a save or load at this frame's end
  void rememberPlaces();
  void findPlacesAgain();
  bool fatal_ = false;
  // Objects whose visible bit the script holds on or off, set before every pass (the view pass may change it).
  struct ForcedVisible {
    std::string name;
    bool on = false;
  };
  std::vector<ForcedVisible> forcedVisible_;

 public:
  void forceVisible() const;

 private:
  Output out_;
  // First, so that it goes last: the served entries go before the host shuts down.
  std::unique_ptr<testsupport::HostHarness> host_;
  std::unique_ptr<tools::Lev1TestEntries> level_;
  std::unique_ptr<tools::Spr3TestEntries> models_;
};

std::string readFile(const fs::path& p, size_t limit) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return {};
  std::string text(limit + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(size_t(in.gcount()));
  return text;
}

uint32_t Runner::levelIdOf(const std::string& text, int line) const {
  try {
    return tools::lev1ParseDescription(text).levelId();
  } catch (const std::exception& e) {
    fail(line, s_.level + ": " + e.what());
  }
}

// A level of tests/scenario/levels is built here and served with the pawn model built from the content's own text;
// a level of content/levels comes from the build's containers.
void Runner::serveLevel(testsupport::HostHarness& h) {
  const fs::path own = fs::path(QUELM_SOURCE_DIR) / "tests/scenario/levels" / s_.level;
  const fs::path content = fs::path(QUELM_SOURCE_DIR) / "content/levels" / s_.level;
  uint32_t id = 0;
  if (fs::exists(own)) {
    const std::string text = readFile(own, kMaxScriptBytes * 4);
    try {
      const tools::Lev1Builder b = tools::lev1ParseDescription(text);
      id = b.levelId();
      level_ = std::make_unique<tools::Lev1TestEntries>(id, b.build());
    } catch (const std::exception& e) {
      fail(s_.levelLine, s_.level + ": " + e.what());
    }
    models_ = std::make_unique<tools::Spr3TestEntries>();
    const std::string pawnText = readFile(fs::path(QUELM_SOURCE_DIR) / "content/models/pawn.txt", 1u << 16);
    for (const tools::ModelEntry& m : tools::spr3ParseDescription(pawnText)) {
      if (m.figure)
        models_->spr3(m.id, m.data);
      else
        models_->obj3(m.id, m.data);
    }
    // The effect classes' textures and figures.
    GLbitFilePath((fs::path(QUELM_BINARY_DIR) / "bit" / "effects.bit").string().c_str());
  } else if (fs::exists(content)) {
    id = levelIdOf(readFile(content, kMaxScriptBytes * 4), s_.levelLine);
    for (const char* container : {"levels.bit", "models.bit", "demo.bit", "effects.bit"})
      GLbitFilePath((fs::path(QUELM_BINARY_DIR) / "bit" / container).string().c_str());
    // The enemies the content level places are defined beside the game.
    GLconfigExtRead(0xFFFF0FFDu, (fs::path(QUELM_SOURCE_DIR) / "content/game/*.enemy").string().c_str());
    // The player's settings beside the game, as the program has them (the launcher's damage among them).
    h.dir().write("player_options.txt",
                  readFile(fs::path(QUELM_SOURCE_DIR) / "content/game/player_options.txt", kMaxScriptBytes));
  } else {
    fail(s_.levelLine, "no level " + s_.level + " in tests/scenario/levels or content/levels");
  }
  serveEnemiesAndModels();
  h.dir().write("options.txt", "testVersion 1\nshow_menu 0\nload_level " + std::to_string(id) + "\n");
}

// The enemy definitions into the game's bank and the script's model texts beside the level's.
void Runner::serveEnemiesAndModels() {
  const auto find = [&](const std::string& name, const char* contentFolder, int line) {
    for (const fs::path& p : {fs::path(QUELM_SOURCE_DIR) / "tests/scenario/levels" / name,
                              fs::path(QUELM_SOURCE_DIR) / contentFolder / name})
      if (fs::exists(p)) return p;
    fail(line, "no file " + name + " in tests/scenario/levels or " + contentFolder);
  };
  const std::string pattern = s_.enemies.empty() ? (fs::path(QUELM_SOURCE_DIR) / "content/game/*.enemy").string()
                                                 : find(s_.enemies, "content/game", s_.enemiesLine).string();
  try {
    const testsupport::ThrowingCrashHook crash;
    GLconfigExtRead(0xFFFF0FFDu, pattern.c_str());
  } catch (const testsupport::CrashError& e) {
    fail(s_.enemiesLine, e.what());
  }
  for (const auto& [line, name] : s_.models) {
    if (!models_) models_ = std::make_unique<tools::Spr3TestEntries>();
    try {
      for (const tools::ModelEntry& m :
           tools::spr3ParseDescription(readFile(find(name, "content/models", line), 1u << 20))) {
        if (m.figure)
          models_->spr3(m.id, m.data);
        else
          models_->obj3(m.id, m.data);
      }
    } catch (const tools::Spr3TextError& e) {
      fail(line, name + ": " + e.what());
    }
  }
}

o_demo_pawn* Runner::pawn(const std::string& name, int line) const {
  TXslObject* o = pawnNamed(name);
  if (!o) fail(line, "the pawn " + name + " is gone");
  return static_cast<o_demo_pawn*>(o);
}

// A spawned object by its name first (null once it died), then as target strings name objects.
TXslObject* Runner::named(const std::string& name) const {
  for (auto it = spawned_.rbegin(); it != spawned_.rend(); ++it) {
    if (it->name != name) continue;
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
      if (o == it->object && GLslcppObjectSerial(o) == it->serial) return o;
    return nullptr;
  }
  return objectNamed(name);
}

void Runner::rememberPlaces() {
  savedPlaces_.clear();
  for (const Spawned& sp : spawned_) {
    if (named(sp.name) != sp.object) continue;  // dead, or its name taken by a later spawn
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
      if (o == sp.object) savedPlaces_.emplace_back(sp.name, i);
  }
}

void Runner::findPlacesAgain() {
  spawned_.clear();
  for (const auto& [name, place] : savedPlaces_)
    if (TXslObject* o = GLslcppEnumObject(place)) spawned_.push_back({name, o, GLslcppObjectSerial(o)});
}

bool Runner::spawns(const std::string& name) const {
  for (const Action& a : s_.actions)
    if (a.kind == ActionKind::spawn && a.target == name) return true;
  return false;
}

uint32_t classIndexNamed(const std::string& name) { return GLslcppClassFind(GLcrc32(name.c_str())); }

void Runner::spawn(const Action& a) {
  const uint32_t index = classIndexNamed(a.mode);
  if (!GLslcppClass(index)) fail(a.line, "no class " + a.mode);
  SpawnArgs in(
      a, [](const std::string& name, const void* runner) { return static_cast<const Runner*>(runner)->named(name); },
      this);
  TXslObject* made = nullptr;
  try {
    if (!spawnWithInit(index, in, made)) fail(a.line, a.mode + "'s init takes arguments the runner cannot give");
  } catch (const std::invalid_argument& e) {
    fail(a.line, e.what());
  }
  if (made) spawned_.push_back({a.target, made, GLslcppObjectSerial(made)});
}

void Runner::forceVisible() const {
  for (const ForcedVisible& f : forcedVisible_) {
    TXslObject* o = named(f.name);
    if (!o || !GLslcppObjectIsA(o, "base")) continue;
    auto* b = static_cast<o_base*>(o);
    b->flags = f.on ? b->flags | kBaseVisible : b->flags & ~kBaseVisible;
  }
}

// Every name and mode the script uses exists once the level stands (a spawned name once it is made).
void Runner::checkNames() const {
  for (const Action& a : s_.actions) {
    if (a.kind == ActionKind::trigger && modeCode(a.mode) < 0) fail(a.line, "unknown mode " + a.mode);
    if ((a.kind == ActionKind::trigger || a.kind == ActionKind::use || a.kind == ActionKind::visible) &&
        !spawns(a.target) && !objectNamed(a.target))
      fail(a.line, "no entity or pawn named " + a.target);
  }
  for (const Print& p : s_.prints) {
    if (p.field == Field::sounds) continue;
    const bool isClass = GLslcppClass(classIndexNamed(p.name)) != nullptr;
    if (p.field == Field::count) {
      if (!isClass) fail(p.line, "no class " + p.name);
    } else if (!spawns(p.name) && !objectNamed(p.name) &&
               !(isClass && p.field != Field::state && p.field != Field::position && p.field != Field::flags &&
                 p.field != Field::health)) {
      fail(p.line, "no entity or pawn named " + p.name);
    }
  }
}

void Runner::placePawnsAndCamera() {
  for (const PawnDecl& p : s_.pawns)
    if (!GLdemoPawnCreate(p.name.c_str(), {p.at.x, p.at.y, p.at.z}, p.keys)) fail(p.line, "no pawn made");
  if (s_.camera) {
    auto* c = SL_new<o_camera>();
    float* w = reinterpret_cast<float*>(c);
    w[7] = s_.camera->pitch, w[8] = s_.camera->yaw, w[9] = 0;
    w[10] = s_.camera->at.x, w[11] = s_.camera->at.y, w[12] = s_.camera->at.z;
    c->w21 = kDemoCamNear;
    c->w22 = kDemoCamFar;
  }
}

void Runner::play(const Action& a, testsupport::HostHarness& h) {
  switch (a.kind) {
    case ActionKind::walk:
      GLdemoPawnWalkTo(pawn(a.pawn, a.line), {a.point.x, a.point.y, a.point.z}, a.amount);
      return;
    case ActionKind::trigger: {
      TXslObject* target = named(a.target);
      if (!target) fail(a.line, a.target + " is gone");
      TXslObject* by = a.pawn.empty() ? nullptr : pawn(a.pawn, a.line);
      const int mode = modeCode(a.mode);
      if (GLslcppObjectIsA(target, "baseentity"))
        SL_call(target, slot_baseentity_trigger, by, mode);
      else if (GLslcppObjectIsA(target, "basetrigger"))
        SL_call(target, slot_basetrigger_trigger, by, mode);
      else
        fail(a.line, a.target + " cannot be triggered");
      return;
    }
    case ActionKind::use: {
      TXslObject* target = named(a.target);
      if (!target || !GLslcppObjectIsA(target, "baseentity")) fail(a.line, a.target + " is no level entity");
      SL_call(target, slot_baseentity_use, static_cast<TXslObject*>(pawn(a.pawn, a.line)));
      return;
    }
    case ActionKind::fire: {
      o_demo_pawn* p = pawn(a.pawn, a.line);
      const CXvec3 middle = p->position + CXvec3{0, -0.9f, 0};
      auto* shot = SL_new<o_scenario_shot>(0, r_vector{middle.x, middle.y, middle.z});
      shot->owner = p;
      shot->damage = int(a.amount);
      const float length = std::sqrt(a.point.x * a.point.x + a.point.y * a.point.y + a.point.z * a.point.z);
      GLshotVelocity(shot) = CXvec3{a.point.x, a.point.y, a.point.z} * (kShotSpeed / length);
      return;
    }
    case ActionKind::key:
      h.holdKey(keyCode(a.target), a.down);
      return;
    case ActionKind::mouse:
      h.moveMouse(a.dx, a.dy);
      return;
    case ActionKind::button:
      h.holdButton(a.button, a.down);
      return;
    case ActionKind::padAxis:
      h.movePad(uint32_t(a.button), a.amount);
      return;
    case ActionKind::padButton:
      h.holdPadButton(a.button, a.down);
      return;
    case ActionKind::spawn:
      spawn(a);
      return;
    case ActionKind::rand:
      GLrandomPlayBack(a.values);
      return;
    case ActionKind::water:
      GLlev1GlobalWater(!a.off);
      if (!a.off) GLlev1GlobalWaterPos(a.amount);
      return;
    case ActionKind::visible: {
      TXslObject* target = named(a.target);
      if (!target || !GLslcppObjectIsA(target, "base")) fail(a.line, a.target + " has no visible bit");
      std::erase_if(forcedVisible_, [&](const ForcedVisible& f) { return f.name == a.target; });
      if (a.mode != "auto") forcedVisible_.push_back({a.target, a.mode == "on"});
      return;
    }
    case ActionKind::damage: {
      TXslObject* target = objectNamed(a.target);
      if (!target || !GLslcppObjectIsA(target, "base")) fail(a.line, a.target + " cannot be damaged");
      TXslObject* by = a.pawn.empty() ? nullptr : objectNamed(a.pawn);
      if (!a.pawn.empty() && !by) fail(a.line, a.pawn + " is gone");
      SL_call(target, slot_base_inflictDamage, by, a.amount, a.part);
      return;
    }
    case ActionKind::save:
    case ActionKind::load: {
      (a.kind == ActionKind::load ? loaded_ : saved_) = true;
      SLstr<32> name;
      name = "scenario";
      if (a.kind == ActionKind::save)
        fB_interpretersave(*name.s());
      else
        fB_interpreterload(*name.s());
      return;
    }
  }
}

const char* fieldWord(Field f) { return f == Field::word ? "word" : f == Field::floatWord ? "float" : "length"; }

// Word N of the object as the field shows it: whole, float, or the element count of the vector it refers to.
std::string wordText(const TXslObject* o, Field field, int word) {
  const uint32_t w = reinterpret_cast<const uint32_t*>(o)[word];
  if (field == Field::word) return std::to_string(int32_t(w));
  // A word that is no vector reference may point anywhere: only offsets inside the used arena are read.
  if (field == Field::length)
    return w == 0 ? "0" : w >= 3 && w < GLslArenaUsed ? std::to_string(SL_vector_size(w)) : "no-vector";
  float f = 0;
  std::memcpy(&f, &w, sizeof f);
  return fixed3(f);
}

// A class's live objects (is-a, creation order): how many, or each one's word.
std::string Runner::classValue(const Print& p) const {
  const TXslClass* c = GLslcppClass(classIndexNamed(p.name));
  std::string text = p.name + " " + (p.field == Field::count ? "count" : fieldWord(p.field));
  if (p.field != Field::count) text += " " + std::to_string(p.word);
  int count = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) {
    if (!GLslcppObjectIsA(o, c->id)) continue;
    ++count;
    if (p.field == Field::count) continue;
    const uint32_t words = GLslcppObjectClass(o)->size;
    if (uint32_t(p.word) >= words)
      fail(p.line,
           GLslcppObjectClass(o)->name + " has " + std::to_string(words) + " words, no word " + std::to_string(p.word));
    text += " " + wordText(o, p.field, p.word);
  }
  return p.field == Field::count ? text + " " + std::to_string(count) : text;
}

// The one-shots asked for since the last sounds line, and the ambient sources started since then.
std::vector<uint32_t>& oneShotsHeard() {
  static std::vector<uint32_t> heard;
  return heard;
}
void recordOneShot(unsigned id, const CXvec3*) { oneShotsHeard().push_back(id); }

std::string Runner::soundsValue() {
  std::string text = "sounds";
  for (const uint32_t id : oneShotsHeard()) text += " " + hex8(id);
  oneShotsHeard().clear();
  std::vector<std::pair<int, uint32_t>> sources;
  for (int h = 0; h < kSoundAmbientRecords; ++h) {
    const TXsoundAmbient a = GLsoundAmbientInfo(h);
    if (!a.inUse) continue;
    sources.emplace_back(h, a.loopSample);
    if (std::find(ambientSeen_.begin(), ambientSeen_.end(), sources.back()) == ambientSeen_.end())
      text += " ambient " + hex8(a.loopSample);
  }
  ambientSeen_ = std::move(sources);
  return text;
}

std::string Runner::value(const Print& p) {
  if (p.field == Field::sounds) return soundsValue();
  const bool spawnedName = spawns(p.name);
  TXslObject* o = p.field == Field::count ? nullptr : named(p.name);
  if (!o && !spawnedName && GLslcppClass(classIndexNamed(p.name))) return classValue(p);
  if (!o) return p.name + " gone";
  const std::string head = p.name + " ";
  const bool isBase = GLslcppObjectIsA(o, "base"), isEntity = GLslcppObjectIsA(o, "entity");
  switch (p.field) {
    case Field::state: {
      const char* name = GLslIdGetFromCRC32(o->stateCrc);
      return head + "state " + (name ? name : hex8(o->stateCrc));
    }
    case Field::position: {
      const bool isShot = GLslcppObjectIsA(o, "baseshot");
      const CXvec3 at = isBase     ? static_cast<o_base*>(o)->position
                        : isEntity ? static_cast<o_entity*>(o)->position
                        : isShot   ? static_cast<o_baseshot*>(o)->position
                                   : (fail(p.line, p.name + " has no position"), CXvec3{});
      return head + "position " + fixed3(at.x) + " " + fixed3(at.y) + " " + fixed3(at.z);
    }
    case Field::flags:
      if (!isBase && !isEntity) fail(p.line, p.name + " has no flags");
      return head + "flags " + hex8(isBase ? static_cast<o_base*>(o)->flags : static_cast<o_entity*>(o)->flags);
    case Field::health:
      if (GLslcppObjectIsA(o, "demo_pawn")) return head + "health " + fixed3(static_cast<o_demo_pawn*>(o)->health);
      if (GLslcppObjectIsA(o, "baseentity"))
        return head + "health " + std::to_string(static_cast<o_baseentity*>(o)->health);
      if (GLslcppObjectIsA(o, "baseenemy")) return head + "health " + fixed3(static_cast<o_baseenemy*>(o)->health);
      fail(p.line, p.name + " has no health");
    case Field::word:
    case Field::floatWord:
    case Field::length: {
      const uint32_t words = GLslcppObjectClass(o)->size;
      if (uint32_t(p.word) >= words)
        fail(p.line, p.name + " has " + std::to_string(words) + " words, no word " + std::to_string(p.word));
      return head + fieldWord(p.field) + " " + std::to_string(p.word) + " " + wordText(o, p.field, p.word);
    }
    case Field::count:
    case Field::sounds:
      break;
  }
  return head;
}

TXhostOptions hostOptions(int stepMs, bool gamepad) {
  TXhostOptions o;
  std::string error;
  GLhostParseArgs({"--headless", "--step", std::to_string(stepMs)}, o, error);
  o.gamepad = gamepad;
  return o;
}

bool inGame() {
  const TXslObject* world = fA_getworldobject();
  return world && world->stateCrc == GLcrc32("game");
}

std::string Runner::run() {
  // After the root classes, whose `baseshot` the runner's shot derives from.
  static const bool added = (GLgameAddRootClasses(), GLslcppAddClassRegistrar(&registerRunnerClasses), true);
  (void)added;
  host_ = std::make_unique<testsupport::HostHarness>(hostOptions(s_.stepMs, s_.gamepad));
  testsupport::HostHarness& h = *host_;
  if (h.startCode() >= 0)
    throw ScriptError(s_.file + ": the host did not start (" + std::to_string(h.startCode()) + ")");
  // A scenario checks the game's state, not the draw calls: the recording driver counts them rather than keeping
  // each as text (the harness's end resets it).
  h.renderer().counting = true;
  h.advanceMs = uint32_t(s_.stepMs);
  h.host().bDrawLevel = true;
  serveLevel(h);
  GLslHooks().writeLog = &captureLog;
  oneShotsHeard().clear();
  GLsoundSetPlayRecorder(&recordOneShot);
  // The view pass sets and clears the visible bits before the objects step: the script's choice goes in between.
  gRunner = this;
  GLhostHooks().calcMoves = [](unsigned subTick) {
    if (gRunner) gRunner->forceVisible();
    calcMoves(subTick);
  };
  gOutput = &out_;
  const testsupport::ThrowingCrashHook crash;
  try {
    int passes = 0;
    while (!inGame()) {
      if (++passes > kMaxPassesToGame || !h.pass()) fail(s_.levelLine, "the world never reached its game state");
    }
    out_.closeFrame();
    placePawnsAndCamera();
    checkNames();
    oneShotsHeard().clear();  // what the loading asked for
    GLrandomSeed(s_.seed);
    for (int frame = 0; frame < s_.frames; ++frame) {
      out_.frameLabel = std::to_string(frame);
      bool played = false;
      for (const Action& a : s_.actions) {
        if (a.frame != frame) continue;
        out_.line("> " + a.text);
        play(a, h);
        out_.closeFrame();
        played = true;
      }
      if (played) out_.line("> step");
      if (!h.pass()) fail(s_.levelLine, "the game loop ended at frame " + std::to_string(frame));
      if (saved_) rememberPlaces();
      if (loaded_) findPlacesAgain();
      saved_ = loaded_ = false;
      for (const Print& p : s_.prints)
        if (s_.prints_at(p, frame)) out_.line(value(p));
      out_.closeFrame();
    }
  } catch (const testsupport::CrashError& e) {
    out_.closeFrame();
    out_.line(std::string("fatal ") + e.what());
    gOutput = nullptr;
    // The fatal end left the frame half done: no orderly shutdown after it.
    (void)host_.release();
    fatal_ = true;
    return out_.text;
  }
  gOutput = nullptr;
  gRunner = nullptr;
  GLhostHooksReset();
  GLsoundSetPlayRecorder(nullptr);
  return out_.text;
}

}  // namespace

int runScenario(const RunRequest& request) {
  const std::string file = request.script.filename().string();
  std::string text = readFile(request.script, kMaxScriptBytes);
  if (text.empty() && !fs::exists(request.script)) {
    std::cerr << "scenario_run: cannot read " << request.script.string() << "\n";
    return kRunUsage;
  }
  fs::path golden = request.golden;
  if (golden.empty()) golden = fs::path(request.script).replace_extension(".golden");
  std::string output;
  bool fatal = false;
  try {
    Runner runner(parseScript(text, file));
    output = runner.run();
    fatal = runner.endedFatally();
  } catch (const ScriptError& e) {
    std::cerr << e.what() << "\n";
    return kRunFails;
  }
  std::cout << output << std::flush;
  const std::string differs = testsupport::compareGoldenText(golden, output);
  if (!differs.empty()) std::cerr << file << ": " << differs << "\n";
  const int code = differs.empty() ? kRunMatches : kRunFails;
  if (fatal) {
    // The host and its threads were left running where the fatal error stopped them.
    std::cerr << std::flush;
    std::_Exit(code);
  }
  return code;
}

}  // namespace scenario
