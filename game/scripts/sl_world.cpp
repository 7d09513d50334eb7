// The world object, reduced to its record, slot table and states; Esc from the key queue ends the game.
#include "game/scripts/sl_world.h"

#include "game/Gamemain_window.h"
#include "game/scripts/sl_demo.h"

namespace {

// Leaves the program: the host quits once object 1 is no longer a world.
[[noreturn]] void endGame(o_world* self) {
  // SL_die has to come first because control does not come back from SL_exit. Nothing may use the
  // world after this point, so callers treat endGame as the end of their own work as well.
  SL_die(self);
  SL_exit();
}

// Sets only two values. The start state's test for nextLevel == 0 therefore relies on a new record
// already holding zero there, and a nonzero value set here would keep the first level from being
// requested.
o_world* fA_world__666init(o_world* self) {
  self->rendererRequest = -1;
  self->netSendInterval = 0.05f;
  return self;
}

// The empty methods still fill slots 4, 5 and 7 to 9, so a call through one of those slots finds a
// body that does nothing.
void fB_world_rendererWechseln(o_world*) {}
void fF_world_insertSound(o_world*, int, int, r_vector&, int) {}
void fB_world_loadLevel(o_world* self) {
  self->levelObject = GLdemoStart();
  self->nextLevel = -1;  // asked once: a missing level is not asked for again
}
void fC_world_play_cd_music(o_world*, int) {}
void fB_world_create_count_object(o_world*) {}
void fB_world_cleanup(o_world*) {}

void s1_world_start(o_world* self) {
  // Needs both an empty levelObject and nextLevel at 0. The called method sets nextLevel to -1
  // whatever GLdemoStart returns, so the request is made once even when no level comes back.
  if (!self->levelObject && self->nextLevel == 0) SL_call(self, slot_world_loadLevel);
  // Drains the queue until it yields 0. Keys other than 27 are thrown away, and keys queued behind
  // an Esc are not read because endGame does not return.
  while (const int key = f_syskbdgetch())
    if (key == 27) endGame(self);
}
// Ends the game the same way as Esc, but by a state change and without any key.
void s1_world_exitAll(o_world* self) { endGame(self); }
// From here to load_level the states are empty but can be entered by name. The key queue is read
// in the start state alone, so a world in one of these does not react to Esc.
void s1_world_main_menu(o_world*) {}
void s1_world_main_menu_loop(o_world*) {}
void s1_world_game_start(o_world*) {}
void s1_world_wait_load(o_world*) {}
void s1_world_wait(o_world*) {}
void s1_world_MB_pic_aus(o_world*) {}
void s1_world_game(o_world*) {}
void s1_world_server_game(o_world*) {}
void s1_world_gameFinished(o_world*) {}
void s1_world_client_start_game(o_world*) {}
void s1_world_client_game(o_world*) {}
void s1_world_missionBriefing(o_world*) {}
void s1_world_ende_game(o_world*) {}
void s1_world_load_level(o_world*) {}

}  // namespace

// The state names are looked up as text, so they must match what a state change asks for. The
// fields call lists the twelve SLref members of o_world and none of its plain numbers, and
// slots(25) leaves room above slot 9, the highest one filled here.
void SLregisterWorld() {
  SLclass<o_world, void>("world", kWorldPriority)
      .init<&fA_world__666init>()
      .state<nullptr, &s1_world_start>("start")
      .method<&fB_world_rendererWechseln>(slot_world_rendererWechseln)
      .method<&fF_world_insertSound>(slot_world_insertSound)
      .method<&fB_world_loadLevel>(slot_world_loadLevel)
      .method<&fC_world_play_cd_music>(slot_world_play_cd_music)
      .method<&fB_world_create_count_object>(slot_world_create_count_object)
      .method<&fB_world_cleanup>(slot_world_cleanup)
      .state<nullptr, &s1_world_exitAll>("exitAll")
      .state<nullptr, &s1_world_main_menu>("main_menu")
      .state<nullptr, &s1_world_main_menu_loop>("main_menu_loop")
      .state<nullptr, &s1_world_game_start>("game_start")
      .state<nullptr, &s1_world_wait_load>("wait_load")
      .state<nullptr, &s1_world_wait>("wait")
      .state<nullptr, &s1_world_MB_pic_aus>("MB_pic_aus")
      .state<nullptr, &s1_world_game>("game")
      .state<nullptr, &s1_world_server_game>("server_game")
      .state<nullptr, &s1_world_gameFinished>("gameFinished")
      .state<nullptr, &s1_world_client_start_game>("client_start_game")
      .state<nullptr, &s1_world_client_game>("client_game")
      .state<nullptr, &s1_world_missionBriefing>("missionBriefing")
      .state<nullptr, &s1_world_ende_game>("ende_game")
      .state<nullptr, &s1_world_load_level>("load_level")
      .fields(&o_world::menuObject, &o_world::optionsObject, &o_world::levelObject, &o_world::speechObject,
              &o_world::loadAnimObject, &o_world::lastDialogObject, &o_world::statusObject, &o_world::pressKeyText,
              &o_world::counterObject, &o_world::briefingObject, &o_world::loadDataObject, &o_world::endAnimObject)
      .slots(25)
      .add();
}

o_world* GLworldCreate() { return SL_new<o_world>(); }
