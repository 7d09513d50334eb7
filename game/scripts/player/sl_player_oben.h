// `player_oben`: the player's upper body, an animated object of its own that rides on the legs (the legs' first
// merged object, drawn into them with its own animation time and pitch). It aims with the view, plays the attack,
// reload, put-away and take-out sequences of the weapon in hand, the carrying poses and the pick-up gesture; its
// shot frames deal the gripper's and the repulsor's blows and play the reload sound. It makes the held weapon.
#pragma once

#include "game/scripts/world/sl_baseanim.h"

struct o_player_oben : o_baseanim {
  SLref<> spieler;  // the player
  SLref<> waffe;    // the held weapon (the player's `waffe`)
};
static_assert(sizeof(o_player_oben) == 74 * 4 && offsetof(o_player_oben, spieler) == 72 * 4 &&
              offsetof(o_player_oben, waffe) == 73 * 4);

// Method slots after baseanim's, in table order.
inline constexpr SLslot<void()> slot_player_oben_camera_ywinkel_annehmen{kBaseanimSlots + 0};
inline constexpr SLslot<void()> slot_player_oben_start_attack{kBaseanimSlots + 1};
// (standing out, moving out)
inline constexpr SLslot<void(int&, int&)> slot_player_oben_geht_oder_rennt_der_spieler{kBaseanimSlots + 2};
inline constexpr SLslot<void()> slot_player_oben_repulsor_angriffs_animation_starten{kBaseanimSlots + 3};
inline constexpr SLslot<void()> slot_player_oben_repulsor_oberkoerper_pfuschanimation{kBaseanimSlots + 4};
inline constexpr SLslot<void()> slot_player_oben_end_z_attack{kBaseanimSlots + 5};
inline constexpr SLslot<void()> slot_player_oben_herausholenAnimationStarten{kBaseanimSlots + 6};
inline constexpr SLslot<void()> slot_player_oben_nachladeAnimationStarten{kBaseanimSlots + 7};
inline constexpr SLslot<void()> slot_player_oben_spieleNachladeSound{kBaseanimSlots + 8};
inline constexpr SLslot<void()> slot_player_oben_waffeGewechseltAlsoNichtNachladenDuerfen{kBaseanimSlots + 9};
inline constexpr SLslot<void()> slot_player_oben_checkObNachladenNotwendig{kBaseanimSlots + 10};
inline constexpr SLslot<void(int, int)> slot_player_oben_setcolor{kBaseanimSlots + 11};  // (material, 0xRRGGBB)
inline constexpr int kPlayerObenSlots = kBaseanimSlots + 12;
// The states after the methods, in slot order ("start" is the inherited start slot).
inline constexpr const char* kPlayerObenStates[] = {
    "z_network_dummy", "z_attack",   "start_waffe_wegstecken", "start_waffe_herausholen", "start_nachladen",
    "ai_death",        "ai_aufheben"};

// Where the upper body waits while it rides on the legs (it is drawn only as part of them).
inline constexpr r_vector kPlayerObenPark{1000000, 1000000, 100000};
// Flag word bits: drawn only as part of the legs, the flags set at creation, a remote player's copy.
inline constexpr uint32_t kPlayerObenNotAlone = 0x10;
inline constexpr uint32_t kPlayerObenCreated = 0x50;
inline constexpr uint32_t kPlayerObenRemote = 0x80;

// A sequence of the player model by its times (seconds of animation), with the shot frame it arms (or none).
struct TXupperSequence {
  float start, end;
  float shot;  // < 0: no shot frame
};
inline constexpr float kNoShotFrame = -1;

// The attack of weapon 0..7 (the gripper's by its half, 0 or 1; the repulsor's by its variant 0..3).
TXupperSequence GLupperAttack(int weapon, int variant);
// Putting away the weapon shown and taking out the new one.
TXupperSequence GLupperPutAway(int shownWeapon);
TXupperSequence GLupperTakeOut(int newWeapon);
// Reloading weapon 1, 3, 4, 5 or 7 (others: a zero-length sequence and no shot frame), and the sample played.
TXupperSequence GLupperReload(int weapon);
int GLupperReloadSample(int weapon);

// Whether weapon w reloads now: shots fired against the magazine m, the ammunition left, and whether the player
// has stood still 2 s. The launcher never reloads by itself.
bool GLupperReloadNeeded(int weapon, int shots, int magazine, int ammoLeft, bool stoodStill);

// The upper body of a player, or null.
o_player_oben* GLplayerOben(TXslObject* player);

void SLregisterPlayerOben();
