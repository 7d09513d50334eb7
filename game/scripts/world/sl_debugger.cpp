// The script debugger's views and keys, the game's object maker and the entity file of what it made.
#include "game/scripts/world/sl_debugger.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "core/xsl_id.h"
#include "debug/lib/libmain.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_dev_keys.h"
#include "game/scripts/world/sl_event_support.h"
#include "natives/xsl_natives.h"

namespace {

// Distance in front of the player, in world units, at which a new object is placed.
constexpr float kMakeAhead = 3.0f;
constexpr int kBlack = 0, kGrey = 7, kGreen = 2, kWhite = 15;
// Sideways scrolling of the data view: steps of 8 from 0 to 160, so 20 presses reach the end.
constexpr int kScrollStep = 8, kScrollMax = 160;

constexpr char kWelcome[] = "SL debugger V0.002 alpha active\nPress H for help\n\n";
constexpr char kBaseHelp[] =
    "c console on/off\ns state view (ESC exists)\n    BS kill object\n    CR data view (ESC exists)\n      + expand "
    "view\n      * expand all\n      - collapse\n      CR modify value\nh this text\n\n";
constexpr char kGameHelp[] =
    "c console on/off\ns state view (ESC exists)\n    BS kill object\n    CR data view (ESC exists)\n      + expand "
    "view\n      * expand all\n      - collapse\n      CR modify value\no  create object\nO  save created "
    "objects\nt  level statistc\nh this text\n\n";

// The game's list of objects to make, by index.
constexpr std::array<std::string_view, 66> kObjectsToCreate = {
    "* Removed : a_plasma_plus",
    "* Removed : p_plasma_plus",
    "a_plasma_ball_10",
    "a_plasma_ball_20",
    "a_plasma_ball_50",
    "a_plasma_ball_200",
    "p_plasma_ball_10",
    "p_plasma_ball_20",
    "p_plasma_ball_50",
    "p_plasma_ball_200",
    "iq_plus",
    "active_shield",
    "speed_plus",
    "active_invisibility",
    "turbo_goodie",
    "remote_control",
    "weapon_upgrade",
    "ammo_partikel_50",
    "ammo_partikel_100",
    "ammo_energie_zellen_50",
    "ammo_energie_zellen_100",
    "ammo_trillium_50",
    "ammo_trillium_100",
    "waffen_drohne",
    "item_key1",
    "item_key2",
    "weapon_greifarm",
    "weapon_partikelstreuer",
    "weapon_blitz",
    "weapon_blaster",
    "weapon_photonenlaser",
    "weapon_partikelbeschleuniger",
    "weapon_repulsor",
    "weapon_moerser",
    "jaeger",
    "shuttle",
    "gras",
    "gras2",
    "machtkube",
    "pflanze1",
    "pflanze2",
    "wandlicht",
    "schaedel",
    "skelett",
    "statue",
    "p_reprog_granate",
    "p_minen",
    "p_holo",
    "p_blockkraftfeld",
    "p_dropshield",
    "* Removed : p_telepoint",
    "p_granate",
    "p_rakete",
    "p_lenkrakete",
    "level_exit",
    "plasma_kristall",
    "object_generator",
    "enemy_generator",
    "geisel_mann",
    "geisel_frau",
    "geisel_kind",
    "space_msg",
    "k1s_crawler",
    "k1b_bishop",
    "k1k_golem",
    "k1s_nasty",
};
constexpr int kObjectKinds = int(kObjectsToCreate.size());

// The ranges are positions in kObjectsToCreate, ends included, so moving or inserting a name there
// means changing them here. Indexes 0, 1 and 50 are the "* Removed" names; 10 to 16, 23, 38 and 54
// to 65 can be picked in the list but make nothing.
bool makesSomething(int index) {
  return (index >= 2 && index <= 9) || (index >= 17 && index <= 22) || (index >= 24 && index <= 37) ||
         (index >= 39 && index <= 49) || (index >= 51 && index <= 53);
}

// The extra entity line of the plasma balls and the ammunition: the key of the stock and the amount in the name.
std::string extraLine(std::string_view name) {
  struct Stock {
    std::string_view prefix, key;
  };
  static constexpr Stock kStocks[] = {{"a_plasma_ball_", "a_plasma"},
                                      {"p_plasma_ball_", "p_plasma"},
                                      {"ammo_partikel_", "partikel"},
                                      {"ammo_energie_zellen_", "energie_zellen"},
                                      {"ammo_trillium_", "trillium"}};
  // What follows the prefix is the amount: "ammo_trillium_50" gives "trillium" "50", quotes
  // included. A name with no listed prefix gives empty text, which leaves a blank line in its
  // entity block.
  for (const Stock& s : kStocks)
    if (name.starts_with(s.prefix))
      return "\"" + std::string(s.key) + "\" \"" + std::string(name.substr(s.prefix.size())) + "\"";
  return {};
}

// ---------------------------------------------------------------- console

void conPuts(std::string_view text, int background, int colour) {
  TXslString* s = SL_strtemp(text.data(), text.size());
  fD_consoleputs(*s, background, colour);
}
void gotoRow(int row) { fC_consolegoto(0, row); }
// The result is exactly kDebuggerColumns wide. The views draw over the old screen without clearing
// it, so a shorter line would leave the tail of the previous text standing, and a longer one is
// cut.
std::string padded(std::string text) {
  if (text.size() < size_t(kDebuggerColumns)) text.resize(kDebuggerColumns, ' ');
  return text.substr(0, kDebuggerColumns);
}

// Leading blanks with the first word, the blanks with the second word, and the rest.
std::array<std::string, 3> columns(const std::string& line) {
  std::array<std::string, 3> out;
  // "3 world start" splits into "3", " world" and " start"; joined again they give the whole line,
  // so drawing them one after another keeps the columns. A missing word moves the position to the
  // end of the line, because substr throws when it starts at npos. A blank line lands whole in the
  // first piece.
  size_t i = line.find_first_not_of(' ');
  i = i == std::string::npos ? line.size() : line.find(' ', i);
  if (i == std::string::npos) i = line.size();
  size_t j = line.find_first_not_of(' ', i);
  j = j == std::string::npos ? line.size() : line.find(' ', j);
  if (j == std::string::npos) j = line.size();
  out[0] = line.substr(0, i);
  out[1] = line.substr(i, j - i);
  out[2] = line.substr(j);
  return out;
}

// ---------------------------------------------------------------- debugger methods

void fB_debugger_welcome(o_debugger*) { conPuts(kWelcome, kBlack, kWhite); }

// Pads in place and stops at the string's capacity or the console width, whichever comes first;
// the buffer is not grown.
void fC_debugger_space(o_debugger*, TXslString& s) {
  while (s.length < s.capacity && s.length < kDebuggerColumns) s.text()[s.length++] = ' ';
}

void fH_debugger_spalteVomStringDenTypenAb(o_debugger*, TXslString& line, TXslString& out1, int& colour1,
                                           TXslString& out2, int& colour2, TXslString& out3, int& colour3) {
  // The pieces are copies made before the first write, so the results stay right even when `line`
  // is also passed as one of the outputs.
  const auto c = columns(SL_strview(&line));
  SL_textback(out1, c[0].c_str());
  SL_textback(out2, c[1].c_str());
  SL_textback(out3, c[2].c_str());
  colour1 = kGrey;
  colour2 = kWhite;
  colour3 = kGrey;
}

// Objects come and go between steps, so the cursor is brought back into the list before each draw.
// The window then moves just far enough to hold it: up to the cursor when it is above the first
// line, down when it is more than a page below.
void clampList(o_debugger* self) {
  const int count = GLslcppObjectCount();
  // The inner max keeps the upper bound at 0 for an empty list; std::clamp must not be given an
  // upper bound below the lower one.
  self->cursor = std::clamp(self->cursor, 0, std::max(count - 1, 0));
  if (self->cursor < self->ersteZeile) self->ersteZeile = self->cursor;
  if (self->cursor > self->ersteZeile + kDebuggerPage) self->ersteZeile = self->cursor - kDebuggerPage;
  self->ersteZeile = std::max(self->ersteZeile, 0);
}

// Row 0 is the title and object ersteZeile + row goes to console row row + 1. Rows past the last
// object are drawn as blanks, which wipes lines left from a longer list.
void fB_debugger_showObjectStates(o_debugger* self) {
  clampList(self);
  gotoRow(0);
  conPuts(padded("List of objects and states"), kGrey, kBlack);
  for (int row = 0; row < kDebuggerListRows; ++row) {
    const int index = self->ersteZeile + row;
    const std::string line = padded(index < GLslcppObjectCount() ? GLdebuggerObjectInfo(index) : "");
    const auto c = columns(line);
    const bool current = index == self->cursor;
    const int background = current ? kGreen : kBlack;
    gotoRow(row + 1);
    conPuts(c[0], background, kGrey);
    conPuts(c[1], background, kWhite);
    conPuts(c[2], background, current ? kWhite : kGrey);
  }
}

void fB_debugger_modify(o_debugger*) {
  // The data view lists no lines (the runtime's browse calls give none), so there is never a value to change; the
  // prompt is kept for when it does.
  fA_consolecls();
  gotoRow(0);
  conPuts("string, old: ", kBlack, kWhite);
  gotoRow(1);
  conPuts("new: ", kBlack, kWhite);
}

// The key of this step: the oldest not yet handled; 0 when there is none.
int nextKey(o_debugger* self) {
  // New keys go behind those still waiting, and one is taken per call. The states call this once a
  // step, so keys pressed quickly are handled in order over the next steps, each by the state that
  // is current by then.
  for (const int k : GLdevKeysPushed()) self->tasten.push() = k;
  if (self->tasten.size() == 0) return 0;
  const int key = self->tasten[0];
  self->tasten.remove(0);
  return key;
}

// The text is hashed and must match a state name given in SLregisterDebugger letter for letter.
void enter(o_debugger* self, const char* state) { SL_stateset(self, GLcrc32(state)); }

// The keys every list view moves its cursor with; false for any other key.
bool moveListCursor(int key, int32_t& cursor) {
  // The cursor is moved without bounds and may come out negative or past the end. Each caller
  // limits it in its own way: the object list clamps, the list of kinds wraps round, the data view
  // stops at 0.
  switch (key) {
    case kDevKeyPgUp:
      cursor -= kDebuggerPage;
      return true;
    case kDevKeyPgDn:
      cursor += kDebuggerPage;
      return true;
    case kDevKeyUp:
      --cursor;
      return true;
    case kDevKeyDown:
      ++cursor;
      return true;
    default:
      return false;
  }
}

// Returns the first such object in the list, or null while nothing has been made yet.
TXslObject* createdEntries() {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "createdEntries")) return o;
  return nullptr;
}

// Draws at once, so the list is on screen in the step that switches to it, not one step later.
void showList(o_debugger* self) {
  SL_call(self, slot_debugger_showObjectStates);
  enter(self, "stateShowObjectStates");
}

// Keys are case-sensitive: 'o' opens the list of kinds, 'O' saves. Both work only for a
// quelm_debugger, because the slot and the state behind 'o' belong to that class; the plain
// debugger ignores them.
void s1_debugger_start(o_debugger* self) {
  switch (nextKey(self)) {
    case 'c':
      return enter(self, "nocon");
    case 'h':
      if (GLslcppObjectIsA(self, "quelm_debugger")) return SL_call(self, slot_quelm_debugger_print_console_help);
      return conPuts(kBaseHelp, kBlack, kWhite);
    case 's':
      self->cursor = self->ersteZeile = 0;
      return showList(self);
    case 'o':
      if (!GLslcppObjectIsA(self, "quelm_debugger")) return;
      self->cursor = 0;
      SL_call(self, slot_quelm_debugger_showObjectsToCreate);
      return enter(self, "createObjects");
    case 'O':
      if (!GLslcppObjectIsA(self, "quelm_debugger")) return;
      // Without a createdEntries object nothing has been made, and the key does nothing.
      if (TXslObject* e = createdEntries()) SL_call(e, slot_createdEntries_saveToDisk);
      return;
    default:
      return;
  }
}

// Other keys are taken from the queue and dropped here, so they do not act later when the console
// is back on.
void s1_debugger_nocon(o_debugger* self) {
  if (nextKey(self) == 'c') SL_stateset(self, kSlStartCrc);
}

void s1_debugger_stateShowObjectStates(o_debugger* self) {
  // Drawn before the key is read because drawing also clamps the cursor: Return and Delete then
  // act on a line that exists now. The second draw at the end shows a moved cursor or a killed
  // object in the same step.
  SL_call(self, slot_debugger_showObjectStates);
  const int key = nextKey(self);
  if (!moveListCursor(key, self->cursor)) {
    switch (key) {
      case kDevKeyReturn:
        // With no object at the cursor this stores null, and the data view goes straight back to
        // the list in its first step.
        self->datenObjekt = GLslcppEnumObject(self->cursor);
        self->datenErste = self->datenCursor = self->spalte = 0;
        return enter(self, "stateShowObjectData");
      case kDevKeyEsc:
        fA_consolecls();
        SL_call(self, slot_debugger_welcome);
        return SL_stateset(self, kSlStartCrc);
      case kDevKeyDelete:
        // The debugger does not kill itself, since this very method is still running on it.
        if (TXslObject* o = GLslcppEnumObject(self->cursor); o && o != self) SL_die(o);
        break;
      default:
        return;
    }
  }
  SL_call(self, slot_debugger_showObjectStates);
}

int objectIndex(const TXslObject* o) {
  for (int i = 0; TXslObject* x = GLslcppEnumObject(i); ++i)
    if (x == o) return i;
  return -1;
}

// The viewed object may die while the view is open; its reference then gives null and the list
// comes back. The rows below the title are cleared in each step.
void s1_debugger_stateShowObjectData(o_debugger* self) {
  TXslObject* o = self->datenObjekt.get();
  if (!o) return showList(self);
  gotoRow(0);
  // The index is searched anew in each step, as objects made or killed in between may have shifted
  // it.
  conPuts(padded("[Data] " + GLdebuggerObjectInfo(objectIndex(o))), kGrey, kBlack);
  for (int row = 1; row <= kDebuggerListRows; ++row) {
    gotoRow(row);
    conPuts(padded(""), kBlack, kGrey);
  }
  const int key = nextKey(self);
  if (!moveListCursor(key, self->datenCursor)) {
    switch (key) {
      case kDevKeyEsc:
        return showList(self);
      case kDevKeyLeft:
        self->spalte = std::max(self->spalte - kScrollStep, 0);
        break;
      case kDevKeyRight:
        self->spalte = std::min(self->spalte + kScrollStep, kScrollMax);
        break;
      default:
        // Return and the expand keys act on a data line; there are none.
        break;
    }
  }
  // The cursor has a lower bound only. Page up from 0 gives a negative value that is set back to
  // 0, and the first line follows the cursor upwards.
  self->datenCursor = std::max(self->datenCursor, 0);
  self->datenErste = std::min(self->datenErste, self->datenCursor);
}

// ---------------------------------------------------------------- the game's variant

void fB_quelm_debugger_setupObjectsToCreate(o_quelm_debugger* self) {
  // Entries past the end of the list become empty text, so the whole array is defined whichever of
  // the two sizes is larger.
  for (int i = 0; i < kDebuggerKinds; ++i) self->arten[i] = i < kObjectKinds ? kObjectsToCreate[size_t(i)] : "";
}

void fB_quelm_debugger_print_console_help(o_quelm_debugger*) { conPuts(kGameHelp, kBlack, kWhite); }

// Replaces the base welcome in the same slot, so leaving the object list with Esc prints the
// game's help too.
void fB_quelm_debugger_welcome(o_quelm_debugger* self) {
  fB_debugger_welcome(self);
  SL_call(self, slot_quelm_debugger_print_console_help);
}

std::string entryText(int index) {
  // In C++ the remainder keeps the sign of the dividend, so -1 % 66 is -1; adding 66 and taking
  // the remainder again gives 65. Index 66 gives 0.
  const int i = ((index % kObjectKinds) + kObjectKinds) % kObjectKinds;
  return std::to_string(i) + ": " + std::string(kObjectsToCreate[size_t(i)]);
}

// The chosen entry stands in row 1 and the 21 after it in rows 2 to 22; row r shows cursor + r -
// 1. Near the end the list runs on from its start: with the cursor at 60, row 7 shows entry 0.
void fB_quelm_debugger_showObjectsToCreate(o_quelm_debugger* self) {
  gotoRow(0);
  conPuts(padded("Objects to create"), kGrey, kBlack);
  gotoRow(1);
  conPuts(padded(entryText(self->cursor)), kBlack, kGreen);
  for (int row = 2; row <= 22; ++row) {
    gotoRow(row);
    conPuts(padded(entryText(self->cursor + row - 1)), kBlack, kGrey);
  }
}

void s1_quelm_debugger_createObjects(o_quelm_debugger* self) {
  const int key = nextKey(self);
  if (!moveListCursor(key, self->cursor)) {
    switch (key) {
      case kDevKeyReturn: {
        // fB_createObjectNow reports nothing back, so success is read from the object count. The
        // test is for more, not for exactly one more, because the first creation also adds the
        // createdEntries object. That one is made before the wanted object, which therefore still
        // comes last.
        const int before = GLslcppObjectCount();
        fB_createObjectNow(self->cursor);
        // The list view opens on what was made (the last object listed), else where it was.
        self->cursor = GLslcppObjectCount() > before ? GLslcppObjectCount() - 1 : 0;
        self->ersteZeile = 0;
        return showList(self);
      }
      case kDevKeyEsc:
        return SL_stateset(self, kSlStartCrc);
      default:
        return;
    }
  }
  // Wrapped before drawing, so Return in a later step passes an index from 0 to 65. Up from entry
  // 0 lands on 65.
  self->cursor = ((self->cursor % kObjectKinds) + kObjectKinds) % kObjectKinds;
  SL_call(self, slot_quelm_debugger_showObjectsToCreate);
}

o_debugger* fA_debugger__666init(o_debugger* self) {
  SL_call(self, slot_debugger_welcome);
  return self;
}
o_quelm_debugger* fA_quelm_debugger__666init(o_quelm_debugger* self) {
  SL_call(self, slot_quelm_debugger_setupObjectsToCreate);
  SL_call(self, slot_debugger_welcome);
  return self;
}

// ---------------------------------------------------------------- created entries

o_createdEntries* fA_createdEntries__666init(o_createdEntries* self) { return self; }

// The file has its axes in another order: x, then z, then y negated, all times 32 and cut towards
// zero. A position of (1.5, 2, -3) is written as "48 -96 -64". The angle is written as 0 whatever
// `winkel` holds.
void writeBlock(std::FILE* f, const o_createdEntries* e, int i) {
  const CXvec3& p = e->position[i];
  std::fprintf(f, "\n {\n \"classname\" \"%s\"\n %s\n \"origin\" \"%d %d %d\"\n \"angle\" \"0\"\n }\n",
               e->klasse[i].str().c_str(), e->zeile[i].str().c_str(), int(32 * p.x), int(32 * p.z), int(-32 * p.y));
}

void fB_createdEntries_saveToDisk(o_createdEntries* self) {
  // Slots are filled from 0 upwards without gaps, so an unset first mark means there is nothing to
  // save. Returning before fopen keeps an existing file from being emptied.
  if (!self->schreiben[0]) return;
  std::FILE* f = std::fopen(kCreatedEntriesFile, "wt");
  if (!f) {
    D_safelog("debugger: %s cannot be written\n", kCreatedEntriesFile);
    return;
  }
  for (int i = 0; i < kCreatedEntries && self->schreiben[i]; ++i) writeBlock(f, self, i);
  // Output is buffered, so a full disk may only show when fclose writes out the rest.
  if (std::fclose(f) != 0) D_safelog("debugger: %s was not written whole\n", kCreatedEntriesFile);
}

// The class is tested before the cast; null means the level has no player of this kind at the
// moment.
o_player_beine* levelPlayer() {
  TXslObject* p = GLeventLevelSlot0();
  return p && GLslcppObjectIsA(p, "player_beine") ? static_cast<o_player_beine*>(p) : nullptr;
}

// The class of an entry, when it exists and is made at a place with angles.
uint32_t makeableClass(std::string_view name) {
  // The signature of slot 1 is compared because the object is later made by name with a position
  // and angles; a class whose init takes other arguments would read them wrongly. 0 stands for
  // both an unknown class and one that does not fit.
  const uint32_t index = GLslcppClassFind(GLcrc32(name));
  const TXslClass* c = GLslcppClass(index);
  if (!c || c->slots[1].signature != SL_signature<TXslObject*(r_vector&, r_vector&)>()) return 0;
  return index;
}

}  // namespace

// Gives index, class and state parted by single blanks, such as "3 world start", which is the form
// `columns` takes apart. A state whose CRC has no known text is shown as a number, 0x1A2B as
// "#00001A2B". An index without an object gives empty text.
std::string GLdebuggerObjectInfo(int index) {
  const TXslObject* o = GLslcppEnumObject(index);
  if (!o) return {};
  const TXslClass* c = GLslcppObjectClass(o);
  const char* state = GLslIdGetFromCRC32(o->stateCrc);
  char hex[16];
  std::snprintf(hex, sizeof hex, "#%08X", o->stateCrc);
  return std::to_string(index) + " " + (c ? c->name : "?") + " " + (state ? state : hex);
}

// The class, the player and a free slot are all checked before the object is made. Once the list
// is full nothing more is made, so no object can exist that saving would miss.
void fB_createObjectNow(int index) {
  if (index < 0 || index >= kObjectKinds || !makesSomething(index)) return;
  const std::string_view name = kObjectsToCreate[size_t(index)];
  o_player_beine* p = levelPlayer();
  if (!p) return;
  const uint32_t cls = makeableClass(name);
  if (!cls) {
    D_safelog("debugger: %.*s cannot be made here\n", int(name.size()), name.data());
    return;
  }
  TXslObject* entries = createdEntries();
  if (!entries) entries = SL_new<o_createdEntries>();
  auto* e = static_cast<o_createdEntries*>(entries);
  int slot = 0;
  while (slot < kCreatedEntries && e->schreiben[slot]) ++slot;
  if (slot == kCreatedEntries) {
    conPuts("createdEntries: full, nothing made\n", kBlack, kWhite);
    return;
  }
  // The angle is in degrees, while sin and cos take radians. A yaw of 0 puts the object 3 units
  // along +z, a yaw of 90 puts it 3 units along +x; the height is the player's own.
  const float yaw = p->angles.y * kSlDegToRad;
  r_vector at{p->position.x + std::sin(yaw) * kMakeAhead, p->position.y, p->position.z + std::cos(yaw) * kMakeAhead};
  r_vector turn{p->angles.x, p->angles.y, p->angles.z};
  // Both vectors are passed by reference and copied into the entry only afterwards, so the entry
  // holds whatever the object's init left in them.
  TXslObject* made = SL_newByName<r_vector&, r_vector&>(name, at, turn);
  // A failed creation leaves the slot unmarked, and the next attempt uses it again.
  if (!made) return;
  e->objekt[slot] = made;
  e->klasse[slot] = name;
  e->zeile[slot] = extraLine(name);
  e->position[slot] = {at.x, at.y, at.z};
  e->winkel[slot] = {turn.x, turn.y, turn.z};
  // This mark makes the slot count as taken, both for the search above and for saving.
  e->schreiben[slot] = 1;
}

bool GLdebuggerPresent() {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "debugger")) return true;
  return false;
}

// The state names are the texts that `enter` hashes, so renaming one means changing its callers
// too. quelm_debugger is registered after its base and puts its own method into the base's welcome
// slot; "createObjects" exists only there.
void SLregisterDebugger() {
  SLclass<o_debugger, void>("debugger", kDebuggerPriority)
      .init<&fA_debugger__666init>()
      .method<&fB_debugger_welcome>(slot_debugger_welcome)
      .method<&fC_debugger_space>(slot_debugger_space)
      .method<&fB_debugger_showObjectStates>(slot_debugger_showObjectStates)
      .method<&fB_debugger_modify>(slot_debugger_modify)
      .method<&fH_debugger_spalteVomStringDenTypenAb>(slot_debugger_spalteVomStringDenTypenAb)
      .state<nullptr, &s1_debugger_start>("start")
      .state<nullptr, &s1_debugger_nocon>("nocon")
      .state<nullptr, &s1_debugger_stateShowObjectStates>("stateShowObjectStates")
      .state<nullptr, &s1_debugger_stateShowObjectData>("stateShowObjectData")
      .fields(&o_debugger::arten, &o_debugger::datenObjekt, &o_debugger::tasten)
      .slots(kDebuggerSlots)
      .add();
  SLclass<o_quelm_debugger, o_debugger>("quelm_debugger", kDebuggerPriority)
      .init<&fA_quelm_debugger__666init>()
      .method<&fB_quelm_debugger_welcome>(slot_debugger_welcome)
      .method<&fB_quelm_debugger_setupObjectsToCreate>(slot_quelm_debugger_setupObjectsToCreate)
      .method<&fB_quelm_debugger_print_console_help>(slot_quelm_debugger_print_console_help)
      .method<&fB_quelm_debugger_showObjectsToCreate>(slot_quelm_debugger_showObjectsToCreate)
      .state<nullptr, &s1_quelm_debugger_createObjects>("createObjects")
      .slots(kQuelmDebuggerSlots)
      .add();
  SLclass<o_createdEntries, void>("createdEntries", 1)
      .init<&fA_createdEntries__666init>()
      .method<&fB_createdEntries_saveToDisk>(slot_createdEntries_saveToDisk)
      .fields(&o_createdEntries::objekt, &o_createdEntries::klasse, &o_createdEntries::zeile)
      .slots(5)
      .add();
}
