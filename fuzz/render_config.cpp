// Fuzz target: a driver's stored mode list and the stored "default" driver id, read back through the choice
// dialog's reader, its opening selection and the unseen choice. Input: a 16-bit length, that many bytes of
// mode list, then the "default" bytes.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/xregistry.h"
#include "debug/lib/libmain.h"
#include "platform/dialog.h"
#include "platform/settings_root.h"
#include "render/xrender.h"
#include "render/xrender_choose.h"

namespace {

void quiet(const char*, ...) {}

// A hardware and a software driver, each with a few modes, and the store in a temporary folder.
void drivers(unsigned) {
  const struct {
    const char* name;
    bool hardware;
    unsigned memory;
  } drivers[] = {{"display/Device", true, 16u << 20}, {"KRZ", false, 4u << 20}};
  for (const auto& s : drivers) {
    XRender::tRenderer* r = XRender::add();
    std::snprintf(r->name, sizeof r->name, "%s", s.name);
    r->info.hardware = s.hardware;
    r->info.zBuffer = r->info.z32 = r->info.truecolor = true;
    r->videoMemory = s.memory;
    for (const unsigned wh : {320u << 16 | 200u, 640u << 16 | 480u, 800u << 16 | 600u, 1024u << 16 | 768u})
      XRender::addMode(*r, wh >> 16, wh & 0xFFFF, kDepth16);
  }
}

bool setUp() {
  D_safelog = quiet;
  // A memory file system where there is one: every store write is flushed to its disk.
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
  static const std::string folder = (base / ("quelm-fuzz-render-config-" + std::to_string(getpid()))).string();
  std::atexit([] { std::filesystem::remove_all(folder); });
  static platform::FolderSettingsRoots roots(folder);
  platform::settingsRootsSeam().install(&roots);
  GLregistryInit("Quelm", 1, true);
  GLrenderAddEnumerator(1, 0, drivers);
  GLrenderInit(0u);
  return true;
}

// Every record is an allowed mode of the driver, once, and the selection points at a record.
void checkRebuilt(int driver, const TXrenderConfig& cfg) {
  if (cfg.count < 0 || cfg.count > kRenderConfigMax) __builtin_trap();
  if (cfg.selected < -1 || cfg.selected >= cfg.count || (cfg.count > 0 && cfg.selected < 0)) __builtin_trap();
  for (int i = 0; i < cfg.count; ++i) {
    const TXrenderConfigMode& m = cfg.mode[i];
    if (!XRenderChoose::modeAllowed(driver, m.width, m.height) || GLrenderFind(driver, m.width, m.height) < 0)
      __builtin_trap();
    if (XRenderChoose::findMode(cfg, m.width, m.height) != i) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setUp();
  (void)ready;
  if (size < 2) return 0;
  const size_t split = std::min(size - 2, size_t(data[0] | data[1] << 8));
  const uint8_t* config = data + 2;
  const uint8_t* name = config + split;
  const size_t nameSize = size - 2 - split;
  for (int d = 0; d < XRender::nrRend; ++d)
    GLregistryWrite("renderInit", XRenderChoose::renderId(d).c_str(), config, unsigned(split), 3);
  GLregistryWrite("renderInit", "default", name, unsigned(nameSize), 1);

  if (XRenderChoose::readDefault().size() > 100) __builtin_trap();
  for (int d = 0; d < XRender::nrRend; ++d) {
    TXrenderConfig cfg;
    XRenderChoose::readModeConfig(d, cfg);
    checkRebuilt(d, cfg);
  }
  const int opening = XRenderChoose::openingDriver();
  if (opening < 0 || opening >= XRender::nrRend) __builtin_trap();
  // The unseen choice, then the dialog confirmed as it opened (the headless dialogs): both answer a mode of the
  // chosen driver.
  for (const bool skip : {true, false}) {
    platform::ScriptedDialogs confirm;
    platform::ScopedBackend<platform::Dialogs> scoped(platform::dialogsSeam(), confirm);
    GLrenderChooseSkip = skip;
    int mode = -1, flags = -1;
    const int driver = GLrenderChoose(nullptr, mode, flags);
    unsigned w = 0, h = 0;
    if (driver >= 0 && (driver != opening || !GLrenderEnum(driver, mode, w, h) || (flags & ~0x43))) __builtin_trap();
  }
  GLrenderChooseSkip = false;
  return 0;
}
