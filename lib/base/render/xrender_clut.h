// Render front end, colour lookups: the one an 8-bit driver draws through when the game starts it.
#pragma once

// The smallest colour lookup entry (kind 5, class 13) of the opened containers; 0 for none.
unsigned GLrenderClutFind();
// Hands the started driver `driver` that colour lookup when it draws 8-bit pixels: until a colour table is in
// force, its palette is all black. Returns the id handed over (0: none found, or a direct-colour driver).
unsigned GLrenderClutStart(int driver);
