// The enemy factory: typed reads along a definition's "baseType" chain, the making of an enemy from its
// definition, the overrides of the level entity that placed it and the reader of an enemy without a definition.
#include "game/scripts/enemies/sl_enemy_factory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/xcrc32.h"
#include "core/xsl_id.h"
#include "data/xconfig.h"
#include "game/scripts/player/sl_hostage.h"
#include "game/scripts/world/sl_counter.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "level/xnav.h"

namespace {

// Builds enemies from the definitions in the enemy bank and lets level entities change them. A
// read looks for its key in the definition's own group and then up the `baseType` chain, so a
// group holds only what differs from its parent. `fD_createEnemy` picks the class, makes the
// object and fills it by running `readKey` over `kDefKeys`; `fC_modifyEnemy` then lays the
// entity's values over that and adds to the target lists. `fC_readBaseenemyFromLoader` is the
// other way in: it takes its values from the entity alone, with fixed defaults, and replaces the
// lists.
constexpr uint32_t kBaseTypeKey = GLcrc32("baseType");  // the parent reference of a group
// Tested in `override` alone; the other readers of level values take -666 as an ordinary number.
constexpr int kKeep = -666;                             // a level value that keeps the definition's
constexpr uint32_t kDebugChannel = 0x6CA547A7u;
constexpr float kDegrees = 0.017453292f;

// The table addresses fields as 32-bit words of the object, so an offset has to be a multiple of
// 4.
constexpr size_t word(size_t byteOffset) { return byteOffset / 4; }

using K = TXenemyKeyKind;
// Turns level units into world units: a distance of 320 becomes 10.
constexpr float kUnit = 1.0f / 32;

// The definition keys in the order the factory reads them. A key known by number carries the name of its field;
// enemyinfo prints the bank's own word for it beside that.
constexpr TXenemyDefKey kDefKeys[] = {
    {GLcrc32("farDist"), "farDist", 0, 1, K::Float, kUnit, word(offsetof(o_baseenemy, farDist))},
    {GLcrc32("throwDist"), "throwDist", 0, 1, K::Float, kUnit, word(offsetof(o_baseenemy, throwDist))},
    {GLcrc32("nearDist"), "nearDist", 0, 1, K::Float, kUnit, word(offsetof(o_baseenemy, nearDist))},
    {0xAB07966Cu, "aimError", 0, 1, K::Float, 1, word(offsetof(o_baseenemy, aimError))},
    {GLcrc32("viewHor"), "viewHor", 0, 1, K::Cos, 1, word(offsetof(o_baseenemy, viewConeH))},
    {GLcrc32("viewVert"), "viewVert", 0, 1, K::Cos, 1, word(offsetof(o_baseenemy, viewConeV))},
    {0xA72E2356u, "percentValue", 0, 1, K::Float, 0.01f, word(offsetof(o_baseenemy, percentValue))},
    {0xF5CC158Cu, "sawPlayerTargets", 0, 1, K::Targets, 1, word(offsetof(o_baseenemy, sawPlayerTargets))},
    {0xED0BDA85u, "seenByPlayerTargets", 0, 1, K::Targets, 1, word(offsetof(o_baseenemy, seenByPlayerTargets))},
    {GLcrc32("mood"), "mood", 0, 1, K::Float, 1, word(offsetof(o_baseenemy, mood))},
    {0x42C72712u, "moodOnHit", 0, 1, K::Float, 1, word(offsetof(o_baseenemy, moodOnHit))},
    {0x8C7AB599u, "moodOnTouch", 0, 1, K::Float, 1, word(offsetof(o_baseenemy, moodOnTouch))},
    {0x1B0AF783u, "moodOnNearHit", 0, 1, K::Float, 1, word(offsetof(o_baseenemy, moodOnNearHit))},
    {0xDFD44A7Eu, "peacefulTargets", 0, 1, K::Targets, 1, word(offsetof(o_baseenemy, peacefulTargets))},
    {0xB455FB03u, "hostileTargets", 0, 1, K::Targets, 1, word(offsetof(o_baseenemy, hostileTargets))},
    {GLcrc32("activateDist"), "activateDist", 0, 1, K::Float, kUnit, word(offsetof(o_baseenemy, activateDist))},
    {0xF11E9DDFu, "activateTargets", 0, 1, K::Targets, 1, word(offsetof(o_baseenemy, activateTargets))},
    {GLcrc32("target"), "target", 1, 2, K::NavName, 1, word(offsetof(o_baseenemy, navTargetPoint))},
    {0xB3C9E455u, "navTargetTargets", 1, 2, K::NavTargets, 1, word(offsetof(o_baseenemy, navTargetTargets))},
    {GLcrc32("health"), "health", 0, 1, K::Float, 1, word(offsetof(o_baseenemy, health))},
    {GLcrc32("lookDeadHealth"), "lookDeadHealth", 0, 1, K::Float, 1, word(offsetof(o_baseenemy, lookDeadHealth))},
    {0xAD2EE611u, "dyingTargets", 0, 1, K::Targets, 1, word(offsetof(o_baseenemy, dyingTargets))},
    {0x8E59231Eu, "wakeDistance", 0, 1, K::Float, kUnit, word(offsetof(o_baseenemy, wakeDistance))},
    {0x9477DB50u, "heardTargets", 0, 1, K::Targets, 1, word(offsetof(o_baseenemy, heardTargets))},
    {GLcrc32("health"), "health", 1, 2, K::Float, 1, word(offsetof(o_baseenemy, healthThreshold))},
    {0x3B7CE8BAu, "thresholdTargets", 1, 2, K::ThresholdTargets, 1, word(offsetof(o_baseenemy, thresholdTargets))},
    {GLcrc32("hearDist"), "hearDist", 0, 1, K::Float, 1, word(offsetof(o_baseenemy, hearDist))},
    {0xFA7A28AEu, "helpRank", 0, 1, K::Int, 1, word(offsetof(o_baseenemy, helpRank))},
    {GLcrc32("callDist"), "callDist", 0, 1, K::Float, kUnit, word(offsetof(o_baseenemy, callDist))},
    {0x0C3E095Fu, "calledTargets", 0, 1, K::Targets, 1, word(offsetof(o_baseenemy, calledTargets))},
    {GLcrc32("content"), "content", 0, 1, K::Int, 1, word(offsetof(o_baseenemy, contentMask))},
    {GLcrc32("goodies"), "goodies", 0, 1, K::Int, 1, word(offsetof(o_baseenemy, pickupMask))},
    {0xE8127176u, "friendlyFire", 0, 1, K::Int, 1, word(offsetof(o_baseenemy, friendlyFire))},
    {GLcrc32("shootnear"), "shootnear", 0, 1, K::Int, 1, word(offsetof(o_baseenemy, weaponDamage))},
    {GLcrc32("shootfar"), "shootfar", 0, 1, K::Int, 1, word(offsetof(o_baseenemy, weaponDamage)) + 1},
    {0x4224F4E1u, "shootthrow", 0, 1, K::Int, 1, word(offsetof(o_baseenemy, weaponDamage)) + 2},
    {0x220A19ABu, "speechSetting1", 0, 1, K::Int, 1, word(offsetof(o_baseenemy, speechSetting1))},
    {0x76B22EA1u, "speechSetting2", 0, 1, K::Int, 1, word(offsetof(o_baseenemy, speechSetting2))},
    {0xF67EBD0Eu, "speechSetting3", 0, 1, K::Int, 1, word(offsetof(o_baseenemy, speechSetting3))},
    {0x90B320E8u, "speechTable1", 1, kEnemySpeechKinds, K::Int, 1, word(offsetof(o_baseenemy, speechTable1))},
    {0x2D9D36DDu, "speechTable2", 1, kEnemySpeechKinds, K::Int, 1, word(offsetof(o_baseenemy, speechTable2))},
    {0xB4946767u, "speechTable3", 1, kEnemySpeechKinds, K::Int, 1, word(offsetof(o_baseenemy, speechTable3))},
    {0x6230AFDBu, "speechTable4", 1, kEnemySpeechKinds, K::Int, 1, word(offsetof(o_baseenemy, speechTable4))},
    {0x7727ABA3u, "speechTable5", 1, kEnemySpeechKinds, K::Int, 1, word(offsetof(o_baseenemy, speechTable5))},
    {0x8F962931u, "speechTable6", 1, kEnemySpeechKinds, K::Int, 1, word(offsetof(o_baseenemy, speechTable6))},
    {0x90C63419u, "speechTable7", 1, kEnemySpeechKinds, K::Int, 1, word(offsetof(o_baseenemy, speechTable7))},
    {0x7E86544Bu, "speechTable8", 1, kEnemySpeechKinds, K::Float, 1, word(offsetof(o_baseenemy, speechTable8))},
    {0xB28B2F44u, "speechTable9", 1, kEnemySpeechKinds, K::Float, 1, word(offsetof(o_baseenemy, speechTable9))},
    {0x4F642205u, "speechTable10", 1, kEnemySpeechKinds, K::Int, 1, word(offsetof(o_baseenemy, speechTable10))},
    {0xDC5CC6CEu, "speechTable11", 1, kEnemySpeechKinds, K::Int, 1, word(offsetof(o_baseenemy, speechTable11))},
};

// The object is treated as an array of 32-bit words. Nothing checks the type here, so the kind in
// the table row must match the field it points to.
int32_t* wordOf(o_baseenemy* e, size_t w) { return reinterpret_cast<int32_t*>(e) + w; }
float& floatAt(o_baseenemy* e, size_t w) { return *reinterpret_cast<float*>(wordOf(e, w)); }
TXtrigList& listAt(o_baseenemy* e, size_t w) { return *reinterpret_cast<TXtrigList*>(wordOf(e, w)); }

// The number of groups of the bank: a chain longer than that has come back to a group it passed.
size_t groupCount() {
  // The first byte of the block gives the length of its header. The count sits 4 bytes into the
  // payload, lowest byte first: 2C 01 00 00 reads as 300. A missing bank counts as 0 groups.
  const unsigned char* block = GLconfigBlock(kEnemyBank);
  if (!block) return 0;
  const unsigned char* payload = block + block[0];
  return size_t(payload[4]) | size_t(payload[5]) << 8 | size_t(payload[6]) << 16 | size_t(payload[7]) << 24;
}

// Follows the chain until a group turns up a second time and names the whole path, such as A -> B
// -> C -> B. It may be called only for a chain known to loop, as it has no other way out.
[[noreturn]] void chainLoop(uint32_t start) {
  std::string chain = GLenemyGroupName(start);
  std::vector<uint32_t> seen{start};
  for (uint32_t g = start;;) {
    g = GLconfigExtRef(kEnemyBank, g, kBaseTypeKey, 0);
    chain += " -> " + GLenemyGroupName(g);
    if (std::find(seen.begin(), seen.end(), g) != seen.end()) break;
    seen.push_back(g);
  }
  SL_refuse("Gegnerdefinition %s: baseType im Kreis (%s)", GLenemyGroupName(start).c_str(), chain.c_str());
}

std::string stringAt(uint32_t group, uint32_t key, int index, size_t capacity) {
  // The text is taken from the nearest group that has this key and index. A missing text comes
  // back empty, so callers cannot tell the two apart, and a text longer than `capacity` is cut.
  const uint32_t g = fD_enemyGenFindGroup(group, key, index);
  const char* text = GLconfigExtString(kEnemyBank, g, key, index);
  if (!text) return {};
  return std::string(text, strnlen(text, capacity));
}

// Guards the cast: a null object or one of another class stops here, so callers may use the result
// without a test of their own.
o_baseenemy* asEnemy(TXslObject* o) {
  if (!o) SL_nullptr();
  if (!GLslcppObjectIsA(o, "baseenemy"))
    SL_fatal("createEnemy: %s ist kein Gegner", GLslcppObjectClass(o)->name.c_str());
  return static_cast<o_baseenemy*>(o);
}

void readKey(o_baseenemy* e, uint32_t def, const TXenemyDefKey& k) {
  for (int i = 0; i < k.count; ++i) {
    const int index = k.index + i;
    // A target list takes several words, other values take one, so the step to the next element
    // depends on the kind. For a row with index 1 and several values, i = 2 reads bank index 3
    // into the third element.
    const size_t w =
        k.offset + size_t(i) * (k.kind == K::Targets || k.kind == K::NavTargets || k.kind == K::ThresholdTargets
                                    ? sizeof(TXtrigList) / 4
                                    : 1);
    switch (k.kind) {
      case K::Int:
        *wordOf(e, w) = fD_enemyGenGetFixed(def, k.key, index);
        break;
      case K::Float:
        floatAt(e, w) = fD_enemyGenGetFloat(def, k.key, index) * k.scale;
        break;
      case K::Cos:
        // The field holds the cosine of the angle: 60 degrees is stored as 0.5 and 120 as -0.5.
        floatAt(e, w) = std::cos(fD_enemyGenGetFloat(def, k.key, index) * kDegrees);
        break;
      case K::NavName:
        // An empty name leaves the navigation target alone. Bank indices 1 and 2 go to slots 0 and
        // 1.
        if (const std::string name = stringAt(def, k.key, index, 254); !name.empty())
          GLbaseenemySetNavTarget(e, index - 1, GLslIdGetCRC32(GLslIdAdd(name.c_str())));
        break;
      case K::NavTargets:
        // Targets of a navigation point are taken only if the point of the same index has a name.
        if (stringAt(def, GLcrc32("target"), index, 254).empty()) break;
        GLbaseenemyQueueTargets(e, listAt(e, w), stringAt(def, k.key, index, 254));
        break;
      case K::ThresholdTargets:
        // Works only because the `healthThreshold` row stands before this one in `kDefKeys`; the
        // threshold must be filled by now. A threshold of 0 means that its targets are dropped.
        if (e->healthThreshold[index - 1] == 0) break;
        GLbaseenemyQueueTargets(e, listAt(e, w), stringAt(def, k.key, index, 254));
        break;
      case K::Targets:
        GLbaseenemyQueueTargets(e, listAt(e, w), stringAt(def, k.key, index, 254));
        break;
    }
  }
}

o_quelm_counter* counter() {
  // No world, no counter object or one of another class all give null, which the caller takes as
  // nothing to count.
  auto* world = static_cast<o_world*>(fA_getworldobject());
  if (!world) return nullptr;
  TXslObject* c = world->counterObject;
  return c && GLslcppObjectIsA(c, "quelm_counter") ? static_cast<o_quelm_counter*>(c) : nullptr;
}

TXslObject* makeOfClass(const TXenemyClassRow& row, r_vector& position, int armour) {
  // The armoured model needs both an armour of 2 and a model in the row; a 0 there means none, and
  // the plain model is used.
  const uint32_t model = armour == 2 && row.armouredModel ? row.armouredModel : row.model;
  // These classes take angles as their third argument, so the types of the call must differ from
  // those below. Zero angles will do, as `fD_createEnemy` sets the yaw afterwards.
  if (row.armour == kEnemyArmourIsAngles) {
    r_vector none{0, 0, 0};
    return SL_newByName<r_vector&, int, r_vector&>(row.className, position, int(model), none);
  }
  // A row either fixes the armour for its class or passes on what the definition says.
  const int argument = row.armour == kEnemyArmourFromDefinition ? armour : row.armour;
  return SL_newByName<r_vector&, int, int>(row.className, position, int(model), argument);
}

// ---------------------------------------------------------------- level entity values

int entityOf(TXslObject* loader) {
  // Also called for this test alone, with the result unused, to stop on a null loader before
  // anything is read.
  if (!loader) SL_nullptr();
  return static_cast<o_level*>(loader)->entity;
}
// Callers set `out` to their default beforehand and count on it staying put when the entity lacks
// the key.
bool fixedOf(TXslObject* loader, uint32_t key, int& out) { return SL_call(loader, slot_level_getFixed, key, out) != 0; }
std::string stringOf(TXslObject* loader, uint32_t key, bool& present) {
  SLstr<254> text;
  // `present` tells a property that is there but empty from one that is missing.
  present = SL_call(loader, slot_level_getString, key, *text.s()) != 0;
  return text.str();
}

// A level key that overrides unless its value is the keep mark.
template <class Apply>
void override(TXslObject* loader, uint32_t key, Apply apply) {
  // Starting from the keep mark makes a missing key and a value of -666 end the same way, with the
  // field unchanged. Whole-number fields cast the float back in their own function.
  int v = kKeep;
  if (fixedOf(loader, key, v) && v != kKeep) apply(float(v));
}

// Appends (or with replace, puts instead) the targets of the entity's string property to the list.
void levelTargets(o_baseenemy* e, TXslObject* loader, uint32_t key, TXtrigList& list, bool replace = false) {
  bool present = false;
  const std::string text = stringOf(loader, key, present);
  // A missing property leaves the list as it is, also in replace mode; only one that is present
  // can empty it.
  if (!present) return;
  if (replace) {
    list.clear();
    // Targets may still wait in the queue for this list. Clearing the list alone would let the old
    // ones arrive later beside the new.
    GLbaseenemyDropQueuedTargets(e, list);
  }
  GLbaseenemyQueueTargets(e, list, text);
}

void navTarget(TXslObject* loader, o_baseenemy* e, TXslString& name, int slot, uint32_t listKey, bool replace) {
  // The slot may come from a caller outside, so it is checked against the two there are before it
  // indexes the list array.
  const int i = SL_index(slot, 2);
  const std::string text(SL_strview(&name));
  GLbaseenemySetNavTarget(e, i, GLslIdGetCRC32(GLslIdAdd(text.c_str())));
  levelTargets(e, loader, listKey, e->navTargetTargets[i], replace);
}

void levelNavTarget(TXslObject* loader, o_baseenemy* e, const char* key, int slot, uint32_t listKey) {
  SLstr<254> name;
  // An empty name counts as missing here, so neither the target nor its list is touched.
  if (!SL_call(loader, slot_level_getString, GLcrc32(key), *name.s()) || name.length == 0) return;
  navTarget(loader, e, *name.s(), slot, listKey, false);
}

void goodie(o_baseenemy* e, TXslObject* loader, const char* key) {
  int v = 0;
  if (!fixedOf(loader, GLcrc32(key), v)) return;
  // A key that is present adds its value to the list, 0 included; a missing one adds nothing. With
  // two keys present the list grows by two.
  e->goodies.push() = v;
  char line[64];
  std::snprintf(line, sizeof line, "%s %i (%i)\n", key, v, e->goodies.size());
  GLgameWriteLog(kDebugChannel, line);
}

// The hunter's three weapon slots from the level: each pair ("waffeN", "ammoN") starts from the previous pair's
// values, so a missing key repeats what came before; the weapon kind goes along with every pair.
void equipHunter(TXslObject* hunter, TXslObject* loader) {
  // The function is looked up by name at run time. If it is not registered the hunter simply gets
  // no weapons from the level.
  auto* add = SL_getfunction<void(int, int, int, TXslObject*)>(std::string_view("addWeapon"));
  if (!add) return;
  int kind = 0, type = 0, value = 0;
  fixedOf(loader, 0x7120440Bu, kind);
  // With waffe1 = 3, ammo1 = 50 and waffe2 = 4 but nothing else, the calls carry (3, 50), (4, 50)
  // and (4, 50). The function is called three times even if no key is set, then with zeros.
  for (const auto& [typeKey, valueKey] : {std::pair{"waffe1", "ammo1"}, {"waffe2", "ammo2"}, {"waffe3", "ammo3"}}) {
    fixedOf(loader, GLcrc32(typeKey), type);
    fixedOf(loader, GLcrc32(valueKey), value);
    add(type, value, kind, hunter);
  }
}

}  // namespace

// Hands out a view of the static table, not a copy, so it stays valid and follows the reading
// order.
std::span<const TXenemyDefKey> GLenemyDefKeys() { return kDefKeys; }

// The match is exact, upper and lower case included. Null means an unknown class, which
// `fD_createEnemy` turns into a refusal.
const TXenemyClassRow* GLenemyClassRow(std::string_view classString) {
  for (const TXenemyClassRow& row : kEnemyClasses)
    if (classString == row.key) return &row;
  return nullptr;
}

std::string GLenemyGroupName(uint32_t crc) {
  // Falls back to the number in eight hex digits, as in 0x0000BEEF, so messages can name a group
  // whose text is not known.
  if (const char* text = GLslIdGetFromCRC32(crc)) return text;
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", unsigned(crc));
  return hex;
}

uint32_t fD_enemyGenFindGroup(uint32_t group, uint32_t key, int index) {
  const size_t limit = groupCount();
  uint32_t g = group;
  for (size_t step = 0;; ++step) {
    // The index belongs to the search, so a child may set index 1 of a key and still inherit index
    // 0 from its parent.
    if (GLconfigExtFind(kEnemyBank, g, key, index, nullptr)) return g;
    const uint32_t parent = GLconfigExtRef(kEnemyBank, g, kBaseTypeKey, 0);
    // At the top of the chain the last group is returned even though it lacks the key; the read
    // that follows then yields what the bank gives for a missing value.
    if (!parent) return g;
    // With 3 groups a sound chain ends after 2 steps up at most, so a parent still found at step 3
    // means that some group was passed twice. Without this limit the search would never end.
    if (step >= limit) chainLoop(group);
    g = parent;
  }
}

int fD_enemyGenGetFixed(uint32_t group, uint32_t key, int index) {
  // The search and the read use the same key and index, so the value comes from the very group
  // that was found.
  return GLconfigExtInt(kEnemyBank, fD_enemyGenFindGroup(group, key, index), key, index);
}
float fD_enemyGenGetFloat(uint32_t group, uint32_t key, int index) {
  return GLconfigExtFloat(kEnemyBank, fD_enemyGenFindGroup(group, key, index), key, index);
}
void fE_enemyGenGetString(uint32_t group, uint32_t key, int index, TXslString& out) {
  // Cut to the capacity of the caller's string before it is copied.
  const std::string text = stringAt(group, key, index, out.capacity);
  SL_strcpy(&out, SL_strtemp(text.data(), text.size()));
}
uint32_t fD_enemyGenGetRef(uint32_t group, uint32_t key, int index) {
  return GLconfigExtRef(kEnemyBank, fD_enemyGenFindGroup(group, key, index), key, index);
}

TXslObject* fD_createEnemy(r_vector& position, float angle, uint32_t definition) {
  // Looking up key 0 serves as the test whether the group exists at all, ahead of any read along
  // its chain.
  if (!GLconfigExtFind(kEnemyBank, definition, 0, 0, nullptr))
    SL_refuse("createEnemy: Gegnerdefinition %s nicht gefunden", GLenemyGroupName(definition).c_str());
  // Read ahead of the table because the class constructor already needs it, for the model as well
  // as for the argument.
  const int armour = fD_enemyGenGetFixed(definition, kEnemyArmourKey, 0);
  const std::string cls = stringAt(definition, GLcrc32("class"), 0, kEnemyClassCapacity);
  const TXenemyClassRow* row = GLenemyClassRow(cls);
  // An unknown class name is an error in the data and is refused; a known row whose class cannot
  // be made is fatal below.
  if (!row)
    SL_refuse("createEnemy: Gegnerdefinition %s: unbekannte Klasse '%s'", GLenemyGroupName(definition).c_str(),
              cls.c_str());
  TXslObject* made = makeOfClass(*row, position, armour);
  if (!made) SL_fatal("createEnemy: Klasse %s fehlt", row->className);
  o_baseenemy* e = asEnemy(made);
  e->definitionId = int32_t(definition);
  e->angles.y = angle;
  // The order of the table matters: navigation names and thresholds have to be read before the
  // target lists that depend on them.
  for (const TXenemyDefKey& k : kDefKeys) readKey(e, definition, k);
  // Adds the health as the definition gives it, before any level override, cut to a whole number:
  // 75.5 counts as 75.
  if (o_quelm_counter* c = counter()) c->enemyHitpoints += int32_t(e->health);
  return e;
}

void fC_modifyEnemy(TXslObject* enemy, TXslObject* loader) {
  o_baseenemy* e = asEnemy(enemy);
  // Called for its null check; the entity number is not used.
  entityOf(loader);
  bool present = false;
  if (const std::string name = stringOf(loader, GLcrc32("name"), present); present)
    e->name_id = int32_t(GLslIdGetCRC32(GLslIdAdd(name.c_str())));
  // Level angles are turned round against the yaw: 0 becomes 90, 90 becomes 0 and 180 becomes -90.
  override(loader, GLcrc32("angle"), [&](float v) { e->angles.y = 90 - v; });
  override(loader, GLcrc32("farDist"), [&](float v) { e->farDist = v / 32; });
  override(loader, GLcrc32("throwDist"), [&](float v) { e->throwDist = v / 32; });
  override(loader, GLcrc32("nearDist"), [&](float v) { e->nearDist = v / 32; });
  // The level gives the share of hits, the field holds the share of misses: 95 becomes 0.05. The
  // definition's key writes `aimError` directly, without this conversion.
  override(loader, GLcrc32("hitPercent"), [&](float v) { e->aimError = (100 - v) * 0.01f; });
  override(loader, GLcrc32("viewHor"), [&](float v) { e->viewConeH = std::cos(v * kDegrees); });
  override(loader, GLcrc32("viewVert"), [&](float v) { e->viewConeV = std::cos(v * kDegrees); });
  override(loader, 0xA72E2356u, [&](float v) { e->percentValue = v * 0.01f; });
  // The lists are added to here, so the targets of the definition stay in force next to those of
  // the level.
  levelTargets(e, loader, 0x2D0F739Au, e->sawPlayerTargets);
  levelTargets(e, loader, 0x17020EF4u, e->seenByPlayerTargets);
  // Taken over whole whenever the key is present, without the keep mark; the bits are not spread
  // over other fields as in `fC_readBaseenemyFromLoader`.
  if (int v = 0; fixedOf(loader, GLcrc32("spawnflags"), v)) e->spawnFlags = v;
  override(loader, GLcrc32("mood"), [&](float v) { e->mood = v; });
  override(loader, 0x42C72712u, [&](float v) { e->moodOnHit = v; });
  override(loader, 0x8C7AB599u, [&](float v) { e->moodOnTouch = v; });
  override(loader, 0x1B0AF783u, [&](float v) { e->moodOnNearHit = v; });
  levelTargets(e, loader, 0xDFD44A7Eu, e->peacefulTargets);
  levelTargets(e, loader, 0xB455FB03u, e->hostileTargets);
  override(loader, GLcrc32("activateDist"), [&](float v) { e->activateDist = v / 32; });
  override(loader, GLcrc32("hearDist"), [&](float v) { e->hearDist = v / 32; });
  levelTargets(e, loader, 0xF11E9DDFu, e->activateTargets);
  levelNavTarget(loader, e, "target1", 0, 0x986E8328u);
  levelNavTarget(loader, e, "target2", 1, 0x0167D292u);
  // Comes after the definition's health was added to the counter, and does not change that total.
  override(loader, GLcrc32("health"), [&](float v) { e->health = v; });
  override(loader, GLcrc32("lookDeadHealth"), [&](float v) { e->lookDeadHealth = v; });
  levelTargets(e, loader, 0xAD2EE611u, e->dyingTargets);
  override(loader, 0x8E59231Eu, [&](float v) { e->wakeDistance = v / 32; });
  levelTargets(e, loader, 0x15B385BAu, e->heardTargets);
  override(loader, 0x57A90576u, [&](float v) { e->healthThreshold[0] = v; });
  levelTargets(e, loader, 0xF856B8F1u, e->thresholdTargets[0]);
  override(loader, 0xCEA054CCu, [&](float v) { e->healthThreshold[1] = v; });
  levelTargets(e, loader, 0x615FE94Bu, e->thresholdTargets[1]);
  override(loader, 0x3E517FADu, [&](float v) { e->helpRank = int32_t(v); });
  override(loader, GLcrc32("callDist"), [&](float v) { e->callDist = v / 32; });
  levelTargets(e, loader, 0x7FDE2BD2u, e->calledTargets);
  // Slots 0, 1 and 2 are near, far and throw, in the same order as in the definition table.
  override(loader, GLcrc32("shootnear"), [&](float v) { e->weaponDamage[0] = int32_t(v); });
  override(loader, GLcrc32("shootfar"), [&](float v) { e->weaponDamage[1] = int32_t(v); });
  override(loader, 0x4224F4E1u, [&](float v) { e->weaponDamage[2] = int32_t(v); });
  goodie(e, loader, "goodie1");
  goodie(e, loader, "goodie2");
  // The extras of single classes run last, on top of the common values set above. The class test
  // makes each cast valid.
  if (GLslcppObjectIsA(enemy, "e_geisel")) GLhostageModifyFromLevel(static_cast<o_hostage*>(enemy), loader);
  if (GLslcppObjectIsA(enemy, "e_hunter")) equipHunter(enemy, loader);
}

TXslObject* fC_createLevelEnemy(TXslObject* loader, TXslString& defaultName) {
  bool present = false;
  std::string name = stringOf(loader, GLcrc32("template"), present);
  // The default steps in only when the property is missing; one that is present is used as it
  // stands.
  if (!present) name = std::string(SL_strview(&defaultName));
  // Stays at zero if the entity has no origin.
  r_vector origin{0, 0, 0};
  SL_call(loader, slot_level_getVector, GLcrc32("origin"), origin);
  origin.y -= 1.0f;
  // The angle of 0 is a placeholder: an "angle" on the entity replaces it in the next call.
  TXslObject* e = fD_createEnemy(origin, 0, GLslIdGetCRC32(GLslIdAdd(name.c_str())));
  fC_modifyEnemy(e, loader);
  return e;
}

void fF_modifyEnemyAddTarget(TXslObject* loader, TXslObject* enemy, TXslString& navPoint, int slot, uint32_t listKey) {
  // Adds to the targets of that navigation slot, while `fF_readBaseenemyAddTarget` replaces them;
  // otherwise the two do the same.
  navTarget(loader, asEnemy(enemy), navPoint, slot, listKey, false);
}

void fF_readBaseenemyAddTarget(TXslObject* loader, TXslObject* enemy, TXslString& navPoint, int slot,
                               uint32_t listKey) {
  navTarget(loader, asEnemy(enemy), navPoint, slot, listKey, true);
}

void fE_modifyGetTarget(TXslObject* self, int entity, uint32_t key, TXtrigList& list) {
  SLstr<254> text;
  // Reads the entity by number and not through a loader, and leaves the list alone if the property
  // is missing.
  if (!fD_lev1entitystring(entity, key, *text.s())) return;
  // Enemies go through their own target queue; a null or any other object has its targets resolved
  // by the general function.
  if (self && GLslcppObjectIsA(self, "baseenemy")) {
    GLbaseenemyQueueTargets(static_cast<o_baseenemy*>(self), list, text.str());
    return;
  }
  fD_getTargetByString(self, *text.s(), list);
}

void fC_readBaseenemyFromLoader(TXslObject* loader, TXslObject* enemy) {
  o_baseenemy* e = asEnemy(enemy);
  entityOf(loader);
  // The default is used only if the key is missing, so with this reader a field always ends with a
  // defined value.
  const auto value = [&](uint32_t key, int fallback) {
    int v = fallback;
    fixedOf(loader, key, v);
    return float(v);
  };
  // For these fields there is no default: a missing key leaves what the object had before the
  // call.
  const auto when = [&](uint32_t key, auto apply) {
    int v = 0;
    if (fixedOf(loader, key, v)) apply(float(v));
  };
  e->angles.y = 90 - value(GLcrc32("angle"), 0);
  when(GLcrc32("farDist"), [&](float v) { e->farDist = v / 32; });
  when(GLcrc32("throwDist"), [&](float v) { e->throwDist = v / 32; });
  when(GLcrc32("nearDist"), [&](float v) { e->nearDist = v / 32; });
  // Without the key 95 is assumed, which gives an error of 0.05.
  e->aimError = (100 - value(GLcrc32("hitPercent"), 95)) * 0.01f;
  e->armourClass = int32_t(value(kEnemyArmourKey, 1));
  // The default of 120 degrees is stored as -0.5, and the 90 degrees below as a value close to 0.
  e->viewConeH = std::cos(value(GLcrc32("viewHor"), 120) * kDegrees);
  e->viewConeV = std::cos(value(GLcrc32("viewVert"), 90) * kDegrees);
  e->percentValue = value(0xA72E2356u, 100) * 0.01f;
  // The last argument makes a property that is present replace the list, unlike in
  // `fC_modifyEnemy`.
  levelTargets(e, loader, 0x2D0F739Au, e->sawPlayerTargets, true);
  levelTargets(e, loader, 0x17020EF4u, e->seenByPlayerTargets, true);
  e->mood = value(GLcrc32("mood"), -1);
  when(0x42C72712u, [&](float v) { e->moodOnHit = v; });
  when(0x8C7AB599u, [&](float v) { e->moodOnTouch = v; });
  when(0x1B0AF783u, [&](float v) { e->moodOnNearHit = v; });
  levelTargets(e, loader, 0xDFD44A7Eu, e->peacefulTargets, true);
  levelTargets(e, loader, 0xB455FB03u, e->hostileTargets, true);
  // The default of 320 ends up as 10.
  e->activateDist = value(GLcrc32("activateDist"), 320) / 32;
  levelTargets(e, loader, 0xF11E9DDFu, e->activateTargets, true);
  for (int slot = 0; slot < 2; ++slot) {
    SLstr<254> name;
    // An empty name is skipped like a missing one, so that slot and its targets keep their state.
    if (SL_call(loader, slot_level_getString, GLcrc32(slot ? "target2" : "target1"), *name.s()) && name.length)
      navTarget(loader, e, *name.s(), slot, slot ? 0x0167D292u : 0x986E8328u, true);
  }
  e->health = value(GLcrc32("health"), 100);
  when(GLcrc32("lookDeadHealth"), [&](float v) { e->lookDeadHealth = v; });
  levelTargets(e, loader, 0xAD2EE611u, e->dyingTargets, true);
  // The default of 70 gives 2.1875.
  e->wakeDistance = value(0x8E59231Eu, 70) / 32;
  levelTargets(e, loader, 0x15B385BAu, e->heardTargets, true);
  when(0x57A90576u, [&](float v) { e->healthThreshold[0] = v; });
  levelTargets(e, loader, 0xF856B8F1u, e->thresholdTargets[0], true);
  when(0xCEA054CCu, [&](float v) { e->healthThreshold[1] = v; });
  levelTargets(e, loader, 0x615FE94Bu, e->thresholdTargets[1], true);
  when(0x3E517FADu, [&](float v) { e->helpRank = int32_t(v); });
  e->callDist = value(GLcrc32("callDist"), 320) / 32;
  levelTargets(e, loader, 0x7FDE2BD2u, e->calledTargets, true);
  // The default 0x3001 splits into a content of 1, a pickup mask of 0 and a friendly fire of 3.
  const int flags = int(value(GLcrc32("spawnflags"), 0x3001));
  // Bits 0 to 4 are the content, bits 5 to 7 the pickups, bits 12 and 13 the friendly fire; the
  // others are ignored. For example, 0x1043 gives 3, 2 and 1.
  e->contentMask = flags & 0x1F;
  e->pickupMask = (flags >> 5) & 0x7;
  e->friendlyFire = (flags >> 12) & 0x3;
}

// Adds the functions that work on groups, enemies and loaders to the script function table.
// `GLenemyDefKeys`, `GLenemyClassRow` and `GLenemyGroupName` are left out and stay plain C++
// calls.
void SLregisterEnemyFactory() {
  SL_addfunction<&fD_enemyGenFindGroup>();
  SL_addfunction<&fD_enemyGenGetFixed>();
  SL_addfunction<&fD_enemyGenGetFloat>();
  SL_addfunction<&fE_enemyGenGetString>();
  SL_addfunction<&fD_enemyGenGetRef>();
  SL_addfunction<&fD_createEnemy>();
  SL_addfunction<&fC_modifyEnemy>();
  SL_addfunction<&fC_createLevelEnemy>();
  SL_addfunction<&fF_modifyEnemyAddTarget>();
  SL_addfunction<&fF_readBaseenemyAddTarget>();
  SL_addfunction<&fE_modifyGetTarget>();
  SL_addfunction<&fC_readBaseenemyFromLoader>();
}
