// Scene drawing: texture animation step, camera list, split-screen viewports, the 2D pass.
#include "game/host/Display.h"

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/xtime.h"
#include "game/host/Gamemain.h"
#include "game/host/logwindow.h"
#include "game/scripts/menu/sl_hud_text.h"
#include "game/scripts/root/sl_root.h"
#include "level/xlev1_decal.h"
#include "model/xspr3_texanim.h"
#include "render/xbuf.h"
#include "render/xfont.h"
#include "render/xrender.h"
#include "script/xsl_cpp.h"

namespace {

// An oldTime of 0 means there is no previous frame to measure from; startTime counts only once
// started is set.
struct DisplayState {
  unsigned oldTime = 0;
  unsigned startTime = 0;
  bool started = false;
};

DisplayState& state() {
  static DisplayState s;
  return s;
}

// Right-aligned in the bottom corner at 4 pixels a character: the 35 characters of the current
// version text take 140 pixels, so on a 640 x 480 buffer it starts at 500, 472.
void drawBanner(const CXbuf& buf) {
  char text[64];
  std::snprintf(text, sizeof text, "Quelm Version %s", kQuelmVersion);
  const int length = int(std::strlen(text));
  GLfontPuts4x8(buf, CXpoint{buf.width - 4 * length, buf.height - 8}, text, 0xFFFFFFFFu, 0);
}

// The back buffer is the target of fonts and blits only while it is locked here. The priority-9
// objects draw first, so the banner and the log window lie over them. Without a buffer those
// objects are not stepped either.
void pass2D(unsigned gameTime, bool bannerRunning, bool logVisible) {
  std::unique_ptr<CXbuf> buf = GLrenderFunc.GetBackBuffer();
  if (!buf) return;
  buf->lock();
  CXfont::curDefault = buf.get();
  GLblitBuf(buf.get());
  GLslcppStepObjects(gameTime, 9, 9);
  if (bannerRunning) drawBanner(*buf);
  if (logVisible) GLlogwindowDraw(*buf);
  // Both globals point into a buffer this function owns, so they must be cleared before it is
  // released on return.
  GLblitBuf(nullptr);
  CXfont::curDefault = nullptr;
  buf->unlock();
}

}  // namespace

TXcamBase& GLdisplayCamBase() {
  static TXcamBase base;
  return base;
}

CXvec3& GLdisplayPos() {
  static CXvec3 pos;
  return pos;
}

// Takes the smallest square grid that holds n, then halves the rows if that still suffices: 2
// cameras give 2 x 1, 3 give 2 x 2, 5 give 3 x 3.
void GLdisplayGrid(int n, int& columns, int& rows) {
  columns = 1;
  while (columns * columns < n) ++columns;
  rows = columns * (columns / 2) >= n ? columns / 2 : columns;
  // With n = 0 the halving gives 0 rows; callers divide by the rows, so at least one is kept.
  if (rows < 1) rows = 1;
}

std::vector<TXsplitView> GLdisplayViewports(int n, int width, int height, bool logVisible) {
  int c = 1, r = 1;
  GLdisplayGrid(n, c, r);
  std::vector<TXsplitView> views;
  for (int k = 0; k < n; ++k) {
    const int column = k % c, row = k / c;
    TXsplitView v;
    // Each size is the difference of two rounded edges, so neighbours meet without a gap: a width
    // of 641 in two columns gives 320 and 321.
    v.x0 = width * column / c;
    v.width = width * (column + 1) / c - v.x0;
    v.y0 = height * row / r;
    v.height = height * (row + 1) / r - v.y0;
    if (logVisible) {
      const int h2 = height / 2, w2 = width / 2;
      v.y0 = h2 * row / r;
      v.height = h2 * (row + 1) / r - v.y0;
      // A single camera is a square grid too: at 640 x 480 it gets x 320, width 320, height 240.
      // Two cameras, 2 x 1, keep their full-width columns.
      if (r == c) {
        v.x0 = w2 + w2 * column / c;
        v.width = w2 * (column + 1) / c - w2 * column / c;
      }
    }
    views.push_back(v);
  }
  return views;
}

bool GLdisplayViewsCoverScreen(int n, bool levelLoaded, bool drawLevel, int viewMode, bool logVisible) {
  int c = 1, r = 1;
  GLdisplayGrid(n, c, r);
  // Three cameras in a 2 x 2 grid leave one cell that no view paints, so the count must fill the
  // grid exactly.
  return levelLoaded && drawLevel && viewMode == 0 && c * r == n && !logVisible;
}

bool GLdisplay2DPass(bool levelLoaded, bool bannerRunning, bool logVisible, bool drawLevel) {
  return !levelLoaded || bannerRunning || logVisible || !drawLevel;
}

void GLdisplayReset() { state() = DisplayState{}; }

void drawCurrentScene(unsigned subTick) {
  TXhostState& h = GLhost();
  DisplayState& s = state();
  const auto renderStart = std::chrono::steady_clock::now();
  const unsigned gameTime = GLtimeGet() - subTick;
  // Runs before the world check, so texture animation and decals keep pace with game time even
  // when nothing is drawn. The first frame after a reset has no interval and is skipped.
  if (s.oldTime != 0) {
    const unsigned dt = gameTime - s.oldTime;
    GLspr3GlobalTexAnimStep(float(dt) * 0.001f);
    GLlev1DecalStep(dt);
  }
  s.oldTime = gameTime;
  TXslObject* world = GLslcppEnumObject(1);
  if (!world || !GLslcppObjectIsA(world, "world")) return;

  GLrenderFunc.Begin();
  GLrenderFunc.StateCulling(false);
  std::vector<TXslObject*> cameras;
  // Visibility is cleared for every base before any view; drawing a view then marks the ones it
  // shows.
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) {
    if (GLslcppObjectIsA(o, "camera"))
      cameras.push_back(o);
    else if (GLslcppObjectIsA(o, "base"))
      static_cast<o_base*>(o)->flags &= ~kBaseVisible;
  }
  const int n = int(cameras.size());
  const bool logVisible = GLlogwindowVisible();
  const bool levelLoaded = GLhostHooks().levelLoaded();
  GLrenderFunc.Clear(GLdisplayViewsCoverScreen(n, levelLoaded, h.bDrawLevel, GLrenderFunc.GetViewMode(), logVisible));
  unsigned w = 0, ht = 0;
  GLrenderFunc.Size(w, ht);
  const std::vector<TXsplitView> views = GLdisplayViewports(n, int(w), int(ht), logVisible);
  for (int k = 0; k < n; ++k) {
    const TXsplitView& v = views[size_t(k)];
    if (k == 0) {
      const o_camera* cam = static_cast<const o_camera*>(cameras[0]);
      // Words 10..12 of the camera object hold its position.
      GLdisplayPos() =
          CXvec3{std::bit_cast<float>(cam->w7[3]), std::bit_cast<float>(cam->w7[4]), std::bit_cast<float>(cam->w7[5])};
    }
    // The view reads its rectangle from this shared record, so it must be filled before the hook
    // is called.
    TXcamBase& base = GLdisplayCamBase();
    base.halfWidth = float(v.width) * 0.5f;
    base.halfHeight = float(v.height) * 0.5f;
    base.centreX = float(v.x0) + float(v.width) * 0.5f;
    base.centreY = float(v.y0) + float(v.height) * 0.5f;
    base.aspect = float(v.width) / float(v.height);
    // A handle is passed because script objects are stepped inside a view; the view resolves it
    // again and draws nothing if the camera is gone.
    GLhostHooks().drawCamView(SL_handle(cameras[size_t(k)]), k == 0, subTick);
  }
  // The screen texts stepped in the views (goal lines, subtitles, countdown, status log) wrote nothing yet.
  GLhudWriteKeptText();

  // The banner counts game time from the first frame drawn, so fixed-step runs repeat.
  if (!s.started) {
    s.startTime = gameTime;
    s.started = true;
  }
  // The unsigned difference makes the banner show at 9999 ms and vanish at 10000.
  const bool bannerRunning = h.bBanner && gameTime - s.startTime < kBannerMs;
  if (GLdisplay2DPass(levelLoaded, bannerRunning, logVisible, h.bDrawLevel))
    pass2D(gameTime, bannerRunning, logVisible);
  GLrenderFunc.End();
  h.timeRender = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - renderStart).count();
}
