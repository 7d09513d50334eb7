// The network status screens: `NETstatus`, the short-lived list of network messages; `net_status`, the table of
// players with frags, deaths, status and team; `net_showteam`, the prompt for a side in a teamplay game; and the
// free functions that make them and clear the handshake objects.
#pragma once

#include <string>

#include "game/scripts/menu/sl_status.h"

// The message list lives this long after its last message.
inline constexpr float kNetStatusLife = 2.0f;

struct o_NETstatus : o_status {
  float ende;  // level time after which the list goes
};

// The table and the team prompt: drawn in each frame they were asked for, gone the frame after.
struct o_net_status : o_base_nocam {
  CXvec3 farbe;
  int32_t font;
  float x, y;
  int32_t zeilenhoehe;
  SLstr<64> kopf;
  SLref<> level;
  int32_t teamplay;
  int32_t anfrage;  // asked for this frame
};
struct o_net_showteam : o_base_nocam {
  CXvec3 farbe;
  int32_t font;
  float x, y;
  int32_t zeilenhoehe;
  float textX;
  SLstr<32> zeile1, zeile2, zeile3;
  SLref<> level;
  int32_t anfrage;
};

inline constexpr int kNetScreenFont = 3;
inline constexpr float kNetScreenX = 80.0f, kNetScreenY = 30.0f;
// Column offsets of the player table from its x.
inline constexpr float kNetColumnFrags = 170.0f, kNetColumnDeaths = 240.0f, kNetColumnStatus = 370.0f,
                       kNetColumnTeam = 470.0f;

void fB_xNETstatus(TXslString& text);
void fB_net_textmeldung(TXslString& text);
void fB_net_spieler_x_dazugekommen(TXslString& name);
void fB_net_spieler_x_neu_erstellt(TXslString& name);
void fB_net_spieler_x_verabschiedet(TXslString& name);
int fA_isXNetStatusAllowed();
void fA_show_net_status();
void fA_show_select_team();
void fA_killEvents();
void fA_resetAllNetEvents();

// A network message: a log line, and on the screen while the game runs.
void GLnetNotice(const std::string& text);

// The team of a player table value as the table shows it: "-" for none (-1), RED for 0, BLUE otherwise.
const char* GLnetTeamName(int team);

void SLregisterNetStatus();
