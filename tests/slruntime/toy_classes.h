// Toy script classes for the runtime tests and the class-listing check: three in a chain below
// loadsaveobject (priorities 1, 3, 6), one without parent (priority 8); their code writes a run log.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "script/xsl_kit.h"

struct r_link {
  SLref<> who;
  int32_t weight;
  static constexpr auto sl_fields = std::tuple{&r_link::who};
};

struct r_bag {
  int32_t tag;
  SLvec<SLref<>> items;
  static constexpr auto sl_fields = std::tuple{&r_bag::items};
};

struct o_toyA : o_loadsaveobject {
  int32_t hits;
  SLstr<24> label;
  SLref<> target;
  SLvec<SLref<>> friends;
  r_link link;
  r_bag bag;
  int32_t channel;  // an engine handle: -1 after a world load
};
static_assert(sizeof(o_toyA) == 22 * 4);
static_assert(offsetof(o_toyA, hits) == 7 * 4);
static_assert(offsetof(o_toyA, label) == 8 * 4);
static_assert(offsetof(o_toyA, target) == 15 * 4);
static_assert(offsetof(o_toyA, friends) == 16 * 4);
static_assert(offsetof(o_toyA, link) == 17 * 4);
static_assert(offsetof(o_toyA, bag) == 19 * 4);
static_assert(offsetof(o_toyA, channel) == 21 * 4);

struct o_toyB : o_toyA {
  int32_t bonus;
};
static_assert(sizeof(o_toyB) == 23 * 4 && offsetof(o_toyB, bonus) == 22 * 4);

struct o_toyC : o_toyB {
  SLref<o_toyA> buddy;
};
static_assert(sizeof(o_toyC) == 24 * 4 && offsetof(o_toyC, buddy) == 23 * 4);

struct o_toyD : TXslObject {
  int32_t value;
  SLstr<8> label;
};
static_assert(sizeof(o_toyD) == 11 * 4 && offsetof(o_toyD, label) == 8 * 4);

inline constexpr SLslot<int(int)> slot_toyA_hit{5};
inline constexpr SLslot<void()> slot_toyA_describe{6};
inline constexpr SLslot<int()> slot_toyB_bonus{9};

// The toy classes' functions.
o_toyA* fC_toyA__666init(o_toyA* self, int hits);
void fB_toyA__666exit(o_toyA* self);
int fC_toyA_hit(o_toyA* self, int n);
void fB_toyA_describe(o_toyA* self);
void s_toyA_run(o_toyA* self);
void s1_toyA_run(o_toyA* self);
void s1_toyA_rest(o_toyA* self);
int fC_toyB_hit(o_toyB* self, int n);
void fB_toyB__666exit(o_toyB* self);
int fB_toyB_bonus(o_toyB* self);
void s1_toyB_run(o_toyB* self);
void s1_toyC_idle(o_toyC* self);
void s1_toyD_run(o_toyD* self);

namespace toys {

// Lines written by the toy classes' code, in order.
std::vector<std::string>& runLog();
// Optional behaviour of a "run" body / exit, chosen by the test (keyed by label).
using Action = std::function<void(o_toyA*)>;
std::vector<std::pair<std::string, Action>>& stepActions();
std::vector<std::pair<std::string, Action>>& exitActions();
// What the last init saw: label capacity and whether the friends vector variable was set up.
struct InitSeen {
  int labelCapacity = -1;
  int bagTagBefore = -1;
};
InitSeen& initSeen();

void registerToyClasses();
// Makes sure the runtime is up with the toy classes registered (once per process).
void ensureRegistered();

// Creation helpers: init with the label.
o_toyA* makeA(const char* label);
o_toyB* makeB(const char* label);
o_toyC* makeC(const char* label);
o_toyD* makeD(const char* label);

}  // namespace toys
