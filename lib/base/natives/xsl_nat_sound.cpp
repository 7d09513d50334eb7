// Natives: sound. One-shots go to GLsoundPlay with 0 for what a form lacks and the global flag set (the
// "noglobal" forms are the same); 3D forms default their distances; channels by handle, checked and logged;
// ambient sources.
#include "debug/lib/libmain.h"
#include "natives/xsl_natives.h"
#include "sound/xsound_a3d.h"
#include "sound/xsound_ambient.h"

namespace xsl_nat_sound {
namespace {
constexpr TXslNativeName kNames[] = {
    {"fA_soundavailable", SL_nativeArity(&fA_soundavailable)},
    {"fE_soundlistener", SL_nativeArity(&fE_soundlistener)},
    {"fD_soundoptionget", SL_nativeArity(&fD_soundoptionget)},
    {"fD_soundoptionset", SL_nativeArity(&fD_soundoptionset)},
    {"fB_soundglobalvolume", SL_nativeArity(&fB_soundglobalvolume)},
    {"fB_soundplay", SL_nativeArity(&fB_soundplay)},
    {"fB_soundplaynoglobal", SL_nativeArity(&fB_soundplaynoglobal)},
    {"fD_soundplayvol", SL_nativeArity(&fD_soundplayvol)},
    {"fD_soundplayvolnoglobal", SL_nativeArity(&fD_soundplayvolnoglobal)},
    {"fC_soundplayfreq", SL_nativeArity(&fC_soundplayfreq)},
    {"fE_soundplayx", SL_nativeArity(&fE_soundplayx)},
    {"fF_soundplay3d", SL_nativeArity(&fF_soundplay3d)},
    {"fH_soundplay3dx", SL_nativeArity(&fH_soundplay3dx)},
    {"fB_soundisplaying", SL_nativeArity(&fB_soundisplaying)},
    {"fC_soundhasplayed", SL_nativeArity(&fC_soundhasplayed)},
    {"fB_soundstop", SL_nativeArity(&fB_soundstop)},
    {"fB_soundmaxrepeat", SL_nativeArity(&fB_soundmaxrepeat)},
    {"fD_soundalloc", SL_nativeArity(&fD_soundalloc)},
    {"fC_soundsample", SL_nativeArity(&fC_soundsample)},
    {"fC_soundsamplequeue", SL_nativeArity(&fC_soundsamplequeue)},
    {"fD_soundvol", SL_nativeArity(&fD_soundvol)},
    {"fC_soundspeed", SL_nativeArity(&fC_soundspeed)},
    {"fD_soundposition", SL_nativeArity(&fD_soundposition)},
    {"fB_soundfree", SL_nativeArity(&fB_soundfree)},
    {"fB_soundrelease", SL_nativeArity(&fB_soundrelease)},
    {"fA_soundclear", SL_nativeArity(&fA_soundclear)},
    {"fA_soundambientclear", SL_nativeArity(&fA_soundambientclear)},
    {"fG_soundambientadd", SL_nativeArity(&fG_soundambientadd)},
    {"fD_soundambientpos", SL_nativeArity(&fD_soundambientpos)},
    {"fC_soundambientvolume", SL_nativeArity(&fC_soundambientvolume)},
    {"fC_soundambientbit", SL_nativeArity(&fC_soundambientbit)},
    {"fC_soundambientbitqueue", SL_nativeArity(&fC_soundambientbitqueue)},
    {"fC_soundambientspeed", SL_nativeArity(&fC_soundambientspeed)},
    {"fB_soundambientremove", SL_nativeArity(&fB_soundambientremove)},
    {"fB_soundambientupdate", SL_nativeArity(&fB_soundambientupdate)},
};
static_assert(SL_nativeNamesFit(kNames));

// Distances used when a script passes 0, shared by the 3D one-shots and the ambient sources.
constexpr float kMinDistance = 5.0f;
constexpr float kMaxDistance = 150.0f;

CXvec3 vec(const r_vector& v) { return {v.x, v.y, v.z}; }
// Only an exact zero counts as not given, and each distance is judged alone: 0 and 40 become 5 and
// 40. Negative values pass through unchanged, and a script cannot ask for a distance of zero.
float orDefault(float v, float fallback) { return v == 0.0f ? fallback : v; }

// A channel handle from a script. With sound off every channel call does nothing, unlogged; with sound on a
// handle outside the channels, or of a channel not taken, is logged and the call dropped.
bool validHandle(const char* native, int handle) {
  if (!GLsoundAvailable()) return false;
  // The range tests must stay ahead of GLsoundChannelInfo, so that a handle such as -1 or
  // kSoundChannels is never used to look up a channel.
  if (handle >= 0 && handle < kSoundChannels && GLsoundChannelInfo(handle).allocated) return true;
  // The name logged is the one the caller passes, which here is the native's name without its
  // prefix.
  D_safelog("%s: sound handle %i not allocated\n", native, handle);
  return false;
}
}  // namespace
}  // namespace xsl_nat_sound

int fA_soundavailable() { return SL_flag(GLsoundAvailable()); }
void fE_soundlistener(r_vector& pos, r_vector& vel, r_vector& front, r_vector& up) {
  using namespace xsl_nat_sound;
  GLsoundListener(vec(pos), vec(vel), vec(front), vec(up));
}
void fD_soundoptionget(float& a, float& b, float& c) { GLsoundListenerOptGet(&a, &b, &c); }
void fD_soundoptionset(float a, float b, float c) { GLsoundListenerOptSet(a, b, c); }
// Percent becomes a factor: 50 gives 0.5. Nothing is clamped here, so 150 goes on as 1.5.
void fB_soundglobalvolume(int percent) { GLsoundGlobalVolume(float(percent) * 0.01f); }

// The arguments after the id are volume, pan, frequency and the global flag. The one-shot forms
// below differ only in which of the first three they fill in.
void fB_soundplay(uint32_t id) { GLsoundPlay(id, 0, 0, 0, true); }
void fB_soundplaynoglobal(uint32_t id) { GLsoundPlay(id, 0, 0, 0, true); }
void fD_soundplayvol(uint32_t id, int vol, int pan) { GLsoundPlay(id, vol, pan, 0, true); }
void fD_soundplayvolnoglobal(uint32_t id, int vol, int pan) { GLsoundPlay(id, vol, pan, 0, true); }
void fC_soundplayfreq(uint32_t id, int freq) { GLsoundPlay(id, 0, 0, freq, true); }
void fE_soundplayx(uint32_t id, int vol, int pan, int freq) { GLsoundPlay(id, vol, pan, freq, true); }
void fF_soundplay3d(uint32_t id, r_vector& pos, r_vector& vel, float minDistance, float maxDistance) {
  using namespace xsl_nat_sound;
  // This overload has no pan, since it takes a position; its trailing arguments are volume,
  // frequency and the global flag, so the two zeros are not the volume and pan of the flat form.
  GLsoundPlay(id, vec(pos), vec(vel), orDefault(minDistance, kMinDistance), orDefault(maxDistance, kMaxDistance), 0, 0,
              true);
}
void fH_soundplay3dx(uint32_t id, r_vector& pos, r_vector& vel, float minDistance, float maxDistance, int vol,
                     int freq) {
  using namespace xsl_nat_sound;
  GLsoundPlay(id, vec(pos), vec(vel), orDefault(minDistance, kMinDistance), orDefault(maxDistance, kMaxDistance), vol,
              freq, true);
}
int fB_soundisplaying(uint32_t id) { return SL_flag(GLsoundIsPlaying(id)); }
// The answer is the reverse of GLsoundIsPlaying for that percentage. A sound which that call
// reports as not playing therefore counts as played, whatever the reason.
int fC_soundhasplayed(uint32_t id, int percent) { return SL_flag(!GLsoundIsPlaying(id, percent)); }
// Stops by sound id, not by channel handle; channels are given up through fB_soundfree or
// fB_soundrelease.
void fB_soundstop(uint32_t id) { GLsoundStop(id); }
void fB_soundmaxrepeat(int n) { GLsoundMaxRepeat(n); }

// The handle is an output, so it is not checked on the way in. The channel natives below accept it
// only while its channel is marked allocated. Any nonzero a or b counts as true.
void fD_soundalloc(int& handle, int a, int b) { GLsoundAlloc(&handle, a != 0, b != 0, true); }
void fC_soundsample(int handle, uint32_t id) {
  using namespace xsl_nat_sound;
  // The last argument is all that separates this from fC_soundsamplequeue: true here, false for
  // the queued form.
  if (validHandle("soundsample", handle)) GLsoundSample(handle, id, true);
}
void fC_soundsamplequeue(int handle, uint32_t id) {
  using namespace xsl_nat_sound;
  if (validHandle("soundsamplequeue", handle)) GLsoundSample(handle, id, false);
}
void fD_soundvol(int handle, int vol, int pan) {
  using namespace xsl_nat_sound;
  if (validHandle("soundvol", handle)) GLsoundVol(handle, vol, pan);
}
void fC_soundspeed(int handle, float speed) {
  using namespace xsl_nat_sound;
  if (validHandle("soundspeed", handle)) GLsoundSpeed(handle, speed);
}
void fD_soundposition(int handle, r_vector& pos, r_vector& vel) {
  using namespace xsl_nat_sound;
  if (validHandle("soundposition", handle)) GLsoundPosition(handle, vec(pos), vec(vel));
}
void fB_soundfree(int handle) {
  using namespace xsl_nat_sound;
  // Checked like any other channel call, so a handle whose channel is not allocated is logged and
  // never reaches GLsoundFree.
  if (validHandle("soundfree", handle)) GLsoundFree(handle);
}
void fB_soundrelease(int handle) {
  using namespace xsl_nat_sound;
  // Same check as fB_soundfree but a different library call, so the two are not interchangeable.
  if (validHandle("soundrelease", handle)) GLsoundRelease(handle);
}
void fA_soundclear() { GLsoundClear(); }

void fA_soundambientclear() { GLsoundAmbientClear(); }
int fG_soundambientadd(uint32_t id, r_vector& pos, int flag, float minDistance, float maxDistance, int vol) {
  using namespace xsl_nat_sound;
  // The lowest bit of the volume is given up to carry the lowest bit of flag: volume 101 with flag
  // 0 becomes 100, and volume 100 with flag 1 becomes 101. Volumes passed here therefore have a
  // step of two.
  const int volume = (vol & ~1) | (flag & 1);
  // The flag is also passed as a bool of its own, and zero distances get the same defaults as the
  // 3D one-shots. The result is what the script hands to the other ambient natives as the handle.
  return GLsoundAmbientAdd(id, vec(pos), flag != 0, orDefault(minDistance, kMinDistance),
                           orDefault(maxDistance, kMaxDistance), volume);
}
void fD_soundambientpos(int handle, r_vector& pos, r_vector& vel) {
  using namespace xsl_nat_sound;
  // Ambient handles are separate from channel handles and do not go through validHandle, which
  // knows only the channels. They are passed on as they are, with no log line from here.
  GLsoundAmbientPos(handle, vec(pos), vec(vel));
}
void fC_soundambientvolume(int handle, int vol) { GLsoundAmbientVolume(handle, vol); }
// True here and false in fC_soundambientbitqueue, the same pairing as fC_soundsample and
// fC_soundsamplequeue.
void fC_soundambientbit(int handle, uint32_t id) { GLsoundAmbientBit(handle, id, true); }
void fC_soundambientbitqueue(int handle, uint32_t id) { GLsoundAmbientBit(handle, id, false); }
// The script's speed is handed unchanged to GLsoundAmbientFreq; no conversion is done here.
void fC_soundambientspeed(int handle, float speed) { GLsoundAmbientFreq(handle, speed); }
void fB_soundambientremove(int handle) { GLsoundAmbientRemove(handle); }
void fB_soundambientupdate(int flag) { GLsoundAmbientUpdate(flag != 0); }
