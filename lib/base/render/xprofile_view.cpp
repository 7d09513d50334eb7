// Profile bar view.
#include "render/xprofile_view.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/xprofile_bar.h"
#include "render/xbuf_color.h"
#include "render/xfont.h"

namespace xprofile_view {
namespace {

// Draws the profile bars as a text list: GLprofileBarViewAll collects pointers to them, sorts
// these with lessByName and prints one line each.
bool lessByName(const CXprofileBar* a, const CXprofileBar* b) {
  const char* x = a->name;
  const char* y = b->name;
  for (; *x && *y; ++x, ++y) {
    const int cx = std::tolower(static_cast<unsigned char>(*x)), cy = std::tolower(static_cast<unsigned char>(*y));
    if (cx != cy) return cx < cy;
  }
  // A name that is the start of another sorts first; equal names give false, as the sort requires
  // of its comparison.
  return *x == 0 && *y != 0;
}

}  // namespace
}  // namespace xprofile_view

void GLprofileBarViewAll(CXbuf& buf) {
  using namespace xprofile_view;
  std::vector<const CXprofileBar*> bars;
  int width = 0;
  for (const CXprofileBar* b = GLprofileBarFirst(); b; b = GLprofileBarNext(b)) {
    bars.push_back(b);
    width = std::max(width, int(std::strlen(b->name)));
  }
  std::stable_sort(bars.begin(), bars.end(), lessByName);
  const unsigned white = GLbufColorRGB(buf, 255, 255, 255);
  const unsigned black = GLbufColorRGB(buf, 0, 0, 0);
  int y = 10;
  for (const CXprofileBar* b : bars) {
    char line[256];
    // Padding stops at 200 columns, so padded name, space and 8-column value take 209 of the 256
    // bytes.
    std::snprintf(line, sizeof line, "%-*s %8.2f", std::min(width, 200), b->name, double(b->average()));
    GLfontPuts4x8(buf, CXpoint{10, y}, line, white, black);
    y += 8;
  }
}
