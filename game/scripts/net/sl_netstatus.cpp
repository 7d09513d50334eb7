// The network status screens: the message list (`NETstatus`, a status log that lives 2 s past its last line),
// the player table (`net_status`) and the team prompt (`net_showteam`), each drawn only in the frames it was
// asked for, and the functions the network game reaches them by.
#include "game/scripts/net/sl_netstatus.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/scripts/menu/sl_goal_screens.h"
#include "game/scripts/menu/sl_hud_text.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/net/sl_netevents.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"

namespace {

// Both the setting of ende and the check against it go through here, so they use one clock as long
// as a network level stays present. Without one, GLfuncLevelTime stands in.
float levelTime() {
  const o_levelNetwork* l = GLnetLevel();
  return l ? l->levelTime : GLfuncLevelTime();
}

// Walks the object enumeration until it gives null and returns the first match, or null. The cast
// is unchecked: T has to fit the class named by the string.
template <class T>
T* firstOf(const char* name) {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, name)) return static_cast<T*>(o);
  return nullptr;
}

// Positions are cut to whole numbers. The text is handed on with its length, so a view into a
// longer string will do.
void put(float x, float y, std::string_view text) {
  GLhudTextOut().puts(kNetScreenFont, int(x), int(y), *SL_strtemp(text.data(), text.size()));
}

// ---------------------------------------------------------------- NETstatus

o_NETstatus* fA_NETstatus__666init(o_NETstatus* self) {
  GLstatusInit(self);
  // A start value is needed before any line arrives, or the first step could already end the list.
  self->ende = levelTime() + kNetStatusLife;
  // Developer lines typed while the list lives go to it.
  if (TXslObject* w = fA_getworldobject(); w && GLslcppObjectIsA(w, "world"))
    static_cast<o_world*>(w)->statusObject = static_cast<TXslObject*>(self);
  return self;
}

// Every line is taken, upper-cased; each keeps the list up for 2 s more.
void fC_NETstatus_type(o_NETstatus* self, TXslString& text) {
  // Cut to kStatusLineChars before upper-casing; the rest of a longer line is lost.
  self->zeilen.push() = GLgoalUpper(SL_strview(&text).substr(0, kStatusLineChars));
  // Counted from now, not added to the old end: lines at 10.0 and 11.5 keep the list until 13.5,
  // not 14.0.
  self->ende = levelTime() + kNetStatusLife;
}

// Fills the slot with an empty body, so a save request through it does nothing for this list.
void fB_NETstatus_saveStatusLogToFile(o_NETstatus*) {}

void s1_NETstatus_start(o_NETstatus* self) {
  // Strictly greater: at exactly ende the list is still stepped once more.
  if (levelTime() > self->ende) {
    SL_die(self);
    SL_exit();
  }
  GLstatusStep(self);
}

// ---------------------------------------------------------------- the player table

o_levelNetwork* tableLevel(const SLref<>& ref) {
  // Null both for an empty reference and for an object of another class, so callers need just one
  // check before using the level.
  TXslObject* l = ref.get();
  return l && GLslcppObjectIsA(l, "levelNetwork") ? static_cast<o_levelNetwork*>(l) : nullptr;
}

int lineHeight() { return GLhudTextOut().fontHeight(kNetScreenFont) + 2; }

o_net_status* fA_net_status__666init(o_net_status* self) {
  self->scale = {1, 1, 1};
  self->farbe = {1, 1, 1};
  self->font = kNetScreenFont;
  self->x = kNetScreenX;
  self->y = kNetScreenY;
  self->zeilenhoehe = lineHeight();
  // The order of the words matters: showHeadings pairs them with the columns by position.
  self->kopf = "PLAYER        FRAGS/DEATHS        STATUS";
  self->level = GLnetLevel();
  const o_options* o = GLoptionsObject();
  // Read once at creation, so a table already up keeps its columns when the option changes.
  // Without an options object there is no team column.
  self->teamplay = o ? o->net_teamplay : 0;
  return self;
}

void fB_net_status_exit(o_net_status* self) {
  // Takes back the mark that the start state sets in each drawn frame, provided the level still
  // exists.
  if (o_levelNetwork* l = tableLevel(self->level)) l->refreshMark = 0;
  self->level = nullptr;
}

// The header's words (split at blanks and at '/') each at its column: the header is one line spaced for a wider
// font than the table's, so drawn whole its headings would stand beside their numbers.
void showHeadings(const o_net_status* self, const std::string& head) {
  static constexpr float kColumns[] = {0, kNetColumnFrags, kNetColumnDeaths, kNetColumnStatus, kNetColumnTeam};
  size_t column = 0, at = 0;
  // Words beyond the five columns are dropped. With x at 80, PLAYER, FRAGS, DEATHS and STATUS land
  // at 80, 250, 320 and 450, and TEAM at 550.
  while (column < std::size(kColumns)) {
    at = head.find_first_not_of(" /", at);
    if (at == std::string::npos) return;
    // For the last word end is npos: substr then takes the rest, and the next search from npos
    // finds nothing and returns.
    const size_t end = head.find_first_of(" /", at);
    put(self->x + kColumns[column++], self->y, head.substr(at, end - at));
    at = end;
  }
}

void showTable(o_net_status* self, const o_levelNetwork& l) {
  GLhudGridScale();
  std::string head = self->kopf.str();
  // The leading blanks make TEAM a word of its own; without them it would run into STATUS and miss
  // its column.
  if (self->teamplay) head += "   TEAM";
  showHeadings(self, head);
  for (int i = 0; i < l.playerInfo.size(); ++i) {
    const r_netInfo& e = l.playerInfo[i];
    // The header is row 0 and row 1 stays blank. With y 30 and a line height of 18, the first
    // player stands at 66 and the second at 84.
    const float y = self->y + float(self->zeilenhoehe) * float(i + 2);
    put(self->x, y, GLgoalUpper(e.name.str()));
    put(self->x + kNetColumnFrags, y, std::to_string(e.frags));
    put(self->x + kNetColumnDeaths, y, std::to_string(e.deaths));
    put(self->x + kNetColumnStatus, y, e.status == -2 ? std::string("SERVER") : std::to_string(e.status));
    if (self->teamplay) put(self->x + kNetColumnTeam, y, GLnetTeamName(e.team));
  }
}

// Drawn in a frame it was asked for; the first frame without a request ends it.
void s1_net_status_start(o_net_status* self) {
  o_levelNetwork* l = tableLevel(self->level);
  // The level may have gone since creation. The lines below dereference l, so they rely on SL_exit
  // not returning here.
  if (!l || !self->anfrage) {
    SL_die(self);
    SL_exit();
  }
  self->anfrage = 0;
  l->refreshMark = 1;
  showTable(self, *l);
}

// ---------------------------------------------------------------- the team prompt

o_net_showteam* fA_net_showteam__666init(o_net_showteam* self) {
  self->scale = {1, 1, 1};
  self->farbe = {1, 1, 1};
  self->font = kNetScreenFont;
  self->x = kNetScreenX;
  self->y = kNetScreenY;
  self->zeilenhoehe = lineHeight();
  self->textX = kNetScreenX;
  self->zeile1 = "- PLEASE SELECT TEAM -";
  self->zeile2 = "PRESS 1 FOR TEAM RED";
  self->zeile3 = "PRESS 2 FOR TEAM BLUE";
  self->level = GLnetLevel();
  return self;
}

void fB_net_showteam_exit(o_net_showteam* self) {
  if (o_levelNetwork* l = tableLevel(self->level)) l->refreshMark = 0;
  self->level = nullptr;
}

// Works like the table's start state: a request is used up by one drawing. It only draws; the keys
// 1 and 2 are not read here.
void s1_net_showteam_start(o_net_showteam* self) {
  o_levelNetwork* l = tableLevel(self->level);
  if (!l || !self->anfrage) {
    SL_die(self);
    SL_exit();
  }
  self->anfrage = 0;
  l->refreshMark = 1;
  GLhudGridScale();
  put(self->textX, self->y, self->zeile1.str());
  put(self->textX, self->y + 2.0f * float(self->zeilenhoehe), self->zeile2.str());
  put(self->textX, self->y + 3.0f * float(self->zeilenhoehe), self->zeile3.str());
}

// The local player's slot holds a player: the game runs.
bool localPlayerExists() {
  const o_levelNetwork* l = GLnetLevel();
  if (!l) return false;
  const o_options* o = GLoptionsObject();
  // Slot 0 is taken unless clientFlag is set and the options exist. The range check below must
  // come before the array access, since netOwnSlot comes from outside.
  const int slot = l->clientFlag && o ? o->netOwnSlot : 0;
  return slot >= 0 && slot < 8 && l->slots.e[slot].get() != nullptr;
}

// Copies the text into a fixed script string, because fB_net_textmeldung takes a TXslString.
// Anything past kStatusLineChars is cut.
void textMessage(const std::string& text) {
  SLstr<kStatusLineChars> s;
  s = text.substr(0, kStatusLineChars);
  fB_net_textmeldung(*s.s());
}

}  // namespace

// Reuses the living list or makes one, so lines gather in a single list. It does not ask whether
// the local player exists; fB_net_textmeldung does that.
void fB_xNETstatus(TXslString& text) {
  o_NETstatus* s = firstOf<o_NETstatus>("NETstatus");
  if (!s) s = static_cast<o_NETstatus*>(SL_newByName("NETstatus"));
  if (s) SL_call(s, slot_status_type, text);
}

// While the local slot is empty the message is dropped, not kept for later.
void fB_net_textmeldung(TXslString& text) {
  if (localPlayerExists()) fB_xNETstatus(text);
}

void fB_net_spieler_x_dazugekommen(TXslString& name) {
  textMessage("Spieler " + SL_strview(&name) + " ist dazugekommen!");
}
void fB_net_spieler_x_neu_erstellt(TXslString& name) {
  textMessage("Spieler " + SL_strview(&name) + " ist neu erstellt!");
}
void fB_net_spieler_x_verabschiedet(TXslString& name) {
  textMessage("Spieler " + SL_strview(&name) + " hat das Spiel verlassen!");
}

int fA_isXNetStatusAllowed() { return 1; }

// Has to be called again for each frame the table should stay. The request is set after creation
// because the init does not set it, and a table without one ends at its first step.
void fA_show_net_status() {
  auto* s = firstOf<o_net_status>("net_status");
  if (!s) s = static_cast<o_net_status*>(SL_newByName("net_status"));
  if (s) s->anfrage = 1;
}

void fA_show_select_team() {
  auto* s = firstOf<o_net_showteam>("net_showteam");
  if (!s) s = static_cast<o_net_showteam*>(SL_newByName("net_showteam"));
  if (s) s->anfrage = 1;
}

void fA_killEvents() {
  for (const char* name : {"neteventInit", "neteventInit_Recieved"})
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i);) {
      // The index moves on only past objects that stay. After SL_die the loop counts on the killed
      // object leaving the enumeration and the next one taking its index; raising i there too
      // would skip that one.
      if (!GLslcppObjectIsA(o, name)) {
        ++i;
        continue;
      }
      SL_die(o);
    }
}

// Touches the first neteventInit found and no other message class; with none there it does
// nothing.
void fA_resetAllNetEvents() {
  if (auto* e = firstOf<o_netmessage>("neteventInit")) e->received = 0;
}

// The log gets the full text whether or not a player exists; the screen line may be cut or
// dropped. The text goes in as an argument, so a percent sign in it is not read as a format.
void GLnetNotice(const std::string& text) {
  D_safelog("ne: %s\n", text.c_str());
  textMessage(text);
}

const char* GLnetTeamName(int team) { return team == -1 ? "-" : team == 0 ? "RED" : "BLUE"; }

void SLregisterNetStatus() {
  // NETstatus stands for the whole set: once it is known, a further call registers nothing.
  if (GLslcppClassFind(GLcrc32("NETstatus"))) return;
  SLclass<o_NETstatus, o_status>("NETstatus", kTextScreenPriority)
      .init<&fA_NETstatus__666init>()
      .method<&fB_NETstatus_saveStatusLogToFile>(slot_status_saveStatusLogToFile)
      .method<&fC_NETstatus_type>(slot_status_type)
      .state<nullptr, &s1_NETstatus_start>("start")
      .add();
  // The class names here must match the strings given to firstOf and SL_newByName above, or the
  // table and the prompt are neither found nor made.
  SLclass<o_net_status, o_base_nocam>("net_status", kTextScreenPriority)
      .init<&fA_net_status__666init>()
      .exit<&fB_net_status_exit>()
      .state<nullptr, &s1_net_status_start>("start")
      .fields(&o_net_status::kopf, &o_net_status::level)
      .add();
  SLclass<o_net_showteam, o_base_nocam>("net_showteam", kTextScreenPriority)
      .init<&fA_net_showteam__666init>()
      .exit<&fB_net_showteam_exit>()
      .state<nullptr, &s1_net_showteam_start>("start")
      .fields(&o_net_showteam::zeile1, &o_net_showteam::zeile2, &o_net_showteam::zeile3, &o_net_showteam::level)
      .add();
  SL_addfunction<&fB_xNETstatus>();
  SL_addfunction<&fB_net_textmeldung>();
  SL_addfunction<&fB_net_spieler_x_dazugekommen>();
  SL_addfunction<&fB_net_spieler_x_neu_erstellt>();
  SL_addfunction<&fB_net_spieler_x_verabschiedet>();
  SL_addfunction<&fA_isXNetStatusAllowed>();
  SL_addfunction<&fA_show_net_status>();
  SL_addfunction<&fA_show_select_team>();
  SL_addfunction<&fA_killEvents>();
  SL_addfunction<&fA_resetAllNetEvents>();
}
