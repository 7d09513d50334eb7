// The player's fire, weapon choice, melee blows, launcher stocks, quick menu key and info lines.
#include "game/scripts/player/sl_player_fire.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/natives/sl_func.h"
#include "game/natives/sl_splitter.h"
#include "game/physics/trace.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/menu/sl_quickmenu.h"
#include "game/scripts/player/sl_inventory.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/player/sl_player_damage.h"
#include "game/scripts/player/sl_player_oben.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/root/gamelib/gamelib.h"
#include "game/scripts/root/gamelib/gamelib_trace.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "natives/xsl_natives.h"

namespace sl_player_fire {
namespace {

// Turns held keys into attacks, weapon changes and menu state, deals melee blows, and keeps count
// of launcher stocks. The methods reach one another through SL_call and slot numbers, so the table
// filled near the end decides what runs. A weapon change that comes while weapon or upper body is
// busy is stored on the player and tried again on a later call. A melee blow looks for a person
// and a level entity separately and may hurt both. Text for the player is cut into short
// upper-case pieces before it reaches the quick menu.
constexpr float kMeleeRaise = 0.8f;  // the blow starts this far above the origin
constexpr float kMeleeRadius = 4.0f;
constexpr int kMeleeObjects = 10;
constexpr int kMeleeEntities = 5;
constexpr float kFrontCone = 100;  // degrees either side of the view
constexpr int kInfoPiece = 27;
constexpr float kDegToRad = 0.017453292f;
// The repulsor's push: its line's two points on the upper body; glass within reach of where it meets the level
// breaks (heard from 30 to 50 units) into 6 to 34 pieces a pane; the mark it leaves.
constexpr unsigned kRepulsorFrom = 11, kRepulsorTo = 12;
constexpr float kRepulsorGlassRadius = 5.0f, kRepulsorGlassNear = 30.0f, kRepulsorGlassFar = 50.0f;
constexpr int kRepulsorPiecesMin = 6, kRepulsorPiecesRange = 29;
constexpr uint32_t kRepulsorDecal = 0x100A0300, kRepulsorDecalColour = 0x1F1F1F;
constexpr float kRepulsorDecalSize = 0.4f, kRepulsorDecalSizeRange = 0.5f, kRepulsorDecalFade = 0.0001f;
constexpr int kRepulsorDecalLifeMs = 100000;

bool held(int signal) { return fB_sigquery(signal) != 0; }

// Null both for an empty reference and for an object of another class, so one null test is enough
// for callers before they use the weapon's fields.
o_quelmWeapon* weaponOf(const o_player_beine* self) {
  TXslObject* w = self->waffe.get();
  return w && GLslcppObjectIsA(w, "quelmWeapon") ? static_cast<o_quelmWeapon*>(w) : nullptr;
}
TXslObject* upperOf(const o_player_beine* self) { return self->oben.get(); }
// States are compared by the checksum of their name, so the spelling must match the state's
// registered name exactly. A null object is in no state.
bool inState(const TXslObject* o, const char* state) { return o && o->stateCrc == GLcrc32(state); }
bool weaponAnimating(const o_player_beine* self) { return inState(weaponOf(self), "animation"); }
// Without an inventory object nothing counts as carried, so attacks and weapon changes stay
// possible.
bool carriesLoad(const o_player_beine* self) {
  const TXslObject* inv = self->inventar.get();
  return inv && GLslcppObjectIsA(inv, "inventory") && static_cast<const o_inventory*>(inv)->last_getragen;
}
bool networkGame(const o_player_beine* self) {
  const TXslObject* l = self->level.get();
  if (!l || !GLslcppObjectIsA(l, "levelNetwork")) return false;
  // The class alone is not enough: a levelNetwork object with both flags clear is treated as a
  // single-player game.
  const auto* n = static_cast<const o_levelNetwork*>(l);
  return n->serverFlag || n->clientFlag;
}
// The upper body is busy with a sequence of its own: no attack or weapon change starts now.
bool upperBusy(const o_player_beine* self, bool pickUpCounts) {
  // Picking something up blocks an attack but not a weapon change, hence the separate switch for
  // ai_aufheben.
  const TXslObject* u = upperOf(self);
  return inState(u, "start_waffe_wegstecken") || inState(u, "z_attack") || inState(u, "start_nachladen") ||
         inState(u, "start_waffe_herausholen") || (pickUpCounts && inState(u, "ai_aufheben"));
}
CXvec3 meleePoint(const o_player_beine* self) {
  // Y grows downwards, so subtracting raises the point: an origin at y 2 gives a blow at y 1.2.
  return {self->position.x, self->position.y - kMeleeRaise, self->position.z};
}

// ---------------------------------------------------------------- quick menu

void setMenuOpen(o_player_beine* self, int open) {
  // The open state is held twice: the player's copy is what the attack checks read, the menu
  // object has its own. Change them together through this function. The player's copy is set even
  // when there is no menu object.
  self->quickmenu_an = open;
  TXslObject* q = self->quickmenu.get();
  if (q && GLslcppObjectIsA(q, "quickmenu")) static_cast<o_quickmenu*>(q)->offen = open;
}
void fB_player_beine_quickMenuAusschalten(o_player_beine* self) { setMenuOpen(self, 0); }
void fB_player_beine_quickMenuEinAusschalten(o_player_beine* self) {
  // The menu follows the key instead of toggling: it is open while the key is held and closes on
  // the first call after release. Without a menu object it counts as closed, so a held key does
  // not block attacks.
  setMenuOpen(self, self->quickmenu.get() && held(kSigQuickMenu) ? 1 : 0);
}

// ---------------------------------------------------------------- weapon questions

int fB_player_beine_hatDerPlayerEineWaffeInDerHand(o_player_beine* self) {
  const o_quelmWeapon* w = weaponOf(self);
  // The gripper counts as an empty hand, and so does having no weapon object.
  return w && w->aktuelle_waffe != kWeaponGripper ? 1 : 0;
}

int fB_player_beine_kannUndDarfWeiterMitDieserWaffeGeschossenWerden(o_player_beine* self) {
  o_quelmWeapon* w = weaponOf(self);
  if (!w || SL_call(w, slot_quelmWeapon_getCurrentAmmo, 0) == 0) return 0;
  // The weapon's method answers through this variable; starting at 0 means the shot stays refused
  // unless permission is written into it.
  int allowed = 0;
  SL_call(w, slot_quelmWeapon_istWaffeUnterWasserErlaubt, int(w->aktuelle_waffe), allowed);
  return allowed ? 1 : 0;
}

int fB_player_beine_gehtDerPlayerImMoment(o_player_beine* self) {
  TXslObject* u = upperOf(self);
  if (!u || !GLslcppObjectIsA(u, "player_oben")) return 0;
  // The upper body reports both values in one call; only the second is wanted here.
  int standing = 0, moving = 0;
  SL_call(u, slot_player_oben_geht_oder_rennt_der_spieler, standing, moving);
  return moving;
}

// ---------------------------------------------------------------- fire

void fB_player_beine_start_attack(o_player_beine* self) {
  o_quelmWeapon* w = weaponOf(self);
  TXslObject* u = upperOf(self);
  // Every obstacle is tested before anything starts, so a refused attack leaves both upper body
  // and weapon untouched.
  if (!w || !u || upperBusy(self, true) || weaponAnimating(self) || self->quickmenu_an || carriesLoad(self)) return;
  // This check is made for the gripper as well, so a blow also needs a nonzero answer from
  // getCurrentAmmo.
  if (!SL_call(self, slot_player_beine_kannUndDarfWeiterMitDieserWaffeGeschossenWerden)) return;
  // An attack has two halves, the upper body's sequence and the weapon's animation, and they must
  // start in the same call.
  SL_call(u, slot_player_oben_start_attack);
  SL_call(w, slot_quelmWeapon_start_animation);
}

void fB_player_beine_aufgrundTastenAngfiffStarten(o_player_beine* self) {
  // The lock is lifted lazily by the first call at or after its end time. Locked until 12.0, a
  // call at 11.9 returns, while one at 12.0 clears the lock and can attack at once.
  if (self->angriff_sperre) {
    if (GLplayerLevelTime(self) < self->angriff_sperre_bis) return;
    self->angriff_sperre = 0;
  }
  if (!held(kSigFire) && !held(kSigFire2)) return;
  // With a weapon in hand its running animation holds back the next shot; with an empty hand the
  // upper body's z_attack does. Since the keys are polled, holding one repeats the attack as soon
  // as the last has ended.
  if (SL_call(self, slot_player_beine_hatDerPlayerEineWaffeInDerHand)) {
    if (weaponAnimating(self) || self->quickmenu_an) return;
  } else if (inState(upperOf(self), "z_attack")) {
    return;
  }
  SL_call(self, slot_player_beine_start_attack);
}

// ---------------------------------------------------------------- weapon choice

int chosenByKey(int choice) {
  // The loop does not stop at the first hit, so of several held keys the one with the highest
  // signal number wins. With none held the caller's choice passes through. kChooseKeyWeapons needs
  // an entry for each signal in this range.
  for (int k = kSigChooseFirst; k <= kSigChooseLast; ++k)
    if (held(k)) choice = kChooseKeyWeapons[k - kSigChooseFirst];
  return choice;
}

void fC_player_beine_waffenTastenAbfragenUndWaffenWaehlen(o_player_beine* self, int choice) {
  o_quelmWeapon* w = weaponOf(self);
  if (!w) return;
  // A negative choice means no particular weapon is wanted; a held key overrides whatever the
  // caller passed.
  choice = chosenByKey(choice);
  if (choice >= 0) {
    int allowed = 0;
    const int deep = SL_call(w, slot_quelmWeapon_istWaffeUnterWasserErlaubt, choice, allowed);
    // The refusal comes before the diving call below, so that call receives -1 instead of a weapon
    // forbidden under water.
    if (!allowed) choice = -1;
    if (deep) SL_call(w, slot_quelmWeapon_ins_wasser_eingetaucht_also_beste_waffe_waehlen, choice);
  }
  // Previous wins if both keys are held. A step of 2 means back, 1 forward, 0 none.
  int step = held(kSigPreviousWeapon) ? 2 : fB_sigquery(kSigNextWeapon) > 0 ? 1 : 0;
  if (held(kSigNextLauncherKind)) SL_call(w, slot_quelmWeapon_nextMoerserAmmo);
  // A fresh choice or step takes precedence; the stored wish only fills in what this call left
  // open.
  if (choice < 0) choice = self->waffenwunsch;
  if (step == 0) step = self->waffenwechsel_wunsch;
  if (networkGame(self) && (choice < 0 || step == 0) &&
      SL_call(self, slot_player_beine_hatDerPlayerEineWaffeInDerHand) &&
      !SL_call(self, slot_player_beine_kannUndDarfWeiterMitDieserWaffeGeschossenWerden))
    choice = SL_call(w, slot_quelmWeapon_besteWaffeEinschalten);
  if (choice < 0 && step == 0) return;
  // The change is carried out only when weapon, upper body and load all allow it; otherwise the
  // wish is put aside below.
  if (!weaponAnimating(self) && !upperBusy(self, false) && !carriesLoad(self)) {
    // This is also called with -1 when only a step forward or back is wanted.
    SL_call(w, slot_quelmWeapon_testAndSetCurrentAndNextWeapon, choice);
    if (step == 1) SL_call(w, slot_quelmWeapon_nextWeapon);
    if (step == 2) SL_call(w, slot_quelmWeapon_previousWeapon);
    // Both wishes must be cleared once carried out, or the next call would change the weapon
    // again.
    self->waffenwunsch = -1;
    self->waffenwechsel_wunsch = 0;
  } else if (SL_call(w, slot_quelmWeapon_ausSniperZoomModusRaus) == 0) {
    self->waffenwunsch = choice;
    self->waffenwechsel_wunsch = step;
  }
}

// ---------------------------------------------------------------- melee

// The repulsor's push: the line from point 11 of the upper body (the right fist) to its point 12 (as far as the push
// reaches), as the arms hang on the legs now. False when the figures lack the points.
bool repulsorLine(const o_player_beine* self, CXvec3& from, CXvec3& to) {
  const TXslObject* u = upperOf(self);
  if (!u || !GLslcppObjectIsA(u, "base")) return false;
  const auto* upper = static_cast<const tsl_base*>(u);
  // The first point may already be written when the second fails, so use the two only if the
  // result is true.
  return GLtraceMergedCheckPoint(self, upper, kRepulsorFrom, from) &&
         GLtraceMergedCheckPoint(self, upper, kRepulsorTo, to);
}

int splinterCount() { return kRepulsorPiecesMin + fB_random(kRepulsorPiecesRange); }

// Glass near where the push met the level breaks, its pieces flying away from the fist; the push leaves its mark.
void repulsorImpact(const CXvec3& from, const CXvec3& hit) {
  std::array<r_splitter, kQuelmShotSplitMax> found{};
  r_vector at{hit.x, hit.y, hit.z}, source{from.x, from.y, from.z};
  const int n = GLshotFindBreakables(at, kRepulsorGlassRadius, std::span<r_splitter>(found));
  if (n > 0) {
    r_vector centre{found[0].x, found[0].y, found[0].z}, still{0, 0, 0};
    // One sound is played at the first pane found, however many panes break.
    fH_soundplay3dx(kQuelmShotSplitSound, centre, still, kRepulsorGlassNear, kRepulsorGlassFar, 0, 0);
    // The second bound keeps the loop inside the array even if the count reported is larger.
    for (int i = 0; i < n && i < kQuelmShotSplitMax; ++i)
      fH_createsplitter(found[size_t(i)].solid, source, at, 1, kQuelmShotSplitSize, splinterCount(),
                        kQuelmShotSplitFunction);
  }
  // The size runs from 0.4 to just under 0.9; a draw of 500 gives 0.65.
  const float size = kRepulsorDecalSize + kRepulsorDecalSizeRange * float(fB_random(1000)) / 1000.0f;
  fH_lev1decaladd(at, kRepulsorDecal, kRepulsorDecalColour, size, float(fB_random(360)), kRepulsorDecalLifeMs,
                  kRepulsorDecalFade);
}

// Takes the first suitable person in the order the radius search lists them, which need not be the
// nearest. With the repulsor in hand it also traces the push, which supplies the hit part and, if
// no person was found, the effects on the level.
void fE_player_beine_naechste_person_im_umkreis_suchen(o_player_beine* self, float radius, r_vector& point,
                                                       TXslObject*& out, int& kind) {
  out = nullptr;
  kind = 0;
  uint32_t found[kMeleeObjects] = {};
  const int n = fE_objlistfindradius(point, radius, found, kMeleeObjects);
  const CXvec3 from{point.x, point.y, point.z};
  for (int i = 0; i < n && i < kMeleeObjects && !out; ++i) {
    TXslObject* o = SL_resolve(found[i]);
    // The player is a person inside the searched radius too and must be skipped, or the blow could
    // land on its own owner.
    if (!o || o == self || !GLslcppObjectIsA(o, "person")) continue;
    if (!GLplayerInFront(from, self->blickwinkel, self->angles.y, static_cast<o_person*>(o)->position)) continue;
    out = o;
  }
  const o_quelmWeapon* w = weaponOf(self);
  CXvec3 a, b;
  // For other weapons, or when the figure lacks the points, kind stays 0 and no trace is made.
  if (!w || w->aktuelle_waffe != kWeaponRepulsor || !repulsorLine(self, a, b)) return;
  r_vector start{a.x, a.y, a.z}, delta{b.x - a.x, b.y - a.y, b.z - a.z};
  uint32_t object = 0, part = 0, entity = 0;
  // The player's own handle is passed along because the line starts at the player's fist.
  const float t = fG_traceline(start, delta, SL_handle(self), object, part, entity);
  if (SL_resolve(object)) kind = int(part);
  // The value t is the fraction of the line covered: on a push 4 long, 0.25 puts the impact 1 unit
  // from the fist, and 1 means nothing was met. When a person takes the blow, no glass breaks and
  // no mark is left.
  if (!out && t < 1.0f) repulsorImpact(a, a + (b - a) * t);
}

// Persons are sought within a fixed radius of 4 round the raised point, whatever the weapon; only
// the entity search uses the weapon's own reach.
void fC_player_beine_zielUnmittelbarVorDemPlayerSuchen(o_player_beine* self, TXslObject*& out, int& kind) {
  const CXvec3 p = meleePoint(self);
  r_vector at{p.x, p.y, p.z};
  SL_call(self, slot_player_beine_naechste_person_im_umkreis_suchen, kMeleeRadius, at, out, kind);
}

// A level entity's priority for a blow: one that takes damage (health above 0) before one a blow cannot hurt.
int entityPriority(const TXslObject* o) {
  return GLslcppObjectIsA(o, "baseentity") && static_cast<const o_baseentity*>(o)->health > 0 ? 1 : 0;
}

// The level entity within the reach of the weapon in hand: the nearest, unless a farther one has a higher priority.
void fC_player_beine_entityZielUnmittelbarVorDemPlayerSuchen(o_player_beine* self, TXslObject*& out) {
  out = nullptr;
  const o_quelmWeapon* w = weaponOf(self);
  // Without a weapon object the gripper's reach applies. The weapon number indexes rweite
  // directly, so it needs an entry for each weapon.
  const int weapon = w ? w->aktuelle_waffe : kWeaponGripper;
  const CXvec3 p = meleePoint(self);
  r_vector at{p.x, p.y, p.z};
  uint32_t refs[kMeleeEntities] = {};
  const int n = fE_lev1findentities(at, self->rweite[weapon], refs, kMeleeEntities);
  float best = 0;
  int bestPriority = 0;
  for (int i = 0; i < n && i < kMeleeEntities; ++i) {
    TXslObject* o = SL_resolve(refs[i]);
    if (!o || !GLslcppObjectIsA(o, "entity")) continue;
    r_vector mid{};
    // An entity without a midpoint is taken to be at the blow itself, so its distance is 0 and it
    // beats others of its priority.
    if (!fC_lev1entitygetmidpoint(static_cast<o_entity*>(o)->index, mid)) mid = at;
    const float d = std::hypot(mid.x - at.x, mid.y - at.y, mid.z - at.z);
    const int priority = entityPriority(o);
    // Priority outranks distance: an entity with health at 2.5 replaces one without at 1.0. At
    // equal priority and distance the one found first stays.
    if (!out || priority > bestPriority || (priority == bestPriority && d < best)) {
      out = o;
      best = d;
      bestPriority = priority;
    }
  }
}

bool statusLinesOn() {
  TXslObject* w = fA_getworldobject();
  return w && GLslcppObjectIsA(w, "world") && static_cast<o_world*>(w)->xstatusOn;
}

void fC_player_beine_jubelnGGFStarten(o_player_beine* self, int status) {
  // Any other status ends here, with neither the log line nor the sound.
  if (status != 1 && status != 3 && status != 4) return;
  if (statusLinesOn()) D_safelog("enemy-killed\n");
  SL_call(self, slot_player_beine_sound_nach_zerbroeseln_eines_gegners_ausgeben, status);
}

void fE_player_beine_hitpointsDirektAbziehenVomTargBase(o_player_beine* self, TXslObject* target, float amount,
                                                        int kind) {
  if (!target || !GLslcppObjectIsA(target, "person")) return;
  // The damage may remove the target, which would leave the pointer stale. The handle is taken
  // beforehand so that the check after the call can tell whether the target still exists; if it is
  // gone, its status is not asked and there is no cheer.
  const uint32_t handle = SL_handle(target);
  SL_call(target, slot_base_inflictDamage, static_cast<TXslObject*>(self), amount, kind);
  if (!SL_resolve(handle)) return;
  const int status = SL_call(target, slot_person_get_status);
  // Cheering is left out in network games, though the damage itself is dealt the same way.
  if (!networkGame(self)) SL_call(self, slot_player_beine_jubelnGGFStarten, status);
}

void fC_player_beine_make_melee_damage(o_player_beine* self, int amount) {
  // Reset first, so that a miss leaves 0. Afterwards 1 means that a target was found, not that it
  // lost health.
  self->nahkampf_treffer = 0;
  TXslObject* person = nullptr;
  int kind = 0;
  SL_call(self, slot_player_beine_zielUnmittelbarVorDemPlayerSuchen, person, kind);
  if (person) {
    SL_call(self, slot_player_beine_hitpointsDirektAbziehenVomTargBase, person, float(amount), kind);
    self->nahkampf_treffer = 1;
  }
  TXslObject* entity = nullptr;
  // This search runs even if a person was hit, and the amount is not shared out: a blow of 20
  // passes 20 to the person and 20 to the entity.
  SL_call(self, slot_player_beine_entityZielUnmittelbarVorDemPlayerSuchen, entity);
  if (entity) {
    SL_call(self, slot_person_hitpointsDirektAbziehenVomTargEntity, entity, amount);
    self->nahkampf_treffer = 1;
  }
}

// ---------------------------------------------------------------- launcher stocks

int selectedKind(const o_player_beine* self) {
  const o_quelmWeapon* w = weaponOf(self);
  // The -1 for a missing weapon fails the range checks in the callers, which then report no stock
  // or fire nothing.
  return w ? w->moerser_munition : -1;
}
int fB_player_beine_sindProjektileVorhanden(o_player_beine* self) {
  int sum = 0;
  // Adds up all launcher kinds, including those not selected, so the sum can be above 0 while the
  // selected kind is empty.
  for (int k = 0; k < kPlayerLauncherKinds; ++k) sum += self->projektile[k];
  return sum;
}
int fB_player_beine_sindEingestellteProjektileVorhanden(o_player_beine* self) {
  const int k = selectedKind(self);
  return k >= 0 && k < kPlayerLauncherKinds ? self->projektile[k] : 0;
}
void fC_player_beine_vonDenEingestelltenProjektilenNVerschiessen(o_player_beine* self, int n) {
  const int k = selectedKind(self);
  if (k < 0 || k >= kPlayerLauncherKinds) return;
  // The stock stops at 0: firing 3 with 2 left leaves 0.
  self->projektile[k] = std::max(0, self->projektile[k] - n);
}

void fC_playerWriteInfo(TXslObject* player, TXslString& text) {
  if (player && GLslcppObjectIsA(player, "player")) SL_call(player, slot_player_writeInfo, text);
}

o_quickmenu* quickmenuOf(TXslObject* player) {
  // The class test must come before the cast, as callers pass a plain object that may be something
  // else. The null result is handed on to the quick menu functions as it is.
  if (!player || !GLslcppObjectIsA(player, "player")) return nullptr;
  TXslObject* q = static_cast<o_player_beine*>(player)->quickmenu.get();
  return q && GLslcppObjectIsA(q, "quickmenu") ? static_cast<o_quickmenu*>(q) : nullptr;
}
void fD_playerShowPortrait(TXslObject* player, int portrait, float until) {
  GLquickmenuShowPortrait(quickmenuOf(player), portrait, until);
}
void fB_playerCloseOverlay(TXslObject* player) { GLquickmenuCloseOverlay(quickmenuOf(player)); }

}  // namespace
}  // namespace sl_player_fire

// Splits a text into upper-case pieces of at most 27 characters, breaking at blanks where it can.
// An empty text gives no pieces.
std::vector<std::string> GLplayerInfoPieces(std::string_view text) {
  using namespace sl_player_fire;
  std::vector<std::string> pieces;
  while (!text.empty()) {
    std::string_view piece = text;
    size_t next = text.size();
    if (text.size() > size_t(kInfoPiece)) {
      piece = text.substr(0, kInfoPiece);
      next = kInfoPiece;
      // When a blank follows right after 27 characters, the full piece is kept and the blank is
      // swallowed, so the next piece does not begin with it.
      if (text[kInfoPiece] == ' ') {
        next = kInfoPiece + 1;
      } else if (const size_t blank = piece.rfind(' '); blank != std::string_view::npos && blank > 0) {
        // A word longer than a piece has no blank to break at: it is cut at the piece's end instead.
        piece = piece.substr(0, blank);
        // With the last blank at index 20, the piece is the first 20 characters and the next
        // starts at 21. A blank at index 0 is not used, as it would give an empty piece.
        next = blank + 1;
      }
    }
    SLstr<254> upper;
    upper = piece;
    fB_strupper(upper.s());
    pieces.push_back(upper.str());
    // In each branch next is at least 1, so the text shrinks on every pass and the loop ends.
    text.remove_prefix(next);
  }
  return pieces;
}

bool GLplayerInFront(const CXvec3& from, float pitch, float yaw, const CXvec3& to) {
  using namespace sl_player_fire;
  // The angles are in degrees. Yaw 0 with pitch 0 looks along positive z, and yaw 90 along
  // positive x.
  const float p = -pitch * kDegToRad, y = yaw * kDegToRad;
  const CXvec3 view{std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p)};
  CXvec3 d = to - from;
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // A target at the very same point counts as in front, and returning here avoids dividing by
  // zero.
  if (len <= 0) return true;
  d = d * (1.0f / len);
  // The cosine of 100 degrees is about -0.17, so a target exactly to the side, with cosine 0,
  // still counts, as does one slightly behind it.
  return d.x * view.x + d.y * view.y + d.z * view.z > std::cos(kFrontCone * kDegToRad);
}

void fC_player_writeInfo(o_player_beine* self, TXslString& text) {
  TXslObject* q = self->quickmenu.get();
  // Without a quick menu the text is dropped.
  if (!q || !GLslcppObjectIsA(q, "quickmenu")) return;
  for (const std::string& piece : GLplayerInfoPieces(SL_strview(&text))) {
    // The buffer is sized for pieces of 27 characters; raising kInfoPiece means checking this size
    // too.
    SLstr<32> line;
    line = piece;
    SL_call(q, slot_quickmenu_textMeldungHinzufuegen, *line.s(), static_cast<TXslObject*>(self));
  }
}

void SLplayerFireMethods(SLplayerBeineClass& c) {
  using namespace sl_player_fire;
  // Function and slot are paired by hand, and callers use only the slot. A new method has to be
  // added here before SL_call can reach it, with parameters matching those its callers pass.
  c.method<&fB_player_beine_quickMenuAusschalten>(slot_player_beine_quickMenuAusschalten)
      .method<&fB_player_beine_quickMenuEinAusschalten>(slot_player_beine_quickMenuEinAusschalten)
      .method<&fC_player_beine_waffenTastenAbfragenUndWaffenWaehlen>(
          slot_player_beine_waffenTastenAbfragenUndWaffenWaehlen)
      .method<&fB_player_beine_aufgrundTastenAngfiffStarten>(slot_player_beine_aufgrundTastenAngfiffStarten)
      .method<&fB_player_beine_start_attack>(slot_player_beine_start_attack)
      .method<&fB_player_beine_kannUndDarfWeiterMitDieserWaffeGeschossenWerden>(
          slot_player_beine_kannUndDarfWeiterMitDieserWaffeGeschossenWerden)
      .method<&fB_player_beine_hatDerPlayerEineWaffeInDerHand>(slot_player_beine_hatDerPlayerEineWaffeInDerHand)
      .method<&fB_player_beine_gehtDerPlayerImMoment>(slot_player_beine_gehtDerPlayerImMoment)
      .method<&fE_player_beine_naechste_person_im_umkreis_suchen>(slot_player_beine_naechste_person_im_umkreis_suchen)
      .method<&fC_player_beine_zielUnmittelbarVorDemPlayerSuchen>(slot_player_beine_zielUnmittelbarVorDemPlayerSuchen)
      .method<&fC_player_beine_make_melee_damage>(slot_player_beine_make_melee_damage)
      .method<&fC_player_beine_entityZielUnmittelbarVorDemPlayerSuchen>(
          slot_player_beine_entityZielUnmittelbarVorDemPlayerSuchen)
      .method<&fE_player_beine_hitpointsDirektAbziehenVomTargBase>(slot_player_beine_hitpointsDirektAbziehenVomTargBase)
      .method<&fC_player_beine_jubelnGGFStarten>(slot_player_beine_jubelnGGFStarten)
      .method<&fB_player_beine_sindProjektileVorhanden>(slot_player_beine_sindProjektileVorhanden)
      .method<&fC_player_beine_vonDenEingestelltenProjektilenNVerschiessen>(
          slot_player_beine_vonDenEingestelltenProjektilenNVerschiessen)
      .method<&fB_player_beine_sindEingestellteProjektileVorhanden>(
          slot_player_beine_sindEingestellteProjektileVorhanden);
}

// Makes three functions available by name to code that holds only a plain object. Each checks the
// object's class itself, so the object need not be known to be a player.
void SLregisterPlayerFire() {
  using namespace sl_player_fire;
  SL_setfunction<void(TXslObject*, TXslString&)>("playerWriteInfo", &fC_playerWriteInfo);
  SL_setfunction<void(TXslObject*, int, float)>("playerShowPortrait", &fD_playerShowPortrait);
  SL_setfunction<void(TXslObject*)>("playerCloseOverlay", &fB_playerCloseOverlay);
}
