// Fuzz target: target strings and property values of the trigger classes on a small built level. Each input line
// "class key=value;key=value..." is one entity (classes by number: the logic triggers, global_entity, a plain
// entity); the entities are made, linked by fixup, asked for their target positions and triggered with every mode,
// and the level is stepped a few frames. A fatal end (an unknown name or mode) is an outcome; a crash or a sanitizer
// report is a find.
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
#include "game/scripts/world/sl_global_entity.h"
#include "game/scripts/world/sl_initexit.h"
#include "game/scripts/world/sl_level.h"
#include "level/xlev1_load.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_nat_hooks.h"
#include "natives/xsl_nat_lev1load.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"

namespace {

constexpr uint32_t kLevel = 0x00007200;
constexpr size_t kMaxEntities = 12;
constexpr size_t kMaxProps = 16;
constexpr const char* kClasses[] = {"trigger_and",    "trigger_or",       "trigger_delay", "trigger_count",
                                    "trigger_random", "trigger_sequence", "global_entity", "plain"};

using entityfuzz::split;

tools::Lev1Builder levelOf(std::string_view input) {
  tools::Lev1Builder b = tools::lev1OneRoom();
  size_t made = 0;
  for (std::string_view line : split(input, '\n')) {
    if (made == kMaxEntities || line.empty()) continue;
    const unsigned char pick = static_cast<unsigned char>(line[0]);
    tools::Lev1Entity e{.className = kClasses[pick % std::size(kClasses)]};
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

// Makes the objects, links them and exercises them; a fatal end throws out of here.
void exercise() {
  auto* level = SL_new<o_level>();
  auto* clock = SL_new<o_levelNetwork>(static_cast<TXslObject*>(nullptr));
  for (int i = 0; i < fA_lev1entities(); ++i) {
    level->entity = i;
    const uint32_t key = fB_lev1entityclass(i);
    if (key == GLcrc32("plain")) SL_new<o_baseentity>(i);
    for (const char* cls : kClasses)
      if (key == GLcrc32(cls) && key != GLcrc32("plain")) SL_newByName(cls, static_cast<TXslObject*>(level));
  }
  std::vector<uint32_t> globals;
  for (int i = 0; i < fA_lev1entities(); ++i) {
    TXslObject* o = SL_resolve(fB_lev1entitygetdescr(i));
    if (o && GLslcppObjectIsA(o, "global_entity")) globals.push_back(SL_handle(o));
  }
  for (uint32_t h : globals)
    if (TXslObject* o = SL_resolve(h)) SL_call(o, slot_global_fixup);
  for (uint32_t h : globals)
    if (auto* o = static_cast<o_global_entity*>(SL_resolve(h))) SL_call(o, slot_global_makeTargetPosList, o->index);
  for (int mode = 0; mode <= 50; ++mode)
    for (uint32_t h : globals)
      if (TXslObject* o = SL_resolve(h)) SL_call(o, slot_baseentity_trigger, static_cast<TXslObject*>(nullptr), mode);
  for (unsigned frame = 1; frame <= 8; ++frame) {
    clock->levelTime += 0.5f;
    GLslcppStepObjects(1000 + 500 * frame, 1, 6);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  entityfuzz::startGameOnce();
  if (size > 4096) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  entityfuzz::startInput(8 * 1024 * 1024, false);
  entityfuzz::runBuiltLevel(
      kLevel, [&] { return levelOf(input); }, exercise);
  entityfuzz::endInput();
  return 0;
}
