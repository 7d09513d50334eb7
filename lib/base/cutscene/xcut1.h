// Cut-scene player: the after-load pass that validates every cut-scene entry, the preload walk of cut-scene
// entries, and the player that shows a scene in its own loop until it ends or the viewer breaks it off.
#pragma once

#include <cstdint>
#include <functional>

#include "data/xbit.h"

inline constexpr int kCut1ValidatePriority = 9980;

// Registers the validation pass as BIT generator (priority 9980) and the preload walk of kind 11.
void GLcut1Init();
// True once GLcut1Init ran.
bool GLcut1Initialized();
// The after-load pass: a kind 11 class 19 entry is validated; a fault is fatal. Always answers null.
void* modifyCut1(TXbitPar* par);
// The preload walk of a cut-scene payload: its level (kind 10) and entities (kind 1), every object's model or
// sample id (channel 48) that is not 0, and the id list.
void GLcut1PreloadWalk(unsigned id, const uint8_t* data, unsigned size);

// Plays cut scene `id` in its own loop: true when it ran to its end or could not be shown (a missing scene or
// level shows a text for 5 s; Space or Esc ends that early), false when the viewer pressed Space or Esc or a quit
// was requested (the request stays pending for the host). The game's level comes back afterwards.
bool GLcut1Play(unsigned id);

// One pass of the player, as handed to the pass hook after its picture was presented.
struct TXcut1Pass {
  int pass;        // 0 for the first pass of a scene or fallback screen
  int frame;       // the scene frame shown; -1 on the fallback screen
  float fraction;  // between that frame and the next
};
using TXcut1PassHook = std::function<void(const TXcut1Pass&)>;
// Called in every pass after the picture is presented and before the input is read (tests and tools); empty: none.
void GLcut1SetPassHook(TXcut1PassHook hook);
