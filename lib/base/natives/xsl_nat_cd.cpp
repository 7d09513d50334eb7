// Natives: CD music (drive, disc, tracks, playing). Every one asks for the drive first and does nothing
// without one; track numbers are checked against the disc before they reach the drive.
#include "debug/lib/libmain.h"
#include "natives/xsl_natives.h"
#include "sound/xcd.h"

namespace xsl_nat_cd {
namespace {
constexpr TXslNativeName kNames[] = {
    {"fA_cdinit", SL_nativeArity(&fA_cdinit)},
    {"fA_cdchanged", SL_nativeArity(&fA_cdchanged)},
    {"fA_cdtracks", SL_nativeArity(&fA_cdtracks)},
    {"fA_cdlength", SL_nativeArity(&fA_cdlength)},
    {"fB_cdtracklength", SL_nativeArity(&fB_cdtracklength)},
    {"fB_cdaudiotrack", SL_nativeArity(&fB_cdaudiotrack)},
    {"fB_cdplay", SL_nativeArity(&fB_cdplay)},
    {"fA_cdstop", SL_nativeArity(&fA_cdstop)},
    {"fA_cdopen", SL_nativeArity(&fA_cdopen)},
    {"fA_cdclose", SL_nativeArity(&fA_cdclose)},
    {"fA_cdpause", SL_nativeArity(&fA_cdpause)},
    {"fA_cdresume", SL_nativeArity(&fA_cdresume)},
};
static_assert(SL_nativeNamesFit(kNames));

// True when the drive is there and the track is on its disc; a bad number is logged.
bool validTrack(const char* native, int track) {
  if (!GLcdInit()) return false;
  const int tracks = GLcdTracks();
  if (track >= 1 && track <= tracks) return true;
  D_safelog("%s: track %i not on the disc (1..%i)\n", native, track, tracks);
  return false;
}
}  // namespace
}  // namespace xsl_nat_cd

int fA_cdinit() { return SL_flag(GLcdInit() || GLcdReinit()); }
int fA_cdchanged() { return GLcdInit() ? SL_flag(GLcdChanged()) : 0; }
int fA_cdtracks() { return GLcdInit() ? GLcdTracks() : 0; }
int fA_cdlength() { return GLcdInit() ? GLcdLength() : 0; }
int fB_cdtracklength(int track) {
  using namespace xsl_nat_cd;
  return validTrack("cdtracklength", track) ? GLcdLength(track) : 0;
}
int fB_cdaudiotrack(int track) {
  using namespace xsl_nat_cd;
  return validTrack("cdaudiotrack", track) ? SL_flag(GLcdIsAudio(track)) : 0;
}
void fB_cdplay(int track) {
  using namespace xsl_nat_cd;
  if (validTrack("cdplay", track)) GLcdPlay(track);
}
void fA_cdstop() {
  if (GLcdInit()) GLcdStop();
}
void fA_cdopen() {
  if (GLcdInit()) GLcdOpen(true);
}
void fA_cdclose() {
  if (GLcdInit()) GLcdOpen(false);
}
void fA_cdpause() {
  if (GLcdInit()) GLcdPause();
}
void fA_cdresume() {
  if (GLcdInit()) GLcdResume();
}
