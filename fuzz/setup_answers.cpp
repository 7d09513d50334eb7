// Fuzz target: the installer's answers files, read and played against a menu-folder page, the abort
// question, a yes/no question and the folder browser. Fatal errors are the answer to bad input and are
// caught; a played page must keep its selections inside its lists.
#include "setup/lib/setup_answers.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "debug/lib/libmain.h"
#include "platform/disks.h"
#include "setup/lib/setup_browse.h"
#include "tools/lib/bit/engine_session.h"

namespace {

void quietLog(const char*, ...) {}

void checkSelections(const setup::PageState& page) {
  for (const setup::ControlState& c : page.controls)
    if (c.selection >= int(c.items.size()) || c.selection < -1) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  D_safelog = quietLog;
  const tools::ThrowOnFatal fatal;
  platform::TableDisks disks({{{"/nonexistent-quelm-fuzz", "/dev/x", "ext4", platform::MountKind::fixed}, 100},
                              {{"/nonexistent-quelm-fuzz/net", "host:/x", "nfs", platform::MountKind::network}, 0}});
  const platform::ScopedBackend<platform::Disks> scopedDisks(platform::disksSeam(), disks);
  try {
    setup::ScriptedUi ui(setup::ParseAnswers(std::string(reinterpret_cast<const char*>(data), size)));
    setup::StringTable strings;
    setup::PageState page = setup::PageState::FromLayout(*setup::FindPageSpec(setup::kMenuFolderPage));
    page.find(setup::kFolderList)->items = {{"root", 0, true, {}}, {"a", 1, false, {}}};
    for (int i = 0; i < 4; ++i) {
      ui.runPage(page);
      checkSelections(page);
    }
    setup::PageState question = setup::PageState::FromLayout(*setup::FindPageSpec(setup::kAbortDialog));
    ui.confirmAbort(question);
    ui.ask("text", "caption");
    setup::BrowseState browser(strings, "/nonexistent-quelm-fuzz/Quelm");
    ui.browse(browser);
    checkSelections(browser.page());
  } catch (const tools::FatalError&) {
  }
  return 0;
}
