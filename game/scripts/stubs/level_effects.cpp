// Stand-in for "Level lights, sounds, fog, events, traps, the mothership, the goodie generator and developer
// objects", which replaces this file: the mothership and the marker editor, with the fields and calls the level object
// uses (calls logged).
#include "debug/lib/libmain.h"
#include "game/scripts/stubs/stubs.h"

namespace {

o_mutterschiff* fB_mutterschiff__666init(o_mutterschiff* self) {
  D_safelog("stub: mutterschiff\n");
  return self;
}
void fH_mutterschiff_erstellInformationenUebergeben(o_mutterschiff*, int einsatzdauer, int suchradius, int raketen,
                                                    int lenkraketen, int granaten, int spawnflags) {
  D_safelog("stub: mutterschiff takes the drone's values %i %i %i %i %i flags %x\n", einsatzdauer, suchradius, raketen,
            lenkraketen, granaten, unsigned(spawnflags));
}
void fD_mutterschiff_erstellInformationenMitteilen(o_mutterschiff*, TXslObject* drone, int player) {
  D_safelog("stub: mutterschiff is told of %s for player %i\n", drone ? GLslcppObjectClass(drone)->name.c_str() : "-",
            player);
}

o_markereditor* fB_markereditor__666init(o_markereditor* self) {
  D_safelog("stub: markereditor\n");
  return self;
}
void fB_markereditor_updateMarkerList(o_markereditor* self) {
  D_safelog("stub: markereditor lists the markers of level %i\n", self->level);
}

}  // namespace

void SLregisterLevelEffectStubs() {
  SLclass<o_mutterschiff>("mutterschiff", 3)
      .init<&fB_mutterschiff__666init>()
      .method<&fH_mutterschiff_erstellInformationenUebergeben>(slot_mutterschiff_erstellInformationenUebergeben)
      .method<&fD_mutterschiff_erstellInformationenMitteilen>(slot_mutterschiff_erstellInformationenMitteilen)
      .add();
  SLclass<o_markereditor>("markereditor", 1)
      .init<&fB_markereditor__666init>()
      .method<&fB_markereditor_updateMarkerList>(slot_markereditor_updateMarkerList)
      .add();
}
