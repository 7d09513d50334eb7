// `player`: the constructor and the camera creation of the player character.
#include "game/scripts/player/sl_player.h"

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/player/sl_player_camera.h"
#include "game/scripts/player/sl_player_fire.h"
#include "game/scripts/player/sl_player_goodies.h"
#include "game/scripts/player/sl_weapon_rules.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"

namespace {

// Where the upper body waits until it rides on the legs.
constexpr r_vector kUpperBodyPark{1000000, 1000000, 100000};

// Object 1 is expected to be the world, but its class and that of its options object are checked
// before each cast. Any failed step gives null, which callers must handle.
o_options* worldOptions() {
  TXslObject* w = GLslcppEnumObject(1);
  if (!w || !GLslcppObjectIsA(w, "world")) return nullptr;
  TXslObject* o = static_cast<o_world*>(w)->optionsObject.get();
  return o && GLslcppObjectIsA(o, "options") ? static_cast<o_options*>(o) : nullptr;
}

// The class alone does not decide it: a levelNetwork object with neither the server nor the client
// flag set counts as a single-player game.
bool networkGame(TXslObject* level) {
  if (!level || !GLslcppObjectIsA(level, "levelNetwork")) return false;
  const auto* l = static_cast<const o_levelNetwork*>(level);
  return l->serverFlag || l->clientFlag;
}

void fB_player_normaleCameraUndScreenQuelmErstellen(o_player* self) {
  self->kamera = SL_new<o_playerCamera>(static_cast<TXslObject*>(self));
  // Each call makes a new camera, while an overlay that still exists is kept.
  if (!self->screen.get()) self->screen = SL_newByName("screen_quelm", static_cast<TXslObject*>(self));
}

// A legs model the data does not hold leaves the player without a body (nothing draws it, the motion pass leaves
// it alone) rather than ending the game.
int availableModel(int model) {
  unsigned kind = 0, cls = 0;
  // Model 0 passes through without a log line, since it already means no body.
  if (model == 0 || GLbitGetType(uint32_t(model), 0, &kind, &cls)) return model;
  D_safelog("player: Modell %08x fehlt\n", unsigned(model));
  return 0;
}

o_player* fH_player__666init(o_player* self, int model, r_vector& origin, r_vector& angles, int spawnflags, int remote,
                             TXslObject* level, int number) {
  // This must precede both uses of the model: a missing legs model becomes 0 here, and
  // GLplayerUpperModel then gives 0 for the upper body too.
  model = availableModel(model);
  fG_player_beine__666init(self, model, origin, angles, spawnflags, level);
  self->netz_id = number;
  TXslObject* me = self;
  self->oben = SL_newByName("player_oben", kUpperBodyPark, me, GLplayerUpperModel(model));
  self->netzwerk_dummy = remote;
  self->inventar = SL_newByName("inventory", me);
  if (remote) {
    self->flags |= kPlayerLadder;
  } else {
    self->cursor = SL_newByName("zielcursor", me);
    // Called through the slot, so the object's own method table decides which camera creation
    // runs.
    SL_call(self, slot_player_beine_normaleCameraUndScreenQuelmErstellen);
    self->flags |= kPlayerOwnView | kPlayerLocal;
    self->quickmenu = SL_newByName("quickmenu", me);
    SL_newByName("default_room_sound", me);
  }
  // The function is looked up by name and skipped when not found. It runs before the handicap so
  // that the scaling below applies to pools it may have set.
  if (auto* readOptions = SL_getfunction<void(TXslObject*)>("config_werte_fuer_quelm_setzen")) readOptions(me);
  if (networkGame(level)) {
    const o_options* o = worldOptions();
    // Without an options object the handicap is 10 tenths, which leaves the pools unchanged. Local
    // and remote players are both scaled by this machine's setting.
    const int handicap = o ? o->net_handycap : 10;
    self->a_plasma = GLplayerHandicapped(self->a_plasma, handicap);
    self->p_plasma = GLplayerHandicapped(self->p_plasma, handicap);
  }
  GLplayerAddStartWeapons(*self);
  if (!remote)
    D_safelog("player: start (%.2f %.2f %.2f)\n", double(self->position.x), double(self->position.y),
              double(self->position.z));
  return self;
}

// One line when the player goes: where it stood and what it had, for runs that end without a screen.
void fB_player__666exit(o_player* self) {
  D_safelog("player: end (%.2f %.2f %.2f) health %d shield %d %s\n", double(self->position.x), double(self->position.y),
            double(self->position.z), int(self->a_plasma), int(self->p_plasma), GLweaponPoolsText(*self).c_str());
}

}  // namespace

int GLplayerHandicapped(int pool, int handicap) {
  // Out-of-range values mean full pools: 0 and 11 both become 10. The division drops the fraction,
  // so a pool of 75 at handicap 5 gives 37.
  if (handicap < 1 || handicap > 10) handicap = 10;
  return int(int64_t(pool) * handicap / 10);
}

int GLplayerUpperModel(int legsModel) {
  // The pairs follow no single offset: the first three upper bodies are numbered one below their
  // legs, the last one above. A new legs model therefore needs its own case, or its upper body
  // gets model 0.
  switch (uint32_t(legsModel)) {
    case 0xA000CC01u:
      return int(0xA000CC00u);
    case 0xA000CB81u:
      return int(0xA000CB80u);
    case 0xA000CB01u:
      return int(0xA000CB00u);
    case 0xA000F010u:
      return int(0xA000F011u);
    default:
      return 0;
  }
}

o_player* GLplayerLocal(TXslObject* level) {
  // The class test guards the cast, as only levelNetwork has the slots. The object in slot 0 is
  // tested as well, so an empty slot or an object of another class gives null.
  if (!level || !GLslcppObjectIsA(level, "levelNetwork")) return nullptr;
  TXslObject* p = static_cast<o_levelNetwork*>(level)->slots[0].get();
  return p && GLslcppObjectIsA(p, "player") ? static_cast<o_player*>(p) : nullptr;
}

void SLregisterPlayer() {
  // A repeated call finds the class already registered and does nothing.
  if (GLslcppClassFind(GLcrc32("player"))) return;
  SLclass<o_player, o_player_beine>("player", 3)
      .init<&fH_player__666init>()
      .exit<&fB_player__666exit>()
      .method<&fB_player_normaleCameraUndScreenQuelmErstellen>(slot_player_beine_normaleCameraUndScreenQuelmErstellen)
      .method<&fC_player_writeInfo>(slot_player_writeInfo)
      .slots(kPlayerTableSize)
      .add();
}
