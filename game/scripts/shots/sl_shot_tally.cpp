// The run's shot tally: counted where shots are made and where they meet a body, logged when the host shuts down.
#include "game/scripts/shots/sl_shot_tally.h"

#include <cstdio>

#include "debug/lib/libmain.h"
#include "script/xsl_cpp.h"

namespace sl_shot_tally {
namespace {

TXshotTally tally;

bool ally(TXshotSide side) { return side == TXshotSide::player || side == TXshotSide::drone; }

}  // namespace
}  // namespace sl_shot_tally

TXshotSide GLshotSideOf(const TXslObject* o) {
  // Hostages are built on the enemies' base but stand with nobody.
  if (!o || GLslcppObjectIsA(o, "hostage")) return TXshotSide::none;
  if (GLslcppObjectIsA(o, "drohne")) return TXshotSide::drone;
  if (GLslcppObjectIsA(o, "player")) return TXshotSide::player;
  if (GLslcppObjectIsA(o, "enemy") || GLslcppObjectIsA(o, "baseenemy")) return TXshotSide::enemy;
  return TXshotSide::none;
}

void GLshotTallyMade(const TXslObject* owner) {
  using namespace sl_shot_tally;
  const TXshotSide side = GLshotSideOf(owner);
  if (side != TXshotSide::none) ++tally.made[int(side)];
}

void GLshotTallyHit(const TXslObject* owner, const TXslObject* victim) {
  using namespace sl_shot_tally;
  const TXshotSide side = GLshotSideOf(owner), target = GLshotSideOf(victim);
  if (side == TXshotSide::none || target == TXshotSide::none || victim == owner) return;
  if (ally(side) == ally(target)) return;
  if (!GLslcppObjectIsA(victim, "person")) return;
  ++tally.hits[int(side)];
}

const TXshotTally& GLshotTally() { return sl_shot_tally::tally; }

std::string GLshotTallyText() {
  using namespace sl_shot_tally;
  char line[160];
  std::snprintf(line, sizeof line, "shots: end player made %d hit %d enemy made %d hit %d drone made %d hit %d",
                tally.made[0], tally.hits[0], tally.made[1], tally.hits[1], tally.made[2], tally.hits[2]);
  return line;
}

void GLshotTallyLogAndReset() {
  D_safelog("%s\n", GLshotTallyText().c_str());
  sl_shot_tally::tally = {};
}
