// Game host, scripted input: window events and keyboard and mouse input by frame from a text file (headless runs
// and tests).
//   # comment
//   <frame> key <code>             a window key-down and its key-up (key code of the input layer's table, 1..255)
//   <frame> text <chars>           typed text (the rest of the line, Windows-1252)
//   <frame> focus 0|1              the window lost or gained the focus
//   <frame> quit                   the window was closed
//   <frame> down|up <code>         a key of the scripted keyboard held down or let go (1..255)
//   <frame> mouse <dx> <dy>        the scripted mouse moved (-100000..100000 each)
//   <frame> button <n> down|up     button n (0..3) of the scripted mouse held down or let go
//   <frame> pad <axis> <position>  an axis of the scripted game controller moved to the position (-1..1): leftx,
//                                  lefty, rightx, righty (-1 left and up), lefttrigger, righttrigger (1 pulled)
//   <frame> pad button <n> down|up its button n (0..14, the pad layout of platform/input.h) held down or let go
// The window events go to the queued event source; keyboard, mouse and pad input to the scripted devices the
// program installs for a headless run (what the game reads through its input signals), or in a windowed run into
// the window system's event queue (the pad's lines only reach headless runs).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events.h"

namespace platform {
class ScriptedInputDevice;
}

enum class EXhostInputTarget { window, key, mouseMove, mouseButton, padAxis, padButton };

inline constexpr int kHostInputMaxMouseStep = 100000;

struct TXhostInputEvent {
  int frame = 0;
  EXhostInputTarget target = EXhostInputTarget::window;
  platform::PumpEvent event;  // window
  int code = 0;               // key: 1..255; mouseButton: 0..3; padAxis: the axis offset; padButton: 0..14
  bool down = false;          // key, mouseButton, padButton
  int dx = 0, dy = 0;         // mouseMove
  float position = 0;         // padAxis: -1..1
};

// Reads the whole text; false with "line N: ..." in `error` for the first bad line (events stays empty).
bool GLhostReadInput(std::string_view text, std::vector<TXhostInputEvent>& events, std::string& error);
// Reads a file; false with a message when it cannot be read or holds a bad line.
bool GLhostLoadInput(const std::string& path, std::string& error);
// Whether the loaded file moves a game controller (a windowed run then attaches a virtual one for it).
bool GLhostInputMovesAPad();
// Installs a scripted keyboard, mouse and game controller as the input layer (the headless program's devices) and
// takes them for the file's keyboard, mouse and pad lines.
void GLhostInstallScriptedInput();
// Where the file's keyboard and mouse lines go in a windowed run: the real program hands them to the window
// system's event queue (null: to the scripted devices).
using TXhostDeviceFeed = void (*)(const TXhostInputEvent& event);
void GLhostUseDeviceFeed(TXhostDeviceFeed feed);
// The devices the file's keyboard, mouse and pad lines go to (null: those lines are dropped).
void GLhostUseScriptedDevices(platform::ScriptedInputDevice* keyboard, platform::ScriptedInputDevice* mouse,
                              platform::ScriptedInputDevice* pad = nullptr);
