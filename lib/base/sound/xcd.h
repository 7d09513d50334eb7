// CD music: the drive behind the CD-audio layer, polled from the frame loop. The caller asks GLcdChanged once a
// frame and starts the next track itself when the playing one has ended.
#pragma once

#include <cstdint>

// First call: opens the drive and closes it again at exit; later calls tell whether it is open.
bool GLcdInit();
// Opens the drive again (reading the disc again), without the first-call guard.
bool GLcdReinit();
void GLcdClose();
// True when the caller should act: the drive failed, the playing track ran out, or no disc is ready.
bool GLcdChanged();
// Track count when a disc is present, else 0.
int GLcdTracks();
// Lengths in milliseconds: the whole disc, one track; 0 on error.
int GLcdLength();
int GLcdLength(int track);
bool GLcdIsAudio(int track);
// Plays one track (the last one to the end of the disc); the track already playing goes on.
void GLcdPlay(int track);
void GLcdStop();
// Pause remembers the position and stops; resume plays on from it to the end of the track.
void GLcdPause();
void GLcdResume();
// Opens or closes the drive's door.
void GLcdOpen(bool open);

// The module's own view, for tests and the debugger.
struct TXcdState {
  bool opened = false, initTried = false, playing = false, paused = false;
  int track = 0;
  uint32_t pausedPosition = 0;  // packed track, minute, second, frame
};
TXcdState GLcdState();
// Closes the drive and forgets the first call (tests, program end).
void GLcdShutdown();
