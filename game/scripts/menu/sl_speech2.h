// The speech channels `speech2`: five channels that keep enemies from talking over each other. An enemy asks to
// speak a kind (1..10) of its speech definition; a granted channel plays one of the kind's samples at the enemy.
//
// The enemy record's speech definition (the factory fills it from the definition's keys; kind k is entry k - 1):
//   speechSetting1   the enemy's own channel count (channels 1..count; 0: it shares the channels)
//   speechSetting2/3 unused
//   speechTable1     the kind is enabled
//   speechTable2     the remaining count (0: plays once); below 1 after a play the kind is disabled
//   speechTable3     1: the sample is chosen at random, else in turn
//   speechTable4..6  the kind's three samples (0: none)
//   speechTableSpare the last play time (milliseconds of game time; no key fills it)
//   speechTable7     the next sample in turn
//   speechTable8     the minimum interval in seconds (a play within interval + 2 s of the last is dropped)
//   speechTable9..11 unused
#pragma once

#include "game/scripts/root/sl_root.h"
#include "script/xsl_kit.h"

inline constexpr int kSpeechChannels = 5;
inline constexpr float kSpeechChannelStale = 15.0f;  // a channel busy longer than this counts as free

struct o_speech2 : o_loadsaveobject {
  float channelTime[kSpeechChannels];  // when each channel started (0 free; the level's lock sets it ahead)
  int32_t channelOwner[kSpeechChannels];
  int32_t kind;
  r_vector position;
  SLref<> enemy;
  int32_t granted;  // the channel kanal_frei gave, 0 none
  SLref<> level;    // the level object the channels belong to
};

inline constexpr SLslot<int()> slot_speech2_kanal_frei{5};
inline constexpr SLslot<void()> slot_speech2_speech_check{6};
inline constexpr SLslot<void(int, r_vector&, TXslObject*)> slot_speech2_play_snd{7};

void SLregisterSpeech2();
