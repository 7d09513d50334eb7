// The running level's speech queue: one spoken sample at a time, by priority, with a waiting list whose entries
// expire, and enemy speech held back while the level talks.
#pragma once

#include "game/scripts/world/sl_level.h"

// The method bodies of `levelTest` (registered with the class in sl_leveltest.cpp).
void fB_levelTest_gegner_samples_sperren(o_levelTest* self);
void fB_levelTest_gegner_samples_erlauben(o_levelTest* self);
void fE_levelTest_spiele_sprach_sample(o_levelTest* self, int sample, int priority, float maxWait);
void fD_levelTest_welches_sprachsample_wird_gespielt(o_levelTest* self, int& sample, int& priority);
void fD_levelTest_sprachsample_starten(o_levelTest* self, int sample, int priority);
void fE_levelTest_sprachsample_auf_warteliste_setzen(o_levelTest* self, int sample, int priority, float maxWait);
void fB_levelTest_sample_warteliste_abarbeiten(o_levelTest* self);

// Enemy speech is held back this long past the level clock while the level talks.
inline constexpr float kEnemySpeechBlockSeconds = 255.0f;
