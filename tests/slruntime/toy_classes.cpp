// Toy script classes: the functions and the one registration of the runtime tests' fixture.
#include "toy_classes.h"

namespace toys {

// This and the next three accessors return function-local statics, created on first call and so
// usable during static initialisation; toy code and tests share the one instance.
std::vector<std::string>& runLog() {
  static std::vector<std::string> log;
  return log;
}
std::vector<std::pair<std::string, Action>>& stepActions() {
  static std::vector<std::pair<std::string, Action>> a;
  return a;
}
std::vector<std::pair<std::string, Action>>& exitActions() {
  static std::vector<std::pair<std::string, Action>> a;
  return a;
}
// Holds the values of the latest toyA init; the fixture does not reset it between tests.
InitSeen& initSeen() {
  static InitSeen s;
  return s;
}

namespace {

// Runs the first non-empty action whose key equals the object's label; later entries with that key
// are not reached.
void runActions(std::vector<std::pair<std::string, Action>>& actions, o_toyA* self) {
  const std::string label = self->label.str();
  for (auto& [key, action] : actions)
    if (key == label && action) {
      Action a = action;  // the action may change the list
      a(self);
      // The loop must end here: if the action changed the list, its iterator may dangle.
      return;
    }
}

}  // namespace

}  // namespace toys

using toys::runLog;

o_toyA* fC_toyA__666init(o_toyA* self, int hits) {
  // Both values are read before this function writes anything, so they show what construction left
  // in the object.
  toys::initSeen().labelCapacity = self->label.capacity;
  toys::initSeen().bagTagBefore = self->bag.tag;
  self->hits = hits;
  SL_stateset(self, GLcrc32("run"));
  return self;
}
void fB_toyA__666exit(o_toyA* self) {
  // The suffix tells whether the target reference was still set when the exit ran.
  runLog().push_back("exitA:" + self->label.str() + (self->target ? "+target" : ""));
  toys::runActions(toys::exitActions(), self);
}
int fC_toyA_hit(o_toyA* self, int n) { return self->hits += n; }
void fB_toyA_describe(o_toyA* self) { runLog().push_back("A:" + self->label.str()); }
void s_toyA_run(o_toyA* self) { runLog().push_back("enter:" + self->label.str()); }
void s1_toyA_run(o_toyA* self) {
  // Logged before the action, so the line is there even if the action leaves by an exception.
  runLog().push_back(self->label.str());
  toys::runActions(toys::stepActions(), self);
}
void s1_toyA_rest(o_toyA* self) { runLog().push_back("rest:" + self->label.str()); }

// Doubling tells the two versions apart: from 0 hits, hit(3) gives 6 here and 3 in toyA.
int fC_toyB_hit(o_toyB* self, int n) { return self->hits += 2 * n; }
void fB_toyB__666exit(o_toyB* self) { runLog().push_back("exitB:" + self->label.str()); }
int fB_toyB_bonus(o_toyB* self) { return self->bonus; }
void s1_toyB_run(o_toyB* self) {
  runLog().push_back("B" + self->label.str());
  toys::runActions(toys::stepActions(), self);
}

void s1_toyC_idle(o_toyC* self) { runLog().push_back("idle:" + self->label.str()); }

void s1_toyD_run(o_toyD* self) { runLog().push_back("D" + self->label.str()); }

namespace toys {

void registerToyClasses() {
  SLclass<o_toyA>("toyA", 1)
      .init<&fC_toyA__666init>()
      .exit<&fB_toyA__666exit>()
      .method<&fC_toyA_hit>(slot_toyA_hit)
      .method<&fB_toyA_describe>(slot_toyA_describe)
      .state<&s_toyA_run, &s1_toyA_run>("run")
      .state<nullptr, &s1_toyA_rest>("rest")
      .fields(&o_toyA::label, &o_toyA::target, &o_toyA::friends, &o_toyA::link, &o_toyA::bag)
      .resetOnLoad(&o_toyA::channel, 0xFFFFFFFFu)
      .slots(9)
      .add();
  // hit goes into toyA's slot 5 and replaces it for toyB. bonus takes slot 9, the first past
  // toyA's nine (0 to 8), which makes ten.
  SLclass<o_toyB, o_toyA>("toyB", 3)
      .exit<&fB_toyB__666exit>()
      .method<&fC_toyB_hit>(slot_toyA_hit)
      .state<nullptr, &s1_toyB_run>("run")
      .method<&fB_toyB_bonus>(slot_toyB_bonus)
      .slots(10)
      .add();
  SLclass<o_toyC, o_toyB>("toyC", 6).state<nullptr, &s1_toyC_idle>("idle").fields(&o_toyC::buddy).slots(11).add();
  SLclass<o_toyD, void>("toyD", 8).state<nullptr, &s1_toyD_run>("run").fields(&o_toyD::label).slots(5).add();
}

// Every program that links the toys registers them when the runtime starts.
const bool toysRegistrar = (GLslcppAddClassRegistrar(&registerToyClasses), true);

void ensureRegistered() { GLslcppInit(); }

namespace {
template <class T>
T* labelled(T* o, const char* label) {
  o->label = label;
  return o;
}
}  // namespace

// The 0 is the hits argument of toyA's init, which toyB and toyC also use, having registered none
// of their own.
o_toyA* makeA(const char* label) { return labelled(SL_new<o_toyA>(0), label); }
o_toyB* makeB(const char* label) { return labelled(SL_new<o_toyB>(0), label); }
o_toyC* makeC(const char* label) { return labelled(SL_new<o_toyC>(0), label); }
o_toyD* makeD(const char* label) { return labelled(SL_new<o_toyD>(), label); }

}  // namespace toys
