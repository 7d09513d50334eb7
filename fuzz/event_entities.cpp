// Fuzz target: property values of the level's effect and event entities (light animators, ambient and cue sounds,
// fog spheres, materials, shakers, info lines, countdowns, cut scenes, goals, dialog lines and their sample base,
// exits, flies, goodie generators) from the level text through construction, fixup, triggers in every mode 0-7 (by
// nobody and by a player) and 60 frames, with a room sound following a body. Each input line "C key=value;key=value..."
// is one entity: C picks the class. A fatal end (an unknown target name) is an outcome; a crash, a sanitizer report, a
// fog record or light colour that is not finite is a find.
#include <cmath>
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
#include "game/scripts/world/sl_event_exit.h"
#include "game/scripts/world/sl_event_support.h"
#include "game/scripts/world/sl_initexit.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_sound_entities.h"
#include "level/xlev1_drawblock.h"
#include "level/xlev1_load.h"
#include "model/xspr3_format.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_nat_hooks.h"
#include "natives/xsl_nat_lev1load.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace {

// The id the built level is served at; runBuiltLevel loads its entities from this id plus
// kLev1EntityIdOffset.
constexpr uint32_t kLevel = 0x00007500;
constexpr size_t kMaxEntities = 12;
constexpr size_t kMaxProps = 16;
constexpr int kFrames = 60;
// A line's first byte modulo the 16 names picks the class: 'A' is 65, 65 % 16 = 1, so
// func_ambient. Adding or reordering names changes what existing inputs mean.
constexpr const char* kClasses[] = {"light_sl",       "func_ambient",  "func_cue_sounds",    "func_fog",
                                    "func_material",  "func_shaker",   "func_screen_shaker", "func_info",
                                    "func_countdown", "func_cut_play", "func_goal",          "func_dialog",
                                    "func_exit",      "func_fliegen",  "trigger_and",        "func_goodiegen"};

using entityfuzz::split;

// Turns the input into a one-room level, one entity per non-empty line. Malformed properties and
// those past kMaxProps are dropped without rejecting the line, so an entity may end up with none.
tools::Lev1Builder levelOf(std::string_view input) {
  tools::Lev1Builder b = tools::lev1OneRoom();
  b.addMaterial({.name = "GLASS", .texture = 0x00010007});
  size_t made = 0;
  for (std::string_view line : split(input, '\n')) {
    if (made == kMaxEntities || line.empty()) continue;
    tools::Lev1Entity e{.className = kClasses[size_t(static_cast<unsigned char>(line[0])) % std::size(kClasses)]};
    // Bytes between the class byte and the first space are ignored. The class byte may itself be
    // that space: " a=b" gives 32 % 16 = 0, light_sl, with a set to b.
    const size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      for (std::string_view prop : split(line.substr(space + 1), ';')) {
        // The cut is at the first '=', so "a=b=c" gives key a and value "b=c". An empty value is
        // kept, an empty key is not.
        const size_t eq = prop.find('=');
        if (eq == std::string_view::npos || eq == 0 || e.props.size() == kMaxProps) continue;
        e.props.emplace_back(std::string(prop.substr(0, eq)), std::string(prop.substr(eq + 1)));
      }
    }
    // These two classes get a small box of planes as their body; the other classes stay without
    // geometry. The material name must match the one added to the builder above.
    if (e.className == "func_material" || e.className == "func_shaker") {
      e.geometry = tools::lev1BoxPlanes({100, -60, 100}, {110, -20, 140});
      e.material = "GLASS";
    }
    b.addEntity(std::move(e));
    ++made;
  }
  return b;
}

// Traps on any NaN or infinity in the fog records or the 256 light layers, so a bad property value
// shows up even when nothing crashes.
void checkLevel() {
  for (int i = 0; i < GLlev1NrFogVolume; ++i) {
    const TXlev1FogVolume& v = GLlev1FogVolume[i];
    for (float f : {v.centre[0], v.centre[1], v.centre[2], v.radius, v.density})
      if (!std::isfinite(f)) __builtin_trap();
  }
  for (int layer = 0; layer < 256; ++layer) {
    r_vector c{0, 0, 0};
    fC_lev1getlightcolor(layer, c);
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) __builtin_trap();
  }
}

// Makes a clock with a player, a moving body with its room sound and then the level's entities,
// and triggers and steps them. A fatal end may leave this at any point; runBuiltLevel then
// destroys the objects.
void exercise() {
  auto* clock = SL_new<o_levelNetwork>(static_cast<TXslObject*>(nullptr));
  clock->flags |= 1;
  TXslObject* player = SL_create(GLslcppClassFind(GLcrc32("player")));
  clock->slots[0] = player;
  auto* body = SL_new<o_base>(0, r_vector{4, -1, 4}, 0);
  SL_newByName<TXslObject*>("default_room_sound", static_cast<TXslObject*>(body));
  auto* level = SL_new<o_level>();
  // Handles are kept instead of pointers because a trigger or a step may end an object; each use
  // resolves the handle and skips a null.
  std::vector<uint32_t> made;
  for (int i = 0; i < fA_lev1entities(); ++i) {
    const uint32_t key = fB_lev1entityclass(i);
    for (const char* cls : kClasses)
      if (key == GLcrc32(cls)) {
        // Set before the object is made, since the constructor gets only the level object and
        // reads its properties through this index.
        level->entity = i;
        if (TXslObject* o = SL_newByName(cls, static_cast<TXslObject*>(level))) made.push_back(SL_handle(o));
      }
  }
  // A separate pass after all entities are made, so a fixup can also find those that come later in
  // the level.
  for (uint32_t h : made)
    if (TXslObject* o = SL_resolve(h); o && GLslcppObjectIsA(o, "global_entity")) SL_call(o, slot_global_entity_fixup);
  uint32_t time = 1000;
  for (int frame = 0; frame < kFrames; ++frame) {
    for (uint32_t h : made) {
      TXslObject* o = SL_resolve(h);
      // Triggers run in frames 0 to 15 only, two per mode: frame 6 sends mode 3 from nobody, frame
      // 7 mode 3 from the player. The remaining 44 frames let the effects run on.
      if (!o || frame >= 16) continue;
      TXslObject* by = frame % 2 ? player : nullptr;
      if (GLslcppObjectIsA(o, "baseentity")) SL_call(o, slot_baseentity_trigger, by, frame / 2);
      if (GLslcppObjectIsA(o, "basetrigger") && SL_resolve(h)) SL_call(o, slot_basetrigger_trigger, by, frame / 2);
      if (GLslcppObjectIsA(o, "func_exit") && SL_resolve(h)) {
        // Puts the exit straight into the state of resting, visible and sequence ended, so the
        // player's touch is tried without waiting for the exit to get there.
        static_cast<o_base*>(o)->flags |= kBaseResting | kBaseVisible | kBaseSequenceEnded;
        SL_call(o, slot_base_touchedObject, player);
      }
      if (GLslcppObjectIsA(o, "func_material") && SL_resolve(h))
        SL_call(o, slot_baseentity_touchedShot, static_cast<TXslObject*>(nullptr));
    }
    body->position.x += 0.5f;
    // Level time counts in seconds and the step time in milliseconds; both advance by 50 ms a
    // frame and must stay in step.
    clock->levelTime += 0.05f;
    time += 50;
    GLslcppStepObjects(time, 1, 6);
    checkLevel();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  entityfuzz::startGameOnce();
  // Sound and event hooks are replaced once per process by stubs that do nothing or give fixed
  // answers. Odd sample ids count as playing and even ones as not, so an input can reach both
  // cases.
  static const bool ready = [] {
    TXlevelFxSound& s = GLlevelFxSound();
    s.play2d = [](uint32_t, int) {};
    s.isPlaying = [](uint32_t id, int) { return (id & 1) != 0; };
    s.alloc = [](int* handle) { *handle = 1; };
    s.volume = [](int, int) {};
    s.sample = [](int, uint32_t) {};
    s.release = [](int) {};
    TXeventHooks& h = GLeventHooks();
    h.viewShake = [](TXslObject*, int) {};
    h.writeInfo = [](TXslObject*, TXslString&) {};
    h.showPortrait = [](TXslObject*, int, float) {};
    h.closeOverlay = [](TXslObject*) {};
    h.playCut = [](uint32_t) {};
    return true;
  }();
  (void)ready;
  // Returns before startInput, so there is no heap or level manager to give back.
  if (size > 4096) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  entityfuzz::startInput(32 * 1024 * 1024, true);
  GLmixerHoldReset();
  {
    // The inner block ends the served models before endInput takes down the heap.
    tools::Spr3TestEntries models;
    tools::Spr3Builder exit;
    exit.box({-0.5f, -1, -0.5f}, {0.5f, 0, 0.5f});
    exit.frame({0, {}});
    exit.frame({2, {}});
    exit.sequence(GLcrc32("aufklappen"), 0.0f, 1.0f, 0);
    models.spr3(uint32_t(kExitModel), exit.build());
    entityfuzz::runBuiltLevel(
        kLevel, [&] { return levelOf(input); },
        [] {
          // Runs once the level is loaded and before any entity is made, so checkLevel sees only
          // fog records added during this exercise.
          fA_lev1volfogclear();
          exercise();
        });
  }
  entityfuzz::endInput();
  return 0;
}
