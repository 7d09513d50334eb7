// Class tables built by the kit: the audit every registered class must pass, is-a tests,
// refused registrations and creation of objects with their header words.
#include <algorithm>
#include <functional>
#include <string>
#include <tuple>

#include "world_fixture.h"

namespace {

using ClassAudit = SlWorld;

TEST_F(ClassAudit, EveryRegisteredClassHasAConsistentTable) {
  ASSERT_GE(GLslcppClassCount(), 5u);
  for (uint32_t i = 1; i <= GLslcppClassCount(); ++i) {
    const TXslClass* c = GLslcppClass(i);
    SCOPED_TRACE(c->name);
    EXPECT_EQ(c->id, GLcrc32(c->name));
    EXPECT_EQ(GLslcppClassFind(c->id), i);
    EXPECT_GE(c->size, 7u);
    ASSERT_GE(c->slots.size(), 4u);
    for (size_t s = 0; s < c->slots.size(); ++s) EXPECT_NE(c->slots[s].fn, nullptr) << "slot " << s;
    EXPECT_NE(c->slots[0].state, 0u) << "slot 0 is the start state";
    // Ancestors: exactly the sorted ids of the parent chain.
    std::vector<uint32_t> chain;
    for (const TXslClass* p = GLslcppClass(c->parent); p; p = GLslcppClass(p->parent)) chain.push_back(p->id);
    std::sort(chain.begin(), chain.end());
    EXPECT_EQ(c->ancestors, chain);
    // Inherited slots stay unless overridden with the same signature; the table only grows.
    if (const TXslClass* p = GLslcppClass(c->parent)) {
      EXPECT_GE(c->size, p->size);
      ASSERT_GE(c->slots.size(), p->slots.size());
      for (size_t s = 4; s < p->slots.size(); ++s) {
        EXPECT_EQ(c->slots[s].signature, p->slots[s].signature) << "slot " << s;
        EXPECT_EQ(c->slots[s].state != 0, p->slots[s].state != 0) << "slot " << s;
      }
    }
    // statefind answers every state of the table, and -1 for others.
    for (size_t s = 0; s < c->slots.size(); ++s)
      if (c->slots[s].state) {
        EXPECT_EQ(c->statefind(c->slots[s].stateCrc), int(s));
      }
    EXPECT_EQ(c->statefind(GLcrc32("no such state")), -1);
    EXPECT_EQ(c->statefind(kSlStartCrc), 0);
  }
}

TEST_F(ClassAudit, ToyTablesKeepParentSlotsAndAppendNewOnes) {
  const TXslClass* a = GLslcppClass(SLclassIndex<o_toyA>);
  const TXslClass* b = GLslcppClass(SLclassIndex<o_toyB>);
  const TXslClass* c = GLslcppClass(SLclassIndex<o_toyC>);
  const TXslClass* d = GLslcppClass(SLclassIndex<o_toyD>);
  const TXslClass* root = GLslcppClass(kSlClassLoadsaveobject);
  ASSERT_TRUE(a && b && c && d && root);
  EXPECT_EQ(root->name, "loadsaveobject");
  EXPECT_EQ(root->size, 7u);
  EXPECT_EQ(root->slots.size(), 5u);
  EXPECT_EQ(root->slots[4].name, "fB_loadsaveobject_initAfterLoad");

  struct Expect {
    const TXslClass* cls;
    uint32_t words;
    int priority;
    size_t slots;
  } const expected[] = {{a, 22, 1, 9}, {b, 23, 3, 10}, {c, 24, 6, 11}, {d, 11, 8, 5}};
  for (const Expect& e : expected) {
    EXPECT_EQ(e.cls->size, e.words) << e.cls->name;
    EXPECT_EQ(e.cls->priority, e.priority) << e.cls->name;
    EXPECT_EQ(e.cls->slots.size(), e.slots) << e.cls->name;
  }
  EXPECT_EQ(a->slots[4].fn, root->slots[4].fn);  // initAfterLoad inherited
  EXPECT_EQ(a->slots[5].name, "fC_toyA_hit");
  EXPECT_EQ(b->slots[5].name, "fC_toyB_hit");  // overridden in place
  EXPECT_EQ(b->slots[6].fn, a->slots[6].fn);   // describe inherited
  EXPECT_EQ(b->slots[8].fn, a->slots[8].fn);   // state "rest" inherited
  EXPECT_NE(b->slots[7].fn, a->slots[7].fn);   // state "run" redefined, same slot
  EXPECT_EQ(b->slots[9].name, "fB_toyB_bonus");
  EXPECT_EQ(c->slots[10].name, "s_toyC_idle");
  EXPECT_EQ(a->slots[0].fn, root->slots[0].fn);  // the empty start is inherited
  EXPECT_EQ(d->parent, 0u);
  EXPECT_TRUE(d->ancestors.empty());
  ASSERT_EQ(a->resetOnLoad.size(), 1u);
  EXPECT_EQ(a->resetOnLoad[0].word, 21u);
  EXPECT_EQ(a->resetOnLoad[0].value, 0xFFFFFFFFu);
}

TEST_F(ClassAudit, RefusesADuplicateClassAndBadTables) {
  const uint32_t count = GLslcppClassCount();
  using ClassD = SLclass<o_toyD, void>;
  using ClassB = SLclass<o_toyB, o_toyA>;
  EXPECT_THROW(ClassD("toyA", 1).add(), testsupport::CrashError);
  EXPECT_THROW(ClassD("toyE", 1).slots(7).add(), testsupport::CrashError);  // count checked
  // A method must take the next free slot or override one of its own signature.
  EXPECT_THROW(SLclass<o_toyB>("toyF", 1).method<&fB_toyB_bonus>(SLslot<int()>{12}), testsupport::CrashError);
  EXPECT_THROW(ClassB("toyG", 1).method<&fB_toyB_bonus>(SLslot<int()>{5}), testsupport::CrashError);
  EXPECT_EQ(GLslcppClassCount(), count);
}

// Records whose references are declared or not: in the record, in an array, in a record with its own fields.
struct r_toyPair {
  SLref<> first;
  int32_t count;
  static constexpr auto sl_fields = std::tuple{&r_toyPair::first};
};
struct o_toyRefs : o_toyA {
  SLref<> own;
  SLarr<SLref<>, 2> pair;
  r_toyPair record;
};
static_assert(sizeof(o_toyRefs) == 27 * 4);

// A reference the class does not declare would be saved as a fix-up in a word the loader takes as plain (every
// save of a world holding one refused) and never unlinked when its holder dies: the registration refuses it.
TEST_F(ClassAudit, RefusesAClassWithATrackedReferenceItDoesNotDeclare) {
  using Refs = SLclass<o_toyRefs, o_toyA>;
  struct Case {
    const char* name;
    std::function<Refs&(Refs&)> declare;
    const char* fault;  // null: accepted
  } const cases[] = {
      {"toyRefs1", [](Refs& c) -> Refs& { return c.fields(&o_toyRefs::pair, &o_toyRefs::record); },
       "SL: Klasse toyRefs1: Referenz in Wort 22 nicht als Feld erklaert"},
      {"toyRefs2", [](Refs& c) -> Refs& { return c.fields(&o_toyRefs::own, &o_toyRefs::record); },
       "SL: Klasse toyRefs2: Referenz in Wort 23 nicht als Feld erklaert"},
      {"toyRefs3", [](Refs& c) -> Refs& { return c.fields(&o_toyRefs::own, &o_toyRefs::pair); },
       "SL: Klasse toyRefs3: Referenz in Wort 25 nicht als Feld erklaert"},
      {"toyRefs4", [](Refs& c) -> Refs& { return c.fields(&o_toyRefs::own, &o_toyRefs::pair, &o_toyRefs::record); },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t count = GLslcppClassCount();
    Refs cls(c.name, 1);
    try {
      c.declare(cls).add();
      EXPECT_EQ(c.fault, nullptr) << "registered";
      EXPECT_EQ(GLslcppClassCount(), count + 1);
    } catch (const testsupport::CrashError& e) {
      ASSERT_NE(c.fault, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
      EXPECT_EQ(GLslcppClassCount(), count);
    }
  }
}

TEST_F(ClassAudit, IsAAnswersForSelfAncestorsAndNothingElse) {
  TXslObject* a = toys::makeA("a");
  TXslObject* b = toys::makeB("b");
  TXslObject* c = toys::makeC("c");
  TXslObject* d = toys::makeD("d");
  TXslObject* dead = toys::makeA("dead");
  const uint32_t deadHandle = SL_handle(dead);
  SL_die(dead);
  const uint32_t lso = GLcrc32("loadsaveobject"), A = GLcrc32("toyA"), B = GLcrc32("toyB"), C = GLcrc32("toyC"),
                 D = GLcrc32("toyD");
  struct Case {
    const TXslObject* o;
    uint32_t id;
    bool isA;
  } const cases[] = {
      {a, A, true},  {a, lso, true},      {a, B, false},       {a, D, false},    {b, B, true},
      {b, A, true},  {b, lso, true},      {b, C, false},       {c, C, true},     {c, B, true},
      {c, A, true},  {c, lso, true},      {c, D, false},       {d, D, true},     {d, lso, false},
      {d, A, false}, {nullptr, A, false}, {nullptr, 0, false}, {dead, A, false}, {SL_resolve(deadHandle), A, false},
  };
  for (const Case& k : cases) EXPECT_EQ(GLslcppObjectIsA(k.o, k.id), k.isA) << std::hex << k.id;
  EXPECT_TRUE(GLslcppObjectIsA(c, "toyA"));
  EXPECT_EQ(GLslcppObjectType(b), B);
  EXPECT_EQ(GLslcppObjectType(nullptr), 0u);
}

TEST_F(ClassAudit, CreationSetsHeaderWordsAndBuildsFieldsBeforeInit) {
  toys::initSeen() = {};
  o_toyC* c = SL_new<o_toyC>(5);
  const TXslClass* cls = GLslcppClass(SLclassIndex<o_toyC>);
  EXPECT_EQ(c->vt, SLclassIndex<o_toyC>);
  EXPECT_EQ(toys::initSeen().labelCapacity, 24);  // the string was built before init ran
  EXPECT_EQ(c->hits, 5);
  EXPECT_EQ(c->stateCrc, GLcrc32("run"));  // init switched to "run"
  EXPECT_EQ(c->state, cls->slots[7].state);
  EXPECT_EQ(c->stepTime, 0u);
  EXPECT_EQ(c->flags, 0u);
  EXPECT_EQ(c->backrefs, 0u);
  EXPECT_EQ(c->label.capacity, 24);
  EXPECT_EQ(c->friends.size(), 0);
  EXPECT_EQ(GLslcppEnumObject(GLslcppObjectCount() - 1), c);

  TXslObject* raw = SL_create(SLclassIndex<o_toyD>);
  EXPECT_EQ(raw->stateCrc, kSlStartCrc);
  EXPECT_EQ(raw->state, GLslcppClass(kSlClassLoadsaveobject)->slots[0].state);
  EXPECT_EQ(reinterpret_cast<o_toyD*>(raw)->label.capacity, 8);
  EXPECT_EQ(GLslcppEnumObject(-1), nullptr);
  EXPECT_EQ(GLslcppEnumObject(GLslcppObjectCount()), nullptr);
}

TEST_F(ClassAudit, InitWithOtherArgumentsIsRefused) {
  EXPECT_THROW(SL_new<o_toyA>(1.5f), testsupport::CrashError);
  EXPECT_THROW(SL_new<o_toyD>(3), testsupport::CrashError);
  EXPECT_EQ(GLslcppObjectCount(), 0);
}

TEST_F(ClassAudit, SlotCallsReachTheOverride) {
  o_toyA* a = toys::makeA("a");
  o_toyB* b = toys::makeB("b");
  EXPECT_EQ(SL_call(a, slot_toyA_hit, 3), 3);
  EXPECT_EQ(SL_call(b, slot_toyA_hit, 3), 6);
  b->bonus = 11;
  EXPECT_EQ(SL_call(b, slot_toyB_bonus), 11);
  SL_call(b, slot_toyA_describe);
  EXPECT_EQ(takeLog(), Log{"A:b"});
  // A slot the class does not have, or one of another signature, is a fatal error.
  EXPECT_THROW(SL_call(a, slot_toyB_bonus), testsupport::CrashError);
  EXPECT_THROW(SL_call(a, SLslot<int()>{5}), testsupport::CrashError);
  try {
    SL_call(static_cast<TXslObject*>(nullptr), slot_toyA_hit, 1);
    FAIL();
  } catch (const testsupport::CrashError& e) {
    EXPECT_STREQ(e.what(), "SL_ptr==NULL");
  }
}

}  // namespace
