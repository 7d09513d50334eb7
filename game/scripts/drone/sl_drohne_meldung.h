// The player's orders to the drone (the drone keys and the command panel come here) and the numbered drone
// messages shown in the quick menu's message line.
#pragma once

#include <string>

#include "script/xsl_kit.h"

inline constexpr int kDroneMessages = 26;
// Voice samples of the six spoken orders (commands 19..24).
inline constexpr uint32_t kDroneOrderSamples[6] = {0x20001307, 0x20001303, 0x20001308,
                                                   0x20001309, 0x20001306, 0x2000130A};

// The one entry for orders: commands 19..26 from the drone keys or the panel. Nothing for a null player.
void fC_befehlAnDieDrohne(TXslObject* player, int command);
// Shows message 1..26 in the player's quick menu in the options' language, upper-cased; nothing for a null player.
void fC_drohne_meldung(TXslObject* player, int message);
// Does nothing: delayed messages go through the drone's own list.
void fD_drohne_meldung_t(TXslObject* player, int message, float delay);
void fB_befehlstext_falls_noch_laufend_ausschalten(TXslObject* player);
void fC_befehlstext_sound_im_player_verzeichnen(TXslObject* player, int sound);
void fB_soundStopQuelm(int sound);

// The text of a message as shown: Windows-1252 bytes, upper-cased; empty for numbers outside 1..26.
std::string GLdroneMessageText(int message, bool german);

void SLregisterDroneMessages();
