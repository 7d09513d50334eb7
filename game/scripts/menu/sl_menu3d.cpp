// The 3D menu's controller and input dispatcher. Each page change asks the box for a turn and the next page
// opens once the turn is done; a chosen level is written into the options and the controller destroys itself,
// so the world starts that level; a hosted or joined game is handed to the world as a server or a client.
#include "game/scripts/menu/sl_menu3d.h"

#include <cstring>
#include <vector>

#include "core/xcrc32.h"
#include "core/xregistry.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "game/natives/sl_func.h"
#include "game/scripts/menu/sl_keyconfig.h"
#include "game/scripts/menu/sl_menu_pages.h"
#include "game/scripts/menu/sl_menu_scene.h"
#include "game/scripts/menu/sl_mp_charakter.h"
#include "game/scripts/menu/sl_mp_pages.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/menu/sl_options_pages.h"
#include "game/scripts/menu/sl_status.h"
#include "game/scripts/net/sl_netstatus.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "natives/xsl_natives.h"
#include "network/xnetwork.h"
#include "platform/text_1252.h"
#include "script/xsl_config_records.h"

namespace {

// Runs the menu as a state machine: a state polls the `result` of its open page, removes that page
// and names the next state with `go`, which also ends the step. Keys take another path:
// `transaction` polls them and calls the menu's methods, which pass the request on to the open
// pages. Between many pages the box turns: `request` asks for it, and `turnDone` holds the next
// state back until the box has reported the end. What the menu decides reaches the world through
// the options object and through states set on the world itself.
constexpr uint32_t kKey = 0x1000000u;
constexpr uint32_t kKeyEsc = kKey + 1, kKeyEnter = kKey + 28, kKeyUp = kKey + 200, kKeyDown = kKey + 208,
                   kKeyLeft = kKey + 203, kKeyRight = kKey + 205;
constexpr int kSigEscape = 13, kSigSelect = 14, kSigSelect2 = 16;

// The state is looked up by the checksum of its name, so the text must match a registered name
// exactly. The switch cases below need no break, because this does not return.
[[noreturn]] void go(TXslObject* self, const char* state) {
  SL_stateset(self, GLcrc32(state));
  SL_exit();
}
// Ends the step at once, since `self` must not be touched after SL_die.
[[noreturn]] void dieNow(TXslObject* self) {
  SL_die(self);
  SL_exit();
}

o_menubox* boxOf(o_menu3d* self) { return static_cast<o_menubox*>(self->box.get()); }
void request(o_menu3d* self, int what) {
  // Replaces a request that is still waiting; without a box nothing happens.
  if (o_menubox* b = boxOf(self)) b->boxRequest = what;
}
// The turn asked for before is over (the flag is cleared then). Without a box: needBox decides.
bool turnDone(o_menu3d* self, bool needBox) {
  o_menubox* b = boxOf(self);
  if (!b) return !needBox;
  if (b->turnDone == 0) return false;
  // Reading the flag uses it up, so one finished turn lets one state through and the next state
  // has to wait for its own.
  b->turnDone = 0;
  return true;
}

o_menuPage* page(o_menu3d* self, int p) { return static_cast<o_menuPage*>(self->pages[p].get()); }
// A closed page and an open one with nothing chosen both give 0, so a state can poll without a
// null check.
int resultOf(o_menu3d* self, int p) {
  const o_menuPage* pg = page(self, p);
  return pg ? pg->result : 0;
}
// The page's own removal (its lines and cursor), then the page itself.
void removePage(o_menu3d* self, int p) {
  TXslObject* pg = self->pages[p];
  if (!pg) return;
  // Runs while the page is still alive, as the page has its own things to take down; the key page
  // destroys its text table in its removal.
  SL_call(pg, SLslot<void()>{8});
  SL_die(pg);
  // With the place emptied a second removal does nothing. leaveJoinPage needs that when joinGame
  // has already removed the page.
  self->pages[p] = nullptr;
}

o_options* optionsOf(o_menu3d* self) {
  TXslObject* o = self->options;
  return o && GLslcppObjectIsA(o, "options") ? static_cast<o_options*>(o) : nullptr;
}
o_world* worldOf(o_menu3d* self) {
  TXslObject* w = self->world;
  return w && GLslcppObjectIsA(w, "world") ? static_cast<o_world*>(w) : nullptr;
}
o_levelTest* levelOf(o_menu3d* self) {
  // The level is reached through the world, so a missing world, a missing level and an object of
  // another class all end as null.
  o_world* w = worldOf(self);
  TXslObject* l = w ? w->levelObject.get() : nullptr;
  return l && GLslcppObjectIsA(l, "levelTest") ? static_cast<o_levelTest*>(l) : nullptr;
}

// A short message under the page.
void message(const char* german, const char* english) {
  SLstr<64> text;
  text = platform::utf8ToWindows1252(GLmenuLanguage() == 1 ? german : english);
  SL_newByName<TXslString&, float, float, int>("screen_goal", *text.s(), 215.0f, 412.0f, 1);
}

// ---------------------------------------------------------------- methods

template <int Flag>
void setRequest(o_menu3d* self) {
  // Flag 0 is escape, 1 increase and 2 decrease. Escape is set to 1, while steps are counted, so
  // two presses add 2 to wantIncrease.
  bool any = false;
  for (int p = 0; p < kMenuPages; ++p)
    if (o_menuPage* pg = page(self, p)) {
      // A step asked twice in one frame is two steps on a list page; the other pages take it as one.
      if (Flag == 0)
        pg->wantEscape = 1;
      else
        ++(Flag == 1 ? pg->wantIncrease : pg->wantDecrease);
      any = true;
    }
  // With no page open there is no sound, and the press is not kept for the page that opens next.
  if (any) SL_call(self, slot_menu3d_klickSoundAbspielen, 0);
}
void fB_menu3d_escape(o_menu3d* self) { setRequest<0>(self); }
void fB_menu3d_increase(o_menu3d* self) { setRequest<1>(self); }
void fB_menu3d_decrease(o_menu3d* self) { setRequest<2>(self); }

void fB_menu3d_choosed(o_menu3d* self) {
  bool any = false;
  for (int p = 0; p < kMenuPages; ++p)
    if (TXslObject* pg = self->pages[p]) {
      // A choice is not noted in the page like the steps above; the page's method runs right here.
      SL_call(pg, SLslot<void()>{11});
      any = true;
    }
  if (any) SL_call(self, slot_menu3d_klickSoundAbspielen, 0);
}

// The pages with values: the quit question (its slots 4, 5); the sound, gamma, key, character and network
// options pages (14, 15).
template <bool Right>
void sideways(o_menu3d* self) {
  bool any = false;
  // The quit question has left and right in other slots than the options pages, so it cannot share
  // the loop below.
  if (TXslObject* pg = self->pages[kPageExitResume]) {
    SL_call(pg, Right ? slot_exitResume3d_right : slot_exitResume3d_left);
    any = true;
  }
  for (const int p : {kPageOptionsS, kPageOptionsGC, kPageOptionsCKeys, kPageMultiCharakter, kPageMultiOptions})
    if (TXslObject* pg = self->pages[p]) {
      SL_call(pg, Right ? slot_optionsPage_right : slot_optionsPage_left);
      any = true;
    }
  if (any) SL_call(self, slot_menu3d_klickSoundAbspielen, 0);
}
void fB_menu3d_left(o_menu3d* self) { sideways<false>(self); }
void fB_menu3d_right(o_menu3d* self) { sideways<true>(self); }

// A nonzero argument selects -2000 and zero -10; the calls above pass 0.
void fC_menu3d_klickSoundAbspielen(o_menu3d*, int loud) { fD_soundplayvol(kMenuClickSound, loud ? -2000 : -10, 0); }

void fB_menu3d_removeOPload(o_menu3d* self) { removePage(self, kPageLoad); }
// Besides closing the page this drops the menu camera and sends request 3 to the box. removeOPload
// takes away the page alone.
void fB_menu3d_remove_load_things(o_menu3d* self) {
  fA_removeMenuCamera();
  removePage(self, kPageLoad);
  request(self, 3);
}
void fB_menu3d_removeOPSave(o_menu3d* self) { removePage(self, kPageSave); }
void fB_menu3d_remove_save_things(o_menu3d* self) {
  fA_removeMenuCamera();
  removePage(self, kPageSave);
  request(self, 3);
}
// A slot method gets no page number, so each page has its own instance, registered in the slots
// from 15 on.
template <int P>
void removeOne(o_menu3d* self) {
  removePage(self, P);
}

// ---------------------------------------------------------------- init, exit, transaction

o_menu3d* fA_menu3d__666init(o_menu3d* self) {
  // Takes the first world in the list, which ends with null. Without one, `world` and `options`
  // stay empty, and worldOf and optionsOf give null.
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "world")) {
      self->world = o;
      break;
    }
  if (o_world* w = worldOf(self)) self->options = w->optionsObject.get();
  self->optionsLine = 1;
  // A menu opened over a game goes straight to its in-game page: that page opens on its first line, OPTIONS, as
  // every other page does, not on the empty row above it.
  self->mainLine = 1;
  // The transaction is not handed this menu: its init takes the first menu3d it meets in the
  // object list.
  self->trans = SL_new<o_transaction>();
  self->box = SL_newByName("menubox");
  return self;
}
void fB_menu3d__666exit(o_menu3d* self) {
  // Box and transaction were created by the menu and end with it. Options and world are just let
  // go. So are the pages, which is why the paths that end the menu remove their page first.
  for (SLref<>* r : {&self->box, &self->trans})
    if (TXslObject* o = *r) SL_die(o);
  for (int p = 0; p < kMenuPages; ++p) self->pages[p] = nullptr;
  self->box = self->trans = self->options = self->world = nullptr;
}

o_transaction* fA_transaction__666init(o_transaction* self) {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "menu3d")) {
      self->menu = o;
      break;
    }
  return self;
}
void s1_transaction_start(o_transaction* self) {
  TXslObject* m = self->menu;
  // Without a menu the input is not polled at all.
  if (!m) return;
  // Escape is passed on before Enter, so a page told to choose in the same step already sees
  // wantEscape; the key page gives that priority.
  if (fB_keypushed(kKeyEsc) || fB_sigquery(kSigEscape) != 0) SL_call(m, slot_menu3d_escape);
  if (fB_keypushed(kKeyEnter) || fB_sigquery(kSigSelect) != 0) SL_call(m, slot_menu3d_choosed);
  // Every press of the frame is a step: fast taps between two frames are not lost.
  for (int n = fB_keypushed(kKeyUp); n > 0; --n) SL_call(m, slot_menu3d_decrease);
  for (int n = fB_keypushed(kKeyDown); n > 0; --n) SL_call(m, slot_menu3d_increase);
  // Unlike up and down, left and right make one step however often the key was pressed since the
  // last poll.
  if (fB_keypushed(kKeyLeft) || fB_sigquery(kSigSelect) != 0) SL_call(m, slot_menu3d_left);
  if (fB_keypushed(kKeyRight) || fB_sigquery(kSigSelect2) != 0) SL_call(m, slot_menu3d_right);
}

// ---------------------------------------------------------------- main page and quit

void s1_menu3d_start(o_menu3d* self) {
  self->mainLine = 1;
  // If the box has not taken this request by then, openWithTurn finds it waiting and leaves it in
  // place instead of asking for a turn.
  request(self, 2);
  go(self, "mainMenuInit");
}

// Opens a line-list page once the box exists; a resting box is asked for a turn.
template <class Page>
void openWithTurn(o_menu3d* self, int p, int firstLine, const char* next) {
  o_menubox* b = boxOf(self);
  // Without a box the state stays and tries again on the next step.
  if (!b) return;
  // A turn is asked for from a resting box with no request, so one already under way is not
  // replaced. The page opens without waiting for the turn to end.
  if (b->boxRequest == 0 && b->boxBusy == 0) b->boxRequest = 1;
  self->pages[p] = SL_new<Page>(firstLine);
  go(self, next);
}
void s1_menu3d_mainMenuInit(o_menu3d* self) { openWithTurn<o_mainMenu3d>(self, kPageMain, self->mainLine, "mainMenu"); }

void s1_menu3d_mainMenu(o_menu3d* self) {
  switch (resultOf(self, kPageMain)) {
    case 1:
      removePage(self, kPageMain);
      request(self, 1);
      go(self, "onePlayerInit");
    case 2:
      removePage(self, kPageMain);
      request(self, 1);
      go(self, "twoPlayersInit");
    case 3:
      removePage(self, kPageMain);
      // No turn is requested in this case, because optionsInit does it.
      go(self, "optionsInit");
    case 4:
      removePage(self, kPageMain);
      request(self, 1);
      go(self, "gameExitInit");
    default:
      return;
  }
}

void s1_menu3d_gameExitInit(o_menu3d* self) {
  if (!turnDone(self, false)) return;
  self->mainLine = 4;
  self->pages[kPageExitResume] = SL_new<o_exitResume3d>();
  go(self, "gameExit");
}
void s1_menu3d_gameExit(o_menu3d* self) {
  const auto* q = static_cast<o_exitResume3d*>(self->pages[kPageExitResume].get());
  // `chosen` is needed because a result of 0 is an answer on this page, namely no.
  if (!q || !q->chosen) return;
  // Copied now, since removePage destroys the page it is read from.
  const bool yes = q->result != 0;
  if (yes) request(self, 3);
  removePage(self, kPageExitResume);
  go(self, yes ? "gameReallyExit" : "mainMenuInit");
}
void s1_menu3d_gameReallyExit(o_menu3d* self) {
  // Waits until the box has finished the turn asked for with request 3; a missing box does not
  // hold up the exit.
  if (!turnDone(self, false)) return;
  o_world* w = worldOf(self);
  if (!w) return;
  D_safelog("menu3d: the player quits, the game ends\n");
  // Ending the game is the world's work: it gets the flag and its exitAll state, and the menu does
  // nothing more than that.
  w->quit = 1;
  SL_stateset(w, GLcrc32("exitAll"));
}

// ---------------------------------------------------------------- single player

bool startable(int level) {
  // More than a test: a missing level also brings up a message. A caller that keeps its page open
  // must set the result back to 0, or the message would come again on each step.
  if (GLmenuLevelPresent(level)) return true;
  message("LEVEL FEHLT", "LEVEL MISSING");
  return false;
}
[[noreturn]] void startLevel(o_menu3d* self, int level) {
  request(self, 3);
  // Both net flags are cleared, so a level started after a network game does not take over its
  // mode. Without options the menu still goes on to its end.
  if (o_options* o = optionsOf(self)) {
    o->load_level = level;
    o->netGame = 0;
    o->netClient = 0;
  }
  go(self, "singleStartGame");
}

void s1_menu3d_onePlayerInit(o_menu3d* self) {
  // A missing box holds this state back, whereas the quit and options pages open without one.
  if (!boxOf(self) || !turnDone(self, true)) return;
  self->mainLine = 1;
  self->pages[kPageSingle] = SL_new<o_singlePlayerMenu3d>(1);
  go(self, "onePlayer");
}

void s1_menu3d_onePlayer(o_menu3d* self) {
  o_menuPage* pg = page(self, kPageSingle);
  if (!pg) go(self, "mainMenu");
  const int r = pg->result;
  if (r == 1) {
    // Level 16 is also what the selection page computes for episode 1, entry 1: 16 * 1 + 1 - 1.
    if (!startable(16)) {
      pg->result = 0;
      return;
    }
    removePage(self, kPageSingle);
    fA_removeMenuCamera();
    // The selection page is not normally open here; removing an empty place does nothing.
    removePage(self, kPageLevelSelect);
    startLevel(self, 16);
  }
  if (r >= 2 && r <= 5) {
    removePage(self, kPageSingle);
    // Results 2 to 5 become 1 to 4 for the selection page. r is a copy, so it outlives the page
    // removed above.
    self->pages[kPageLevelSelect] = SL_new<o_singlePlayerLevelSelectMenu3d>(r - 1);
    request(self, 1);
    go(self, "singleSelectLevel");
  }
  if (r == 6) {
    removePage(self, kPageSingle);
    request(self, 1);
    go(self, "single_loadgame_init");
  }
  if (r == 7) {
    removePage(self, kPageSingle);
    // No turn is requested here, since openWithTurn asks for one when the box is at rest.
    go(self, "mainMenuInit");
  }
}

void s1_menu3d_singleSelectLevel(o_menu3d* self) {
  auto* pg = static_cast<o_singlePlayerLevelSelectMenu3d*>(self->pages[kPageLevelSelect].get());
  if (!pg) go(self, "onePlayerInit");
  const int r = pg->result;
  if (r == 5) {
    removePage(self, kPageLevelSelect);
    go(self, "onePlayerInit");
  }
  if (r < 1 || r > 4) return;
  // An episode has a block of 16 numbers, of which the page offers four: episode 2, entry 3 is 32
  // + 3 - 1 = 34. Computed before the page that holds `episode` is removed.
  const int level = 16 * pg->episode + r - 1;
  if (!startable(level)) {
    pg->result = 0;
    return;
  }
  removePage(self, kPageLevelSelect);
  fA_removeMenuCamera();
  startLevel(self, level);
}

void s1_menu3d_singleStartGame(o_menu3d* self) { dieNow(self); }
void s1_menu3d_networkStartGame(o_menu3d* self) { dieNow(self); }
// Keeps the menu idle after a load was handed to the world, or after a save when there is no level
// to return to.
void s1_menu3d_do_nothing(o_menu3d*) {}
void s1_menu3d_do_nothing1(o_menu3d*) {}

void s1_menu3d_singleGame(o_menu3d* self) {
  const o_world* w = worldOf(self);
  // Stays here while the world reports a running game. After that a missing box is created anew
  // and the main menu opens.
  if (w && w->running == 1) return;
  if (!self->box) self->box = SL_newByName("menubox");
  request(self, 2);
  go(self, "mainMenuInit");
}

// ---------------------------------------------------------------- load and save

const char* kFaultNames[] = {"",
                             "keine Info",
                             "Info mit falscher Groesse",
                             "falscher Pruefwert",
                             "Level fehlt",
                             "Spielstand fehlt",
                             "Spielstand defekt"};

void s1_menu3d_single_loadgame_init(o_menu3d* self) {
  if (!boxOf(self) || !turnDone(self, true)) return;
  self->pages[kPageLoad] = SL_new<o_onePlayerLoadMenu>(self->inGame);
  go(self, "single_loadgame");
}

void s1_menu3d_single_loadgame(o_menu3d* self) {
  o_menuPage* pg = page(self, kPageLoad);
  if (!pg) return;
  const int r = pg->result;
  if (r == 6) {
    removePage(self, kPageLoad);
    request(self, 1);
    // The page is reached from the single-player page and from a running game, so inGame decides
    // where BACK leads.
    go(self, self->inGame ? "mainMenuIngameInit" : "onePlayerInit");
  }
  if (r < 1 || r > 5) return;
  o_options* o = optionsOf(self);
  if (!o) return;
  const std::string name = "s" + std::to_string(r);
  int level = 0;
  // The whole check comes before the first change, so a refused slot leaves the options, the level
  // and this page as they are. Result 3 means the slot named s3.
  const TXmenuSlotFault fault = GLmenuCheckSlot(name, o->saveCheckValue, level);
  if (fault != TXmenuSlotFault::none) {
    // A refused slot leaves the running game as it is; only damage is worth telling the player.
    D_safelog("menu3d: Spielstand %s nicht geladen: %s\n", name.c_str(), GLmenuSlotFaultName(fault));
    if (fault != TXmenuSlotFault::noInfo && fault != TXmenuSlotFault::checkValue)
      message("SPIELSTAND DEFEKT", "SAVE DAMAGED");
    pg->result = 0;
    return;
  }
  o->load_level = level;
  // The settings made since that save are kept in the file, which the loaded world reads again.
  fB_saveOptions(o);
  fB_leveldraw(1);
  pg->result = 0;
  // This destroys the page behind `pg`; its result is cleared before, and `pg` must not be used
  // after.
  SL_call(self, SLslot<void()>{12});  // remove_load_things
  o->saveGameName = name;
  // The running level is asked to tear itself down and the world is switched to load_level; the
  // menu itself just goes idle.
  if (o_levelTest* l = levelOf(self)) l->teardownRequested = 1;
  if (o_world* w = worldOf(self)) SL_stateset(w, GLcrc32("load_level"));
  go(self, "do_nothing");
}

void s1_menu3d_single_savegame_init(o_menu3d* self) {
  if (!boxOf(self) || !turnDone(self, true)) return;
  self->pages[kPageSave] = SL_new<o_onePlayerSaveMenu>();
  go(self, "single_savegame");
}

void s1_menu3d_single_savegame(o_menu3d* self) {
  const int r = resultOf(self, kPageSave);
  if (r == 6) {
    removePage(self, kPageSave);
    request(self, 1);
    go(self, self->inGame ? "mainMenuIngameInit" : "onePlayerInit");
  }
  if (r < 1 || r > 5) return;
  // Page and camera are gone before the image is saved below. r was copied first, so the slot name
  // can still be built from it.
  SL_call(self, SLslot<void()>{14});  // remove_save_things
  SLstr<8> name;
  name = "s" + std::to_string(r);
  if (const o_options* o = optionsOf(self)) {
    // GLmenuCheckSlot reads this record back as exactly 8 bytes, word 0 the check value and word 1
    // the level, so the order of the two saves matters. For slot 3 the record is s3.info and the
    // image s3.
    fA_configsavebegin();
    fB_configsavefixed(o->saveCheckValue);
    fB_configsavefixed(o->load_level);
    SLstr<16> info;
    info = name.str() + ".info";
    fB_configsaveendafterimage(*info.s());
  }
  fB_interpretersave(*name.s());
  if (o_levelTest* l = levelOf(self)) {
    SL_call(l, slot_levelTest_restore_game);
    // Ends the step without a change of state; do_nothing is entered if there is no level to
    // restore.
    SL_exit();
  }
  go(self, "do_nothing");
}

// ---------------------------------------------------------------- in-game pages

void s1_menu3d_mainMenuIngameInit(o_menu3d* self) {
  openWithTurn<o_mainMenuIngame3d>(self, kPageIngame, self->mainLine, "mainMenuIngame");
}
void s1_menu3d_mainMenuIngameNetInit(o_menu3d* self) {
  openWithTurn<o_mainMenuIngameNet3d>(self, kPageIngameNet, self->mainLine, "mainMenuIngameNet");
}

[[noreturn]] void abortGame(o_menu3d* self, int p) {
  removePage(self, p);
  // Level and world are told before the menu destroys itself, because dieNow does not return.
  // Clearing `running` is also what singleGame waits for.
  if (o_levelTest* l = levelOf(self)) l->teardownRequested = 1;
  if (o_world* w = worldOf(self)) w->running = 0;
  fB_leveldraw(1);
  dieNow(self);
}
[[noreturn]] void backToGame(o_menu3d* self, int p) {
  removePage(self, p);
  // No new state is set. The page is gone, so resultOf gives 0 and the state does nothing if it is
  // stepped again.
  if (o_levelTest* l = levelOf(self)) SL_call(l, slot_levelTest_restore_game);
  SL_exit();
}

void s1_menu3d_mainMenuIngame(o_menu3d* self) {
  // Remembered for the pages opened from here: options, load and save read it to find the way
  // back.
  self->inGame = 1;
  switch (resultOf(self, kPageIngame)) {
    case 1:
      removePage(self, kPageIngame);
      go(self, "optionsInit");
    case 2:
      removePage(self, kPageIngame);
      go(self, "single_loadgame_init");
    case 3:
      removePage(self, kPageIngame);
      go(self, "single_savegame_init");
    case 4:
      // abortGame does not return, so case 5 is not entered from here; the same holds for
      // backToGame below.
      abortGame(self, kPageIngame);
    case 5:
      removePage(self, kPageIngame);
      fB_leveldraw(1);
      if (o_levelTest* l = levelOf(self)) SL_call(l, slot_levelTest_restore_level);
      go(self, "optionsInit");
    case 6:
      backToGame(self, kPageIngame);
    default:
      return;
  }
}

void s1_menu3d_mainMenuIngameNet(o_menu3d* self) {
  self->inGame = 1;
  // Makes BACK on the options page return to this page and not to the in-game page of a
  // single-player game.
  self->inNetGame = 1;
  switch (resultOf(self, kPageIngameNet)) {
    case 1:
      removePage(self, kPageIngameNet);
      go(self, "optionsInit");
    case 2:
      D_safelog("menu3d: the player leaves the network game\n");
      // Has to come before abortGame, which ends the step.
      GLworldNotePlayerLeftNetGame();
      abortGame(self, kPageIngameNet);
    case 3:
      D_safelog("menu3d: back to the network game\n");
      backToGame(self, kPageIngameNet);
    default:
      return;
  }
}

// ---------------------------------------------------------------- options

void s1_menu3d_optionsInit(o_menu3d* self) {
  // The request has a state of its own that is passed once; the next state can then wait over many
  // steps without asking again.
  request(self, 1);
  go(self, "optionsInit2");
}
void s1_menu3d_optionsInit2(o_menu3d* self) {
  if (!turnDone(self, false)) return;
  self->mainLine = 3;
  self->pages[kPageOptions] = SL_new<o_optionsMenu3d>(int(self->optionsLine));
  go(self, "options");
}

void s1_menu3d_options(o_menu3d* self) {
  static constexpr const char* kNext[] = {nullptr, "optVMenu_Init", "optGCMenu_Init", "optSMenu_Init",
                                          "optCustomizeSMenu_Init"};
  const int r = resultOf(self, kPageOptions);
  if (r >= 1 && r <= 4) {
    removePage(self, kPageOptions);
    request(self, 1);
    // r indexes the table directly; entry 0 is a filler for the result that means nothing was
    // chosen.
    go(self, kNext[r]);
  }
  if (r != 5) return;
  removePage(self, kPageOptions);
  // `go` does not return, so the lines below apply to a menu opened outside a game.
  if (self->inGame) go(self, self->inNetGame ? "mainMenuIngameNetInit" : "mainMenuIngameInit");
  self->optionsLine = 4;
  go(self, "mainMenuInit");
}

// The sub-pages open once the box's turn is over (a missing box does not hold them).
template <class Page, class... A>
void openOptionsPage(o_menu3d* self, int p, const char* next, A... args) {
  if (!turnDone(self, false)) return;
  self->pages[p] = SL_new<Page>(args...);
  go(self, next);
}
[[noreturn]] void backToOptions(o_menu3d* self, int p) {
  removePage(self, p);
  go(self, "optionsInit");
}

void s1_menu3d_optVMenu_Init(o_menu3d* self) {
  if (!turnDone(self, false)) return;
  self->pages[kPageOptionsV] = SL_new<o_optionsVMenu3d>(1);
  // When this page is left, the options page opens on the line it was chosen from.
  self->optionsLine = 1;
  go(self, "optVMenu");
}
void s1_menu3d_optVMenu(o_menu3d* self) {
  o_menuPage* pg = page(self, kPageOptionsV);
  if (!pg) return;
  const int r = pg->result;
  if (r == 1) SL_call(pg, slot_optionsVMenu3d_change_aufloesung);
  if (r == 2) SL_call(pg, slot_optionsVMenu3d_change_farbtiefe);
  // backToOptions ends the step, so the last line does not write into the page it has just
  // destroyed.
  if (r == 3) backToOptions(self, kPageOptionsV);
  pg->result = 0;
}

void s1_menu3d_optGCMenu_Init(o_menu3d* self) {
  if (!turnDone(self, false)) return;
  self->pages[kPageOptionsGC] = SL_new<o_optionsGCMenu3d>(1);
  self->optionsLine = 2;
  go(self, "optGCMenu");
}
void s1_menu3d_optGCMenu(o_menu3d* self) {
  o_menuPage* pg = page(self, kPageOptionsGC);
  // The page is asked when something was chosen. An answer of 2 means leave; after any other
  // answer the result is cleared, so a choice is carried out once.
  if (!pg || pg->result == 0) return;
  if (SL_call(pg, slot_optionsPage_check_function) == 2) backToOptions(self, kPageOptionsGC);
  pg->result = 0;
}

void s1_menu3d_optSMenu_Init(o_menu3d* self) {
  if (!turnDone(self, false)) return;
  self->pages[kPageOptionsS] = SL_new<o_optionsSMenu3d>();
  self->optionsLine = 3;
  go(self, "optSMenu");
}
void s1_menu3d_optSMenu(o_menu3d* self) {
  if (resultOf(self, kPageOptionsS) != 0) backToOptions(self, kPageOptionsS);
}

void s1_menu3d_optCustomizeSMenu_Init(o_menu3d* self) {
  openOptionsPage<o_optionsCSMenu3d>(self, kPageOptionsCS, "optCustomizeSMenu");
}
void s1_menu3d_optCustomizeSMenu(o_menu3d* self) {
  const int r = resultOf(self, kPageOptionsCS);
  if (r >= 1 && r <= 4) {
    request(self, 1);
    // Kept in the menu because this page is removed before the key page's init needs the category.
    self->keyCategory = r;
    SL_call(self, SLslot<void()>{22});  // removeCSMenu
    go(self, "optCustomizeKeysMenu_Init");
  }
  if (r == 5) backToOptions(self, kPageOptionsCS);
}

void s1_menu3d_optCustomizeKeysMenu_Init(o_menu3d* self) {
  openOptionsPage<o_optionsCKeysMenu3d>(self, kPageOptionsCKeys, "optCustomizeKeysMenu", int(self->keyCategory));
}
void s1_menu3d_optCustomizeKeysMenu(o_menu3d* self) {
  o_menuPage* pg = page(self, kPageOptionsCKeys);
  if (!pg || pg->result == 0) return;
  // The check function also carries out a reset and clears the result itself, so with any answer
  // but 2 the page just stays open.
  if (SL_call(pg, slot_optionsPage_check_function) != 2) return;
  SL_call(self, SLslot<void()>{23});  // removeCKeysMenu
  // Back to the categories at once, without waiting for the box.
  self->pages[kPageOptionsCS] = SL_new<o_optionsCSMenu3d>();
  request(self, 1);
  go(self, "optCustomizeSMenu");
}

// ---------------------------------------------------------------- network play

void s1_menu3d_twoPlayersInit(o_menu3d* self) {
  if (!boxOf(self) || !turnDone(self, true)) return;
  self->mainLine = 2;
  self->pages[kPageMulti] = SL_new<o_multiplayerMenu3d>(1);
  go(self, "twoPlayers");
}
void s1_menu3d_twoPlayers(o_menu3d* self) {
  static constexpr const char* kNext[] = {nullptr, "multi_createAGameInit", "multi_joinAGameInit", "multi_optionsInit",
                                          "multi_charakterInit"};
  const int r = resultOf(self, kPageMulti);
  if (r == 0) return;
  SL_call(self, SLslot<void()>{15});  // removeMultiplayer
  // A result above 4 leads back to the main menu; 1 to 4 pick the sub-page from the table.
  go(self, r >= 1 && r <= 4 ? kNext[r] : "mainMenuInit");
}

// The first step of a sub-page asks for a turn, the second opens the page once it is over.
[[noreturn]] void turnThen(o_menu3d* self, const char* next) {
  request(self, 1);
  go(self, next);
}
template <class Page>
void openMultiPage(o_menu3d* self, int p, const char* next) {
  if (!turnDone(self, false)) return;
  self->pages[p] = SL_new<Page>(1);
  go(self, next);
}
[[noreturn]] void backToMultiplayer(o_menu3d* self, int removeSlot) {
  // removeSlot is the slot of the page's removeOne instance: 16 for the create page, 18 for the
  // network options, 19 for the character page.
  SL_call(self, SLslot<void()>{removeSlot});
  request(self, 1);
  go(self, "twoPlayersInit");
}

void s1_menu3d_multi_createAGameInit(o_menu3d* self) { turnThen(self, "multi_createAGameInit2"); }
void s1_menu3d_multi_createAGameInit2(o_menu3d* self) {
  openMultiPage<o_multiCreateMenu3d>(self, kPageMultiCreate, "multi_createAGame");
}

// Hosts the session under the typed name and leaves the level to the world: the arena's level, as a server.
[[noreturn]] void hostGame(o_menu3d* self) {
  o_options* o = optionsOf(self);
  // The page goes before it is known whether hosting works, so both failures below return by way
  // of twoPlayersInit, which opens the multiplayer page anew.
  SL_call(self, SLslot<void()>{16});  // removeMultiCreate
  request(self, 3);
  if (!o) go(self, "twoPlayersInit");
  o->net_team = 0;
  // With team play on, a server name of Test becomes "Test (TP)".
  const std::string name = o->net_servername.str() + (o->net_teamplay ? " (TP)" : "");
  if (!GLnetServerCreate(o->net_connection, 8, name.c_str())) go(self, "twoPlayersInit");
  GLnetServerStart();
  fA_removeMenuCamera();
  // Arena 2 is level 82, the same sum that multi_createAGame has checked. netGame 1 with netClient
  // 0 marks the server; joinGame sets the two the other way round.
  o->load_level = o->netArena + 80;
  o->netGame = 1;
  o->netClient = 0;
  go(self, "networkStartGame");
}

void s1_menu3d_multi_createAGame(o_menu3d* self) {
  o_menuPage* pg = page(self, kPageMultiCreate);
  if (!pg) return;
  const int r = pg->result;
  if (r == 3) {
    SL_call(self, SLslot<void()>{16});
    // This page is not kept while the episode is chosen; a new one is opened afterwards.
    go(self, "multi_choose_episodeInit");
  }
  if (r == 4) {
    const o_options* o = optionsOf(self);
    // A level no container holds is not hosted: the page stays, as the single-player pages do.
    if (!startable(80 + (o ? o->netArena : 0))) {
      pg->result = 0;
      return;
    }
    hostGame(self);
  }
  if (r == 5) backToMultiplayer(self, 16);
}

void s1_menu3d_multi_joinAGameInit(o_menu3d* self) { turnThen(self, "multi_joinAGameInit2"); }
void s1_menu3d_multi_joinAGameInit2(o_menu3d* self) {
  openMultiPage<o_multiJoinMenu3d>(self, kPageMultiJoin, "multi_joinAGame");
}

[[noreturn]] void leaveJoinPage(o_menu3d* self) {
  SL_call(self, SLslot<void()>{17});  // removeMultiJoin
  request(self, 1);
  fA_killEvents();
  GLnetStop();
  go(self, "twoPlayersInit");
}

// Joins the chosen session; the world carries the join on in client_start_game.
[[noreturn]] void joinGame(o_menu3d* self) {
  SL_call(self, SLslot<void()>{17});  // removeMultiJoin
  SLstr<16> line;
  line = "ne net start";
  if (fA_isXStatusAllowed()) fB_xstatus(*line.s());
  fA_statusobjekt_verschieben();
  o_options* o = optionsOf(self);
  // leaveJoinPage does not return, so `o` is not null below.
  if (!o) leaveJoinPage(self);
  o->net_team = 0;
  // Just a result of 2 sends the player back. Any other is stored in the options, and the join
  // goes on in the world's client_start_game state.
  const int result = GLnetClientStart(o->netChosenSession);
  // A refused join goes back as BACK does: the multiplayer page opens only after the box's turn.
  if (result == 2) leaveJoinPage(self);
  o->netClientStartResult = result;
  o->netGame = 0;
  o->netClient = 1;
  fA_removeMenuCamera();
  if (o_world* w = worldOf(self)) SL_stateset(w, GLcrc32("client_start_game"));
  fA_killEvents();  // an earlier join's handshake objects
  // Created after the old handshake objects were ended, so that it is not swept away with them.
  SL_newByName("neteventInit");
  go(self, "networkStartGame");
}

void s1_menu3d_multi_joinAGame(o_menu3d* self) {
  auto* pg = static_cast<o_multiJoinMenu3d*>(self->pages[kPageMultiJoin].get());
  if (!pg) return;
  const int r = pg->result;
  if (r == 0) return;
  // Without a client side the page shows the error and BACK, which stays until BACK is chosen.
  if (pg->sessionsAvailable == 0) {
    // r still holds the choice, so the result can be cleared before the test; without sessions any
    // choice but BACK is dropped.
    pg->result = 0;
    if (r == kMpJoinErrorBack) leaveJoinPage(self);
    return;
  }
  if (r >= kMpJoinFirstRow && r < kMpJoinFirstRow + kMpJoinRows) {
    pg->result = 0;
    // Rows count from 0 here: the result kMpJoinFirstRow selects row 0.
    SL_call(pg, slot_multiJoinMenu3d_do_select_server, r - kMpJoinFirstRow);
  }
  if (r == kMpJoinJoin) {
    pg->result = 0;
    // If selectServer gives zero the page stays open for another choice; joinGame does not return.
    if (SL_call(pg, slot_multiJoinMenu3d_selectServer)) joinGame(self);
  }
  if (r == kMpJoinBack) leaveJoinPage(self);
}

void s1_menu3d_multi_optionsInit(o_menu3d* self) { turnThen(self, "multi_optionsInit2"); }
void s1_menu3d_multi_optionsInit2(o_menu3d* self) {
  openMultiPage<o_multiOptionsMenu3d>(self, kPageMultiOptions, "multi_options");
}
void s1_menu3d_multi_options(o_menu3d* self) {
  o_menuPage* pg = page(self, kPageMultiOptions);
  if (!pg) return;
  const int r = pg->result;
  if (r == 1 || r == 2) SL_call(pg, slot_multiOptionsMenu3d_increaseCurrentConnection);
  // Switches between 0 and 1: from 0 the sum 1 is not above 1 and is kept, from 1 the sum 2 is and
  // gives 0.
  if (r == 4)
    if (o_options* o = optionsOf(self)) o->net_teamplay = o->net_teamplay + 1 > 1 ? 0 : o->net_teamplay + 1;
  // Without this the connection or the team play setting would move on again at each step.
  if (r == 1 || r == 2 || r == 4) pg->result = 0;
  if (r == 6) backToMultiplayer(self, 18);
}

void s1_menu3d_multi_charakterInit(o_menu3d* self) { turnThen(self, "multi_charakterInit2"); }
void s1_menu3d_multi_charakterInit2(o_menu3d* self) {
  openMultiPage<o_multiCharakterMenu3d>(self, kPageMultiCharakter, "multi_charakter");
}
void s1_menu3d_multi_charakter(o_menu3d* self) {
  if (resultOf(self, kPageMultiCharakter) == 5) backToMultiplayer(self, 19);
}

void s1_menu3d_multi_choose_episodeInit(o_menu3d* self) { turnThen(self, "multi_choose_episodeInit2"); }
void s1_menu3d_multi_choose_episodeInit2(o_menu3d* self) {
  openMultiPage<o_multiChooseEpisodeMenu3d>(self, kPageMultiChooseEpisode, "multi_choose_episode");
}
void s1_menu3d_multi_choose_episode(o_menu3d* self) {
  o_menuPage* pg = page(self, kPageMultiChooseEpisode);
  if (!pg) return;
  const int r = pg->result;
  if (r < 1 || r > 4) return;
  // Results 1 to 3 set episode 0 to 2, and 4 leaves the episode as it was. Has to run before slot
  // 20 removes the page.
  if (r <= 3) SL_call(pg, slot_multiChooseEpisodeMenu3d_episodeSet, r - 1);
  SL_call(self, SLslot<void()>{20});  // removeMultiChooseEpisode
  request(self, 1);
  // Enters at the second step, because the turn has just been requested here; the first would ask
  // for it again.
  go(self, "multi_createAGameInit2");
}

}  // namespace

// Shows the message for a missing level as well; GLmenuLevelPresent answers without it.
bool GLmenuStartable(int level) { return startable(level); }

bool GLmenuLevelPresent(int level) {
  unsigned kind = 0;
  // The sign is tested before the cast, as a negative number would turn into a large unsigned one.
  // An entry of that number is not enough, its kind must be a level.
  return level > 0 && GLbitGetType(unsigned(level), 0, &kind, nullptr) && kind == kBitKindLevel;
}

// The enumerator is the index, so kFaultNames must keep the order of TXmenuSlotFault.
const char* GLmenuSlotFaultName(TXmenuSlotFault fault) { return kFaultNames[int(fault)]; }

TXmenuSlotFault GLmenuCheckSlot(const std::string& name, int checkValue, int& level) {
  const std::string infoName = name + ".info";
  unsigned char info[8]{};
  unsigned size = sizeof info, type = 0;
  if (!GLregistryRead("Config", infoName.c_str(), info, &size, &type)) {
    unsigned needed = 0;
    // The read can fail because the record is missing or because it exceeds the buffer. Asking for
    // the size alone tells them apart: 12 bytes give infoSize, 0 gives noInfo.
    GLregistryRead("Config", infoName.c_str(), nullptr, &needed, nullptr);
    return needed > sizeof info ? TXmenuSlotFault::infoSize : TXmenuSlotFault::noInfo;
  }
  // Catches a record that was read but is shorter than 8 bytes, whose missing part would otherwise
  // count as zeros.
  if (size != sizeof info) return TXmenuSlotFault::infoSize;
  const auto word = [&](int i) {
    // Low byte first, whatever the machine's own order: the bytes 22 00 00 00 in hex give 34.
    return int32_t(uint32_t(info[4 * i]) | uint32_t(info[4 * i + 1]) << 8 | uint32_t(info[4 * i + 2]) << 16 |
                   uint32_t(info[4 * i + 3]) << 24);
  };
  if (word(0) != checkValue) return TXmenuSlotFault::checkValue;
  // Written as soon as the check value has matched, so `level` may be changed even if a later test
  // fails. After an earlier fault it keeps the caller's value.
  level = word(1);
  if (!GLmenuLevelPresent(level)) return TXmenuSlotFault::levelMissing;
  unsigned bytes = 0;
  // With no buffer this just asks for the image's size, and 0 bytes count as no image.
  GLregistryRead("Interpreter", name.c_str(), nullptr, &bytes, nullptr);
  if (bytes == 0) return TXmenuSlotFault::imageMissing;
  // Its checksum and its structure: a slot that would be refused never tears the running game down.
  if (!GLslcppStoreLoadable(name.c_str())) return TXmenuSlotFault::imageDamaged;
  return TXmenuSlotFault::none;
}

void SLregisterMenu3d() {
  SLclass<o_transaction, void>("transaction", 1)
      .init<&fA_transaction__666init>()
      .state<nullptr, &s1_transaction_start>("start")
      .fields(&o_transaction::menu)
      .slots(4)
      .add();

  // Slots 11 to 27 are given as bare numbers, and the states call them the same way, for example
  // 12 for remove_load_things and 16 for closing the create page. A number changed here must be
  // changed in those calls too.
  SLclass<o_menu3d, void>("menu3d", 1)
      .init<&fA_menu3d__666init>()
      .exit<&fB_menu3d__666exit>()
      .state<nullptr, &s1_menu3d_start>("start")
      .method<&fB_menu3d_escape>(slot_menu3d_escape)
      .method<&fB_menu3d_increase>(slot_menu3d_increase)
      .method<&fB_menu3d_decrease>(slot_menu3d_decrease)
      .method<&fB_menu3d_left>(slot_menu3d_left)
      .method<&fB_menu3d_right>(slot_menu3d_right)
      .method<&fB_menu3d_choosed>(slot_menu3d_choosed)
      .method<&fC_menu3d_klickSoundAbspielen>(slot_menu3d_klickSoundAbspielen)
      .method<&fB_menu3d_removeOPload>(SLslot<void()>{11})
      .method<&fB_menu3d_remove_load_things>(SLslot<void()>{12})
      .method<&fB_menu3d_removeOPSave>(SLslot<void()>{13})
      .method<&fB_menu3d_remove_save_things>(SLslot<void()>{14})
      .method<&removeOne<kPageMulti>>(SLslot<void()>{15})
      .method<&removeOne<kPageMultiCreate>>(SLslot<void()>{16})
      .method<&removeOne<kPageMultiJoin>>(SLslot<void()>{17})
      .method<&removeOne<kPageMultiOptions>>(SLslot<void()>{18})
      .method<&removeOne<kPageMultiCharakter>>(SLslot<void()>{19})
      .method<&removeOne<kPageMultiChooseEpisode>>(SLslot<void()>{20})
      .method<&removeOne<kPageOptions>>(SLslot<void()>{21})
      .method<&removeOne<kPageOptionsCS>>(SLslot<void()>{22})
      .method<&removeOne<kPageOptionsCKeys>>(SLslot<void()>{23})
      .method<&removeOne<kPageOptionsV>>(SLslot<void()>{24})
      .method<&removeOne<kPageOptionsGC>>(SLslot<void()>{25})
      .method<&removeOne<kPageIngame>>(SLslot<void()>{26})
      .method<&removeOne<kPageIngameNet>>(SLslot<void()>{27})
      .state<nullptr, &s1_menu3d_mainMenuInit>("mainMenuInit")
      .state<nullptr, &s1_menu3d_mainMenu>("mainMenu")
      .state<nullptr, &s1_menu3d_onePlayerInit>("onePlayerInit")
      .state<nullptr, &s1_menu3d_onePlayer>("onePlayer")
      .state<nullptr, &s1_menu3d_singleSelectLevel>("singleSelectLevel")
      .state<nullptr, &s1_menu3d_single_loadgame_init>("single_loadgame_init")
      .state<nullptr, &s1_menu3d_single_loadgame>("single_loadgame")
      .state<nullptr, &s1_menu3d_do_nothing>("do_nothing")
      .state<nullptr, &s1_menu3d_single_savegame_init>("single_savegame_init")
      .state<nullptr, &s1_menu3d_single_savegame>("single_savegame")
      .state<nullptr, &s1_menu3d_singleStartGame>("singleStartGame")
      .state<nullptr, &s1_menu3d_singleGame>("singleGame")
      .state<nullptr, &s1_menu3d_twoPlayersInit>("twoPlayersInit")
      .state<nullptr, &s1_menu3d_twoPlayers>("twoPlayers")
      .state<nullptr, &s1_menu3d_multi_createAGameInit>("multi_createAGameInit")
      .state<nullptr, &s1_menu3d_multi_createAGameInit2>("multi_createAGameInit2")
      .state<nullptr, &s1_menu3d_multi_createAGame>("multi_createAGame")
      .state<nullptr, &s1_menu3d_networkStartGame>("networkStartGame")
      .state<nullptr, &s1_menu3d_multi_joinAGameInit>("multi_joinAGameInit")
      .state<nullptr, &s1_menu3d_multi_joinAGameInit2>("multi_joinAGameInit2")
      .state<nullptr, &s1_menu3d_multi_joinAGame>("multi_joinAGame")
      .state<nullptr, &s1_menu3d_multi_optionsInit>("multi_optionsInit")
      .state<nullptr, &s1_menu3d_multi_optionsInit2>("multi_optionsInit2")
      .state<nullptr, &s1_menu3d_multi_options>("multi_options")
      .state<nullptr, &s1_menu3d_multi_charakterInit>("multi_charakterInit")
      .state<nullptr, &s1_menu3d_multi_charakterInit2>("multi_charakterInit2")
      .state<nullptr, &s1_menu3d_multi_charakter>("multi_charakter")
      .state<nullptr, &s1_menu3d_multi_choose_episodeInit>("multi_choose_episodeInit")
      .state<nullptr, &s1_menu3d_multi_choose_episodeInit2>("multi_choose_episodeInit2")
      .state<nullptr, &s1_menu3d_multi_choose_episode>("multi_choose_episode")
      .state<nullptr, &s1_menu3d_optionsInit>("optionsInit")
      .state<nullptr, &s1_menu3d_optionsInit2>("optionsInit2")
      .state<nullptr, &s1_menu3d_options>("options")
      .state<nullptr, &s1_menu3d_do_nothing1>("doNothing1")
      .state<nullptr, &s1_menu3d_optVMenu_Init>("optVMenu_Init")
      .state<nullptr, &s1_menu3d_optVMenu>("optVMenu")
      .state<nullptr, &s1_menu3d_optGCMenu_Init>("optGCMenu_Init")
      .state<nullptr, &s1_menu3d_optGCMenu>("optGCMenu")
      .state<nullptr, &s1_menu3d_optSMenu_Init>("optSMenu_Init")
      .state<nullptr, &s1_menu3d_optSMenu>("optSMenu")
      .state<nullptr, &s1_menu3d_optCustomizeSMenu_Init>("optCustomizeSMenu_Init")
      .state<nullptr, &s1_menu3d_optCustomizeSMenu>("optCustomizeSMenu")
      .state<nullptr, &s1_menu3d_optCustomizeKeysMenu_Init>("optCustomizeKeysMenu_Init")
      .state<nullptr, &s1_menu3d_optCustomizeKeysMenu>("optCustomizeKeysMenu")
      .state<nullptr, &s1_menu3d_gameExitInit>("gameExitInit")
      .state<nullptr, &s1_menu3d_gameReallyExit>("gameReallyExit")
      .state<nullptr, &s1_menu3d_gameExit>("gameExit")
      .state<nullptr, &s1_menu3d_mainMenuIngameInit>("mainMenuIngameInit")
      .state<nullptr, &s1_menu3d_mainMenuIngame>("mainMenuIngame")
      .state<nullptr, &s1_menu3d_mainMenuIngameNetInit>("mainMenuIngameNetInit")
      .state<nullptr, &s1_menu3d_mainMenuIngameNet>("mainMenuIngameNet")
      .fields(&o_menu3d::pages, &o_menu3d::options, &o_menu3d::world, &o_menu3d::box, &o_menu3d::nameBuffer,
              &o_menu3d::trans)
      .slots(kMenu3dSlots)
      .add();
}
