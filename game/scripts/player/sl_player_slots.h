// Every method slot of `player_beine` in table order with its signature. Weapons, items, the drone, enemies and
// the network call the player by these numbers, so the table's order is fixed: `schutschildzwirkung_aufbauen`
// stands at 140 and `set_network_colors` at 159. The registration fills each slot with a do-nothing function of
// its signature first; the movement, keys and damage modules then put their methods in by number. The states
// follow the methods in the order of kPlayerBeineStates.
#pragma once

#include <array>
#include <string_view>

#include "game/scripts/player/sl_person.h"

// ---- movement, sounds, animations, cameras and the bounding box
inline constexpr SLslot<void()> slot_player_beine_checkRoomDefinition{35};
inline constexpr SLslot<void()> slot_player_beine_clear_network_dummy_enviroment{36};
inline constexpr SLslot<void(r_vector&, int)> slot_player_beine_getStumpfPosition{37};
inline constexpr SLslot<void()> slot_player_beine_blutlache{38};
inline constexpr SLslot<void()> slot_player_beine_start_wait{39};
inline constexpr SLslot<void(int)> slot_player_beine_beim_fallen_bewegungen_xz_unterlassen{40};
inline constexpr SLslot<void()> slot_player_beine_falling_sound{41};
inline constexpr SLslot<void()> slot_player_beine_falling_sound_stoppen{42};
inline constexpr SLslot<void()> slot_player_beine_falling{43};
inline constexpr SLslot<void()> slot_player_beine_aufschlag_sound_machen_wenn_quelm_runtergefallen{44};
inline constexpr SLslot<void()> slot_player_beine_spieleUnterwasserSound{45};
inline constexpr SLslot<void()> slot_player_beine_spieleWasserWatschelnSound{46};
inline constexpr SLslot<void()> slot_player_beine_spieleSchwimmSound{47};
inline constexpr SLslot<void()> slot_player_beine_play_walk_duck_sound{48};
inline constexpr SLslot<void()> slot_player_beine_play_walk_sound{49};
inline constexpr SLslot<void()> slot_player_beine_materialienFuerSchrittgeraeuscheBestimmen{50};
inline constexpr SLslot<void()> slot_player_beine_schrittSoundPicturesDefinieren{51};
inline constexpr SLslot<void(int&)> slot_player_beine_sound_fuer_untergrund_holen{52};
inline constexpr SLslot<void()> slot_player_beine_play_run_sound{53};
inline constexpr SLslot<void()> slot_player_beine_play_absprung_sound{54};
inline constexpr SLslot<void()> slot_player_beine_play_aufkommen_sound{55};
inline constexpr SLslot<void()> slot_player_beine_start_walk_anim{56};
inline constexpr SLslot<void()> slot_player_beine_do_walk{57};
inline constexpr SLslot<void()> slot_player_beine_start_run_anim{58};
inline constexpr SLslot<void()> slot_player_beine_do_run{59};
inline constexpr SLslot<void()> slot_player_beine_start_frun_anim{60};
inline constexpr SLslot<void()> slot_player_beine_do_frun{61};
inline constexpr SLslot<void()> slot_player_beine_create_tracker_cam{62};
inline constexpr SLslot<void()> slot_player_beine_normaleCameraUndScreenQuelmErstellen{63};
inline constexpr SLslot<void()> slot_player_beine_start_leiter_animation{64};
inline constexpr SLslot<void()> slot_player_beine_start_jump{65};
inline constexpr SLslot<void()> slot_player_beine_kuenstlichSchwerkraftErhoehen{66};
inline constexpr SLslot<void()> slot_player_beine_duckenYCameraPositionVerringern{67};
inline constexpr SLslot<void()> slot_player_beine_ducke_bewegung_starten{68};
inline constexpr SLslot<void()> slot_player_beine_moveSpeedBeschleunigen{69};
inline constexpr SLslot<void()> slot_player_beine_quelmBBOX_Verkleinern{70};
inline constexpr SLslot<void()> slot_player_beine_quelmBBOX_Vergroessern{71};
inline constexpr SLslot<int()> slot_player_beine_darfQuelmBBOXVergroessertWerden{72};

// ---- the per-frame input and upkeep (keys module; bewegungsanimationenStarten is the movement module's)
inline constexpr SLslot<void()> slot_player_beine_checkKeys{73};
inline constexpr SLslot<void()> slot_player_beine_get_dead_keys{74};
inline constexpr SLslot<void()> slot_player_beine_checkPickUseGoodie{75};
inline constexpr SLslot<void()> slot_player_beine_testFunktion{76};
inline constexpr SLslot<void()> slot_player_beine_bewegungsanimationenStarten{77};
inline constexpr SLslot<void()> slot_player_beine_checke_ob_energie_abgesunken_und_gib_sound_aus{78};

// ---- ducking, jumping and the ladder flag
inline constexpr SLslot<int(float)> slot_player_beine_signum{79};
inline constexpr SLslot<void(int&, int&)> slot_player_beine_wasserUndDuckenAbfragen{80};  // deep, duck key
inline constexpr SLslot<void()> slot_player_beine_duckenAbfragen{81};
inline constexpr SLslot<void(int&, int&)> slot_player_beine_wasserUndSpringenAbfragen{82};  // deep, jump key
// (jump key, deep, allowed out)
inline constexpr SLslot<void(int, int, int&)> slot_player_beine_imWasserTrotzdemSprungGewolltUndErlaubt{83};
inline constexpr SLslot<void()> slot_player_beine_springenAbfragen{84};
inline constexpr SLslot<void()> slot_player_beine_setzeLeiterFlag{85};
inline constexpr SLslot<void()> slot_player_beine_resetteLeiterFlag{86};

// ---- menus, weapon choice and fire (keys module)
inline constexpr SLslot<void()> slot_player_beine_quickMenuAusschalten{87};
inline constexpr SLslot<void()> slot_player_beine_quickMenuEinAusschalten{88};
inline constexpr SLslot<void()> slot_player_beine_netzwerkMenuEinAusschalten{89};
// The weapon asked for (-1 none): taken by value, the callers pass -1.
inline constexpr SLslot<void(int)> slot_player_beine_waffenTastenAbfragenUndWaffenWaehlen{90};
inline constexpr SLslot<void()> slot_player_beine_aufgrundTastenAngfiffStarten{91};
inline constexpr SLslot<void()> slot_player_beine_start_attack{92};
inline constexpr SLslot<int()> slot_player_beine_kannUndDarfWeiterMitDieserWaffeGeschossenWerden{93};
inline constexpr SLslot<int()> slot_player_beine_hatDerPlayerEineWaffeInDerHand{94};
inline constexpr SLslot<int()> slot_player_beine_gehtDerPlayerImMoment{95};

// ---- reading the movement input, the view, and moving on land, in water, in the air and on ladders
inline constexpr SLslot<float()> slot_player_beine_vorwaerts_abfragen{96};
inline constexpr SLslot<float()> slot_player_beine_seitwaerts_abfragen{97};
inline constexpr SLslot<float()> slot_player_beine_drehung_abfragen_x{98};
inline constexpr SLslot<float()> slot_player_beine_drehung_abfragen_y{99};
inline constexpr SLslot<void()> slot_player_beine_cameraBewegungAusfuehren{100};
inline constexpr SLslot<void()> slot_player_beine_noPhisicsWalk{101};
inline constexpr SLslot<void()> slot_player_beine_egoSichtwinkelEinschraenken{102};
inline constexpr SLslot<void()> slot_player_beine_egoForwSidewTastenAbfragen{103};
inline constexpr SLslot<void()> slot_player_beine_beschleunigungNachTastenabfrage{104};
inline constexpr SLslot<void()> slot_player_beine_egoMovingInWater{105};
inline constexpr SLslot<void()> slot_player_beine_egoMovingInAir{106};
inline constexpr SLslot<void()> slot_player_beine_leiterEigenschaftenAussachalten{107};
inline constexpr SLslot<void()> slot_player_beine_leiterEigenschaftenEinschalten{108};
inline constexpr SLslot<int()> slot_player_beine_leiterMoving{109};
inline constexpr SLslot<void()> slot_player_beine_egoMoving{110};
inline constexpr SLslot<void()> slot_player_beine_movingAbfrage{111};

// ---- melee, enemies, launcher stocks (keys module)
// (radius, point, person out, hit kind out)
inline constexpr SLslot<void(float, r_vector&, TXslObject*&, int&)> slot_player_beine_naechste_person_im_umkreis_suchen{
    112};
inline constexpr SLslot<void(TXslObject*&, int&)> slot_player_beine_zielUnmittelbarVorDemPlayerSuchen{113};
inline constexpr SLslot<void(int)> slot_player_beine_make_melee_damage{114};
inline constexpr SLslot<void(TXslObject*&)> slot_player_beine_entityZielUnmittelbarVorDemPlayerSuchen{115};
inline constexpr SLslot<void(TXslObject*, float, int)> slot_player_beine_hitpointsDirektAbziehenVomTargBase{116};
inline constexpr SLslot<void(int)> slot_player_beine_jubelnGGFStarten{117};
inline constexpr SLslot<void()> slot_player_beine_informNearEnemysAboutMe{118};
inline constexpr SLslot<int()> slot_player_beine_sindProjektileVorhanden{119};
inline constexpr SLslot<void(int)> slot_player_beine_vonDenEingestelltenProjektilenNVerschiessen{120};
inline constexpr SLslot<int()> slot_player_beine_sindEingestellteProjektileVorhanden{121};

// ---- the drone's beaming permissions (damage module)
inline constexpr SLslot<void()> slot_player_beine_beamenDerDrohneVerbieten{122};
inline constexpr SLslot<void(int, r_vector&)> slot_player_beine_beamenDerDrohneErlauben{123};
inline constexpr SLslot<void(int, r_vector&)> slot_player_beine_beamenDerDrohneDurchFunkspruch{124};
inline constexpr SLslot<void()> slot_player_beine_beamenDerDrohneAufPlayerwunschVollziehen{125};
inline constexpr SLslot<void()> slot_player_beine_beamenDerDrohneVollziehen{126};

// ---- damage (damage module)
// (amount, attacker, shot or null, result out: 1 died, 2 heavy hit)
inline constexpr SLslot<void(float, TXslObject*, TXslObject*, int&)> slot_player_beine_doDamage{127};
// (attacker, amount, kind, result out)
inline constexpr SLslot<void(TXslObject*, float, int, int&)> slot_player_beine_getDamage{128};
inline constexpr SLslot<int(TXslObject*)> slot_player_beine_warAngriffsrichtungVonVorne{129};
inline constexpr SLslot<void(TXslObject*, int)> slot_player_beine_deathAnimationFestlegen{130};
inline constexpr SLslot<void()> slot_player_beine_deathSoundSpielen{131};
inline constexpr SLslot<void()> slot_player_beine_hitSoundSpielen{132};

// ---- goodies (damage module); seconds as argument
inline constexpr SLslot<void(float)> slot_player_beine_gotInvisible{133};
inline constexpr SLslot<void(float)> slot_player_beine_gotTurboGoodie{134};
inline constexpr SLslot<void(float)> slot_player_beine_gotShield{135};
inline constexpr SLslot<void()> slot_player_beine_checkShield{136};
inline constexpr SLslot<void()> slot_player_beine_checkInvisible{137};
inline constexpr SLslot<void()> slot_player_beine_checkTurbo{138};
inline constexpr SLslot<void()> slot_player_beine_checkSchutzSchild{139};
inline constexpr SLslot<void()> slot_player_beine_schutschildzwirkung_aufbauen{140};

// ---- spoken remarks (keys module)
inline constexpr SLslot<void()> slot_player_beine_wurde_quelm_bewegt{141};
inline constexpr SLslot<void()> slot_player_beine_sound_beim_nichtsmachen_ausgeben{142};
inline constexpr SLslot<void(int)> slot_player_beine_sound_nach_zerbroeseln_eines_gegners_ausgeben{143};
inline constexpr SLslot<void()> slot_player_beine_super_waffe_aufgehoben{144};
inline constexpr SLslot<void()> slot_player_beine_schild_auf_geiseln_geschossen{145};
inline constexpr SLslot<void()> slot_player_beine_neue_gegner_aufgetaucht{146};
inline constexpr SLslot<void()> slot_player_beine_wie_soll_ich_das_tragen{147};
inline constexpr SLslot<void(int)> slot_player_beine_start_sound_from_entity{148};
inline constexpr SLslot<void(TXslObject*)> slot_player_beine_sauer_auf_mich{149};    // the enemy
inline constexpr SLslot<void(TXslObject*)> slot_player_beine_nicht_mehr_sauer{150};  // the enemy

// ---- carry-over between levels (damage module)
inline constexpr SLslot<void()> slot_player_beine_momentane_einstellungen_in_den_naechsten_level_uebernehmen_sichern{
    151};
inline constexpr SLslot<void()>
    slot_player_beine_momentane_einstellungen_in_den_naechsten_level_uebernehmen_sichern_fuer_restart{152};
inline constexpr SLslot<void()> slot_player_beine_momentane_einstellungen_in_den_naechsten_level_uebernehmen_laden{153};
// (position, yaw, mode: 0 to another level, 1 within this one; level number)
inline constexpr SLslot<void(r_vector&, float, int, int)> slot_player_beine_quelmBeamen{154};

// ---- network copy and appearance (damage module)
inline constexpr SLslot<void(int)> slot_player_beine_waffe_des_toten_aufhebbar_machen{155};
inline constexpr SLslot<void()> slot_player_beine_create_player_bubbles{156};
inline constexpr SLslot<void()> slot_player_beine_blut_einschuss_effekt_machen{157};
inline constexpr SLslot<int()> slot_player_beine_set_network_materials{158};
inline constexpr SLslot<void(int, int, int)> slot_player_beine_set_network_colors{159};
inline constexpr SLslot<void(int, int)> slot_player_beine_setcolor{160};  // (material, colour)
inline constexpr SLslot<void(int)> slot_player_beine_farbe_1_setzen{161};
inline constexpr SLslot<void(int)> slot_player_beine_farbe_2_setzen{162};
inline constexpr SLslot<void(int)> slot_player_beine_farbe_3_setzen{163};

inline constexpr int kPlayerBeineSlots = 164;

// The states of `player_beine` after the methods, in the order they take slots ("start" reuses the start slot).
// The registration gives each a do-nothing body first, so the table's size never depends on which module is
// written; the movement module puts in the first group, the damage module (SLplayerDamageStates) the second,
// each by name.
inline constexpr std::array<std::string_view, 26> kPlayerBeineStates{
    "start",  // movement
    "z_wait",
    "z_walk",
    "z_walk_back",
    "z_run",
    "z_run_back",
    "z_frun",
    "z_frun_back",
    "z_jump_stand",
    "z_jump_run",
    "z_jump_stand_jump",
    "z_jump_stand_land",
    "z_ducken",
    "z_wait_geduckt",
    "z_jumping_geduckt",
    "z_ducken_bewegen",
    "z_ducken_bewegen_back",
    "z_ducken_aufstehen",
    "z_leiterKlettern",
    "ai_aufheben",
    "teleporting",
    "z_network_dummy",  // damage
    "network_death",
    "removing",
    "ai_death",
    "ai_dead",
};
inline constexpr int kPlayerBeineStateSlots = int(kPlayerBeineStates.size()) - 1;
// Slots a subclass adds start here.
inline constexpr int kPlayerBeineTableSize = kPlayerBeineSlots + kPlayerBeineStateSlots;
