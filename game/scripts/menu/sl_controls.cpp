// The game's controls: the signal table, the default sources by device and the developer signals.
#include "game/scripts/menu/sl_controls.h"

#include <span>

#include "debug/lib/libmain.h"
#include "game/scripts/menu/sl_options.h"
#include "input/xinput.h"
#include "platform/input.h"

namespace {

struct SignalDef {
  int signal;
  const char* name;
  int mode;
};

// In the order they are defined; signal 7's mode follows the switchable-run option.
constexpr SignalDef kSignals[] = {
    {3, "m_Vor", kInputHeld},
    {4, "m_Zurueck", kInputHeld},
    {5, "m_Rechts", kInputHeld},
    {6, "m_Links", kInputHeld},
    {1, "m_Links_Drehen_Rechts_Drehen", kInputDirect},
    {2, "m_Hoch_Drehen_Runter_Drehen", kInputDirect},
    {7, "m_Rennen", kInputHeld},
    {8, "m_Ducken", kInputHeld},
    {39, "b_Schiessen", kInputHeld},
    {40, "b_Springen", kInputHeld},
    {41, "b_Quick_Menu", kInputHeld},
    {43, "b_Quick_Load", kInputPressed},
    {42, "b_Quick_Save", kInputPressed},
    {44, "b_Dialog_wiederholen", kInputPressed},
    {45, "b_Netzwerk_Status", kInputHeld},
    {19, "d_Gehe_zu_Position", kInputPressed},
    {20, "d_Folgen", kInputPressed},
    {21, "d_Warten", kInputPressed},
    {22, "d_Zurueck", kInputPressed},
    {23, "d_Angreifen", kInputPressed},
    {24, "d_Schleichen", kInputPressed},
    {25, "d_Drohne_anfordern", kInputPressed},
    {26, "d_Drohne_wegbeamen", kInputPressed},
    {27, "w_Faust", kInputPressed},
    {28, "w_Blaster", kInputPressed},
    {29, "w_Partikelstreuer", kInputPressed},
    {30, "w_Blitz", kInputPressed},
    {31, "w_Partikelbeschleuniger", kInputPressed},
    {32, "w_Photonenlaser", kInputPressed},
    {33, "w_Moerser", kInputPressed},
    {34, "w_Repulsor", kInputPressed},
    {35, "w_Waffen_vor", kInputPressed},
    {36, "w_Waffen_zurueck", kInputPressed},
    {37, "w_Moersermunition_vor", kInputPressed},
    {38, "c_shot_keyboard", kInputHeld},
    {13, "c_esc", kInputPressed},
    {9, "c_left", kInputHeld},
    {10, "c_right", kInputHeld},
    {12, "c_down", kInputHeld},
    {11, "c_up", kInputHeld},
    {14, "c_select", kInputPressed},
    {15, "c_select_push", kInputHeld},
    {16, "c_select", kInputPressed},
    {17, "c_Maus_x", kInputDirect},
    {18, "c_Maus_y", kInputDirect},
};
constexpr int kRunSignal = 7;

struct CheatDef {
  int signal;
  const char* name;
  int mode;
  unsigned scanCode;
};

constexpr CheatDef kCheatSignals[] = {
    {46, "xc_fly_mode", kInputPressed, 0x21},
    {47, "xc_fly_mode2", kInputPressed, 0xCF},
    {48, "xc_camera_adjust_mode", kInputPressed, 0x2E},
    {49, "xc_hoch", kInputHeld, 0xC9},
    {50, "xc_runter", kInputHeld, 0xD1},
    {51, "xc_enemies", kInputPressed, 0x12},
    {52, "xc_entities", kInputPressed, 0x11},
    {53, "xc_items", kInputPressed, 0x17},
    {54, "xc_line", kInputPressed, 0x1C},
    {55, "xc_debug", kInputPressed, 0x20},
    {56, "xc_drohne", kInputPressed, 0x13},
    {57, "xc_moreAmmo", kInputPressed, 0x1E},
    {58, "xc_schmuck", kInputPressed, 0x2D},
    {59, "xc_geiseln", kInputPressed, 0x22},
    {60, "xc_beamDrohne", kInputPressed, 0x30},
    {61, "xc_drahtgitter", kInputPressed, 0x0E},
    {62, "xc_drohnencam", kInputPressed, 0x0D},
    {63, "xc_tlines", kInputPressed, 0x14},
    {64, "xc_pinvisible", kInputPressed, 0xC7},
    {65, "xc_enemyshealth", kInputPressed, 0xD2},
    {66, "xc_holo", kInputPressed, 0x23},
    {67, "xc_enemies_lahm", kInputPressed, 0x18},
    {68, "xc_enemies_toeten", kInputPressed, 0x25},
    {69, "xc_player_toeten", kInputPressed, 0x26},
};

struct Assign {
  int signal;
  unsigned first, second;
};

constexpr unsigned key(unsigned scanCode) { return kCtrlKey | scanCode; }
constexpr unsigned mouse(unsigned object) { return kCtrlMouse | object; }
// Mouse objects: x axis in its two directions, y axis in its two directions, the first two buttons.
constexpr unsigned kMouseRight = mouse(0), kMouseLeft = mouse(2), kMouseDown = mouse(4), kMouseUp = mouse(6);
constexpr unsigned kMouseButton1 = mouse(12), kMouseButton2 = mouse(13);

constexpr Assign kMovementRow[] = {
    {3, key(0xC8), kCtrlNone},    {4, key(0xD0), kCtrlNone}, {6, key(0xCB), kCtrlNone}, {5, key(0xCD), kCtrlNone},
    {1, kMouseRight, kMouseLeft}, {2, kMouseUp, kMouseDown}, {7, key(0x36), kCtrlNone}, {8, key(0x9D), kCtrlNone},
};
// Quick save is on F10, with F12 beside it: the host takes F12 for itself (it quits the game before the frame
// runs), so F12 alone would end the game unsaved. F10 goes first, since a key signal reads its first source only.
constexpr Assign kActionRow[] = {
    {39, kMouseButton1, kCtrlNone}, {40, kMouseButton2, kCtrlNone}, {41, key(0x32), kCtrlNone},
    {42, key(0x44), key(0x58)},     {43, key(0x43), kCtrlNone},     {44, key(0x2D), kCtrlNone},
    {45, key(0x0F), kCtrlNone},
};
constexpr Assign kWeaponRow[] = {
    {27, key(0x02), kCtrlNone}, {28, key(0x03), kCtrlNone}, {29, key(0x04), kCtrlNone}, {30, key(0x05), kCtrlNone},
    {31, key(0x06), kCtrlNone}, {32, key(0x07), kCtrlNone}, {33, key(0x08), kCtrlNone}, {34, key(0x09), kCtrlNone},
    {35, key(0x11), kCtrlNone}, {36, key(0x10), kCtrlNone}, {37, key(0x0A), kCtrlNone},
};
constexpr Assign kDroneRow[] = {
    {19, key(0x3B), kCtrlNone}, {20, key(0x3C), kCtrlNone}, {21, key(0x3D), kCtrlNone}, {22, key(0x3E), kCtrlNone},
    {23, key(0x3F), kCtrlNone}, {24, key(0x40), kCtrlNone}, {25, key(0x41), kCtrlNone}, {26, key(0x42), kCtrlNone},
};
constexpr Assign kMenuRow[] = {
    {13, key(0x01), kCtrlNone},     {14, kMouseButton1, kCtrlNone}, {15, kMouseButton1, kCtrlNone},
    {16, kMouseButton2, kCtrlNone}, {9, kMouseLeft, kCtrlNone},     {10, kMouseRight, kCtrlNone},
    {11, kMouseUp, kCtrlNone},      {12, kMouseDown, kCtrlNone},    {17, kMouseRight, kMouseLeft},
    {18, kMouseUp, kMouseDown},
};

// The pad stands in for the mouse: the right stick turns and looks and moves the menu cursor, the right trigger
// fires and selects, the left trigger jumps; the left stick walks; face buttons duck (A), run (B) and hold the
// quick menu (Y); the shoulders step the weapons (right next, left previous); Start is Escape. Objects are those
// of the pad layout (platform/input.h); an axis half is its offset with bit 1 for the negative half.
struct PadAssign {
  int signal;
  unsigned first, second;  // object codes on the pad, kCtrlNone for none
};
constexpr unsigned kNegative = 2;
constexpr unsigned button(platform::PadButton b) { return platform::padButtonOffset(b); }
constexpr unsigned kLeftUp = platform::kPadLeftY | kNegative, kLeftDown = platform::kPadLeftY,
                   kLeftRight = platform::kPadLeftX, kLeftLeft = platform::kPadLeftX | kNegative;
constexpr unsigned kRightUp = platform::kPadRightY | kNegative, kRightDown = platform::kPadRightY,
                   kRightRight = platform::kPadRightX, kRightLeft = platform::kPadRightX | kNegative;
constexpr unsigned kFireTrigger = platform::kPadRightTrigger, kJumpTrigger = platform::kPadLeftTrigger;

constexpr PadAssign kPadRows[] = {
    {3, kLeftUp, kCtrlNone},
    {4, kLeftDown, kCtrlNone},
    {5, kLeftRight, kCtrlNone},
    {6, kLeftLeft, kCtrlNone},
    {1, kRightRight, kRightLeft},
    {2, kRightUp, kRightDown},
    {7, button(platform::PadButton::b), kCtrlNone},
    {8, button(platform::PadButton::a), kCtrlNone},
    {39, kFireTrigger, kCtrlNone},
    {40, kJumpTrigger, kCtrlNone},
    {41, button(platform::PadButton::y), kCtrlNone},
    {35, button(platform::PadButton::rightShoulder), kCtrlNone},
    {36, button(platform::PadButton::leftShoulder), kCtrlNone},
    {13, button(platform::PadButton::start), kCtrlNone},
    {14, kFireTrigger, kCtrlNone},
    {15, kFireTrigger, kCtrlNone},
    {16, kJumpTrigger, kCtrlNone},
    {9, kRightLeft, kCtrlNone},
    {10, kRightRight, kCtrlNone},
    {11, kRightUp, kCtrlNone},
    {12, kRightDown, kCtrlNone},
    {17, kRightRight, kRightLeft},
    {18, kRightUp, kRightDown},
};

// The device number of the first game controller, -1 when none is attached.
int firstGamepad() {
  for (int dev = 0; dev < kInputDevices; ++dev) {
    unsigned type = 0;
    if (GLinputDevEnum(dev, type) && type == kInputTypeGamepad) return dev;
  }
  return -1;
}

void assign(std::span<const Assign> row) {
  for (const Assign& a : row) GLinputSigDef(a.signal, a.first, a.second, kCtrlNone);
}

bool cheatKeysOn() {
  const o_options* o = GLoptionsObject();
  return o && o->cheat_keys != 0;
}

bool switchableRun() {
  const o_options* o = GLoptionsObject();
  return o && o->switchable_run != 0;
}

}  // namespace

void fA_ctrldef() {
  GLinputSigClear();
  for (const SignalDef& s : kSignals)
    GLinputSigDef(s.signal, s.name, s.signal == kRunSignal && switchableRun() ? kInputPressed : s.mode);
  fA_def_cheatKeys();
  fA_assign_cheatKeys();
}

void fA_def_cheatKeys() {
  const bool on = cheatKeysOn();
  for (const CheatDef& c : kCheatSignals) {
    if (on) {
      GLinputSigDef(c.signal, c.name, c.mode);
      continue;
    }
    // Clearing the sources leaves the names: a set-up made with the option on would keep them alive.
    GLinputSigDef(c.signal, "", kInputHeld);
    GLinputSigActive(c.signal, false);
  }
}

void fA_assign_cheatKeys() {
  if (!cheatKeysOn()) return;
  for (const CheatDef& c : kCheatSignals) GLinputSigDef(c.signal, key(c.scanCode), kCtrlNone, kCtrlNone);
}

void fA_def_mouse_assigns_bewegung() { assign(kMovementRow); }
void fA_def_mouse_assigns_bedienung() { assign(kActionRow); }
void fA_def_mouse_assigns_waffen() { assign(kWeaponRow); }
void fA_def_mouse_assigns_drohne() { assign(kDroneRow); }
void fA_def_mouse_assigns_menue() { assign(kMenuRow); }

void fA_ctrlmouse() {
  fA_ctrldef();
  fA_def_mouse_assigns_bewegung();
  fA_def_mouse_assigns_bedienung();
  fA_def_mouse_assigns_waffen();
  fA_def_mouse_assigns_drohne();
  fA_def_mouse_assigns_menue();
}

void fA_ctrlkbd() {
  fA_ctrldef();
  GLinputSigDef(1, key(0xCD), key(0xCB), kCtrlNone);
  GLinputSigDef(2, key(0xC8), key(0xD0), kCtrlNone);
}

void fA_ctrlGamepad() {
  fA_ctrldef();
  const int dev = firstGamepad();
  if (dev < 0) {
    D_safelog("controls: kein Gamepad angeschlossen, seine Signale bleiben ohne Quelle\n");
    return;
  }
  const unsigned device = unsigned(dev + 1) << 24;
  const auto source = [device](unsigned object) { return object == kCtrlNone ? kCtrlNone : device | object; };
  for (const PadAssign& a : kPadRows) GLinputSigDef(a.signal, source(a.first), source(a.second), kCtrlNone);
}
void fA_ctrlJoy() { fA_ctrldef(); }

void fB_selectInputDevice(TXslObject* options) {
  if (!options || !GLslcppObjectIsA(options, "options")) return;
  const auto* o = static_cast<const o_options*>(options);
  if (o->useMouseKeyboard == 1) fA_ctrlmouse();
  if (o->useKeyboard == 1) fA_ctrlkbd();
  if (o->useGamepad == 1) fA_ctrlGamepad();
  if (o->useJoystick == 1) fA_ctrlJoy();
}

void SLregisterControls() {
  SL_addfunction<&fA_ctrldef>();
  SL_addfunction<&fA_def_cheatKeys>();
  SL_addfunction<&fA_assign_cheatKeys>();
  SL_addfunction<&fA_def_mouse_assigns_bewegung>();
  SL_addfunction<&fA_def_mouse_assigns_bedienung>();
  SL_addfunction<&fA_def_mouse_assigns_waffen>();
  SL_addfunction<&fA_def_mouse_assigns_drohne>();
  SL_addfunction<&fA_def_mouse_assigns_menue>();
  SL_addfunction<&fA_ctrlmouse>();
  SL_addfunction<&fA_ctrlkbd>();
  SL_addfunction<&fA_ctrlGamepad>();
  SL_addfunction<&fA_ctrlJoy>();
  SL_addfunction<&fB_selectInputDevice>();
}
