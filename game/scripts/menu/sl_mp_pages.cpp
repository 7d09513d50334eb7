// The multiplayer pages of the 3D menu. They edit the network words of the options object and list what the
// session layer finds; what a chosen line leads to (hosting, joining, the next page) is the controller's.
#include "game/scripts/menu/sl_mp_pages.h"

#include <algorithm>
#include <string>

#include "core/xcrc32.h"
#include "game/scripts/menu/sl_menu_scene.h"
#include "game/scripts/menu/sl_options.h"
#include "game/natives/sl_func.h"
#include "natives/xsl_natives.h"
#include "network/xnetwork.h"
#include "platform/text_1252.h"

namespace {

// Builds the multiplayer pages on the shared menu parent: an init turns a table of German and
// English lines into 3D texts, and the create, options and join pages then redraw their changing
// lines every frame from their own fields and the options object. Choices are written straight
// back to that object, so the pages hand each other nothing directly. The join page first has to
// make the network client; only then does it poll the session list, scroll it and remember a
// chosen row. Small decoration objects hold a reference to their page and end themselves once it
// reads null. The last function registers the classes, and the slot numbers it binds are those the
// pages call each other's steps through.
struct TXmpLine {
  const char* german;
  const char* english;
  int kind;  // 0 selectable, 2 title, 3 fixed
};

// Gives null when the reference is empty or holds some other class, so each caller tests the
// result before touching a network word.
o_options* optionsOf(o_menu_parent3d* self) {
  TXslObject* o = self->options;
  return o && GLslcppObjectIsA(o, "options") ? static_cast<o_options*>(o) : nullptr;
}

// Title at 4.0, line n at 3 - n; every line needs a text, or the list would end before it.
template <size_t N>
void mpFillLines(o_menu_parent3d* self, const TXmpLine (&lines)[N], int firstLine, int lastLine) {
  self->firstLine = firstLine;
  self->lastLine = lastLine;
  r_cmText3d r{};
  // Row 0 goes to 4.0, row 1 to 2.0 and row 5 to -2.0, so one row's height stays free below the
  // title.
  for (size_t n = 0; n < N; ++n)
    GLmenuSetLine(r, int(n), lines[n].german, lines[n].english, lines[n].kind, n == 0 ? 4.0f : 3.0f - float(n));
  SL_call(self, slot_menu_parent3d_createMenuText3d, r);
}

// A line outside the table or without a text object is passed over, so pages may write their lines
// without checking which of them exist.
void mpSetLine(o_menu_parent3d* self, int line, const std::string& text) {
  if (line < 0 || line >= kMenuLines) return;
  if (o_menuText3d* l = self->menuTexts[line]) l->text = text;
}

template <class S>
void mpLanguageText(S& out, const char* german, const char* english) {
  // The literals are UTF-8, in which Ü takes two bytes. The conversion comes before the
  // upper-casing so that fB_strupper meets one byte per letter.
  out = platform::utf8ToWindows1252(GLmenuLanguage() == 1 ? german : english);
  fB_strupper(out.s());
}

// Goes by way of a script string because fB_strupper works on those. The callers here pass at most
// 64 characters, well inside the 254.
std::string upper(std::string text) {
  SLstr<254> s;
  s = text;
  fB_strupper(s.s());
  return s.str();
}

// The cursor mark after a name being typed: toggled whenever the phase, at twice the frame time, passes 1.
void blink(float& phase, int32_t& markShown) {
  // With frames of 0.2 s the phase runs 0.4, 0.8, 1.2 and the mark toggles on the third frame, so
  // it changes a little over every half second.
  phase += 2.0f * SL_curdeltatime;
  if (phase <= 1.0f) return;
  // The overshoot is dropped, not carried over, so one very long frame still toggles the mark
  // once.
  phase = 0;
  markShown = markShown ? 0 : 1;
}

// ---------------------------------------------------------------- decorations

template <class D>
D* decorInit(D* self, TXslObject* page, uint32_t model, float sx, float sy, float sz) {
  // Slot 1 of the parent class is called by hand, and before the fields are set, so nothing it
  // writes can replace the page, model and scale given here.
  reinterpret_cast<TXslObject* (*)(TXslObject*)>(GLslcppClass(SLclassIndex<o_base_nocam>)->slots[1].fn)(self);
  self->page = page;
  self->model = GLmenuModel(model);
  self->scale = {sx, sy, sz};
  return self;
}
// The frames stand at the cursor's depth, where one unit is one line step: a depth of 0.1 would lie before the
// menu camera's near plane and never show.
o_multiCreateInputArea* fB_multiCreateInputArea__666init(o_multiCreateInputArea* self, TXslObject* page) {
  decorInit(self, page, kMpInputFrameModel, 1.0f, 1.0f, 1.0f);
  self->position.z = kMenuObjectDepth;
  return self;
}
o_multiOptionsArea* fB_multiOptionsArea__666init(o_multiOptionsArea* self, TXslObject* page) {
  decorInit(self, page, kMpOptionsFrameModel, 1.0f, 1.0f, 1.0f);
  self->position.z = kMenuObjectDepth;
  return self;
}
// The position only places the model. Clicks are tested against fixed cursor ranges in
// fB_multiJoinMenu3d_einer_der_pfeile_angeklickt, so moving an arrow means changing both places.
o_multiJoinAreaO* fB_multiJoinAreaO__666init(o_multiJoinAreaO* self, TXslObject* page) {
  decorInit(self, page, kMpArrowUpModel, 4.0f, 3.0f, 1.0f);
  self->position.y = -2.0f;
  self->position.z = 8.5f;
  return self;
}
o_multiJoinAreaU* fB_multiJoinAreaU__666init(o_multiJoinAreaU* self, TXslObject* page) {
  decorInit(self, page, kMpArrowDownModel, 4.0f, 3.0f, 1.0f);
  self->position.y = 3.5f;
  self->position.z = 8.5f;
  return self;
}
void fB_mpDecor_initAfterLoad(o_mpDecor*) {}
// Runs as the start state of all four decorations. While the page reference is set it does
// nothing; when it reads null the object kills itself, so a page need not clear away its frame.
void s1_mpDecor_start(o_mpDecor* self) {
  if (self->page) return;
  SL_die(self);
  SL_exit();
}

// The decorations differ only in type, name and init, so the shared start state and the registered
// page field come from this one place.
template <class D, auto Init>
void registerDecor(const char* name) {
  SLclass<D, o_base_nocam>(name, 1)
      .template init<Init>()
      .template state<nullptr, &s1_mpDecor_start>("start")
      .template method<&fB_mpDecor_initAfterLoad>(slot_initAfterLoad)
      .fields(&D::page)
      .slots(5)
      .add();
}

// ---------------------------------------------------------------- multiplayer page

constexpr TXmpLine kMultiLines[] = {{"- NETZWERKSPIEL -", "- MULTIPLAYER -", 2},
                                    {"SPIEL ERSTELLEN", "CREATE GAME", 0},
                                    {"MITSPIELEN", "JOIN A GAME", 0},
                                    {"OPTIONEN", "OPTIONS", 0},
                                    {"CHARAKTER", "CHARAKTER", 0},
                                    {"ZURÜCK", "BACK", 0}};

o_multiplayerMenu3d* fB_multiplayerMenu3d__666init(o_multiplayerMenu3d* self, int firstActive) {
  GLmenuParentInit(self, firstActive);
  mpFillLines(self, kMultiLines, 1, 5);
  return self;
}

// ---------------------------------------------------------------- create page

constexpr int kCreateNameLine = 2;
// Row 2 holds a blank as a placeholder for the name, and its index has to agree with
// kCreateNameLine.
constexpr TXmpLine kCreateLines[] = {{"- SPIEL ERSTELLEN -", "- CREATE GAME -", 2},
                                     {"SPIELNAME EINGEBEN:", "INPUT SERVERNAME:", 3},
                                     {" ", " ", 3},
                                     {"ARENA WÄHLEN", "CHOOSE MAP", 0},
                                     {"SERVER ERSTELLEN", "CREATE SERVER", 0},
                                     {"ZURÜCK", "BACK", 0}};

o_multiCreateMenu3d* fB_multiCreateMenu3d__666init(o_multiCreateMenu3d* self, int firstActive) {
  GLmenuParentInit(self, firstActive);
  // Drops keys pressed before the page opened, which would otherwise be typed into the game name.
  fA_syskbdflush();
  self->inputArea = SL_new<o_multiCreateInputArea, TXslObject*>(self);
  if (const o_options* o = optionsOf(self)) self->name = o->net_servername.str();
  fB_strupper(self->name.s());
  // Tested after the stored name was copied, so an empty stored name and a missing options object
  // both lead to the default.
  if (self->name.s()->length == 0) self->name = "GAME#";
  mpFillLines(self, kCreateLines, 1, 5);
  // Has to follow mpFillLines, which puts the blank placeholder on this line.
  mpSetLine(self, kCreateNameLine, self->name.str());
  return self;
}
void fB_multiCreateMenu3d_blinken(o_multiCreateMenu3d* self) { blink(self->blinkPhase, self->markShown); }
// fE_getKey edits the name in place, up to 20 characters. Its result value goes in and comes back
// through a local int, and keyResult keeps it from one frame to the next.
void fB_multiCreateMenu3d_getGameName(o_multiCreateMenu3d* self) {
  int result = self->keyResult;
  fE_getKey(*self->name.s(), result, kMpServerNameMax, 0);
  self->keyResult = result;
}
// The keys are read before the line is drawn, so a typed letter shows in the same frame.
void fB_multiCreateMenu3d_do_it_always(o_multiCreateMenu3d* self) {
  SL_call(self, slot_multiCreateMenu3d_blinken);
  SL_call(self, slot_multiCreateMenu3d_getGameName);
  // The mark is added to the shown text only; the name itself never contains it.
  mpSetLine(self, kCreateNameLine, self->name.str() + (self->markShown ? " I" : " "));
  // Stored every frame without a confirming step, so leaving by the last line keeps the typed name
  // too. A name deleted completely is stored empty and comes back as GAME# when the page is next
  // opened.
  if (o_options* o = optionsOf(self)) o->net_servername = self->name.str();
}

// ---------------------------------------------------------------- arena page

constexpr TXmpLine kArenaLines[] = {{"- ARENA WÄHLEN -", "- CHOOSE ARENA -", 2},
                                    {"ARENA 1", "MAP 1", 0},
                                    {"ARENA 2", "MAP 2", 0},
                                    {"ARENA 3", "MAP 3", 0},
                                    {"ZURÜCK", "BACK", 0}};

o_multiChooseEpisodeMenu3d* fB_multiChooseEpisodeMenu3d__666init(o_multiChooseEpisodeMenu3d* self, int firstActive) {
  GLmenuParentInit(self, firstActive);
  mpFillLines(self, kArenaLines, 1, 4);
  return self;
}
// netArena is not among the keys written to options.txt, unlike the server name and the
// connection.
void fC_multiChooseEpisodeMenu3d_episodeSet(o_multiChooseEpisodeMenu3d* self, int arena) {
  if (o_options* o = optionsOf(self)) o->netArena = arena;
}

// ---------------------------------------------------------------- network options page

constexpr TXmpLine kNetOptionLines[] = {{"- NETZWERK OPTIONEN -", "- NETWORK OPTIONS -", 2},
                                        {"VERBINDUNG WÄHLEN:", "CHOOSE CONNECTION:", 3},
                                        {" ", " ", 0},
                                        {"HANDYCAP :", "HANDYCAP :", 0},
                                        {"TEAM PLAY :", "TEAM PLAY :", 0},
                                        {"FRAG LIMIT :", "FRAG LIMIT :", 0},
                                        {"ZURÜCK", "BACK", 0}};

// Asks for names from index 0 until the first null or the tenth entry. With names at 0, 1 and 2
// the loop stops at n = 3, which is then the count.
void fB_multiOptionsMenu3d_getAvailableConnections(o_multiOptionsMenu3d* self) {
  int n = 0;
  for (; n < kMpConnectionsMax; ++n) {
    const char* name = GLnetEnum(n);
    if (!name) break;
    self->connections[n] = GLmpForeignName(name);
  }
  self->connectionCount = n;
}

o_multiOptionsMenu3d* fB_multiOptionsMenu3d__666init(o_multiOptionsMenu3d* self, int firstActive) {
  GLmenuParentInit(self, firstActive);
  self->optionsArea = SL_new<o_multiOptionsArea, TXslObject*>(self);
  // The stored index is taken as it is and may lie beyond the connections found now. The line then
  // stays blank until the next step wraps it to 0.
  if (const o_options* o = optionsOf(self)) self->currentConnection = o->net_connection;
  SL_call(self, slot_multiOptionsMenu3d_getAvailableConnections);
  mpLanguageText(self->offText, "AUS", "OFF");
  mpLanguageText(self->onText, "AN", "ON");
  mpLanguageText(self->redText, "ROT", "RED");
  mpLanguageText(self->blueText, "BLAU", "BLUE");
  mpFillLines(self, kNetOptionLines, 2, 6);
  return self;
}

// Rebuilds the four value lines from the options each frame, so whoever changes a word there need
// not tell this page.
void fB_multiOptionsMenu3d_do_it_always(o_multiOptionsMenu3d* self) {
  const o_options* o = optionsOf(self);
  if (!o) return;
  const int c = self->currentConnection;
  mpSetLine(self, kMpOptConnection,
            c >= 0 && c < self->connectionCount ? GLmpFirstWord(self->connections[c].str()) : "");
  // The word counts tenths taken off: 1 shows as 90%, 5 as 50% and 10 as 0%.
  mpSetLine(self, kMpOptHandicap, "HANDYCAP :  " + std::to_string(100 - o->net_handycap * 10) + "%");
  mpSetLine(self, kMpOptTeamplay, "TEAM PLAY : " + (o->net_teamplay ? self->onText.str() : self->offText.str()));
  mpSetLine(self, kMpOptFragLimit, "FRAG LIMIT : " + std::to_string(o->netFragLimit));
}

// With three connections the index goes 0, 1, 2, 0. With none, 1 >= 0 holds and it stays at 0. The
// new index is stored at once.
void fB_multiOptionsMenu3d_increaseCurrentConnection(o_multiOptionsMenu3d* self) {
  ++self->currentConnection;
  if (self->currentConnection >= self->connectionCount) self->currentConnection = 0;
  if (o_options* o = optionsOf(self)) o->net_connection = self->currentConnection;
}

// Left raises the handicap (less strength) and the frag limit, right lowers them; both wrap.
void netOptionStep(o_multiOptionsMenu3d* self, int by) {
  o_options* o = optionsOf(self);
  if (!o) return;
  // The highlighted line decides which word moves; on the other lines the step changes nothing.
  if (self->activePoint == kMpOptHandicap) {
    o->net_handycap += by;
    // Keeps the word in 1 to 10, the same range fB_loadOptions enforces: 10 + 1 gives 1, and 1 - 1
    // gives 10.
    if (o->net_handycap > 10) o->net_handycap = 1;
    if (o->net_handycap < 1) o->net_handycap = 10;
  }
  if (self->activePoint == kMpOptFragLimit) {
    o->netFragLimit += by;
    // Here 0 belongs to the range, so there are 31 values: 30 + 1 gives 0, and 0 - 1 gives 30.
    if (o->netFragLimit > 30) o->netFragLimit = 0;
    if (o->netFragLimit < 0) o->netFragLimit = 30;
  }
}
void fB_multiOptionsMenu3d_left(o_multiOptionsMenu3d* self) { netOptionStep(self, 1); }
void fB_multiOptionsMenu3d_right(o_multiOptionsMenu3d* self) { netOptionStep(self, -1); }

// ---------------------------------------------------------------- join page

constexpr TXmpLine kJoinLines[] = {{"- MITSPIELEN -", "- JOIN GAME -", 2},
                                   {"VERFÜGBARE SERVER:", "AVAILABLE SERVER:", 3},
                                   {"<LEER>", "<EMPTY>", 0},
                                   {"<LEER>", "<EMPTY>", 0},
                                   {"<LEER>", "<EMPTY>", 0},
                                   {"<LEER>", "<EMPTY>", 0},
                                   {"<LEER>", "<EMPTY>", 0},
                                   {"MITSPIELEN", "JOIN", 0},
                                   {"ZURÜCK", "BACK", 0}};
// Replaces the list when no client could be made. Its way back is row 2 (kMpJoinErrorBack), not
// row 8, so a chosen line number has to be read together with sessionsAvailable.
constexpr TXmpLine kJoinErrorLines[] = {
    {"- MITSPIELEN -", "- JOIN GAME -", 2}, {"VERBINDUNG FEHLERHAFT!", "CONNECTION ERROR!", 0}, {"ZURÜCK", "BACK", 0}};
constexpr float kJoinRefreshSeconds = 0.25f;

o_multiJoinMenu3d* fB_multiJoinMenu3d__666init(o_multiJoinMenu3d* self, int firstActive) {
  GLmenuParentInit(self, firstActive);
  fA_syskbdflush();
  mpLanguageText(self->emptyText, "<LEER>", "<EMPTY>");
  // Marks the rows empty before the client is tried, so that on the error page too selecting a
  // server finds none.
  for (int i = 0; i < kMpJoinRows; ++i) self->lineSession[i] = -1;
  const o_options* o = optionsOf(self);
  const std::string player = o ? GLnetCleanName(o->net_clientname.str().c_str(), 64) : std::string();
  if (o && GLnetClientCreate(o->net_connection, player.c_str())) {
    // Has to be set before the list call below, which returns at once while it is 0. The lines
    // must be filled first as well, since the list writes its names over them.
    self->sessionsAvailable = 1;
    mpFillLines(self, kJoinLines, 1, kMpJoinBack);
    SL_call(self, slot_multiJoinMenu3d_listAvailableServer);
    return self;
  }
  // Reached when the client could not be made or there is no options object; the network is
  // stopped before the error lines appear.
  GLnetStop();
  self->sessionsAvailable = 0;
  mpFillLines(self, kJoinErrorLines, 1, kMpJoinErrorBack);
  return self;
}

// Fills the five rows from the offset on and offers the arrows that lead somewhere.
void fB_multiJoinMenu3d_listAvailableServer(o_multiJoinMenu3d* self) {
  if (!self->sessionsAvailable) return;
  for (int row = 0; row < kMpJoinRows; ++row) {
    // With offset 2 and four sessions in all, rows 0 and 1 show sessions 2 and 3, and rows 2 to 4
    // get -1 and the empty text.
    const int session = self->offset + row;
    const char* name = GLnetClientList(session);
    self->lineSession[row] = name ? session : -1;
    mpSetLine(self, kMpJoinFirstRow + row, name ? GLmpForeignName(name) : self->emptyText.str());
  }
  SL_call(self, slot_multiJoinMenu3d_pfeile_ein_ausschalten);
}

void fB_multiJoinMenu3d_pfeile_ein_ausschalten(o_multiJoinMenu3d* self) {
  // Looks at the first session below the visible rows: with offset 0 that is index 5, so the arrow
  // appears from the sixth session on.
  const bool down = GLnetClientList(self->offset + kMpJoinRows) != nullptr;
  const bool up = self->offset > 0;
  // An arrow is made only if none stands. This runs with every refresh and would otherwise add
  // another model each time.
  if (down && !self->arrowDown) self->arrowDown = SL_new<o_multiJoinAreaU, TXslObject*>(self);
  if (!down && self->arrowDown) {
    SL_die(self->arrowDown);
    // Cleared along with the kill, because a null reference is what lets a later refresh make the
    // arrow anew and what tells nextServer that there is nothing below.
    self->arrowDown = nullptr;
  }
  if (up && !self->arrowUp) self->arrowUp = SL_new<o_multiJoinAreaO, TXslObject*>(self);
  if (!up && self->arrowUp) {
    SL_die(self->arrowUp);
    self->arrowUp = nullptr;
  }
}

// Adds up frame time and asks the session layer about four times a second. The order matters:
// refresh the list, write the rows, then light the chosen one.
void fB_multiJoinMenu3d_do_it_always(o_multiJoinMenu3d* self) {
  if (!self->sessionsAvailable) return;
  self->refreshTime += SL_curdeltatime;
  if (self->refreshTime < kJoinRefreshSeconds) return;
  self->refreshTime = 0;
  GLnetClientListRefresh();
  SL_call(self, slot_multiJoinMenu3d_listAvailableServer);
  SL_call(self, slot_multiJoinMenu3d_show_active_server);
}

// The chosen session's line stays lit (kind 2, which key moves leave alone).
void fB_multiJoinMenu3d_show_active_server(o_multiJoinMenu3d* self) {
  for (int row = 0; row < kMpJoinRows; ++row) {
    o_menuText3d* l = self->menuTexts[kMpJoinFirstRow + row];
    if (!l) continue;
    // A selectedLine of 0 matches no row, so the whole list goes dark. Only kind 2 is set back to
    // 0; other kinds are left as they are.
    if (kMpJoinFirstRow + row == self->selectedLine)
      l->kind = 2;
    else if (l->kind == 2)
      l->kind = 0;
  }
}

void fC_multiJoinMenu3d_do_select_server(o_multiJoinMenu3d* self, int row) {
  if (row < 0 || row >= kMpJoinRows || self->lineSession[row] < 0) return;
  self->selectedLine = kMpJoinFirstRow + row;
  SL_call(self, slot_multiJoinMenu3d_show_active_server);
}

void fB_multiJoinMenu3d_nextServer(o_multiJoinMenu3d* self) {
  // The arrow's existence serves as the test that a further session exists, so the list cannot
  // scroll past its end as of the last refresh.
  if (!self->arrowDown) return;
  ++self->offset;
  // The choice is kept as a screen line, and after scrolling that line shows another session, so
  // it is dropped.
  self->selectedLine = 0;
  SL_call(self, slot_multiJoinMenu3d_listAvailableServer);
  SL_call(self, slot_multiJoinMenu3d_show_active_server);
}
void fB_multiJoinMenu3d_previousServer(o_multiJoinMenu3d* self) {
  if (self->offset <= 0) return;
  --self->offset;
  self->selectedLine = 0;
  SL_call(self, slot_multiJoinMenu3d_listAvailableServer);
  SL_call(self, slot_multiJoinMenu3d_show_active_server);
}

// 1 when the click was on an arrow (the list scrolled, or would have): the controller then sees no choice.
int fB_multiJoinMenu3d_einer_der_pfeile_angeklickt(o_multiJoinMenu3d* self) {
  const o_cursor3d* c = self->cursor;
  if (!c || !self->sessionsAvailable) return 0;
  // The cast cuts toward zero, so -1.9 becomes -1 and 1.9 becomes 1: heights between -2 and 2,
  // both excluded, pass the test below.
  const int y = int(c->lastY);
  if (y < -1 || y > 1) return 0;
  if (c->lastX >= 6.7f && c->lastX <= 7.11f) {
    SL_call(self, slot_multiJoinMenu3d_nextServer);
    return 1;
  }
  if (c->lastX >= 1.5f && c->lastX <= 1.95f) {
    SL_call(self, slot_multiJoinMenu3d_previousServer);
    return 1;
  }
  return 0;
}

// Replaces the parent's handling of a choice. A click on an arrow ends here without touching
// result; otherwise the active line becomes the result, unless it is 0.
void fB_multiJoinMenu3d_choosed(o_multiJoinMenu3d* self) {
  self->wantIncrease = self->wantDecrease = 0;
  if (SL_call(self, slot_multiJoinMenu3d_einer_der_pfeile_angeklickt)) return;
  if (self->activePoint != 0) self->result = self->activePoint;
}

// Returns 1 when a session was handed over, else 0. With nothing chosen the row is 0 - 2 = -2 and
// is refused. lineSession is tested again because a refresh may have emptied the row since it was
// chosen.
int fB_multiJoinMenu3d_selectServer(o_multiJoinMenu3d* self) {
  const int row = self->selectedLine - kMpJoinFirstRow;
  if (row < 0 || row >= kMpJoinRows || self->lineSession[row] < 0) return 0;
  // Stores the session's index in the list, not the screen line: with offset 3, row 1 stands for
  // session 4.
  if (o_options* o = optionsOf(self)) o->netChosenSession = self->lineSession[row];
  return 1;
}

}  // namespace

// Without a blank, find gives npos and substr takes the whole name, which is then cut to 20. A
// name that starts with a blank gives an empty text.
std::string GLmpFirstWord(const std::string& name) {
  const std::string word = name.substr(0, name.find(' '));
  return upper(word.substr(0, 20));
}

std::string GLmpForeignName(const char* name) { return upper(GLnetCleanName(name, 64)); }

void SLregisterMpPages() {
  registerDecor<o_multiCreateInputArea, &fB_multiCreateInputArea__666init>("multiCreateInputArea");
  registerDecor<o_multiOptionsArea, &fB_multiOptionsArea__666init>("multiOptionsArea");
  registerDecor<o_multiJoinAreaO, &fB_multiJoinAreaO__666init>("multiJoinAreaO");
  registerDecor<o_multiJoinAreaU, &fB_multiJoinAreaU__666init>("multiJoinAreaU");

  SLclass<o_multiplayerMenu3d, o_menu_parent3d>("multiplayerMenu3d", 1)
      .init<&fB_multiplayerMenu3d__666init>()
      .slots(kMenuParentSlots)
      .add();
  // The slot count is one more than the highest slot used, here 15 + 1. The fields call lists the
  // reference and string members and leaves out the plain numbers, as in the other classes here.
  SLclass<o_multiCreateMenu3d, o_menu_parent3d>("multiCreateMenu3d", 1)
      .init<&fB_multiCreateMenu3d__666init>()
      .method<&fB_multiCreateMenu3d_do_it_always>(slot_menu_parent3d_do_it_always)
      .method<&fB_multiCreateMenu3d_blinken>(slot_multiCreateMenu3d_blinken)
      .method<&fB_multiCreateMenu3d_getGameName>(slot_multiCreateMenu3d_getGameName)
      .fields(&o_multiCreateMenu3d::inputArea, &o_multiCreateMenu3d::name)
      .slots(16)
      .add();
  SLclass<o_multiChooseEpisodeMenu3d, o_menu_parent3d>("multiChooseEpisodeMenu3d", 1)
      .init<&fB_multiChooseEpisodeMenu3d__666init>()
      .method<&fC_multiChooseEpisodeMenu3d_episodeSet>(slot_multiChooseEpisodeMenu3d_episodeSet)
      .slots(15)
      .add();
  // Left and right have to stay at slots 14 and 15, where the controller calls them for the other
  // options pages too.
  SLclass<o_multiOptionsMenu3d, o_menu_parent3d>("multiOptionsMenu3d", 1)
      .init<&fB_multiOptionsMenu3d__666init>()
      .method<&fB_multiOptionsMenu3d_do_it_always>(slot_menu_parent3d_do_it_always)
      .method<&fB_multiOptionsMenu3d_left>(slot_multiPage_left)
      .method<&fB_multiOptionsMenu3d_right>(slot_multiPage_right)
      .method<&fB_multiOptionsMenu3d_increaseCurrentConnection>(slot_multiOptionsMenu3d_increaseCurrentConnection)
      .method<&fB_multiOptionsMenu3d_getAvailableConnections>(slot_multiOptionsMenu3d_getAvailableConnections)
      .fields(&o_multiOptionsMenu3d::optionsArea, &o_multiOptionsMenu3d::connections, &o_multiOptionsMenu3d::offText,
              &o_multiOptionsMenu3d::onText, &o_multiOptionsMenu3d::redText, &o_multiOptionsMenu3d::blueText)
      .slots(18)
      .add();
  // Overrides two parent slots, the per-frame step and the handling of a choice; its own run from
  // 14 to 21, hence 22.
  SLclass<o_multiJoinMenu3d, o_menu_parent3d>("multiJoinMenu3d", 1)
      .init<&fB_multiJoinMenu3d__666init>()
      .method<&fB_multiJoinMenu3d_do_it_always>(slot_menu_parent3d_do_it_always)
      .method<&fB_multiJoinMenu3d_choosed>(slot_menu_parent3d_choosed)
      .method<&fB_multiJoinMenu3d_einer_der_pfeile_angeklickt>(slot_multiJoinMenu3d_einer_der_pfeile_angeklickt)
      .method<&fB_multiJoinMenu3d_pfeile_ein_ausschalten>(slot_multiJoinMenu3d_pfeile_ein_ausschalten)
      .method<&fB_multiJoinMenu3d_show_active_server>(slot_multiJoinMenu3d_show_active_server)
      .method<&fC_multiJoinMenu3d_do_select_server>(slot_multiJoinMenu3d_do_select_server)
      .method<&fB_multiJoinMenu3d_listAvailableServer>(slot_multiJoinMenu3d_listAvailableServer)
      .method<&fB_multiJoinMenu3d_nextServer>(slot_multiJoinMenu3d_nextServer)
      .method<&fB_multiJoinMenu3d_previousServer>(slot_multiJoinMenu3d_previousServer)
      .method<&fB_multiJoinMenu3d_selectServer>(slot_multiJoinMenu3d_selectServer)
      .fields(&o_multiJoinMenu3d::arrowUp, &o_multiJoinMenu3d::arrowDown, &o_multiJoinMenu3d::emptyText)
      .slots(22)
      .add();
}
