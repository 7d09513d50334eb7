// The per-frame motion pass: animation, sounds and physics of every script object, then the logic step.
#pragma once

// Number of the current motion pass (incremented once per pass); entity touched lists compare against it.
extern unsigned frameCounter;
// Milliseconds spent in the motion half and in the logic half of the last pass; the frame loop resets them.
extern float timePhysics;
extern float timeLogic;

// Moves every object once (game time = the engine clock - pauseOffset), then steps priorities 1 to 6.
void calcMoves(unsigned pauseOffset);
