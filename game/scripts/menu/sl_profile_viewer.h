// `profile_viewer`: the developer's switch of the host's profile view. F1 shows or hides the view, F2 and F3 move
// the selected bar (the view's page) down and up.
#pragma once

#include "script/xsl_kit.h"

struct o_profile_viewer : o_loadsaveobject {};

inline constexpr int kProfileViewerPriority = 9;

void SLregisterProfileViewer();
