// inputprobe: opens a window, lists the input devices and their objects, binds every object to a signal and
// prints key presses and signal changes until the window closes, Esc is pressed or the time is up.
#include <SDL.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/xtime.h"
#include "input/xinput.h"
#include "platform/events.h"
#include "platform/input_keys.h"
#include "platform/input_sdl.h"

namespace {

// Binds input objects to signals, then polls them and reports what changed. listAndBind gives each
// bound object the next free signal number and returns the table of Probe records, which
// printChanges walks on each pass of the loop in main, comparing the current values with those
// kept in last. Binding comes after GLinputInit, and each pass pumps the events before
// GLinputUpdate, so the printed state follows the newest input.
struct Probe {
  int sig;
  std::string label;
};

// Lists devices and objects and binds each object to a signal of its own: buttons held, axis halves direct.
std::vector<Probe> listAndBind() {
  std::vector<Probe> probes;
  unsigned type = 0;
  for (int dev = 0; dev < kInputDevices; ++dev) {
    const char* name = GLinputDevEnum(dev, type);
    if (!name) continue;
    std::printf("device %d: %s (type %08x)\n", dev, name, type);
    unsigned cls = 0, code = 0;
    for (int i = 0; const char* object = GLinputObjectEnum(dev, i, cls, code); ++i) {
      // The full code carries the device number plus one in its top byte: object code 0x1e of
      // device 0 prints as 0100001e.
      std::printf("  object %3d: code %08x class %05x  %s\n", i, unsigned(dev + 1) << 24 | code, cls, object);
      const int sig = static_cast<int>(probes.size());
      // Once the signals run out, further objects are still listed but get no binding and no
      // Probe.
      if (sig >= kInputSignals) continue;
      const bool axis = (cls & 0xC) != 0;
      const std::string label = std::string(name) + ": " + object;
      GLinputSigDef(sig, label.c_str(), axis ? kInputDirect : kInputHeld);
      GLinputSigDef(sig, unsigned(dev + 1) << 24 | code, kInputNone, kInputNone);
      probes.push_back({sig, label});
    }
  }
  return probes;
}

void printChanges(const std::vector<Probe>& probes, std::vector<float>& last) {
  const float* values = GLinputGet();
  for (const Probe& p : probes) {
    // last starts at zero, so a signal that rests at zero prints nothing until it first moves.
    if (values[p.sig] == last[p.sig]) continue;
    std::printf("%8u  signal %4d = %8.4f  %s\n", GLtimeGet(), p.sig, values[p.sig], p.label.c_str());
    last[p.sig] = values[p.sig];
  }
  const unsigned char* down = GLinputKeyboardDown();
  // The table holds three blocks of 256 keys: plain, with left Win, with right Win. Index 540 is
  // key 28 with " +RWin".
  for (int i = 1; i < 768; ++i) {
    if (!down[i]) continue;
    const char* key = platform::keyName(static_cast<uint8_t>(i % 256));
    std::printf("%8u  key %3d%s  %s\n", GLtimeGet(), i % 256, i >= 512 ? " +RWin" : (i >= 256 ? " +LWin" : ""),
                key ? key : "?");
  }
  const std::string text = platform::takeTextInput();
  if (!text.empty()) std::printf("%8u  text \"%s\"\n", GLtimeGet(), text.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 10;
  if (argc > 2 || (argc == 2 && std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), seconds).ec != std::errc())) {
    std::fprintf(stderr,
                 "usage: %s [seconds]\n"
                 "  see docs/modding.md\n",
                 argv[0]);
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "inputprobe: SDL: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("inputprobe", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320, 200, 0);
  if (!window) {
    std::fprintf(stderr, "inputprobe: window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_StartTextInput();
  platform::installSdlInput();
  GLinputInit(nullptr, window);
  const std::vector<Probe> probes = listAndBind();
  std::vector<float> last(kInputSignals, 0.0f);
  std::printf("probing for %d s (Esc or closing the window ends)\n", seconds);
  const unsigned end = GLtimeGet() + unsigned(seconds) * 1000;
  // The signed difference stays right when the unsigned millisecond counter wraps: with end at
  // 0x10 and the time at 0xFFFFFFF0, 32 ms remain.
  while (static_cast<int>(end - GLtimeGet()) > 0) {
    platform::pumpEvents();
    if (platform::takeQuitRequest()) break;
    GLinputUpdate();
    printChanges(probes, last);
    // Tested after printChanges, so the Esc press that ends the loop is still printed.
    if (GLinputKeyboardDown()[platform::kKeyEscape]) break;
    SDL_Delay(10);
  }
  GLinputInit(nullptr, nullptr);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
