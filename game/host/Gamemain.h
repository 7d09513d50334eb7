// Game host: the one host-state record, start-up, the frame loop pass, shutdown, and the command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"

// What the command line asks for. Words starting "--" are the host's; the rest, joined by blanks, is the
// game's own line ("lwo", a "*").
struct TXhostOptions {
  bool window = false;
  unsigned windowWidth = 0, windowHeight = 0;  // --window=WxH; 0: the chosen mode's size
  std::string driver;                          // --driver NAME (with --mode): no choice dialog
  unsigned modeWidth = 0, modeHeight = 0;
  int step = 0;     // --step MS: fixed milliseconds per frame (0: real time)
  int frames = -1;  // --frames N: quit after N swaps (-1: run until asked to quit)
  std::string screenshot;
  bool headless = false;
  std::string inputFile;  // --input FILE: window events by frame (headless)
  bool log = false;
  std::string dataRoot, home;  // --data DIR, --home DIR
  std::string gameLine;        // the words that are not options
  int level = -1;              // --level N: the level's BIT id (-1: the demo level)
  int timedemo = 0;            // --timedemo N: time N empty frames, then N frames of the demo (0: off)
  bool flythrough = false;     // --flythrough: the player start gives the demo camera's flight, not the player
  bool gamepad = false;        // --gamepad: the game controller's set-up for this run, not the options' device
  bool help = false;           // -h, --help: the usage on stdout, nothing else
  std::string netHost;         // --net-host NAME: host a network game under this name, skipping the menu
  std::string netJoin;         // --net-join NAME: join the network game of this name, skipping the menu
  int netPort = -1;            // --net-port P: the host's port (0: any free one; -1: the game port)
  bool pace = false;           // --pace: with --step, a frame lasts at least its step of real time
  std::string netReport;       // --net-report FILE: the network game's table and players, written each frame
  bool hold = false;           // --hold: with --frames, the window keeps the last frame until the program is ended
  int netPlayers = 0;          // --net-players N[@F]: a host's frame count (input, --frames) stops at frame F (0)
  int netPlayersFrame = 0;     // until N players are in the game
  std::string untilFile;       // --until FILE: the run ends at the first frame that finds FILE (--frames its bound)
};

// Exit codes: a command line or a named driver, mode or level the game cannot use (2 for usage errors, as the
// tools), a screenshot that cannot be written.
inline constexpr int kHostExitRefused = 2;
inline constexpr int kHostExitNoLevel = 1;
inline constexpr int kHostExitNoScreenshot = 1;

// The fixed game-time step of a --timedemo run (ms).
inline constexpr int kTimedemoStepMs = 33;

// Whether frames wait for the display's vertical retrace: yes when a player plays; not in a timed run (--timedemo)
// nor a run of a fixed frame count or headless (tests).
bool GLhostVsync(const TXhostOptions& options);

// Parses argv; false with a message in `error` for an unknown or malformed option.
bool GLhostParseArgs(const std::vector<std::string>& args, TXhostOptions& options, std::string& error);
// The usage text.
const char* GLhostUsage();

// Hooks the host calls that other modules fill in: the motion pass (it moves every object and ends with the
// logic step of priorities 1 to 6) and the drawing of one camera's view.
struct TXhostHooks {
  void (*calcMoves)(unsigned subTick);
  void (*drawCamView)(uint32_t camera, bool isFirst, unsigned subTick);
  bool (*levelLoaded)();  // a level is loaded (its views cover the screen)
};
TXhostHooks& GLhostHooks();
// Puts the host's own hooks back (a new host run in the same process).
void GLhostHooksReset();

// The host state: touched only on the main thread.
struct TXhostState {
  TXhostOptions options;
  platform::NativeWindow* hWnd = nullptr;
  bool isActive = true;
  bool scriptValid = false;
  unsigned subTick = 0;     // ms spent inactive; subtracted from every time handed to the game
  unsigned inactiveAt = 0;  // engine time of the last deactivation (0: none yet)
  bool bDoInput = true;
  bool bInputCheck = false, bGotInputCheck = false;
  int nInputCheckRes = 0, nInputCheckDev = 0, nInputCheckObj = 0;
  int nDoLoadSave = 0;  // 1 load, 2 save after the frame
  std::string loadSaveName;
  int nFrameCounter = 0;
  bool bViewProf = false, bNavDraw = false, bDrawLevel = true;
  bool bBanner = true;  // the version banner of the first seconds (off for timed runs)
  int resX = 640, resY = 480;
  unsigned lev1Opt = 0;  // level engine option bits the developer keys toggle
  // Phase times of the frame (ms); the motion pass keeps its own two (timePhysics, timeLogic in game/physics/moves.h).
  float timeInput = 0, timeSound = 0, timeRender = 0, timeSwap = 0;
  // The render choice.
  int driver = -1, mode = -1, renderFlags = 0;
  unsigned lastFrame = 0;                  // game time of the last frame
  int profileBar = -1;                     // selected profile bar; -1 none
  bool avi = false;                        // a fixed-step capture runs
  bool quit = false;                       // leave the loop
  int exitCode = 0;                        // the program's exit code once the loop ends
  bool started = false;                    // the engine modules are up (shutdown closes them)
  std::vector<std::string> memoryReports;  // labels of the memory reports written (tests read them)
};

TXhostState& GLhost();

// Start-up: returns -1 to go on with the loop, else the exit code (10 for a device interface that is too old, 0
// for a cancelled choice or the "lwo" line).
int GLhostStartup(const TXhostOptions& options);
// One pass of the frame loop; false once the loop must end.
bool GLhostRunPass();
// Closes, in reverse order, everything start-up opened; returns the exit code.
int GLhostShutdown();
// The whole life of the program: start-up, the loop, beforeShutdown (may be null; the last frame is still
// shown), shutdown. Returns the exit code.
int GLhostRun(const TXhostOptions& options, void (*beforeShutdown)());

// ---- network play from the command line (Gamemain_net.cpp)

// The network arenas: levels 0x50 to 0x52, the arena page's three; they have only network starts.
inline constexpr int kHostFirstArena = 0x50;
inline constexpr int kHostArenas = 3;
constexpr bool GLhostIsArena(int level) { return level >= kHostFirstArena && level < kHostFirstArena + kHostArenas; }

// Once the world exists, each pass: hosts or joins as asked; -1 to go on with the frame, kHostNetSearching while
// a join searches (no frame), else the exit code (a join that found no session in 10 s: 1, said on stderr; a
// join whose game has ended: 0, said on stdout; a join the player left by ABORT GAME goes on, to the main menu).
inline constexpr int kHostNetSearching = -2;
// How the host learns the port it listens on (the program's ENet layer; none: 0).
void GLhostSetNetPortView(unsigned (*boundPort)());
int GLhostNetStep();
// After a frame: writes the --net-report file while a network level exists.
void GLhostNetReport();
// Whether the frame just run counts (input by frame, --frames): not while a host with --net-players waits at its
// frame for its players; from the frame all are in on, every frame counts.
bool GLhostNetFrameCounts(int frame);
// --pace: waits until the pass that started at `startMs` (steady milliseconds) has lasted its step.
void GLhostPace(uint64_t startMs);
uint64_t GLhostSteadyMs();

// Registers the game's script classes and the render drivers (before start-up).
void GLhostRegister(bool headless);

// Parts of start-up and of the pass, in their own files: the render choice (-1: chosen; else the exit code: 0
// cancelled, kHostExitRefused for a named driver or mode that does not exist, said on stderr), the window's
// end, the events of --input for a frame, and
// the developer keys (true when an exclusive key fired and the pass's frame is skipped).
int GLhostChooseRenderer();
void GLhostCloseWindow();
void GLhostFeedInput(int frame);
bool GLhostDeveloperKeys();
// The memory report line "##### MEM INFO [label]" in the debug log (its detailed walk is empty).
void GLhostMemoryReport(const char* label);

// ---- --timedemo: N empty frames (Begin, Clear, End, Swap) first, then N frames of the demo at a fixed step.

// What one timed frame took (ms): the whole pass and its phases.
struct TXtimedemoFrame {
  float total = 0, render = 0, swap = 0, physics = 0, logic = 0;
};
struct TXtimedemo {
  std::vector<float> empty;             // ms per empty frame
  std::vector<TXtimedemoFrame> frames;  // the demo's frames
  TXtimedemoFrame phases;               // the phases of the frame being timed
};
TXtimedemo& GLtimedemo();
// Mean, median and 95th percentile (nearest rank) of the values; all 0 for none.
struct TXtimedemoStats {
  float mean = 0, median = 0, p95 = 0;
};
TXtimedemoStats GLtimedemoStats(std::vector<float> values);
// Times n empty frames of the running driver into GLtimedemo().empty.
void GLtimedemoEmptyFrames(int n);
// The printed report: the driver and size, the frame statistics, the phase means and the ratio of the mean
// frame to the mean empty frame.
std::string GLtimedemoReport(const TXtimedemo& t, const char* driver, int width, int height);

// The game window (for engine modules that need it).
platform::NativeWindow* EXT_getHwnd();
