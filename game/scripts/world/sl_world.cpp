// The world object: its init, services and states, and the game-flow functions beside it. Classes of topics
// still to come are made by name (null and one log line while they are missing).
#include "game/scripts/world/sl_world.h"

#include <algorithm>
#include <utility>

#include "core/xcrc32.h"
#include "core/xoptions.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "game/scripts/menu/sl_brief.h"
#include "game/scripts/menu/sl_menu3d.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/menu/sl_status.h"
#include "game/scripts/net/sl_netevents.h"
#include "game/scripts/net/sl_netstatus.h"
#include "game/scripts/player/sl_player_slots.h"
#include "game/scripts/root/sl_root.h"
#include "game/scripts/world/sl_counter.h"
#include "game/scripts/world/sl_level.h"
#include "game/natives/sl_func.h"
#include "input/xinput.h"
#include "level/xlev1_load.h"
#include "level/xpreload.h"
#include "natives/xsl_nat_lev1load.h"
#include "natives/xsl_nat_netevent.h"
#include "network/xnetwork.h"
#include "render/xrender.h"
#include "script/xsl_config_records.h"
#include "sound/xcd.h"

namespace {

// Switches to the state and ends this step.
[[noreturn]] void go(o_world* self, const char* state) {
  SL_stateset(self, GLcrc32(state));
  SL_exit();
}

o_options* options(o_world* self) {
  TXslObject* o = self->optionsObject;
  return o && GLslcppObjectIsA(o, "options") ? static_cast<o_options*>(o) : nullptr;
}
int level(o_world* self) {
  const o_options* o = options(self);
  return o ? o->load_level : 0;
}

// A script function of a topic still to come, called by name when it is registered.
void callFunction(const char* name) {
  if (auto* fn = SL_getfunction<void()>(std::string_view(name))) fn();
}

void destroy(SLref<>& ref) {
  if (TXslObject* o = ref) SL_die(o);
  ref = nullptr;
}

// The window key queue gave an entry.
bool keyTaken() { return fA_syskbdgetch() != 0; }
bool fireHeld() { return fB_sigquery(kWorldFireSignal) != 0; }

}  // namespace

void GLworldDefineControls(const o_options& o) {
  // The host's --gamepad: the pad's set-up for this run; the saved bindings belong to the options' device.
  if (GLoptionsGet("gamepad") == 1) {
    if (auto* pad = SL_getfunction<void()>(std::string_view("ctrlGamepad"))) pad();
    return;
  }
  // The controls' set-ups are the menus' own; reached by name like every topic beside the world.
  if (auto* select = SL_getfunction<void(TXslObject*)>(std::string_view("selectInputDevice")))
    select(const_cast<o_options*>(&o));
  // The player's own bindings (saved by the key page) stand over the defaults.
  GLinputConfigLoad();
}

namespace {

// ---------------------------------------------------------------- init and methods

o_world* fA_world__666init(o_world* self) {
  self->rendererRequest = -1;
  self->optionsObject = SL_new<o_options>();
  const o_options& o = *options(self);
  if (o.profiler == 1) SL_newByName("profile_viewer");
  if (o.debugger == 1) {
    if (TXslObject* status = SL_newByName("status")) self->statusObject = status;
    SL_newByName("quelm_debugger");
    if (o.committed_mem != 0) SL_newByName("committed_memory");
  }
  GLworldDefineControls(o);
  self->speechObject = SL_newByName("speech2");
  if (!o.testVersion && fB_cut1play(151) && fB_cut1play(152)) fB_cut1play(153);
  self->netSendInterval = 0.05f;
  return self;
}

void fB_world__666exit(o_world* self) {
  if (GLcdInit()) GLcdStop();
  // The options live as long as the world: their exit writes options.txt and gives the mixer back.
  destroy(self->optionsObject);
  for (SLref<>* r :
       {&self->menuObject, &self->optionsObject, &self->levelObject, &self->speechObject, &self->loadAnimObject,
        &self->lastDialogObject, &self->statusObject, &self->runningDialog, &self->pressKeyText, &self->counterObject,
        &self->briefingObject, &self->loadDataObject, &self->endAnimObject})
    *r = nullptr;
}

void fB_world_rendererWechseln(o_world* self) {
  if (self->rendererRequest < 0 || self->rendererRequest > 2) return;
  if (GLrenderFunc.ViewMode) GLrenderFunc.ViewMode(self->rendererRequest);
  self->rendererRequest = -1;
}

void fF_world_insertSound(o_world* self, int sound, int volume, r_vector& position, int mode) {
  if (sound == 0) return;
  TXslObject* l = self->levelObject;
  if (!l || !GLslcppObjectIsA(l, "levelTest")) return;
  const o_options* o = options(self);
  if (o && o->noSound) return;
  auto* level = static_cast<o_levelTest*>(l);
  if (level->pendingSoundCount >= level->pendingSoundLimit) return;
  level->pendingSounds[level->pendingSoundCount] = {sound, volume, position, mode};
  ++level->pendingSoundCount;
}

void fB_world_loadLevel(o_world* self) {
  if (!self->levelObject) self->levelObject = SL_new<o_levelTest>(static_cast<TXslObject*>(self));
  auto* l = static_cast<o_levelTest*>(self->levelObject.get());
  const int n = level(self);
  SL_call(l, slot_level_load, uint32_t(n), n + 256);
  l->levelLoaded = 1;
}

void fC_world_play_cd_music(o_world* self, int level) {
  static constexpr struct {
    int level, track;
  } kTracks[] = {{16, 3}, {18, 3}, {17, 7}, {19, 6},  {32, 2},  {34, 2},  {33, 4}, {35, 4}, {48, 5},
                 {50, 5}, {49, 8}, {51, 8}, {64, 10}, {66, 10}, {68, 10}, {65, 9}, {67, 9}};
  const auto it = std::find_if(std::begin(kTracks), std::end(kTracks), [level](auto t) { return t.level == level; });
  if (it == std::end(kTracks)) return;
  if (o_options* o = options(self)) SL_call(o, slot_options_playCDTrack, it->track);
}

void fB_world_create_count_object(o_world* self) {
  destroy(self->counterObject);
  auto* counter = SL_new<o_quelm_counter>();
  counter->level = level(self);
  self->counterObject = counter;
}

// Everything but the objects that outlive a game goes. Objects before the one destroyed were kept and stay in
// list order, so the walk goes on from the same place.
void fB_world_cleanup(o_world*) {
  static const uint32_t kKept[] = {GLcrc32("world"),      GLcrc32("initexit"),       GLcrc32("debugger"),
                                   GLcrc32("options"),    GLcrc32("profile_viewer"), GLcrc32("speech2"),
                                   GLcrc32("func_dialog")};
  const auto kept = [](const TXslObject* o) {
    return std::any_of(std::begin(kKept), std::end(kKept), [o](uint32_t id) { return GLslcppObjectIsA(o, id); });
  };
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i);) {
    if (kept(o)) {
      ++i;
      continue;
    }
    SL_die(o);
  }
}

// ---------------------------------------------------------------- states

void s_world_start(o_world* self) {
  if (o_options* o = options(self)) SL_call(o, slot_options_playCDTrack, o->menu_cd_track);
}
void s1_world_start(o_world* self) {
  if (self->stateTime > 0.8f) go(self, "main_menu");
}

void s_world_main_menu(o_world* self) {
  const o_options* o = options(self);
  // A completed game shows its end sequence first (the loop plays it), then the menu.
  if (!o || !o->show_menu || self->gameCompleted) return;
  SL_newByName("menu_camera", -7.0f, 0.1f, 0.1f, 1.0f, 60.0f);
  SL_newByName("menu_light_puls_new");
  self->menuObject = SL_newByName("menu3d");
}
void s1_world_main_menu(o_world* self) {
  if (!self->menuObject) go(self, "main_menu_loop");
}

void s1_world_main_menu_loop(o_world* self) {
  self->running = 1;
  if (self->gameCompleted) go(self, "ende_game");
  const bool key = keyTaken();
  if (!key && !fireHeld()) go(self, "missionBriefing");
}

void s_world_missionBriefing(o_world* self) {
  SL_call(self, slot_world_cleanup);
  const o_options* o = options(self);
  if (o && o->testVersion) go(self, "game_start");
  // A level the data does not hold (an options.txt naming a level the content does not ship, a level's exit to
  // one) is not loaded: the menu opens instead, with the message its level choices give. (The test path above
  // runs on without a level, as a bare data folder does.)
  if (const int n = level(self); !GLmenuStartable(n)) {
    D_safelog("world: level %d is not in the data; the menu opens instead\n", n);
    if (o_options* shown = options(self)) GLoptionsSetMenuForThisRun(*shown, 1);
    go(self, "main_menu");
  }
  self->briefingObject = SL_newByName("m_brief", level(self) + 1024, 48.0f, 50.0f);
  self->briefingActive = 1;
}
void s1_world_missionBriefing(o_world* self) {
  TXslObject* b = self->briefingObject;
  if (b && !SL_call(b, slot_m_brief_isReady)) return;
  if (!self->loadAnimObject) self->loadAnimObject = SL_newByName("ekg_load");
  const int n = level(self);
  GLpreloadClear();
  GLpreloadAdd(unsigned(n));
  callFunction("addBits");
  callFunction("moreBits");
  fC_lev1load(uint32_t(n), uint32_t(n + 256));
  if (auto* entityBit = SL_getfunction<void(uint32_t, int)>(std::string_view("preloadEntityBit"));
      entityBit && pLoaded && pLoaded->entities.valid())
    for (int i = 0; i < pLoaded->entities.count(); ++i) entityBit(pLoaded->entities.record(i).classKey, i);
  fA_lev1unload();
  self->loadDataObject = SL_newByName("loaddata");
  go(self, "game_start");
}

void s1_world_game_start(o_world* self) {
  SL_call(self, slot_world_create_count_object);
  if (self->briefingActive) go(self, "wait_load");
  SL_call(self, slot_world_play_cd_music, level(self));
  SL_call(self, slot_world_loadLevel);
  const o_options* o = options(self);
  if (o && o->netGame) {
    fA_startAllServerNetEventObjecs();
    go(self, "server_game");
  }
  go(self, "game");
}

void s1_world_wait_load(o_world* self) {
  if (TXslObject* load = self->loadDataObject) {
    if (load->stateCrc == GLcrc32("stop")) go(self, "wait");
    return;
  }
  const o_options* o = options(self);
  if (o && o->testVersion) go(self, "MB_pic_aus");
  go(self, "wait");
}

void s_world_wait(o_world* self) {
  SLstr<32> text;
  text =
      "BITTE EINE TASTE DR\xDC"
      "CKEN!";
  self->pressKeyText = SL_newByName<TXslString&, float, float, int>("screen_goal", *text.s(), 195.0f, 455.0f, 0);
}
void s1_world_wait(o_world* self) {
  if (keyTaken() || fireHeld()) {
    fD_soundplayvol(kWorldKeySound, -10, 0);
    destroy(self->loadDataObject);
    destroy(self->loadAnimObject);
    destroy(self->pressKeyText);
    go(self, "MB_pic_aus");
  }
  if (level(self) == 16) fB_cut1play(154);
}

void s_world_MB_pic_aus(o_world* self) {
  if (TXslObject* b = self->briefingObject) SL_call(b, slot_m_brief_close);
}
void s1_world_MB_pic_aus(o_world* self) {
  TXslObject* b = self->briefingObject;
  if (b && !SL_call(b, slot_m_brief_isClosed)) return;
  destroy(self->briefingObject);
  self->briefingActive = 0;
  GLbitGetWarning(true);
  go(self, "game_start");
}

void s1_world_game(o_world* self) {
  SL_call(self, slot_world_rendererWechseln);
  if (self->running == 0) {
    SL_call(self, slot_world_cleanup);
    go(self, "gameFinished");
  }
  o_options* o = options(self);
  if (self->nextLevel != 0) {
    GLbitGetWarning(false);
    if (o) o->load_level = self->nextLevel;
    self->nextLevel = 0;
    go(self, "missionBriefing");
  }
  if (o && !SL_call(o, slot_options_cdPlaying)) SL_call(self, slot_world_play_cd_music, level(self));
}

// Receives, applies the players' blocks that came in, and sends the local player's data every netSendInterval;
// false when the session is lost.
bool netExchange(o_world* self) {
  if (!GLnetReceive()) return false;
  GLnetApplyPlayerData();
  if (self->stateTime > self->netSendInterval) {
    self->stateTime = 0;
    if (auto* send = SL_getfunction<void(TXslObject*)>(std::string_view("sc_send_current_player_data")))
      send(self->levelObject);
  }
  return true;
}

void s1_world_server_game(o_world* self) {
  SL_call(self, slot_world_rendererWechseln);
  netExchange(self);
  o_options* o = options(self);
  if (self->running == 0) {
    SL_call(self, slot_world_cleanup);
    if (o) o->netGame = 0;
    go(self, "gameFinished");
  }
  if (self->nextLevel != 0) {
    if (o) o->load_level = self->nextLevel;
    self->nextLevel = 0;
    go(self, "game_start");
  }
}

void s1_world_gameFinished(o_world* self) { go(self, "start"); }

// A failed join or a lost connection stops the session and goes back to the start. The join's handshake objects
// go with it: a later join waits on its own.
[[noreturn]] void joinFailed(o_world* self) {
  fA_killEvents();
  GLnetStop();
  go(self, "start");
}

int& refusedJoinLevel() {
  static int level = 0;
  return level;
}

bool& playerLeftNetGame() {
  static bool left = false;
  return left;
}

// The host's admission names a level this machine does not hold (or an entry of another kind): the join is refused
// before it is answered, and the menu shows why.
[[noreturn]] void refuseJoin(o_world* self, o_options& o) {
  const int level = o.load_level;
  D_safelog("ne: the host's level 0x%08X is not in the data, the join is refused\n", unsigned(level));
  refusedJoinLevel() = level;
  o.netClient = 0;
  GLmenuStartable(level);  // its "LEVEL MISSING"
  joinFailed(self);
}

void s1_world_client_start_game(o_world* self) {
  o_options* o = options(self);
  if (!o) go(self, "start");
  if (o->netClientStartResult == 0) {
    if (self->stateTime <= self->netSendInterval) return;
    self->stateTime = 0;
    SLstr<16> line;
    line = "ne net start";  // each try is a line of the developer status, as the menu's first
    fB_xstatus(*line.s());
    callFunction("statusobjekt_verschieben");
    o->net_team = 0;
    const int result = GLnetClientStart(o->netChosenSession);
    o->netClientStartResult = result;
    if (result == 2) joinFailed(self);
    o->netGame = 0;
    o->netClient = 1;
    if (result == 0) return;
  }
  if (o->netClientStartResult == 2) joinFailed(self);
  if (!GLnetReceive()) joinFailed(self);
  // The admission is the one the object registered for it took (an older join's object would never hear).
  TXslObject* e = GLslNetEventRegistered(netmsg::kTypeInit);
  const auto* init = e && GLslcppObjectIsA(e, "neteventInit") ? static_cast<o_neteventInit*>(e) : nullptr;
  if (!init || init->received == 0) return;
  if (!GLmenuLevelPresent(o->load_level)) refuseJoin(self, *o);
  callFunction("netSendInit_Recieved");
  fA_startAllClientNetEventObjecs();
  SL_call(self, slot_world_loadLevel);
  auto* level = static_cast<o_levelTest*>(self->levelObject.get());
  const int slot = SL_index(o->netOwnSlot, 8);
  TXslObject* player = SL_newByName<int, r_vector&, r_vector&, int, int, TXslObject*, int>(
      "player", GLnetPersonModel(o->net_person), o->netStartPosition, o->netStartAngles, int(o->netStartFlags), 0,
      level, slot);
  if (player)
    SL_call(player, slot_player_beine_set_network_colors, GLnetPackedColour(o->color1), GLnetPackedColour(o->color2),
            GLnetPackedColour(o->color3));
  level->slots[slot] = player;
  SL_call(level, slot_levelNetwork_insert_info_netplayer, *o->net_clientname.s(), 0, 0, 0, slot, -1);
  go(self, "client_game");
}

void s1_world_client_game(o_world* self) {
  if (!self->levelObject) {
    SL_call(self, slot_world_cleanup);
    if (o_options* o = options(self)) o->netClient = 0;
    go(self, "gameFinished");
  }
  if (!netExchange(self)) {
    // The server is gone: a client playing on alone would wait for nobody. The game ends as an abort ends it.
    D_safelog("ne: the session is lost, the game ends\n");
    GLnetStop();
    if (TXslObject* l = self->levelObject; GLslcppObjectIsA(l, "levelNetwork"))
      static_cast<o_levelNetwork*>(l)->teardownRequested = 1;
    self->running = 0;
  }
}

void s_world_ende_game(o_world* self) {
  self->gameCompleted = 0;  // played once
  D_safelog("world: the game is completed, the end sequence plays\n");
  SL_call(self, slot_world_cleanup);
  destroy(self->menuObject);
  self->endAnimObject = SL_newByName("ende_anim");
}
void s1_world_ende_game(o_world* self) {
  TXslObject* e = self->endAnimObject;
  if (e && !SL_call(e, slot_ende_anim_isDone)) return;
  destroy(self->endAnimObject);
  go(self, "start");
}

// Asks once, when the level is gone: the host loads after this frame and the loaded world takes over.
void s1_world_load_level(o_world* self) {
  if (self->levelObject) return;
  if (o_options* o = options(self)) fB_interpreterload(*o->saveGameName.s());
  go(self, "load_level_refused");
}
// Still here a frame later: the host refused the image (the game it would have replaced has ended).
void s1_world_load_level_refused(o_world* self) {
  const o_options* o = options(self);
  D_safelog("world: Spielstand %s nicht geladen\n", o ? SL_strview(o->saveGameName.s()).c_str() : "?");
  SLstr<32> text;
  text = o && o->germanTexts == 1 ? "SPIELSTAND DEFEKT" : "SAVE DAMAGED";
  SL_newByName<TXslString&, float, float, int>("screen_goal", *text.s(), 215.0f, 412.0f, 1);
  go(self, "start");
}

void s1_world_exitAll(o_world* self) {
  if (GLcdInit()) GLcdStop();
  SL_die(self);
  SL_exit();
}

}  // namespace

void call_fF_world_insertSound(int sound, int volume, r_vector& position, int mode) {
  if (TXslObject* w = fA_getworldobject()) SL_call(w, slot_world_insertSound, sound, volume, position, mode);
}

void fC_start_episode(int episode, int level) {
  o_options* o = GLoptionsObject();
  if (!o) return;
  o->load_level = level + 16 * episode;
  o->netGame = 0;
  o->netClient = 0;
}

void fA_start_network_episode() {
  o_options* o = GLoptionsObject();
  if (!o) return;
  o->load_level = o->netArena + 80;
  o->netGame = 1;
  o->netClient = 0;
}

void fC_interpreterSaveInfo(TXslString& name, int check) {
  TXslObject* w = fA_getworldobject();
  if (!w) return;
  const o_options* o = options(static_cast<o_world*>(w));
  if (!o) return;
  fA_configsavebegin();
  fB_configsavefixed(check);
  fB_configsavefixed(o->load_level);
  SLstr<254> info;
  info = SL_strview(&name) + ".info";
  // Written once the image is stored: a save that fails leaves the old record with its old image.
  fB_configsaveendafterimage(*info.s());
}

int fB_interpreterLoadFileAvailable(TXslString& name) {
  TXslObject* w = fA_getworldobject();
  o_options* o = w ? options(static_cast<o_world*>(w)) : nullptr;
  if (!o) return 0;
  SLstr<254> info;
  info = SL_strview(&name) + ".info";
  if (!fB_configloadbegin(*info.s())) return 0;
  int check = 0, level = 0;
  fB_configloadfixed(check);
  if (check != o->saveCheckValue) return 0;
  fB_configloadfixed(level);
  o->load_level = level;
  return 1;
}

void fG_createExplosion(r_vector& position, int sprite, int sound, float maxDamage, float minDamage, int debris) {
  SL_newByName<r_vector&, int, int, float, float, TXslObject*>("Explosion", position, sprite, sound, maxDamage,
                                                               minDamage, nullptr);
  if (debris == 0) return;
  r_vector angles{float(fB_random(360)), float(fB_random(360)), float(fB_random(360))};
  if (auto* breakUp = SL_getfunction<void(int, r_vector&, r_vector&, int)>(std::string_view("dematerializeObject")))
    breakUp(int(0xA0002300u), position, angles, 9);
}

void fB_make_viel_damage(TXslObject* object) {
  if (!object) return;
  if (GLslcppObjectIsA(object, "enemy")) {
    SL_call(object, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), 1000.0f, -1);
  } else if (GLslcppObjectIsA(object, "item")) {
    SL_die(object);
  }
}

void SLregisterWorld() {
  SLclass<o_world, void>("world", kWorldPriority)
      .init<&fA_world__666init>()
      .exit<&fB_world__666exit>()
      .state<&s_world_start, &s1_world_start>("start")
      .method<&fB_world_rendererWechseln>(slot_world_rendererWechseln)
      .method<&fF_world_insertSound>(slot_world_insertSound)
      .method<&fB_world_loadLevel>(slot_world_loadLevel)
      .method<&fC_world_play_cd_music>(slot_world_play_cd_music)
      .method<&fB_world_create_count_object>(slot_world_create_count_object)
      .method<&fB_world_cleanup>(slot_world_cleanup)
      .state<nullptr, &s1_world_exitAll>("exitAll")
      .state<&s_world_main_menu, &s1_world_main_menu>("main_menu")
      .state<nullptr, &s1_world_main_menu_loop>("main_menu_loop")
      .state<nullptr, &s1_world_game_start>("game_start")
      .state<nullptr, &s1_world_wait_load>("wait_load")
      .state<&s_world_wait, &s1_world_wait>("wait")
      .state<&s_world_MB_pic_aus, &s1_world_MB_pic_aus>("MB_pic_aus")
      .state<nullptr, &s1_world_game>("game")
      .state<nullptr, &s1_world_server_game>("server_game")
      .state<nullptr, &s1_world_gameFinished>("gameFinished")
      .state<nullptr, &s1_world_client_start_game>("client_start_game")
      .state<nullptr, &s1_world_client_game>("client_game")
      .state<&s_world_missionBriefing, &s1_world_missionBriefing>("missionBriefing")
      .state<&s_world_ende_game, &s1_world_ende_game>("ende_game")
      .state<nullptr, &s1_world_load_level>("load_level")
      .state<nullptr, &s1_world_load_level_refused>("load_level_refused")
      .fields(&o_world::menuObject, &o_world::optionsObject, &o_world::levelObject, &o_world::speechObject,
              &o_world::loadAnimObject, &o_world::lastDialogObject, &o_world::statusObject, &o_world::runningDialog,
              &o_world::pressKeyText, &o_world::counterObject, &o_world::briefingObject, &o_world::loadDataObject,
              &o_world::endAnimObject)
      .slots(26)
      .add();
  SL_addfunction<&fC_start_episode>();
  SL_addfunction<&fA_start_network_episode>();
  SL_addfunction<&fC_interpreterSaveInfo>();
  SL_addfunction<&fB_interpreterLoadFileAvailable>();
  SL_addfunction<&fG_createExplosion>();
  SL_addfunction<&fB_make_viel_damage>();
}

o_world* GLworldCreate() { return SL_new<o_world>(); }

int GLworldTakeRefusedJoinLevel() { return std::exchange(refusedJoinLevel(), 0); }

void GLworldNotePlayerLeftNetGame() { playerLeftNetGame() = true; }
bool GLworldTakePlayerLeftNetGame() { return std::exchange(playerLeftNetGame(), false); }
