// Ambient sound sources: up to 500 looping positional sounds placed by level objects, kept in a grid of their
// own over the level box; each frame the loudest few near the listener are driven through sound channels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "level/xobjlist.h"
#include "math/xvector.h"

inline constexpr int kSoundAmbientRecords = 500;

// One source. Its channel word is the handle variable the channel module keeps: it writes -1 there when it
// takes the channel away.
struct TXsoundAmbient {
  TXobjlistEntry entry{};  // position plus and minus the max distance, linked into every cell it meets
  bool inUse = false;
  bool positional = false;
  uint32_t switchSample = 0;  // started at once on the next update (0 = none)
  uint32_t loopSample = 0;    // queued behind it, looping
  bool changed = false;       // the samples must go to the channel
  CXvec3 position{0, 0, 0}, velocity{0, 0, 0};
  int volume = 0;  // hundredths of a dB above -10000 (10000 = full); odd: not damped by occlusion
  float minDistance = 0, maxDistance = 0;
  float speed = 1;
  int heardVolume = 0;  // after distance and occlusion, this frame
  int channel = -1;     // none
};

// Sets the grid up over the level box (all records free) and hooks the update into GLsoundStep; at most n
// sources sound at once (0: off; more than the channel count is clamped and logged).
void GLsoundAmbientInit(const CXvec3& min, const CXvec3& max, int n);
// Frees every channel at once, releases the grid and removes the hook.
void GLsoundAmbientExit();
// Releases every channel (each plays out what is queued) and empties the grid; the hook stays.
void GLsoundAmbientClear();
// A new source looping `id`, heard up to maxDistance; the flag is not read (the volume's bit 0 carries the
// damping choice). -1 and a log line when all 500 records are taken.
int GLsoundAmbientAdd(uint32_t id, const CXvec3& pos, bool, float minDistance, float maxDistance, int vol);
// Bad handles (outside 0..499, or a free record) are ignored by the setters and by Remove.
void GLsoundAmbientPos(int h, const CXvec3& pos, const CXvec3& vel);
void GLsoundAmbientVolume(int h, int vol);
void GLsoundAmbientFreq(int h, float speed);
// now: the sample to switch to at once, else the loop sample; 0 as loop sample (with no switch pending)
// silences the source.
void GLsoundAmbientBit(int h, uint32_t id, bool now);
// Frees the record; its channel is released and plays out what is queued.
void GLsoundAmbientRemove(int h);
// Picks the loudest sources around the listener and drives their channels; frees every other source's channel.
void GLsoundAmbientUpdate(const CXvec3& listener);
// false freezes the sources as they are.
void GLsoundAmbientUpdate(bool enable);
bool GLsoundAmbientUpdating();

// Inspection (tests and developer displays): a copy of record h (a zeroed, unused record for a bad handle),
// and how many sources may sound at once.
TXsoundAmbient GLsoundAmbientInfo(int h);
int GLsoundAmbientMaxSources();
