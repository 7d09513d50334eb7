// Fuzz target: keys of the effect level entities (`func_particle`, the welding sparks `partikel_schweiss`, the
// exploding crate `explobox`, `func_effect`, `func_specfx`, `high_water`, `lens_refl`, `ffield`) from the level text
// through construction and 60 frames of the logic step, on a one-room level with a camera; at frame 10 a blast goes
// off at every crate, its attacker the crate, and at frames 5, 20 and 40 every level entity is triggered (start,
// stop, default). Each input line
// "C key=value;key=value..." is one point entity: C picks the class. A fatal end (an effect name that is no kind)
// is an outcome; a crash or a sanitizer report is a find.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/xcrc32.h"
#include "core/xmem.h"
#include "core/xrandom.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "entity_fuzz_support.h"
#include "game/scripts/shots/sl_explobox.h"
#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/world/sl_basetrigger.h"
#include "game/scripts/world/sl_global_entity.h"
#include "game/scripts/world/sl_initexit.h"
#include "game/scripts/world/sl_level.h"
#include "level/xlev1_load.h"
#include "model/xspr3_format.h"
#include "natives/xsl_nat_hooks.h"
#include "natives/xsl_nat_lev1load.h"
#include "platform/clock.h"
#include "platform/seam.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace {

constexpr uint32_t kLevel = 0x00007400;
constexpr size_t kMaxEntities = 10;
constexpr size_t kMaxProps = 16;
constexpr int kFrames = 60;
constexpr uint32_t kWeldShortKey = 0xFC3AEE7A;
constexpr uint32_t kMovableKey = 0x2A361BF1;  // "verschiebbar"
constexpr const char* kClasses[] = {"func_particle", "partikel_schweiss", "explobox",  "func_effect",
                                    "func_specfx",   "high_water",        "lens_refl", "ffield"};
// The classes made with the level object as their one argument.
constexpr const char* kLevelArgumentClasses[] = {"func_particle", "func_effect", "func_specfx",
                                                 "high_water",    "lens_refl",   "ffield"};
constexpr struct {
  int frame;
  int mode;
} kTriggers[] = {{5, 4}, {20, 5}, {40, 0}};
constexpr uint32_t kCrateModels[] = {0xA000FCBF, 0xA000FCC4};
constexpr int kBlastFrame = 10;

using entityfuzz::split;

tools::Lev1Builder levelOf(std::string_view input) {
  tools::Lev1Builder b = tools::lev1OneRoom();
  size_t made = 0;
  for (std::string_view line : split(input, '\n')) {
    if (made == kMaxEntities || line.empty()) continue;
    tools::Lev1Entity e{.className = kClasses[size_t(static_cast<unsigned char>(line[0])) % std::size(kClasses)]};
    const size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      for (std::string_view prop : split(line.substr(space + 1), ';')) {
        const size_t eq = prop.find('=');
        if (eq == std::string_view::npos || eq == 0 || e.props.size() == kMaxProps) continue;
        e.props.emplace_back(std::string(prop.substr(0, eq)), std::string(prop.substr(eq + 1)));
      }
    }
    b.addEntity(std::move(e));
    ++made;
  }
  return b;
}

int fixed(TXslObject* level, uint32_t key) {
  int value = 0;
  SL_call(level, slot_level_getFixed, key, value);
  return value;
}

// The welding sparks as the test level's entity switch makes them.
void makeWeld(TXslObject* level) {
  r_vector at{0, 0, 0};
  SL_call(level, slot_level_getVector, GLcrc32("origin"), at);
  SLstr<64> name;
  SL_call(level, slot_level_getString, GLcrc32("name"), *name.s());
  SL_newByName<r_vector&, TXslString*, int, int, int, int>(
      "partikel_schweiss", at, name.s(), fixed(level, GLcrc32("farbe")), fixed(level, GLcrc32("anzahl")),
      fixed(level, kWeldShortKey), fixed(level, GLcrc32("richtung")));
}

// The crate as the game level's entity switch makes it: model by type, pushable, frame, then health and damage.
void makeCrate(TXslObject* level) {
  r_vector at{0, 0, 0}, angles{0, 0, 0};
  SL_call(level, slot_level_getVector, GLcrc32("origin"), at);
  SL_call(level, slot_level_getVector, GLcrc32("angles"), angles);
  const int type = fixed(level, GLcrc32("type"));
  const int model = type == 0 || type == 1 ? int(kCrateModels[type]) : 0;
  TXslObject* o = SL_newByName<int, r_vector&, r_vector&, int, float>(
      "explobox", model, at, angles, fixed(level, kMovableKey), float(fixed(level, GLcrc32("position"))));
  if (!o || !GLslcppObjectIsA(o, "explobox")) return;
  auto* crate = static_cast<o_explobox*>(o);
  crate->health = fixed(level, GLcrc32("health"));
  crate->damageValue = fixed(level, GLcrc32("damage"));
}

// A blast at every crate, the crate its attacker.
void blastAtCrates() {
  std::vector<uint32_t> crates;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "explobox")) crates.push_back(SL_handle(o));
  for (const uint32_t h : crates)
    if (auto* crate = static_cast<o_explobox*>(SL_resolve(h)))
      GLnewExplosion(crate->position, kExploboxSprite, 0, 100.0f, 45.0f, crate);
}

// Every level entity gets the trigger, in list order (by handle: a trigger may make or end objects).
void triggerEntities(int mode) {
  std::vector<uint32_t> entities;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "global_entity")) entities.push_back(SL_handle(o));
  for (const uint32_t h : entities)
    if (TXslObject* o = SL_resolve(h)) SL_call(o, slot_baseentity_trigger, static_cast<TXslObject*>(nullptr), mode);
}

// Makes the entities as the level loaders do and runs the frames; a fatal end throws.
void exercise() {
  // A camera, so that a lens reflection makes its lens and places it.
  if (auto* camera = static_cast<o_camera*>(SL_create(GLslcppClassFind(GLcrc32("camera"))))) {
    camera->w19 = 0.13333f;
    camera->w20 = 0.1f;
    camera->w21 = 0.4f;
  }
  auto* level = SL_new<o_level>();
  for (int i = 0; i < fA_lev1entities(); ++i) {
    level->entity = i;
    const uint32_t key = fB_lev1entityclass(i);
    for (const char* name : kLevelArgumentClasses)
      if (key == GLcrc32(name)) SL_newByName(name, static_cast<TXslObject*>(level));
    if (key == GLcrc32("partikel_schweiss")) makeWeld(level);
    if (key == GLcrc32("explobox")) makeCrate(level);
  }
  SL_die(level);
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "global_entity")) SL_call(o, slot_global_fixup);
  uint32_t time = 1000;
  for (int frame = 0; frame < kFrames; ++frame) {
    if (frame == kBlastFrame) blastAtCrates();
    for (const auto& t : kTriggers)
      if (frame == t.frame) triggerEntities(t.mode);
    time += frame == 30 ? 3000 : 33;  // one long step fills every emitter to its cap
    GLslcppStepObjects(time, 1, 6);
  }
}

// The crates' figures (a unit box, standing on its origin) and the blast's (20 pictures, reaching 2.0 in x).
void serveModels(tools::Spr3TestEntries& models) {
  for (const uint32_t id : kCrateModels) {
    tools::Spr3Builder crate;
    crate.box({-0.5f, -1.0f, -0.5f}, {0.5f, 0.0f, 0.5f});
    crate.frame({0.0f, {}});
    crate.frame({1.0f, {}});
    models.spr3(id, crate.build());
  }
  tools::Spr3Builder blast;
  blast.box({-2.0f, -2.0f, -2.0f}, {2.0f, 2.0f, 2.0f});
  for (int i = 0; i < 20; ++i) blast.frame({float(i) / 30.0f, {}});
  models.spr3(kExploboxSprite, blast.build());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  entityfuzz::startGameOnce();
  if (size > 4096) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  platform::ManualClock clock{1000};
  const platform::ScopedBackend<platform::Clock> scopedClock{platform::clockSeam(), clock};
  GLlev1GlobalWater(false);  // a high_water of the previous input may have left it on
  entityfuzz::startInput(32 * 1024 * 1024, true);
  {
    tools::Spr3TestEntries models;
    serveModels(models);
    entityfuzz::runBuiltLevel(
        kLevel, [&] { return levelOf(input); }, exercise);
  }
  entityfuzz::endInput();
  return 0;
}
