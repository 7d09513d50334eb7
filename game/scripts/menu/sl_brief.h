// The mission briefing before a level (`m_brief`: a model opening, the briefing text typed line by line, closing
// when the world asks) and the end animation after the last level (`ende_anim`, ended by a key or fire).
#pragma once

#include "game/scripts/root/sl_root.h"
#include "script/xsl_kit.h"

struct o_m_brief : o_base_nocam {
  int32_t textId;
  float x, y;
  SLref<> kamera;
  SLref<> licht;
  SLvec<SLref<>> zeilen;
  int32_t zeilenAnzahl;  // lines typed
  int32_t zeilenIndex;   // the next text key
  SLstr<254> zeilenText;
  int32_t schliessen;  // the world asks it to close
  int32_t fertig;      // closed: the world goes on
};
static_assert(sizeof(o_m_brief) == 94 * 4 && offsetof(o_m_brief, textId) == 20 * 4 &&
              offsetof(o_m_brief, kamera) == 23 * 4 && offsetof(o_m_brief, zeilen) == 25 * 4 &&
              offsetof(o_m_brief, zeilenText) == 28 * 4 && offsetof(o_m_brief, schliessen) == 92 * 4 &&
              offsetof(o_m_brief, fertig) == 93 * 4);

struct o_ende_anim : o_base_nocam {
  SLref<> kamera;
  SLref<> licht;
  int32_t fertig;
};
static_assert(sizeof(o_ende_anim) == 23 * 4 && offsetof(o_ende_anim, fertig) == 22 * 4);

inline constexpr SLslot<int(float, float, int)> slot_m_brief_play_anim{5};
inline constexpr SLslot<void()> slot_m_brief_kill_text{6};
// What the world asks: the opening is over (the level may load), close, closed.
inline constexpr SLslot<int()> slot_m_brief_isReady{7};
inline constexpr SLslot<void()> slot_m_brief_close{8};
inline constexpr SLslot<int()> slot_m_brief_isClosed{9};

inline constexpr SLslot<int(float, float, int)> slot_ende_anim_play_anim{5};
inline constexpr SLslot<int()> slot_ende_anim_isDone{6};

// The briefing's text entries are the level number + this.
inline constexpr int kBriefTextBase = 1024;
inline constexpr uint32_t kEndAnimModel = 0xA000FD34u;
// The opening and closing spans of the briefing and end models.
inline constexpr float kBriefOpenEnd = 2.1667f, kBriefCloseStart = 2.2667f, kBriefCloseEnd = 4.4f;
// A typed line waits this long after the one before has finished.
inline constexpr float kBriefLinePause = 0.2f;

// The briefing model of a level.
uint32_t GLbriefModel(int level);

void SLregisterBrief();
