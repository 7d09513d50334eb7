// Fuzz target: the key page over outside signal names, modes and stored bindings. The first byte chooses the
// category (its value mod 5) and the row that hears a key (the rest of it), the next two the key the capture
// hears (device, object index), the fourth the cursor's x (a signed byte, sixteenths). The rest are lines:
// "=NAME<tab>BYTES" stores BYTES as NAME's binding in the settings store, any other line defines a signal (two bytes of
// number, one of mode, then the name). The stored bindings are loaded as the world loads them, the page lists the
// category, every row is clicked, a capture is answered and saved. Never fatal; every row the page lists has its table
// row, and a click outside the list changes nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/xregistry.h"
#include "debug/lib/libmain.h"
#include "game/host/Gamemain.h"
#include "game/scripts/menu/sl_keyconfig.h"
#include "game/scripts/world/sl_initexit.h"
#include "input/xinput.h"
#include "platform/input_scripted.h"
#include "platform/settings_root.h"
#include "script/xsl_cpp.h"

namespace {

void quietLog(const char*, ...) {}

// The game's classes, a settings store in a folder of its own (removed at the end) and a keyboard, a mouse and a
// pad, made once.
void prepare() {
  static const bool ready = [] {
    // In memory where there is a shared-memory folder: every capture saves the bindings, each file synced.
    static char name[] = "/dev/shm/fuzz_key_config_XXXXXX";
    static char fallback[] = "/tmp/fuzz_key_config_XXXXXX";
    const char* made = mkdtemp(name);
    if (!made) made = mkdtemp(fallback);
    if (!made) std::abort();
    static const std::string folder = made;
    std::atexit([] { std::filesystem::remove_all(folder); });
    static platform::FolderSettingsRoots roots(folder);
    platform::settingsRootsSeam().install(&roots);
    GLregistryInit("QuelmKeyConfigFuzz", 1, true);
    static platform::ScriptedInput input;
    input.addKeyboard();
    input.addMouse();
    input.addJoystick({1, 2, 3, 4, 5, 6, 7, 8}, "Pad");
    platform::inputSeam().install(&input);
    GLinputInit(nullptr, nullptr);
    GLgameAddHostClasses();
    GLslcppInit();
    return true;
  }();
  (void)ready;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

void applyLine(std::string_view line) {
  if (!line.empty() && line[0] == '=') {
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return;
    const std::string name(line.substr(1, tab - 1));
    const std::string_view value = line.substr(tab + 1);
    if (!name.empty()) GLregistryWrite("inputSig", name.c_str(), value.data(), unsigned(value.size()), 3);
    return;
  }
  if (line.size() < 3) return;
  const int sig = ((uint8_t(line[0]) << 8) | uint8_t(line[1])) % kInputSignals;
  const std::string name(line.substr(3));
  GLinputSigDef(sig, name.c_str(), int(int8_t(line[2])));
}

[[noreturn]] void fault() { __builtin_trap(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  D_safelog = quietLog;
  prepare();
  if (size < 4) return 0;
  GLinputSigClear();
  GLregistryDeleteAll("inputSig");
  const int category = data[0] % 5;
  const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
  for (std::string_view line : lines(text)) applyLine(line);
  GLinputConfigLoad();

  auto* page = static_cast<o_optionsCKeysMenu3d*>(SL_newByName("optionsCKeysMenu3d", category));
  if (!page) fault();
  const int rows = page->entries.size();
  const o_custom_text* table = page->table.get();
  // The listed rows, then the message row.
  if (!table || table->rows.size() != rows + 1) fault();
  page->cursorX = float(int8_t(data[3])) / 16.0f;
  TXhostState& host = GLhost();
  // Every row clicked; the row the first byte names (over the category) also hears the key and saves.
  const int captured = rows > 0 ? data[0] / 5 % rows : -1;
  for (int row = -2; row < rows + 3; ++row) {
    page->capturing = 0;
    page->cursorY = GLkeyRowCursorY(row);
    SL_call(page, slot_optionsCKeysMenu3d_defzeile_angeklickt, GLkeyRowAt(page->cursorY));
    const bool inList = row >= 0 && row < rows;
    if (!inList && page->capturing) fault();
    if (!page->capturing || row != captured) continue;
    host.bGotInputCheck = true;
    host.nInputCheckRes = 1;
    host.nInputCheckDev = data[1] % kInputDevices;
    host.nInputCheckObj = data[2];
    SL_call(page, slot_optionsCKeysMenu3d_get_fxx);
    host.bGotInputCheck = false;
    if (page->entries.size() != rows) fault();
  }
  SL_call(page, slot_optionsCKeysMenu3d_werte_zuruecksetzen);
  SL_call(page, slot_menu_parent3d_removeSelf);
  GLslcppDestroyAllObjects();
  SL_collect();
  return 0;
}
