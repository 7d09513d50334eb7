// Preload list: entry ids with their kinds, loaded once before a level starts. Loading an entry that refers to
// others (animated objects, meshes, levels, cut scenes) adds them, so walking the list to its end loads the whole
// tree; textures are handed to the render driver at once.
#pragma once

#include <cstdint>

struct TXpreloadEntry {
  uint32_t id;
  int32_t type;  // entry kind, -1 while not yet known
};

inline constexpr int kPreloadUnknown = -1;

// Empties the list, makes the render driver let go of its textures and switches the load log off.
void GLpreloadClear();
// Adds id with an unknown type right after the last entry of unknown type (at the end when there is none);
// nothing when listed.
void GLpreloadAdd(unsigned id);
// Adds id with a known type (textures: the option "render_tex_bits" may pick a higher-colour variant; an
// animation frame adds its run of frames). A listed id only gets its type when it had none.
void GLpreloadAddTyped(unsigned id, int type);
int GLpreloadCount();
// The entry i of the list (for tools and tests); false outside the list.
bool GLpreloadEntry(int i, TXpreloadEntry& out);
// True when no entry from i on can still add references (none of type 7, 9, 10, 11 or unknown).
bool GLpreloadNowSimple(int i);
// Loads entry i, hands textures and fonts to the driver and adds what it refers to. Nothing with "nopreload" in
// "GLOPTIONS"; nothing but a log line outside the list.
void GLpreload(int i);

// The reference walk of one kind: called with the entry's id and its data (after the entry header), while the
// entry is held in the cache; it adds what it finds with GLpreloadAdd / GLpreloadAddTyped. Kinds 7, 9 and 10 have
// theirs built in; the cut-scene player registers kind 11.
using TXpreloadWalker = void (*)(unsigned id, const uint8_t* data, unsigned size);
void GLpreloadSetWalker(int type, TXpreloadWalker walker);
// Runs the walk of a kind over entry data held by the caller (validated already); nothing for a kind without one.
void GLpreloadWalk(int type, unsigned id, const uint8_t* data, unsigned size);
