// The helper library of the level, player and enemy scripts (entity lookups, movers, angles, game rules, sounds).
#include "game/scripts/world/sl_entity_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/root/gamelib/gamelib.h"
#include "game/scripts/root/gamelib/gamelib_trace.h"
#include "game/scripts/world/sl_counter.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_tl_debug.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "model/xfont3.h"
#include "model/xspr3_texanim.h"
#include "natives/xsl_nat_entity.h"
#include "sound/xsound_a3d.h"

namespace {

constexpr uint32_t kNameKey = 0x5E237E06u;
constexpr uint32_t kMenuFont = 0xA000B300u;
constexpr float kMenuFontSpacing = 0.1f;
constexpr char kFillCharacter = 14;
// A dead candidate's distance lies above the starting best, so it can never be picked, even when
// nobody else is left.
constexpr float kNoneFar = 1000000.0f;
constexpr float kDeadFar = 10000000.0f;

// Brings an angle into (-180, 180], one turn per pass, so it suits differences of a few turns. 340
// becomes -20, and -180 becomes 180.
float wrapDegrees(float d) {
  while (d > 180) d -= 360;
  while (d <= -180) d += 360;
  return d;
}

// Turns the angle one step along the shorter way round and returns 1 on arrival. From 350 to 10
// with step 5 the difference -340 becomes 20, so the angle runs 355, 360, 365 and then lands on
// 10; it may leave the 0..360 range on the way.
int rotate(float& angle, float target, float step, float half, float period) {
  float d = target - angle;
  // Guards the loops below: taking a period off a huge float may not change it, and NaN would
  // spread into the angle. The angle restarts at 0 and counts as arrived.
  if (std::isnan(d) || std::fabs(d) > 100000) {
    angle = 0;
    return 1;
  }
  while (d > half) d -= period;
  while (d <= -half) d += period;
  if (std::fabs(d) <= step) {
    angle = target;
    return 1;
  }
  angle += d > 0 ? step : -step;
  return 0;
}

// Advances the frame counter without wrapping it and returns 1 when it crosses a multiple of count
// - 1. With 5 frames the period is 4, so 3.8 plus 0.5 gives 4.3 and reports a completed round.
// Backward steps report the same way.
int animStep(float& frame, int count, float step) {
  // No frames means no period to divide by, so the counter stays where it is.
  if (count == 0) return 0;
  const float d = float(count > 1 ? count - 1 : count);
  const float before = std::floor(frame / d);
  frame += step;
  return std::floor(frame / d) != before ? 1 : 0;
}

int spriteFrames(uint32_t sprite) { return fB_spr3getpics(sprite); }

// Accepts only a target whose distance is more than about twice its height difference. The
// difference is cut to whole units first: at distance 10, a difference of 4.9 counts as 4 and
// passes (2.44), while 5 fails (1.96). The 0.1 prevents a division by zero on level ground.
bool visibleHeight(float distance, float heightDifference) {
  return distance / (std::fabs(float(int(heightDifference))) + 0.1f) > 2.1f;
}

// Checks the class before the cast; callers treat null as a level without players.
o_levelNetwork* runningPlayers(TXslObject* level) {
  return level && GLslcppObjectIsA(level, "levelNetwork") ? static_cast<o_levelNetwork*>(level) : nullptr;
}

const o_base* asBase(TXslObject* o) { return o && GLslcppObjectIsA(o, "base") ? static_cast<o_base*>(o) : nullptr; }

// The drone belonging to player slot n, null when the player has none.
TXslObject* droneOf(int slot) {
  // The null at the end of the object list is what ends this loop, so a slot without a drone costs
  // a full pass over the objects.
  for (int i = 0;; ++i) {
    TXslObject* o = GLslcppEnumObject(i);
    if (!o) return nullptr;
    if (GLslcppObjectIsA(o, "drohne") && static_cast<o_drohne*>(o)->playerNumber == slot) return o;
  }
}

// Asks the callback for the candidate of each player slot, at most 8, and keeps the nearest living
// one that passes the height test. If none does, it returns kNoneFar and leaves out untouched, so
// callers must set out beforehand or check the distance.
float nearestOf(const r_vector& pos, TXslObject* (*candidate)(o_levelNetwork*, int), o_levelNetwork* level,
                TXslObject*& out) {
  float best = kNoneFar;
  for (int i = 0; i < std::min(level->playerCount, 8); ++i) {
    TXslObject* o = candidate(level, i);
    const o_base* b = asBase(o);
    if (!b) continue;
    r_vector at{b->position.x, b->position.y, b->position.z}, p = pos;
    const float distance = fB_isDEAD(o) ? kDeadFar : fC_vecdist(p, at);
    if (distance < best && visibleHeight(distance, pos.y - at.y)) {
      best = distance;
      out = o;
    }
  }
  return best;
}

void addWorldSound(int sound, int volume, r_vector& pos, int mode) {
  if (!fA_getworldobject()) return;
  call_fF_world_insertSound(sound, volume, pos, mode);
}

int netPerson() {
  const o_options* o = GLoptionsObject();
  return o ? o->net_person : 0;
}

}  // namespace

// ---------------------------------------------------------------- entity lookups

int fB_findEntityIndexByName(std::string_view name) {
  // The first entity with the name wins when several share it.
  for (int i = 0; i < fA_lev1entities(); ++i) {
    const char* text = GLslEntityProperty(i, kNameKey);
    if (text && name == text) return i;
  }
  // There is no return after this, so a caller never has to check for a "not found" index. The
  // length is passed along because a string_view need not end in a zero.
  SL_fatal("Entity %.*s nicht gefunden", int(name.size()), name.data());
}
int fB_findEntityIndexByName(TXslString& name) { return fB_findEntityIndexByName(SL_strview(&name)); }

TXslObject* fB_findEntityByName(TXslString& name) {
  return SL_resolve(fB_lev1entitygetdescr(fB_findEntityIndexByName(name)));
}

// Follows a property that holds another entity's name. A missing property gives null, but a name
// that no entity carries is fatal in the lookup.
TXslObject* fC_findEntityByDescr(int entity, uint32_t key) {
  SLstr<32> name;
  if (!fD_lev1entitystring(entity, key, *name.s())) return nullptr;
  return fB_findEntityByName(*name.s());
}

// The explicit "origin" has priority; entities without one are placed by their midpoint.
void fC_getEntityMidPosition(int entity, r_vector& out) {
  if (!fD_lev1entityvector(entity, GLcrc32("origin"), out)) fC_lev1entitygetmidpoint(entity, out);
}

// Two values are reserved: -1 is straight up and -2 straight down, as y grows downwards. Anything
// else is degrees in the horizontal plane, with 0 along x and 90 along z, so -1 and -2 cannot be
// used as headings.
void fC_getVectorFromAngle(int angle, r_vector& out) {
  if (angle == -1) {
    out = {0, -1, 0};
  } else if (angle == -2) {
    out = {0, 1, 0};
  } else {
    const float a = float(angle) * kSlDegToRad;
    out = {std::cos(a), 0, std::sin(a)};
  }
}

// Angles the entity does not define keep the caller's values, so the caller fills them in first.
// Speed is always written: it is stored in 1/32 units, so 64 gives 2, and the default 3.125 equals
// a stored 100.
void fC_getEntityPosByIndex(int entity, r_entity_pos& out) {
  fC_getEntityMidPosition(entity, out.position);
  int value = 0;
  if (fD_lev1entityfixed(entity, GLcrc32("pitch"), value)) out.pitch = float(value);
  if (fD_lev1entityfixed(entity, GLcrc32("heading"), value)) out.heading = float(value);
  if (fD_lev1entityfixed(entity, GLcrc32("bank"), value)) out.bank = float(value);
  out.speed = fD_lev1entityfixed(entity, GLcrc32("speed"), value) ? float(value) / 32 : 3.125f;
}

void fC_getEntityPosByName(TXslString& name, r_entity_pos& out) {
  const std::string wanted = SL_strview(&name);
  // Matches the "target_position" property instead of the entity's name; the first match wins and
  // an unknown one is fatal.
  for (int i = 0; i < fA_lev1entities(); ++i) {
    const char* text = GLslEntityProperty(i, GLcrc32("target_position"));
    if (text && wanted == text) return fC_getEntityPosByIndex(i, out);
  }
  SL_fatal("target_position %s unbekannt", wanted.c_str());
}

// ---------------------------------------------------------------- movers and animation counters

int fD_linearMoveSingle(float& value, float target, float step) {
  // Snapping within one step keeps the value from swinging back and forth around the target.
  if (std::fabs(target - value) <= step) {
    value = target;
    return 1;
  }
  value += target > value ? step : -step;
  return 0;
}

// Each axis moves by up to the full step on its own, so the path is not a straight line and the
// short axes finish first. The result is 1 as soon as one axis is on its target.
int fD_linearMoveSingleVec(r_vector& v, r_vector& target, float step) {
  const int x = fD_linearMoveSingle(v.x, target.x, step);
  const int y = fD_linearMoveSingle(v.y, target.y, step);
  const int z = fD_linearMoveSingle(v.z, target.z, step);
  return x | y | z;
}

int fD_linearRotateSingle(float& angle, float target, float step) { return rotate(angle, target, step, 180, 360); }
// The same turn for angles in radians; step must be in radians too.
int fD_linearRotateSingle2(float& angle, float target, float step) {
  return rotate(angle, target, step, 3.141593f, 6.283186f);
}
void fD_linearRotateSingleVec(r_vector& v, r_vector& target, float step) {
  fD_linearRotateSingle(v.x, target.x, step);
  fD_linearRotateSingle(v.y, target.y, step);
  fD_linearRotateSingle(v.z, target.z, step);
}

int fD_animForward(float& frame, int count, float step) { return animStep(frame, count, step); }
int fD_animBackward(float& frame, int count, float step) { return animStep(frame, count, -step); }
int fD_spr3AnimForward(float& frame, uint32_t sprite, float step) {
  return animStep(frame, spriteFrames(sprite), step);
}
int fD_spr3Anim(float& frame, uint32_t sprite, float step) { return animStep(frame, spriteFrames(sprite), step); }
int fD_spr3AnimBackward(float& frame, uint32_t sprite, float step) {
  return animStep(frame, spriteFrames(sprite), -step);
}

void fA_animationsTexturGeschwindigkeitSetzen() {
  // Puts all global texture animation slots at the same phase and speed, discarding their current
  // progress.
  for (TXspr3GlobalTexAnim& slot : GLspr3GlobalTexAnim) {
    slot.phase = 0;
    slot.speed = 10.0f;
    slot.flags |= kSpr3TexAnimForwards;
  }
}

void fE_punkteEinfuegen(TXslString& text, TXslString& value, TXslString& reference) {
  CXfont3 font;
  font.setBit(kMenuFont);
  const std::string ref = SL_strview(&reference), tail = SL_strview(&value);
  // The value's width is counted in before each fill character, so that once appended it ends
  // about where the reference text ends. This lines up values behind names of different lengths.
  const float wanted = font.width(ref.c_str(), kMenuFontSpacing);
  // A full text stops the filling: the width could never be reached.
  while (text.length < text.capacity) {
    const std::string now = SL_strview(&text) + tail;
    if (font.width(now.c_str(), kMenuFontSpacing) >= wanted) break;
    fC_straddchar(&text, kFillCharacter);
  }
  SL_stradd(&text, &value);
}

int fC_transC(TXslString& text, int& out) {
  const std::string t = SL_strview(&text);
  // Only a single character 1 to 9 counts; "0", "12" and an empty text all give 0. The result goes
  // both to out and to the return value.
  out = t.size() == 1 && t[0] >= '1' && t[0] <= '9' ? t[0] - '0' : 0;
  return out;
}

// ---------------------------------------------------------------- vectors, angles and game rules

float fC_vecdist(r_vector& a, r_vector& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return std::sqrt(x * x + y * y + z * z);
}

void fB_vecnorm(r_vector& v) {
  // A vector this short has no usable direction and stays unchanged, so the result is not always
  // of length 1.
  if (std::fabs(v.x) < 0.001f && std::fabs(v.y) < 0.001f && std::fabs(v.z) < 0.001f) return;
  const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  v = {v.x / l, v.y / l, v.z / l};
}

// Gives the direction from b to a and their distance. For equal points both stay zero, which
// spares the division.
void fE_vecnorm_ab(r_vector& a, r_vector& b, r_vector& out, float& length) {
  out = {a.x - b.x, a.y - b.y, a.z - b.z};
  length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
  if (length == 0) return;
  out = {out.x / length, out.y / length, out.z / length};
}

// Finds yaw (0 along z, 90 along x) and pitch (positive upwards, as up is negative y). The
// direction (0, -1, 1) gives yaw 0 and pitch 45. It overwrites dir with the turned vector and
// leaves angles.z alone, so pass a copy if the direction is needed afterwards.
void fC_vectoangle(r_vector& dir, r_vector& angles) {
  const float yaw = std::atan2(dir.x, dir.z);
  // Turned back about the vertical axis by the yaw: x becomes 0, z the horizontal length.
  const float c = std::cos(yaw), s = std::sin(yaw);
  dir = {dir.x * c - dir.z * s, dir.y, dir.x * s + dir.z * c};
  angles.y = yaw / kSlDegToRad;
  angles.x = -std::atan2(dir.y, dir.z) / kSlDegToRad;
}

// Moves the point b along the line from a: 0 puts it on a, 1 leaves it, 2 doubles its distance.
void fD_relativenVectorSkalieren(r_vector& a, r_vector& b, float s) {
  b = {a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z)};
}

// Both angles are first brought into 0..360, so the wrap needs at most one turn. 350 against 10
// differs by 20, and a difference equal to max still counts as in view.
int fD_isInViewAngle(float a, float b, float max) {
  return std::fabs(wrapDegrees(fB_anglemod(a) - fB_anglemod(b))) <= max ? 1 : 0;
}

float fB_anglemod(float angle) {
  const float r = std::fmod(angle, 360.0f);
  // fmod keeps the sign of its input, so -90 stays -90 and needs the extra turn to become 270.
  return r < 0 ? r + 360 : r;
}

int fC_checkVisibleHeight(float distance, float heightDifference) {
  return visibleHeight(distance, heightDifference) ? 1 : 0;
}
int fC_checkVisibleHeightA_B(r_vector& a, r_vector& b) { return fC_checkVisibleHeight(fC_vecdist(a, b), a.y - b.y); }

// Caps from above only; negative counts pass unchanged.
void fB_begrenzeMunition(r_munition& m) {
  m.count1 = std::min(m.count1, m.max1);
  m.count2 = std::min(m.count2, m.max2);
  m.count3 = std::min(m.count3, m.max3);
}
void fB_begrenzePlasma(r_s_health& h) {
  h.health = std::min(h.health, h.healthMax);
  h.armour = std::min(h.armour, h.armourMax);
}
// Adds before capping, so a pickup at full health is lost. Negative amounts are not stopped at
// zero.
void fD_addiereUndBegrenzePlasma(r_s_health& h, int health, int armour) {
  h.health += health;
  h.armour += armour;
  fB_begrenzePlasma(h);
}

// Armour takes two thirds of the damage as far as it lasts, and health takes the rest. Damage 30
// with armour 50 costs 20 armour and 10 health; with armour 5 it costs 5 armour and 25 health.
// Returns 1 when health has fallen below 1.
int fC_plasmaSchadenHinzufuegen(r_s_health& h, int damage) {
  const float twoThirds = float(damage) * 0.33333334f * 2;
  // The counter is optional. It adds the two-thirds share before the armour is looked at.
  if (auto* world = static_cast<o_world*>(fA_getworldobject())) {
    TXslObject* c = world->counterObject;
    if (c && GLslcppObjectIsA(c, "quelm_counter"))
      static_cast<o_quelm_counter*>(c)->playerHitpointsLost += int(twoThirds);
  }
  const int armourTakes = std::min(h.armour, int(twoThirds));
  h.armour = std::max(0, h.armour - armourTakes);
  h.health -= int(float(damage) - float(armourTakes));
  return h.health < 1 ? 1 : 0;
}

float fD_findNearestPlayer(r_vector& pos, TXslObject* level, TXslObject*& out) {
  o_levelNetwork* l = runningPlayers(level);
  if (!l) return kNoneFar;
  return nearestOf(
      pos, [](o_levelNetwork* lv, int i) -> TXslObject* { return lv->slots[i]; }, l, out);
}

float fD_findNearestDrohne(r_vector& pos, TXslObject* level, TXslObject*& out) {
  o_levelNetwork* l = runningPlayers(level);
  TXslObject* first = l ? droneOf(0) : nullptr;
  if (!first) return kNoneFar;
  // The drone of slot 0 is the preset answer, so out can hold a drone although the returned
  // distance is kNoneFar. Without a drone in slot 0 the others are not searched.
  out = first;
  return nearestOf(
      pos, [](o_levelNetwork*, int i) { return droneOf(i); }, l, out);
}

// With a world object its level is the answer, even if null; the object search runs only without a
// world. Callers needing level fields still check the class through runningPlayers.
TXslObject* GLrunningLevel() {
  if (auto* world = static_cast<o_world*>(fA_getworldobject())) return world->levelObject;
  for (int i = 0;; ++i) {
    TXslObject* o = GLslcppEnumObject(i);
    if (!o || GLslcppObjectIsA(o, "levelNetwork")) return o;
  }
}

float fA_getSysTime() {
  o_levelNetwork* l = runningPlayers(GLrunningLevel());
  return l ? l->levelTime : 0.0f;
}

void fC_getTargetEyesPosition(TXslObject* object, r_vector& out) {
  const o_base* b = asBase(object);
  if (!b) return;
  out = {b->position.x, b->position.y, b->position.z};
  if (GLslcppObjectIsA(object, "person")) {  // a character looks from its eyes (y up is negative)
    const CXvec3& eye = static_cast<const o_person*>(b)->augen;
    out = {out.x + eye.x, out.y + eye.y, out.z + eye.z};
    return;
  }
  // Other bodies are aimed at a random 1 to 1.5 above their position, so repeated sight tests try
  // different heights.
  out.y -= 1.0f + float(GLrandom() % 32768) / 32767 * 0.5f;
}

int fD_isNearestObjectVisibleByTraceline(r_vector& from, TXslObject* self, TXslObject* target) {
  if (!target) return 0;
  r_vector aim{0, 0, 0};
  fC_getTargetEyesPosition(target, aim);
  r_vector delta{aim.x - from.x, aim.y - from.y, aim.z - from.z};
  uint32_t object = 0, part = 0, entity = 0;
  const float fraction = fG_traceline(from, delta, SL_handle(self), object, part, entity);
  r_vector hit{from.x + delta.x * fraction, from.y + delta.y * fraction, from.z + delta.z * fraction};
  fD_erzeugeSichtstrahl(from, hit, GLrandom() % 10);
  // The target is seen when the line runs its whole length unhindered, or when the first thing it
  // meets is the target itself.
  return fraction >= 1 || object == SL_handle(target) ? 1 : 0;
}

int fB_isNextCameraTooFarAway(r_vector& pos) {
  o_levelNetwork* l = runningPlayers(GLrunningLevel());
  if (!l) return 0;
  // One player more than 25 away is enough for a yes, however near the others are.
  for (int i = 0; i < std::min(l->playerCount, 8); ++i)
    if (const o_base* b = asBase(l->slots[i])) {
      r_vector at{b->position.x, b->position.y, b->position.z};
      if (fC_vecdist(pos, at) > 25) return 1;
    }
  return 0;
}

namespace {
std::vector<std::pair<uint32_t, TXdeadRule>>& deadRules() {
  // Built on first use, so classes can add rules during static initialisation, whatever the order.
  static std::vector<std::pair<uint32_t, TXdeadRule>> rules;
  return rules;
}
}  // namespace

void GLisDeadAddRule(std::string_view className, TXdeadRule rule) {
  const uint32_t id = GLcrc32(className);
  // A second rule for a class replaces the first in its old place, keeping the order that
  // fB_isDEAD depends on.
  for (auto& r : deadRules())
    if (r.first == id) {
      r.second = rule;
      return;
    }
  deadRules().emplace_back(id, rule);
}

// The rows of the enemy, hostage, player and drone classes come with those classes (GLisDeadAddRule).
int fB_isDEAD(TXslObject* object) {
  // A null object counts as dead, which lets callers pass an empty reference. The first rule whose
  // class fits decides, so a derived class must be added before its base class. Objects without a
  // rule count as alive.
  if (!object) return 1;
  for (const auto& [id, rule] : deadRules())
    if (GLslcppObjectIsA(object, id)) return rule(object) ? 1 : 0;
  return 0;
}

void fE_soundPlayQuelm(int sound, int volume, int, r_vector& pos) { addWorldSound(sound, volume, pos, 0); }
void fE_soundPlayQuelm2d(int sound, int volume, int, r_vector& pos) { addWorldSound(sound, volume, pos, 1); }
int fB_soundIsPlayingQuelm(int handle) { return GLsoundIsPlaying(unsigned(handle)) ? 1 : 0; }

int fB_bit_fuer_aktuelle_net_person_beine(int n) {
  // The options are read before the range check, so a number above 2 from there also falls back to
  // person 0.
  if (n == -1) n = netPerson();
  if (n > 2) n = 0;
  switch (n) {
    case 0:
      return int(0xA000CC01u);
    case 1:
      return int(0xA000CB81u);
    case 2:
      return int(0xA000CB01u);
    default:
      return 0;
  }
}

// Unlike the legs, a person above 2 gets 0 here, with no fallback to person 0.
int fA_bit_fuer_aktuelle_net_person_oben_einstellungen() {
  switch (netPerson()) {
    case 0:
      return int(0xA000CC00u);
    case 1:
      return int(0xA000CB80u);
    case 2:
      return int(0xA000CB00u);
    default:
      return 0;
  }
}

int fA_bit_fuer_aktuelle_net_person_oben() {
  const o_options* o = GLoptionsObject();
  if (!o || !o->netGame) return int(0xA000F011u);
  return fA_bit_fuer_aktuelle_net_person_oben_einstellungen();
}

// The pairs follow no single offset: three uppers lie one below their legs, but 0xA000F010 goes
// with the one above. New legs therefore need their own row.
int fB_bit_fuer_aktuelle_net_person_oben_aufgrund_von_bit_beine(int legs) {
  switch (uint32_t(legs)) {
    case 0xA000CB01u:
      return int(0xA000CB00u);
    case 0xA000CB81u:
      return int(0xA000CB80u);
    case 0xA000CC01u:
      return int(0xA000CC00u);
    case 0xA000F010u:
      return int(0xA000F011u);
    default:
      return 0;
  }
}

void fD_radiusDamage(r_vector& pos, r_vector&, float radius) {
  uint32_t objects[20] = {}, entities[10] = {};
  fE_objlistfindradius(pos, radius, objects, 20);
  fE_lev1findentities(pos, radius, entities, 10);
}

void fD_erzeugeSichtstrahl(r_vector& from, r_vector& to, int kind) { GLsightRayShow(from, to, kind); }

void SLregisterEntityHelpers() {
  // The name is overloaded, so the cast picks the version that takes a script string.
  SL_addfunction<static_cast<int (*)(TXslString&)>(&fB_findEntityIndexByName)>();
  SL_addfunction<&fB_findEntityByName>();
  SL_addfunction<&fC_findEntityByDescr>();
  SL_addfunction<&fC_getEntityMidPosition>();
  SL_addfunction<&fC_getEntityPosByIndex>();
  SL_addfunction<&fC_getEntityPosByName>();
  SL_addfunction<&fC_getVectorFromAngle>();
  SL_addfunction<&fD_linearMoveSingle>();
  SL_addfunction<&fD_linearMoveSingleVec>();
  SL_addfunction<&fD_linearRotateSingle>();
  SL_addfunction<&fD_linearRotateSingle2>();
  SL_addfunction<&fD_linearRotateSingleVec>();
  SL_addfunction<&fD_animForward>();
  SL_addfunction<&fD_animBackward>();
  SL_addfunction<&fD_spr3AnimForward>();
  SL_addfunction<&fD_spr3Anim>();
  SL_addfunction<&fD_spr3AnimBackward>();
  SL_addfunction<&fA_animationsTexturGeschwindigkeitSetzen>();
  SL_addfunction<&fE_punkteEinfuegen>();
  SL_addfunction<&fC_transC>();
  SL_addfunction<&fC_vecdist>();
  SL_addfunction<&fB_vecnorm>();
  SL_addfunction<&fE_vecnorm_ab>();
  SL_addfunction<&fC_vectoangle>();
  SL_addfunction<&fD_relativenVectorSkalieren>();
  SL_addfunction<&fD_isInViewAngle>();
  SL_addfunction<&fB_anglemod>();
  SL_addfunction<&fC_checkVisibleHeight>();
  SL_addfunction<&fC_checkVisibleHeightA_B>();
  SL_addfunction<&fB_begrenzeMunition>();
  SL_addfunction<&fB_begrenzePlasma>();
  SL_addfunction<&fD_addiereUndBegrenzePlasma>();
  SL_addfunction<&fC_plasmaSchadenHinzufuegen>();
  SL_addfunction<&fD_findNearestPlayer>();
  SL_addfunction<&fD_findNearestDrohne>();
  SL_addfunction<&fA_getSysTime>();
  SL_addfunction<&fD_isNearestObjectVisibleByTraceline>();
  SL_addfunction<&fC_getTargetEyesPosition>();
  SL_addfunction<&fB_isNextCameraTooFarAway>();
  SL_addfunction<&fB_isDEAD>();
  SL_addfunction<&fE_soundPlayQuelm>();
  SL_addfunction<&fE_soundPlayQuelm2d>();
  SL_addfunction<&fB_soundIsPlayingQuelm>();
  SL_addfunction<&fB_bit_fuer_aktuelle_net_person_beine>();
  SL_addfunction<&fA_bit_fuer_aktuelle_net_person_oben>();
  SL_addfunction<&fA_bit_fuer_aktuelle_net_person_oben_einstellungen>();
  SL_addfunction<&fB_bit_fuer_aktuelle_net_person_oben_aufgrund_von_bit_beine>();
  SL_addfunction<&fD_radiusDamage>();
  SL_addfunction<&fD_erzeugeSichtstrahl>();
  SL_addfunction<static_cast<void (*)(TXslObject*, TXtrigList&)>(&fC_execTrigger)>();
  SL_addfunction<&fD_getTargetByString>();
  SL_addfunction<&fE_getTarget>();
}

// Tries random spots in a box around centre until the object fits. On success it is moved and back
// in the object list; on failure it is made to die, so the caller must not go on using it.
bool GLplaceAtFreeSpot(o_base* object, const r_vector& centre, const r_vector& half, float (*rand01)()) {
  constexpr int kTries = 50;
  const uint32_t h = SL_handle(object);
  // Taken out of the list so that it does not collide with its own box; each way out must insert
  // it again.
  fB_objlistremove(h);
  // The box is kept relative to the position, so it can be laid around each new spot.
  const CXvec3 lo = object->entry.min - object->position, hi = object->entry.max - object->position;
  // Without any spread each try would test the same point, so one is enough.
  const int tries = half.x < 0.01f && half.y < 0.01f && half.z < 0.01f ? 1 : kTries;
  // Maps 0..1 to -d..d: 0.5 gives the centre and 0.75 gives half of d.
  const auto spread = [rand01](float d) { return (2 * rand01() - 1) * d; };
  for (int t = 0; t < tries; ++t) {
    const CXvec3 at{centre.x + spread(half.x), centre.y + spread(half.y), centre.z + spread(half.z)};
    r_vector min{at.x + lo.x, at.y + lo.y, at.z + lo.z}, max{at.x + hi.x, at.y + hi.y, at.z + hi.z};
    if (fC_objlistcdbox(min, max) != 0) continue;
    r_vector mid{(min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2};
    // The level is tested with the ellipsoid that fills the box, so the box corners may reach into
    // walls. Only -2 is accepted as free.
    r_vector radii{(max.x - min.x) / 2, (max.y - min.y) / 2, (max.z - min.z) / 2};
    if (fD_lev1cdellipseinlevel(mid, radii, 0xFFFFFFFFu) != -2) continue;
    // Position and box change together, before the insertion, so the list receives the new place.
    object->position = at;
    object->entry.min = {min.x, min.y, min.z};
    object->entry.max = {max.x, max.y, max.z};
    fC_objlistinsert(h, 0);
    return true;
  }
  // Nothing was moved, so it goes back in at its old place before it dies.
  fC_objlistinsert(h, 0);
  SL_die(object);
  return false;
}
