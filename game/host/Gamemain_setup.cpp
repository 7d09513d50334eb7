// Game host set-up: the script classes and render drivers registered, the render choice, the window's end.
#include <cstdio>
#include <string>

#include "game/host/Gamemain.h"
#include "game/scripts/root/sl_root.h"
#include "game/scripts/world/sl_initexit.h"
#include "game/scripts/world/sl_world.h"
#include "render/opengl/xrender_ogl.h"
#include "render/soft/xrender_krx.h"
#include "render/soft/xrender_krz.h"
#include "render/xrender.h"
#include "render/xrender_choose.h"
#include "render/xrender_rec.h"

void GLhostRegister(bool headless) {
  GLgameAddRootClasses();
  GLgameAddHostClasses();
  GLrenderOGLRegister();
  GLrenderKRXRegister();
  GLrenderKRZRegister();
  if (headless) GLrenderRecRegister();
}

namespace {

// "display/OpenGL, KRX, KRZ": the drivers a --driver may name.
std::string driverNames() {
  std::string names;
  for (int i = 0; const TXrenderInfo* info = GLrenderEnum(i); ++i)
    names += (names.empty() ? "" : ", ") + std::string(info->name ? info->name : "?");
  return names;
}

// "640x480, 800x600": the full-screen modes of a driver.
std::string modeNames(int driver) {
  std::string names;
  unsigned w = 0, h = 0;
  for (int m = 0; GLrenderEnum(driver, m, w, h); ++m)
    names += (names.empty() ? "" : ", ") + std::to_string(w) + "x" + std::to_string(h);
  return names.empty() ? "none" : names;
}

int refuse(const std::string& message) {
  std::fprintf(stderr, "quelm: %s\n", message.c_str());
  return kHostExitRefused;
}

}  // namespace

int GLhostChooseRenderer() {
  TXhostState& h = GLhost();
  const TXhostOptions& o = h.options;
  std::string name = o.driver;
  if (name.empty() && o.headless) name = "REC";
  if (name.empty()) {
    h.driver = GLrenderChoose(h.hWnd, h.mode, h.renderFlags);
    return h.driver >= 0 ? -1 : 0;
  }
  // A driver named on the command line: no dialog, the stored choice untouched.
  h.driver = GLrenderFind(name.c_str());
  if (h.driver < 0) return refuse("no driver " + name + "; the drivers are " + driverNames());
  const unsigned w = o.modeWidth ? o.modeWidth : 640, ht = o.modeHeight ? o.modeHeight : 480;
  if (o.headless) {
    GLrenderRec().width = w;
    GLrenderRec().height = ht;
  }
  h.mode = GLrenderFind(h.driver, w, ht);
  if (h.mode < 0 && !o.window)
    return refuse(name + " has no mode " + std::to_string(w) + "x" + std::to_string(ht) + "; its modes are " +
                  modeNames(h.driver));
  h.resX = int(w), h.resY = int(ht);
  return -1;
}

void GLhostCloseWindow() {
  TXhostState& h = GLhost();
  if (!h.hWnd) return;
  platform::windowSystem().destroy(h.hWnd);
  h.hWnd = nullptr;
}
