// Natives: light layer colours, the global water, block contents, class fog, rain and samples, fog volumes.
#include "debug/lib/libmain.h"
#include "level/xlev1_drawblock.h"
#include "level/xlev1_lightmap.h"
#include "level/xlev1_load.h"
#include "natives/xsl_natives.h"

namespace xsl_nat_lev1light {
namespace {
// Lets scripts read and change the loaded level's light, water and fog. Calls on layers, blocks
// and classes first go through small lookups that log a failure and give null, and the caller then
// leaves its outputs alone. Fog volumes live in a global array outside the level record, with
// GLlev1NrFogVolume as the end of the used part. Within that part a density of 0 marks a free
// slot, a rule that add and delete both rely on.
constexpr TXslNativeName kNames[] = {
    {"fC_lev1getlightcolor", SL_nativeArity(&fC_lev1getlightcolor)},
    {"fC_lev1setlightcolor", SL_nativeArity(&fC_lev1setlightcolor)},
    {"fB_lev1globalwater", SL_nativeArity(&fB_lev1globalwater)},
    {"fB_lev1globalwaterset", SL_nativeArity(&fB_lev1globalwaterset)},
    {"fA_lev1globalwaterget", SL_nativeArity(&fA_lev1globalwaterget)},
    {"fC_lev1getblockcontent", SL_nativeArity(&fC_lev1getblockcontent)},
    {"fD_lev1getdefaultsample", SL_nativeArity(&fD_lev1getdefaultsample)},
    {"fB_lev1classrainget", SL_nativeArity(&fB_lev1classrainget)},
    {"fE_lev1classfogget", SL_nativeArity(&fE_lev1classfogget)},
    {"fE_lev1classfogset", SL_nativeArity(&fE_lev1classfogset)},
    {"fA_lev1volfogclear", SL_nativeArity(&fA_lev1volfogclear)},
    {"fA_lev1volfogadd", SL_nativeArity(&fA_lev1volfogadd)},
    {"fB_lev1volfogdelete", SL_nativeArity(&fB_lev1volfogdelete)},
    {"fF_lev1volfogget", SL_nativeArity(&fF_lev1volfogget)},
    {"fF_lev1volfogset", SL_nativeArity(&fF_lev1volfogset)},
};
static_assert(SL_nativeNamesFit(kNames));

// Demands a valid level, not just a pointer, before anything is read from it.
TXlev1Loaded* level(const char* native) {
  if (pLoaded && pLoaded->level.valid()) return pLoaded;
  D_safelog("%s: no level loaded\n", native);
  return nullptr;
}

bool layerOk(int layer, const char* native) {
  if (layer >= 0 && layer < 256) return true;
  D_safelog("%s: light layer %i out of 0..255\n", native, layer);
  return false;
}

// The class (medium) record by index; null, logged, when there is none.
TXlev1Medium* classOf(int cls, const char* native) {
  TXlev1Loaded* l = level(native);
  if (!l) return nullptr;
  if (l->level.media().has(cls)) return &l->level.media()[cls];
  D_safelog("%s: no class %i\n", native, cls);
  return nullptr;
}

// The class of a block; null for a block outside the table (logged) or without a class.
TXlev1Medium* classOfBlock(int block, const char* native) {
  TXlev1Loaded* l = level(native);
  if (!l) return nullptr;
  if (!l->level.blocks().has(block)) {
    D_safelog("%s: no block %i\n", native, block);
    return nullptr;
  }
  const int cls = l->level.blocks()[block].medium;
  // A block without a class is a normal case, so it gives null without a log line.
  return l->level.media().has(cls) ? &l->level.media()[cls] : nullptr;
}

TXlev1FogVolume* volumeOf(int volume, const char* native) {
  // The limit is the used part of the array, not its capacity. A freed slot below the limit is
  // still accepted.
  if (volume >= 0 && volume < GLlev1NrFogVolume) return &GLlev1FogVolume[volume];
  D_safelog("%s: fog volume %i out of 0..%i\n", native, volume, GLlev1NrFogVolume - 1);
  return nullptr;
}
}  // namespace
}  // namespace xsl_nat_lev1light

void fC_lev1getlightcolor(int layer, r_vector& colour) {
  using namespace xsl_nat_lev1light;
  TXlev1Loaded* l = level("fC_lev1getlightcolor");
  if (!l || !layerOk(layer, "fC_lev1getlightcolor")) return;
  const TXlev1LightLayer& c = l->layers[layer];
  colour = {c.r, c.g, c.b};
}

void fC_lev1setlightcolor(int layer, r_vector& colour) {
  using namespace xsl_nat_lev1light;
  TXlev1Loaded* l = level("fC_lev1setlightcolor");
  // Goes through the level's own setter instead of writing the layer record directly.
  if (l && layerOk(layer, "fC_lev1setlightcolor")) GLlev1LayerColourSet(*l, layer, colour.x, colour.y, colour.z);
}

void fB_lev1globalwater(int on) { GLlev1GlobalWater(on != 0); }
void fB_lev1globalwaterset(float y) { GLlev1GlobalWaterPos(y); }
float fA_lev1globalwaterget() { return GLlev1GlobalWaterGetPos(); }

int fC_lev1getblockcontent(int block, float y) {
  using namespace xsl_nat_lev1light;
  TXlev1Loaded* l = level("fC_lev1getblockcontent");
  if (!l || block < 0) return 0;
  const int count = int(l->level.blocks().size());
  // A block past the table is treated as fatal, while a negative one just gives 0.
  if (block >= count) D_crash("#1200/%i/%i", block, count);
  const int cls = l->level.blocks()[block].medium;
  if (!l->level.media().has(cls)) return 0;
  // The class content counts only up to the water height. With water at 10, y = 10 gives the class
  // content and y = 11 gives 1.
  return GLlev1GlobalWaterGetPos() >= y ? l->level.media()[cls].content : 1;
}

int fD_lev1getdefaultsample(int block, int& param1, int& param2) {
  using namespace xsl_nat_lev1light;
  const TXlev1Medium* m = classOfBlock(block, "fD_lev1getdefaultsample");
  if (!m) return 0;
  // The signs are flipped on the way out: a stored 600 reaches the script as -600. Without a class
  // both outputs keep their values.
  param1 = -m->fog.param1, param2 = -m->fog.param2;
  return m->fog.sample;
}

int fB_lev1classrainget(int cls) {
  using namespace xsl_nat_lev1light;
  const TXlev1Medium* m = classOf(cls, "fB_lev1classrainget");
  return m ? m->fog.rain : 0;
}

void fE_lev1classfogget(int cls, r_vector& colour, float& nearDistance, float& farDistance) {
  using namespace xsl_nat_lev1light;
  const TXlev1Medium* m = classOf(cls, "fE_lev1classfogget");
  if (!m) return;
  colour = {m->fog.colour[0], m->fog.colour[1], m->fog.colour[2]};
  nearDistance = m->fog.start, farDistance = m->fog.end;
}

void fE_lev1classfogset(int cls, r_vector& colour, float nearDistance, float farDistance) {
  using namespace xsl_nat_lev1light;
  TXlev1Medium* m = classOf(cls, "fE_lev1classfogset");
  if (!m) return;
  m->fog.colour[0] = colour.x, m->fog.colour[1] = colour.y, m->fog.colour[2] = colour.z;
  m->fog.start = nearDistance, m->fog.end = farDistance;
  // The scale is derived from the two distances and must change with them: 10 and 50 give 1 / 40 =
  // 0.025. Equal distances give 0 instead of a division by zero.
  m->fog.scale = farDistance != nearDistance ? 1.0f / (farDistance - nearDistance) : 0.0f;
}

void fA_lev1volfogclear() {
  // Clears the whole array, not just the used part, so no old density is left behind.
  for (TXlev1FogVolume& v : GLlev1FogVolume) v = {};
  GLlev1NrFogVolume = 0;
}

int fA_lev1volfogadd() {
  // Finds the first free slot, or stops at the end of the used part. With densities 0.5, 0, 0.2
  // the result is slot 1 and the count stays 3.
  int slot = 0;
  while (slot < GLlev1NrFogVolume && GLlev1FogVolume[slot].density != 0.0f) ++slot;
  // Reached only when the used part fills the array and has no gap.
  if (slot == kLev1FogVolumes) {
    D_safelog("fA_lev1volfogadd: all %i fog volumes taken\n", kLev1FogVolumes);
    return -1;
  }
  // Only appending makes the used part longer; filling a gap does not.
  if (slot == GLlev1NrFogVolume) ++GLlev1NrFogVolume;
  GLlev1FogVolume[slot] = {};
  // Must not be 0, or the next add would hand out the same slot again.
  GLlev1FogVolume[slot].density = 0.01f;
  return slot;
}

void fB_lev1volfogdelete(int volume) {
  using namespace xsl_nat_lev1light;
  TXlev1FogVolume* v = volumeOf(volume, "fB_lev1volfogdelete");
  if (!v) return;
  // Frees the slot without moving others, so their numbers stay valid. The loop then drops free
  // slots from the end: with 0.5, 0, 0.2, deleting slot 2 lowers the count from 3 to 1.
  v->density = 0.0f;
  while (GLlev1NrFogVolume > 0 && GLlev1FogVolume[GLlev1NrFogVolume - 1].density == 0.0f) --GLlev1NrFogVolume;
}

void fF_lev1volfogget(int volume, r_vector& centre, float& radius, r_vector& colour, float& density) {
  using namespace xsl_nat_lev1light;
  const TXlev1FogVolume* v = volumeOf(volume, "fF_lev1volfogget");
  if (!v) return;
  centre = {v->centre[0], v->centre[1], v->centre[2]};
  radius = v->radius;
  colour = {v->colour[0], v->colour[1], v->colour[2]};
  density = v->density;
}

// Replaces the whole record of a slot that add has handed out. Setting density 0 frees the slot
// for the next add, but the count stays as it is.
void fF_lev1volfogset(int volume, r_vector& centre, float radius, r_vector& colour, float density) {
  using namespace xsl_nat_lev1light;
  TXlev1FogVolume* v = volumeOf(volume, "fF_lev1volfogset");
  if (!v) return;
  *v = {{centre.x, centre.y, centre.z}, radius, {colour.x, colour.y, colour.z}, density};
}
