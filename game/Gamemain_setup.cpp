// Game host set-up: the script classes and render drivers registered, the render choice, the window's end.
#include "game/Gamemain.h"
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

bool GLhostChooseRenderer() {
  TXhostState& h = GLhost();
  const TXhostOptions& o = h.options;
  std::string name = o.driver;
  if (name.empty() && o.headless) name = "REC";
  if (name.empty()) {
    h.driver = GLrenderChoose(h.hWnd, h.mode, h.renderFlags);
    return h.driver >= 0;
  }
  // A driver named on the command line: no dialog, the stored choice untouched.
  h.driver = GLrenderFind(name.c_str());
  if (h.driver < 0) return false;
  const unsigned w = o.modeWidth ? o.modeWidth : 640, ht = o.modeHeight ? o.modeHeight : 480;
  if (o.headless) {
    GLrenderRec().width = w;
    GLrenderRec().height = ht;
  }
  h.mode = GLrenderFind(h.driver, w, ht);
  if (h.mode < 0 && !o.window) return false;
  h.resX = int(w), h.resY = int(ht);
  return true;
}

void GLhostCloseWindow() {
  TXhostState& h = GLhost();
  if (!h.hWnd) return;
  platform::windowSystem().destroy(h.hWnd);
  h.hWnd = nullptr;
}
