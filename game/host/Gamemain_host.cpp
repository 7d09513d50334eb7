// Game host: start-up in a fixed order, world creation, the frame loop pass with its phase timings and the
// deferred world save and load, and shutdown in reverse order.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/xmem.h"
#include "core/xoptions.h"
#include "core/xprofile_bar.h"
#include "core/xregistry.h"
#include "core/xtime.h"
#include "cutscene/xcut1.h"
#include "data/xbit.h"
#include "data/xbitdata.h"
#include "data/xconfig.h"
#include "data/xqv7r_sim.h"
#include "debug/lib/libmain.h"
#include "game/host/Display.h"
#include "game/host/Display_view.h"
#include "game/host/Gamemain.h"
#include "game/host/Gamemain_window.h"
#include "game/host/logwindow.h"
#include "game/physics/moves.h"
#include "game/scripts/player/sl_player_fire.h"
#include "game/scripts/root/sl_demo.h"
#include "game/scripts/shots/sl_shot_tally.h"
#include "game/scripts/world/sl_initexit.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_damp.h"
#include "game/natives/sl_marker.h"
#include "input/xinput.h"
#include "level/xlev1_load.h"
#include "model/xspr3_format.h"
#include "natives/xsl_nat_hooks.h"
#include "natives/xsl_nat_lev1load.h"
#include "network/xnetwork.h"
#include "platform/events.h"
#include "platform/notifier.h"
#include "platform/present.h"
#include "render/opengl/xrender_ogl.h"
#include "render/xbuf.h"
#include "render/xconsole.h"
#include "render/xdxhelp.h"
#include "render/xfont.h"
#include "render/xprofile_view.h"
#include "render/xrender.h"
#include "render/xrender_choose.h"
#include "render/xrender_clut.h"
#include "render/xrender_rec.h"
#include "script/xsl_config_records.h"
#include "script/xsl_cpp.h"
#include "sound/xcd.h"
#include "sound/xmixer.h"
#include "sound/xsound_a3d.h"

namespace {

// The profile bars of the frame phases.
struct PhaseBars {
  CXprofileBar fps{"FPS", 0, 50, 0, nullptr};
  CXprofileBar misc{"Time: misc [ms]", 0, 1000, 0, nullptr};
  CXprofileBar render{"Time: render [ms]", 0, 1000, 0, nullptr};
  CXprofileBar swap{"Time: swap [ms]", 0, 1000, 0, nullptr};
  CXprofileBar physics{"Time: physics [ms]", 0, 1000, 0, nullptr};
  CXprofileBar input{"Time: input [ms]", 0, 1000, 0, nullptr};
  CXprofileBar sound{"Time: repeat sound [ms]", 0, 1000, 0, nullptr};
  CXprofileBar logic{"Time: logic [ms]", 0, 1000, 0, nullptr};
  CXprofileBar total{"Time: total [ms]", 0, 1000, 0, nullptr};
};

PhaseBars& bars() {
  static PhaseBars b;
  return b;
}

// Milliseconds of a phase, from the steady clock (one read per phase).
class PhaseTimer {
 public:
  PhaseTimer() : start_(std::chrono::steady_clock::now()) {}
  float ms() const {
    return std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

void gameTimeInto(unsigned& t) { t = GLtimeGet() - GLhost().subTick; }

bool objectIsWorld(TXslObject* o) { return o && GLslcppObjectIsA(o, "world"); }

// The first object that is-a initexit, or null.
TXslObject* firstInitexit() {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "initexit")) return o;
  return nullptr;
}

// A level named by --level is there before the world asks for it (-1: the demo level, always there).
bool levelExists(int level) {
  unsigned kind = 0;
  return level < 0 || (GLbitGetType(unsigned(level), 0, &kind, nullptr) && kind == kBitKindLevel);
}

// An arena has only network starts: alone it would show nothing. A host names an arena or none (the first, or
// options.txt's when that is one). Returns the exit code, or -1 to go on.
int refuseArenaUse(const TXhostOptions& options) {
  const int level = options.level;
  if (!options.netHost.empty() && level >= 0 && !GLhostIsArena(level)) {
    std::fprintf(stderr, "quelm: level 0x%x is no network arena: the arenas are 0x%x to 0x%x\n", unsigned(level),
                 unsigned(kHostFirstArena), unsigned(kHostFirstArena + kHostArenas - 1));
    return kHostExitRefused;
  }
  if (options.netHost.empty() && options.netJoin.empty() && GLhostIsArena(level)) {
    std::fprintf(stderr, "quelm: level 0x%x is a network arena: host it with --net-host NAME --level 0x%x\n",
                 unsigned(level), unsigned(level));
    return kHostExitNoLevel;
  }
  return -1;
}

// A save the store refused: the log names it, every player reads it on the quick menu's message line.
void tellSaveFailed(const std::string& name) {
  D_safelog("world: Spielstand %s nicht gespeichert\n", name.c_str());
  SLstr<32> text;
  text = "SPEICHERN FEHLGESCHLAGEN";
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "player")) SL_call(o, slot_player_writeInfo, *text.s());
}

void deferredWorldOperation() {
  TXhostState& h = GLhost();
  const int op = h.nDoLoadSave;
  h.nDoLoadSave = 0;
  const std::string name = h.loadSaveName;
  if (op == 2) {
    if (TXslObject* ie = firstInitexit()) GLinitexitSaveBegin(ie, name);
    // The slot's record is written only once its image is stored: a failed write keeps both old ones.
    const bool stored = GLslcppSaveToStore(name.c_str());
    const bool recorded = GLslConfigRecordsCommit(stored);
    if (TXslObject* ie = firstInitexit()) GLinitexitSaveEnd(ie, name);
    if (!stored || !recorded)
      tellSaveFailed(name);
    else
      D_safelog("world: Spielstand %s gespeichert\n", name.c_str());
  } else if (op == 1) {
    // The stored size is read whole; a refused image leaves the running world as it was.
    if (GLslcppLoadFromStore(name.c_str())) {
      D_safelog("world: Spielstand %s geladen\n", name.c_str());
      if (TXslObject* ie = firstInitexit()) GLinitexitLoadEnd(ie, name);
    }
  }
}

void startRenderer() {
  TXhostState& h = GLhost();
  platform::windowSystem().showCursor(true);
  GLhostMemoryReport("pre render find");
  if (h.mode < 0) h.mode = GLrenderFind(h.driver, unsigned(h.resX), unsigned(h.resY));
  GLhostMemoryReport("pre render init");
  const int flags = h.renderFlags | kRenderZBuffer;
  const bool windowed = h.options.window && !h.options.headless;
  // The size the driver is asked for, so a failure names what was tried: the window's, else the mode's.
  const unsigned width = windowed && h.options.windowWidth ? h.options.windowWidth : unsigned(h.resX);
  const unsigned height = windowed && h.options.windowHeight ? h.options.windowHeight : unsigned(h.resY);
  const bool ok = windowed ? GLrenderInitWindow(h.hWnd, h.driver, width, height, flags)
                           : GLrenderInit(h.hWnd, h.driver, h.mode, flags);
  if (!ok) {
    const TXrenderInfo* info = GLrenderEnum(h.driver);
    D_crash("Grafiktreiber %s startet nicht (%ux%u, Flags 0x%x)", info ? info->name : "?", width, height, flags);
  }
  GLhostMemoryReport("post render init");
  GLrenderClutStart(h.driver);
  GLoptionsSet("render_tex_bits", 0);
  GLconsoleInit(GLrenderFunc.GetFrontBuffer());
  unsigned w = 0, ht = 0;
  GLrenderFunc.Size(w, ht);
  h.resX = int(w), h.resY = int(ht);
}

void createWorld() {
  GLhostMemoryReport("pre world-create");
  // --level N: the options object takes it over the "load_level" of options.txt.
  if (GLoptionsGet("load_level") == kOptionUndefined) GLoptionsDefine("load_level");
  GLoptionsSet("load_level", GLhost().options.level >= 0 ? GLhost().options.level : kOptionUndefined);
  // --flythrough (and --timedemo): the demo camera flies the level instead of the player walking it.
  if (GLoptionsGet("flythrough") == kOptionUndefined) GLoptionsDefine("flythrough");
  GLoptionsSet("flythrough", GLhost().options.flythrough ? 1 : 0);
  // --gamepad: the controls come from the game controller for this run; the options file keeps its device.
  if (GLoptionsGet("gamepad") == kOptionUndefined) GLoptionsDefine("gamepad");
  GLoptionsSet("gamepad", GLhost().options.gamepad ? 1 : 0);
  GLinitexitCreate();
  GLworldCreate();
  GLhost().scriptValid = true;
  GLhostMemoryReport("post world-create");
}

void inputPhase() {
  TXhostState& h = GLhost();
  const PhaseTimer t;
  if (h.bInputCheck) {
    h.bGotInputCheck = true;
    h.nInputCheckRes = GLinputCheck(h.nInputCheckDev, h.nInputCheckObj) ? 1 : 0;
    GLinputUpdate();
    GLinputClear();
  } else {
    h.bGotInputCheck = false;
    GLinputUpdate();
    if (!h.bDoInput) GLinputClear();
  }
  h.bInputCheck = false;
  h.timeInput = t.ms();
}

void profileOverlay() {
  TXhostState& h = GLhost();
  if (h.profileBar < 0 && !h.bViewProf) return;
  std::unique_ptr<CXbuf> buf = GLrenderFunc.GetBackBuffer();
  if (!buf) return;
  buf->lock();
  if (h.bViewProf) GLprofileBarViewAll(*buf);
  if (!GLlogwindowVisible()) {
    char text[16];
    std::snprintf(text, sizeof text, "%08i", h.nFrameCounter);
    GLfontPuts4x8(*buf, CXpoint{2, h.resY - 100}, text, 0xFFFFFFFFu, 0);
  }
  buf->unlock();
}

// Keeps the pass's time with its phases; after the last timed frame prints the report.
void timedFrame(float ms) {
  TXhostState& h = GLhost();
  TXtimedemo& t = GLtimedemo();
  t.phases.total = ms;
  t.frames.push_back(t.phases);
  if (int(t.frames.size()) != h.options.timedemo) return;
  const TXrenderInfo* info = GLrenderEnum(h.driver);
  std::fputs(GLtimedemoReport(t, info && info->name ? info->name : "?", h.resX, h.resY).c_str(), stdout);
  std::fflush(stdout);
}

// A run given --until ends once its file exists: the word of a test script that the run has done its part.
bool toldToEnd(const TXhostOptions& options) {
  if (options.untilFile.empty()) return false;
  std::error_code error;
  return std::filesystem::exists(options.untilFile, error);
}

void frame() {
  TXhostState& h = GLhost();
  drawCurrentScene(h.subTick);
  GLhostHooks().calcMoves(h.subTick);

  unsigned now = 0;
  gameTimeInto(now);
  const unsigned frameTime = now - h.lastFrame;
  h.lastFrame = now;
  PhaseBars& b = bars();
  // A frame of no measurable time gives no rate sample.
  if (frameTime != 0) b.fps.value = 1000.0f / float(frameTime);
  b.total.value = float(frameTime);
  b.misc.value = float(frameTime) - h.timeRender - timePhysics - timeLogic;
  b.render.value = h.timeRender;
  b.swap.value = h.timeSwap;
  b.physics.value = timePhysics;
  b.logic.value = timeLogic;
  b.input.value = h.timeInput;
  b.sound.value = h.timeSound;
  TXtimedemoFrame& timed = GLtimedemo().phases;
  timed = TXtimedemoFrame{0, h.timeRender, 0, timePhysics, timeLogic};
  h.timeRender = h.timeSwap = h.timeInput = h.timeSound = 0;
  timePhysics = timeLogic = 0;

  profileOverlay();
  const PhaseTimer swap;
  GLrenderFunc.Swap(0, 0);
  h.timeSwap = swap.ms();
  timed.swap = h.timeSwap;
  if (GLhostNetFrameCounts(h.nFrameCounter)) ++h.nFrameCounter;
  GLprofileBarStep();

  if (!objectIsWorld(GLslcppEnumObject(1))) {
    h.scriptValid = false;
    h.quit = true;
  }
  deferredWorldOperation();
  if (h.options.frames >= 0 && h.nFrameCounter >= h.options.frames) h.quit = true;
  if (!h.quit && toldToEnd(h.options)) {
    std::printf("quelm: %s found at frame %d, the run ends\n", h.options.untilFile.c_str(), h.nFrameCounter);
    std::fflush(stdout);
    h.quit = true;
  }
}

}  // namespace

TXhostHooks& GLhostHooks() {
  static TXhostHooks hooks{&calcMoves, &drawCamView, &GLslLevelLoaded};
  return hooks;
}

void GLhostHooksReset() { GLhostHooks() = TXhostHooks{&calcMoves, &drawCamView, &GLslLevelLoaded}; }

bool GLhostVsync(const TXhostOptions& options) {
  return options.timedemo == 0 && options.frames < 0 && !options.headless;
}

TXhostState& GLhost() {
  static TXhostState state;
  return state;
}

void GLhostMemoryReport(const char* label) {
  D_safelog("##### MEM INFO [%s]\n", label);
  GLhost().memoryReports.emplace_back(label);
}

platform::NativeWindow* EXT_getHwnd() { return GLhost().hWnd; }

int GLhostStartup(const TXhostOptions& options) {
  TXhostState& h = GLhost();
  h = TXhostState{};
  h.options = options;
  h.bBanner = options.timedemo == 0;
  GLtimedemo() = TXtimedemo{};
  // Frames wait for the display's retrace, except in timed runs and runs of a fixed frame count (tests).
  const bool vsync = GLhostVsync(options);
  GLrenderOGLSwapInterval(vsync ? 1 : 0);
  platform::setPresentVsync(vsync);
  GLgameSetMainThread();
  bars();
  GLhostMemoryReport("WinMain init");
  D_ctrl(256, 0);
  if (GLdxhelpGetVersion() < 0x500) {
    platform::notifier().show("Bitte DirectX 5 oder höher installieren", "Fataler Fehler", platform::NoticeIcon::error);
    return 10;
  }
  platform::WindowSystem& ws = platform::windowSystem();
  const platform::DisplayMode desktop = ws.desktop();
  h.hWnd = ws.create("Quelm", desktop.width, desktop.height, false);
  D_addcrash(&hideWindow, "hideWindow", true);
  platform::setHostEventHandler(&GLhostWindowEvent);
  platform::setTextInput(true);

  std::string line = options.gameLine;
  if (const size_t star = line.find('*'); star != std::string::npos) {
    line.resize(star);
    GLrenderChooseSkip = true;
  }
  GLregistryInit("Quelm", 1, true);
  GLrenderInit(0x601u);
  if (const int refused = GLhostChooseRenderer(); refused >= 0) {
    GLhostCloseWindow();
    return refused;
  }
  unsigned w = 0, ht = 0;
  if (h.mode >= 0 && GLrenderEnum(h.driver, h.mode, w, ht)) h.resX = int(w), h.resY = int(ht);
  if (options.window)
    ws.setWindowed(*h.hWnd, h.options.windowWidth ? int(h.options.windowWidth) : h.resX,
                   h.options.windowHeight ? int(h.options.windowHeight) : h.resY);
  else
    ws.setFullscreen(*h.hWnd);
  ws.grabKeyboard(*h.hWnd, !options.window && !options.headless);

  h.started = true;
  GLmemInit(0x2000000);
  GLspr3Init();
  GLconfigRead(0xFFFF0FFEu, "sound.txt");
  GLconfigExtRead(0xFFFF0FFDu, "*.enemy");
  GLbitFilePath("!*.bit");
  GLbitFilePath("bit\\*.bit");
  GLbitGenAddData("dataliste.txt");
  if (!levelExists(options.level)) {
    std::fprintf(stderr, "quelm: no level 0x%x in the data\n", unsigned(options.level));
    return kHostExitNoLevel;
  }
  if (const int refused = refuseArenaUse(options); refused >= 0) return refused;
  GLsoundInit(h.hWnd, &ambDamp);
  GLmixerInit();
  GLqv7rSimInit("lev1bits.txt", nullptr, false);
  GLlev1Init();
  GLnetInit(&quelmGuid, true);
  GLcut1Init();
  GLlogwindowInit();
  GLslHooks().writeLog = &logwindowAdd;
  // The log window, and the engine's log on stderr beside it.
  if (options.log) {
    GLlogwindowShow(true);
    D_ctrl(kDctrlLogOutput, kDctrlLogOutput);
  }
  if (line == "lwo") {
    h.quit = true;
    return 0;
  }
  GLinputInit(nullptr, h.hWnd);
  GLhostMemoryReport("Pre loop");
  if (options.step > 0) GLtimeDelta(options.step);
  gameTimeInto(h.lastFrame);
  return -1;
}

bool GLhostRunPass() {
  TXhostState& h = GLhost();
  if (h.quit) return false;
  GLhostFeedInput(h.nFrameCounter);
  // Headless runs never wait: their events are queued before the pass.
  if (h.isActive || h.options.frames >= 0 || h.options.headless)
    platform::pumpEvents();
  else
    platform::waitEvents(50);
  if (platform::takeQuitRequest()) GLhostWndProc(EXhostMessage::close, 0, 0);
  if (h.quit) return false;
  // A run of a fixed number of frames stays active throughout: a test window may never get the focus.
  if (h.options.frames >= 0 && !h.isActive) GLhostWndProc(EXhostMessage::activateApp, 1, 0);
  if (h.isActive) {
    if (!h.scriptValid) {
      startRenderer();
      createWorld();
      GLtimedemoEmptyFrames(h.options.timedemo);
    } else if (const int code = GLhostNetStep(); code >= 0) {
      h.exitCode = code;
      h.quit = true;
    } else if (code == kHostNetSearching) {
      // No frame while a join searches: the world would run on into a game of its own.
    } else {
      const PhaseTimer pass;
      inputPhase();
      const PhaseTimer sound;
      GLsoundStep();
      h.timeSound = sound.ms();
      if (!GLhostDeveloperKeys()) {
        frame();
        GLhostNetReport();
        if (h.options.timedemo > 0) timedFrame(pass.ms());
      }
    }
  }
  GLtimeStep();
  SL_collect();
  return !h.quit;
}

int GLhostShutdown() {
  TXhostState& h = GLhost();
  if (h.started) {
    GLlogwindowExit();
    GLslHooksReset();
    GLconsoleExit();
    GLrenderExit();
    platform::windowSystem().showCursor(true);
    GLslcppDestroyAllObjects();
    SL_collect();
    GLshotTallyLogAndReset();
    GLmarkerTable().clear();
    while (GLbitFileEnum(0)) GLbitFileRemove(0);
    // What process exit would close, in reverse order of start-up.
    GLslLevelExit();
    GLnetExit();
    GLmixerShutdown();
    GLcdShutdown();
    GLsoundExit();
    GLqv7rSimExit();
    GLbitExit();
    GLmemExit();
    GLregistryExit();
    GLtimeDelta(0);
    h.started = false;
  }
  GLhostCloseWindow();
  return 0;
}

int GLhostRun(const TXhostOptions& options, void (*beforeShutdown)()) {
  const int code = GLhostStartup(options);
  if (code < 0)
    for (uint64_t start = GLhostSteadyMs(); GLhostRunPass(); start = GLhostSteadyMs()) GLhostPace(start);
  if (code < 0 && beforeShutdown) beforeShutdown();
  GLhostShutdown();
  return code < 0 ? GLhost().exitCode : code;
}
