// Cut-scene player set-up: the after-load pass that validates every cut-scene entry before it is read.
#pragma once

#include "data/xbit.h"

inline constexpr int kCut1ValidatePriority = 9980;

// Registers the validation pass as BIT generator (priority 9980).
void GLcut1Init();
// True once GLcut1Init ran.
bool GLcut1Initialized();
// The after-load pass: a kind 11 class 19 entry is validated; a fault is fatal. Always answers null.
void* modifyCut1(TXbitPar* par);
