// Fuzz target: property values of the device classes (doors, buttons, platforms and their positions, rotations,
// teleports, ladders, solid positions, dummies) from the level text through construction, fixup, every trigger
// mode from 0 to 40 and 60 frames with the motion pass, on the motion room with a body standing in it. Each input
// line "CB key=value;key=value..." is one entity: C picks the class, B its brush (one of a few boxes, or none: a
// point entity at the box's centre). A fatal end (an unknown name, a missing position) is an outcome; a crash, a
// sanitizer report or a brush place that is not finite after a frame is a find.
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
#include "game/physics/moves.h"
#include "game/scripts/world/sl_initexit.h"
#include "game/scripts/world/sl_level.h"
#include "level/xlev1_entity.h"
#include "level/xlev1_load.h"
#include "model/xspr3_format.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_nat_hooks.h"
#include "natives/xsl_nat_lev1load.h"
#include "platform/clock.h"
#include "platform/seam.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/level/lev1_motion_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace {

constexpr uint32_t kLevel = 0x00007300;
constexpr uint32_t kBodyModel = 0x00307301;
constexpr size_t kMaxEntities = 10;
constexpr size_t kMaxProps = 16;
constexpr int kFrames = 60;
constexpr const char* kClasses[] = {"func_door",     "func_door_rotation", "func_button",   "func_button_rotation",
                                    "func_plat_pos", "func_plat",          "func_rotation", "func_teleport",
                                    "func_leiter",   "func_SolidPosition", "func_dummy",    "trigger_delay"};

// Brushes in the motion room (0..16 x -8..0 x 0..16, floor at y -0.5): a slab, a lift, a pad, a high thin fan.
struct TXbox {
  CXvec3 min, max;
};
constexpr TXbox kBoxes[] = {{{9, -7.5f, 0.5f}, {9.5f, -0.5f, 6}},
                            {{2, -1, 2}, {4, -0.5f, 4}},
                            {{2, -2.5f, 10}, {4, -0.5f, 12}},
                            {{6, -4, 6}, {8, -3.8f, 8}}};

using entityfuzz::split;

std::string levelText(const CXvec3& p) {
  return std::to_string(p.x * 32) + " " + std::to_string(p.z * 32) + " " + std::to_string(-p.y * 32);
}

tools::Lev1Builder levelOf(std::string_view input) {
  tools::Lev1Builder b = tools::lev1MotionRoom();
  size_t made = 0;
  for (std::string_view line : split(input, '\n')) {
    if (made == kMaxEntities || line.size() < 2) continue;
    const auto pick = [&](size_t i) { return size_t(static_cast<unsigned char>(line[i])); };
    tools::Lev1Entity e{.className = kClasses[pick(0) % std::size(kClasses)]};
    const size_t shape = (pick(1) + 2) % (std::size(kBoxes) + 1);  // '0' the first box
    const size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      for (std::string_view prop : split(line.substr(space + 1), ';')) {
        const size_t eq = prop.find('=');
        if (eq == std::string_view::npos || eq == 0 || e.props.size() == kMaxProps) continue;
        e.props.emplace_back(std::string(prop.substr(0, eq)), std::string(prop.substr(eq + 1)));
      }
    }
    if (shape < std::size(kBoxes)) {
      e.geometry = tools::lev1BoxPlanes(kBoxes[shape].min, kBoxes[shape].max);
      e.material = "metal";
    } else {
      e.props.emplace_back("origin", levelText({5, -1, 5}));
    }
    b.addEntity(std::move(e));
    ++made;
  }
  return b;
}

bool finite(const CXvec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Every living device's brush stands at a finite place with finite angles.
void checkPlaces(const std::vector<uint32_t>& devices) {
  for (uint32_t h : devices) {
    TXslObject* o = SL_resolve(h);
    if (!o || !GLslcppObjectIsA(o, "entity")) continue;
    const auto* e = static_cast<const o_entity*>(o);
    if (!finite(e->position) || !finite(e->angle) || !finite(e->pivot)) __builtin_trap();
  }
}

// Makes the devices as the level loader does, links them, triggers them and runs the frames; a fatal end throws.
void exercise(platform::ManualClock& clock) {
  auto* level = SL_new<o_level>();
  std::vector<uint32_t> devices;
  for (int i = 0; i < fA_lev1entities(); ++i) {
    const uint32_t key = fB_lev1entityclass(i);
    for (const char* cls : kClasses)
      if (key == GLcrc32(cls)) {
        level->entity = i;
        if (TXslObject* o = SL_newByName(cls, static_cast<TXslObject*>(level))) devices.push_back(SL_handle(o));
      }
  }
  SL_die(level);
  for (uint32_t h : devices)
    if (TXslObject* o = SL_resolve(h); o && GLslcppObjectIsA(o, "global_entity")) SL_call(o, slot_global_entity_fixup);
  // A body on the floor between the boxes, and one on the lift's and the pad's brushes.
  SL_new<o_base>(int(kBodyModel), r_vector{5, -0.5f, 5}, 0);
  SL_new<o_base>(int(kBodyModel), r_vector{3, -1, 3}, 0);
  SL_new<o_base>(int(kBodyModel), r_vector{3, -2.5f, 11}, 0);
  uint32_t time = 1000;
  for (int frame = 0; frame < kFrames; ++frame) {
    // The first frames trigger every device with one mode each, the later ones let them run.
    if (frame < 41)
      for (uint32_t h : devices)
        if (TXslObject* o = SL_resolve(h))
          SL_call(o, slot_baseentity_trigger, static_cast<TXslObject*>(nullptr), frame);
    // Everything counts as drawn, so rotations turn.
    for (uint32_t h : devices)
      if (TXslObject* o = SL_resolve(h); o && GLslcppObjectIsA(o, "entity"))
        static_cast<o_entity*>(o)->flags |= kLev1EntityDrawnNow;
    time += 20;
    clock.advance(20);
    for (uint32_t h : devices)
      if (TXslObject* o = SL_resolve(h)) GLslcppStepObject(o, time);
    calcMoves(0);
    checkPlaces(devices);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  entityfuzz::startGameOnce();
  if (size > 4096) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  platform::ManualClock clock{1000};
  const platform::ScopedBackend<platform::Clock> scopedClock{platform::clockSeam(), clock};
  entityfuzz::startInput(32 * 1024 * 1024, true);
  {
    tools::Spr3TestEntries models;
    tools::Spr3Builder body;
    body.box({-0.4f, -1.8f, -0.4f}, {0.4f, 0, 0.4f});
    body.frame({0, {}});
    models.spr3(kBodyModel, body.build());
    entityfuzz::runBuiltLevel(
        kLevel, [&] { return levelOf(input); }, [&] { exercise(clock); });
  }
  entityfuzz::endInput();
  return 0;
}
