// The profile switch: reads the key pushed last in this update and drives the host's profile view and its page.
// The page goes back to 0 only while the view is off, so F2 and F3 move it while it is shown.
#include "game/scripts/menu/sl_profile_viewer.h"

#include <algorithm>

#include "core/xcrc32.h"
#include "core/xprofile_bar.h"
#include "game/host/Gamemain.h"
#include "natives/xsl_natives.h"

namespace {

constexpr uint32_t kKeyF1 = 0x100003Bu, kKeyF2 = 0x100003Cu, kKeyF3 = 0x100003Du;

int barCount() {
  int n = 0;
  for (CXprofileBar* b = GLprofileBarFirst(); b; b = GLprofileBarNext(b)) ++n;
  return n;
}
void movePage(int by) {
  TXhostState& h = GLhost();
  const int n = barCount();
  h.profileBar = n == 0 ? -1 : std::clamp(std::max(h.profileBar, 0) + by, 0, n - 1);
}

o_profile_viewer* fA_profile_viewer__666init(o_profile_viewer* self) { return self; }

void s1_profile_viewer_start(o_profile_viewer*) {
  TXhostState& h = GLhost();
  if (!h.bViewProf) h.profileBar = barCount() == 0 ? -1 : 0;
  switch (fA_keypushedlast()) {
    case kKeyF1:
      h.bViewProf = !h.bViewProf;
      break;
    case kKeyF2:
      movePage(-1);
      break;
    case kKeyF3:
      movePage(1);
      break;
    default:
      break;
  }
}

}  // namespace

void SLregisterProfileViewer() {
  if (GLslcppClassFind(GLcrc32("profile_viewer"))) return;
  SLclass<o_profile_viewer>("profile_viewer", kProfileViewerPriority)
      .init<&fA_profile_viewer__666init>()
      .state<nullptr, &s1_profile_viewer_start>("start")
      .add();
}
