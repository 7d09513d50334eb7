// Ambient sound sources: 500 fixed records in a grid of their own; the per-frame update ranks the sources of the
// listener's cell by heard volume and gives channels to the loudest, taking them from every other source.
#include "sound/xsound_ambient.h"

#include <cmath>

#include "debug/lib/libmain.h"
#include "sound/xsound_a3d.h"

namespace xsound_ambient {
namespace {

struct TXambientCandidate {
  int record;
  int heard;
};

struct AmbientState {
  CXobjlist grid;
  TXsoundAmbient amb[kSoundAmbientRecords];  // every channel -1 from the start
  int maxSources = 0;
  bool doUpdate = true;
};

AmbientState& state() {
  static AmbientState s;
  return s;
}

const int kCells[3] = {10, 5, 10};
constexpr int kSilentBelow = 500;
constexpr int kFullVolume = 10000;

TXsoundAmbient* record(int h) {
  if (h < 0 || h >= kSoundAmbientRecords) return nullptr;
  TXsoundAmbient& a = state().amb[h];
  return a.inUse ? &a : nullptr;
}

int indexOf(const TXobjlistEntry* e) {
  // The entry is the record's first field.
  return int(reinterpret_cast<const TXsoundAmbient*>(e) - state().amb);
}
static_assert(offsetof(TXsoundAmbient, entry) == 0);

void clearRecords() {
  for (TXsoundAmbient& a : state().amb) a = TXsoundAmbient{};
}

// Lets every held channel play out what is queued; the channel module forgets the record as its owner.
void releaseChannels() {
  for (TXsoundAmbient& a : state().amb)
    if (a.channel >= 0) GLsoundRelease(a.channel);
}

void freeChannel(TXsoundAmbient& a) {
  if (a.channel >= 0) GLsoundFree(a.channel);
}

void setBox(TXsoundAmbient& a) {
  const CXvec3 r{a.maxDistance, a.maxDistance, a.maxDistance};
  a.entry.min = a.position - r;
  a.entry.max = a.position + r;
}

void hook(CXvec3& listener) { GLsoundAmbientUpdate(listener); }

// Heard volume at squared distance d2, or -1 when the source is out of reach or too quiet.
int heardVolume(TXsoundAmbient& a, const CXvec3& listener, float d2) {
  if (d2 >= a.maxDistance * a.maxDistance) return -1;
  float f = 0;
  // With min >= max the source is heard at full volume everywhere inside its max distance.
  if (a.maxDistance > a.minDistance) {
    const float d = std::sqrt(d2);
    f = d < a.minDistance ? 0.0f : (d - a.minDistance) / (a.maxDistance - a.minDistance);
    if (f >= 1.0f) return -1;
  }
  int heard = int(std::trunc((1.0f - f) * float(a.volume)));
  if (heard < kSilentBelow) return -1;
  if ((a.volume & 1) == 0) {
    if (TXsoundDampFunc damp = GLsoundDampFunc()) {
      CXvec3 l = listener, p = a.position;
      heard += int(std::trunc(damp(l, p) * -100.0f));
    }
    if (heard < kSilentBelow) return -1;
  }
  return heard;
}

// Inserts before the first candidate that is not louder; false when the list is full and it would go last.
bool rank(TXambientCandidate* list, int& count, int max, TXambientCandidate c) {
  int at = 0;
  while (at < count && list[at].heard > c.heard) ++at;
  if (at >= max) return false;
  const int last = count < max ? count : max - 1;
  for (int i = last; i > at; --i) list[i] = list[i - 1];
  list[at] = c;
  if (count < max) ++count;
  return true;
}

int selectCandidates(const CXvec3& listener, TXambientCandidate* list) {
  AmbientState& s = state();
  int count = 0;
  for (uint32_t l = s.grid.find(listener); l; l = s.grid.next(l)) {
    const int i = indexOf(s.grid.entryOf(l));
    TXsoundAmbient& a = s.amb[i];
    if (!a.switchSample && !a.loopSample) continue;
    a.heardVolume = heardVolume(a, listener, (a.position - listener).length2());
    if (a.heardVolume >= 0) rank(list, count, s.maxSources, {i, a.heardVolume});
  }
  return count;
}

void drive(TXsoundAmbient& a) {
  if (a.channel < 0) {
    if (a.positional)
      GLsoundAlloc(&a.channel, a.minDistance, a.maxDistance, false, false, true);
    else
      GLsoundAlloc(&a.channel, false, false, true);
    a.switchSample = 0;
    a.changed = true;
  }
  if (a.channel < 0) return;
  // Samples first: a channel with an empty queue ignores volume, speed and position, so a new channel would
  // otherwise start its first frame at full volume.
  if (a.changed) {
    if (a.switchSample) {
      GLsoundSample(a.channel, a.switchSample, true);
      a.switchSample = 0;
    }
    GLsoundSample(a.channel, a.loopSample, false);
    a.changed = false;
  }
  // A positional channel applies the distance itself.
  const int v = a.positional ? a.volume : a.heardVolume;
  GLsoundVol(a.channel, v - kFullVolume, 0);
  GLsoundSpeed(a.channel, a.speed);
  if (a.positional) GLsoundPosition(a.channel, a.position, a.velocity);
}

}  // namespace
}  // namespace xsound_ambient

void GLsoundAmbientInit(const CXvec3& min, const CXvec3& max, int n) {
  using namespace xsound_ambient;
  AmbientState& s = state();
  releaseChannels();
  s.grid.init(min, max, kCells);
  clearRecords();
  if (n > kSoundChannels) D_safelog("xsound_ambient: %i sources at once, clamped to %i\n", n, kSoundChannels);
  s.maxSources = n < 0 ? 0 : n > kSoundChannels ? kSoundChannels : n;
  GLsoundSetAmbientHook(hook);
}

void GLsoundAmbientExit() {
  using namespace xsound_ambient;
  AmbientState& s = state();
  GLsoundSetAmbientHook(nullptr);
  s.grid.exit();
  for (TXsoundAmbient& a : s.amb) freeChannel(a);
  s.maxSources = 0;
  clearRecords();
}

void GLsoundAmbientClear() {
  using namespace xsound_ambient;
  state().grid.clear();
  releaseChannels();
  clearRecords();
}

int GLsoundAmbientAdd(uint32_t id, const CXvec3& pos, bool, float minDistance, float maxDistance, int vol) {
  using namespace xsound_ambient;
  AmbientState& s = state();
  for (int i = 0; i < kSoundAmbientRecords; ++i) {
    TXsoundAmbient& a = s.amb[i];
    if (a.inUse) continue;
    a = TXsoundAmbient{};
    a.inUse = true;
    a.positional = true;
    a.loopSample = id;
    a.changed = true;
    a.position = pos;
    a.volume = vol;
    a.minDistance = minDistance;
    a.maxDistance = maxDistance;
    setBox(a);
    s.grid.insert(&a.entry, false);
    return i;
  }
  D_safelog("xsound_ambient: all %i sources in use, sample %x not added\n", kSoundAmbientRecords, id);
  return -1;
}

void GLsoundAmbientPos(int h, const CXvec3& pos, const CXvec3& vel) {
  using namespace xsound_ambient;
  TXsoundAmbient* a = record(h);
  if (!a) return;
  a->velocity = vel;
  const CXvec3 d = pos - a->position;
  if (std::fabs(d.x) < 0.001f && std::fabs(d.y) < 0.001f && std::fabs(d.z) < 0.001f) return;
  a->position = pos;
  setBox(*a);
  state().grid.resize(&a->entry, a->entry.min, a->entry.max);
}

void GLsoundAmbientVolume(int h, int vol) {
  using namespace xsound_ambient;
  if (TXsoundAmbient* a = record(h)) a->volume = vol;
}

void GLsoundAmbientFreq(int h, float speed) {
  using namespace xsound_ambient;
  if (TXsoundAmbient* a = record(h)) a->speed = speed;
}

void GLsoundAmbientBit(int h, uint32_t id, bool now) {
  using namespace xsound_ambient;
  TXsoundAmbient* a = record(h);
  if (!a) return;
  uint32_t& sample = now ? a->switchSample : a->loopSample;
  if (sample == id) return;
  sample = id;
  a->changed = true;
}

void GLsoundAmbientRemove(int h) {
  using namespace xsound_ambient;
  TXsoundAmbient* a = record(h);
  if (!a) return;
  state().grid.remove(&a->entry);
  // Released, not left looping: the channel module would otherwise keep writing into a reused record.
  if (a->channel >= 0) GLsoundRelease(a->channel);
  *a = TXsoundAmbient{};
}

void GLsoundAmbientUpdate(const CXvec3& listener) {
  using namespace xsound_ambient;
  AmbientState& s = state();
  if (s.maxSources == 0 || !s.doUpdate) return;
  TXambientCandidate list[kSoundChannels];
  const int count = selectCandidates(listener, list);
  // Every source that is not a candidate loses its channel, also those the cell walk never visits (out of
  // reach of the listener's cell, or silenced), before the candidates take theirs.
  bool chosen[kSoundAmbientRecords] = {};
  for (int i = 0; i < count; ++i) chosen[list[i].record] = true;
  for (int i = 0; i < kSoundAmbientRecords; ++i)
    if (!chosen[i]) freeChannel(s.amb[i]);
  for (int i = 0; i < count; ++i) drive(s.amb[list[i].record]);
}

void GLsoundAmbientUpdate(bool enable) {
  using namespace xsound_ambient;
  state().doUpdate = enable;
}
bool GLsoundAmbientUpdating() {
  using namespace xsound_ambient;
  return state().doUpdate;
}

TXsoundAmbient GLsoundAmbientInfo(int h) {
  using namespace xsound_ambient;
  if (h < 0 || h >= kSoundAmbientRecords) return {};
  return state().amb[h];
}

int GLsoundAmbientMaxSources() {
  using namespace xsound_ambient;
  return state().maxSources;
}
