// soundplay: plays a sample entry of BIT containers through the game's sound calls on the real audio backend:
// as a 2D one-shot, as a 3D one-shot at a position, or queued on a channel with a loop count.
// ALSOFT_DRIVERS=null runs it without a sound card.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>
#include <type_traits>

#include "core/xmem.h"
#include "data/xbit.h"
#include "platform/desktop.h"
#include "sound/xsound_a3d.h"

namespace {

// Plays one entry from the given containers and waits for it to end, so that the exit code tells
// whether it did. parse fills Options, main brings up the engine parts and loads the files, and
// start launches the sample in the chosen mode and returns the test that fits it. main then steps
// the sound system and polls that test until it reports the end or the time limit passes.
int usage() {
  std::fprintf(stderr,
               "usage: soundplay [-3d x,y,z | -queue loops] [-limit ms] id [!]file...\n"
               "  plays sample entry id of the merged containers and waits until it has ended\n"
               "  -3d x,y,z    a 3D one-shot at that engine position (listener at 0,0,0 looking along +z)\n"
               "  -queue n     queued on a channel, n more passes after the first\n"
               "  -limit ms    gives up (exit 1) when still playing after ms milliseconds (default 30000)\n"
               "  see docs/modding.md\n");
  return 2;
}

// Accepts text only when the number uses all of it. std::from_chars does not take a "0x" prefix,
// so it is removed here for integers: "0x1F" gives 31. A lone "0x" stays decimal and fails at the
// x.
template <class T>
bool parseNumber(std::string_view text, T& value) {
  int base = 10;
  if constexpr (std::is_integral_v<T>) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
      text.remove_prefix(2);
      base = 16;
    }
  }
  std::from_chars_result r;
  if constexpr (std::is_integral_v<T>)
    r = std::from_chars(text.data(), text.data() + text.size(), value, base);
  else
    r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// The first two axes end at a comma and the third takes all that is left, so "1,2,3,4" fails
// because "3,4" is not one number.
bool parseVector(std::string_view text, CXvec3& v) {
  for (int axis = 0; axis < 3; ++axis) {
    const size_t comma = axis < 2 ? text.find(',') : text.size();
    if (comma == std::string_view::npos || !parseNumber(text.substr(0, comma), v[axis])) return false;
    text.remove_prefix(axis < 2 ? comma + 1 : comma);
  }
  return true;
}

// The order must match the modes table in main, which is indexed by this value.
enum class Mode { flat, positional, queued };

struct Options {
  Mode mode = Mode::flat;
  CXvec3 position{};
  int loops = 0;
  int limitMs = 30000;
  unsigned id = 0;
  int firstFile = 0;
};

bool parse(int argc, char** argv, Options& o) {
  int i = 1;
  // Each flag takes a value, hence the step of two. Flags end at the first argument without a
  // leading "-", and of several mode flags the last one wins.
  for (; i < argc && argv[i][0] == '-'; i += 2) {
    const std::string_view flag = argv[i];
    if (i + 1 >= argc) return false;
    if (flag == "-3d") {
      o.mode = Mode::positional;
      if (!parseVector(argv[i + 1], o.position)) return false;
    } else if (flag == "-queue") {
      o.mode = Mode::queued;
      if (!parseNumber(std::string_view(argv[i + 1]), o.loops) || o.loops < 0) return false;
    } else if (flag == "-limit") {
      if (!parseNumber(std::string_view(argv[i + 1]), o.limitMs) || o.limitMs <= 0) return false;
    } else {
      return false;
    }
  }
  // Both an id and at least one file must remain after the flags.
  if (i + 2 > argc || !parseNumber(std::string_view(argv[i]), o.id)) return false;
  o.firstFile = i + 1;
  return true;
}

// Whether the started sample still sounds (id, channel handle).
using SoundingTest = bool (*)(unsigned, int);

// Starts the sample and returns the test of its end.
SoundingTest start(const Options& o, int& channel) {
  switch (o.mode) {
    case Mode::flat:
      GLsoundPlay(o.id, 0, 0, 0, false);
      break;
    case Mode::positional: {
      // Grows with the distance so that the position stays within half the reach: 300 units away
      // gives 1000, 800 gives 1600.
      const float reach = std::max(1000.0f, 2 * o.position.length());
      GLsoundPlay(o.id, o.position, CXvec3{0, 0, 0}, 1.0f, reach, 0, 0, false);
      break;
    }
    case Mode::queued:
      GLsoundAlloc(&channel, false, false, false);
      GLsoundQueue(channel, o.id, o.loops);
      // An empty queue is not yet the end, since sound may still be draining; both counts must
      // reach zero. The lambda captures nothing, which lets it convert to the plain function
      // pointer.
      return [](unsigned, int h) { return GLsoundChannelInfo(h).queueCount > 0 || GLsoundStats().draining > 0; };
  }
  return [](unsigned id, int) { return GLsoundIsPlaying(id, 100); };
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) return usage();
  platform::installDesktopBackends();
  GLmemInit(32 << 20);
  for (int i = o.firstFile; i < argc; ++i) GLbitFilePath(argv[i]);
  // Checked ahead of the sound start, so an unknown id is reported without opening the audio
  // device.
  if (!GLbitExist(o.id, 0)) {
    std::fprintf(stderr, "soundplay: no entry %x\n", o.id);
    return 1;
  }
  if (!GLsoundInit(nullptr, nullptr)) {
    std::fprintf(stderr, "soundplay: sound is off\n");
    return 1;
  }
  GLsoundListener({0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, -1, 0});
  int channel = -1;
  const auto sounding = start(o, channel);
  const auto begin = std::chrono::steady_clock::now();
  int elapsedMs = 0;
  bool ended = false;
  // Each pass steps the sound system before testing, and time comes from a steady clock, so sleeps
  // that overrun count too. A sample found ended on the pass that crosses the limit still counts
  // as played.
  while (!ended && elapsedMs <= o.limitMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    GLsoundStep();
    ended = !sounding(o.id, channel);
    elapsedMs =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count());
  }
  GLsoundFree(channel);
  GLsoundExit();
  GLbitExit();
  GLmemExit();
  if (!ended) {
    std::fprintf(stderr, "soundplay: %x still playing after %i ms\n", o.id, o.limitMs);
    return 1;
  }
  static const char* const modes[] = {"2d", "3d", "queued"};
  std::printf("soundplay: %x played (%s) in %i ms\n", o.id, modes[int(o.mode)], elapsedMs);
  return 0;
}
