// The scenario runner on the game host: level and models served, pawns placed, commands played by frame, output
// compared with the golden text.
#include "scenario_run_host.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "core/xsl_id.h"
#include "data/xbit.h"
#include "data/xconfig.h"
#include "debug/lib/libmain.h"
#include "game/Gamemain.h"
#include "game/physics.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/root/sl_demo.h"
#include "game/scripts/root/sl_root.h"
#include "game/scripts/world/sl_basetrigger.h"
#include "game/scripts/world/sl_trigger_core.h"
#include "game/sl_func/sl_func.h"
#include "level/xlev1_load.h"
#include "natives/xsl_nat_hooks.h"
#include "natives/xsl_natives.h"
#include "quelm_paths.h"
#include "scenario_run_script.h"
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

// ------------------------------------------------------------------ the run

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
  std::string value(const Print& p) const;
  o_demo_pawn* pawn(const std::string& name, int line) const;

  Script s_;
  bool fatal_ = false;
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
  } else if (fs::exists(content)) {
    id = levelIdOf(readFile(content, kMaxScriptBytes * 4), s_.levelLine);
    for (const char* container : {"levels.bit", "models.bit", "demo.bit"})
      GLbitFilePath((fs::path(QUELM_BINARY_DIR) / "bit" / container).string().c_str());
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

// Every name and mode the script uses exists once the level stands.
void Runner::checkNames() const {
  for (const Action& a : s_.actions) {
    if (a.kind == ActionKind::trigger && modeCode(a.mode) < 0) fail(a.line, "unknown mode " + a.mode);
    if ((a.kind == ActionKind::trigger || a.kind == ActionKind::use) && !objectNamed(a.target))
      fail(a.line, "no entity or pawn named " + a.target);
  }
  for (const Print& p : s_.prints)
    if (!objectNamed(p.name)) fail(p.line, "no entity or pawn named " + p.name);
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
      TXslObject* target = objectNamed(a.target);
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
      TXslObject* target = objectNamed(a.target);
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
    case ActionKind::rand:
      GLrandomPlayBack(a.values);
      return;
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

std::string Runner::value(const Print& p) const {
  TXslObject* o = objectNamed(p.name);
  if (!o) return p.name + " gone";
  const std::string head = p.name + " ";
  const bool isBase = GLslcppObjectIsA(o, "base"), isEntity = GLslcppObjectIsA(o, "entity");
  switch (p.field) {
    case Field::state: {
      const char* name = GLslIdGetFromCRC32(o->stateCrc);
      return head + "state " + (name ? name : hex8(o->stateCrc));
    }
    case Field::position: {
      const CXvec3 at = isBase     ? static_cast<o_base*>(o)->position
                        : isEntity ? static_cast<o_entity*>(o)->position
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
    case Field::floatWord: {
      const uint32_t words = GLslcppObjectClass(o)->size;
      if (uint32_t(p.word) >= words)
        fail(p.line, p.name + " has " + std::to_string(words) + " words, no word " + std::to_string(p.word));
      const uint32_t* w = reinterpret_cast<const uint32_t*>(o);
      if (p.field == Field::word)
        return head + "word " + std::to_string(p.word) + " " + std::to_string(int32_t(w[p.word]));
      float f = 0;
      std::memcpy(&f, &w[p.word], sizeof f);
      return head + "float " + std::to_string(p.word) + " " + fixed3(f);
    }
  }
  return head;
}

TXhostOptions hostOptions(int stepMs) {
  TXhostOptions o;
  std::string error;
  GLhostParseArgs({"--headless", "--step", std::to_string(stepMs)}, o, error);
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
  host_ = std::make_unique<testsupport::HostHarness>(hostOptions(s_.stepMs));
  testsupport::HostHarness& h = *host_;
  if (h.startCode() >= 0)
    throw ScriptError(s_.file + ": the host did not start (" + std::to_string(h.startCode()) + ")");
  h.advanceMs = uint32_t(s_.stepMs);
  h.host().bDrawLevel = true;
  serveLevel(h);
  GLslHooks().writeLog = &captureLog;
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
