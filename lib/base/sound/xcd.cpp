// CD music: the module's view of the drive (open, playing, paused, track, pause position) over the CD-audio
// layer. Drive failures give 0, false or no action; what the drive says at open goes to the log.
#include "sound/xcd.h"

#include <cstdlib>

#include "debug/lib/libmain.h"
#include "platform/cdaudio.h"

namespace xcd {
namespace {

using platform::CdMode;
using platform::CdTmsf;

TXcdState state;

platform::CdAudio& drive() { return platform::cdAudio(); }

bool openDrive() {
  const bool ok = drive().open();
  for (const std::string& note : drive().takeNotes()) D_safelog("xcd: %s\n", note.c_str());
  return ok;
}

// Track count when a disc is present, else 0.
int tracksPresent() {
  if (!drive().mediaPresent().value_or(false)) return 0;
  return drive().trackCount().value_or(0);
}

void closeAtExit() { GLcdClose(); }

}  // namespace
}  // namespace xcd

bool GLcdInit() {
  using namespace xcd;
  if (state.initTried) return state.opened;
  state.initTried = true;
  if (openDrive()) {
    state.opened = true;
    static bool registered = false;
    if (!registered) registered = std::atexit(closeAtExit) == 0;
  }
  return state.opened;
}

bool GLcdReinit() {
  using namespace xcd;
  state.opened = openDrive();
  return state.opened;
}

void GLcdClose() {
  using namespace xcd;
  if (state.opened) drive().close();
  state.opened = false;
  state.playing = state.paused = false;
}

bool GLcdChanged() {
  using namespace xcd;
  if (!state.opened) return true;
  const auto mode = drive().mode();
  if (!mode) return true;
  if (*mode == CdMode::stopped) return state.playing;
  return *mode != CdMode::playing;
}

int GLcdTracks() {
  using namespace xcd;
  return state.opened ? tracksPresent() : 0;
}

int GLcdLength() {
  using namespace xcd;
  return state.opened ? int(drive().length().value_or(0)) : 0;
}

int GLcdLength(int track) {
  using namespace xcd;
  return state.opened ? int(drive().trackLength(track).value_or(0)) : 0;
}

bool GLcdIsAudio(int track) {
  using namespace xcd;
  return state.opened && drive().isAudio(track).value_or(false);
}

void GLcdPlay(int track) {
  using namespace xcd;
  if (!state.opened) return;
  if (state.playing && drive().currentTrack() == track) return;
  const int n = tracksPresent();
  const bool ok =
      track >= 1 && track <= 255 &&
      drive().play(CdTmsf::start(track), track < n ? std::optional(CdTmsf::start(track + 1)) : std::nullopt);
  // Only a play that started counts: a failed one would otherwise look like a track that ran out, every frame.
  state.playing = ok;
  if (ok) {
    state.paused = false;
    state.track = track;
    D_safelog("xcd: track %d plays\n", track);
  }
}

void GLcdStop() {
  using namespace xcd;
  state.playing = state.paused = false;
  if (state.opened) drive().stop();
}

void GLcdPause() {
  using namespace xcd;
  if (state.paused || !state.playing || !state.opened) return;
  const auto position = drive().position();
  if (!position) return;
  state.playing = false;
  drive().stop();
  state.pausedPosition = position->pack();
  state.paused = true;
}

void GLcdResume() {
  using namespace xcd;
  if (!state.paused || !state.opened) return;
  const int n = tracksPresent();
  const auto to = state.track < n ? std::optional(CdTmsf::start(state.track + 1)) : std::nullopt;
  if (!drive().play(CdTmsf::unpack(state.pausedPosition), to)) return;
  state.playing = true;
  state.paused = false;
}

void GLcdOpen(bool open) {
  using namespace xcd;
  if (open) state.playing = state.paused = false;
  if (state.opened) drive().door(open);
}

TXcdState GLcdState() {
  using namespace xcd;
  return state;
}

void GLcdShutdown() {
  using namespace xcd;
  GLcdClose();
  state = {};
}
