// Dynamic vectors: capacity steps, the registry, references held in moving elements, nested
// vectors that move with their element, and assignment of vectors and records.
#include <algorithm>
#include <random>
#include <string>

#include "world_fixture.h"

namespace {

using Vectors = SlWorld;

template <int N>
struct Words {
  uint32_t w[N];
};

bool registered(const uint32_t* var) {
  const auto& all = GLslcppVectors();
  return std::find(all.begin(), all.end(), var) != all.end();
}

int vectorBackrefs(const TXslObject* o) { return SL_vector_size(o->backrefs); }

template <int Stride>
void checkCapacities() {
  constexpr int g = 1024 / Stride;
  struct Case {
    int count;
    uint32_t capacity;
  } const cases[] = {{0, 0}, {1, g + 1}, {g + 1, g + 1}, {g + 2, 2 * (g + 1)}};
  for (const Case& c : cases) {
    SLlocalvec<Words<Stride>> v;
    v.grow(c.count);
    EXPECT_EQ(v.size(), c.count) << "stride " << Stride;
    EXPECT_EQ(v.off ? SL_vector_header(v.off)->capacity : 0u, c.capacity)
        << "stride " << Stride << " count " << c.count;
    if (v.off) {
      EXPECT_EQ(SL_vector_header(v.off)->stride, uint32_t(Stride));
    }
  }
}

TEST_F(Vectors, CapacityGrowsInStepsOfAboutFourKilobytes) {
  checkCapacities<1>();
  checkCapacities<17>();
  checkCapacities<64>();
  checkCapacities<1025>();
}

TEST_F(Vectors, GrowAndShrinkKeepTheBlockUntilTheCapacityChanges) {
  SLlocalvec<uint32_t> v;
  v.grow(1);
  EXPECT_TRUE(registered(&v.off));
  v[0] = 7;
  const uint32_t first = v.off;
  v.grow(1024);  // 1025 elements still fit
  EXPECT_EQ(v.off, first);
  v.grow(1);  // 1026: a new block, the elements copied
  EXPECT_NE(v.off, first);
  EXPECT_EQ(v[0], 7u);
  EXPECT_EQ(SL_vector_header(v.off)->capacity, 2050u);
  v.shrink(1);  // back to 1025: a smaller block
  EXPECT_EQ(SL_vector_header(v.off)->capacity, 1025u);
  EXPECT_EQ(v[0], 7u);
  v.shrink(1025);  // empty: block freed, variable null, registry entry gone
  EXPECT_EQ(v.off, 0u);
  EXPECT_FALSE(registered(&v.off));
  EXPECT_EQ(v.size(), 0);
}

// Vector blocks are not zeroed when taken: new elements must still read 0 in a block that held old words,
// whether the vector is new, regrows inside its capacity or moves to a bigger block.
TEST_F(Vectors, GrownElementsReadZeroInAReusedBlock) {
  auto fill = [](SLlocalvec<uint32_t>& v) {
    for (int i = 0; i < v.size(); ++i) v[i] = 0xDEADBEEFu;
  };
  uint32_t oldBlock = 0;
  {
    SLlocalvec<uint32_t> old;
    old.grow(1025);
    fill(old);
    oldBlock = old.off;
  }  // freed: its block keeps the old words
  SLlocalvec<uint32_t> v;
  v.grow(3);
  EXPECT_EQ(v.off, oldBlock);  // the freed block is taken again
  for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i], 0u) << "new vector, element " << i;
  fill(v);
  v.shrink(2);
  v.grow(1022);  // back inside the capacity over the old words
  for (int i = 1; i < 1023; ++i) ASSERT_EQ(v[i], 0u) << "regrown, element " << i;
  fill(v);
  v.grow(5);  // 1028: a bigger block
  EXPECT_EQ(v[0], 0xDEADBEEFu);
  for (int i = 1023; i < 1028; ++i) EXPECT_EQ(v[i], 0u) << "moved, element " << i;
}

TEST_F(Vectors, IndexChecksNameTheCount) {
  SLlocalvec<uint32_t> v;
  v.grow(3);
  struct Case {
    int index;
    const char* text;
  } const cases[] = {{3, "SL_index=3<3>"}, {-1, "SL_index=-1<3>"}};
  for (const Case& c : cases) {
    try {
      (void)v[c.index];
      ADD_FAILURE() << c.index;
    } catch (const testsupport::CrashError& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
  SLlocalvec<uint32_t> empty;
  EXPECT_THROW((void)empty[0], testsupport::CrashError);
}

template <int Stride>
std::string growFault(int first, int then) {
  SLlocalvec<Words<Stride>> v;
  try {
    v.grow(first);
    v.grow(then);
  } catch (const testsupport::CrashError& e) {
    return e.what();
  }
  return "";
}

TEST_F(Vectors, SizesPastTheArenaAreRefusedNotWrapped) {
  // 4190212 elements of 1025 words are 4 words past 2^32: a 32-bit size would ask for a block of 7 words.
  EXPECT_NE(growFault<1025>(4190212, 0).find("SL: Speicher voll"), std::string::npos);
  EXPECT_NE(growFault<1025>(1, 4190211).find("SL: Speicher voll"), std::string::npos) << "grown in two steps";
  EXPECT_NE(growFault<1>(0x7FFFFFFF, 0).find("SL: Speicher voll"), std::string::npos);
}

TEST_F(Vectors, SettingTheSameReferenceTwiceLeavesOneBackReference) {
  o_toyA* a = toys::makeA("a");
  o_toyA* t = toys::makeA("t");
  a->target = t;
  a->target = t;
  EXPECT_EQ(vectorBackrefs(t), 1);
  a->target = a->target;
  EXPECT_EQ(vectorBackrefs(t), 1);
  a->target = nullptr;
  EXPECT_EQ(vectorBackrefs(t), 0);
  EXPECT_EQ(t->backrefs, 0u);  // the last back-reference frees the vector
}

TEST_F(Vectors, ExitPastALocalVectorReleasesIt) {
  const size_t before = GLslcppVectors().size();
  o_toyA* t = toys::makeA("t");
  SL_guarded([t] {
    SLlocalvec<SLref<>> local;
    local.grow(3);
    local[1] = t;  // elements lie in the arena: tracked
    EXPECT_EQ(vectorBackrefs(t), 1);
    SL_exit();
  });
  EXPECT_EQ(GLslcppVectors().size(), before);
  EXPECT_EQ(vectorBackrefs(t), 0);
}

TEST_F(Vectors, AReferenceInAnElementFollowsItThroughMoves) {
  o_toyA* holder = toys::makeA("holder");
  o_toyA* t = toys::makeA("t");
  SLvec<SLref<>>& v = holder->friends;
  v.grow(3);
  v[2] = t;
  int k = 2;
  auto check = [&](const char* step) {
    EXPECT_EQ(v[k].get(), t) << step;
    ASSERT_EQ(vectorBackrefs(t), 1) << step;
    EXPECT_EQ(SL_arenaword(t->backrefs)[0], SL_arenaoffset(&v[k])) << step;
  };
  v.grow(1100);  // reallocating growth
  check("grow");
  v.insert(0);
  k = 3;
  check("insert before");
  v.insert(5);  // after it: no move of k
  check("insert after");
  v.remove(1);
  k = 2;
  check("remove before");
  v.shrink(v.size() - 4);  // reallocating shrink
  check("shrink");
  SL_die(t);
  EXPECT_EQ(v[k].h, 0u);
}

TEST_F(Vectors, ANestedVectorStaysRegisteredAtItsNewAddress) {
  o_toyA* t = toys::makeA("t");
  SLlocalvec<r_bag> bags;
  bags.grow(1);
  bags[0].tag = 42;
  bags[0].items.grow(2);
  bags[0].items[1] = t;
  const uint32_t inner = bags[0].items.off;
  EXPECT_TRUE(registered(&bags[0].items.off));
  bags.grow(1100);  // the record moves to a new block
  EXPECT_TRUE(registered(&bags[0].items.off));
  bags.insert(0);  // and up by one element
  EXPECT_EQ(bags[1].tag, 42);
  EXPECT_EQ(bags[1].items.off, inner);  // the nested block itself does not move
  EXPECT_TRUE(registered(&bags[1].items.off));
  EXPECT_EQ(bags[0].items.off, 0u);
  size_t nested = 0;
  for (uint32_t* var : GLslcppVectors()) nested += SL_inarena(var) && var != &t->backrefs;
  EXPECT_EQ(nested, 1u);  // one nested vector, no stale entries
  EXPECT_TRUE(registered(&bags.off));
  SL_die(t);
  EXPECT_EQ(bags[1].items[1].h, 0u);
}

TEST_F(Vectors, AssignedVectorsAndRecordsGetTheirOwnBlocks) {
  o_toyA* a = toys::makeA("a");
  o_toyA* b = toys::makeA("b");
  o_toyA* t = toys::makeA("t");
  b->friends.grow(2);
  b->friends[0] = t;
  a->friends = b->friends;
  EXPECT_NE(a->friends.off, b->friends.off);
  EXPECT_EQ(a->friends.size(), 2);
  EXPECT_EQ(a->friends[0].get(), t);
  EXPECT_EQ(vectorBackrefs(t), 2);

  b->bag.tag = 9;
  b->bag.items.grow(1);
  b->bag.items[0] = t;
  b->link.who = t;
  b->link.weight = 3;
  a->bag = b->bag;
  a->link = b->link;
  EXPECT_EQ(a->bag.tag, 9);
  EXPECT_NE(a->bag.items.off, b->bag.items.off);
  EXPECT_EQ(a->bag.items[0].get(), t);
  EXPECT_EQ(a->link.who.get(), t);
  EXPECT_EQ(a->link.weight, 3);
  EXPECT_EQ(vectorBackrefs(t), 6);
  SL_die(b);
  EXPECT_EQ(vectorBackrefs(t), 3);  // b's references left with b; a's copies stay
  SL_die(t);
  EXPECT_EQ(a->friends[0].h, 0u);
  EXPECT_EQ(a->bag.items[0].h, 0u);
  EXPECT_EQ(a->link.who.h, 0u);
}

TEST_F(Vectors, InsertRemoveAndShrinkConstructAndReleaseElements) {
  o_toyA* holder = toys::makeA("holder");
  o_toyA* t = toys::makeA("t");
  SLvec<SLref<>>& v = holder->friends;
  v.insert(0);  // an empty vector gets its one element
  EXPECT_EQ(v.size(), 1);
  EXPECT_TRUE(registered(&v.off));
  v[0] = t;
  v.grow(3);
  v[3] = t;
  EXPECT_EQ(vectorBackrefs(t), 2);
  v.shrink(2);  // destructs the last two: one of them held t
  EXPECT_EQ(vectorBackrefs(t), 1);
  v.remove(1);
  v.remove(0);  // the last element: block freed
  EXPECT_EQ(v.off, 0u);
  EXPECT_FALSE(registered(&v.off));
  EXPECT_EQ(vectorBackrefs(t), 0);
}

TEST_F(Vectors, CopyThroughADescriptorTracksTheDestination) {
  o_toyA* a = toys::makeA("a");
  o_toyA* b = toys::makeA("b");
  o_toyA* t = toys::makeA("t");
  o_toyA* u = toys::makeA("u");
  b->link.who = t;
  b->link.weight = 4;
  a->link.who = u;
  SL_copy_ur(reinterpret_cast<uint32_t*>(&a->link), reinterpret_cast<const uint32_t*>(&b->link), &SLtraits<r_link>::td,
             2);
  EXPECT_EQ(a->link.who.get(), t);
  EXPECT_EQ(a->link.weight, 4);
  EXPECT_EQ(vectorBackrefs(t), 2);
  EXPECT_EQ(vectorBackrefs(u), 0);
  SL_copy_ur(&a->target.h, &b->link.who.h, &SL_objref_unlink, &SL_objref_relink, 1);
  EXPECT_EQ(a->target.get(), t);
  EXPECT_EQ(vectorBackrefs(t), 3);
}

TEST_F(Vectors, DescriptorsDescribeTheirShapes) {
  EXPECT_EQ(SL_tdwords(&SLtraits<SLstr<64>>::td), 17u);
  EXPECT_EQ(SL_tdwords(&SLtraits<SLarr<SLstr<64>, 10>>::td), 170u);
  EXPECT_EQ(SL_tdwords(&SLtraits<SLvec<SLstr<254>>>::td), 1u);
  EXPECT_EQ(SL_tdwords(&SLtraits<r_bag>::td), 2u);
  EXPECT_EQ(SLtraits<SLref<>>::td.destruct, &SL_objref_clear);
  EXPECT_EQ(objptrdescr.kind, kSlTdVector);
  // Construction writes string capacities inside arrays and records.
  SLlocalvec<SLarr<SLstr<24>, 3>> v;
  v.grow(2);
  EXPECT_EQ(v[1][2].capacity, 24);
  EXPECT_EQ(v[1][2].length, 0);
  std::vector<uint32_t> words(4, 0xFFFFFFFFu);
  SL_initvalue(words.data(), 32, 3);
  EXPECT_EQ(words, (std::vector<uint32_t>{32, 32, 32, 0xFFFFFFFFu}));
}

}  // namespace

namespace {

// The registry as its contract has it: a new block's variable is appended, a freed one's place taken by the
// last entry. Saves write vectors in this order, so the registry must follow it exactly.
struct RegistryModel {
  std::vector<uint32_t*> vars;
  void add(uint32_t* var) { vars.push_back(var); }
  void drop(uint32_t* var) {
    const auto it = std::find(vars.begin(), vars.end(), var);
    ASSERT_NE(it, vars.end());
    *it = vars.back();
    vars.pop_back();
  }
};

}  // namespace

TEST_F(Vectors, RegistryOrderFollowsBirthsAndDeathsOfBlocks) {
  std::mt19937 rng(3);
  std::vector<o_toyA*> holders;
  for (int i = 0; i < 24; ++i) holders.push_back(toys::makeA("h"));
  SLlocalvec<r_bag> bags;  // its nested vectors move whenever its block does
  RegistryModel model;
  for (int step = 0; step < 2500; ++step) {
    if (rng() % 8 == 0) {
      // Growing the bags past their capacity unlinks every nested vector and links it again at its new address.
      const uint32_t before = bags.off;
      const int count = bags.size();
      std::vector<uint32_t*> nested;
      for (int i = 0; i < count; ++i)
        if (bags[i].items.off) nested.push_back(&bags[i].items.off);
      bags.grow(int(1 + rng() % 300));
      if (before == 0) {
        model.add(&bags.off);
      } else if (bags.off != before) {
        for (uint32_t* var : nested) model.drop(var);
        for (int i = 0; i < count; ++i)
          if (bags[i].items.off) model.add(&bags[i].items.off);
      }
      if (bags.size() > 0) {
        SLvec<SLref<>>& items = bags[int(rng() % unsigned(bags.size()))].items;
        if (items.size() == 0) model.add(&items.off);
        items.grow(1);
      }
      ASSERT_EQ(GLslcppVectors(), model.vars) << "step " << step;
      continue;
    }
    o_toyA* h = holders[rng() % holders.size()];
    SLvec<SLref<>>& v = rng() % 2 ? h->friends : h->bag.items;
    const bool wasEmpty = v.size() == 0;
    switch (rng() % 4) {
      case 0:  // past the capacity now and then: the block moves, the entry stays where it is
        v.grow(int(1 + rng() % (rng() % 8 == 0 ? 1500 : 3)));
        if (wasEmpty) model.add(&v.off);
        break;
      case 1:
        if (!wasEmpty) {
          v.shrink(int(1 + rng() % unsigned(v.size())));
          if (v.size() == 0) model.drop(&v.off);
        }
        break;
      case 2:
        if (!wasEmpty) {
          v.remove(int(rng() % unsigned(v.size())));
          if (v.size() == 0) model.drop(&v.off);
        }
        break;
      default:
        if (!wasEmpty) {
          v.shrink(v.size());
          model.drop(&v.off);
        }
        break;
    }
    ASSERT_EQ(GLslcppVectors(), model.vars) << "step " << step;
  }
}

TEST_F(Vectors, BackReferencesStayExactThroughGrowthAndRemovalAtEverySize) {
  std::mt19937 rng(5);
  o_toyA* t = toys::makeA("t");
  o_toyA* holder = toys::makeA("holder");
  SLvec<SLref<>>& v = holder->friends;
  std::vector<uint32_t> expected;  // the slots holding t, in the order their references were set
  auto check = [&](const char* what) {
    ASSERT_EQ(vectorBackrefs(t), int(expected.size())) << what;
    if (expected.empty()) return;
    const TXslVectorHeader* h = SL_vector_header(t->backrefs);
    EXPECT_EQ(h->capacity, SL_vector_capacity_for(h->count, 1)) << what;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), SL_arenaword(t->backrefs))) << what;
  };
  v.grow(2100);
  for (const int upTo : {1, 4, 5, 8, 9, 1025, 1026, 2050, 2051, 2100}) {
    for (int i = int(expected.size()); i < upTo; ++i) {
      v[i] = t;
      expected.push_back(SL_arenaoffset(&v[i]));
    }
    check("growing");
  }
  while (expected.size() > 3) {
    const size_t k = rng() % expected.size();
    for (int i = 0; i < v.size(); ++i)
      if (SL_arenaoffset(&v[i]) == expected[k]) v[i] = nullptr;
    expected.erase(expected.begin() + long(k));
    if (expected.size() % 97 == 0) check("dropping");
  }
  check("dropped");
  SL_die(t);
  for (int i = 0; i < v.size(); ++i) ASSERT_EQ(v[i].h, 0u) << i;
}
