// The root object `initexit`: fonts created at init and around world saves, re-created after a load.
#include "game/scripts/world/sl_initexit.h"

#include <algorithm>

#include "data/xbit.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemies.h"
#include "game/scripts/menu/sl_brief.h"
#include "game/scripts/menu/sl_controls.h"
#include "game/scripts/menu/sl_goal_screens.h"
#include "game/scripts/menu/sl_keyconfig.h"
#include "game/scripts/menu/sl_menu3d.h"
#include "game/scripts/menu/sl_menu_page.h"
#include "game/scripts/menu/sl_menu_pages.h"
#include "game/scripts/menu/sl_menu_scene.h"
#include "game/scripts/menu/sl_mp_charakter.h"
#include "game/scripts/menu/sl_mp_pages.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/menu/sl_options_pages.h"
#include "game/scripts/menu/sl_profile_viewer.h"
#include "game/scripts/menu/sl_qmenu_panels.h"
#include "game/scripts/menu/sl_quickmenu.h"
#include "game/scripts/menu/sl_screen_quelm.h"
#include "game/scripts/menu/sl_speech2.h"
#include "game/scripts/menu/sl_status.h"
#include "game/scripts/net/sl_netevents.h"
#include "game/scripts/player/sl_geisel_zaehl.h"
#include "game/scripts/player/sl_hostage.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/player/sl_machtkube.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_keys.h"
#include "game/scripts/player/sl_player_options.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/root/sl_demo.h"
#include "game/scripts/shots/sl_explobox.h"
#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/shots/sl_fx_entities.h"
#include "game/scripts/shots/sl_fx_sprite.h"
#include "game/scripts/shots/sl_moerser_base.h"
#include "game/scripts/shots/sl_moerser_ladung.h"
#include "game/scripts/shots/sl_moerser_rakete.h"
#include "game/scripts/shots/sl_particle_burst.h"
#include "game/scripts/shots/sl_particle_emitter.h"
#include "game/scripts/shots/sl_quelm_rocket.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/shots/sl_schmuck.h"
#include "game/scripts/shots/sl_shots_blitz.h"
#include "game/scripts/shots/sl_shots_drohne.h"
#include "game/scripts/shots/sl_shots_enemy.h"
#include "game/scripts/shots/sl_shots_player.h"
#include "game/scripts/shots/sl_wassersplash.h"
#include "game/scripts/world/sl_blockkraftfeld.h"
#include "game/scripts/world/sl_counter.h"
#include "game/scripts/world/sl_debugger.h"
#include "game/scripts/world/sl_deko_obj.h"
#include "game/scripts/world/sl_enemy_cam.h"
#include "game/scripts/world/sl_event_dialog.h"
#include "game/scripts/world/sl_event_entities.h"
#include "game/scripts/world/sl_event_exit.h"
#include "game/scripts/world/sl_fog.h"
#include "game/scripts/world/sl_func_beam.h"
#include "game/scripts/world/sl_func_devices.h"
#include "game/scripts/world/sl_goodiegen.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_light_sl.h"
#include "game/scripts/world/sl_markereditor.h"
#include "game/scripts/world/sl_material.h"
#include "game/scripts/world/sl_mutterschiff.h"
#include "game/scripts/world/sl_preload.h"
#include "game/scripts/world/sl_shaker.h"
#include "game/scripts/world/sl_sound_entities.h"
#include "game/scripts/world/sl_tl_debug.h"
#include "game/scripts/world/sl_trap.h"
#include "game/scripts/world/sl_trigger_core.h"
#include "game/scripts/world/sl_world.h"
#include "natives/xsl_nat_lev1load.h"
#include "natives/xsl_natives.h"

namespace {

// A script string of capacity 255 holding the name (the name is cut at 254 characters, as strings are).
struct SaveName {
  // Manages the fonts of the root object and brings a loaded world back to life. The fonts exist
  // from init to exit, except between saveBegin and saveEnd, when they are destroyed so that the
  // save runs without them. After a load, loadEnd creates them again, reloads the level's entity
  // data and then calls the after-load slot of the objects that have one. The rest registers the
  // script classes and offers plain functions that wrap a name as a script string and call the
  // matching slot.
  explicit SaveName(const std::string& name) {
    // Byte 0 holds the capacity, byte 1 the length, and the text starts at byte 2. A name of 300
    // characters is cut to 254 and fills bytes 2 to 255; the buffer starts zeroed, so the two
    // bytes left over end the text, which copy does not do itself.
    bytes[0] = static_cast<char>(255);
    const size_t n = std::min<size_t>(name.size(), 254);
    bytes[1] = static_cast<char>(n);
    name.copy(bytes + 2, n);
  }
  // The reference points into this object's own buffer, so the SaveName must outlive the call that
  // receives it.
  TXslString& str() { return *reinterpret_cast<TXslString*>(bytes); }
  char bytes[258] = {};
};

// Creates fonts 0, 3 and 4, the same numbers globalExit destroys; a font added to one function has
// to be added to the other, or it leaks or is missing after a save.
void fB_initexit_globalInit(o_initexit*) {
  fD_fontcreatepal(0, kInitexitFont0, 1);
  fD_fontcreatepal(3, kInitexitFont3, 1);
  fD_fontcreatepal(4, kInitexitFont4, 1);
}

void fB_initexit_globalExit(o_initexit*) {
  fB_fontdestroy(0);
  fB_fontdestroy(3);
  fB_fontdestroy(4);
}

void fB_initexit_do_after_loading(o_initexit*) {
  // The level's entity data is loaded again (it is not part of the image); then every object gets its
  // after-load call. A level that is not in the data (a world saved between levels) is not asked for.
  if (o_options* o = GLoptionsObject()) {
    // Runs before load_level is read, so the id used below is the one that stands after this call.
    GLoptionsAfterWorldLoad(*o);
    const int id = o->load_level;
    unsigned kind = 0, cls = 0;
    // Acts as the existence test: the kind and class it fills in are not used, and an id it does
    // not know skips the reload.
    if (GLbitGetType(uint32_t(id), 0, &kind, &cls)) {
      // The second id lies 256 above the level's own, so level 10 would load 10 and 266. The
      // navigation is added afterwards because it belongs to the level just loaded.
      fC_lev1load(uint32_t(id), uint32_t(id + 256));
      GLlevelAddNavigation();  // the graph is not in the image either
    }
  }
  // Comes last, so an object's after-load code can already read the level's entity data. The index
  // runs until the enumeration returns null, and objects that are not a loadsaveobject are passed
  // over because the slot belongs to that class.
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "loadsaveobject")) SL_call(o, slot_initAfterLoad);
}

// Creates the fonts without destroying any first, and does so before the objects are called, so
// their after-load code finds the fonts in place.
void fC_initexit_loadEnd(o_initexit* self, TXslString&) {
  fB_initexit_globalInit(self);
  fB_initexit_do_after_loading(self);
}
// Leaves the world without fonts until saveEnd, so each saveBegin needs its saveEnd, also when the
// save itself fails.
void fC_initexit_saveBegin(o_initexit* self, TXslString&) { fB_initexit_globalExit(self); }
void fC_initexit_saveEnd(o_initexit* self, TXslString&) { fB_initexit_globalInit(self); }

o_initexit* fA_initexit__666init(o_initexit* self) {
  fB_initexit_globalInit(self);
  return self;
}
void fB_initexit__666exit(o_initexit* self) { fB_initexit_globalExit(self); }

void registerInitexit() {
  // Registered with no parent class (void), so its slots are numbered on their own and not after
  // those of a base class.
  SLclass<o_initexit, void>("initexit", 1)
      .init<&fA_initexit__666init>()
      .exit<&fB_initexit__666exit>()
      .method<&fC_initexit_loadEnd>(slot_initexit_loadEnd)
      .method<&fC_initexit_saveBegin>(slot_initexit_saveBegin)
      .method<&fC_initexit_saveEnd>(slot_initexit_saveEnd)
      .method<&fB_initexit_globalInit>(slot_initexit_globalInit)
      .method<&fB_initexit_globalExit>(slot_initexit_globalExit)
      .method<&fB_initexit_do_after_loading>(slot_initexit_do_after_loading)
      .slots(10)
      .add();
}

// The calls run in the written order. A class needs its parent registered before it, so a new call
// belongs after the one that registers its parent.
void registerHostClasses() {
  registerInitexit();
  SLregisterOptions();
  SLregisterControls();
  SLregisterCounters();
  SLregisterLevelClasses();
  SLregisterPreload();
  SLregisterFuncDevices();
  SLregisterLightSl();
  SLregisterSoundEntities();
  SLregisterFog();
  SLregisterMaterial();
  SLregisterShakers();
  SLregisterEventEntities();
  SLregisterDialog();
  SLregisterExit();
  SLregisterGoodiegen();
  SLregisterSightRays();
  SLregisterTraps();
  SLregisterFuncBeam();
  SLregisterForceField();
  SLregisterDecoration();
  SLregisterSpeech2();
  SLregisterProfileViewer();
  SLregisterGoalScreens();
  SLregisterScreenQuelm();
  SLregisterStatus();
  SLregisterBrief();
  SLregisterMenuScene();
  SLregisterMenuPage();
  SLregisterMenuPages();
  SLregisterOptionsPages();
  SLregisterKeyConfig();
  SLregisterMpPages();
  SLregisterMpCharakter();
  SLregisterMenu3d();
  SLregisterNetEvents();
  SLregisterPlayerClasses();
  SLregisterPlayerOptions();
  SLregisterPlayerKeys();
  SLregisterQuelmShot();
  SLregisterQuelmRocket();
  SLregisterHostage();
  SLregisterEnemies();
  SLregisterItemClasses();
  SLregisterFxSprites();
  SLregisterParticleBursts();
  SLregisterParticleEmitters();
  SLregisterWassersplash();
  SLregisterExplosion();
  SLregisterExplobox();
  SLregisterFxEntities();
  SLregisterSchmuck();
  SLregisterMoerserBase();
  SLregisterMoerserRakete();
  SLregisterMoerserLadung();
  SLregisterShotsPlayer();
  SLregisterShotsBlitz();
  SLregisterQuickmenu();
  SLregisterQmenuPanels();
  SLregisterShotsDrohne();
  SLregisterShotsEnemy();
  SLregisterQuelmWeapon();
  SLregisterGeiselZaehl();
  SLregisterMachtkube();
  SLregisterDrone();
  SLregisterMotherShip();
  SLregisterMarkerEditor();
  SLregisterEnemyCam();
  SLregisterDebugger();
  SLregisterWorld();
  SLregisterDemo();
}

}  // namespace

void GLgameAddHostClasses() {
  GLgameAddRootClasses();  // the parents of the host's classes register first
  GLgameAddTriggerClasses();
  // The static is initialised once, so the registrar is added a single time however often this
  // function is called; the comma expression only serves to give the initialiser a value. The two
  // calls above are outside this guard and run each time.
  static const bool added = (GLslcppAddClassRegistrar(&registerHostClasses), true);
  (void)added;
}

// Creating the object runs its init, so the fonts exist as soon as this returns.
o_initexit* GLinitexitCreate() { return SL_new<o_initexit>(); }

// Call it right before the world is written and follow it with GLinitexitSaveEnd on the same
// object. The local SaveName lives until the slot call has returned, which keeps the string
// reference valid.
void GLinitexitSaveBegin(TXslObject* initexit, const std::string& name) {
  SaveName s(name);
  SL_call(initexit, slot_initexit_saveBegin, s.str());
}

void GLinitexitSaveEnd(TXslObject* initexit, const std::string& name) {
  SaveName s(name);
  SL_call(initexit, slot_initexit_saveEnd, s.str());
}

// Used alone after a load, without a matching begin call: the slot creates the fonts and runs the
// after-load work in one go.
void GLinitexitLoadEnd(TXslObject* initexit, const std::string& name) {
  SaveName s(name);
  SL_call(initexit, slot_initexit_loadEnd, s.str());
}
