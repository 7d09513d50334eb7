// Engine time base: one millisecond clock, real or advanced by a fixed step per frame.
#pragma once

// The stepped time while a step is set, else the real millisecond clock.
unsigned GLtimeGet();
// Sets the step (0: real time); a non-zero step restarts the stepped time at the real clock.
void GLtimeDelta(int step);
// Adds the step to the stepped time and refreshes the memory cache's use stamp (once per frame).
void GLtimeStep();
