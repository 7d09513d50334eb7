// The multiplayer branch of the 3D menu: the multiplayer page, the pages to create a game (with its arena
// choice), to set the network options, to join a session and to choose and colour one's character, and the
// small models that decorate them (input frames, list arrows, colour sliders, the character preview).
#pragma once

#include <string>

#include "game/scripts/menu/sl_menu_page.h"
#include "game/scripts/root/sl_root.h"

struct o_multiplayerMenu3d : o_menu_parent3d {};

struct o_multiCreateMenu3d : o_menu_parent3d {
  SLref<> inputArea;
  SLstr<32> name;  // the game name, at most 20 characters
  float blinkPhase;
  int32_t markShown;  // the cursor mark " I" after the name
  int32_t keyResult;
};
inline constexpr int kMpServerNameMax = 20;
inline constexpr SLslot<void()> slot_multiCreateMenu3d_blinken{14};
inline constexpr SLslot<void()> slot_multiCreateMenu3d_getGameName{15};

struct o_multiChooseEpisodeMenu3d : o_menu_parent3d {};
inline constexpr SLslot<void(int)> slot_multiChooseEpisodeMenu3d_episodeSet{14};

inline constexpr int kMpConnectionsMax = 10;
struct o_multiOptionsMenu3d : o_menu_parent3d {
  SLref<> optionsArea;
  int32_t currentConnection;
  int32_t connectionCount;
  SLarr<SLstr<64>, kMpConnectionsMax> connections;
  SLstr<8> offText, onText, redText, blueText;
};
// left and right stand where the options pages have theirs, so the controller calls both kinds alike.
inline constexpr SLslot<void()> slot_multiPage_left{14};
inline constexpr SLslot<void()> slot_multiPage_right{15};
inline constexpr SLslot<void()> slot_multiOptionsMenu3d_increaseCurrentConnection{16};
inline constexpr SLslot<void()> slot_multiOptionsMenu3d_getAvailableConnections{17};
// The options page's lines.
inline constexpr int kMpOptConnection = 2, kMpOptHandicap = 3, kMpOptTeamplay = 4, kMpOptFragLimit = 5, kMpOptBack = 6;

inline constexpr int kMpJoinRows = 5;
struct o_multiJoinMenu3d : o_menu_parent3d {
  int32_t sessionsAvailable;  // 1: the client side was made and the list is shown; 0: the error lines
  int32_t offset;             // the session shown on the first row
  float refreshTime;
  int32_t selectedLine;                     // 0 none, else the lit session line 2..6
  SLarr<int32_t, kMpJoinRows> lineSession;  // -1 on an empty row
  SLref<> arrowUp, arrowDown;
  SLstr<16> emptyText;
};
inline constexpr SLslot<int()> slot_multiJoinMenu3d_einer_der_pfeile_angeklickt{14};
inline constexpr SLslot<void()> slot_multiJoinMenu3d_pfeile_ein_ausschalten{15};
inline constexpr SLslot<void()> slot_multiJoinMenu3d_show_active_server{16};
inline constexpr SLslot<void(int)> slot_multiJoinMenu3d_do_select_server{17};
inline constexpr SLslot<void()> slot_multiJoinMenu3d_listAvailableServer{18};
inline constexpr SLslot<void()> slot_multiJoinMenu3d_nextServer{19};
inline constexpr SLslot<void()> slot_multiJoinMenu3d_previousServer{20};
inline constexpr SLslot<int()> slot_multiJoinMenu3d_selectServer{21};
// The join page's lines: the first session row and the two choices below the list.
inline constexpr int kMpJoinFirstRow = 2, kMpJoinJoin = 7, kMpJoinBack = 8;
// The error lines when the client side could not be made.
inline constexpr int kMpJoinErrorBack = 2;

// A decoration of a page: it follows its page and goes with it.
struct o_mpDecor : o_base_nocam {
  SLref<> page;
};
struct o_multiCreateInputArea : o_mpDecor {};
struct o_multiOptionsArea : o_mpDecor {};
struct o_multiJoinAreaO : o_mpDecor {};
struct o_multiJoinAreaU : o_mpDecor {};
// The frames of the create and options pages: ids of the project's own (the item keys hold 0xA000FCB0/B1 and the
// decorations 0xA000FCC0/C1).
inline constexpr uint32_t kMpInputFrameModel = 0x00050DC0u, kMpOptionsFrameModel = 0x00050DC1u;
inline constexpr uint32_t kMpArrowUpModel = 0xA0002334u, kMpArrowDownModel = 0xA0002335u;

// The text before the first blank, at most 20 characters, upper case.
std::string GLmpFirstWord(const std::string& name);
// A session or connection name from elsewhere: control bytes replaced, cut to 64 characters, upper case.
std::string GLmpForeignName(const char* name);

void SLregisterMpPages();
