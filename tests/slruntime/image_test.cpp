// World image: round trips of the toy world, word-for-word resaves, refusals that keep the running world,
// random mutations, saves refused for vectors outside the world, and the settings-store calls.
#include <sys/wait.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "core/xregistry.h"
#include "debug/lib/libmain.h"
#include "quelm_paths.h"
#include "support/temp_dir.h"
#include "toy_world.h"
#include "world_fixture.h"

namespace {

std::string gLogged;
// Replaces the log function during a test and collects its messages, one per line, so that tests
// can search them for a fault text. vsnprintf cuts a message at 999 characters.
void captureLog(const char* fmt, ...) {
  char text[1000];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  gLogged += text;
  gLogged += '\n';
}

class Image : public SlWorld {
 protected:
  void SetUp() override {
    SlWorld::SetUp();
    savedLog_ = D_safelog;
    D_safelog = captureLog;
    gLogged.clear();
  }
  void TearDown() override {
    // The old log function returns before the world is torn down, so messages from that teardown
    // no longer go to the capture.
    D_safelog = savedLog_;
    SlWorld::TearDown();
  }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
  // save the caller goes on with whatever the vector holds.
  static std::vector<uint32_t> save() {
    std::vector<uint32_t> image;
    EXPECT_TRUE(GLslcppSave(image)) << gLogged;
    return image;
  }
  static bool load(const std::vector<uint32_t>& image) { return GLslcppLoad(nullptr, image.data(), image.size() * 4); }
  static TXslImageLayout layoutOf(const std::vector<uint32_t>& image) {
    TXslImageLayout l;
    EXPECT_TRUE(GLslcppImageCheck(nullptr, image.data(), image.size(), l)) << l.fault;
    return l;
  }
  template <class T>
  static T* at(int i) {
    // The cast is not checked, so the caller must know the class of the object at index i from the
    // order in which the world was built.
    return static_cast<T*>(GLslcppEnumObject(i));
  }

  decltype(D_safelog) savedLog_ = nullptr;
};

TEST_F(Image, EmptyWorldSavesAsFourWords) {
  // The first word counts the words that follow it, so an empty world is 3 and then three zeros.
  EXPECT_EQ(save(), (std::vector<uint32_t>{3, 0, 0, 0}));
  EXPECT_TRUE(load({3, 0, 0, 0}));
  EXPECT_EQ(GLslcppObjectCount(), 0);
}

TEST_F(Image, RoundTripKeepsOrderClassesStatesAndWords) {
  const toys::World w = toys::buildWorld();
  struct Seen {
    uint32_t id, crc;
    float stateTime;
    uint32_t flags;
  };
  // Values are copied out, not pointers, because loading replaces the objects. For the same reason
  // the pointers in w are not used after the load; the new objects are fetched by list index.
  std::vector<Seen> before;
  for (int i = 0; i < GLslcppObjectCount(); ++i) {
    const TXslObject* o = GLslcppEnumObject(i);
    before.push_back({GLslcppObjectType(o), o->stateCrc, o->stateTime, o->flags});
  }
  // Without a nonzero time, the later comparison of state times could pass even if the load merely
  // reset them.
  ASSERT_GT(w.alpha->stateTime, 0.0f);
  const std::vector<uint32_t> image = save();
  ASSERT_TRUE(load(image)) << gLogged;

  ASSERT_EQ(GLslcppObjectCount(), int(before.size()));
  for (int i = 0; i < GLslcppObjectCount(); ++i) {
    const TXslObject* o = GLslcppEnumObject(i);
    EXPECT_EQ(GLslcppObjectType(o), before[size_t(i)].id) << i;
    EXPECT_EQ(o->stateCrc, before[size_t(i)].crc) << i;
    EXPECT_EQ(o->stateTime, before[size_t(i)].stateTime) << i;
    EXPECT_EQ(o->stepTime, 0u) << i;
  }
  auto* a = at<o_toyA>(0);
  auto* b = at<o_toyB>(1);
  auto* c = at<o_toyC>(2);
  auto* d = at<o_toyD>(3);
  auto* e = at<o_toyE>(4);
  EXPECT_EQ(a->label.str(), "alpha");
  EXPECT_EQ(a->hits, 0);
  EXPECT_EQ(b->bonus, 3);
  EXPECT_EQ(d->value, 77);
  EXPECT_EQ(d->label.str(), "delta");
  EXPECT_EQ(e->name.str(), "shelf");
  EXPECT_EQ(a->channel, -1) << "engine handles are reset on load";
  // References map to the new objects, wherever they are held.
  EXPECT_EQ(a->target.get(), b);
  EXPECT_EQ(b->target.get(), a);
  EXPECT_EQ(c->buddy.get(), a);
  EXPECT_EQ(a->link.who.get(), c);
  EXPECT_EQ(a->link.weight, 5);
  ASSERT_EQ(a->friends.size(), 2);
  EXPECT_EQ(a->friends[0].get(), b);
  EXPECT_EQ(a->friends[1].get(), c);
  EXPECT_EQ(a->bag.tag, 9);
  ASSERT_EQ(a->bag.items.size(), 1);
  EXPECT_EQ(a->bag.items[0].get(), d);
  ASSERT_EQ(e->shelves.size(), 2);
  EXPECT_EQ(e->shelves[0].tag, 1);
  ASSERT_EQ(e->shelves[0].items.size(), 2);
  EXPECT_EQ(e->shelves[0].items[0].get(), a);
  EXPECT_EQ(e->shelves[0].items[1].get(), b);
  ASSERT_EQ(e->shelves[1].items.size(), 1);
  EXPECT_EQ(e->shelves[1].items[0].get(), c);

  // States run again: first steps get frame time 0.
  std::vector<float> deltas;
  toys::stepActions().emplace_back("alpha", [&](o_toyA*) { deltas.push_back(SL_curdeltatime); });
  toys::stepActions().emplace_back("beta", [&](o_toyA*) { deltas.push_back(SL_curdeltatime); });
  takeLog();
  GLslcppStepObjects(90000, 1, 8);
  // A state's slot entry runs again on the first step after loading.
  EXPECT_EQ(takeLog(), (Log{"enter:alpha", "alpha", "Eshelf", "Bbeta", "idle:gamma"}));
  EXPECT_EQ(deltas, (std::vector<float>{0.0f, 0.0f}));

  // Destroying a loaded object nulls the references to it; the rest hold.
  GLslcppDestroyObject(b);
  EXPECT_EQ(a->target.get(), nullptr);
  EXPECT_EQ(a->friends[0].get(), nullptr);
  EXPECT_EQ(e->shelves[0].items[1].get(), nullptr);
  EXPECT_EQ(e->shelves[0].items[0].get(), a);
  GLslcppDestroyObject(a);
  EXPECT_EQ(c->buddy.get(), nullptr);
  EXPECT_EQ(e->shelves[0].items[0].get(), nullptr);
}

TEST_F(Image, SaveLoadSaveGivesTheSameWords) {
  toys::buildWorld();
  const std::vector<uint32_t> first = save();
  ASSERT_TRUE(load(first)) << gLogged;
  EXPECT_EQ(save(), first);
  ASSERT_TRUE(load(first));
  EXPECT_EQ(save(), first);
}

// A world after much churn: deaths reorder the vector registry, objects referenced from hundreds of slots grow
// their back-reference vectors block after block, and the loaded world then churns on.
TEST_F(Image, AChurnedWorldSavesLoadsAndSavesTheSameWords) {
  toys::buildWorld();
  // The fixed seed makes the run repeat exactly, so a failure can be reproduced.
  std::mt19937 rng(11);
  std::vector<o_toyA*> all;
  for (int i = 0; i < 300; ++i) all.push_back(toys::makeA("x"));
  // Picks a random entry and gives null when it is dead, which a zero vt shows. The callers
  // therefore store null references too, and a step that draws a dead object is skipped.
  auto live = [&]() -> o_toyA* {
    o_toyA* o = all[rng() % all.size()];
    return o->vt ? o : nullptr;
  };
  auto churn = [&](int steps) {
    for (int step = 0; step < steps; ++step) {
      o_toyA* a = live();
      if (!a) continue;
      switch (rng() % 7) {
        case 0:
          a->target = live();
          break;
        case 1:
          for (int k = 0, n = int(1 + rng() % 40); k < n; ++k) a->friends.push() = live();
          break;
        case 2:
          // The size check guards the modulo against zero. The amount lies between 1 and the
          // current size, so the vector can also become empty.
          if (a->friends.size()) a->friends.shrink(int(1 + rng() % unsigned(a->friends.size())));
          break;
        case 3:
          a->bag.items.push() = live();
          break;
        case 4:
          if (a->bag.items.size()) a->bag.items.remove(int(rng() % unsigned(a->bag.items.size())));
          break;
        case 5:
          // About one step in seventy kills an object. The dead pointer stays in the list beside
          // its replacement, so live() keeps drawing it now and then.
          if (rng() % 10 == 0) {
            SL_die(a);
            all.push_back(toys::makeA("y"));
          }
          break;
        default:
          a->friends.insert(0);
          a->friends[0] = all[0]->vt ? all[0] : nullptr;  // one object gathers many referrers
          break;
      }
    }
    // Collecting waits until the loop is over because live() reads vt from dead blocks, and these
    // are held only until the safe point.
    SL_collect();
  };
  churn(8000);
  const std::vector<uint32_t> first = save();
  ASSERT_TRUE(load(first)) << gLogged;
  EXPECT_EQ(save(), first);
  // The load replaced the objects, so the old pointers are dropped and the list is rebuilt from
  // the loaded world, including objects of classes derived from toyA.
  all.clear();
  for (int i = 0; i < GLslcppObjectCount(); ++i)
    if (GLslcppObjectIsA(GLslcppEnumObject(i), "toyA")) all.push_back(at<o_toyA>(i));
  churn(4000);
  const std::vector<uint32_t> second = save();
  ASSERT_TRUE(load(second)) << gLogged;
  EXPECT_EQ(save(), second);
}

TEST_F(Image, ImageShowsFixupsForEveryReferenceAndVector) {
  toys::buildWorld();
  const std::vector<uint32_t> image = save();
  const TXslImageLayout l = layoutOf(image);
  EXPECT_EQ(l.objects.size(), 5u);
  size_t refs = 0, vars = 0;
  // Kinds 0 and 1 are references, held in an object and in a vector. Kinds 2 and 3 are vector
  // variables, again in an object and in a vector.
  for (const TXslImageFixup& f : l.fixups) (f.kind <= 1 ? refs : vars) += 1;
  EXPECT_EQ(vars, l.vectors.size());
  // alpha: target, link.who, friends x2, bag item, shelf items x3, gamma.buddy, beta.target.
  EXPECT_EQ(refs, 10u);
  // Object words 1 and 3 and every fix-up place are written as 0: one world, one image.
  for (const TXslImageObject& o : l.objects) {
    EXPECT_EQ(image[o.pos + 1 + 1], 0u);
    EXPECT_EQ(image[o.pos + 1 + 3], 0u);
  }
  for (const TXslImageFixup& f : l.fixups) {
    // An object's words start after its word count, hence pos + 1. A vector's elements start after
    // four words: length, stride, capacity and count, hence pos + 4.
    const size_t place = f.kind == 0 || f.kind == 2 ? l.objects[f.container].pos + 1 + f.offset
                                                    : l.vectors[f.container].pos + 4 + f.offset;
    EXPECT_EQ(image[place], 0u) << f.kind << " " << f.container << " " << f.offset;
  }
  // The two runs: references per target object in list order, then one entry per vector in order.
  for (size_t k = 0; k < l.fixups.size(); ++k) {
    // With 10 references, entries 0 to 9 must be references with targets that never decrease, and
    // entry 10 must name vector 0, entry 11 vector 1 and so on.
    if (k < refs) {
      EXPECT_LE(l.fixups[k].kind, 1u);
      if (k > 0) {
        EXPECT_LE(l.fixups[k - 1].target, l.fixups[k].target);
      }
    } else {
      EXPECT_GE(l.fixups[k].kind, 2u);
      EXPECT_EQ(l.fixups[k].target, k - refs);
    }
  }
}

// ---------------------------------------------------------------- refusals

struct WorldState {
  int count;
  o_toyA* alpha;
  TXslObject* alphaTarget;
  std::vector<uint32_t> image;
};

// Builds the toy world and keeps one valid image of it with its layout. The tests change copies of
// that image, and the world itself goes on running so that a refused load can be shown to leave it
// intact.
class ImageRefusal : public Image {
 protected:
  void SetUp() override {
    Image::SetUp();
    toys::buildWorld();
    valid_ = save();
    layout_ = layoutOf(valid_);
  }
  // Loads the broken image: refused, logged, and the running world is as it was and still runs.
  void expectRefused(const std::vector<uint32_t>& broken, const std::string& fault, const std::string& what) {
    SCOPED_TRACE(what);
    const int count = GLslcppObjectCount();
    auto* alpha = at<o_toyA>(0);
    TXslObject* target = alpha->target.get();
    // Cleared so that the searches below see the messages of this load alone. An empty fault text
    // means that any reason for the refusal will do.
    gLogged.clear();
    EXPECT_FALSE(load(broken));
    EXPECT_NE(gLogged.find("abgelehnt"), std::string::npos) << gLogged;
    if (!fault.empty()) {
      EXPECT_NE(gLogged.find(fault), std::string::npos) << gLogged;
    }
    EXPECT_EQ(GLslcppObjectCount(), count);
    EXPECT_EQ(at<o_toyA>(0), alpha);
    EXPECT_EQ(alpha->target.get(), target);
    takeLog();
    // Stepping must still produce log entries, which shows that the old world can run and is not
    // merely still listed.
    GLslcppStepObjects(5000, 1, 1);
    EXPECT_FALSE(takeLog().empty());
  }
  std::vector<uint32_t> with(const std::function<void(std::vector<uint32_t>&)>& change) const {
    std::vector<uint32_t> image = valid_;
    change(image);
    return image;
  }
  // Image position of fix-up k's first word.
  size_t fixupPos(size_t k) const { return valid_.size() - 4 * (layout_.fixups.size() - k); }
  size_t firstFixupOfKind(uint32_t kind) const {
    for (size_t k = 0; k < layout_.fixups.size(); ++k)
      if (layout_.fixups[k].kind == kind) return k;
    // The failure is recorded and 0 returned, so the test goes on but still fails.
    ADD_FAILURE() << "no fix-up of kind " << kind;
    return 0;
  }

  std::vector<uint32_t> valid_;
  TXslImageLayout layout_;
};

TEST_F(ImageRefusal, AnImageCutAtAnyWordIsRefused) {
  // From one word upwards a cut image still carries the full total in its first word, so its
  // length can no longer agree with it. Length 0 tests an image with no words at all.
  for (size_t n = 0; n < valid_.size(); ++n) {
    std::vector<uint32_t> cut(valid_.begin(), valid_.begin() + long(n));
    expectRefused(cut, "", "cut at " + std::to_string(n));
  }
  expectRefused(with([](auto& i) { i.push_back(0); }), "Gesamtzahl", "one word too many");
  EXPECT_FALSE(GLslcppLoad(nullptr, valid_.data(), valid_.size() * 4 - 1)) << "a size of no whole words";
}

TEST_F(ImageRefusal, FaultsOfObjectsVectorsAndFixups) {
  const TXslImageObject& alpha = layout_.objects[0];
  const TXslImageVector& v0 = layout_.vectors[0];
  // These are the positions of a fix-up's first word. Its four words are kind, container, offset
  // and target, so ref + 2 changes the offset and ref + 3 the target.
  const size_t ref = fixupPos(firstFixupOfKind(0));
  const size_t ref2 = fixupPos(firstFixupOfKind(0) + 1);
  const size_t var = fixupPos(firstFixupOfKind(2));
  const uint32_t objects = uint32_t(layout_.objects.size()), vectors = uint32_t(layout_.vectors.size());
  // Each case damages a copy of the valid image and names a piece of the message that the check
  // must log, so a refusal for a different reason fails the test. In a vector the words from pos
  // on are length, stride, capacity and count, and the length must be 3 + count x stride.
  struct Case {
    const char* what;
    const char* fault;
    std::function<void(std::vector<uint32_t>&)> change;
  };
  const Case cases[] = {
      {"unknown class", "ID 12345678/?", [&](auto& i) { i[alpha.pos + 1] = 0x12345678; }},
      {"changed word count", "Worte statt", [&](auto& i) { i[alpha.pos] += 1; }},
      {"unknown state", "unbekannt", [&](auto& i) { i[alpha.pos + 1 + 5] = GLcrc32("nowhere"); }},
      {"stride 0", "Schrittweite 0", [&](auto& i) { i[v0.pos + 1] = 0; }},
      {"count 0", "Anzahl 0", [&](auto& i) { i[v0.pos + 3] = 0; }},
      {"count above capacity", "Kapazitaet", [&](auto& i) { i[v0.pos + 3] = v0.capacity + 1; }},
      {"capacity too large", "zu gross", [&](auto& i) { i[v0.pos + 2] = 0x40000000; }},
      {"length not 3 + count x stride", "Laenge", [&](auto& i) { i[v0.pos] += 1; }},
      {"fix-up kind 4", "Art 4", [&](auto& i) { i[ref] = 4; }},
      {"container out of range", "Behaelter", [&](auto& i) { i[ref + 1] = objects; }},
      {"vector container out of range", "Behaelter", [&](auto& i) { i[var + 1] = objects + 100; }},
      {"target out of range", "Ziel", [&](auto& i) { i[ref + 3] = objects; }},
      {"vector target out of range", "Ziel", [&](auto& i) { i[var + 3] = vectors; }},
      {"offset beyond the object", "Versatz",
       [&](auto& i) { i[ref + 2] = layout_.objects[layout_.fixups[firstFixupOfKind(0)].container].size; }},
      {"fix-up into word 3", "Versatz", [&](auto& i) { i[ref + 2] = 3; }},
      {"fix-up into word 0", "Versatz", [&](auto& i) { i[ref + 2] = 0; }},
      {"place written twice", "doppelt",
       [&](auto& i) {
         i[ref2 + 1] = i[ref + 1];
         i[ref2 + 2] = i[ref + 2];
       }},
      {"a vector without variable", "Variablen", [&](auto& i) { i[var + 3] = i[var + 3] == 0 ? 1 : 0; }},
      {"a reference into a plain word", "passt nicht", [&](auto& i) { i[ref + 2] = 7; }},
      {"a vector word without fix-up", "ohne Fixup",
       [&](auto& i) { i[layout_.objects[1].pos + 1 + 16] = 5; }},  // beta.friends is empty
      {"string header changed", "Zeichenkettenkopf", [&](auto& i) { i[alpha.pos + 1 + 8] ^= 0xFF; }},
      {"fix-up count", "Fixup-Zahl", [&](auto& i) { i[fixupPos(0) - 1] += 1; }},
  };
  // All cases can share one running world because a refused load leaves it unchanged.
  for (const Case& c : cases) expectRefused(with(c.change), c.fault, c.what);
}

TEST_F(ImageRefusal, SavedCapacitiesAreNotTrusted) {
  std::vector<uint32_t> image = valid_;
  // A count above the capacity is refused, so the capacity cannot go lower than this.
  for (const TXslImageVector& v : layout_.vectors) image[v.pos + 2] = v.count;  // as tight as allowed
  ASSERT_TRUE(load(image)) << gLogged;
  for (uint32_t* var : GLslcppVectors()) {
    const TXslVectorHeader* h = SL_vector_header(*var);
    // The loader has to work out its own capacity from count and stride; the tight one from the
    // image must not survive into the running world.
    EXPECT_EQ(h->capacity, SL_vector_capacity_for(h->count, h->stride));
  }
  // Growing the loaded vectors (more references to one object) works as in a fresh world.
  for (int i = 0; i < 40; ++i) toys::makeA("ref")->target = GLslcppEnumObject(0);
  // 40 new references join the three that the toy world already holds to alpha: beta.target,
  // gamma.buddy and the first item of the first shelf.
  EXPECT_EQ(SL_vector_size(GLslcppEnumObject(0)->backrefs), 43);
}

TEST_F(ImageRefusal, RandomWordMutationsAreRefusedOrLoadAndSaveAgain) {
  std::mt19937 rng(7);
  int loaded = 0;
  for (int run = 0; run < 3000; ++run) {
    std::vector<uint32_t> image = valid_;
    const int changes = 1 + int(rng() % 3);
    for (int k = 0; k < changes; ++k) {
      uint32_t& word = image[rng() % image.size()];
      // Besides random words, the mutations include steps of one, which hit counts and indices
      // just at their limits, and single flipped bits. The same word can be hit more than once in
      // a run.
      switch (rng() % 4) {
        case 0:
          word = rng();
          break;
        case 1:
          word += 1;
          break;
        case 2:
          word -= 1;
          break;
        default:
          word ^= 1u << (rng() % 32);
          break;
      }
    }
    // A refused image needs no cleanup, since the valid world is still running for the next
    // mutation.
    if (!load(image)) continue;
    ++loaded;
    std::vector<uint32_t> again;
    // An accepted mutation must give a world that saves, whose new image passes the check, and
    // that can be stepped. After that the valid image is loaded again so that the next run starts
    // from the known world.
    ASSERT_TRUE(GLslcppSave(again)) << "run " << run;
    TXslImageLayout l;
    ASSERT_TRUE(GLslcppImageCheck(nullptr, again.data(), again.size(), l)) << l.fault;
    GLslcppStepObjects(9000, 1, 8);
    ASSERT_TRUE(load(valid_));
  }
  // Guards against a loader that refuses everything, with which the checks inside the loop would
  // never run.
  EXPECT_GT(loaded, 0) << "some mutations of plain words load";
}

// ---------------------------------------------------------------- saving refused, store

TEST_F(Image, AVectorInStaticStorageRefusesTheSave) {
  toys::buildWorld();
  static uint32_t outside = 0;
  SL_grow(&outside, SLvec<int32_t>::td(), 3, true);
  std::vector<uint32_t> image{1, 2, 3};
  EXPECT_FALSE(GLslcppSave(image));
  EXPECT_NE(gLogged.find("Vektorvariable"), std::string::npos) << gLogged;
  // Shrinking by all 3 elements empties the outside vector. The save then succeeds, which shows
  // that this vector alone caused the refusal.
  SL_shrink(&outside, SLvec<int32_t>::td(), 3, true);
  EXPECT_TRUE(GLslcppSave(image));
}

class ImageStore : public Image {
 protected:
  void SetUp() override {
    Image::SetUp();
    GLregistryInit("QuelmImage", 1, true);
  }
  void TearDown() override {
    // The store is closed before the world is torn down, the reverse of the order in SetUp.
    GLregistryExit();
    Image::TearDown();
  }
  testsupport::TempDir temp_;
  testsupport::ScopedWorkingDir cwd_{temp_.path()};
};

TEST_F(ImageStore, WorldAboveTheOldBufferSizeSavesAndLoads) {
  toys::buildWorld();
  for (int i = 0; i < 3000; ++i) toys::makeA("filler")->target = GLslcppEnumObject(0);
  const std::vector<uint32_t> image = save();
  // Makes sure the world is large enough for the test to mean something: 3000 fillers of 22 words
  // of 4 bytes are 264000 bytes even before their fix-ups.
  ASSERT_GT(image.size() * 4, 262144u);
  ASSERT_TRUE(GLslcppSaveToStore("s1"));
  GLslcppDestroyAllObjects();
  ASSERT_TRUE(GLslcppLoadFromStore("s1")) << gLogged;
  EXPECT_EQ(GLslcppObjectCount(), 3005);
  EXPECT_EQ(save(), image);
  // The 3000 fillers refer to alpha, as do three references of the toy world itself.
  EXPECT_EQ(SL_vector_size(GLslcppEnumObject(0)->backrefs), 3000 + 3);
}

TEST_F(ImageStore, MissingOrBrokenValueIsRefusedAndKeepsTheWorld) {
  toys::buildWorld();
  EXPECT_FALSE(GLslcppLoadFromStore("s5"));
  // Differs from the image of an empty world in the second word alone. The total in the first word
  // is still right, so checking the length is not enough to refuse it.
  const uint32_t broken[] = {3, 1, 0, 0};
  ASSERT_TRUE(GLregistryWrite("Interpreter", "s2", broken, sizeof broken, 3));
  EXPECT_FALSE(GLslcppLoadFromStore("s2"));
  EXPECT_EQ(GLslcppObjectCount(), 5);
}

// ---------------------------------------------------------------- slimage

struct ToolRun {
  int status;
  std::string out;
};
// Runs the tool on a file and returns its exit status and its output, with the error stream merged
// in so that tests can search both. A status of -1 means that the command could not be started.
ToolRun runSlimage(const std::filesystem::path& file) {
  const std::string command = std::string(QUELM_TEST_BINARY_DIR) + "/slimage_toys " + file.string() + " 2>&1";
  ToolRun r{-1, ""};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
  // The output is read to its end before the pipe is closed, so the tool can finish writing before
  // its status is collected.
  r.status = WEXITSTATUS(pclose(p));
  return r;
}

void writeWords(const std::filesystem::path& file, const std::vector<uint32_t>& words, size_t count) {
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before the tool opens it. A count below the number of words writes a cut image.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(words.data()), std::streamsize(count * 4));
}

TEST_F(Image, SlimagePrintsASavedWorldAndNamesTheFaultOfACutOne) {
  toys::buildWorld();
  const std::vector<uint32_t> image = save();
  testsupport::TempDir temp;
  writeWords(temp.path() / "world.img", image, image.size());
  ToolRun r = runSlimage(temp.path() / "world.img");
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* line : {"object 0: toyA, 22 words, state run", "object 2: toyC, 24 words, state idle",
                           "object 4: toyE, 12 words, state watch",
                           "fixup 0: ref in object: object 1 word 15 -> object 0", "vector in object", "\nok\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;

  // The same image inside a settings value file, its checksum after it; a flipped byte fails the checksum.
  std::vector<uint32_t> value{uint32_t(image.size() * 4 + 4), 3};
  value.insert(value.end(), image.begin(), image.end());
  value.push_back(GLslcppImageCrc(image.data(), image.size()));
  writeWords(temp.path() / "s1", value, value.size());
  r = runSlimage(temp.path() / "s1");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\nok\n"), std::string::npos) << r.out;
  // Index 5 is word 3 of the image. The checksum is left as it was, so it no longer matches.
  value[5] ^= 0x100u;
  writeWords(temp.path() / "s1", value, value.size());
  r = runSlimage(temp.path() / "s1");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("checksum does not match"), std::string::npos) << r.out;

  writeWords(temp.path() / "cut.img", image, image.size() / 2);
  r = runSlimage(temp.path() / "cut.img");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("fault:"), std::string::npos) << r.out;
  std::vector<uint32_t> cut(image.begin(), image.begin() + long(image.size() / 2));
  // With the total corrected to the shorter length the image gets past that first check, and the
  // tool must print the objects it could read before it names the fault further in.
  cut[0] = uint32_t(cut.size() - 1);
  writeWords(temp.path() / "cut2.img", cut, cut.size());
  r = runSlimage(temp.path() / "cut2.img");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("fault: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("object 0: toyA"), std::string::npos) << r.out;
}

}  // namespace
