// cdplay DIR TRACK: plays one track of a music folder through the real audio layer, printing the drive's mode
// and position each second. ALSOFT_DRIVERS=null plays it without a sound card.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/cdaudio_folder.h"
#include "platform/desktop.h"
#include "sound/xcd.h"
#include "tools/lib/text/number_text.h"

namespace {

// Plays the track from one folder-backed drive: main puts the drive behind the audio seam, starts
// the audio layer on it, then polls until the layer signals a change or a time limit runs out. The
// drive is a local of main that the seam holds by pointer, so once playback has been asked for,
// the layer is shut down first and the seam cleared next, while the drive still exists. The exit
// code is 0 for a track that ended in time, 2 for bad arguments and 1 for other failures.
const char* modeName(std::optional<platform::CdMode> mode) {
  if (!mode) return "error";
  switch (*mode) {
    case platform::CdMode::notReady:
      return "not ready";
    case platform::CdMode::stopped:
      return "stopped";
    case platform::CdMode::playing:
      return "playing";
    case platform::CdMode::seeking:
      return "seeking";
    case platform::CdMode::paused:
      return "paused";
    case platform::CdMode::open:
      return "open";
  }
  return "?";
}

void report(platform::CdAudio& drive) {
  const auto p = drive.position();
  if (p)
    std::printf("%s %u:%02u:%02u:%02u\n", modeName(drive.mode()), unsigned(p->track), unsigned(p->minute),
                unsigned(p->second), unsigned(p->frame));
  else
    std::printf("%s\n", modeName(drive.mode()));
  // Flushed per report so that each line shows up at once even when stdout is a pipe or a file.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int track = 0;
  const auto number = argc == 3 ? tools::parseUnsigned(argv[2]) : std::nullopt;
  if (number && *number <= 99) track = int(*number);
  if (argc != 3 || !number || *number > 99) {
    std::fprintf(stderr,
                 "usage: %s DIR TRACK\n"
                 "  see docs/modding.md\n",
                 argv[0]);
    return 2;
  }
  platform::installDesktopBackends();
  platform::FolderCdAudio drive(argv[1]);
  platform::cdAudioSeam().install(&drive);
  if (!GLcdInit()) {
    std::fprintf(stderr, "no audio device\n");
    return 1;
  }
  for (const auto& note : drive.takeNotes()) std::fprintf(stderr, "%s\n", note.c_str());
  std::printf("%s: %d tracks, %d ms; track %d: %s, %d ms\n", argv[1], GLcdTracks(), GLcdLength(), track,
              GLcdIsAudio(track) ? "audio" : "not audio", GLcdLength(track));
  GLcdPlay(track);
  if (!GLcdState().playing) {
    std::fprintf(stderr, "track %d cannot be played\n", track);
    GLcdShutdown();
    platform::cdAudioSeam().install(nullptr);
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  // The limit is the track's own length plus five seconds: a track of 180000 ms is given up after
  // 185000 ms.
  const auto limit = std::chrono::milliseconds(GLcdLength(track) + 5000);
  auto nextReport = start;
  int result = 0;
  while (!GLcdChanged()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextReport) {
      report(drive);
      // Advances from the planned time, not from now, so the 20 ms sleeps do not add up to a
      // drift.
      nextReport += std::chrono::seconds(1);
    }
    if (now - start > limit) {
      std::fprintf(stderr, "the track did not end in time\n");
      result = 1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  report(drive);
  GLcdShutdown();
  platform::cdAudioSeam().install(nullptr);
  return result;
}
