// Fuzz target: enemy definitions and the level values placed on them. The input is split at NUL bytes into two
// ".enemy" texts and the level entity's "key=value;..." properties; the texts are read into the enemy bank as the
// game reads them, every group is made through createEnemy and given the entity's overrides on a one-entity built
// level (the hostage class takes its own keys: "typ", pose, crumbling, beam-out targets; the hunter its weapon
// pairs), an enemy generator is made with the same properties, the three turrets read the same properties as their
// level values (mount, angle, distances, fire rhythm, aim, view, speeds), and the level is stepped. A fatal end (a bad
// file, an unknown class, a loop, an unknown target) is an outcome; a hang, a crash or a sanitizer report is a find.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/xcrc32.h"
#include "core/xmem.h"
#include "core/xrandom.h"
#include "data/xbit.h"
#include "data/xconfig.h"
#include "debug/lib/libmain.h"
#include "entity_fuzz_support.h"
#include "game/scripts/enemies/sl_base_turret.h"
#include "game/scripts/enemies/sl_enemy_factory.h"
#include "game/scripts/world/sl_initexit.h"
#include "game/scripts/world/sl_level.h"
#include "natives/xsl_nat_hooks.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/level/lev1_fixtures.h"

namespace {

constexpr uint32_t kLevel = 0x00007E57;
constexpr size_t kMaxProps = 24;
constexpr size_t kMaxGroups = 32;

using entityfuzz::split;

std::vector<std::pair<std::string, std::string>> propsOf(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> props;
  for (std::string_view prop : split(text, ';')) {
    const size_t eq = prop.find('=');
    if (eq == std::string_view::npos || eq == 0 || props.size() == kMaxProps) continue;
    props.emplace_back(std::string(prop.substr(0, eq)), std::string(prop.substr(eq + 1)));
  }
  return props;
}

std::vector<uint32_t> groups() {
  std::vector<uint32_t> out;
  const unsigned char* block = GLconfigBlock(kEnemyBank);
  if (!block) return out;
  const unsigned char* payload = block + block[0];
  const auto u32 = [](const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  };
  for (uint32_t g = 0; g < u32(payload + 4) && out.size() < kMaxGroups; ++g) out.push_back(u32(payload + 8 + g * 8));
  return out;
}

// Each group made and overridden by the entity; then the generator and a few frames.
void exercise() {
  auto* level = SL_new<o_level>();
  auto* clock = SL_new<o_levelNetwork>(static_cast<TXslObject*>(nullptr));
  level->entity = 0;
  for (const uint32_t g : groups()) {
    r_vector at{10, -2, 10};
    fC_modifyEnemy(fD_createEnemy(at, 0, g), level);
  }
  level->entity = 1;
  SL_newByName("func_enemygen", static_cast<TXslObject*>(level));
  level->entity = 2;
  for (const char* turret : {"e_turret1", "e_turret2", "e_turret3"}) {
    r_vector at{12, -2, 12};
    if (TXslObject* t = SL_newByName<r_vector&, int>(turret, at, int(0xA000FC71u)))
      fC_readBaseTurretValueFromLoader(t, level);
  }
  for (unsigned frame = 1; frame <= 6; ++frame) {
    clock->levelTime += 0.7f;
    GLslcppStepObjects(1000 + 700 * frame, 1, 6);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  entityfuzz::startGameOnce();
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("fuzz_enemy_defs_" + std::to_string(getpid()));
  if (size > 16384) return 0;
  const std::vector<std::string_view> parts = split(std::string_view(reinterpret_cast<const char*>(data), size), '\0');
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (size_t i = 0; i < 2; ++i)
    std::ofstream(dir / ("d" + std::to_string(i) + ".enemy"), std::ios::binary)
        << (i < parts.size() ? std::string(parts[i]) : std::string());
  const std::string props = parts.size() > 2 ? std::string(parts[2]) : std::string();
  entityfuzz::startInput(8 * 1024 * 1024, false);
  bool bank = false;
  {
    const tools::ThrowOnFatal fatalThrows;
    try {
      GLconfigExtRead(kEnemyBank, (dir.string() + "/*.enemy").c_str());
      bank = true;
    } catch (const tools::FatalError&) {
    }
  }
  if (bank)
    entityfuzz::runBuiltLevel(
        kLevel,
        [&] {
          tools::Lev1Builder b = tools::lev1OneRoom();
          b.addEntity({.className = "e_bishop", .props = propsOf(props)});
          auto gen = propsOf(props);
          gen.emplace_back("origin", "4096 4096 256");
          b.addEntity({.className = "func_enemygen", .props = std::move(gen)});
          auto turret = propsOf(props);
          turret.emplace_back("origin", "384 384 64");
          b.addEntity({.className = "e_turret2", .props = std::move(turret)});
          return b;
        },
        exercise);
  configReadExit();
  entityfuzz::endInput();
  return 0;
}
