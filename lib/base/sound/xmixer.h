// Volume mixer: three lines (0 the output, 1 its wave-out source: all sound, 2 its compact-disc source: the
// music), each set and read in percent of its volume control's range.
#pragma once

inline constexpr int kMixerLines = 3;

// Finds the output line and its two sources and reads their values as the defaults.
void GLmixerInit();
// The value of line i read at GLmixerInit, percent; 0 for an unknown line.
unsigned GLmixerGetDefault(int i);
// Percent of the control's range, one channel; 0 for a line without a control.
unsigned GLmixerGet(int i);
// Writes min + (max - min) x percent / 100 (percent held to 100); a line without a control is left alone.
void GLmixerSet(int i, unsigned percent);

// Forgets the lines found (tests).
void GLmixerShutdown();
