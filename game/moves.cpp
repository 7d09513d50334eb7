// The per-frame motion pass: animation, sounds and physics of every script object, then the logic step.
#include "moves.h"

#include "core/xtime.h"
#include "script/xsl_cpp.h"

unsigned frameCounter = 0;
float timePhysics = 0;
float timeLogic = 0;

void calcMoves(unsigned pauseOffset) {
  const unsigned start = GLtimeGet();
  ++frameCounter;
  const unsigned gameTime = GLtimeGet() - pauseOffset;
  timePhysics = float(GLtimeGet() - start);
  const unsigned logicStart = GLtimeGet();
  GLslcppStepObjects(gameTime, 1, 6);
  timeLogic = float(GLtimeGet() - logicStart);
}
