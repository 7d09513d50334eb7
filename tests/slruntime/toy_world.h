// A saved-game world of the toy classes: references in objects, records and vector elements, a vector
// nested in vector elements, strings, two states, one object never stepped. Shared by the image tests,
// the image fuzz target, its seeds and the slimage check.
#pragma once

#include "toy_classes.h"

// A shelf class: a vector of bags, each bag a record holding a vector of references.
struct o_toyE : o_loadsaveobject {
  SLvec<r_bag> shelves;
  SLstr<12> name;
};
static_assert(sizeof(o_toyE) == 12 * 4 && offsetof(o_toyE, name) == 8 * 4);

inline void s1_toyE_watch(o_toyE* self) { toys::runLog().push_back("E" + self->name.str()); }

inline void registerToyE() {
  SLclass<o_toyE>("toyE", 1).state<nullptr, &s1_toyE_watch>("watch").fields(&o_toyE::shelves, &o_toyE::name).add();
}
inline const bool toyERegistrar = (GLslcppAddClassRegistrar(&registerToyE), true);

namespace toys {

struct World {
  o_toyA* alpha;
  o_toyB* beta;
  o_toyC* gamma;
  o_toyD* delta;
  o_toyE* shelf;
};

// Builds the world (after the caller's runtime start) and steps it twice, the delta object never.
inline World buildWorld() {
  ensureRegistered();
  World w{};
  w.alpha = makeA("alpha");
  w.beta = makeB("beta");
  w.gamma = makeC("gamma");
  w.delta = makeD("delta");
  w.delta->value = 77;
  w.shelf = SL_new<o_toyE>();
  w.shelf->name = "shelf";
  SL_stateset(w.shelf, GLcrc32("watch"));
  w.alpha->target = w.beta;
  w.beta->target = w.alpha;
  w.gamma->buddy = w.alpha;
  w.alpha->link.who = w.gamma;
  w.alpha->link.weight = 5;
  w.alpha->friends.push() = w.beta;
  w.alpha->friends.push() = w.gamma;
  w.alpha->bag.tag = 9;
  w.alpha->bag.items.push() = w.delta;
  w.shelf->shelves.grow(2);
  w.shelf->shelves[0].tag = 1;
  w.shelf->shelves[0].items.push() = w.alpha;
  w.shelf->shelves[0].items.push() = w.beta;
  w.shelf->shelves[1].tag = 2;
  w.shelf->shelves[1].items.push() = w.gamma;
  w.beta->bonus = 3;
  w.alpha->channel = 1234;
  SL_stateset(w.gamma, GLcrc32("idle"));
  GLslcppStepObjects(1000, 1, 6);
  GLslcppStepObjects(1750, 1, 6);
  return w;
}

}  // namespace toys
